// The test tree's level 1 (tests/support/levels), which holds every floor
// kind and every floor object, played through the game scene by a pilot
// that taps when a jump clears the floor above. Its taps are replayed as a
// fixed script into a fresh program, and the two runs must match frame for
// frame. Another run on the offscreen target saves a picture of the scene
// mid-run into the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config.h"
#include "scenes/scenarios/floor_conveyor.h"
#include "scenes/scenarios/floor_moving.h"
#include "scenes/scenarios/floor_static.h"
#include "scenes/scenarios/object_enemy.h"
#include "support/actors_fixture.h"
#include "support/run_pilot.h"

namespace runactors {
namespace {

constexpr int kTestLevel = 1;
constexpr int kMaxFrames = 30 * 120;

struct TraceRow {
  int frame;
  double x, y;
  int floor;
  bool operator==(const TraceRow&) const = default;
};

struct RunResult {
  std::vector<TraceRow> trace;
  std::vector<int> taps;  // frames after Play before which a tap was made
  bool won = false;
  bool died = false;
};

class TestLevel : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    game::setLevelsDir(runtest::testLevelsDir());
  }

  // Plays from Play to the run's end: the pilot taps, or exactly `script`.
  RunResult playThrough(const std::vector<int>* script) {
    RunResult r;
    enterLevel(kTestLevel);
    play();
    runtest::Pilot pilot;
    std::size_t next = 0;
    for (int f = 0; f < kMaxFrames && !scene()->runEnded(); ++f) {
      const bool tap = script ? next < script->size() && (*script)[next] == f : pilot.wantsTap();
      if (tap) {
        if (script) ++next;
        tapField();
        r.taps.push_back(f);
      }
      frames(1);
      r.trace.push_back({f, robot().x(), robot().y(), platforms().getCurrentFloor()});
    }
    r.won = robot().isPlayerSuccess();
    r.died = robot().isPlayerDead();
    return r;
  }

  void restartProgram() {
    TearDown();
    clock_ = engine::ManualClock{};
    SetUp();
  }
};

TEST_F(TestLevel, HoldsEveryFloorKindAndEveryObject) {
  enterLevel(kTestLevel);
  std::set<std::string> kinds, objects;
  for (const auto& floor : platforms().platforms) {
    ASSERT_TRUE(floor);
    if (dynamic_cast<const game::StaticFloor*>(floor.get())) kinds.insert("static");
    if (dynamic_cast<const game::MovingFloor*>(floor.get())) kinds.insert("moving");
    if (dynamic_cast<const game::ConveyorFloor*>(floor.get())) kinds.insert("conveyor");
    for (const auto& object : floor->coins) objects.insert(object->collType());
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"static", "moving", "conveyor"}));
  EXPECT_EQ(objects, (std::set<std::string>{"coin", "key", "powerup", "door", "enemy", "wall",
                                             "dangerouswall"}));
  EXPECT_EQ(robot().keysNeeded, 1);
}

TEST_F(TestLevel, PlayedToTheDoorTwiceWithIdenticalTraces) {
  const RunResult piloted = playThrough(nullptr);
  ASSERT_TRUE(piloted.won) << "frames " << piloted.trace.size() << ", taps "
                           << piloted.taps.size() << ", floor "
                           << platforms().getCurrentFloor();
  EXPECT_FALSE(piloted.died);
  // On its way it took the key, the pill and a bolt, and destroyed the
  // free enemy; the one fenced in by walls it never met.
  EXPECT_EQ(robot().keysCollected, 1);
  EXPECT_EQ(robot().enemiesDefeated, 1);
  EXPECT_GE(store().collectedCoins, 1);
  EXPECT_EQ(playsOf("FX_enemy_vulnerable"), 1);
  EXPECT_EQ(scene()->runEndCount(), 1);
  EXPECT_TRUE(store().isLevelCompleted(kTestLevel));
  // Every floor was climbed to on the way to the door (floor 7).
  std::set<int> reached;
  for (const auto& row : piloted.trace) reached.insert(row.floor);
  EXPECT_EQ(reached, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  restartProgram();
  const RunResult replayed = playThrough(&piloted.taps);
  ASSERT_TRUE(replayed.won);
  ASSERT_EQ(replayed.trace.size(), piloted.trace.size());
  for (std::size_t i = 0; i < piloted.trace.size(); ++i) {
    ASSERT_EQ(replayed.trace[i], piloted.trace[i]) << "first difference at frame " << i;
  }
}

class TestLevelPicture : public TestLevel {
 protected:
  void makeRuntime() override {
    runtime_ = engine::Runtime::offscreen(clock_, game::config::content(), 768, 1382);
    ASSERT_NE(runtime_, nullptr);
    game::registerRunScenes(runtime_->scenes());
  }
};

TEST_F(TestLevelPicture, SavesTheSceneMidRunIntoTheBuildFolder) {
  enterLevel(kTestLevel);
  play();
  runtest::Pilot pilot;
  // Up to the conveyor floor with the fenced-in enemy and the barrier
  // above it in view.
  for (int f = 0; f < kMaxFrames && platforms().getCurrentFloor() < 3; ++f) {
    if (pilot.wantsTap()) tapField();
    frames(1);
  }
  ASSERT_EQ(platforms().getCurrentFloor(), 3);
  frames(20);
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/run_testlevel_midrun.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(rt().savePicture(scene()->viewRef(), path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace runactors
