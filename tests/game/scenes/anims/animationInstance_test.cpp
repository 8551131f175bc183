// The animation wrappers: the robots' run and drowning and the doctor's
// talk and laugh, on the files the build wrote. The wrap copy's switch at
// x = 400, the kinds' time rules, facing, restart, fading, the slot "FULL",
// the death throw on a fake physics layer and on the real run world, bad
// skeleton files, and a contact sheet of all twelve animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "scenes/anims/animationInstance.h"
#include "scenes/anims/doktoranim.h"
#include "scenes/anims/robotAnimation.h"
#include "scenes/game/runWorld.h"
#include "support/temp_dir.h"

namespace {

using engine::physics::BodyId;
using engine::physics::Vec;
using game::AnimationInstance;
using game::AnimationModule;
using game::RobotAnimationKind;
using game::RobotAnimationModule;

// The death throw in `world`, as the robot hands it its run's world.
AnimationInstance::PhysicsProvider inWorld(const std::shared_ptr<game::RunWorld>& world) {
  // The provider holds the world weakly, so an animation does not keep its run's world alive. The
  // lookup happens when the provider is called, which lets the world go before the instance does.
  return [weak = std::weak_ptr<game::RunWorld>(world)] { return game::runWorldDebris(weak); };
}

// Records what the death throw asks of the physics engine.
class FakeDebris final : public game::DebrisPhysics {
 public:
  // The numbers are copies taken when the body is added. The throw scales the part afterwards, so
  // reading them from the part later would give the wrong ones.
  struct Body {
    engine::Ref<engine::DisplayObject> part;
    engine::physics::BodyDef def;
    float x, y, xScale;  // the part as the body found it
  };
  struct Impulse {
    BodyId body;
    Vec impulse, point;
  };
  BodyId addBody(const engine::Ref<engine::DisplayObject>& part, const engine::physics::BodyDef& def) override {
    bodies.push_back({part, def, part->x, part->y, part->xScale});
    // The id's first number is the body's index in bodies: the first part gets 0, the next 1. That
    // keeps the ids distinct and lets the tests match impulses and moves to parts.
    return BodyId{static_cast<std::uint32_t>(bodies.size() - 1), 1};
  }
  void applyLinearImpulse(BodyId body, Vec impulse, Vec point) override {
    impulses.push_back({body, impulse, point});
  }
  // Only noted down, the part is not moved. What a test sees on the part itself is therefore the
  // animation's own doing.
  void setPosition(BodyId body, float x, float y) override { moves.push_back({body, {x, y}}); }
  void removeBody(BodyId body) override { removed.push_back(body); }

  std::vector<Body> bodies;
  std::vector<Impulse> impulses;
  std::vector<std::pair<BodyId, Vec>> moves;
  std::vector<BodyId> removed;
};

// Base of the suites here: one headless runtime, one group as the view, and one recorder shared by
// the instances made through make().
class AnimsTest : public ::testing::Test {
 protected:
  std::unique_ptr<AnimationInstance> make(const AnimationModule& module) {
    // The lambda holds its own share of the recorder and hands out the same one at every call, so
    // bodies from several instances end up in one list.
    return std::make_unique<AnimationInstance>(module.source(), view(), [d = debris_] { return d; });
  }
  std::unique_ptr<AnimationInstance> make(RobotAnimationKind kind, int robot = 2) {
    return make(RobotAnimationModule::load(robot, kind));
  }
  engine::Group& view() { return *view_.get(); }
  // A group on a plain backdrop over the whole screen of `screen`, for the
  // pictures a person looks at.
  static engine::Ref<engine::Group> picture(engine::Runtime& screen) {
    // Takes the runtime as an argument because the picture tests draw on an offscreen one, not on
    // the fixture's headless runtime.
    auto group = screen.sceneLayer().emplace<engine::Group>();
    auto backdrop = group->emplace<engine::Rect>(768, 1382);
    backdrop->x = 384;
    backdrop->y = 691;
    backdrop->fill = engine::Color::rgb255(92, 100, 110);
    return group;
  }

