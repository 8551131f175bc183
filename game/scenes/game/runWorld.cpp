/*
 * Keeps a physics world and the display objects of a run in step while the camera scrolls. Screen
 * y is world y plus offsetY_, so calls taking screen positions subtract the offset and
 * syncToDisplay adds it back. A frame scrolls first, then places what it moves itself, then calls
 * step, which corrects the remaining bodies, advances the physics and writes moving bodies back to
 * their objects. Links tie bodies to objects and are looked up through a table indexed by body
 * slot.
 */
#include "scenes/game/runWorld.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::physics::BodyId;

RunWorld::RunWorld(const engine::physics::WorldDef& def) : world_(def) {}

RunWorld::~RunWorld() = default;

BodyId RunWorld::addBody(const engine::Ref<engine::DisplayObject>& object,
                         engine::physics::BodyDef def) {
  if (auto* o = object.get()) {
    // The object's place overrides the position in def. At an offset of 50, an object at screen y
    // 300 gets a body at world y 250.
    def.position = {o->x, o->y - offsetY_};
    def.angleDeg = o->rotation;
  }
  const BodyId id = world_.createBody(def);
  // Stamped with the current pan, so a scroll still pending does not shift a body created after
  // it.
  links_.push_back({id, object, pan_, def.type != engine::physics::BodyType::Static});
  if (linkOfSlot_.size() <= id.index) linkOfSlot_.resize(id.index + 1, -1);
  linkOfSlot_[id.index] = static_cast<std::int32_t>(links_.size() - 1);
  return id;
}

void RunWorld::reindex() {
  std::fill(linkOfSlot_.begin(), linkOfSlot_.end(), -1);
  for (std::size_t i = 0; i < links_.size(); ++i) {
    const std::uint32_t slot = links_[i].body.index;
    if (linkOfSlot_.size() <= slot) linkOfSlot_.resize(slot + 1, -1);
    linkOfSlot_[slot] = static_cast<std::int32_t>(i);
  }
}

void RunWorld::removeBody(BodyId body) {
  world_.removeBody(body);
  const auto before = links_.size();
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [body](const Link& l) { return l.body == body; }),
               links_.end());
  // Erasing moves later links forward, so the positions stored in the slot table are stale until
  // it is rebuilt.
  if (links_.size() != before) reindex();
}

void RunWorld::removeObjectWithBody(BodyId body) {
  // The object goes first because removeBody erases the link that leads to it.
  if (auto* link = find(body)) {
    if (auto* o = link->object.get()) o->removeSelf();
  }
  removeBody(body);
}

void RunWorld::setPosition(BodyId body, float x, float y) {
  const engine::physics::Vec target{x, y - offsetY_};
  // Inside a contact callback the world answers the state before queued
  // moves: there every move is asked for.
  const auto now = world_.locked() ? std::nullopt : world_.position(body);
  if (!now || std::fabs(now->x - target.x) > kStill || std::fabs(now->y - target.y) > kStill) {
    world_.setPosition(body, target);
  }
  if (auto* link = find(body)) {
    // Marks the body as placed since the latest scroll, so step leaves it out of the pan
    // correction.
    link->placed = pan_;
    if (auto* o = link->object.get()) {
      o->x = x;
      o->y = y;
    }
  }
}

void RunWorld::applyLinearImpulse(BodyId body, engine::physics::Vec impulse, engine::physics::Vec screenPoint) {
  world_.applyLinearImpulse(body, impulse, {screenPoint.x, screenPoint.y - offsetY_});
}

void RunWorld::scroll(float dy) {
  if (dy == 0) return;
  offsetY_ += dy;
  pendingPan_ += dy;
  ++pan_;
}

void RunWorld::translate(BodyId body, float dx, float dy) {
  // Inside a contact callback the world answers the state before queued
  // moves, so the object's own position is the one to build on.
  if (auto* link = find(body)) {
    if (auto* o = link->object.get()) {
      setPosition(body, o->x + dx, o->y + dy);
      return;
    }
  }
  // A shift is the same in both coordinate systems, so no offset is needed here.
  if (auto p = world_.position(body)) world_.setPosition(body, {p->x + dx, p->y + dy});
}

engine::Ref<engine::DisplayObject> RunWorld::objectOf(BodyId body) const {
  if (const auto* link = find(body)) return link->object;
  return {};
}

void RunWorld::step() {
  if (pendingPan_ != 0) {
    // Objects nobody placed since the pan keep their place on the screen.
    for (const Link& link : links_) {
      if (link.placed == pan_) continue;
      // After a scroll of 50, a body at world y 250 moves to 200, and 200 plus the new offset
      // gives the old screen y of 250.
      if (auto p = world_.position(link.body)) world_.setPosition(link.body, {p->x, p->y - pendingPan_});
    }
    pendingPan_ = 0;
  }
  world_.step();
  syncToDisplay();
}

void RunWorld::syncToDisplay() {
  std::vector<BodyId> orphans;
  for (const Link& link : links_) {
    auto* o = link.object.get();
    if (!o) {
      // Collected and removed after the loop, because removeBody erases from the links being
      // walked.
      orphans.push_back(link.body);
      continue;
    }
    // Static bodies are not moved by the simulation, so their objects keep the place they were
    // given.
    if (!link.moves) continue;
    if (auto s = world_.state(link.body)) {
      o->x = s->position.x;
      o->y = s->position.y + offsetY_;
      o->rotation = s->angleDeg;
    }
  }
  for (BodyId id : orphans) removeBody(id);
  // Links whose body has gone (removed straight through the world) are dropped.
  const auto before = links_.size();
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [this](const Link& l) { return !world_.isAlive(l.body); }),
               links_.end());
  if (links_.size() != before) reindex();
}

RunWorld::Link* RunWorld::find(BodyId body) {
  return const_cast<Link*>(static_cast<const RunWorld*>(this)->find(body));
}

const RunWorld::Link* RunWorld::find(BodyId body) const {
  if (body.index >= linkOfSlot_.size() || linkOfSlot_[body.index] < 0) return nullptr;
  const Link& l = links_[static_cast<std::size_t>(linkOfSlot_[body.index])];
  // The slot alone is not enough: the whole id must match, so an old id whose slot now serves
  // another body finds nothing.
  return l.body == body ? &l : nullptr;
}

}  // namespace game
