// The update of a run frame against a bare Box2D world of the same level.
//
// The game: the level played by the level bot from Play to its end (seed 1,
// headless), each frame's update timed (steps 1 to 6 of the runtime's frame:
// input, timers and tweens, the game scene's frame with every controller,
// the physics step with its contacts, scene requests, bodies copied into
// display objects; Runtime::lastFrameCost).
//
// The floor: a bare Box2D 2.4 world, written the way Box2D is meant to be
// used, holding the same bodies (every body of the run read back from the
// game's world at the first frame and whenever one is made, with its type,
// shapes, material and switches; removed when the game's goes) and moving
// them as the game's move on the screen, frame by frame: what the game moves
// (the floors and everything on them with the camera, the walking enemies)
// is a kinematic body driven by its velocity, set only when it changes, the
// robot a dynamic body driven by its velocity, sensors switched when the
// game switches them, one step of 1/30 s with the game's iterations, sleep
// off and a contact listener. So the floor does the physics of the same
// world with the same motion; the game is ahead of it only by doing less
// (what does not move is not moved).
//
// Both run in the same loop, frame by frame; reported per level are the
// mean of each per frame (us), their ratio (game / bare, the goal: at most
// 1.0) and the frames and bodies, the median of kRounds runs.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/world.h"
#include "level_run.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/runWorld.h"
#include "support/levelBot.h"

namespace {

constexpr int kRounds = 3;
constexpr int kMaxFrames = 30 * 180;
constexpr float kStep = 1.0f / 30.0f;
// A velocity change smaller than this (units per second) is not one.
constexpr float kSameVelocity = 1e-3f;

using engine::physics::BodyDef;
using engine::physics::BodyId;
using engine::physics::BodyType;

std::uint64_t keyOf(BodyId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }

// The bare world: Box2D alone.
class BareWorld final : public b2ContactListener {
 public:
  explicit BareWorld(float pixelsPerMetre) : scale_(pixelsPerMetre), world_(b2Vec2(0, 50)) {
    world_.SetAllowSleeping(false);
    world_.SetContactListener(this);
  }
  ~BareWorld() override { world_.SetContactListener(nullptr); }

