#include "scenes/scenarios/obstacle_wall.h"

#include "scenes/scenarios/floor_static.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {
constexpr float kUpright = 90;  // degrees, clockwise: the pipe's left end goes up
}  // namespace

std::shared_ptr<ObstacleWall> ObstacleWall::create(double x, double y, engine::Group& group,
                                                   const std::weak_ptr<RunWorld>& world, bool lowerEndRunsOn) {
  std::shared_ptr<ObstacleWall> wall(new ObstacleWall());
  wall->world_ = world;
  // Left end closed; the right end (at the bottom once upright) runs on 8
  // units past the pipe, into the floor.
  const int endType = lowerEndRunsOn ? kPipeRunsOnRight : kPipeClosed;
  auto pipe = makePipes(kPipeLength, 20, endType);
  pipe->x = static_cast<float>(x);
  pipe->y = static_cast<float>(y - kAboveStand);
  pipe->rotation = kUpright;
  pipe->name = "wall";
  wall->obstacleImage1 = group.insert(std::move(pipe));

  // The outline along the pipe: from its capped end at -85 to the end of
  // the run-on segment at +93 (or +85 when capped), in the pipe's frame.
  const double lower = lowerEndRunsOn ? kPipeLength / 2 + kPipeRunsOnPast : kPipeLength / 2;
  const double upper = -kPipeLength / 2;
  wall->body_ = addStaticBox(world, wall->obstacleImage1,
                             {.width = static_cast<float>(lower - upper),
                              .height = kBodyWidth,
                              .offset = {static_cast<float>((lower + upper) / 2), 0},
                              .collType = "wall"});
  return wall;
}

void ObstacleWall::update(double dy, double dx, double /*dt*/, bool /*poweredUp*/) {
  auto* pipe = obstacleImage1.get();
  if (!pipe) return;
  placeRunObject(world_, obstacleImage1, body_, wrapRoomX(pipe->x + dx), pipe->y + dy);
}

}  // namespace game
