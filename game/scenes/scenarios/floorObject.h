// FloorObject: what stands on a floor - pickups, the exit door, enemies,
// pipe walls and electric barriers. A floor builds its objects from its
// contents row and drives them once a frame; the robot reacts to them by the
// `collType` of the body it touches.
//
// Objects are held by their floor through std::shared_ptr so that one of
// them can own its body's contacts (BodyDef::owner is a weak handle): the
// robot finds the object it touched through the contact's `otherOwner`.
// Their images live in the run's view and go with it; every read-out below
// answers "gone" once the view has been removed. Their bodies live in the
// run's world, which each object is given when it is built and holds
// weakly.
//
// Read-outs for tools that watch a run (a bot, a level checker): `collType`
// names the kind, `bodyImage` is the image that carries the body (its x and
// y are the object's place on the screen), `isPresent` tells whether the
// object still stands (a collected pickup or a destroyed enemy does not).
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/physics/body.h"
#include "engine/physics/contact.h"
#include "engine/scene/display_object.h"

namespace game {

class RunWorld;

class FloorObject : public engine::physics::BodyOwner {
 public:
  ~FloorObject() override = default;

  // Once a frame from the floor: dy and dx in units (floors always pass
  // dx = 0), dt in ms, poweredUp whether the robot is powered up.
  virtual void update(double dy, double dx, double dt, bool poweredUp) = 0;

  // The body the robot touches; invalid once it has been removed.
  virtual engine::physics::BodyId body() const = 0;
  // The kind, as the robot sees it ("coin", "key", "powerup", "door",
  // "enemy", "wall", "dangerouswall").
  virtual const char* collType() const = 0;
  // The image that carries the body; empty once it has gone.
  virtual engine::Ref<engine::DisplayObject> bodyImage() const = 0;
  bool isPresent() const { return static_cast<bool>(bodyImage()); }

  // Enemies blow up when a powered-up robot runs into them; nothing else
  // does.
  virtual void explodeObject() {}

 protected:
  std::weak_ptr<RunWorld> world_;  // the run's, given at creation
};

// The side wrap of the robot, the enemies and every object's x: the two
// screen edges are one place, so above 768 loses 768 and below 0 gains 768
// (768 and 0 themselves stay).
double wrapRoomX(double x);

}  // namespace game