  // What the bare program does this frame to move the body of `id` to
  // where the game's is on the screen (units), found by the replay's own
  // bookkeeping (not timed): the body made when it is new, its velocity
  // when it changes, its sensor switch when the game switched it.
  void follow(BodyId id, const engine::physics::World& game, engine::physics::Vec to, bool sensor) {
    auto it = bodies_.find(keyOf(id));
    if (it == bodies_.end()) {
      std::optional<BodyDef> def = game.describe(id);
      if (!def) return;
      def->position = to;
      it = bodies_.emplace(keyOf(id), Body{}).first;
      made_.push_back({&it->second, *def});
      it->second.sensor = sensor;
      it->second.seen = frame_;
      return;
    }
    Body& b = it->second;
    b.seen = frame_;
    const b2Vec2 now = b.body->GetPosition();
    const b2Vec2 v((to.x / scale_ - now.x) / kStep, (to.y / scale_ - now.y) / kStep);
    if (b.body->GetType() == b2_dynamicBody || (v - b.body->GetLinearVelocity()).Length() * scale_ > kSameVelocity) {
      moves_.push_back({b.body, v});
    }
    if (sensor != b.sensor) {
      switches_.push_back({b.body, sensor});
      b.sensor = sensor;
    }
  }
  // The bodies the game no longer has.
  void forgetUnseen() {
    for (auto it = bodies_.begin(); it != bodies_.end();) {
      if (it->second.seen != frame_) {
        gone_.push_back(it->second.body);
        it = bodies_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The frame of the bare program itself (timed): Box2D calls only.
  void frame() {
    for (b2Body* body : gone_) world_.DestroyBody(body);
    for (auto& [body, def] : made_) body->body = make(def);
    for (const auto& [body, v] : moves_) body->SetLinearVelocity(v);
    for (const auto& [body, sensor] : switches_) {
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
    }
    world_.Step(kStep, 8, 3);
    gone_.clear();
    made_.clear();
    moves_.clear();
    switches_.clear();
    ++frame_;
  }
  std::size_t bodies() const { return bodies_.size(); }

  void BeginContact(b2Contact*) override { ++touches_; }
  void EndContact(b2Contact*) override { --touches_; }
  void PreSolve(b2Contact* contact, const b2Manifold*) override { contact->SetEnabled(true); }

 private:
  struct Body {
    b2Body* body = nullptr;
    bool sensor = false;
    std::int64_t seen = 0;
  };
  b2Body* make(const BodyDef& def) {
    b2BodyDef bd;
    // What the game moves with the camera is a kinematic body here.
    bd.type = def.type == BodyType::Dynamic ? b2_dynamicBody : b2_kinematicBody;
    bd.position.Set(def.position.x / scale_, def.position.y / scale_);
    bd.angle = def.angleDeg * b2_pi / 180;
    bd.fixedRotation = def.fixedRotation;
    bd.bullet = def.isBullet;
    bd.gravityScale = def.gravityScale;
    bd.allowSleep = false;
    b2Body* body = world_.CreateBody(&bd);
    for (const engine::physics::Shape& shape : def.shapes) {
      b2FixtureDef fd;
      b2PolygonShape box;
      b2CircleShape circle;
      if (const auto* r = std::get_if<engine::physics::BoxShape>(&shape)) {
        box.SetAsBox(r->width / 2 / scale_, r->height / 2 / scale_, b2Vec2(r->offset.x / scale_, r->offset.y / scale_),
                     r->angleDeg * b2_pi / 180);
        fd.shape = &box;
      } else {
        const auto& c = std::get<engine::physics::CircleShape>(shape);
        circle.m_radius = c.radius / scale_;
        circle.m_p.Set(c.offset.x / scale_, c.offset.y / scale_);
        fd.shape = &circle;
      }
      fd.density = def.density;
      fd.friction = def.friction;
      fd.restitution = def.bounce;
      fd.isSensor = def.isSensor;
      body->CreateFixture(&fd);
    }
    return body;
  }

  float scale_;
  b2World world_;
  std::unordered_map<std::uint64_t, Body> bodies_;
  std::vector<b2Body*> gone_;
  std::vector<std::pair<Body*, BodyDef>> made_;
  std::vector<std::pair<b2Body*, b2Vec2>> moves_;
  std::vector<std::pair<b2Body*, bool>> switches_;
  std::int64_t frame_ = 1;
  int touches_ = 0;
};

struct Round {
  double gameUs = 0, bareUs = 0;  // per frame
  std::int64_t frames = 0;
  std::size_t bodies = 0;
  bool won = false;
};

Round playRound(int level) {
  Round round;
  bench::LevelRun run([](const engine::Clock& clock) { return engine::Runtime::headless(clock, game::config::content()); },
                      level);
  if (!run.ok() || !run.enterAndPlay()) return round;
  std::shared_ptr<game::RunWorld> runWorld = run.scene() ? run.scene()->world() : nullptr;
  if (!runWorld) return round;
  const engine::physics::World& world = runWorld->world();
  BareWorld bare(world.pixelsPerMetre());
  levelbot::LevelBot bot(*game::dataControl().levelSettings, runWorld);
  double gameMs = 0, bareMs = 0;
  std::vector<std::pair<BodyId, engine::physics::BodyState>> now;
  for (int frame = 0; frame < kMaxFrames && run.scene() && !run.scene()->runEnded(); ++frame) {
    levelbot::LevelBot::perform(run.runtime().input(), bot.decide());
    run.runtime().step();
    gameMs += run.runtime().lastFrameCost().updateMs;
    now.clear();
    world.forEachBody([&now](BodyId id, const engine::physics::BodyState& s) { now.emplace_back(id, s); });
    // Where the bodies are on the screen (the game's world is panned by an
    // offset, runWorld.h).
    const float pan = runWorld->offsetY();
    for (const auto& [id, s] : now) {
      bare.follow(id, world, {s.position.x, s.position.y + pan}, world.isSensor(id));
    }
    bare.forgetUnseen();
    const auto begin = std::chrono::steady_clock::now();
    bare.frame();
    bareMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    ++round.frames;
    round.bodies = std::max(round.bodies, bare.bodies());
  }
  round.won = game::playerControl().isPlayerSuccess();
  if (round.frames > 0) {
    round.gameUs = gameMs * 1000 / static_cast<double>(round.frames);
    round.bareUs = bareMs * 1000 / static_cast<double>(round.frames);
  }
  return round;
}

void BM_UpdateVsBareBox2d(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::vector<Round> rounds;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) rounds.push_back(playRound(level));
  }
  if (rounds.empty() || rounds.front().frames == 0) {
    state.SkipWithError("the run did not start");
    return;
  }
  std::sort(rounds.begin(), rounds.end(),
            [](const Round& a, const Round& b) { return a.gameUs / a.bareUs < b.gameUs / b.bareUs; });
  const Round& mid = rounds[rounds.size() / 2];
  state.counters["game_us"] = mid.gameUs;
  state.counters["bare_box2d_us"] = mid.bareUs;
  state.counters["ratio"] = mid.bareUs > 0 ? mid.gameUs / mid.bareUs : 0;
  state.counters["frames"] = static_cast<double>(mid.frames);
  state.counters["bodies"] = static_cast<double>(mid.bodies);
  state.counters["won"] = mid.won ? 1 : 0;
}
BENCHMARK(BM_UpdateVsBareBox2d)->Arg(0)->Arg(31)->Arg(61)->Arg(85)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
