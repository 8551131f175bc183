// The HUD, the water and the background inside the game scene, driven
// through the real input path on a level with water from the test tree:
// the water rising and drowning a robot that stays low, and sparing it while
// a scuba pill runs, the forge's reset before Play, the draw order after a
// running and a paused frame, the pause button and its dialog, the pill
// buttons and their timers under the pause and the tutorial, the buttons
// once the run is over, the first-play swipe prompt over a still world, the
// loops stopped on the way to the map, and a picture of the level mid-run
// written into the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UI/overlay1_death.h"
#include "UI/widget_pause.h"
#include "scenes/game/backgroundControl.h"
#include "scenes/game/guiControl.h"
#include "scenes/levels/levelSettings.h"  // setLevelsDir
#include "scripts/localStorage.h"
#include "support/level_files.h"
#include "support/scene_fixture.h"

namespace {

using game::dataControl;
using game::guiControl;
using game::playerControl;
using game::waterControl;

// The test tree's level with water (tests/support/levels/level2.json).
constexpr int kWaterLevel = 2;
constexpr float kPauseX = 708, kPauseY = 1332;  // the pause button's centre
constexpr float kFirstPillX = 84, kPillY = 1332;
constexpr float kDialogX = 384;
constexpr float kContinueY = game::WidgetPause::kContinueY;
constexpr float kBackToMapY = game::WidgetPause::kBackToMapY;
// From the pause tap until the dialog's buttons show, and its closing.
constexpr int kDialogOpenFrames = 43, kDialogCloseFrames = 31;

class HudScene : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    game::setLevelsDir(runtest::testLevelsDir());
  }
  void TearDown() override {
    game::setLevelsDir("");
    RunFixture::TearDown();
  }
  static engine::Ref<engine::Group> dialog() { return game::widget_pause().frame().group; }
  void enterWaterLevel() {
    enterAndPlay(kWaterLevel);
    waitForOverlayGone();
  }
  engine::Group& view() { return scene()->view(); }
  int indexOf(const engine::Ref<engine::DisplayObject>& o) {
    return o ? view().indexOf(*o) : -1;
  }
  // A left swipe of 200 units across the field, over whatever lies there.
  void swipeLeft() {
    auto& input = rt().input();
    input.injectTouch(engine::TouchPhase::Began, 500, 600);
    step();
    input.injectTouch(engine::TouchPhase::Moved, 400, 600);
    input.injectTouch(engine::TouchPhase::Ended, 300, 600);
    step();
  }
  // The pill stock as a fresh store loads it from storage.
  static int storedPowerPills() {
    game::DataControl fresh;
    fresh.resetDataControl({});
    return fresh.getPowerPill();
  }
};

TEST_F(HudScene, WaterRisesAndDrownsARobotThatStaysLow) {
  enterWaterLevel();
  ASSERT_TRUE(waterControl().useWaterInLevel);
  EXPECT_EQ(waterControl().waterGroup->parent(), &view());
  const double start = waterControl().waterLine();
  int frames = 0;
  for (; frames < 1200 && !scene()->runEnded(); ++frames) step();
  ASSERT_TRUE(scene()->runEnded());
  EXPECT_TRUE(playerControl().isPlayerDead());
  EXPECT_TRUE(playerControl().diedByWater);
  EXPECT_LT(waterControl().waterLine(), start);
  // The wait of 3 s and the rise of about 25 units per second came first.
  EXPECT_GT(frames, 3 * 30);
}