  engine::ManualClock clock_;
  // These initialisers run in the order of declaration: the runtime needs the clock, and the view
  // needs the runtime's scene layer.
  std::unique_ptr<engine::Runtime> runtime_ = engine::Runtime::headless(clock_, game::config::content());
  engine::Ref<engine::Group> view_ = runtime_->sceneLayer().emplace<engine::Group>();
  std::shared_ptr<FakeDebris> debris_ = std::make_shared<FakeDebris>();
};

// Where the robot is put, and where its copy must then stand.
struct CopyCase {
  double x, copyX;
};
// Runs the AnimsTest fixture once for each row of the table.
class WrapCopyTest : public AnimsTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(WrapCopyTest, CopyStandsOneWidthAside) {
  for (auto kind : {RobotAnimationKind::Run, RobotAnimationKind::Drowning}) {
    auto robot = make(kind);
    // A step of 0 still places both groups, so the position can be checked without any animation
    // time passing.
    robot->update(0, GetParam().x, 500);
    EXPECT_FLOAT_EQ(robot->mainGroup()->x, static_cast<float>(GetParam().x));
    EXPECT_FLOAT_EQ(robot->copyGroup()->x, static_cast<float>(GetParam().copyX));
    EXPECT_FLOAT_EQ(robot->copyGroup()->y, 500);
  }
}

// Below 400 the copy stands 768 to the right, from 400 on 768 to the left: 399 + 768 = 1167, but
// 400 - 768 = -368. The rows 0 and 768 are the screen's two edges, where the copy lands exactly on
// the other one.
INSTANTIATE_TEST_SUITE_P(Table, WrapCopyTest,
                         ::testing::Values(CopyCase{399, 1167}, CopyCase{400, -368}, CopyCase{0, 768},
                                           CopyCase{768, 0}));

TEST_F(AnimsTest, ModulesByRobotKindAndMood) {
  EXPECT_EQ(RobotAnimationModule::load(3, RobotAnimationKind::Run).moduleName(), "scenes.anims.robot3.run");
  EXPECT_EQ(RobotAnimationModule::load(3, RobotAnimationKind::Run).source().skeletonFile,
            "scenes/anims/robot3/run.json");
  // There are files for robots 1 to 5; a number such as 9 falls back to robot 1 instead of naming
  // a file that does not exist.
  const auto drowning = RobotAnimationModule::load(9, RobotAnimationKind::Drowning);
  EXPECT_EQ(drowning.moduleName(), "scenes.anims.robot1.drowning");
  EXPECT_EQ(drowning.source().imagesFolder, "scenes/anims/robot1/images/");
  EXPECT_EQ(game::doktoranim_talk().source().skeletonFile, "scenes/anims/doktor/talk.json");
  EXPECT_EQ(game::doktoranim_laugh().source().skeletonFile, "scenes/anims/doktor/laugh.json");
  EXPECT_EQ(game::doktoranim_laugh().source().imagesFolder, "scenes/anims/doktor/images/");
}

TEST_F(AnimsTest, RobotsStartHalfScaleFacingRightWithoutTheirStillFigure) {
  auto run = make(RobotAnimationKind::Run);
  ASSERT_TRUE(run->loaded());
  // The copy has to match the main skeleton in all of this, or the robot would change its look as
  // it crosses the edge.
  for (auto* s : {run->mainSkeleton(), run->copySkeleton()}) {
    ASSERT_NE(s, nullptr);
    const auto* g = s->group().get();
    EXPECT_FLOAT_EQ(g->x, 150);
    EXPECT_FLOAT_EQ(g->y, 446);
    EXPECT_FLOAT_EQ(g->xScale, 0.5f);
    EXPECT_FLOAT_EQ(g->yScale, 0.5f);
    EXPECT_TRUE(s->flipX);
    EXPECT_FALSE(s->flipY);
    EXPECT_FALSE(s->debugBones);
    const int full = s->data().findSlot("FULL");
    ASSERT_GE(full, 0);
    // Slot "FULL" is emptied in this instance's slots only; the loaded data still names its
    // attachment, as the next check shows.
    EXPECT_EQ(s->slots()[full].attachment, -1);
    EXPECT_GE(s->data().slots[full].attachment, 0);  // the file shows it
  }
  // The child order is the drawing order, so the copy lies above the main group.
  EXPECT_EQ(view().indexOf(*run->mainGroup().get()), 0);  // main first, then the copy
  EXPECT_EQ(view().indexOf(*run->copyGroup().get()), 1);
  EXPECT_TRUE(run->isLooping());
  EXPECT_TRUE(run->isFlipped());
  // The parts are made by the first update, the main skeleton's listed.
  EXPECT_TRUE(run->images().empty());
  run->update(0, 200, 300);
  EXPECT_GT(run->images().size(), 5u);
  // Both skeletons make the same number of parts, but images() lists the main one's only. Fading
  // and the death throw work on that list.
  EXPECT_EQ(run->images().size(), run->mainSkeleton()->madeImages().size());
  EXPECT_EQ(run->copySkeleton()->madeImages().size(), run->images().size());
  for (const auto& part : run->images()) {
    EXPECT_EQ(part->parent(), run->mainGroup().get());
    EXPECT_LT(part->xScale, 0);  // mirrored: facing right
  }
  auto drowning = make(RobotAnimationKind::Drowning);
  drowning->update(0, 200, 300);
  EXPECT_TRUE(drowning->images().empty());  // only the run kind lists its parts
}

TEST_F(AnimsTest, TheKindsAdvanceByTheirOwnTime) {
  auto run = make(RobotAnimationKind::Run);
  auto drowning = make(RobotAnimationKind::Drowning);
  // The same step of 1 s moves the run on by 1 s and the drowning by a fifth of that, 0.2 s.
  run->update(1, 100, 100);
  drowning->update(1, 100, 100);
  EXPECT_NEAR(run->animationTime(), 1, 1e-12);
  EXPECT_NEAR(drowning->animationTime(), 0.2, 1e-12);

  auto doctor = make(game::doktoranim_talk());
  ASSERT_TRUE(doctor->loaded());
  EXPECT_FALSE(doctor->mainSkeleton()->flipX);
  EXPECT_EQ(doctor->copySkeleton(), nullptr);
  EXPECT_FALSE(doctor->isPaused());
  doctor->update(0, 200, 300);  // a step of exactly 0 counts as 0.1
  EXPECT_NEAR(doctor->animationTime(), 0.1, 1e-12);
  // Only a step of exactly 0 is replaced; 0.25 counts as it is, so 0.1 + 0.25 = 0.35.
  doctor->update(0.25, 200, 300);
  EXPECT_NEAR(doctor->animationTime(), 0.35, 1e-12);

  // Paused: the group still moves and the pose is applied again, but the
  // animation stays where it is, whatever the step.
  doctor->pauseAnim();
  auto& bones = doctor->mainSkeleton()->bones();
  const int head = doctor->mainSkeleton()->data().findBone("head");
  ASSERT_GE(head, 0);
  const float posed = bones[head].rotation;
  // The head is turned away by 40 on purpose. If it is back at its old angle after a paused
  // update, the pose really was applied again.
  bones[head].rotation = posed + 40;
  // The 0 is in the list because unpaused it would count as 0.1; while paused it must not.
  for (double dt : {0.0, 0.5, 3.0}) {
    doctor->update(dt, 250, 350);
    EXPECT_NEAR(doctor->animationTime(), 0.35, 1e-12);
  }
  EXPECT_FLOAT_EQ(bones[head].rotation, posed);
  EXPECT_FLOAT_EQ(doctor->mainGroup()->x, 250);
  EXPECT_FLOAT_EQ(doctor->mainGroup()->y, 350);
  doctor->resumeAnim();
  doctor->update(0.1, 250, 350);
  EXPECT_NEAR(doctor->animationTime(), 0.45, 1e-12);
}

TEST_F(AnimsTest, ResetPlaysOnceFromTheStartAndHoldsTheEnd) {
  auto drowning = make(RobotAnimationKind::Drowning, 4);
  // Drowning runs at a fifth of the speed: 2 s * 0.2 = 0.4 s.
  drowning->update(2, 300, 600);  // 0.4 s into the looping animation
  drowning->reset();
  EXPECT_FALSE(drowning->isLooping());
  EXPECT_DOUBLE_EQ(drowning->animationTime(), 0);
  auto* s = drowning->mainSkeleton();
  const int root = s->data().findBone("root");
  // For the robots a step of 0 adds no time, unlike for the doctor, so this poses the very first
  // frame.
  drowning->update(0, 300, 600);
  const float start = s->bones()[root].y;
  drowning->update(100, 300, 600);  // far past the end: held there
  const float end = s->bones()[root].y;
  // The same large step again: an animation that still looped would most likely end up somewhere
  // else, one that holds its end gives the same root position.
  drowning->update(100, 300, 600);
  EXPECT_FLOAT_EQ(s->bones()[root].y, end);
  // y grows downwards, so a larger value means lower on the screen.
  EXPECT_GT(end, start + 30);  // it has sunk
}

TEST_F(AnimsTest, FacingShowHideAndLift) {
  auto run = make(RobotAnimationKind::Run);
  // A robot starts out facing right, so goRight() changes nothing here and the later goLeft()
  // decides.
  run->goRight();
  run->goLeft();
  EXPECT_FALSE(run->isFlipped());
  EXPECT_FALSE(run->mainSkeleton()->flipX);
  EXPECT_FALSE(run->copySkeleton()->flipX);
  // The parts exist only after an update, and facing shows in the sign of their xScale.
  run->update(0, 100, 100);
  for (const auto& part : run->images()) EXPECT_GT(part->xScale, 0);  // the art faces left

  run->hide();
  EXPECT_FLOAT_EQ(run->mainGroup()->alpha, 0);
  EXPECT_FLOAT_EQ(run->copyGroup()->alpha, 0);
  run->show();
  EXPECT_FLOAT_EQ(run->mainGroup()->alpha, 1);
  EXPECT_FLOAT_EQ(run->copyGroup()->alpha, 1);

  // Something new on top of both groups, so that toFront() has to move them. They must keep their
  // order: the main group second to last, the copy last.
  view().emplace<engine::Rect>(10, 10);
  run->toFront();
  EXPECT_EQ(view().indexOf(*run->copyGroup().get()), view().numChildren() - 1);
  EXPECT_EQ(view().indexOf(*run->mainGroup().get()), view().numChildren() - 2);
}

TEST_F(AnimsTest, FadeOutChangesOnlyTheAlphaOfTheParts) {
  auto run = make(RobotAnimationKind::Run);
  run->update(0, 300, 600);
  std::vector<engine::Vec2> places;
  for (const auto& part : run->images()) places.push_back({part->x, part->y});
  run->fadeOut(runtime_->tweens());
  // The tweens belong to runtime_, so the clock is advanced first and the step then plays them up
  // to that time. The robot itself is not updated, so any change of place would come from the
  // fade.
  for (int i = 0; i < 16; ++i) {  // 533 ms
    clock_.advance(game::config::content().frameMs());
    runtime_->step();
  }
  for (std::size_t i = 0; i < run->images().size(); ++i) {
    EXPECT_FLOAT_EQ(run->images()[i]->alpha, 0);
    EXPECT_FLOAT_EQ(run->images()[i]->x, places[i].x);
    EXPECT_FLOAT_EQ(run->images()[i]->y, places[i].y);
  }
  // The fade works on the parts, while hide() and show() work on the groups, so the group stays at
  // 1.
  EXPECT_FLOAT_EQ(run->mainGroup()->alpha, 1);
}

TEST_F(AnimsTest, TheDeathThrowGivesEveryPartABodyAndAnImpulseFromTheMean) {
  auto run = make(RobotAnimationKind::Run, 1);
  run->update(0.1, 300, 600);
  // A copy of the list, which the test needs to the end: the parts change their parent in the
  // throw and are gone after removeSelf().
  const auto parts = run->images();
  ASSERT_GT(parts.size(), 5u);
  // The mean is taken from the parts' own x and y, which are places inside the skeleton group and
  // not on the screen. The throw pushes away from this point.
  double meanX = 0, meanY = 0;
  std::vector<engine::RectF> before;
  for (const auto& part : parts) {
    meanX += part->x;
    meanY += part->y;
    before.push_back(part->contentBounds());
  }
  meanX /= parts.size();
  meanY /= parts.size();
  const int copyChildren = run->copyGroup()->numChildren();

  run->activateDeath(view());
  EXPECT_TRUE(run->isThrownApart());
  ASSERT_EQ(debris_->bodies.size(), parts.size());
  ASSERT_EQ(debris_->impulses.size(), parts.size());
  ASSERT_EQ(run->partBodies().size(), parts.size());
  // The parts are moved out of the group into the view, so they no longer follow the robot.
  EXPECT_EQ(run->mainGroup()->numChildren(), 0);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& body = debris_->bodies[i];
    // At its place and size on the screen, in the view, before it is scaled.
    EXPECT_EQ(parts[i]->parent(), &view());
    const engine::RectF after = parts[i]->contentBounds();
    // Changing the parent must not be visible. The small tolerance allows for the float arithmetic
    // of going from group to view coordinates.
    EXPECT_NEAR(after.x, before[i].x, 1e-2);
    EXPECT_NEAR(after.y, before[i].y, 1e-2);
    EXPECT_NEAR(after.w, before[i].w, 1e-2);
    EXPECT_NEAR(after.h, before[i].h, 1e-2);
    EXPECT_TRUE(body.part == parts[i]);
    EXPECT_FLOAT_EQ(body.x, parts[i]->x);
    // The body is added while the part still has the scale it had in the group. Only then is the
    // part halved, which makes up for the lost group scale of 0.5.
    EXPECT_FLOAT_EQ(body.xScale * 0.5f, parts[i]->xScale);
    EXPECT_EQ(body.def.type, engine::physics::BodyType::Dynamic);
    EXPECT_FLOAT_EQ(body.def.bounce, 0.4f);
    EXPECT_FLOAT_EQ(body.def.friction, 0.9f);
    EXPECT_TRUE(body.def.collType.empty());
    ASSERT_EQ(body.def.shapes.size(), 1u);
    const auto& box = std::get<engine::physics::BoxShape>(body.def.shapes[0]);
    // The collision box has half the part's unscaled size, which is the size it is drawn at: a
    // part of 80 by 40 gets a box of 40 by 20.
    EXPECT_FLOAT_EQ(box.width, parts[i]->size().x / 2);
    EXPECT_FLOAT_EQ(box.height, parts[i]->size().y / 2);
    EXPECT_FLOAT_EQ(box.offset.x, 0);
    // The impulse from the parts' places in the skeleton group, at the
    // canvas origin.
    const auto& push = debris_->impulses[i];
    EXPECT_EQ(push.body, run->partBodies()[i]);
    // Turns the screen centre back into group coordinates, the group being at 300, 600 with scale
    // 0.5. A part centred on x = 320 is at (320 - 300) / 0.5 = 40; with a mean of 10 its impulse
    // is 0.02 * (40 - 10) = 0.6, to the right.
    const double groupX = (before[i].x + before[i].w / 2 - 300) / 0.5;
    const double groupY = (before[i].y + before[i].h / 2 - 600) / 0.5;
    EXPECT_NEAR(push.impulse.x, 0.02 * (groupX - meanX), 1e-3);
    EXPECT_NEAR(push.impulse.y, 0.02 * (groupY - meanY), 1e-3);
    EXPECT_EQ(push.point, (Vec{0, 0}));
  }
  EXPECT_EQ(run->copyGroup()->numChildren(), copyChildren);  // the copy is not touched

