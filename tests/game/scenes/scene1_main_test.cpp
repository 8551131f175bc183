// The game scene's frame loop and lifecycle on a headless runtime with
// frames of 1000/30 ms: the first frame after Play, paused frames on the
// clock, the stall clamp, the run end firing once, timers that outlive the
// scene, the gates, the restart hop, the reward robot and the design event
// that Play sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config.h"
#include "UI/overlay1_death.h"
#include "engine/base/log.h"
#include "global.h"
#include "support/canvas.h"
#include "support/device_shapes.h"
#include "support/scene_fixture.h"
#include "scenes/scene3_restart.h"

namespace {

using runtest::RunFixture;
using game::dataControl;
using game::playerControl;

using GameScene = RunFixture;

TEST_F(GameScene, CreationLeavesTheRunPausedWithClosedGatesThatOpen) {
  rt().scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{0}});
  step();
  auto* s = scene();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->gamepaused());
  EXPECT_FALSE(s->frameListenerInstalled());
  ASSERT_TRUE(s->gates().top);
  EXPECT_FLOAT_EQ(s->gates().top->y, static_cast<float>(game::gateTopClosedY()));
  EXPECT_EQ(dataControl().levelId, 0);
  ASSERT_TRUE(dataControl().levelData.has_value());
  EXPECT_EQ(dataControl().levelData->star1Time, 50);
  // The gates start moving at 700 ms and are open at 1300 ms.
  step(45);
  EXPECT_FLOAT_EQ(s->gates().top->y, static_cast<float>(game::gateTopOpenY()));
  EXPECT_FLOAT_EQ(s->gates().bottom->y, static_cast<float>(game::gateBottomOpenY()));
  // The start overlay came 500 ms after the show; the clock has not moved.
  EXPECT_EQ(overlay(), game::kOverlay0StartName);
  EXPECT_EQ(s->levelClock(), 0);
}

TEST_F(GameScene, PlaySendsTheLevelsStartEventOnce) {
  const auto starts = [this](const std::string& id) {
    int n = 0;
    for (const auto& e : services_->analytics().journal()) {
      n += e.kind == "design" && e.id == id && e.value && *e.value == 1 ? 1 : 0;
    }
    return n;
  };
  enter(42);
  EXPECT_EQ(starts("game:level42:start"), 0) << "not before Play";
  pressPlay();
  EXPECT_EQ(starts("game:level42:start"), 1);
  step(30);
  EXPECT_EQ(starts("game:level42:start"), 1);
}

// Open, the gates clear the screen: at 1200 from the canvas's middle where
// that leaves the band free (16:9, 4:3), just beyond the band's edges where
// the screen is taller (19.5:9), so they cover neither HUD nor counters.
TEST(GateOpenPlaces, TheOpenGatesLeaveTheWholeBandFree) {
  struct Case {
    testsupport::DeviceShape shape;
    bool atTheCanvasPlaces;
  };
  const Case cases[] = {{testsupport::kDeviceShapes[0], true},
                        {testsupport::kDeviceShapes[1], true},
                        {testsupport::kDeviceShapes[2], false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape.name);
    game::setGlobals(game::computeDisplayGlobals(c.shape.pixelWidth, c.shape.pixelHeight));
    const game::Globals& g = game::globals();
    const double r = g.G_ratioToIpad;
    EXPECT_LE(game::gateTopOpenY() + 690 * r / 2, g.G_displayTop + 1e-9);
    EXPECT_GE(game::gateBottomOpenY() - 698 * r / 2, g.G_displayBottom - 1e-9);
    if (c.atTheCanvasPlaces) {
      EXPECT_DOUBLE_EQ(game::gateTopOpenY(), 691 - 1200);
      EXPECT_DOUBLE_EQ(game::gateBottomOpenY(), 691 + 1200);
    } else {
      EXPECT_DOUBLE_EQ(game::gateTopOpenY() + 690 * r / 2, g.G_displayTop) << "just beyond the edge";
      EXPECT_DOUBLE_EQ(game::gateBottomOpenY() - 698 * r / 2, g.G_displayBottom);
    }
  }
  game::resetGlobals();
}

TEST_F(GameScene, FirstFrameAfterPlayHasZeroFrameTime) {
  enterAndPlay();
  auto* s = scene();
  // startRun installed the listener; its first call had no previous frame.
  EXPECT_EQ(s->lastDt(), 0);
  EXPECT_EQ(s->levelClock(), 0);
  EXPECT_FALSE(s->gamepaused());
  step();
  EXPECT_NEAR(s->lastDt(), game::config::content().frameMs(), 1e-6);
  EXPECT_NEAR(s->levelClock(), 1.0 / 30, 1e-9);
  EXPECT_NEAR(dataControl().score, s->levelClock(), 1e-12);
}

