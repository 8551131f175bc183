// AnimationInstance: one ready-to-drive skeletal animation, as each wrapper
// module's createAnimation(group) makes it (the robots' run and drowning,
// the doctor's laugh and talk). It configures and drives the skeletal
// runtime (engine/skeleton): move and advance, restart, show and hide, face
// left or right, lift, remove; the run kind also fades out at the door and
// throws its parts apart as loose physics bodies when the robot is
// destroyed.
//
// The robot kinds draw a second copy of the figure one screen width to the
// side (the wrap copy), posed from the same animation state, so that a
// robot crossing an edge shows on both edges at once. The doctor kind has
// one skeleton and can be paused.
//
// Ownership: the caller owns the instance; its skeleton groups belong to the
// group given at creation and go with it. Parts thrown apart belong to the
// group given to activateDeath and to the run's physics world, which the
// instance reaches through DebrisPhysics and never keeps alive: every
// operation is safe after the groups or the world have gone (it then does
// nothing to them).
//
// Failures: a skeleton file that is missing or malformed is logged with its
// name and reason, and the instance draws nothing (all operations still
// work); a missing part image, a missing "animation" or a robot file
// without the slot "FULL" is logged too. Nothing is thrown.
//
// Depends on the skeletal runtime, the resource folder, tweens and the run's
// world. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "engine/scene/timers.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/part_images.h"
#include "engine/skeleton/skeleton.h"

namespace game {

enum class AnimationKind { Doctor, RobotRun, RobotDrowning };

class RunWorld;

// What the death throw needs of the physics engine: the run's world in the
// game (runWorldDebris), a recorder in tests. Units as engine/physics.
class DebrisPhysics {
 public:
  virtual ~DebrisPhysics() = default;
  // A body made from `def` at the part's x, y, turned by its rotation; the
  // body moves the part from then on. An invalid id when there is no world.
  virtual engine::physics::BodyId addBody(const engine::Ref<engine::DisplayObject>& part,
                                          const engine::physics::BodyDef& def) = 0;
  // Impulse in kg*m/s at a canvas point.
  virtual void applyLinearImpulse(engine::physics::BodyId body, engine::physics::Vec impulse,
                                  engine::physics::Vec point) = 0;
  // Puts the body (and the part it moves) at x, y; a dead body is ignored.
  virtual void setPosition(engine::physics::BodyId body, float x, float y) = 0;
  // Removes the body; a dead body, or one of a world that has gone, is
  // ignored.
  virtual void removeBody(engine::physics::BodyId body) = 0;
};

// The run's `world`, held weakly: once it has gone, every call does nothing.
std::shared_ptr<DebrisPhysics> runWorldDebris(std::weak_ptr<RunWorld> world);

// Where an animation's files are. Names are resource names
// ("scenes/anims/robot1/run.json"), joined onto `root` (empty: the resource
// folder).
struct AnimationSource {
  AnimationKind kind = AnimationKind::RobotRun;
  std::string skeletonFile;
  std::string imagesFolder;
  int robot = 0;  // 1 to 5 for the robot kinds
  std::string root;
};

class AnimationInstance {
 public:
  // Where every skeleton group starts, and its scale.
  static constexpr float kStartX = 150, kStartY = 446;
  static constexpr float kScale = 0.5f;
  // The copy stands one width right of the robot while x < 400, else left.
  static constexpr double kWrapCopySwitchX = 400;
  static constexpr double kWrapWidth = 768;
  static constexpr double kDrowningTimeScale = 0.2;
  // The doctor's step for an update with dt exactly 0, seconds.
  static constexpr double kDoctorZeroStep = 0.1;
  static constexpr double kFadeMs = 500;
  static constexpr float kThrowImpulseFactor = 0.02f;  // kg*m/s per unit from the mean
  static constexpr float kPartBounce = 0.4f;
  static constexpr float kPartFriction = 0.9f;
  static constexpr const char* kAnimationName = "animation";
  static constexpr const char* kFullSlot = "FULL";

  using PhysicsProvider = std::function<std::shared_ptr<DebrisPhysics>()>;

