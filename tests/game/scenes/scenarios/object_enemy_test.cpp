// The enemy robot: its start direction, where it stands, the wrap, the red
// pulse while the robot is powered up, a minute of patrolling between two
// walls on real Box2D, and the robot meeting it powered up (exactly one
// defeat, the explosion), shielded (passes, the enemy follows) or plain.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "scenes/scenarios/object_enemy.h"
#include "scenes/scenarios/runImage.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

using game::ObjectEnemy;

struct StartCase {
  int direction;
  double draw;
  double speed;
};
class EnemyStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(EnemyStartTest, Table) {
  EXPECT_DOUBLE_EQ(ObjectEnemy::startSpeed(GetParam().direction, GetParam().draw),
                   GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Table, EnemyStartTest,
                         ::testing::Values(StartCase{1, 0.9, 50}, StartCase{-1, 0.1, -50},
                                           StartCase{0, 0.5000001, -50}, StartCase{0, 0.5, 50},
                                           StartCase{0, 0.0, 50}, StartCase{0, 0.99, -50}));

TEST(EnemyStartTest, RandomOnesGoLeftAboutHalfTheTime) {
  game::gameRandom().seed(runtest::kSeed);
  int left = 0;
  constexpr int kBuilds = 3000;
  for (int i = 0; i < kBuilds; ++i) {
    left += ObjectEnemy::startSpeed(0, game::gameRandom().uniform()) < 0;
  }
  EXPECT_NEAR(left / double(kBuilds), 0.5, 0.03);
}

class EnemyTest : public RunFixture {
 protected:
  // Floor 1 holds `contents`; its hole is in `holeCell`.
  void enterWith(game::ContentsRow contents, int holeCell = 8) {
    auto level = makeLevel({solidRow(), rowWithHoles({holeCell}), solidRow()});
    level.contents[1] = contents;
    startRun(level);
  }
  std::shared_ptr<ObjectEnemy> enemy(std::size_t i = 0) {
    for (const auto& object : platforms().floorAt(1)->coins) {
      if (auto e = std::dynamic_pointer_cast<ObjectEnemy>(object); e && i-- == 0) return e;
    }
    return nullptr;
  }
  double floor1() { return platforms().floorAt(1)->getY(); }
  // Facing and speed agree: mirrored exactly while walking left.
  static void expectFacing(const ObjectEnemy& e) {
    const bool left = e.enemySpeed < 0;
    EXPECT_EQ(e.enemy->xScale < 0, left);
    EXPECT_EQ(e.enemy2->xScale < 0, left);
  }
};

TEST_F(EnemyTest, StandsAboveItsFloorAndNeitherStandsOnFloorsNorFalls) {
  enterWith({"", "", "EL", "", "", "ER", "", ""});
  auto left = enemy(0);
  auto right = enemy(1);
  ASSERT_TRUE(left && right);
  EXPECT_DOUBLE_EQ(left->enemySpeed, -50);
  EXPECT_DOUBLE_EQ(right->enemySpeed, 50);
  expectFacing(*left);
  expectFacing(*right);
  EXPECT_NEAR(left->enemy->x, 288, 1e-3);
  EXPECT_NEAR(left->enemy->y, floor1() - 110, 1e-3);
  EXPECT_NEAR(left->enemy2->x, 288 + 768, 1e-3);
  EXPECT_EQ(world().world().collType(left->body()), "enemy");
  for (const auto& frame : left->explosionImages) EXPECT_FLOAT_EQ(frame->alpha, 0);
  // Two seconds of world steps with the run waiting: nothing pulls it down.
  frames(60);
  EXPECT_NEAR(left->enemy->y, floor1() - 110, 1e-3);
  EXPECT_NEAR(left->enemy->x, 288, 1e-3);
}

TEST_F(EnemyTest, CrossesTheRightEdgeAndItsCopyShowsOnTheOtherSide) {
  enterWith({"", "", "ER", "", "", "", "", ""});
  auto e = enemy();
  game::placeRunObject(sharedWorld(), e->enemy, e->body(), 767, e->enemyY);
  e->update(0, 0, 40, false);
  EXPECT_NEAR(e->enemy->x, 1, 1e-3);  // 769 - 768
  EXPECT_NEAR(e->enemy2->x, 769, 1e-3);
  e->update(0, 0, 40, false);
  EXPECT_NEAR(e->enemy->x, 3, 1e-3);
  game::placeRunObject(sharedWorld(), e->enemy, e->body(), 500, e->enemyY);
  e->update(0, 0, 0, false);
  EXPECT_NEAR(e->enemy2->x, 500 - 768, 1e-3);
}

TEST_F(EnemyTest, PulsesRedWhileTheRobotIsPoweredUp) {
  enterWith({"", "", "EL", "", "", "", "", ""});
  auto e = enemy();
  auto* image = dynamic_cast<engine::Image*>(e->enemy.get());
  ASSERT_NE(image, nullptr) << "the enemy frame is in the atlas";
  for (double t : {0.0, 0.4, 1.3}) {
    const double before = e->totalTime;
    e->update(0, 0, (t - before) * 1000, true);
    // The tint of this update is taken at the time before it.
    const float v = static_cast<float>(0.7 * (std::sin(2 * before) + 1) / 2);
    EXPECT_FLOAT_EQ(image->fill.r, 1);
    EXPECT_FLOAT_EQ(image->fill.g, v);
    EXPECT_FLOAT_EQ(image->fill.b, v);
  }
  e->update(0, 0, 33, false);
  EXPECT_EQ(image->fill, (engine::Color{1, 1, 1, 1}));
}

// A minute of frames between a wall in cell 1 and one in cell 6, over the
// floor's hole: the enemy keeps to the room between them, turns at each
// wall once per touch (no jitter), always faces the way it walks, and
// walks over the hole at its own height.
TEST_F(EnemyTest, PatrolsBetweenTwoWallsForAMinute) {
  enterWith({"W", "", "E", "", "", "W", "", ""}, 4);
  play();
  auto e = enemy();
  ASSERT_TRUE(e);
  const double innerLeft = 96 + 25.5 + 33, innerRight = 576 - 25.5 - 33;
  double lowest = 1e9, highest = -1e9;
  int turns = 0, framesSinceTurn = 0, shortestLeg = 1 << 30;
  double speed = e->enemySpeed;
  for (int f = 0; f < 30 * 60; ++f) {
    frames(1);
    ASSERT_TRUE(e->isPresent());
    const double x = e->enemy->x;
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
    ASSERT_NEAR(floor1() - e->enemy->y, 110, 1e-3) << "frame " << f;
    expectFacing(*e);
    ++framesSinceTurn;
    if (e->enemySpeed != speed) {
      if (turns > 0) shortestLeg = std::min(shortestLeg, framesSinceTurn);
      ++turns;
      framesSinceTurn = 0;
      speed = e->enemySpeed;
    }
  }
  EXPECT_GT(lowest, innerLeft - 3);
  EXPECT_LT(lowest, innerLeft + 3);
  EXPECT_GT(highest, innerRight - 3);
  EXPECT_LT(highest, innerRight + 3);
  // (517.5 - 154.5) / 50 = 7.3 s a leg: 8 or 9 turns in a minute, each
  // after a whole leg.
  EXPECT_GE(turns, 8);
  EXPECT_LE(turns, 9);
  EXPECT_GT(shortestLeg, 200);
  EXPECT_FALSE(robot().isPlayerDead());
}

TEST_F(EnemyTest, TurnsAtABarrierAndTwoEnemiesPassThroughEachOther) {
  enterWith({"", "ER", "", "", "EL", "", "WE", ""});
  play();
  auto a = enemy(0);
  auto b = enemy(1);
  frames(30 * 3);  // they meet at about 336 after 2.9 s
  EXPECT_GT(a->enemy->x, b->enemy->x);  // passed through
  EXPECT_DOUBLE_EQ(a->enemySpeed, 50);
  EXPECT_DOUBLE_EQ(b->enemySpeed, -50);
  frames(195);  // a meets the barrier's plate at 629 after 8.7 s and turns
  EXPECT_DOUBLE_EQ(a->enemySpeed, -50);
  EXPECT_LT(a->enemy->x, 672 - 10 - 33 + 1);
  EXPECT_GT(a->enemy->x, 672 - 10 - 33 - 50);
  expectFacing(*a);
}

class EnemyMeetsRobot : public EnemyTest {
 protected:
  // An enemy walking left from cell 4 of floor 1 (hole in cell 8), the
  // robot on the same floor at x 150 running right.
  std::shared_ptr<ObjectEnemy> meet() {
    enterWith({"", "", "", "EL", "", "", "", ""});
    play();
    putRobot(150, floor1() - 96);
    robot().goRight();
    return enemy();
  }
};

TEST_F(EnemyMeetsRobot, PoweredUpRobotDefeatsExactlyOneEnemy) {
  auto e = meet();
  robot().powerUpPowerPill();
  int f = 0;
  while (e->isPresent() && f < 60) {
    frames(1);
    ++f;
  }
  ASSERT_FALSE(e->isPresent());
  EXPECT_FALSE(robot().isPlayerDead());
  EXPECT_EQ(robot().enemiesDefeated, 1);
  EXPECT_EQ(store().enemiesDefeated, 1);
  EXPECT_FALSE(world().world().isAlive(e->body()));
  EXPECT_TRUE(e->exploding());
  EXPECT_EQ(playsOf("FX_Robot_CollisionExplosion"), 1);
  // The seven frames play one after another where it stood, 90 ms each,
  // and follow the scroll; 630 ms after the touch nothing of it remains.
  const float stoodX = e->explosionImages[0]->x;
  int shown = 0;
  for (int i = 0; i < 18; ++i) {
    int visible = 0;
    for (const auto& frame : e->explosionImages) {
      ASSERT_TRUE(frame);
      visible += frame->alpha > 0;
      EXPECT_FLOAT_EQ(frame->x, stoodX);
      EXPECT_NEAR(frame->y, e->enemyY, 1e-3);
    }
    EXPECT_LE(visible, 1);
    shown += visible;
    frames(1);
  }
  EXPECT_GE(shown, 14);
  // What is left of it scrolls with its floor.
  const double y0 = e->enemyY;
  e->update(15, 0, 0, false);
  EXPECT_NEAR(e->explosionImages[6]->y, y0 + 15, 1e-3);
  frames(1);
  for (const auto& frame : e->explosionImages) EXPECT_FALSE(frame);
  EXPECT_FALSE(e->exploding());
  frames(30);
  EXPECT_EQ(robot().enemiesDefeated, 1);
  EXPECT_EQ(store().enemiesDefeated, 1);
}

TEST_F(EnemyMeetsRobot, ShieldedRobotPassesAndTheEnemyTurnsToFollowIt) {
  auto e = meet();
  robot().powerUpShieldPill();
  robot().powerUpPowerPill();  // also powered up: a shield lets nothing happen
  double enemyXAtPass = 0;
  int overlapping = 0, facingAway = 0;
  for (int f = 0; f < 60 && robot().x() < e->enemy->x + 80; ++f) {
    frames(1);
    // While they overlap the enemy faces the robot and walks after it.
    if (std::abs(robot().x() - e->enemy->x) < 57) {
      ++overlapping;
      facingAway += (robot().x() > e->enemy->x) != (e->enemySpeed > 0);
      enemyXAtPass = e->enemy->x;
    }
  }
  EXPECT_GT(overlapping, 3);
  EXPECT_EQ(facingAway, 0);
  EXPECT_GT(robot().x(), e->enemy->x + 58);  // through and out the other side
  EXPECT_FALSE(robot().isPlayerDead());
  EXPECT_TRUE(e->isPresent());
  EXPECT_EQ(robot().enemiesDefeated, 0);
  EXPECT_DOUBLE_EQ(e->enemySpeed, 50);  // following the robot to the right
  expectFacing(*e);
  EXPECT_GT(e->enemy->x, enemyXAtPass - 1);
}

TEST_F(EnemyMeetsRobot, PlainRobotIsDestroyedOnce) {
  auto e = meet();
  for (int f = 0; f < 60 && !scene()->runEnded(); ++f) frames(1);
  EXPECT_TRUE(robot().isPlayerDead());
  EXPECT_FALSE(robot().diedByWater);
  EXPECT_TRUE(e->isPresent());
  frames(10);
  EXPECT_EQ(playsOf("FX_Robot_CollisionExplosion"), 1);
  EXPECT_EQ(scene()->runEndCount(), 1);
}

}  // namespace
}  // namespace runactors
