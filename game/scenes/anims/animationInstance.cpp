/*
 * Builds one animated figure from a skeleton file and a folder of part images, then moves, poses,
 * hides and finally takes it apart. Construction fills the shared data, the skeletons and one
 * animation state; when the file can't be read, the skeletons and the state all stay null, and
 * later calls test for that. Each update places the groups, advances the state and poses the
 * skeletons from it, and this posing makes the part images. Fading and throwing work on those
 * images, so they need an earlier update. The throw records one body id per image, and the
 * wrap-around and removal steps look bodies up by the same index.
 */
#include "scenes/anims/animationInstance.h"

#include <string>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "scenes/game/runWorld.h"

namespace game {

namespace sk = engine::skeleton;
using engine::physics::BodyId;

namespace {

// The run's world through a weak handle: a thrown part may outlive it.
class RunWorldDebris final : public DebrisPhysics {
 public:
  explicit RunWorldDebris(std::weak_ptr<RunWorld> world) : world_(std::move(world)) {}

  BodyId addBody(const engine::Ref<engine::DisplayObject>& part, const engine::physics::BodyDef& def) override {
    // The locked pointer keeps the world alive until this call returns.
    auto world = world_.lock();
    return world ? world->addBody(part, def) : BodyId{};
  }
  void applyLinearImpulse(BodyId body, engine::physics::Vec impulse, engine::physics::Vec point) override {
    if (auto world = world_.lock()) world->applyLinearImpulse(body, impulse, point);
  }
  void setPosition(BodyId body, float x, float y) override {
    auto world = world_.lock();
    if (world && world->world().isAlive(body)) world->setPosition(body, x, y);
  }
  void removeBody(BodyId body) override {
    if (auto world = world_.lock()) world->removeBody(body);
  }

