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
// Depends on engine/physics and the display list. Main thread only.
#pragma once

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

  // Moves the body and its object together; units, screen space.
  void setPosition(engine::physics::BodyId body, float x, float y);
  void translate(engine::physics::BodyId body, float dx, float dy);

  // The object a body moves, or nothing.
  engine::Ref<engine::DisplayObject> objectOf(engine::physics::BodyId body) const;

  // One physics step, then every linked object takes its body's transform.
  void step();
  // Copies body transforms into their objects; bodies whose object has been
  // removed are removed too.
  void syncToDisplay();

 private:
  struct Link {
    engine::physics::BodyId body;
    engine::Ref<engine::DisplayObject> object;
  };
  Link* find(engine::physics::BodyId body);
  const Link* find(engine::physics::BodyId body) const;

  engine::physics::World world_;
  std::vector<Link> links_;
};

}  // namespace game