TEST_F(HudScene, AScubaPillKeepsTheRobotFromDrowningAndItDrownsTheFrameAfterItRunsOut) {
  game::dataControl().incrementScubaPill(1);
  enterWaterLevel();
  // On the bottom floor the water reaches the robot after some 11 s; the
  // pill is taken a second before.
  step(30 * 10);
  ASSERT_FALSE(playerControl().isPlayerDead());
  rt().input().injectTap(kFirstPillX, kPillY);  // the only pill held
  step();
  ASSERT_TRUE(playerControl().scubaUped);
  // Ten seconds of scuba: the water climbs past the robot, which lives on
  // however deep it is.
  bool under = false;
  for (int frame = 0; playerControl().scubaUped; ++frame) {
    ASSERT_LT(frame, 30 * 11);
    step();
    under |= playerControl().y() > waterControl().getWaterLevel() - game::kDrowningMargin;
    ASSERT_FALSE(playerControl().isPlayerDead()) << "frame " << frame;
  }
  ASSERT_TRUE(under) << "the water came up past the robot";
  // The frame that used the pill up tested for drowning before the robot's
  // timers ran; the next running frame drowns it.
  EXPECT_FALSE(playerControl().isPlayerDead());
  step();
  EXPECT_TRUE(playerControl().isPlayerDead());
  EXPECT_TRUE(playerControl().diedByWater);
}

TEST_F(HudScene, TheForgesResetBeforePlayDoesNotLeaveTheRunDry) {
  enter(kWaterLevel);
  // The robot forge, opened from the start overlay, switches the water off
  // into no view.
  waterControl().resetWater();
  ASSERT_FALSE(waterControl().useWaterInLevel);
  pressPlay();
  EXPECT_TRUE(waterControl().useWaterInLevel);
  ASSERT_TRUE(waterControl().waterGroup);
  EXPECT_EQ(waterControl().waterGroup->parent(), &view());
  const double start = waterControl().waterLine();
  step(30 * 6);
  EXPECT_LT(waterControl().waterLine(), start - 40);
}

TEST_F(HudScene, DrawOrderAfterARunningAndAPausedFrame) {
  game::dataControl().incrementPowerPill(1);
  enterWaterLevel();
  step(3);
  game::GuiControl& hud = guiControl();
  auto& bg = game::backgroundControl();
  const auto& gates = scene()->gates();
  ASSERT_TRUE(playerControl().runAnimation);
  ASSERT_EQ(hud.pillButtons.size(), 1u);
  // Bottom to top after a running frame.
  const std::vector<std::pair<const char*, engine::Ref<engine::DisplayObject>>> running = {
      {"wall", bg.tiles[0]},
      {"cog shadow", bg.cogs[5].cogImage2},
      {"cog", bg.cogs[7].cogImage1},
      {"tutorial dim layer", hud.alpha},
      {"tutorial power-pill text", hud.tutorialText3},
      {"robot", playerControl().runAnimation->mainGroup()},
      {"water", waterControl().waterGroup},
      {"nut text", hud.coinText},
      {"console", hud.counterBack},
      {"bolt icon", hud.boltIcon},
      {"units", hud.unitsView.view},
      {"thousands", hud.thousandsView.view},
      {"badge disc", hud.multBack},
      {"5X", hud.mult5x},
      {"pill buttons", hud.bottomPowerUpGroup},
      {"pause button", hud.settingsButton},
      {"top gate", gates.top},
      {"bottom gate", gates.bottom},
  };
  for (std::size_t i = 0; i + 1 < running.size(); ++i) {
    ASSERT_GE(indexOf(running[i].second), 0) << running[i].first;
    EXPECT_LT(indexOf(running[i].second), indexOf(running[i + 1].second))
        << running[i].first << " below " << running[i + 1].first;
  }
  EXPECT_EQ(indexOf(gates.bottom), view().numChildren() - 1);

  // The pause dialog opens on top and stays there through paused frames,
  // although each of them lifts the water and the HUD.
  rt().input().injectTap(kPauseX, kPauseY);
  step(10);
  ASSERT_TRUE(scene()->gamepaused());
  const engine::Ref<engine::Group> open = dialog();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->parent(), &view());
  EXPECT_EQ(view().indexOf(*open), view().numChildren() - 1);
  EXPECT_LT(indexOf(waterControl().waterGroup), indexOf(hud.coinText));
  EXPECT_LT(indexOf(hud.settingsButton), view().indexOf(*open));
  step(kDialogOpenFrames);  // also once its content shows
  EXPECT_EQ(view().indexOf(*open), view().numChildren() - 1);
  // Nothing under the dialog takes a tap: the pill stays in stock.
  rt().input().injectTap(kFirstPillX, kPillY);
  step();
  EXPECT_EQ(dataControl().getPowerPill(), 1);
  EXPECT_FALSE(playerControl().poweredUp);
}