 private:
  std::weak_ptr<RunWorld> world_;
};

// Gives images() something to refer to when there is no list; the static lives until the program
// ends, so the reference stays valid.
const std::vector<engine::Ref<engine::DisplayObject>>& noImages() {
  static const std::vector<engine::Ref<engine::DisplayObject>> none;
  return none;
}

// Tests for not being the doctor, so a kind added to the enum would be flipped, get a wrap copy
// and have its full slot cleared.
bool isRobot(AnimationKind kind) { return kind != AnimationKind::Doctor; }

std::string resolve(const AnimationSource& source, const std::string& name) {
  return engine::paths::join(source.root.empty() ? engine::paths::resourceDir() : source.root, name);
}

}  // namespace

std::shared_ptr<DebrisPhysics> runWorldDebris(std::weak_ptr<RunWorld> world) {
  return std::make_shared<RunWorldDebris>(std::move(world));
}

AnimationInstance::AnimationInstance(const AnimationSource& source, engine::Group& group, PhysicsProvider physics)
    : source_(source), physicsProvider_(std::move(physics)) {
  // 1. The skeleton file, at scale 1.
  const std::string file = resolve(source_, source_.skeletonFile);
  // A refused name becomes a result without data, so it reaches the same log line and early return
  // as a failed read.
  sk::ReadResult read = file.empty()
                            ? sk::ReadResult{nullptr, source_.skeletonFile + ": not a resource name"}
                            : sk::SkeletonReader(1).readFile(file);
  if (!read) {
    engine::log::printParts("anims: cannot load the animation, drawing nothing in its place: ", read.error);
    return;
  }
  data_ = read.data;
  std::vector<std::string> missing;
  parts_ = sk::PartImages::fromFolder(*data_, resolve(source_, source_.imagesFolder), &missing);
  for (const std::string& name : missing) {
    engine::log::printParts("anims: ", source_.skeletonFile, ": no part image ", source_.imagesFolder, name, ".png");
  }

  // 2 to 4. The main skeleton, then the robots' wrap copy, placed alike.
  flipped_ = isRobot(source_.kind);
  main_ = makeSkeleton(group);
  if (isRobot(source_.kind)) copy_ = makeSkeleton(group);

  // 5. One state drives every skeleton.
  auto stateData = std::make_shared<sk::AnimationStateData>(data_);
  // Both skeletons are posed from this one state, so the wrap copy can't drift out of step with
  // the main figure.
  state_ = std::make_unique<sk::AnimationState>(stateData);
  if (!state_->setAnimation(0, kAnimationName, true)) {
    engine::log::printParts("anims: ", source_.skeletonFile, " has no animation \"", kAnimationName, "\"");
  }
  if (source_.kind == AnimationKind::RobotDrowning) state_->timeScale = kDrowningTimeScale;

  // 6. The robots show their parts, not the whole still figure.
  if (isRobot(source_.kind)) {
    for (sk::Skeleton* s : skeletons()) {
      if (!s->setAttachment(kFullSlot, "")) {
        engine::log::printParts("anims: ", source_.skeletonFile, " has no slot \"", kFullSlot, "\"");
        // Both skeletons come from the same data, so a slot lacking in one is lacking in the
        // other; stopping here logs it once.
        break;
      }
    }
  }
  // 7.
  isPaused_ = false;
}

AnimationInstance::~AnimationInstance() = default;

std::unique_ptr<sk::Skeleton> AnimationInstance::makeSkeleton(engine::Group& group) {
  auto skeleton = std::make_unique<sk::Skeleton>(data_, group);
  skeleton->setImageFactory(sk::fileImageFactory(parts_));
  if (auto* g = skeleton->group().get()) {
    // This place holds only until the first update, which overwrites x and y. The scale stays, and
    // activateDeath multiplies it into each part that leaves the group.
    g->x = kStartX;
    g->y = kStartY;
    g->xScale = kScale;
    g->yScale = kScale;
  }
  skeleton->flipX = flipped_;
  skeleton->flipY = false;
  skeleton->debugBones = false;
  skeleton->setToSetupPose();
  return skeleton;
}

// The pointers are borrowed from main_ and copy_. The list has two entries for a robot, one for
// the doctor and none after a failed load, so loops over it need no check of their own.
std::vector<sk::Skeleton*> AnimationInstance::skeletons() const {
  std::vector<sk::Skeleton*> out;
  if (main_) out.push_back(main_.get());
  if (copy_) out.push_back(copy_.get());
  return out;
}

engine::Ref<engine::Group> AnimationInstance::mainGroup() const { return main_ ? main_->group() : nullptr; }
engine::Ref<engine::Group> AnimationInstance::copyGroup() const { return copy_ ? copy_->group() : nullptr; }

// Refers to the main skeleton's own list, which can be empty before the first update. Users
// therefore check an index against partBodies_ before reading a body id.
const std::vector<engine::Ref<engine::DisplayObject>>& AnimationInstance::images() const {
  if (source_.kind != AnimationKind::RobotRun || !main_) return noImages();
  return main_->madeImages();
}

double AnimationInstance::animationTime() const { return state_ ? state_->trackTime() : 0; }
bool AnimationInstance::isLooping() const { return state_ && state_->looping(); }

void AnimationInstance::update(double dt, double x, double y) {
  if (!main_) return;
  double step = dt;
  // Pause wins over the zero step: a paused doctor gets 0 for any dt, a running one gets 0.1 for
  // dt 0 and 0.016 for dt 0.016. Robots ignore the pause flag.
  if (source_.kind == AnimationKind::Doctor) step = isPaused_ ? 0 : (dt == 0 ? kDoctorZeroStep : dt);
  if (auto* g = main_->group().get()) {
    g->x = static_cast<float>(x);
    g->y = static_cast<float>(y);
  }
  if (copy_) {
    if (auto* g = copy_->group().get()) {
      // At x = 399 the copy stands at 1167, at x = 400 it stands at -368.
      g->x = static_cast<float>(x < kWrapCopySwitchX ? x + kWrapWidth : x - kWrapWidth);
      g->y = static_cast<float>(y);
    }
  }
  // Advanced once, outside the loop; inside it, a robot with two skeletons would play at double
  // speed.
  state_->update(step);
  for (sk::Skeleton* s : skeletons()) {
    state_->apply(*s);
    // Must follow apply, which sets the bones' local pose that the world transforms are computed
    // from.
    s->updateWorldTransform();
  }
}

// Looping is off from here on, as only the constructor asks for it. The figure takes the new pose
// at the next update.
void AnimationInstance::reset() {
  if (state_) state_->setAnimation(0, kAnimationName, false);
}

void AnimationInstance::toFront() {
  std::vector<engine::DisplayObject*> lifts;
  frontObjects(lifts);
  engine::DisplayObject::toFrontInOrder(lifts);
}

void AnimationInstance::frontObjects(std::vector<engine::DisplayObject*>& lifts) const {
  for (sk::Skeleton* s : {main_.get(), copy_.get()}) {
    if (!s) continue;
    if (auto* g = s->group().get()) lifts.push_back(g);
  }
}

// Only the alpha changes, so a hidden figure still moves and advances with update.
void AnimationInstance::hide() {
  for (sk::Skeleton* s : skeletons()) {
    if (auto* g = s->group().get()) g->alpha = 0;
  }
}

void AnimationInstance::show() {
  for (sk::Skeleton* s : skeletons()) {
    if (auto* g = s->group().get()) g->alpha = 1;
  }
}

void AnimationInstance::goLeft() {
  flipped_ = false;
  for (sk::Skeleton* s : skeletons()) s->flipX = false;
}

void AnimationInstance::goRight() {
  flipped_ = true;
  for (sk::Skeleton* s : skeletons()) s->flipX = true;
}

void AnimationInstance::removeSelf() {
  for (sk::Skeleton* s : skeletons()) {
    if (auto* g = s->group().get()) g->removeSelf();
  }
  if (source_.kind != AnimationKind::RobotRun) return;
  // Thrown parts have left the skeleton group and would not go with it, so they are removed one by
  // one.
  const auto& parts = images();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (physics_ && i < partBodies_.size() && partBodies_[i].valid()) physics_->removeBody(partBodies_[i]);
    if (auto* part = parts[i].get()) part->removeSelf();
  }
}

