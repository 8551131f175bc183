// pickup: what the gold bolt, the key and the power pill share. A pickup
// is one image that carries a static box body; it bobs about its base y,
// drawn at base - sin(totalTime) x amplitude, so it first rises and swings
// with a period of 2 pi seconds. Every pickup of a level is built at once,
// so they all swing in step.
//
// Collection is the robot's side: it removes the image together with its
// body; from then on `update` shifts nothing that is shown, and the pickup
// reads as gone (`isPresent` false).
//
// Images: atlas "Game", "RGBA8888". Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "scenes/scenarios/floorObject.h"

namespace game {

// A pickup's base stands this far above the stand y (floor y - 90).
inline constexpr double kPickupAboveStand = 80;

// The drawn y of a pickup after `totalTime` seconds of updates.
double pickupDrawnY(double baseY, double totalTime, double amplitude);

class Pickup : public FloorObject {
 public:
  struct Look {
    const char* collType;
    std::string_view frame;
    float imageWidth, imageHeight;
    float bodyWidth, bodyHeight;
    double amplitude;
  };

  void update(double dy, double dx, double dt, bool poweredUp) override;
  engine::physics::BodyId body() const override { return body_; }
  const char* collType() const override { return look_.collType; }
  engine::Ref<engine::DisplayObject> bodyImage() const override { return obstacleImage1; }

  engine::Ref<engine::DisplayObject> obstacleImage1;  // the image, with the body
  double y = 0;          // base y, moved by every dy
  double totalTime = 0;  // seconds of updates

 protected:
  // Builds the image at x, stand y - 80 in `group` with its body in `world`.
  Pickup(const Look& look, double x, double standY, engine::Group& group,
         const std::weak_ptr<RunWorld>& world);

 private:
  Look look_;
  engine::physics::BodyId body_;
};

}  // namespace game
