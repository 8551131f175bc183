// obstacle_wall: the pipe wall, an upright pipe standing on a floor that
// turns the robot and the enemies around. Built by the static floor's pipe
// builder for a length of 170 with a closed end and a running-on end, then
// turned upright with the cap at the top; the running-on end reaches into
// the floor's pipe. The wall reaches from floor y - 203 down to floor
// y - 25 on every floor kind. Nothing happens to it when it is touched.
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "scenes/scenarios/floorObject.h"

namespace game {

class ObstacleWall final : public FloorObject {
 public:
  static constexpr double kPipeLength = 170;
  static constexpr double kAboveStand = 108;  // the group's centre above the stand y
  static constexpr float kBodyWidth = 51;

  // The module's `new`: x the cell's x, y the floor's stand y. Every floor
  // passes true for lowerEndRunsOn; false caps the lower end as well.
  static std::shared_ptr<ObstacleWall> create(double x, double y, engine::Group& group,
                                              const std::weak_ptr<RunWorld>& world, bool lowerEndRunsOn);

  void update(double dy, double dx, double dt, bool poweredUp) override;
  engine::physics::BodyId body() const override { return body_; }
  const char* collType() const override { return "wall"; }
  engine::Ref<engine::DisplayObject> bodyImage() const override { return obstacleImage1; }

  engine::Ref<engine::Group> obstacleImage1;  // the upright pipe, with the body

 private:
  ObstacleWall() = default;
  engine::physics::BodyId body_;
};

}  // namespace game
