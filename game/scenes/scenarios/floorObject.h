// FloorObject: what stands on a floor - pickups, the exit door, enemies,
// pipe walls and electric barriers. A floor builds its objects from its
// contents row and drives them once a frame; the robot reacts to them by the
// `collType` of the body it touches.
//
// Objects are held by their floor through std::shared_ptr so that one of
// them can own its body's contacts (BodyDef::owner is a weak handle): the
// robot finds the object it touched through the contact's `otherOwner`.
// Their images live in the run's view and go with it.
//
// Main thread only.
#pragma once

#include "engine/physics/body.h"
#include "engine/physics/contact.h"

namespace game {

class FloorObject : public engine::physics::BodyOwner {
 public:
  ~FloorObject() override = default;

  // Once a frame from the floor: dy and dx in units (floors always pass
  // dx = 0), dt in ms, poweredUp whether the robot is powered up.
  virtual void update(double dy, double dx, double dt, bool poweredUp) = 0;

  // The body the robot touches; invalid once it has been removed.
  virtual engine::physics::BodyId body() const = 0;

  // Enemies blow up when a powered-up robot runs into them; nothing else
  // does.
  virtual void explodeObject() {}
};

}  // namespace game
