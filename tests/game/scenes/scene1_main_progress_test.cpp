// The player's progress on the road through the game: a won run uploads its
// level's best time (a lost one nothing), the map checks the star and level
// achievements from the stored results, and a fresh install's first run
// walks the tutorial through the game scene's own frame and the real input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenes/game/achievements.h"
#include "scenes/scene2_map.h"
#include "support/scene_fixture.h"

namespace {

using engine::Json;
using engine::TouchPhase;
using game::dataControl;
using game::localStorage;
using game::platformControl;
using game::playerControl;
namespace tut = game::tutorial;

using Progress = runtest::RunFixture;

TEST_F(Progress, AWonRunUploadsTheLevelsBestAndALostOneNothing) {
  localStorage().write("username", "Robot Qr0042");
  enterAndPlay(0);
  step(5);
  playerControl().die(false);
  step();
  EXPECT_TRUE(bodiesOf("uploadHighscore").empty());

  rt().scenes().removeAll();
  enterAndPlay(0);
  step(5);
  playerControl().playerSuccess();
  step();
  const auto best = dataControl().getLevelHighscore(0);
  ASSERT_TRUE(best);
  EXPECT_EQ(bodiesOf("uploadHighscore"),
            std::vector<Json>{Json({{"level", 0}, {"levelTime", *best}, {"username", "Robot Qr0042"}})});
}

TEST_F(Progress, TheMapChecksStarAndLevelAchievementsFromTheStoredResults) {
  // Levels 0 to 9 won, each in three-star time: door 11 is open, 30 stars.
  auto& d = dataControl();
  for (int id = 0; id < 10; ++id) {
    const auto limits = game::levelPlacement(id);
    ASSERT_TRUE(limits) << id;
    d.setLevelCompleted(id);
    d.setLevelHighscore(id, limits->star3Time - 1);
  }
  rt().scenes().gotoScene(game::kScene2MapName);
  step(2);
  EXPECT_TRUE(d.isAchievementUnlocked("freshfromthefactory"));
  EXPECT_TRUE(d.isAchievementUnlocked("unboxed"));
  EXPECT_FALSE(d.isAchievementUnlocked("scuffmarks"));
  EXPECT_TRUE(d.isAchievementUnlocked("feelingjumpy"));
  EXPECT_FALSE(d.isAchievementUnlocked("highjumper"));
  EXPECT_EQ(game::achievements().getUnlockedAchievement(), "feelingjumpy");
}

TEST_F(Progress, ALifeTakenAtADoorSchedulesTheLivesFullNotification) {
  rt().scenes().gotoScene(game::kScene2MapName);
  step(2);
  auto* map = dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName));
  ASSERT_NE(map, nullptr);
  auto door = engine::findByName(map->scrollView()->content(), "door0");
  ASSERT_TRUE(door);
  const engine::RectF b = door->contentBounds();
  rt().input().injectTap(b.x + b.w / 2, b.y + b.h / 2);
  step();
  EXPECT_EQ(dataControl().getNumberOfLives(), 4);
  EXPECT_EQ(dataControl().getLifeTime(), clock_.wallSeconds()) << "the life clock starts at 4 lives";
  ASSERT_TRUE(dataControl().liveNotification());
  EXPECT_TRUE(notifications_.isPending(dataControl().liveNotification()));
  EXPECT_EQ(notifications_.pendingCount(), 1u);
}

class FirstRun : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    localStorage().deleteKey("tutorialStage");  // a fresh install
  }
  // Steps until `done`, at most `bound` frames; the frames taken.
  int stepUntil(const std::function<bool()>& done, int bound) {
    int frames = 0;
    while (!done() && frames < bound) {
      step();
      ++frames;
    }
    EXPECT_TRUE(done()) << "not within " << bound << " frames";
    return frames;
  }
  void swipe(float dx) {
    rt().input().injectTouch(TouchPhase::Began, 400, 700);
    step();
    rt().input().injectTouch(TouchPhase::Moved, 400 + dx / 2, 700);
    step();
    rt().input().injectTouch(TouchPhase::Ended, 400 + dx, 700);
    step();
  }
  int stage() const { return dataControl().tutorialStage; }
  std::optional<Json> saved() { return localStorage().read("tutorialStage"); }
};

TEST_F(FirstRun, TheTutorialStopsTheWorldAtEachPromptAndGoesOnWithTheCommand) {
  enterAndPlay(0);
  waitForOverlayGone();
  auto& robot = playerControl();

  // About 1 s of play with touches ignored, then the world stops.
  const int waited = stepUntil([&] { return stage() == tut::kSwipeLeft; }, 45);
  EXPECT_GE(waited, 25);
  EXPECT_TRUE(dataControl().isTutPaused());
  const double frozenX = robot.x();
  step(20);
  EXPECT_EQ(robot.x(), frozenX) << "the robot stands while the prompt shows";
  EXPECT_EQ(stage(), tut::kSwipeLeft) << "the prompt waits for the swipe";

  swipe(-80);
  EXPECT_EQ(robot.direction, -1);
  EXPECT_EQ(stage(), tut::kWaitToSwipeRight);

  // 2 s later the right-hand prompt; a right swipe lets the robot run on.
  stepUntil([&] { return stage() == tut::kSwipeRight; }, 75);
  EXPECT_TRUE(dataControl().isTutPaused());
  swipe(80);
  EXPECT_EQ(robot.direction, 1);
  EXPECT_EQ(stage(), tut::kRunToHole);
  EXPECT_FALSE(saved()) << "nothing is saved before the jump prompt";

  // Touches are ignored until the robot stands under the hole above.
  rt().input().injectTap(200, 400);
  step();
  EXPECT_EQ(stage(), tut::kRunToHole);
  stepUntil([&] { return stage() == tut::kTap; }, 600);
  EXPECT_TRUE(platformControl().underHole());
  EXPECT_TRUE(dataControl().isTutPaused());
  EXPECT_EQ(saved(), Json(tut::kPlay)) << "a run left from here starts the next in normal play";

  tapField();
  step();
  EXPECT_EQ(stage(), tut::kAfterJump);
  stepUntil([&] { return stage() == tut::kTap2; }, 45);
  EXPECT_EQ(saved(), Json(tut::kTap2));
  EXPECT_TRUE(dataControl().isTutInputPaused());
  const int shown = stepUntil([&] { return stage() == tut::kPlay; }, 120);
  EXPECT_GE(shown, 85);
  EXPECT_EQ(saved(), Json(tut::kPlay));
  EXPECT_FALSE(dataControl().isTutPaused());
}

TEST_F(FirstRun, ARunLostBeforeTheJumpStartsTheTutorialAgain) {
  enterAndPlay(0);
  stepUntil([&] { return stage() == tut::kSwipeLeft; }, 45);
  playerControl().die(false);
  step();
  rt().scenes().removeAll();
  enter(0);
  EXPECT_EQ(stage(), tut::kWaitToSwipeLeft);
}

}  // namespace
