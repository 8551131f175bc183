// The robot's animation wrappers: the run and the drowning animation of each
// of the five robots ("scenes.anims.robot<N>.run" / ".drowning"), each made
// by its module's createAnimation(group) as an AnimationInstance.
//
// This is the stand-in for the skeletal animations: each "skeleton" is a
// group holding the robot's still picture "FULL_robot<N>" (atlas "Main",
// "RGBA8888"), so the instance has the full set of operations the robot
// drives - place and advance, restart, show / hide, face left / right,
// lift, fade, throw apart into loose physics parts, remove - with the same
// geometry (half-scale groups, the wrap copy one screen width to the side)
// and the same timing rules (the drowning animation runs at a fifth of the
// frame time). The picture stands on the robot's feet. The run kind keeps
// `images`, the parts that its death throws apart (here the one picture).
//
// Ownership: the caller owns the instance; its groups belong to the group
// given at creation and go with it; thrown-apart parts belong to the group
// given to activateDeath and to the run's physics world. Every operation is
// safe after those groups have gone (it then does nothing).
//
// Depends on the atlas, tweens, the run's world. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "engine/scene/timers.h"

namespace game {

enum class RobotAnimationKind { Run, Drowning };

class AnimationInstance {
 public:
  // Where every skeleton group starts, and its scale.
  static constexpr float kStartX = 150, kStartY = 446;
  static constexpr float kScale = 0.5f;
  // The copy stands one width right of the robot while x < 400, else left.
  static constexpr double kWrapCopySwitchX = 400;
  static constexpr double kWrapWidth = 768;
  // The still picture as drawn on the canvas, and how far its centre sits
  // above the robot's centre so that its feet meet the body's (70 below).
  static constexpr float kPictureWidth = 112, kPictureHeight = 177;
  static constexpr float kPictureLift = kPictureHeight / 2 - 70;
  static constexpr double kDrowningTimeFactor = 0.2;
  static constexpr double kFadeMs = 500;
  static constexpr float kThrowImpulseFactor = 0.02f;  // kg*m/s per unit from the mean

  AnimationInstance(RobotAnimationKind kind, int robot, engine::Group& group);

  // dt in seconds. Main group to (x, y), the copy to (x +- 768, y); the
  // animation advances by dt (run) or dt / 5 (drowning).
  void update(double dt, double x, double y);
  // Plays the animation once from its start (it loops from creation).
  void reset();
  void toFront();
  void hide();
  void show();
  // The art faces left; facing right flips it.
  void goLeft();
  void goRight();
  // Removes the groups, and in the run kind every listed part with its body.
  void removeSelf();

  // Run kind only.
  void fadeOut(engine::Tweens& tweens);
  // Throws the listed parts apart as loose dynamic bodies in `group` (the
  // run's view, neither moved nor scaled), at their place on the screen.
  void activateDeath(engine::Group& group);
  // Keeps the loose parts within the screen's width.
  void updateDeath();

  RobotAnimationKind kind() const { return kind_; }
  int robot() const { return robot_; }
  // Seconds the animation has advanced since its last (re)start.
  double animationTime() const { return time_; }
  bool isLooping() const { return looping_; }
  bool isFlipped() const { return flipped_; }
  bool isThrownApart() const { return thrown_; }
  const engine::Ref<engine::Group>& mainGroup() const { return main_; }
  const engine::Ref<engine::Group>& copyGroup() const { return copy_; }
  // Run kind: the main skeleton's parts (not the copy's), in creation order.
  const std::vector<engine::Ref<engine::DisplayObject>>& images() const { return images_; }
  const std::vector<engine::physics::BodyId>& partBodies() const { return partBodies_; }

 private:
  engine::Ref<engine::Group> makeSkeleton(engine::Group& group, bool listParts);
  void setFlip(bool flipped);

  RobotAnimationKind kind_;
  int robot_;
  engine::Ref<engine::Group> main_, copy_;
  std::vector<engine::Ref<engine::DisplayObject>> images_;
  std::vector<engine::physics::BodyId> partBodies_;  // one per image once thrown apart
  double time_ = 0;
  bool looping_ = true;
  bool flipped_ = true;  // created facing right
  bool thrown_ = false;
};

// One wrapper module: the skeleton folder of a robot and its kind.
class RobotAnimationModule {
 public:
  RobotAnimationModule(int robot, RobotAnimationKind kind) : robot_(robot), kind_(kind) {}
  // The module of "scenes.anims.robot<N>.run" or ".drowning" for robot N
  // (1 to 5; anything else is robot 1).
  static RobotAnimationModule load(int robot, RobotAnimationKind kind);
  // "scenes.anims.robot<N>.run" / ".drowning".
  std::string moduleName() const;
  // A new instance inside `group`.
  std::unique_ptr<AnimationInstance> createAnimation(engine::Group& group) const;

 private:
  int robot_;
  RobotAnimationKind kind_;
};

}  // namespace game