// Fades the main figure's images only. They stay in place, fully transparent, until removeSelf.
void AnimationInstance::fadeOut(engine::Tweens& tweens) {
  if (source_.kind != AnimationKind::RobotRun) return;
  for (const auto& image : images()) {
    if (!image) continue;
    engine::TweenTo fade;
    fade.alpha = 0.0f;
    fade.time = kFadeMs;
    tweens.to(image, fade);
  }
}

void AnimationInstance::activateDeath(engine::Group& group) {
  if (source_.kind != AnimationKind::RobotRun || thrown_ || !main_) return;
  // Set before the checks below, so a call that finds no parts also counts as the one throw.
  thrown_ = true;
  auto* skeletonGroup = main_->group().get();
  const auto& parts = images();
  if (!skeletonGroup || parts.empty()) return;  // nothing made yet: nothing to throw

  // The mean place of the parts in the skeleton group's own units.
  double meanX = 0, meanY = 0;
  int count = 0;
  for (const auto& part : parts) {
    if (auto* o = part.get()) {
      meanX += o->x;
      meanY += o->y;
      ++count;
    }
  }
  if (count == 0) return;
  // Parts at x 10, 20 and 60 have mean 30 and get x impulses of -0.4, -0.2 and 0.6: away from the
  // middle, and stronger the farther out. The mean must be complete before the next loop starts
  // rewriting positions.
  meanX /= count;
  meanY /= count;

  // Kept in the member so that updateDeath and removeSelf reach the same world the bodies were
  // made in.
  physics_ = physicsProvider_ ? physicsProvider_() : nullptr;
  partBodies_.assign(parts.size(), BodyId{});
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto* o = parts[i].get();
    // The conversion below reads x and y in the skeleton group's units, which holds only for its
    // direct children. A skipped part keeps its invalid id.
    if (!o || o->parent() != skeletonGroup) continue;
    const engine::physics::Vec impulse{kThrowImpulseFactor * static_cast<float>(o->x - meanX),
                                       kThrowImpulseFactor * static_cast<float>(o->y - meanY)};
    // A part's x and y count in its parent's units, so the canvas point is taken before the insert
    // and turned into the new group's units after it. The body is added later still, because it
    // starts at the part's x and y.
    const engine::Vec2 onCanvas = skeletonGroup->localToContent({o->x, o->y});
    group.insert(parts[i]);
    const engine::Vec2 inGroup = group.contentToLocal(onCanvas);
    o->x = inGroup.x;
    o->y = inGroup.y;
    if (physics_) {
      const engine::Vec2 size = o->size();
      engine::physics::BodyDef def;
      def.type = engine::physics::BodyType::Dynamic;
      // Half-width and half-height a quarter of the part's own size: the box
      // matches the part as drawn at half scale.
      engine::physics::BoxShape box;
      box.width = size.x / 2;
      box.height = size.y / 2;
      def.shapes = {box};
      def.bounce = kPartBounce;
      def.friction = kPartFriction;
      partBodies_[i] = physics_->addBody(parts[i], def);
    }
    // It has left the half-scale skeleton group.
    o->xScale *= kScale;
    o->yScale *= kScale;
    // At the canvas origin, not the part's centre, so that it spins too.
    if (physics_ && partBodies_[i].valid()) physics_->applyLinearImpulse(partBodies_[i], impulse, {0, 0});
  }
}

// Meant for parts already thrown: thrown_ is not tested, and a part still in the skeleton group
// has its x in that group's units.
void AnimationInstance::updateDeath() {
  if (source_.kind != AnimationKind::RobotRun) return;
  const auto& parts = images();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto* o = parts[i].get();
    if (!o) continue;
    float x = o->x;
    // An x of 780 becomes 12 and -5 becomes 763, while exactly 0 or 768 stays. One call shifts a
    // part by one width at most.
    if (x > kWrapWidth) {
      x -= static_cast<float>(kWrapWidth);
    } else if (x < 0) {
      x += static_cast<float>(kWrapWidth);
    } else {
      continue;
    }
    const BodyId body = i < partBodies_.size() ? partBodies_[i] : BodyId{};
    // The body drives the part, so it has to move too, or it would pull the part back. The
    // assignment below serves parts without a body.
    if (physics_ && body.valid()) physics_->setPosition(body, x, o->y);
    o->x = x;
  }
}

std::unique_ptr<AnimationInstance> AnimationModule::createAnimation(
    engine::Group& group, AnimationInstance::PhysicsProvider physics) const {
  // Never null, even when the skeleton file can't be read; loaded() tells the two cases apart.
  return std::make_unique<AnimationInstance>(source_, group, std::move(physics));
}

}  // namespace game
