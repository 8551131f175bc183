// object_key: a key for the exit door. Building one adds 1 to the robot's
// `keysNeeded` (the game scene then sets the count to the level's
// `numberKeys`, which alone decides); the robot that touches it takes it
// and counts one key collected. Image "05_power_DoorKey" 72 x 80, body
// 72 x 80, bobbing 10 units each way.
//
// The robot must outlive the construction only. Main thread only.
#pragma once

#include <memory>

#include "scenes/scenarios/pickup.h"

namespace game {

class PlayerControl;

class ObjectKey final : public Pickup {
 public:
  static constexpr Look kLook{"key", "05_power_DoorKey", 72, 80, 72, 80, 10};

  // The module's `new`: x the cell's x, y the floor's stand y; floorNumber
  // is not used.
  static std::shared_ptr<ObjectKey> create(double x, double y, engine::Group& group,
                                           const std::weak_ptr<RunWorld>& world, int floorNumber,
                                           PlayerControl* playerControl);

 private:
  ObjectKey(double x, double y, engine::Group& group, const std::weak_ptr<RunWorld>& world)
      : Pickup(kLook, x, y, group, world) {}
};

}  // namespace game