  // A second throw does nothing.
  run->activateDeath(view());
  // Another set of bodies would mean that the parts were thrown twice.
  EXPECT_EQ(debris_->bodies.size(), parts.size());

  // Loose parts wrap to the other side, body and picture.
  parts[0]->x = 790;
  parts[1]->x = -10;
  run->updateDeath();
  // One screen width is taken off or added: 790 - 768 = 22 and -10 + 768 = 758.
  EXPECT_NEAR(parts[0]->x, 22, 1e-4);
  EXPECT_NEAR(parts[1]->x, 758, 1e-4);
  // Just the two parts that were outside are moved; a part within the screen causes no call.
  ASSERT_EQ(debris_->moves.size(), 2u);
  EXPECT_EQ(debris_->moves[0].first, run->partBodies()[0]);
  EXPECT_NEAR(debris_->moves[0].second.x, 22, 1e-4);

  run->removeSelf();
  EXPECT_EQ(debris_->removed.size(), parts.size());
  // The test's own references turn empty once the objects are removed, so holding them does not
  // keep the parts alive.
  for (const auto& part : parts) EXPECT_FALSE(part);
  EXPECT_FALSE(run->mainGroup());
  EXPECT_FALSE(run->copyGroup());
}

TEST_F(AnimsTest, AThrowBeforeAnyPartIsMadeDoesNothing) {
  auto run = make(RobotAnimationKind::Run);
  // No update has run, so the list of parts is empty: the throw adds no body, and the later calls
  // have nothing to wrap or remove.
  run->activateDeath(view());
  run->updateDeath();
  EXPECT_TRUE(debris_->bodies.empty());
  EXPECT_TRUE(run->partBodies().empty());
  run->removeSelf();
  EXPECT_TRUE(debris_->removed.empty());
}