TEST_F(GameScene, PausedFramesCountOnTheClockButMoveNothing) {
  enterAndPlay();
  step(5);
  auto* s = scene();
  const double before = s->levelClock();
  const double x = playerControl().x();
  s->setPaused(true);
  step(300);  // 10 s
  EXPECT_NEAR(s->levelClock() - before, 10.0, 1e-6);
  EXPECT_DOUBLE_EQ(playerControl().x(), x);
  s->setPaused(false);
  step(3);
  EXPECT_NE(playerControl().x(), x);
}

TEST_F(GameScene, StalledFrameIsTakenAsAHundredMilliseconds) {
  enterAndPlay();
  step(40);  // the robot is on its floor and the camera has settled
  auto* s = scene();
  const double clock = s->levelClock();
  const double x = playerControl().x();
  const double pan = s->movementY();
  step(1, 5000);
  EXPECT_DOUBLE_EQ(s->lastDt(), game::kMaxFrameMs);
  EXPECT_NEAR(s->levelClock() - clock, 0.1, 1e-9);
  // 250 units/s for at most 0.1 s (wrapping taken into account).
  double moved = std::abs(playerControl().x() - x);
  moved = std::min(moved, 768 - moved);
  EXPECT_LE(moved, 25.0 + 1e-6);
  // The pan only decays or follows the robot; it never flips past zero.
  if (std::abs(pan) > 0 && std::abs(s->movementY()) > 0) {
    EXPECT_LE(std::abs(s->movementY()), std::max(std::abs(pan), 700.0));
  }
}

TEST_F(GameScene, CameraPansTheWorldUpWhileTheRobotIsLowThenRests) {
  enterAndPlay();
  auto* s = scene();
  step();
  // The robot starts 90 above the band's bottom, below the lower line.
  EXPECT_LT(s->movementY(), 0);
  step(60);
  const double y = playerControl().y();
  EXPECT_GE(y, game::kCanvasMidY);
  EXPECT_LE(y, game::globals().G_displayBottom - game::kCameraBottomMargin + 1e-6);
}

TEST_F(GameScene, RunEndFiresOnceAndTheOverlayFollowsTwoSecondsLater) {
  enterAndPlay();
  step(10);
  auto* s = scene();
  playerControl().die(false);
  step();
  EXPECT_EQ(s->runEndCount(), 1);
  EXPECT_TRUE(s->gamepaused());
  EXPECT_FALSE(s->frameListenerInstalled());
  EXPECT_EQ(s->movementY(), 0);
  const double lastScore = dataControl().lastScore;
  EXPECT_NEAR(lastScore, s->levelClock(), 1e-12);
  // A resume from a pause dialog in the window brings nothing back.
  s->setPaused(false);
  playerControl().die(true);
  step(30);
  EXPECT_EQ(s->runEndCount(), 1);
  EXPECT_EQ(dataControl().lastScore, lastScore);
  EXPECT_NE(overlay(), game::kOverlay1DeathName);
  step(31);
  EXPECT_EQ(overlay(), game::kOverlay1DeathName);
  EXPECT_FALSE(dataControl().isLevelCompleted(0));
}

// The run's picture: taken 200 ms after the run ends, written off the frame
// as "Default.jpg" in the documents folder, replacing the last one whole.
TEST_F(GameScene, RunPictureIsWrittenOffTheFrameAfterTheRunEnds) {
  const std::string path = docs_.file(game::kRunPictureName);
  docs_.writeFile(game::kRunPictureName, "the last run's picture");
  enterAndPlay();
  step(10);
  playerControl().die(false);
  // Frame by frame up to the one that hands the picture to the worker: a
  // frame delivers finished work before its timers run, so the answer can
  // come at the next frame at the earliest, however fast the worker is.
  int frames = 0;
  while (rt().background().pending() == 0 && frames < 30) {
    step();
    ++frames;
  }
  ASSERT_EQ(rt().background().pending(), 1u) << "handed over";
  EXPECT_GE(frames * testsupport::kFrameMs, 200) << "not before 200 ms";
  EXPECT_FALSE(scene()->runPictureSaved());
  rt().background().waitIdle();
  EXPECT_FALSE(scene()->runPictureSaved()) << "the answer comes at a frame, not from the worker";
  step();
  EXPECT_TRUE(scene()->runPictureSaved());
  const std::string jpeg = docs_.readFile(game::kRunPictureName);
  ASSERT_GT(jpeg.size(), 1000u);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);  // a JPEG's start
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(GameScene, RunPictureFinishingAfterTheSceneIsGoneTouchesNothing) {
  enterAndPlay();
  step(10);
  playerControl().die(false);
  step(8);
  // The scene goes while the worker may still be writing.
  rt().scenes().gotoScene(game::kScene2MapName, {});
  step(2);
  ASSERT_EQ(scene(), nullptr);
  rt().background().waitIdle();
  step(2);
  EXPECT_GT(std::filesystem::file_size(docs_.file(game::kRunPictureName)), 1000u) << "still written";
}

