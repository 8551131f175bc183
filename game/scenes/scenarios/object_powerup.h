// object_powerup: the power pill lying on a floor. The robot that touches it
// takes it and starts the power pill (enemies it then meets explode). Image
// "02_power_Kill" 73 x 73, body 72 x 80, bobbing 20 units each way.
//
// Main thread only.
#pragma once

#include <memory>

#include "scenes/scenarios/pickup.h"

namespace game {

class ObjectPowerup final : public Pickup {
 public:
  static constexpr Look kLook{"powerup", "02_power_Kill", 73, 73, 72, 80, 20};

  // The module's `new`: x the cell's x, y the floor's stand y; floorNumber
  // is not used.
  static std::shared_ptr<ObjectPowerup> create(double x, double y, engine::Group& group,
                                               const std::weak_ptr<RunWorld>& world, int /*floorNumber*/) {
    return std::shared_ptr<ObjectPowerup>(new ObjectPowerup(x, y, group, world));
  }

 private:
  ObjectPowerup(double x, double y, engine::Group& group, const std::weak_ptr<RunWorld>& world)
      : Pickup(kLook, x, y, group, world) {}
};

}  // namespace game
