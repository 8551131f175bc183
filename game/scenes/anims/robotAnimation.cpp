#include "scenes/anims/robotAnimation.h"

#include <cmath>
#include <numbers>
#include <string>

#include "scenes/game/runWorld.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {
constexpr int kRobotCount = 5;
// The stand-in pose: a running robot bobs on its steps, a drowning one
// tilts over as it sinks.
constexpr double kStepsPerSecond = 2;
constexpr double kStepBob = 6;          // units on the canvas
constexpr double kDrownTiltPerSecond = 40;  // degrees
constexpr double kDrownTiltMax = 25;
constexpr float kPartBounce = 0.4f;
constexpr float kPartFriction = 0.9f;

std::string pictureFrame(int robot) { return "FULL_robot" + std::to_string(robot); }
}  // namespace

AnimationInstance::AnimationInstance(RobotAnimationKind kind, int robot, engine::Group& group)
    : kind_(kind), robot_(robot) {
  main_ = makeSkeleton(group, kind == RobotAnimationKind::Run);
  copy_ = makeSkeleton(group, false);
}

engine::Ref<engine::Group> AnimationInstance::makeSkeleton(engine::Group& group, bool listParts) {
  auto skeleton = std::make_unique<engine::Group>();
  skeleton->x = kStartX;
  skeleton->y = kStartY;
  skeleton->xScale = flipped_ ? -kScale : kScale;
  skeleton->yScale = kScale;
  // The picture is drawn at twice its canvas size inside the half-scale
  // group, as a skeleton's parts would be.
  auto picture = runImage("Main", "RGBA8888", pictureFrame(robot_), kPictureWidth / kScale,
                          kPictureHeight / kScale);
  picture->y = -kPictureLift / kScale;
  engine::Ref<engine::DisplayObject> part = skeleton->insert(std::move(picture));
  if (listParts) images_.push_back(part);
  return group.insert(std::move(skeleton));
}

void AnimationInstance::update(double dt, double x, double y) {
  time_ += kind_ == RobotAnimationKind::Drowning ? kDrowningTimeFactor * dt : dt;
  const float copyX = static_cast<float>(x < kWrapCopySwitchX ? x + kWrapWidth : x - kWrapWidth);
  if (auto* g = main_.get()) {
    g->x = static_cast<float>(x);
    g->y = static_cast<float>(y);
  }
  if (auto* g = copy_.get()) {
    g->x = copyX;
    g->y = static_cast<float>(y);
  }
  // Pose both skeletons alike.
  double lift = 0, tilt = 0;
  if (kind_ == RobotAnimationKind::Run) {
    lift = std::abs(std::sin(time_ * kStepsPerSecond * std::numbers::pi)) * kStepBob;
  } else {
    tilt = std::min(time_ * kDrownTiltPerSecond, kDrownTiltMax);
  }
  for (const auto& skeleton : {main_, copy_}) {
    auto* g = skeleton.get();
    if (!g || g->numChildren() == 0) continue;
    if (auto picture = g->child(0)) {
      picture->y = static_cast<float>(-(kPictureLift + lift) / kScale);
      picture->rotation = static_cast<float>(tilt);
    }
  }
}

void AnimationInstance::reset() {
  time_ = 0;
  looping_ = false;
}

void AnimationInstance::toFront() {
  if (auto* g = main_.get()) g->toFront();
  if (auto* g = copy_.get()) g->toFront();
}

void AnimationInstance::hide() {
  if (auto* g = main_.get()) g->alpha = 0;
  if (auto* g = copy_.get()) g->alpha = 0;
}

void AnimationInstance::show() {
  if (auto* g = main_.get()) g->alpha = 1;
  if (auto* g = copy_.get()) g->alpha = 1;
}

void AnimationInstance::goLeft() { setFlip(false); }

void AnimationInstance::goRight() { setFlip(true); }

void AnimationInstance::setFlip(bool flipped) {
  flipped_ = flipped;
  for (const auto& skeleton : {main_, copy_}) {
    if (auto* g = skeleton.get()) g->xScale = flipped ? -kScale : kScale;
  }
}

