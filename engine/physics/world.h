// The physics world of one game scene, over Box2D 2.4.
//
// A scene creates one World, adds bodies (body.h) and calls `step()` once per
// frame from its frame loop, after the frame listeners and before bodies are
// copied into display objects. The world steps a fixed 1/30 s whatever the
// frame's real length, so a run replays exactly. It keeps stepping while the
// game is paused unless its owner switches `running` off.
//
// Units: the API speaks canvas units (body.h). Two quantities keep the
// engine's own units, because the game's tuning is given in them at the
// default scale: gravity in m/s^2 (the default (0, 50) pulls 50 * 30 = 1500
// units/s^2 downward) and impulses in kg*m/s (density is in kg/m^2).
//
// Callbacks (contact.h): while a step runs or its events are delivered, the
// world is locked. Requests made then (create, remove, move, set velocity,
// impulse, switch sensor) are queued and applied in the order asked once the
// step's deliveries are over, before `step()` returns; reads answer the state
// before the request. `removeBody` is the exception in one respect: the body
// is dead at once (isAlive false, no more events), only its destruction waits.
//
// Copying into display objects: after `step()`, the scene reads each body it
// shows with `state(id)` (or walks all bodies with `forEachBody`) and sets
// the display object's x, y and rotation from it. Nothing is pushed.
//
// Sleeping is off: a body at rest still reports its contacts every step.
// Not thread-safe; the engine's one thread only. Bodies live until removed or
// until the World is destroyed; destroying the World delivers no events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/physics/body.h"
#include "engine/physics/contact.h"

namespace engine::physics {

struct WorldDef {
  Vec gravity{0.0f, 50.0f};     // m/s^2, y down
  float pixelsPerMetre = 30.0f;  // canvas units per metre, the one scale used
  float stepSeconds = 1.0f / 30.0f;
  int velocityIterations = 8;
  int positionIterations = 3;
};

class World {
 public:
  explicit World(const WorldDef& def = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // One fixed step, then the queued post-collision and "ended" events, then
  // the requests made from callbacks. Does nothing while not running, nor
  // when asked from inside a callback.
  void step();
  void setRunning(bool running) { running_ = running; }
  bool running() const { return running_; }
  void setGravity(Vec metresPerSecond2);
  float pixelsPerMetre() const { return scale_; }
  // True while a step or its deliveries run (requests are queued then).
  bool locked() const { return lockDepth_ > 0; }

  // Returns the new body's handle at once, also from inside a callback (the
  // body then joins the world after the step; until then reads answer the
  // definition's values).
  BodyId createBody(const BodyDef& def);
  // Removing a removed or unknown body does nothing.
  void removeBody(BodyId id);
  bool isAlive(BodyId id) const;
  // Bodies alive now (removed ones are not counted, even while their
  // destruction still waits for the end of the step).
  std::size_t bodyCount() const;

  // Reads; a dead handle answers nullopt or an empty value.
  std::optional<BodyState> state(BodyId id) const;
  std::optional<Vec> position(BodyId id) const;
  std::optional<Vec> velocity(BodyId id) const;
  std::string collType(BodyId id) const;
  std::weak_ptr<BodyOwner> owner(BodyId id) const;
  bool isSensor(BodyId id) const;

  // Changes; a dead handle is ignored. Queued while locked.
  void setPosition(BodyId id, Vec position);
  void setTransform(BodyId id, Vec position, float angleDeg);
  void setLinearVelocity(BodyId id, Vec unitsPerSecond);
  void setAngularVelocity(BodyId id, float degreesPerSecond);
  // Impulse in kg*m/s applied at a canvas point (units); off the centre of
  // mass it also sets the body spinning.
  void applyLinearImpulse(BodyId id, Vec impulse, Vec point);
  // A sensor reports touches and stops nothing; switching back makes the
  // body solid from the next step on, also against bodies it overlaps now.
  void setSensor(BodyId id, bool sensor);
  void setGravityScale(BodyId id, float scale);

  // A live body as a definition: its type, place, material, switches and
  // shapes read back from the world (owner left empty), for tools that
  // rebuild the same bodies elsewhere. Nothing for a dead handle.
  std::optional<BodyDef> describe(BodyId id) const;

  // Every live body in slot order (deterministic), for copying transforms.
  // The function may change bodies but must not rely on seeing new ones.
  void forEachBody(const std::function<void(BodyId, const BodyState&)>& fn) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  float scale_;
  bool running_ = true;
  int lockDepth_ = 0;
};

}  // namespace engine::physics
