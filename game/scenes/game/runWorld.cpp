#include "scenes/game/runWorld.h"

#include <algorithm>

namespace game {

using engine::physics::BodyId;

RunWorld::RunWorld(const engine::physics::WorldDef& def) : world_(def) {}

RunWorld::~RunWorld() = default;

BodyId RunWorld::addBody(const engine::Ref<engine::DisplayObject>& object,
                         engine::physics::BodyDef def) {
  if (auto* o = object.get()) {
    def.position = {o->x, o->y};
    def.angleDeg = o->rotation;
  }
  const BodyId id = world_.createBody(def);
  links_.push_back({id, object});
  return id;
}

void RunWorld::removeBody(BodyId body) {
  world_.removeBody(body);
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [body](const Link& l) { return l.body == body; }),
               links_.end());
}

void RunWorld::removeObjectWithBody(BodyId body) {
  if (auto* link = find(body)) {
    if (auto* o = link->object.get()) o->removeSelf();
  }
  removeBody(body);
}

void RunWorld::setPosition(BodyId body, float x, float y) {
  world_.setPosition(body, {x, y});
  if (auto* link = find(body)) {
    if (auto* o = link->object.get()) {
      o->x = x;
      o->y = y;
    }
  }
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
  if (auto p = world_.position(body)) world_.setPosition(body, {p->x + dx, p->y + dy});
}

engine::Ref<engine::DisplayObject> RunWorld::objectOf(BodyId body) const {
  if (const auto* link = find(body)) return link->object;
  return {};
}

void RunWorld::step() {
  world_.step();
  syncToDisplay();
}

void RunWorld::syncToDisplay() {
  std::vector<BodyId> orphans;
  for (const Link& link : links_) {
    auto* o = link.object.get();
    if (!o) {
      orphans.push_back(link.body);
      continue;
    }
    if (auto s = world_.state(link.body)) {
      o->x = s->position.x;
      o->y = s->position.y;
      o->rotation = s->angleDeg;
    }
  }
  for (BodyId id : orphans) removeBody(id);
  // Links whose body has gone (removed straight through the world) are dropped.
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [this](const Link& l) { return !world_.isAlive(l.body); }),
               links_.end());
}

RunWorld::Link* RunWorld::find(BodyId body) {
  for (auto& l : links_) {
    if (l.body == body) return &l;
  }
  return nullptr;
}

const RunWorld::Link* RunWorld::find(BodyId body) const {
  for (const auto& l : links_) {
    if (l.body == body) return &l;
  }
  return nullptr;
}

}  // namespace game