TEST_F(HudScene, PauseStopsTheRunAtOnceAndContinueResumesIt) {
  enterWaterLevel();
  step(20);
  game::GuiControl& hud = guiControl();
  rt().input().injectTap(kPauseX, kPauseY);
  step();
  // Paused in the frame of the tap; the button bounces 10 down and back.
  EXPECT_TRUE(scene()->gamepaused());
  EXPECT_GE(hud.settingsButton->y, 1341);
  EXPECT_LE(hud.settingsButton->y, 1342);
  const double x = playerControl().x();
  const double units = hud.unitsView.position();
  const double clock = scene()->levelClock();
  step(60);
  EXPECT_FLOAT_EQ(hud.settingsButton->y, 1332);
  EXPECT_DOUBLE_EQ(playerControl().x(), x);
  EXPECT_DOUBLE_EQ(hud.unitsView.position(), units);  // the counter stands still
  EXPECT_NEAR(scene()->levelClock() - clock, 2.0, 1e-6);  // the clock does not
  // A second tap on the pause button meets the dialog, which lies on top.
  rt().input().injectTap(kPauseX, kPauseY);
  step();
  EXPECT_FLOAT_EQ(hud.settingsButton->y, 1332);
  rt().input().injectTap(kDialogX, kContinueY);
  step();
  EXPECT_TRUE(scene()->gamepaused());  // until the halves are out
  step(kDialogCloseFrames);
  EXPECT_FALSE(scene()->gamepaused());
  EXPECT_FALSE(dialog());
  step(5);
  EXPECT_NE(playerControl().x(), x);
  EXPECT_NE(hud.unitsView.position(), units);
}

TEST_F(HudScene, BackToMapFromThePauseDialogLeavesAndSwitchesTheButtonsOff) {
  game::dataControl().incrementPowerPill(1);
  enterWaterLevel();
  step(5);
  rt().input().injectTap(kPauseX, kPauseY);
  step(1 + kDialogOpenFrames);
  rt().input().injectTap(kDialogX, kBackToMapY);
  step(1 + kDialogCloseFrames);
  EXPECT_TRUE(scene()->leaving());
  EXPECT_FALSE(dialog());
  // While the gates close nothing of the HUD acts.
  rt().input().injectTap(kFirstPillX, kPillY);
  rt().input().injectTap(kPauseX, kPauseY);
  step();
  EXPECT_EQ(dataControl().getPowerPill(), 1);
  EXPECT_FALSE(dialog());
  step(20);
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene2MapName);
}

TEST_F(HudScene, PillButtonsSpendTheStockAndTheirTapsNeverReachTheField) {
  // The level allows power, shield and scuba pills; only power pills are
  // held, so their button takes the first slot.
  game::dataControl().incrementPowerPill(2);
  enterWaterLevel();
  step(40);  // settled on the bottom floor
  game::GuiControl& hud = guiControl();
  ASSERT_EQ(hud.pillButtons.size(), 1u);
  EXPECT_FLOAT_EQ(hud.pillButtons[0].button->x, 84);
  EXPECT_EQ(hud.pillButtons[0].count->text(), "x2");
  EXPECT_FLOAT_EQ(hud.pillButtons[0].count->x, 134);
  EXPECT_FLOAT_EQ(hud.pillButtons[0].count->y, 1307);
  ASSERT_TRUE(playerControl().isOnGround);

  rt().input().injectTap(kFirstPillX, kPillY);
  step();
  EXPECT_TRUE(playerControl().poweredUp);
  EXPECT_EQ(hud.pillButtons[0].count->text(), "x1");
  EXPECT_EQ(storedPowerPills(), 1);  // saved at once
  EXPECT_LE(playerControl().jumpingTime, 0);  // the tap did not jump

  rt().input().injectTap(kFirstPillX, kPillY);
  step();
  EXPECT_TRUE(hud.pillButtons.empty());
  EXPECT_EQ(hud.bottomPowerUpGroup->numChildren(), 0);
  EXPECT_EQ(storedPowerPills(), 0);
  EXPECT_LE(playerControl().jumpingTime, 0);
}