TEST_F(AnimsTest, PartsFallInTheRunWorldAndGoQuietlyAfterIt) {
  auto world = std::make_shared<game::RunWorld>();
  auto run = RobotAnimationModule::load(3, RobotAnimationKind::Run).createAnimation(view(), inWorld(world));
  run->update(0, 300, 600);
  run->activateDeath(view());
  const auto parts = run->images();
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(world->world().bodyCount(), parts.size());
  // Remembered so that the fall can be measured; y grows downwards, so falling makes it larger.
  const float y0 = parts[0]->y;
  for (int i = 0; i < 10; ++i) world->step();
  EXPECT_GT(parts[0]->y, y0 + 5);  // falling under the game's gravity

  // The scene's world goes before the instance does.
  world.reset();
  run->updateDeath();
  run->removeSelf();
  for (const auto& part : parts) EXPECT_FALSE(part);

  // With the world still there, removing takes the bodies too.
  world = std::make_shared<game::RunWorld>();
  // A new instance, because the first one is already removed and its provider looks for the old
  // world.
  auto again = RobotAnimationModule::load(3, RobotAnimationKind::Run).createAnimation(view(), inWorld(world));
  again->update(0, 300, 600);
  again->activateDeath(view());
  EXPECT_GT(world->world().bodyCount(), 0u);
  again->removeSelf();
  EXPECT_EQ(world->world().bodyCount(), 0u);
}

