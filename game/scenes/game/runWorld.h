// The physics of one run: a physics world plus the links from bodies to the
// display objects they move.
//
// The game scene makes one RunWorld when it is created, steps it once per
// frame (also while paused) and drops it with the scene. It hands the world
// to the controllers it resets (the robot, the floor stack and through it
// every floor and floor object), as it hands them its view; they hold it
// weakly (std::weak_ptr), so a late callback after the scene has gone finds
// no world and touches nothing.
//
// Run objects live in screen space: an object with a body is moved through
// `setPosition` / `translate` (which move the body and the object together),
// never by writing the object's x or y alone - after every step the object
// takes its body's position and rotation again (`syncToDisplay`).
//
// The camera: the game scene hands each frame's pan to `scroll`. Every run
// object moves by it on the screen, but the bodies stay where they are in
// the physics world, which is shown offset by the pans so far (screen y =
// world y + offsetY): the frame's moves by the pan land a body where it
// already is, and a body is moved only when its object really moves. A
// body whose object nobody places between a pan and the step keeps its
// place on the screen, as it always has: it is moved back by the pan.
// Positions read from the world (`world()`) are world positions: only their
// differences and their x are screen ones.
//
// Depends on engine/physics and the display list. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/world.h"
#include "engine/scene/display_object.h"

namespace game {

class RunWorld {
 public:
  explicit RunWorld(const engine::physics::WorldDef& def = {});
  ~RunWorld();
  RunWorld(const RunWorld&) = delete;
  RunWorld& operator=(const RunWorld&) = delete;

  engine::physics::World& world() { return world_; }

  // Gives `object` a body made from `def`, placed at the object's x and y
  // and turned by its rotation. The body goes when the object is removed
  // (at the next sync) or with `removeBody`.
  engine::physics::BodyId addBody(const engine::Ref<engine::DisplayObject>& object,
                                  engine::physics::BodyDef def);
  // Removes the body at once (dead for contacts now, destroyed after the
  // step when asked from a contact callback); the object stays.
  void removeBody(engine::physics::BodyId body);
  // Removes the object and its body together.
  void removeObjectWithBody(engine::physics::BodyId body);

  // Moves the body and its object together; units, screen space. A body
  // already there (within kStill) is left alone.
  void setPosition(engine::physics::BodyId body, float x, float y);
  void translate(engine::physics::BodyId body, float dx, float dy);
  // An impulse (kg*m/s) at a point of the screen.
  void applyLinearImpulse(engine::physics::BodyId body, engine::physics::Vec impulse,
                          engine::physics::Vec screenPoint);

  // The camera's pan of this frame (units, positive moves the world down
  // the screen); see the top of this file. Call it before the frame's run
  // objects are moved by it.
  void scroll(float dy);
  // Screen y minus world y (units): the pans so far.
  float offsetY() const { return offsetY_; }
  // Closer than this (units) to where it is asked to go, a body has not
  // moved.
  static constexpr float kStill = 0.01f;

  // The object a body moves, or nothing.
  engine::Ref<engine::DisplayObject> objectOf(engine::physics::BodyId body) const;

  // One physics step, then every linked object takes its body's transform.
  void step();
  // Copies the transforms of the bodies the physics moves into their
  // objects; bodies whose object has been removed are removed too.
  void syncToDisplay();

 private:
  struct Link {
    engine::physics::BodyId body;
    engine::Ref<engine::DisplayObject> object;
    std::uint64_t placed = 0;  // the pan it was last placed after
    // Moved by the physics (dynamic or kinematic); a static body moves only
    // through setPosition, which places its object too.
    bool moves = false;
  };
  Link* find(engine::physics::BodyId body);
  const Link* find(engine::physics::BodyId body) const;
  void reindex();

  engine::physics::World world_;
  std::vector<Link> links_;
  std::vector<std::int32_t> linkOfSlot_;  // body slot index -> index into links_, -1: none
  float offsetY_ = 0;
  float pendingPan_ = 0;     // panned since the last step
  std::uint64_t pan_ = 0;    // pans so far
};

}  // namespace game
