// obstacle_dangerouswall: the electric barrier, a floating field between two
// posts that destroys the robot unless it is shielded, turns enemies around,
// flickers with three lightning images and keeps the electric hum playing
// from the first time any barrier is on screen (the hum is stopped by the
// level end and by leaving for the map, never by a barrier). Nothing
// happens to it when it is touched.
//
// The hit rectangle is a hidden 20 x 200 plate from floor y - 210 to floor
// y - 10 that carries the body.
//
// Read-outs for a watcher: `lightning(totalTime)` and the images' states.
//
// Images: atlas "Game", "RGBA8888" (the plate: "Main", "RGB888"). Main
// thread only.
#pragma once

#include <memory>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "scenes/scenarios/floorObject.h"

namespace game {

class ObstacleDangerousWall final : public FloorObject {
 public:
  static constexpr float kHitWidth = 20, kHitHeight = 200;

  // Which lightning shows and which flips its mirroring in an update at
  // `totalTime` seconds: lightning 1 always shows and flips while t mod 0.2
  // is above 0.1; lightning 2 shows while t mod 4 is above 2 and flips
  // while t mod 0.22 is above 0.11; lightning 3 shows while t mod 2 is above
  // 1 and flips while t mod 0.24 is above 0.12. A hidden one does not flip.
  struct Lightning {
    bool shown2 = false, shown3 = false;
    bool flip1 = false, flip2 = false, flip3 = false;
  };
  static Lightning lightning(double totalTime);

  // The module's `new`: x the cell's x, y the floor's stand y.
  static std::shared_ptr<ObstacleDangerousWall> create(double x, double y, engine::Group& group,
                                                       const std::weak_ptr<RunWorld>& world);

  void update(double dy, double dx, double dt, bool poweredUp) override;
  engine::physics::BodyId body() const override { return body_; }
  const char* collType() const override { return "dangerouswall"; }
  engine::Ref<engine::DisplayObject> bodyImage() const override { return obstacleImage1; }

  engine::Ref<engine::DisplayObject> background, bottomFloat, topFloat;
  engine::Ref<engine::DisplayObject> electric1, electric2, electric3;
  engine::Ref<engine::DisplayObject> obstacleImage1;  // the hit plate, with the body
  double totalTime = 0;  // seconds of updates

 private:
  ObstacleDangerousWall() = default;
  engine::physics::BodyId body_;
};

}  // namespace game