// A tiny skeleton of our own: slot "FULL" and one part.
constexpr const char* kTiny = R"({
  "format": "vantorel-skeleton", "version": 1,
  "bones": [{"name": "root"}],
  "slots": [
    {"name": "FULL", "bone": "root", "attachment": "whole", "regions": [{"name": "whole", "width": 4, "height": 4}]},
    {"name": "part", "bone": "root", "attachment": "part", "regions": [{"name": "part", "width": 2, "height": 2}]}
  ],
  "animations": [{"name": "animation", "duration": 1, "timelines": [
    {"bone": "root", "property": "rotate", "keys": [[0, 0], [1, 90]]}]}]
})";

// Writes its skeleton files and two small part images into a directory of its own, so the files
// can be broken at will without touching the build's.
class BadFilesTest : public AnimsTest {
 protected:
  BadFilesTest() {
    std::filesystem::create_directories(dir_.file("images"));
    // 2 by 2 pixels of 4 bytes each make 16 bytes, all 255: opaque white.
    engine::PixelBuffer pixel{2, 2, std::vector<std::uint8_t>(16, 255)};
    engine::savePixels(pixel, dir_.file("images/part.png"));
    engine::savePixels(pixel, dir_.file("images/whole.png"));
    dir_.writeFile("tiny.json", kTiny);
  }
  // The file and the images folder are given relative to the directory named last, here the test's
  // own.
  game::AnimationSource source(game::AnimationKind kind, const std::string& file) {
    return game::AnimationSource{kind, file, "images/", 1, dir_.path()};
  }
  shelltest::TempDir dir_;
};

