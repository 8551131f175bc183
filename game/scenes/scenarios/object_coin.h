// object_coin: the gold bolt, a pickup that adds to the player's nuts when
// the robot touches it (the robot plays the bolt sound and raises its
// `coinCollected`; the progress store credits the nuts). Image
// "01_gold_bolt" 73 x 73, body 50 x 80, bobbing 10 units each way.
//
// Main thread only.
#pragma once

#include <memory>

#include "scenes/scenarios/pickup.h"

namespace game {

class ObjectCoin final : public Pickup {
 public:
  static constexpr Look kLook{"coin", "01_gold_bolt", 73, 73, 50, 80, 10};

  // The module's `new`: x the cell's x, y the floor's stand y.
  static std::shared_ptr<ObjectCoin> create(double x, double y, engine::Group& group,
                                            const std::weak_ptr<RunWorld>& world) {
    return std::shared_ptr<ObjectCoin>(new ObjectCoin(x, y, group, world));
  }

 private:
  ObjectCoin(double x, double y, engine::Group& group, const std::weak_ptr<RunWorld>& world)
      : Pickup(kLook, x, y, group, world) {}
};

}  // namespace game
