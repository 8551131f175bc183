// Whole runs of level 0 on a headless runtime, driven through the real input
// path: taps on the play field. The first run is steered by a small pilot
// that taps when the robot stands under the hole of the floor above; its taps
// are recorded and replayed as a fixed script into a second, fresh run, and
// the two runs' per-frame robot traces must be identical. Another run jumps
// into a closed floor and falls back; one never jumps and stays on the
// bottom floor. One run on the offscreen target saves
// a picture of the game scene mid-run into the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "config.h"
#include "engine/base/paths.h"
#include "UI/overlay1_death.h"
#include "support/level0_pilot.h"
#include "support/scene_fixture.h"

namespace {

using game::dataControl;
using game::platformControl;
using game::playerControl;

constexpr int kMaxFrames = 1800;  // 60 s of play

struct RunResult {
  std::vector<runtest::TraceRow> trace;
  std::vector<int> tapFrames;  // frames after Play at which a tap was injected
  bool won = false;
  bool died = false;
  int frames = 0;
};

class LevelZero : public runtest::RunFixture {
 protected:
  // Plays from Play to the run's end. With `script` empty the pilot taps;
  // otherwise exactly the scripted taps are made.
  RunResult play(const std::vector<int>* script) {
    RunResult r;
    enterAndPlay(0);
    waitForOverlayGone();
    auto* s = scene();
    std::size_t next = 0;
    testsupport::Level0Pilot pilot;
    for (int f = 0; f < kMaxFrames && !s->runEnded(); ++f) {
      bool tap = false;
      if (script) {
        tap = next < script->size() && (*script)[next] == f;
        if (tap) ++next;
      } else {
        tap = pilot.wantsTap();
      }
      if (tap) {
        tapField();
        r.tapFrames.push_back(f);
      }
      step();
      r.trace.push_back(traceRow());
      r.frames = f + 1;
    }
    r.won = playerControl().isPlayerSuccess();
    r.died = playerControl().isPlayerDead();
    return r;
  }

  // A fresh program state for a second run in the same test.
  void restartProgram() {
    dropRuntime();
    StoreFixture::TearDown();
    StoreFixture::SetUp();
    clock_ = engine::ManualClock{};
    makeRuntime();
    installPlatform();
  }
};

TEST_F(LevelZero, PlayedToTheDoorTwiceWithIdenticalTraces) {
  const RunResult piloted = play(nullptr);
  ASSERT_TRUE(piloted.won) << "frames " << piloted.frames << ", taps "
                           << piloted.tapFrames.size() << ", floor "
                           << platformControl().getCurrentFloor();
  EXPECT_FALSE(piloted.died);
  EXPECT_GE(piloted.tapFrames.size(), 9u);  // one climb per floor up to the door
  EXPECT_EQ(scene()->runEndCount(), 1);
  EXPECT_TRUE(dataControl().isLevelCompleted(0));
  const auto best = dataControl().getLevelHighscore(0);
  ASSERT_TRUE(best.has_value());
  EXPECT_NEAR(*best, scene()->levelClock(), 0.01 + 1e-9);
  // The end overlay follows.
  step(61);
  EXPECT_EQ(overlay(), game::kOverlay1DeathName);

  restartProgram();
  const RunResult replayed = play(&piloted.tapFrames);
  ASSERT_TRUE(replayed.won);
  ASSERT_EQ(replayed.trace.size(), piloted.trace.size());
  for (std::size_t i = 0; i < piloted.trace.size(); ++i) {
    ASSERT_EQ(replayed.trace[i], piloted.trace[i]) << "first difference at frame " << i;
  }
}

TEST_F(LevelZero, JumpIntoAClosedFloorFallsBack) {
  enterAndPlay(0);
  // Settle on the bottom floor, then wait for a place with solid floor above.
  step(40);
  auto& p = playerControl();
  for (int i = 0; i < 200 && (platformControl().underHole() || !p.isOnGround); ++i) step();
  ASSERT_FALSE(platformControl().underHole());
  const game::Floor* bottom = platformControl().floorAt(0);
  ASSERT_NE(bottom, nullptr);
  const double startHeight = bottom->getY() - p.y();
  tapField();
  double highest = startHeight;
  for (int i = 0; i < 45; ++i) {
    step();
    highest = std::max(highest, bottom->getY() - p.y());
  }
  EXPECT_GT(highest, startHeight + 5);            // it did jump
  EXPECT_LT(highest, startHeight + 250 - 1);      // the floor above stopped it
  EXPECT_EQ(platformControl().getCurrentFloor(), 0);
  EXPECT_NEAR(bottom->getY() - p.y(), startHeight, 12);  // back on its floor
  EXPECT_FALSE(p.isPlayerDead());
}

TEST_F(LevelZero, StandingStillOnTheBottomFloorStaysOnIt) {
  enterAndPlay(0);
  step(30 * 10);  // ten seconds of running, no jump
  auto& p = playerControl();
  EXPECT_EQ(platformControl().getCurrentFloor(), 0);
  EXPECT_TRUE(p.isOnGround);
  EXPECT_FALSE(p.isPlayerDead());
  // The camera brought the robot up to 300 units above the band's bottom.
  EXPECT_LE(p.y(), game::globals().G_displayBottom - 300 + 1);
}

class MidRunPicture : public LevelZero {
 protected:
  MidRunPicture() { offscreen_ = true; }
};

TEST_F(MidRunPicture, SavesTheGameViewIntoTheBuildFolder) {
  enterAndPlay(0);
  testsupport::Level0Pilot pilot;
  for (int f = 0; f < 240; ++f) {
    if (pilot.wantsTap()) tapField();
    step();
  }
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/run_scene_midrun.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(rt().savePicture(scene()->viewRef(), path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