TEST_F(BadFilesTest, TheDoctorKeepsSlotFullAndTheRobotsClearIt) {
  AnimationInstance doctor(source(game::AnimationKind::Doctor, "tiny.json"), view());
  doctor.update(0.01, 0, 0);
  // Slot 0 is "FULL" in the tiny skeleton. The doctor keeps its attachment 0 and so makes two
  // images; a robot has -1 there and makes only the other slot's.
  EXPECT_EQ(doctor.mainSkeleton()->slots()[0].attachment, 0);
  EXPECT_EQ(doctor.mainSkeleton()->madeImages().size(), 2u);
  AnimationInstance robot(source(game::AnimationKind::RobotDrowning, "tiny.json"), view());
  robot.update(0.01, 0, 0);
  EXPECT_EQ(robot.mainSkeleton()->slots()[0].attachment, -1);
  EXPECT_EQ(robot.copySkeleton()->slots()[0].attachment, -1);
  EXPECT_EQ(robot.mainSkeleton()->madeImages().size(), 1u);
}

TEST_F(BadFilesTest, AMissingOrBrokenFileIsNamedAndTheGameGoesOn) {
  dir_.writeFile("broken.json", "{ \"format\": ");
  // Replacing the word throughout renames the slot, its attachment and its region alike. The
  // skeleton stays valid, but it now asks for an image that was not written.
  dir_.writeFile("nopart.json", engine::replaceAll(kTiny, "part", "gone"));
  // A file that is not there, one that breaks off in the middle, and a path that leads out of the
  // directory.
  for (const char* file : {"missing.json", "broken.json", "../tiny.json"}) {
    SCOPED_TRACE(file);
    // A new capture for each file, so the count of one line holds for this file alone.
    engine::log::Capture log;
    AnimationInstance run(source(game::AnimationKind::RobotRun, file), view(), [d = debris_] { return d; });
    EXPECT_FALSE(run.loaded());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(file), std::string::npos) << log.lines()[0];
    // Everything is harmless.
    run.update(0.1, 100, 100);
    run.reset();
    run.toFront();
    run.hide();
    run.show();
    run.goLeft();
    run.goRight();
    run.fadeOut(runtime_->tweens());
    run.activateDeath(view());
    run.updateDeath();
    run.removeSelf();
    EXPECT_TRUE(run.images().empty());
    EXPECT_DOUBLE_EQ(run.animationTime(), 0);
  }
  engine::log::Capture log;
  AnimationInstance run(source(game::AnimationKind::RobotRun, "nopart.json"), view());
  // A missing part image, unlike a missing skeleton, does not stop the load: it is logged and the
  // rest is used.
  EXPECT_TRUE(run.loaded());
  EXPECT_TRUE(log.contains("no part image images/gone.png"));
}

