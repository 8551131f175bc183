// The gold bolt, the key and the power pill: where they stand and how they
// bob, the keys a level needs, and what the robot does when it runs into
// them - each is taken once, however many physics steps the touch lasts,
// and a taken pickup's image is never touched again.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scenes/scenarios/object_coin.h"
#include "scenes/scenarios/object_key.h"
#include "scenes/scenarios/object_powerup.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

struct BobCase {
  double t;    // seconds of updates
  double rise[3];  // above the base: bolt, key, pill
};
class BobTest : public RunFixture, public ::testing::WithParamInterface<BobCase> {};

TEST_P(BobTest, SwingAboutTheBaseInStep) {
  auto level = makeLevel({solidRow(), rowWithHoles({8}), solidRow()});
  level.contents[1] = {"C", "k", "PP", "", "", "", "", ""};
  startRun(level);
  const game::Floor* floor = platforms().floorAt(1);
  const double base = floor->getY() - 90;
  // The scene's still frame had no time: all stand at their bases.
  for (const auto& object : floor->coins) EXPECT_NEAR(object->bodyImage()->y, base, 1e-3);

  const double t = GetParam().t;
  platforms().update(0, t * 1000, 0, false);
  frames(1);  // the bodies went with the images
  for (int i = 0; i < 3; ++i) {
    const auto& object = floor->coins[i];
    EXPECT_NEAR(object->bodyImage()->y, base - GetParam().rise[i], 1e-3) << object->collType();
    EXPECT_NEAR(world().world().position(object->body())->y, base - GetParam().rise[i], 1e-3);
    EXPECT_NEAR(object->bodyImage()->x, 96 * (i + 1), 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BobTest,
                         ::testing::Values(BobCase{0.25, {2.474, 2.474, 4.948}},
                                           BobCase{std::numbers::pi / 2, {10, 10, 20}},
                                           BobCase{std::numbers::pi, {0, 0, 0}},
                                           BobCase{3 * std::numbers::pi / 2, {-10, -10, -20}}));

TEST(PickupLooks, BodiesAndImagesAsTheKindsTableHasThem) {
  for (const auto& look : {game::ObjectCoin::kLook, game::ObjectKey::kLook,
                           game::ObjectPowerup::kLook}) {
    EXPECT_EQ(look.bodyHeight, 80) << look.collType;
  }
  EXPECT_EQ(game::ObjectCoin::kLook.bodyWidth, 50);
  EXPECT_EQ(game::ObjectKey::kLook.bodyWidth, 72);
  EXPECT_EQ(game::ObjectPowerup::kLook.amplitude, 20);
  EXPECT_STREQ(game::ObjectKey::kLook.collType, "key");
}

struct KeysCase {
  int keyCells, numberKeys;
};
class KeysNeededTest : public RunFixture, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(KeysNeededTest, TheLevelsNumberAloneDecides) {
  auto level = makeLevel({solidRow(), rowWithHoles({8}), solidRow()});
  for (int k = 0; k < GetParam().keyCells; ++k) level.contents[1][k] = "k";
  level.numberKeys = GetParam().numberKeys;
  startRun(level);
  EXPECT_EQ(robot().keysNeeded, GetParam().numberKeys);
  EXPECT_EQ(platforms().floorAt(1)->coins.size(), static_cast<std::size_t>(GetParam().keyCells));
}

INSTANTIATE_TEST_SUITE_P(Table, KeysNeededTest,
                         ::testing::Values(KeysCase{2, 1}, KeysCase{1, 1}, KeysCase{3, 2},
                                           KeysCase{0, 1}));

TEST_F(KeysNeededTest, EveryKeyBuiltAddsOne) {
  startRun(makeLevel({solidRow()}));
  robot().keysNeeded = 0;
  game::ObjectKey::create(100, 500, view(), sharedWorld(), 0, &robot());
  game::ObjectKey::create(200, 500, view(), sharedWorld(), 0, &robot());
  EXPECT_EQ(robot().keysNeeded, 2);
}

// A run along floor 1 through three pickups.
class CollectTest : public RunFixture {
 protected:
  void enterWith(game::ContentsRow contents) {
    auto level = makeLevel({solidRow(), rowWithHoles({1}), solidRow()});
    level.contents[1] = contents;
    startRun(level);
    play();
  }
  // On floor 1's right piece (223.6 to 768), running right.
  void runAlongFloor1(double fromX, int n) {
    putRobot(fromX, platforms().floorAt(1)->getY() - 96);
    robot().goRight();
    frames(n);
  }
};

TEST_F(CollectTest, EachPickupIsTakenOnce) {
  enterWith({"", "", "C", "", "k", "", "PP", ""});
  const auto coins = platforms().floorAt(1)->coins;
  const int nuts = store().totalCoins;
  runAlongFloor1(240, 75);  // 2.5 s: across all three and on past the seam
  for (const auto& object : coins) EXPECT_FALSE(object->isPresent()) << object->collType();
  EXPECT_EQ(playsOf("CollectBolt"), 1);
  EXPECT_EQ(store().totalCoins, nuts + store().multiplier);
  EXPECT_EQ(robot().keysCollected, 1);
  EXPECT_TRUE(robot().poweredUp);
  EXPECT_EQ(playsOf("FX_enemy_vulnerable"), 1);
  EXPECT_FALSE(robot().isPlayerDead());
  // Taken pickups keep being updated: nothing of them is shown or moved.
  const std::size_t drawn = view().numChildren();
  frames(30);
  EXPECT_EQ(view().numChildren(), drawn);
  for (const auto& object : coins) EXPECT_FALSE(object->body().valid() &&
                                                world().world().isAlive(object->body()));
}

TEST_F(CollectTest, PickupOnTheSeamIsTakenAcrossTheRightEdge) {
  enterWith({"", "", "", "", "", "", "", "C"});
  const auto bolt = platforms().floorAt(1)->coins.at(0);
  EXPECT_NEAR(bolt->bodyImage()->x, 768, 1e-3);
  runAlongFloor1(650, 20);
  EXPECT_FALSE(bolt->isPresent());
  EXPECT_EQ(playsOf("CollectBolt"), 1);
}

// A bolt hanging over the hole is taken by the robot jumping up through it.
TEST_F(CollectTest, BoltOverAHoleIsTakenOnTheWayUp) {
  auto level = makeLevel({solidRow(), rowWithHoles({4}), solidRow()});  // hole at 384
  level.contents[1] = {"", "", "", "C", "", "", "", ""};                // bolt at 384
  startRun(level);
  play();
  const auto bolt = platforms().floorAt(1)->coins.at(0);
  putRobot(384 - 30, platforms().floorAt(0)->getY() - 96);
  frames(1);
  robot().jump();
  frames(20);
  EXPECT_FALSE(bolt->isPresent());
  EXPECT_EQ(playsOf("CollectBolt"), 1);
  EXPECT_EQ(platforms().getCurrentFloor(), 1);
}

}  // namespace
}  // namespace runactors
