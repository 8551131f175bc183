// How the progress store saves: every change is applied to what the file
// holds, never written from a default kept for a value that could not be
// read (another program holding the file), and the changes a run's end, a
// purchase, a grant, a claim or a spin make together land together or not
// at all.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/widget_buyboosts.h"
#include "scenes/game/achievements.h"
#include "support/held_file.h"
#include "support/scene_fixture.h"

namespace {

using engine::Json;
using game::dataControl;
using game::DataControl;
using game::localStorage;
using game::LocalStorage;
using runtest::kStartWall;
namespace st = engine::storage;

// What the returning player's file holds before each case.
const std::map<std::string, Json>& base() {
  static const std::map<std::string, Json> values = {
      {"gold", 12345},
      {"collectedGold", 900},
      {"powerpill", 4},
      {"shieldpill", 3},
      {"scubapill", 2},
      {"keypill", 1},
      {"NumberOfLives", 3},
      {"LifeTime", kStartWall - 100},
      {"enemiesDefeated", 50},
      {"TotalScore", 1000},
      {"totalTimePlayed", 2000},
      {"levelhighscore5", 20.5},
      {"selectedRobot", 2},
      {"tutorialStage", game::tutorial::kDone},
      {"Achievement_unboxed_unlocked", true},
  };
  return values;
}

// Keys a case may write that the base does not hold.
const std::vector<std::string>& alsoWatched() {
  static const std::vector<std::string> keys = {"levelcompleted5", "robotOwned_3", "lastSpinTime",
                                                "Achievement_unboxed_claimed", "Achievement_unclaimed"};
  return keys;
}

struct Operation {
  const char* name;
  std::function<void(DataControl&)> run;
  std::map<std::string, Json> changed;  // what the file must hold afterwards
};

// The wall second of the fixture's clock, which no case moves.
constexpr std::int64_t kNow = kStartWall;

std::vector<Operation> operations() {
  return {
      {"buyCoins", [](DataControl& d) { d.buyCoins(25); }, {{"gold", 12370}}},
      {"spendCoins", [](DataControl& d) { d.spendCoins(40); }, {{"gold", 12305}}},
      {"coinPrizeCollected", [](DataControl& d) { d.coinPrizeCollected(30); }, {{"gold", 12375}}},
      {"won run",
       [](DataControl& d) {
         d.coinCollected();
         d.coinCollected();
         d.setLevelTime(30);
         d.playerWon(5);
       },
       {{"gold", 12347},
        {"collectedGold", 902},
        {"NumberOfLives", 4},
        {"LifeTime", kNow},
        {"levelcompleted5", true}}},
      {"won run, a new best",
       [](DataControl& d) {
         d.setLevelTime(10.129);
         d.playerWon(5);
       },
       {{"NumberOfLives", 4}, {"LifeTime", kNow}, {"levelcompleted5", true}, {"levelhighscore5", 10.12}}},
      {"lost run",
       [](DataControl& d) {
         d.coinCollected();
         d.playerDied();
       },
       {{"gold", 12346}, {"collectedGold", 901}}},
      {"end of level",
       [](DataControl& d) {
         d.setLevelTime(12.5);
         d.timeTaken = 7;
         d.endLevel();
       },
       {{"TotalScore", 1012.5}, {"totalTimePlayed", 2007}}},
      {"incrementPowerPill", [](DataControl& d) { d.incrementPowerPill(2); }, {{"powerpill", 6}}},
      {"incrementShieldPill", [](DataControl& d) { d.incrementShieldPill(-1); }, {{"shieldpill", 2}}},
      {"incrementScubaPill", [](DataControl& d) { d.incrementScubaPill(3); }, {{"scubapill", 5}}},
      {"incrementKeyPill", [](DataControl& d) { d.incrementKeyPill(-1); }, {{"keypill", 0}}},
      {"a life taken", [](DataControl& d) { d.increaseLives(-1); }, {{"NumberOfLives", 2}}},
      {"an enemy defeated", [](DataControl& d) { d.addEnemyDefeated(); }, {{"enemiesDefeated", 51}}},
      {"a pill pack bought", [](DataControl&) { game::payForPills(0, 3, 25); },
       {{"powerpill", 7}, {"gold", 12320}}},
      {"the forge's grant", [](DataControl& d) { d.grantRobot(3); },
       {{"robotOwned_3", true}, {"selectedRobot", 3}}},
      {"an achievement's claim", [](DataControl&) { game::achievements().claimReward("unboxed"); },
       {{"gold", 12355}, {"Achievement_unboxed_claimed", true}, {"Achievement_unclaimed", false}}},
      {"the slot prize", [](DataControl& d) { d.recordSpin(30); },
       {{"gold", 12375}, {"lastSpinTime", kNow}}},
  };
}

class Saving : public runtest::PlatformFixture {
 protected:
  // The returning player's file, and a program that has not read it yet.
  void layDown(int patienceMs = LocalStorage::kLockWaitMs) {
    game::resetDataControlModule();
    game::resetLocalStorage(docs_.path());
    for (const auto& [key, value] : base()) ASSERT_EQ(localStorage().write(key, value), st::kOk);
    for (const std::string& key : alsoWatched()) localStorage().deleteKey(key);
    game::resetLocalStorage(docs_.path(), {.busyTimeoutMs = patienceMs});
  }
  std::map<std::string, std::optional<Json>> onDisk() {
    LocalStorage reader(docs_.path());
    std::map<std::string, std::optional<Json>> seen;
    for (const auto& [key, value] : base()) seen[key] = reader.read(key);
    for (const std::string& key : alsoWatched()) seen[key] = reader.read(key);
    return seen;
  }
  // The base with `changed` laid over it.
  static std::map<std::string, std::optional<Json>> expected(const std::map<std::string, Json>& changed) {
    std::map<std::string, std::optional<Json>> want;
    for (const auto& [key, value] : base()) want[key] = value;
    for (const std::string& key : alsoWatched()) want[key] = std::nullopt;
    for (const auto& [key, value] : changed) want[key] = value;
    return want;
  }
  std::string path() { return localStorage().databasePath(); }
};

// Each operation after a reset that found the file held, made while it is
// still held (kept, and saved at the next scene change) and made once it
// is free again (applied to what the file holds): the file then holds the
// old value plus the change, never the change alone.
TEST_F(Saving, ChangesAfterAResetThatFoundTheFileHeldLandOnTheStoredValues) {
  for (const bool stillHeld : {true, false}) {
    for (const Operation& op : operations()) {
      SCOPED_TRACE(std::string(op.name) + (stillHeld ? ", the file still held" : ", the file free again"));
      layDown(/*patienceMs=*/100);
      auto other = std::make_unique<testsupport::OtherProgram>(path(), std::chrono::minutes(1));
      ASSERT_TRUE(other->held());
      DataControl& d = dataControl();
      d.levelId = 5;
      d.resetDataControl({});
      EXPECT_EQ(d.totalCoins, 0) << "nothing could be read: nothing but the default to show";
      if (!stillHeld) other.reset();
      op.run(d);
      if (stillHeld) {
        EXPECT_GT(d.pendingChanges(), 0u) << "kept for later";
        other.reset();
        d.sceneChanging();
      }
      EXPECT_EQ(d.pendingChanges(), 0u);
      EXPECT_EQ(onDisk(), expected(op.changed));
      d.resetDataControl({});
      EXPECT_EQ(d.totalCoins, onDisk()["gold"]->get<int>()) << "the wallet shown is the stored one";
    }
  }
}

// While the file stays held a scene change waits for it once: the calls
// after the first give up at once, and the next scene change waits again.
TEST_F(Saving, AHeldFileIsWaitedForOncePerSceneChange) {
  layDown(/*patienceMs=*/100);
  testsupport::OtherProgram other(path(), std::chrono::minutes(1));
  ASSERT_TRUE(other.held());
  LocalStorage& store = localStorage();
  EXPECT_TRUE(store.waitsForLock());
  EXPECT_EQ(store.lookup("gold").state, LocalStorage::Found::State::Failed);
  EXPECT_FALSE(store.waitsForLock()) << "the next call gives up at once";
  EXPECT_NE(store.write("gold", 1), st::kOk);
  EXPECT_FALSE(store.waitsForLock());
  store.sceneChanging();
  EXPECT_TRUE(store.waitsForLock());
  other.release();
  EXPECT_EQ(store.lookup("gold").value, Json(12345));
  EXPECT_TRUE(store.waitsForLock());
}

// A store that fails its n-th write, for every n the operation makes: the
// file keeps everything as it was, and the changes kept land whole once the
// file takes writes again.
TEST_F(Saving, ARunsEndAPurchaseAGrantAClaimAndASpinAreAllOrNothing) {
  const std::vector<std::string> together = {"won run", "won run, a new best", "lost run", "end of level",
                                             "a pill pack bought", "the forge's grant",
                                             "an achievement's claim", "the slot prize"};
  for (const Operation& op : operations()) {
    if (std::find(together.begin(), together.end(), op.name) == together.end()) continue;
    int writes = 0;
    layDown();
    localStorage().setWriteFault([&writes](std::string_view) {
      ++writes;
      return st::kOk;
    });
    dataControl().levelId = 5;
    dataControl().resetDataControl({});
    writes = 0;
    op.run(dataControl());
    ASSERT_GE(writes, 2) << op.name << " writes more than one key";
    for (int n = 1; n <= writes; ++n) {
      SCOPED_TRACE(std::string(op.name) + ", write " + std::to_string(n) + " of " + std::to_string(writes) +
                   " fails");
      layDown();
      DataControl& d = dataControl();
      d.levelId = 5;
      d.resetDataControl({});
      int count = 0;
      localStorage().setWriteFault([&count, n](std::string_view) { return ++count == n ? st::kIoErr : st::kOk; });
      op.run(d);
      localStorage().setWriteFault({});
      EXPECT_EQ(onDisk(), expected({})) << "nothing of it was saved";
      d.savePending();
      EXPECT_EQ(d.pendingChanges(), 0u);
      EXPECT_EQ(onDisk(), expected(op.changed)) << "all of it, once";
    }
  }
}

}  // namespace