void AnimationInstance::removeSelf() {
  if (auto* g = main_.get()) g->removeSelf();
  if (auto* g = copy_.get()) g->removeSelf();
  auto world = RunWorld::current();
  for (std::size_t i = 0; i < images_.size(); ++i) {
    const engine::physics::BodyId body = i < partBodies_.size() ? partBodies_[i] : engine::physics::BodyId{};
    if (world && world->world().isAlive(body)) {
      world->removeObjectWithBody(body);
    } else if (auto* image = images_[i].get()) {
      image->removeSelf();
    }
  }
}

void AnimationInstance::fadeOut(engine::Tweens& tweens) {
  for (const auto& image : images_) {
    if (!image) continue;
    engine::TweenTo fade;
    fade.alpha = 0.0f;
    fade.time = kFadeMs;
    tweens.to(image, fade);
  }
}

void AnimationInstance::activateDeath(engine::Group& group) {
  if (thrown_) return;
  thrown_ = true;
  auto* skeleton = main_.get();
  if (!skeleton) return;

  double meanX = 0, meanY = 0;
  int count = 0;
  for (const auto& image : images_) {
    if (auto* o = image.get()) {
      meanX += o->x;
      meanY += o->y;
      ++count;
    }
  }
  if (count > 0) {
    meanX /= count;
    meanY /= count;
  }

  auto world = RunWorld::current();
  const float partScaleX = flipped_ ? -kScale : kScale;
  partBodies_.assign(images_.size(), {});
  for (std::size_t i = 0; i < images_.size(); ++i) {
    auto* o = images_[i].get();
    if (!o) continue;
    const engine::physics::Vec impulse{kThrowImpulseFactor * static_cast<float>(o->x - meanX),
                                       kThrowImpulseFactor * static_cast<float>(o->y - meanY)};
    const engine::Vec2 onCanvas = skeleton->localToContent({o->x, o->y});
    const engine::Vec2 inGroup = group.contentToLocal(onCanvas);
    const engine::Vec2 size = o->size();
    group.insert(images_[i]);
    o->x = inGroup.x;
    o->y = inGroup.y;
    o->xScale = partScaleX;
    o->yScale = kScale;
    if (!world) continue;
    engine::physics::BodyDef def;
    def.type = engine::physics::BodyType::Dynamic;
    // Half-width and half-height a quarter of the part's own size: the box
    // matches the part as drawn at half scale.
    def.shapes = {centredBox(size.x / 2, size.y / 2)};
    def.bounce = kPartBounce;
    def.friction = kPartFriction;
    partBodies_[i] = world->addBody(images_[i], def);
    // At the canvas origin, not the part's centre, so that it spins too.
    world->world().applyLinearImpulse(partBodies_[i], impulse, {0, 0});
  }
}

void AnimationInstance::updateDeath() {
  for (std::size_t i = 0; i < images_.size(); ++i) {
    auto* o = images_[i].get();
    if (!o) continue;
    const engine::physics::BodyId body = i < partBodies_.size() ? partBodies_[i] : engine::physics::BodyId{};
    if (o->x > kWrapWidth) {
      placeRunObject(images_[i], body, o->x - kWrapWidth, o->y);
    } else if (o->x < 0) {
      placeRunObject(images_[i], body, o->x + kWrapWidth, o->y);
    }
  }
}

RobotAnimationModule RobotAnimationModule::load(int robot, RobotAnimationKind kind) {
  if (robot < 1 || robot > kRobotCount) robot = 1;
  return RobotAnimationModule(robot, kind);
}

std::string RobotAnimationModule::moduleName() const {
  return "scenes.anims.robot" + std::to_string(robot_) +
         (kind_ == RobotAnimationKind::Run ? ".run" : ".drowning");
}

std::unique_ptr<AnimationInstance> RobotAnimationModule::createAnimation(engine::Group& group) const {
  return std::make_unique<AnimationInstance>(kind_, robot_, group);
}

}  // namespace game