  // createAnimation's steps: reads the skeleton file, builds the skeletons
  // in `group` (main, then the robots' wrap copy) and starts "animation"
  // looping. `physics` is asked for the world when the parts are thrown;
  // without one the parts fly apart as images with no bodies.
  AnimationInstance(const AnimationSource& source, engine::Group& group, PhysicsProvider physics = {});
  ~AnimationInstance();
  AnimationInstance(const AnimationInstance&) = delete;
  AnimationInstance& operator=(const AnimationInstance&) = delete;

  // dt in seconds. Main group to (x, y), the copy to (x +- 768, y); the
  // animation advances by the kind's time and poses every skeleton (making
  // the part images on the first call).
  void update(double dt, double x, double y);
  // Plays "animation" once from its start.
  void reset();
  void toFront();
  // What toFront lifts, added in order to `lifts`.
  void frontObjects(std::vector<engine::DisplayObject*>& lifts) const;
  void hide();
  void show();
  // The art faces left; facing right flips it (at the next update).
  void goLeft();
  void goRight();
  // Removes the skeleton groups; the run kind also removes every listed part
  // with its body.
  void removeSelf();

  // Run kind only (other kinds do nothing).
  void fadeOut(engine::Tweens& tweens);
  // Throws the listed parts apart as loose dynamic bodies in `group` (the
  // game's view, neither moved nor scaled), each at its place and size on
  // the screen. Once; the wrap copy is left as it is.
  void activateDeath(engine::Group& group);
  // Keeps the loose parts within the screen's width.
  void updateDeath();

  // Doctor kind only.
  void pauseAnim() { isPaused_ = true; }
  void resumeAnim() { isPaused_ = false; }
  bool isPaused() const { return isPaused_; }

  AnimationKind kind() const { return source_.kind; }
  int robot() const { return source_.robot; }
  // The skeleton file was read.
  bool loaded() const { return static_cast<bool>(main_); }
  // Seconds the animation has advanced since its last (re)start.
  double animationTime() const;
  bool isLooping() const;
  bool isFlipped() const { return flipped_; }
  bool isThrownApart() const { return thrown_; }
  engine::Ref<engine::Group> mainGroup() const;
  engine::Ref<engine::Group> copyGroup() const;
  engine::skeleton::Skeleton* mainSkeleton() const { return main_.get(); }
  engine::skeleton::Skeleton* copySkeleton() const { return copy_.get(); }
  // Run kind: every part image the main skeleton has made, in the order of
  // making (the copy's are not listed); empty for the other kinds.
  const std::vector<engine::Ref<engine::DisplayObject>>& images() const;
  // One per image once thrown apart (invalid where no world took it).
  const std::vector<engine::physics::BodyId>& partBodies() const { return partBodies_; }

 private:
  std::unique_ptr<engine::skeleton::Skeleton> makeSkeleton(engine::Group& group);
  std::vector<engine::skeleton::Skeleton*> skeletons() const;

  AnimationSource source_;
  PhysicsProvider physicsProvider_;
  std::shared_ptr<DebrisPhysics> physics_;  // the world the parts were thrown into
  std::shared_ptr<const engine::skeleton::SkeletonData> data_;
  std::shared_ptr<const engine::skeleton::PartImages> parts_;
  std::unique_ptr<engine::skeleton::Skeleton> main_, copy_;
  std::unique_ptr<engine::skeleton::AnimationState> state_;
  std::vector<engine::physics::BodyId> partBodies_;
  bool flipped_ = false;
  bool thrown_ = false;
  bool isPaused_ = false;
};

// One wrapper module: the files of an animation and its kind.
class AnimationModule {
 public:
  AnimationModule(std::string moduleName, AnimationSource source)
      : name_(std::move(moduleName)), source_(std::move(source)) {}
  // "scenes.anims.robot1.run", "scenes.anims.doktoranim_talk", ...
  const std::string& moduleName() const { return name_; }
  const AnimationSource& source() const { return source_; }
  // A new instance inside `group`; every call reads the skeleton file anew.
  // `physics`: what a robot's death throw is played in (none for the
  // doctor).
  std::unique_ptr<AnimationInstance> createAnimation(engine::Group& group,
                                                     AnimationInstance::PhysicsProvider physics = {}) const;

 private:
  std::string name_;
  AnimationSource source_;
};

}  // namespace game