TEST_F(HudScene, APillsTimerRunsWhileThePauseDialogIsOpen) {
  game::dataControl().incrementPowerPill(1);
  enterWaterLevel();
  step(5);
  rt().input().injectTap(kFirstPillX, kPillY);
  step();
  ASSERT_TRUE(playerControl().poweredUp);
  const double left = playerControl().poweredUpCounter;
  rt().input().injectTap(kPauseX, kPauseY);
  step();
  ASSERT_TRUE(scene()->gamepaused());
  step(60);  // two seconds with the dialog up
  ASSERT_TRUE(dialog());
  EXPECT_NEAR(playerControl().poweredUpCounter, left - 61.0 / 30, 1e-6);
  step(30 * 3);  // the last of its five seconds run out under the dialog
  EXPECT_FALSE(playerControl().poweredUp);
}

TEST_F(HudScene, APillsTimerStandsStillWhileTheTutorialFreezesTheWorld) {
  game::localStorage().deleteKey("tutorialStage");  // a fresh install
  enterWaterLevel();
  for (int i = 0; i < 90 && dataControl().tutorialStage != game::tutorial::kSwipeLeft; ++i) step();
  ASSERT_EQ(dataControl().tutorialStage, game::tutorial::kSwipeLeft);
  ASSERT_TRUE(dataControl().isTutPaused());
  playerControl().powerUpShieldPill();
  const double left = playerControl().shieldedUpCounter;
  const double clock = scene()->levelClock();
  step(60);
  EXPECT_DOUBLE_EQ(playerControl().shieldedUpCounter, left);
  EXPECT_NEAR(scene()->levelClock() - clock, 2.0, 1e-6) << "the clock runs on";
  // The swipe frees the world, and the shield's time runs again.
  swipeLeft();
  ASSERT_FALSE(dataControl().isTutPaused());
  step(30);
  EXPECT_LT(playerControl().shieldedUpCounter, left - 0.9);
}

TEST_F(HudScene, ButtonsDoNothingOnceTheRunHasEnded) {
  game::dataControl().incrementScubaPill(1);
  enterWaterLevel();
  step(5);
  playerControl().die(false);
  step();
  ASSERT_TRUE(scene()->runEnded());
  rt().input().injectTap(kFirstPillX, kPillY);
  rt().input().injectTap(kPauseX, kPauseY);
  step();
  EXPECT_EQ(dataControl().getScubaPill(), 1);
  EXPECT_FALSE(playerControl().scubaUped);
  EXPECT_FALSE(dialog());
  step(61);  // the end overlay still comes
  EXPECT_EQ(overlay(), game::kOverlay1DeathName);
}

TEST_F(HudScene, AFirstPlayPromptsTheSwipeOverAStillWorldAndTakesItThroughTheDimLayer) {
  game::localStorage().deleteKey("tutorialStage");  // a fresh install
  enterWaterLevel();
  game::GuiControl& hud = guiControl();
  for (int i = 0; i < 90 && dataControl().tutorialStage != game::tutorial::kSwipeLeft; ++i) step();
  ASSERT_EQ(dataControl().tutorialStage, game::tutorial::kSwipeLeft);
  step();
  EXPECT_FLOAT_EQ(hud.alpha->alpha, 0.4f);
  EXPECT_FLOAT_EQ(hud.tutorialText1->alpha, 1);
  EXPECT_TRUE(hud.arrows.front()->isVisible);
  EXPECT_FALSE(hud.arrows2.front()->isVisible);
  // The world stands still under the prompt: no water frame counts.
  const double waterTime = waterControl().totalTime;
  step(60);
  EXPECT_DOUBLE_EQ(waterControl().totalTime, waterTime);
  // A left swipe over the dim layer reaches the run's input.
  ASSERT_EQ(playerControl().direction, 1);
  swipeLeft();
  EXPECT_EQ(playerControl().direction, -1);
  EXPECT_EQ(dataControl().tutorialStage, game::tutorial::kWaitToSwipeRight);
  EXPECT_FLOAT_EQ(hud.alpha->alpha, 0);
  EXPECT_FLOAT_EQ(hud.tutorialText1->alpha, 0);
  EXPECT_FALSE(hud.arrows.front()->isVisible);
  step(5);
  EXPECT_GT(waterControl().totalTime, waterTime);
}