// Every module's file loads with all its parts, has "animation" (and the
// robots their slot "FULL"), and moves.
TEST_F(AnimsTest, AllTwelveFilesLoadWithTheirParts) {
  // Five robots with two animations each and the doctor's two make twelve.
  std::vector<AnimationModule> modules;
  for (int n = 1; n <= 5; ++n) {
    modules.push_back(RobotAnimationModule::load(n, RobotAnimationKind::Run));
    modules.push_back(RobotAnimationModule::load(n, RobotAnimationKind::Drowning));
  }
  modules.push_back(game::doktoranim_talk());
  modules.push_back(game::doktoranim_laugh());
  for (const AnimationModule& module : modules) {
    SCOPED_TRACE(module.moduleName());
    engine::log::Capture log;
    auto anim = make(module);
    // Any line logged while loading fails the test and is shown, so a missing part image is
    // reported by name.
    for (const std::string& line : log.lines()) ADD_FAILURE() << line;
    ASSERT_TRUE(anim->loaded());
    const auto& data = anim->mainSkeleton()->data();
    const auto* animation = data.findAnimation("animation");
    ASSERT_NE(animation, nullptr);
    EXPECT_GT(animation->duration, 0);
    if (module.source().kind != game::AnimationKind::Doctor) {
      EXPECT_GE(data.findSlot("FULL"), 0);
    }

    // Used to undo the slower time of drowning, so that each file is stepped through in its own
    // seconds.
    const double timeScale = module.source().kind == game::AnimationKind::RobotDrowning ? 0.2 : 1;
    // A first tiny step makes the images. It is not 0, since that would count as 0.1 for the
    // doctor.
    anim->update(0.01, 300, 600);
    const auto& made = anim->mainSkeleton()->madeImages();
    EXPECT_GT(made.size(), 5u);
    std::vector<engine::Vec2> at;
    for (const auto& part : made) {
      auto image = part.as<engine::Image>();
      ASSERT_TRUE(image);
      ASSERT_NE(image->texture, nullptr);
      EXPECT_NEAR(image->texture->width(), image->width, 0.5);  // one pixel per skeleton unit
      at.push_back({part->x, part->y});
    }
    // Through the loop, its parts move.
    double moved = 0;
    for (int k = 0; k < 6; ++k) {
      // Six steps of a seventh each stay short of a full loop, which would bring the parts back to
      // where they began. With a duration of 1.4 s a step is 0.2 s, passed as 0.2 / 0.2 = 1 s for
      // drowning.
      anim->update(animation->duration / 7 / timeScale, 300, 600);
      for (std::size_t i = 0; i < at.size(); ++i) {
        // Keeps the largest distance any part gets from its first place, so one part that clearly
        // moves is enough.
        moved = std::max<double>(moved, std::hypot(made[i]->x - at[i].x, made[i]->y - at[i].y));
      }
    }
    EXPECT_GT(moved, 5);
  }
}