TEST_F(GameScene, DoorWinsOverADeathInTheSameFrame) {
  enterAndPlay();
  step(5);
  playerControl().die(false);
  playerControl().playerSuccess();
  step();
  EXPECT_EQ(scene()->runEndCount(), 1);
  EXPECT_TRUE(dataControl().isLevelCompleted(0));
}

TEST_F(GameScene, EndOfRunTimersFindNothingOnceTheSceneIsGone) {
  enterAndPlay();
  step(5);
  playerControl().die(false);
  step();
  // Straight to the map in the 2000 ms window (the HUD's pause dialog can).
  scene()->goToMap();
  scene()->goToMap();  // a second press leaves no second way out
  step(25);
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene2MapName);
  EXPECT_EQ(scene(), nullptr);  // the map removed the hidden game scene
  step(90);
  EXPECT_EQ(overlay(), "");
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene2MapName);
}

TEST_F(GameScene, LeavingDuringTheWindowShowsNoEndOverlay) {
  enterAndPlay();
  step(5);
  playerControl().die(false);
  step(50);  // 1.7 s: the end overlay is due at 2 s
  scene()->goToMap();
  step(12);  // still closing the gates when the overlay timer comes due
  EXPECT_NE(overlay(), game::kOverlay1DeathName);
}

TEST_F(GameScene, PlayAgainHopsThroughTheRestartSceneIntoAFreshRun) {
  enterAndPlay();
  step(5);
  playerControl().die(false);
  step(61);
  ASSERT_EQ(overlay(), game::kOverlay1DeathName);
  waitForEndButtons();
  const int lives = dataControl().getNumberOfLives();
  engine::log::Capture log;
  tapPlayAgain();
  step(40 + 18 + 3);  // fade and slide, gate close, the hop
  EXPECT_EQ(dataControl().getNumberOfLives(), lives - 1);
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene1MainName);
  auto* fresh = scene();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(log.contains("scene1_main: destroyed"));  // the old one went
  EXPECT_EQ(fresh->runEndCount(), 0);
  EXPECT_TRUE(fresh->gamepaused());
  EXPECT_FALSE(playerControl().isPlayerDead());
  // The restart hop is gone once the new run starts.
  for (int i = 0; i < 30 && overlay() != game::kOverlay0StartName; ++i) step();
  pressPlay();
  step(2);
  EXPECT_EQ(rt().scenes().getScene(game::kScene3RestartName), nullptr);
}

// --- the reward robot -------------------------------------------------------

class RewardRobot : public RunFixture {
 protected:
  void SetUp() override {
    // Levels 22 and 25 both grant robot 3; they are copies of level 0 here.
    const std::filesystem::path real = engine::paths::resourceDir();
    const std::filesystem::path dir = resources_.path();
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
      if (entry.path().filename() != "scenes")
        std::filesystem::create_directory_symlink(entry.path(), dir / entry.path().filename());
    }
    std::filesystem::create_directories(dir / "scenes/levels");
    std::filesystem::create_directory_symlink(real / "scenes/map", dir / "scenes/map");
    if (std::filesystem::exists(real / "scenes/anims"))
      std::filesystem::create_directory_symlink(real / "scenes/anims", dir / "scenes/anims");
    std::ifstream in(real / "scenes/levels/level0.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string granted = "{\n  \"unlockRobot\": 3," + text.substr(text.find('{') + 1);
    for (int id : {0, 22, 25}) {
      std::ofstream(dir / ("scenes/levels/level" + std::to_string(id) + ".json"))
          << (id == 0 ? text : granted);
    }
    previous_ = engine::paths::resourceDir();
    engine::paths::setResourceDir(resources_.path());
    RunFixture::SetUp();
  }
  void TearDown() override {
    RunFixture::TearDown();
    engine::paths::setResourceDir("");
  }
  void enterDirect(int level) {
    rt().scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{level}});
    step();
  }
  void leave() {
    rt().scenes().gotoScene(game::kScene2MapName, {});
    step(2);
  }
  runtest::TempDir resources_;
  std::string previous_;
};

TEST_F(RewardRobot, GrantedAndSelectedOnTheFirstEntryOnly) {
  enterDirect(22);
  EXPECT_EQ(game::localStorage().read("robotOwned_3"), engine::Json(true));
  EXPECT_EQ(dataControl().getSelectedRobot(), 3);
  leave();
  dataControl().setSelectedRobot(1);  // the player picks another robot
  enterDirect(22);
  EXPECT_EQ(dataControl().getSelectedRobot(), 1);
  leave();
  enterDirect(25);  // names the same robot: nothing changes
  EXPECT_EQ(dataControl().getSelectedRobot(), 1);
  leave();
  enterDirect(0);
  EXPECT_EQ(dataControl().getSelectedRobot(), 1);
  EXPECT_FALSE(game::localStorage().read("robotOwned_2").has_value());
}

}  // namespace
