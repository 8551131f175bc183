// The progress store's run side: reset, the per-frame floor and bolt work,
// results and best times, pills, lives, the selected robot.
#include <gtest/gtest.h>

#include <vector>

#include "support/scene_fixture.h"

namespace {

using game::dataControl;
using game::localStorage;

using Store = runtest::StoreFixture;

TEST_F(Store, ResetWritesDefaultsAndClearsTheRunCounters) {
  auto& d = dataControl();
  d.score = 12;
  d.timeTaken = 3;
  d.resetDataControl({});
  EXPECT_EQ(d.score, 0);
  EXPECT_EQ(d.timeTaken, 0);
  for (const char* key : {"gold", "collectedGold", "powerpill", "shieldpill", "scubapill",
                          "keypill", "TotalScore", "totalTimePlayed", "highScore"}) {
    auto v = localStorage().read(key);
    ASSERT_TRUE(v.has_value()) << key;
    EXPECT_EQ(v->get<double>(), 0) << key;
  }
  EXPECT_FALSE(localStorage().read("tutorialStage").has_value());
}

TEST_F(Store, FloorRiseMakesTheFloorSolidOnceAndFallsCallNothing) {
  auto& d = dataControl();
  d.resetDataControl({});
  std::vector<int> floors = {0, 0, 1, 1, 2, 1, 1, 2, 3};
  std::size_t frame = 0;
  std::vector<int> solid;
  d.setRunLinks({.getCurrentFloor = [&] { return floors[frame]; },
                 .jumpedThrough = [&](int n) { solid.push_back(n); }});
  for (frame = 0; frame < floors.size(); ++frame) d.update(0, 1000.0 / 30);
  EXPECT_EQ(solid, (std::vector<int>{1, 2, 2, 3}));
  EXPECT_NEAR(d.timeTaken, floors.size() / 30.0, 1e-9);
}

TEST_F(Store, OneBoltPerFrameTimesTheMultiplier) {
  auto& d = dataControl();
  d.resetDataControl({});
  d.coinMultiplierCollected(3);
  bool flag = true;
  d.setRunLinks({.takeCoinCollected = [&] {
    bool was = flag;
    flag = false;
    return was;
  }});
  d.update(0, 33);
  d.update(0, 33);
  EXPECT_EQ(d.totalCoins, 3);
  EXPECT_EQ(d.collectedCoins, 3);
  // In memory until the run ends.
  EXPECT_EQ(localStorage().read("gold")->get<int>(), 0);
  d.playerDied();
  EXPECT_EQ(localStorage().read("gold")->get<int>(), 3);
  EXPECT_EQ(localStorage().read("collectedGold")->get<int>(), 3);
}

struct WinCase {
  double clock;
  double storedBest;  // after the win
};

TEST_F(Store, WinsKeepTheBestFlooredToHundredths) {
  auto& d = dataControl();
  d.resetDataControl({});
  const std::vector<WinCase> wins = {{45.678, 45.67}, {45.671, 45.67}, {45.669, 45.66},
                                     {50.0, 45.66}};
  for (const WinCase& w : wins) {
    d.setLevelTime(w.clock);
    d.playerWon(0);
    ASSERT_TRUE(d.getLevelHighscore(0).has_value());
    EXPECT_DOUBLE_EQ(*d.getLevelHighscore(0), w.storedBest) << w.clock;
    EXPECT_DOUBLE_EQ(d.lastScore, w.clock);
  }
  EXPECT_TRUE(d.isLevelCompleted(0));
  EXPECT_TRUE(d.isLevelUnlocked(1));
  EXPECT_FALSE(d.isLevelUnlocked(2));
}

TEST_F(Store, LostRunLeavesTheLevelAlone) {
  auto& d = dataControl();
  d.resetDataControl({});
  d.setLevelTime(12.5);
  d.playerDied();
  EXPECT_FALSE(d.isLevelCompleted(0));
  EXPECT_FALSE(d.getLevelHighscore(0).has_value());
  EXPECT_DOUBLE_EQ(d.lastScore, 12.5);
}

TEST_F(Store, WinGivesALifeBackWithinFive) {
  auto& d = dataControl();
  EXPECT_EQ(d.getNumberOfLives(), 5);
  d.increaseLives(-1);
  d.increaseLives(-1);
  EXPECT_EQ(d.getNumberOfLives(), 3);
  d.playerWon(0);
  EXPECT_EQ(d.getNumberOfLives(), 4);
  d.increaseLives(9);
  EXPECT_EQ(d.getNumberOfLives(), 5);
  d.increaseLives(-9);
  EXPECT_EQ(d.getNumberOfLives(), 0);
  EXPECT_EQ(localStorage().read("NumberOfLives")->get<int>(), 0);
}

TEST_F(Store, EndLevelAddsTheRunToTheTotals) {
  auto& d = dataControl();
  d.resetDataControl({});
  d.setLevelTime(20);
  d.update(0, 1500);
  d.playerDied();
  d.endLevel();
  EXPECT_DOUBLE_EQ(localStorage().read("TotalScore")->get<double>(), 20);
  EXPECT_DOUBLE_EQ(localStorage().read("totalTimePlayed")->get<double>(), 1.5);
  EXPECT_EQ(d.timeTaken, 0);
}

TEST_F(Store, SelectedRobotAndEnemyTallyPersist) {
  EXPECT_EQ(dataControl().getSelectedRobot(), 1);
  EXPECT_EQ(localStorage().read("selectedRobot")->get<int>(), 1);
  dataControl().setSelectedRobot(3);
  dataControl().addEnemyDefeated();
  game::resetDataControlModule();
  EXPECT_EQ(dataControl().getSelectedRobot(), 3);
  EXPECT_EQ(dataControl().enemiesDefeated, 1);
}

TEST_F(Store, PillsAreSavedAtOnce) {
  auto& d = dataControl();
  d.resetDataControl({});
  d.incrementPowerPill(3);
  d.incrementPowerPill(-1);
  d.incrementKeyPill(1);
  EXPECT_EQ(localStorage().read("powerpill")->get<int>(), 2);
  d.resetDataControl({});
  EXPECT_EQ(d.getPowerPill(), 2);
  EXPECT_EQ(d.getKeyPill(), 1);
}

TEST_F(Store, DoorTableHasLevelZerosStarLimits) {
  auto p = game::levelPlacement(0);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->star1Time, 50);
  EXPECT_EQ(p->star2Time, 40);
  EXPECT_EQ(p->star3Time, 30);
  EXPECT_FALSE(game::levelPlacement(-1).has_value());
  EXPECT_FALSE(game::levelPlacement(100000).has_value());
  // A time equal to a limit does not earn that star.
  struct StarCase {
    double t;
    int stars;
  };
  for (StarCase c : {StarCase{29.99, 3}, StarCase{30, 2}, StarCase{39.9, 2}, StarCase{40, 1},
                     StarCase{50, 0}}) {
    EXPECT_EQ(game::starsForTime(*p, c.t), c.stars) << c.t;
  }
}

TEST_F(Store, DamagedDoorTableIsRefusedWhole) {
  std::string error;
  EXPECT_TRUE(game::parseLevelPlacements("{", "t", &error).empty());
  EXPECT_NE(error.find("not JSON"), std::string::npos);
  EXPECT_TRUE(game::parseLevelPlacements(R"([{"x": 1}])", "t", &error).empty());
  EXPECT_NE(error.find("entry 0"), std::string::npos);
}

}  // namespace