// A picture of every animation at three times, for a person to look at:
// rows robot 1 to 5 (run, then drowning), then the doctor (talk, laugh).
TEST_F(AnimsTest, ContactSheetOfAllTwelveAtThreeTimes) {
  auto screen = engine::Runtime::offscreen(clock_, game::config::content(), 768, 1382);
  ASSERT_NE(screen, nullptr);
  auto sheet = picture(*screen);
  constexpr float kCell = 128, kRobotRow = 205;
  // Holds every instance until the picture is saved; otherwise each would be destroyed at the end
  // of its pass through the loop.
  std::vector<std::unique_ptr<AnimationInstance>> keep;
  // Draws one animation three times, side by side. Each copy hangs in a holder of its own that
  // sets place and scale, so the animation itself is updated at 0, 0.
  auto pose = [&](const AnimationModule& module, const std::string& name, float top, float labelBelowTop,
                  int firstColumn, float holderScale, float originBelowTop) {
    for (int k = 0; k < 3; ++k) {
      // The middle of the cell: the first is at 128 * 0 + 64 = 64. Six cells of 128 fill the width
      // of 768.
      const float cx = kCell * (firstColumn + k) + kCell / 2;
      auto holder = sheet->emplace<engine::Group>();
      holder->x = cx;
      holder->y = top + originBelowTop;
      holder->xScale = holder->yScale = holderScale;
      auto anim = std::make_unique<AnimationInstance>(module.source(), *holder.get(), [d = debris_] { return d; });
      ASSERT_TRUE(anim->loaded());
      const double duration = anim->mainSkeleton()->data().findAnimation("animation")->duration;
      const bool drowning = module.source().kind == game::AnimationKind::RobotDrowning;
      // Just after the start, then at one and two thirds: for a duration of 1.5 s that is 0.01,
      // 0.5 and 1.0 s.
      const double t = k == 0 ? 0.01 : duration * k / 3;
      // Drowning plays at 0.2 of the time it is given, so the step is divided by that to reach the
      // time on the label.
      anim->update(drowning ? t / 0.2 : t, 0, 0);
      char label[64];
      std::snprintf(label, sizeof label, "%s %.2fs", name.c_str(), t);
      auto text = sheet->emplace<engine::Text>(label, engine::TextStyle{"Roboto-Black", 12, engine::TextAlign::Center});
      text->x = cx;
      text->y = top + labelBelowTop;
      keep.push_back(std::move(anim));
    }
  };
  for (int n = 1; n <= 5; ++n) {
    // Rows are 205 apart, so robot 5 starts at 820 and the doctor's row at 1025. Its labels, 262
    // further down at 1287, still fit on the canvas of 1382.
    const float top = kRobotRow * (n - 1);
    const std::string robot = "robot" + std::to_string(n);
    pose(RobotAnimationModule::load(n, RobotAnimationKind::Run), robot + " run", top, kRobotRow - 12, 0, 1, 108);
    pose(RobotAnimationModule::load(n, RobotAnimationKind::Drowning), robot + " drown", top, kRobotRow - 12, 3, 1, 108);
  }
  const float doctorTop = kRobotRow * 5;
  pose(game::doktoranim_talk(), "doctor talk", doctorTop, 262, 0, 0.6f, 158);
  pose(game::doktoranim_laugh(), "doctor laugh", doctorTop, 262, 3, 0.6f, 158);
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/anims_contact_sheet.png";
  // Removes the picture of an earlier run, so the size check below cannot pass on an old file.
  std::filesystem::remove(path);
  ASSERT_TRUE(screen->savePicture(sheet, path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

}  // namespace

namespace {

// The death throw in a run world with a floor, drawn a third of a second
// after it, for a person to look at.
TEST_F(AnimsTest, DeathThrowPictureOfThePartsOnTheFloor) {
  auto screen = engine::Runtime::offscreen(clock_, game::config::content(), 768, 1382);
  ASSERT_NE(screen, nullptr);
  auto stageView = picture(*screen);
  auto world = std::make_shared<game::RunWorld>();
  // The floor is placed by its centre at 800 and is 20 high, so its upper edge is at 790. The body
  // gets the same size as the picture.
  auto floor = stageView->emplace<engine::Rect>(768, 20);
  floor->x = 384;
  floor->y = 800;
  floor->fill = engine::Color::rgb255(40, 44, 50);
  engine::physics::BodyDef solid;
  solid.type = engine::physics::BodyType::Static;
  solid.shapes = {engine::physics::BoxShape{768, 20}};
  // Added before any robot is thrown, so the floor is there for the very first step.
  world->addBody(floor, solid);
  std::vector<std::unique_ptr<AnimationInstance>> robots;
  std::vector<float> spreadBefore;
  // The width from the leftmost to the rightmost edge of all parts. The start values lie far
  // outside the canvas, so the first part replaces both.
  auto spread = [](const AnimationInstance& run) {
    float left = 1e9f, right = -1e9f;
    for (const auto& part : run.images()) {
      const engine::RectF b = part->contentBounds();
      left = std::min(left, b.x);
      right = std::max(right, b.x + b.w);
    }
    return right - left;
  };
  for (int n = 1; n <= 5; ++n) {
    auto run = RobotAnimationModule::load(n, RobotAnimationKind::Run).createAnimation(*stageView.get(), inWorld(world));
    // The robots stand 140 apart, at 104, 244, 384, 524 and 664, all in the one world.
    run->update(0.1, 140 * n - 36, 700);
    // Measured before the throw, while the parts still hang in the skeleton group. The bounds are
    // in screen coordinates, so they compare with those taken after the parts have moved to the
    // view.
    spreadBefore.push_back(spread(*run));
    run->activateDeath(*stageView.get());
    robots.push_back(std::move(run));
  }
  for (int i = 0; i < 10; ++i) {
    world->step();
    // After each step, so that a part which has just left the screen at one side is put back at
    // the other before the next step.
    for (auto& run : robots) run->updateDeath();
  }
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/anims_death_throw.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(screen->savePicture(stageView, path));
  for (std::size_t i = 0; i < robots.size(); ++i) EXPECT_GT(spread(*robots[i]), spreadBefore[i]);  // flown apart
}

}  // namespace