// On the way to the map the barrier's hum and the water's loop stop, in the
// pause dialog's back-to-map, with the frame listener gone so that nothing
// starts them again.
class LoopsOnTheWayOut : public HudScene {
 protected:
  void SetUp() override {
    HudScene::SetUp();
    // Floor 2 holds a barrier in view; the water rises under the robot.
    game::LevelSettings level = runtest::makeLevel(
        {runtest::solidRow(), runtest::rowWithHoles({4}), runtest::rowWithHoles({6}), runtest::solidRow()});
    level.contents[1][6] = "WE";
    level.hasWater = true;
    level.hasScubaPill = true;
    runtest::writeLevelFile(levels_.path(), 0, level);
    game::setLevelsDir(levels_.path());
    services_->audio().loadAllAudio();
    step(3);
  }
  runtest::TempDir levels_;
};

TEST_F(LoopsOnTheWayOut, TheHumAndTheWaterStopWhenThePauseDialogLeadsToTheMap) {
  enterAndPlay(0);
  // The water's loop starts once the water stands high in the band, some
  // 15 s in; a scuba pill keeps the robot from drowning before.
  step(30 * 10);
  ASSERT_FALSE(playerControl().isPlayerDead());
  playerControl().powerUpScubaPill();
  const game::AudioController& audio = services_->audio();
  for (int i = 0; i < 30 * 9 && !(audio.backgrounds().bl2 && audio.backgrounds().bl4); ++i) step();
  ASSERT_TRUE(audio.backgrounds().bl2) << "the hum plays";
  ASSERT_TRUE(audio.backgrounds().bl4) << "the water's loop plays";
  ASSERT_FALSE(scene()->runEnded());
  const engine::audio::Channel hum = *audio.backgrounds().bl2, water = *audio.backgrounds().bl4;
  rt().input().injectTap(kPauseX, kPauseY);
  step(1 + kDialogOpenFrames);
  rt().input().injectTap(kDialogX, kBackToMapY);
  step(1 + kDialogCloseFrames);
  ASSERT_TRUE(scene()->leaving());
  EXPECT_FALSE(audio.backgrounds().bl2);
  EXPECT_FALSE(audio.backgrounds().bl4);
  EXPECT_FALSE(services_->audioService().isPlaying(hum));
  EXPECT_FALSE(services_->audioService().isPlaying(water));
  step(20);
  ASSERT_EQ(rt().scenes().getSceneName("current"), game::kScene2MapName);
  EXPECT_FALSE(services_->audioService().isPlaying(hum));
  EXPECT_FALSE(services_->audioService().isPlaying(water));
}

using WaterLevelPicture = HudScene;

TEST_F(WaterLevelPicture, SavesTheLevelMidRunIntoTheBuildFolder) {
  // Nuts in the wallet, a multiplier from the slot machine and two kinds of
  // pills, so every HUD piece is on show.
  dataControl().coinPrizeCollected(27);
  dataControl().incrementPowerPill(2);
  dataControl().incrementScubaPill(1);
  dataControl().coinMultiplierCollected(3);
  enterWaterLevel();
  // Climb a floor, then stay low until the water is well up the screen.
  bool asked = false;
  for (int f = 0; f < 30 * 20 && waterControl().waterLine() > 1100 && !scene()->runEnded(); ++f) {
    auto& p = playerControl();
    if (f < 150 && p.isOnGround && p.jumpingTime <= 0 && game::platformControl().underHole() &&
        !asked) {
      tapField();
      asked = true;
    }
    if (!game::platformControl().underHole()) asked = false;
    step();
  }
  ASSERT_FALSE(scene()->runEnded());
  const double line = waterControl().waterLine();
  EXPECT_LE(line, 1100);  // the surface is well in view
  EXPECT_GT(line, 300);
  // The headless runtime draws the picture once, in software, at scale 1.
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/run_water_level_midrun.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(rt().savePicture(scene()->viewRef(), path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
