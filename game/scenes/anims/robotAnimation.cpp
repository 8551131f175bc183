/*
 * Turns a robot number and a kind into the paths and module name that createAnimation later works
 * from; no skeleton is read here.
 */
#include "scenes/anims/robotAnimation.h"

namespace game {

namespace {
constexpr int kRobotCount = 5;
}  // namespace

RobotAnimationModule RobotAnimationModule::load(int robot, RobotAnimationKind kind) {
  // Corrected before any name is built, so 0 or 6 yields robot 1 in the paths and source.robot
  // alike.
  if (robot < 1 || robot > kRobotCount) robot = 1;
  const std::string folder = "scenes/anims/robot" + std::to_string(robot) + "/";
  const bool run = kind == RobotAnimationKind::Run;
  AnimationSource source;
  source.kind = run ? AnimationKind::RobotRun : AnimationKind::RobotDrowning;
  source.skeletonFile = folder + (run ? "run.json" : "drowning.json");
  source.imagesFolder = folder + "images/";
  source.robot = robot;
  return RobotAnimationModule("scenes.anims.robot" + std::to_string(robot) + (run ? ".run" : ".drowning"),
                              std::move(source));
}

}  // namespace game
