// Box2D 2.4 behind the World of world.h.
//
// Box2D bodies carry only their slot index as user data (an integer, never a
// pointer); the slot says whether the body is alive and who owns it. While
// Box2D is locked (inside Step) nothing is created, moved or destroyed: such
// requests go to `requests` and are applied after the step's deliveries.
#include "engine/physics/world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace engine::physics {

// Runs a Box2D world in canvas units and tells the owners of bodies about their touches. Handles
// are resolved against a table of slots, and changes to a body become requests that take effect at
// once or, while a step is under way, wait in a queue. A step runs Box2D, whose callbacks deliver
// "began" and pre-collision immediately and gather post-collision and "ended" in a second list.
// That list is delivered next, still under the lock, and only then is the queue applied in the
// order it was filled. Callbacks therefore see a table in which no slot is freed or reused under
// them.
const char* phaseName(CollisionPhase phase) {
  return phase == CollisionPhase::Began ? "began" : "ended";
}

namespace {

// Degrees per radian, about 57.3: divide to enter Box2D, multiply to leave it. 90 degrees becomes
// 90 / 57.3, about 1.57 radians.
constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;

bool finite(Vec v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// One key for a pair whichever way round Box2D lists it: (5, 2) and (2, 5) both give 2 in the high
// half and 5 in the low half. Keys hold slot indices without generations, so an entry must be gone
// before its slot is reused.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

struct World::Impl final : b2ContactListener {
  // A slot outlives its bodies. A removed body leaves `alive` at once, but keeps `inUse` until its
  // Box2D body is destroyed, so the index cannot be handed out in between.
  struct Slot {
    b2Body* body = nullptr;     // null while a creation waits for the step's end
    std::uint32_t generation = 1;
    bool inUse = false;         // taken: alive, or removed and awaiting destruction
    bool alive = false;
    // Once the body is made, only `isSensor` in here still means anything; it mirrors the
    // fixtures' switch.
    BodyDef pending;            // the definition, kept until the body is made
    std::string collType;
    std::weak_ptr<BodyOwner> owner;
  };

  enum class RequestKind { Create, Destroy, Transform, Velocity, AngularVelocity, Impulse, Sensor, GravityScale };
  // A change waiting for the step to end. It keeps the full handle, so that it is checked again
  // when applied and not just when asked.
  struct Request {
    RequestKind kind;
    BodyId id;
    Vec a;          // position, velocity or impulse
    Vec b;          // impulse point
    float f = 0;    // angle, angular velocity or gravity scale
    bool keepAngle = false;
    bool flag = false;
  };

  enum class DeferredKind { Post, Ended };
  // Bare indices are enough here because slots are released only after these entries have been
  // delivered.
  struct Deferred {
    DeferredKind kind;
    std::uint32_t a;
    std::uint32_t b;
  };

  World& world;
  WorldDef def;
  b2World b2;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<Request> requests;
  std::vector<Deferred> deferred;
  // Per body pair and step: the owners' pre-collision verdict, so that a
  // pair offered twice in one step (several fixtures, continuous collision)
  // is asked once, and the pairs already queued for post-collision.
  std::unordered_map<std::uint64_t, bool> preVerdicts;
  std::unordered_set<std::uint64_t> postSeen;
  // Touching fixture pairs per body pair: several fixtures are one touch.
  std::unordered_map<std::uint64_t, int> touching;

  Impl(World& w, const WorldDef& d)
      : world(w), def(d), b2(b2Vec2(d.gravity.x, d.gravity.y)) {
    // Box2D stops updating contacts between sleeping bodies, which would silence the per-step pre-
    // and post-collision events of a resting pair.
    b2.SetAllowSleeping(false);
    b2.SetContactListener(this);
  }

  // `b2` is declared before the slots and maps, so it is destroyed after them; without a listener
  // its teardown cannot call back into them.
  ~Impl() override { b2.SetContactListener(nullptr); }

  float scale() const { return def.pixelsPerMetre; }
  // With 30 units per metre, 60 units become 2 m. Gravity and impulses are already metric and must
  // not pass through here.
  b2Vec2 toMetres(Vec v) const { return b2Vec2(v.x / scale(), v.y / scale()); }
  Vec toUnits(const b2Vec2& v) const { return Vec{v.x * scale(), v.y * scale()}; }

  // --- slots ---

  Slot* slotOf(BodyId id) {
    // The generation test is what defeats stale handles: after slot 3 is released, its generation
    // goes from 1 to 2, and a handle {3, 1} resolves to nothing. The pointer returned is good only
    // until `slots` grows, so don't keep it across a call that may create a body.
    if (!id.valid() || id.index >= slots.size()) return nullptr;
    Slot& s = slots[id.index];
    return (s.inUse && s.alive && s.generation == id.generation) ? &s : nullptr;
  }
  const Slot* slotOf(BodyId id) const { return const_cast<Impl*>(this)->slotOf(id); }

  BodyId idOf(std::uint32_t index) const { return BodyId{index, slots[index].generation}; }

  std::uint32_t indexOf(b2Fixture* f) const {
    return static_cast<std::uint32_t>(f->GetBody()->GetUserData().pointer);
  }
  bool aliveIndex(std::uint32_t i) const { return i < slots.size() && slots[i].alive; }

  std::uint32_t takeSlot() {
    // A reused slot keeps the generation that releaseSlot() moved on; only a new one starts at 1.
    if (!freeSlots.empty()) {
      const std::uint32_t i = freeSlots.back();
      freeSlots.pop_back();
      return i;
    }
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
  }

  void releaseSlot(std::uint32_t i) {
    Slot& s = slots[i];
    s.body = nullptr;
    s.inUse = false;
    s.alive = false;
    s.pending = BodyDef{};
    s.collType.clear();
    s.owner.reset();
    // On wrap-around 0 is skipped, since a handle with generation 0 counts as invalid.
    if (++s.generation == 0) s.generation = 1;
    freeSlots.push_back(i);
  }

  // Turns the stored definition into a Box2D body. Must run while Box2D is unlocked, as it refuses
  // to create bodies during Step.
  void makeBody(std::uint32_t index) {
    Slot& s = slots[index];
    const BodyDef& d = s.pending;
    b2BodyDef bd;
    bd.type = d.type == BodyType::Static      ? b2_staticBody
              : d.type == BodyType::Kinematic ? b2_kinematicBody
                                              : b2_dynamicBody;
    bd.position = toMetres(d.position);
    bd.angle = d.angleDeg / kDegPerRad;
    bd.fixedRotation = d.fixedRotation;
    bd.bullet = d.isBullet;
    bd.gravityScale = d.gravityScale;
    bd.allowSleep = false;
    bd.userData.pointer = index;
    b2Body* body = b2.CreateBody(&bd);

    for (const Shape& shape : d.shapes) {
      b2PolygonShape box;
      b2CircleShape circle;
      b2FixtureDef fd;
      if (const auto* r = std::get_if<BoxShape>(&shape)) {
        // Written as a negated test so that NaN sizes are refused too. Only the bad shape is
        // skipped; the body is still made with the others, or with none.
        if (!(r->width > 0 && r->height > 0) || !finite(r->offset)) {
          log::printParts("physics: skipped a box of ", r->width, " by ", r->height,
                          " on a \"", d.collType, "\" body (needs a positive size)");
          continue;
        }
        // SetAsBox takes half extents: a width of 60 units at 30 per metre is passed as 1 m.
        box.SetAsBox(r->width / 2 / scale(), r->height / 2 / scale(), toMetres(r->offset),
                     r->angleDeg / kDegPerRad);
        fd.shape = &box;
      } else {
        const auto& c = std::get<CircleShape>(shape);
        if (!(c.radius > 0) || !finite(c.offset)) {
          log::printParts("physics: skipped a circle of radius ", c.radius, " on a \"",
                          d.collType, "\" body (needs a positive radius)");
          continue;
        }
        circle.m_p = toMetres(c.offset);
        circle.m_radius = c.radius / scale();
        fd.shape = &circle;
      }
      fd.density = d.density;
      fd.friction = d.friction;
      fd.restitution = d.bounce;
      fd.isSensor = d.isSensor;
      // CreateFixture copies the shape, so the locals that `fd.shape` points to may die with this
      // pass of the loop.
      body->CreateFixture(&fd);
    }
    const bool sensor = d.isSensor;
    s.body = body;
    s.pending = BodyDef{};  // its shapes are in Box2D now; `d` is gone from here
    s.pending.isSensor = sensor;
  }

  // --- requests ---

  void apply(const Request& r) {
    if (r.kind == RequestKind::Destroy) {
      // The slot was marked dead when asked; only the destruction waited.
      if (r.id.index < slots.size() && slots[r.id.index].inUse &&
          slots[r.id.index].generation == r.id.generation) {
        destroyNow(r.id.index);
      }
      return;
    }
    Slot* s = slotOf(r.id);
    // A body removed after the request was queued is already dead, so the request lapses. A body
    // created and removed within one step is thus never built; its Destroy request just frees the
    // slot.
    if (!s) return;
    if (r.kind == RequestKind::Create) {
      makeBody(r.id.index);
      return;
    }
    b2Body* body = s->body;
    if (!body) return;
    switch (r.kind) {
      case RequestKind::Transform:
        // With `keepAngle` the angle is read now, not when asked, so a queued setPosition() keeps
        // the rotation the step ended with.
        body->SetTransform(toMetres(r.a), r.keepAngle ? body->GetAngle() : r.f / kDegPerRad);
        break;
      case RequestKind::Velocity:
        body->SetLinearVelocity(toMetres(r.a));
        break;
      case RequestKind::AngularVelocity:
        body->SetAngularVelocity(r.f / kDegPerRad);
        break;
      case RequestKind::Impulse:
        // The impulse goes in unscaled, in kg*m/s; only the point of application is converted from
        // units.
        body->ApplyLinearImpulse(b2Vec2(r.a.x, r.a.y), toMetres(r.b), true);
        break;
      case RequestKind::Sensor:
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(r.flag);
        // Kept in step with the fixtures so that isSensor() can answer without them, even for a
        // body that has none.
        s->pending.isSensor = r.flag;
        break;
      case RequestKind::GravityScale:
        body->SetGravityScale(r.f);
        break;
      default:
        break;
    }
  }

  void request(const Request& r) {
    if (world.locked()) {
      requests.push_back(r);
    } else {
      apply(r);
    }
  }

  void destroyNow(std::uint32_t index) {
    Slot& s = slots[index];
    // Cleared before DestroyBody, which calls EndContact for the body's touches: these then lower
    // the counts in `touching` without queuing an "ended". Both must happen before the slot is
    // released, or the next body in it would inherit old counts.
    s.alive = false;
    if (s.body) b2.DestroyBody(s.body);  // ends its touches; nobody hears of them
    releaseSlot(index);
  }

  // Queue order matters: a body created and given a velocity in one callback gets its Create
  // first, so the velocity finds a body to act on.
  void applyRequests() {
    // Applying never adds requests (the world is unlocked now), but index
    // anyway rather than iterate, in case a future change does.
    for (std::size_t i = 0; i < requests.size(); ++i) apply(requests[i]);
    requests.clear();
  }

  // --- delivery ---

  ContactEvent eventFor(std::uint32_t self, std::uint32_t other) {
    // Copies the tag and the weak owner, so the event stays good even if a callback creates a body
    // and `slots` moves in memory.
    return ContactEvent{world, idOf(self), idOf(other), slots[other].collType, slots[other].owner};
  }

  // Calls one side's owner. Both bodies are checked anew for each side, so if the first owner
  // removes either body, the second hears nothing.
  template <class Fn>
  void deliver(std::uint32_t self, std::uint32_t other, Fn&& fn) {
    if (!aliveIndex(self) || !aliveIndex(other)) return;
    // The shared pointer keeps the owner alive through its own callback, even if that drops the
    // last other reference.
    std::shared_ptr<BodyOwner> owner = slots[self].owner.lock();
    if (!owner) return;
    fn(*owner, eventFor(self, other));
  }

  void deliverPair(std::uint32_t a, std::uint32_t b, CollisionPhase phase) {
    const auto call = [phase](BodyOwner& o, ContactEvent e) {
      o.onCollision(Collision{std::move(e), phase});
    };
    deliver(a, b, call);
    deliver(b, a, call);
  }

  void deliverDeferred() {
    for (std::size_t i = 0; i < deferred.size(); ++i) {
      const Deferred d = deferred[i];
      if (d.kind == DeferredKind::Ended) {
        deliverPair(d.a, d.b, CollisionPhase::Ended);
      } else {
        const auto call = [](BodyOwner& o, ContactEvent e) { o.onPostCollision(e); };
        deliver(d.a, d.b, call);
        deliver(d.b, d.a, call);
      }
    }
    deferred.clear();
  }

  // --- Box2D callbacks ---

  void BeginContact(b2Contact* contact) override {
    const std::uint32_t a = indexOf(contact->GetFixtureA());
    const std::uint32_t b = indexOf(contact->GetFixtureB());
    // If two fixtures of one body touch another body, the count goes 1, 2 and only the first is
    // announced. Dead bodies are counted as well, so that EndContact finds a matching number to
    // take down.
    if (++touching[pairKey(a, b)] != 1) return;
    deliverPair(a, b, CollisionPhase::Began);
  }

  void EndContact(b2Contact* contact) override {
    const std::uint32_t a = indexOf(contact->GetFixtureA());
    const std::uint32_t b = indexOf(contact->GetFixtureB());
    auto it = touching.find(pairKey(a, b));
    // The mirror of BeginContact: going from 2 to 1 is silent, and only reaching 0 ends the touch.
    if (it == touching.end() || --it->second > 0) return;
    touching.erase(it);
    if (aliveIndex(a) && aliveIndex(b)) deferred.push_back({DeferredKind::Ended, a, b});
  }

  void PreSolve(b2Contact* contact, const b2Manifold*) override {
    const std::uint32_t a = indexOf(contact->GetFixtureA());
    const std::uint32_t b = indexOf(contact->GetFixtureB());
    if (!aliveIndex(a) || !aliveIndex(b)) {
      contact->SetEnabled(false);  // a removed body pushes nothing for the rest of the step
      return;
    }
    const std::uint64_t key = pairKey(a, b);
    // A later fixture of the same pair gets the stored answer, so one owner's "off" covers the
    // whole pair for this step.
    if (auto it = preVerdicts.find(key); it != preVerdicts.end()) {
      contact->SetEnabled(it->second);
      return;
    }
    bool enabled = true;
    const auto call = [&enabled](BodyOwner& o, ContactEvent e) {
      PreCollision event(std::move(e), enabled);
      o.onPreCollision(event);
    };
    deliver(a, b, call);
    deliver(b, a, call);
    // An owner may have removed one of the bodies just now; the contact must then not push,
    // whatever the verdict was.
    if (!aliveIndex(a) || !aliveIndex(b)) enabled = false;
    preVerdicts.emplace(key, enabled);
    contact->SetEnabled(enabled);
  }

  void PostSolve(b2Contact* contact, const b2ContactImpulse*) override {
    const std::uint32_t a = indexOf(contact->GetFixtureA());
    const std::uint32_t b = indexOf(contact->GetFixtureB());
    if (!aliveIndex(a) || !aliveIndex(b)) return;
    // `insert` reports true only for the pair's first contact in this step, so further fixtures or
    // continuous-collision passes add no second event.
    if (postSeen.insert(pairKey(a, b)).second) deferred.push_back({DeferredKind::Post, a, b});
  }
};

World::World(const WorldDef& def) : impl_(std::make_unique<Impl>(*this, def)), scale_(def.pixelsPerMetre) {
  // Also catches NaN. Patching the scale after Impl is built is enough, because its constructor
  // converts nothing: gravity is in m/s^2 already.
  if (!(scale_ > 0)) {
    log::print("physics: pixels per metre must be positive; using 30");
    scale_ = 30.0f;
    impl_->def.pixelsPerMetre = scale_;
  }
}

World::~World() = default;

void World::step() {
  if (!running_) return;
  if (locked()) {
    log::print("physics: step() asked from inside a contact callback; ignored");
    return;
  }
  // Held until the gathered events are delivered, although Box2D itself unlocks when Step returns.
  // Otherwise a handler could move or destroy a body that a later event in the list still refers
  // to.
  ++lockDepth_;
  // Verdicts last one step; left in place, a contact switched off once would stay off.
  impl_->preVerdicts.clear();
  impl_->postSeen.clear();
  impl_->b2.Step(impl_->def.stepSeconds, impl_->def.velocityIterations, impl_->def.positionIterations);
  impl_->deliverDeferred();
  --lockDepth_;
  impl_->applyRequests();
  impl_->deferred.clear();  // only touches of removed bodies can land here
}

void World::setGravity(Vec g) { impl_->b2.SetGravity(b2Vec2(g.x, g.y)); }

BodyId World::createBody(const BodyDef& def) {
  const std::uint32_t index = impl_->takeSlot();
  // Taken after takeSlot(), which may have moved the whole vector.
  Impl::Slot& s = impl_->slots[index];
  s.inUse = true;
  s.alive = true;
  s.pending = def;
  s.collType = def.collType;
  s.owner = def.owner;
  const BodyId id{index, s.generation};
  // The handle is valid either way: a body still waiting to be made counts as alive and can be
  // queried or given further requests.
  if (locked()) {
    impl_->requests.push_back({Impl::RequestKind::Create, id, {}, {}, 0, false, false});
  } else {
    impl_->makeBody(index);
  }
  return id;
}

void World::removeBody(BodyId id) {
  Impl::Slot* s = impl_->slotOf(id);
  // Also makes a second removal harmless, since the first one already made the handle resolve to
  // nothing.
  if (!s) return;
  s->alive = false;  // dead at once: no further events, isAlive false
  if (locked()) {
    impl_->requests.push_back({Impl::RequestKind::Destroy, id, {}, {}, 0, false, false});
  } else {
    impl_->destroyNow(id.index);
  }
}

bool World::isAlive(BodyId id) const { return impl_->slotOf(id) != nullptr; }

std::size_t World::bodyCount() const {
  std::size_t n = 0;
  for (const auto& s : impl_->slots) n += s.alive ? 1 : 0;
  return n;
}

std::optional<BodyState> World::state(BodyId id) const {
  const Impl::Slot* s = impl_->slotOf(id);
  if (!s) return std::nullopt;
  BodyState out;
  // Not made yet: report where it was asked to be, at rest. Requests queued after its creation
  // don't show here.
  if (!s->body) {
    out.position = s->pending.position;
    out.angleDeg = s->pending.angleDeg;
    return out;
  }
  out.position = impl_->toUnits(s->body->GetPosition());
  // Box2D does not wrap angles, so a body that has turned one and a half times reads 540.
  out.angleDeg = s->body->GetAngle() * kDegPerRad;
  out.velocity = impl_->toUnits(s->body->GetLinearVelocity());
  out.angularVelocityDeg = s->body->GetAngularVelocity() * kDegPerRad;
  return out;
}

std::optional<Vec> World::position(BodyId id) const {
  auto st = state(id);
  if (!st) return std::nullopt;
  return st->position;
}

std::optional<Vec> World::velocity(BodyId id) const {
  auto st = state(id);
  if (!st) return std::nullopt;
  return st->velocity;
}

std::string World::collType(BodyId id) const {
  const Impl::Slot* s = impl_->slotOf(id);
  return s ? s->collType : std::string();
}

std::weak_ptr<BodyOwner> World::owner(BodyId id) const {
  const Impl::Slot* s = impl_->slotOf(id);
  return s ? s->owner : std::weak_ptr<BodyOwner>();
}

bool World::isSensor(BodyId id) const {
  const Impl::Slot* s = impl_->slotOf(id);
  return s && s->pending.isSensor;
}

void World::setPosition(BodyId id, Vec position) {
  if (!finite(position)) return;
  // The 0 is no angle to set; `keepAngle` (the `true`) makes apply() ignore it.
  impl_->request({Impl::RequestKind::Transform, id, position, {}, 0, true, false});
}

void World::setTransform(BodyId id, Vec position, float angleDeg) {
  if (!finite(position) || !std::isfinite(angleDeg)) return;
  impl_->request({Impl::RequestKind::Transform, id, position, {}, angleDeg, false, false});
}

void World::setLinearVelocity(BodyId id, Vec v) {
  if (!finite(v)) return;
  impl_->request({Impl::RequestKind::Velocity, id, v, {}, 0, false, false});
}

void World::setAngularVelocity(BodyId id, float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  impl_->request({Impl::RequestKind::AngularVelocity, id, {}, {}, degreesPerSecond, false, false});
}

void World::applyLinearImpulse(BodyId id, Vec impulse, Vec point) {
  if (!finite(impulse) || !finite(point)) return;
  impl_->request({Impl::RequestKind::Impulse, id, impulse, point, 0, false, false});
}

void World::setSensor(BodyId id, bool sensor) {
  // During a step isSensor() goes on giving the old value until the queue is applied.
  impl_->request({Impl::RequestKind::Sensor, id, {}, {}, 0, false, sensor});
}

void World::setGravityScale(BodyId id, float scale) {
  if (!std::isfinite(scale)) return;
  impl_->request({Impl::RequestKind::GravityScale, id, {}, {}, scale, false, false});
}

std::optional<BodyDef> World::describe(BodyId id) const {
  const Impl::Slot* s = impl_->slotOf(id);
  if (!s) return std::nullopt;
  if (!s->body) return s->pending;  // made after the step
  const b2Body* body = s->body;
  BodyDef def;
  def.type = body->GetType() == b2_staticBody      ? BodyType::Static
             : body->GetType() == b2_kinematicBody ? BodyType::Kinematic
                                                    : BodyType::Dynamic;
  def.position = impl_->toUnits(body->GetPosition());
  def.angleDeg = body->GetAngle() * kDegPerRad;
  def.fixedRotation = body->IsFixedRotation();
  def.isBullet = body->IsBullet();
  def.gravityScale = body->GetGravityScale();
  def.isSensor = s->pending.isSensor;
  def.collType = s->collType;
  const float scale = impl_->scale();
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    def.density = f->GetDensity();
    def.friction = f->GetFriction();
    def.bounce = f->GetRestitution();
    if (const auto* c = dynamic_cast<const b2CircleShape*>(f->GetShape())) {
      def.shapes.push_back(CircleShape{c->m_radius * scale, impl_->toUnits(c->m_p)});
    } else if (const auto* p = dynamic_cast<const b2PolygonShape*>(f->GetShape()); p && p->m_count == 4) {
      // A box: its centre, two sides and their turn.
      const b2Vec2 u = p->m_vertices[1] - p->m_vertices[0];
      const b2Vec2 v = p->m_vertices[2] - p->m_vertices[1];
      BoxShape box;
      box.width = u.Length() * scale;
      box.height = v.Length() * scale;
      box.offset = impl_->toUnits(p->m_centroid);
      box.angleDeg = std::atan2(u.y, u.x) * kDegPerRad;
      def.shapes.push_back(box);
    }
  }
  // Fixtures are listed newest first.
  std::reverse(def.shapes.begin(), def.shapes.end());
  return def;
}

void World::forEachBody(const std::function<void(BodyId, const BodyState&)>& fn) const {
  // Fixed up front so that bodies `fn` appends are not visited; one placed in a freed slot further
  // along still is. Dead and free slots drop out because state() finds nothing for them.
  const std::size_t n = impl_->slots.size();
  for (std::size_t i = 0; i < n && i < impl_->slots.size(); ++i) {
    const BodyId id = impl_->idOf(static_cast<std::uint32_t>(i));
    if (auto st = state(id)) fn(id, *st);
  }
}

}  // namespace engine::physics
