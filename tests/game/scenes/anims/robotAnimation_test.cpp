// The robot's animation instances: the wrap copy, the drowning speed,
// facing, restart, fading and the throw apart.
#include <gtest/gtest.h>

#include "scenes/anims/robotAnimation.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

using game::AnimationInstance;
using game::RobotAnimationKind;
using game::RobotAnimationModule;

// Starts a run on an empty level before the test body, so the view, the physics world and the
// tweens exist when make() is called. GoogleTest builds a new fixture for each test, so no group
// or body is carried from one test to the next.
class AnimsTest : public RunFixture {
 protected:
  AnimsTest() { startRun(makeLevel({}), false); }
  // The caller owns the instance, but its groups stand in the run's view, which is why the draw
  // order can be checked there.
  std::unique_ptr<AnimationInstance> make(RobotAnimationKind kind, int robot = 2) {
    return RobotAnimationModule::load(robot, kind).createAnimation(view());
  }
};

// x is the place passed to update(), copyX where the second group must then stand.
struct CopyCase {
  double x, copyX;
};
class WrapCopyTest : public AnimsTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(WrapCopyTest, CopyStandsOneWidthAside) {
  auto run = make(RobotAnimationKind::Run);
  run->update(0, GetParam().x, 500);
  EXPECT_FLOAT_EQ(run->mainGroup()->x, static_cast<float>(GetParam().x));
  EXPECT_FLOAT_EQ(run->copyGroup()->x, static_cast<float>(GetParam().copyX));
  EXPECT_FLOAT_EQ(run->copyGroup()->y, 500);
}

// The copy stands 768 aside and changes side between 399 and 400: 399 + 768 = 1167, but 400 - 768
// = -368.
INSTANTIATE_TEST_SUITE_P(Table, WrapCopyTest,
                         ::testing::Values(CopyCase{399, 1167}, CopyCase{400, -368},
                                           CopyCase{0, 768}, CopyCase{768, 0}));

TEST_F(AnimsTest, ModulesByRobotAndKind) {
  EXPECT_EQ(RobotAnimationModule::load(3, RobotAnimationKind::Run).moduleName(),
            "scenes.anims.robot3.run");
  // Robot 9 has no module of its own and falls back to robot 1's, while robot 3 above keeps its
  // number.
  EXPECT_EQ(RobotAnimationModule::load(9, RobotAnimationKind::Drowning).moduleName(),
            "scenes.anims.robot1.drowning");
}

TEST_F(AnimsTest, CreatedHalfScaleFacingRightAtTheStartPlace) {
  auto run = make(RobotAnimationKind::Run);
  for (const auto* g : {run->mainGroup().get(), run->copyGroup().get()}) {
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->x, 150);
    EXPECT_FLOAT_EQ(g->y, 446);
    EXPECT_FLOAT_EQ(g->xScale, -0.5f);
    EXPECT_FLOAT_EQ(g->yScale, 0.5f);
  }
  // Run has one image and Drowning none, so the tests below that take images()[0] must use Run.
  EXPECT_EQ(run->images().size(), 1u);
  EXPECT_TRUE(make(RobotAnimationKind::Drowning)->images().empty());
}

TEST_F(AnimsTest, DrowningRunsAtAFifth) {
  auto drowning = make(RobotAnimationKind::Drowning);
  auto run = make(RobotAnimationKind::Run);
  drowning->update(1, 100, 100);
  run->update(1, 100, 100);
  EXPECT_NEAR(drowning->animationTime(), 0.2, 1e-12);
  EXPECT_NEAR(run->animationTime(), 1, 1e-12);
}

TEST_F(AnimsTest, FacingResetShowHideAndLift) {
  auto run = make(RobotAnimationKind::Run);
  run->goRight();
  run->goLeft();
  EXPECT_FALSE(run->isFlipped());
  EXPECT_FLOAT_EQ(run->mainGroup()->xScale, 0.5f);
  EXPECT_FLOAT_EQ(run->copyGroup()->xScale, 0.5f);

  // 0.7 s is long enough to set the looping flag, which gives reset() both a flag and a time to
  // clear.
  run->update(0.7, 100, 100);
  EXPECT_TRUE(run->isLooping());
  run->reset();
  EXPECT_FALSE(run->isLooping());
  EXPECT_DOUBLE_EQ(run->animationTime(), 0);

  run->hide();
  EXPECT_FLOAT_EQ(run->mainGroup()->alpha, 0);
  EXPECT_FLOAT_EQ(run->copyGroup()->alpha, 0);
  run->show();
  EXPECT_FLOAT_EQ(run->copyGroup()->alpha, 1);

  // The new rectangle lands above both groups, so toFront() has something to pass. The main group
  // is raised first and the copy ends on top.
  view().emplace<engine::Rect>(10, 10);
  run->toFront();
  EXPECT_EQ(view().indexOf(*run->copyGroup().get()), view().numChildren() - 1);
  EXPECT_EQ(view().indexOf(*run->mainGroup().get()), view().numChildren() - 2);
}

TEST_F(AnimsTest, FadeOutChangesOnlyAlpha) {
  auto run = make(RobotAnimationKind::Run);
  run->update(0, 300, 600);
  const auto part = run->images()[0];
  const float x = part->x, y = part->y;
  run->fadeOut(runtime_->tweens());
  frames(16);  // 533 ms
  EXPECT_FLOAT_EQ(part->alpha, 0);
  EXPECT_FLOAT_EQ(part->x, x);
  EXPECT_FLOAT_EQ(part->y, y);
}

TEST_F(AnimsTest, ThrowApartKeepsThePartsPlaceAndWrapsIt) {
  auto run = make(RobotAnimationKind::Run);
  run->update(0, 300, 600);
  const auto part = run->images()[0];
  // The throw moves the part from its group into the view, which changes its parent, so the place
  // is compared by content bounds and not by x and y.
  const engine::RectF before = part->contentBounds();
  run->activateDeath(view());
  EXPECT_TRUE(run->isThrownApart());
  EXPECT_EQ(part->parent(), &view());
  const engine::RectF after = part->contentBounds();
  EXPECT_NEAR(after.x, before.x, 1e-2);
  EXPECT_NEAR(after.y, before.y, 1e-2);
  EXPECT_NEAR(after.w, before.w, 1e-2);
  EXPECT_NEAR(after.h, before.h, 1e-2);
  ASSERT_EQ(run->partBodies().size(), 1u);
  const auto body = run->partBodies()[0];
  EXPECT_TRUE(world_->world().isAlive(body));
  EXPECT_EQ(world_->world().collType(body), "");

  world_->setPosition(body, 790, 600);
  run->updateDeath();
  // 790 - 768 = 22. Image and body must both take the wrapped place, or they would drift apart.
  EXPECT_NEAR(part->x, 22, 1e-3);
  EXPECT_NEAR(world_->world().position(body)->x, 22, 1e-3);

  run->removeSelf();
  EXPECT_FALSE(world_->world().isAlive(body));
  // The test still holds this reference, yet it tests false once the object has been removed.
  EXPECT_FALSE(part);
  EXPECT_FALSE(run->mainGroup());
}

}  // namespace
}  // namespace runactors
