// The pipe wall and the electric barrier: the barrier's lightning by time,
// the electric hum from the first barrier on screen, where both stand on
// every floor kind, and on real Box2D the robot turned by a wall from
// either side, killed by a barrier once, or let through it while shielded.
#include <gtest/gtest.h>

#include <memory>

#include "scenes/scenarios/obstacle_dangerouswall.h"
#include "scenes/scenarios/obstacle_wall.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

using game::ObstacleDangerousWall;
using game::ObstacleWall;

struct LightningCase {
  double t;
  bool shown2, shown3, flip1, flip2, flip3;
};
class LightningTest : public ::testing::TestWithParam<LightningCase> {};

TEST_P(LightningTest, OnAndOffByTime) {
  const LightningCase& c = GetParam();
  const auto l = ObstacleDangerousWall::lightning(c.t);
  EXPECT_EQ(l.shown2, c.shown2) << c.t;
  EXPECT_EQ(l.shown3, c.shown3) << c.t;
  EXPECT_EQ(l.flip1, c.flip1) << c.t;
  EXPECT_EQ(l.flip2, c.flip2) << c.t;
  EXPECT_EQ(l.flip3, c.flip3) << c.t;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LightningTest,
    ::testing::Values(LightningCase{0.05, false, false, false, false, false},
                      LightningCase{0.15, false, false, true, false, false},
                      LightningCase{0.95, false, false, true, false, false},
                      LightningCase{1.5, false, true, false, false, false},
                      LightningCase{1.63, false, true, false, false, true},
                      LightningCase{2.15, true, false, true, true, false},
                      LightningCase{2.5, true, false, false, false, false},
                      LightningCase{3.5, true, true, false, true, true},
                      LightningCase{3.95, true, true, true, true, false},
                      LightningCase{4.05, false, false, false, false, false}));

class ObstacleTest : public RunFixture {
 protected:
  // Floor 1 is a row of `token` with a hole in cell 8, holding `contents`;
  // the row above builds no floor, so there is room above floor 1.
  void enterWith(game::ContentsRow contents, const char* token = "s") {
    auto level = makeLevel({solidRow(), rowOf(token, {8}), rowOf("h"), solidRow()});
    level.contents[1] = contents;
    startRun(level);
  }
  template <class T>
  std::shared_ptr<T> object(int floor = 1) {
    for (const auto& o : platforms().floorAt(floor)->coins) {
      if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
    }
    return nullptr;
  }
  double floor1() { return platforms().floorAt(1)->getY(); }
};

TEST_F(ObstacleTest, BarrierShowsItsLightningByItsOwnClock) {
  enterWith({"", "", "", "WE", "", "", "", ""});
  auto barrier = object<ObstacleDangerousWall>();
  ASSERT_TRUE(barrier);
  platforms().update(0, 2500, 0, false);
  EXPECT_TRUE(barrier->electric1->isVisible);
  EXPECT_TRUE(barrier->electric2->isVisible);
  EXPECT_FALSE(barrier->electric3->isVisible);
  platforms().update(0, 1000, 0, false);  // 3.5 s
  EXPECT_TRUE(barrier->electric2->isVisible);
  EXPECT_TRUE(barrier->electric3->isVisible);
  // Lightning 1 flips in the updates that fall in the second half of each
  // 0.2 s: over one 0.2 s of 33 ms frames it flips three times.
  const float before = barrier->electric1->xScale;
  int flips = 0;
  for (int i = 0; i < 6; ++i) {
    const float was = barrier->electric1->xScale;
    platforms().update(0, 100.0 / 3, 0, false);
    flips += barrier->electric1->xScale != was;
  }
  EXPECT_EQ(flips, 3);
  EXPECT_NE(barrier->electric1->xScale, before);
}

TEST_F(ObstacleTest, BarrierStandsOnItsFloorWithAHiddenPlate) {
  for (const char* token : {"s", "mr", "cl"}) {
    SCOPED_TRACE(token);
    enterWith({"", "", "WE", "", "", "", "", ""}, token);
    auto barrier = object<ObstacleDangerousWall>();
    ASSERT_TRUE(barrier);
    EXPECT_NEAR(barrier->obstacleImage1->y, floor1() - 110, 1e-3);  // plate: -210 to -10
    EXPECT_NEAR(barrier->obstacleImage1->x, 288, 1e-3);
    EXPECT_FALSE(barrier->obstacleImage1->isVisible);
    EXPECT_NEAR(barrier->topFloat->y, floor1() - 192, 1e-3);
    EXPECT_NEAR(barrier->bottomFloat->y, floor1() - 29, 1e-3);
    EXPECT_EQ(world().world().collType(barrier->body()), "dangerouswall");
  }
}

TEST_F(ObstacleTest, WallStandsOnTheFloorsLineOnEveryFloorKind) {
  for (const char* token : {"s", "ml", "cr"}) {
    SCOPED_TRACE(token);
    enterWith({"", "", "", "W", "", "", "", ""}, token);
    auto wall = object<ObstacleWall>();
    ASSERT_TRUE(wall);
    const engine::RectF bounds = wall->obstacleImage1->contentBounds();
    EXPECT_NEAR(bounds.y, floor1() - 203, 0.01);
    EXPECT_NEAR(bounds.y + bounds.h, floor1() - 25, 0.01);
    EXPECT_NEAR(bounds.w, 51, 0.01);
    EXPECT_NEAR(bounds.x + bounds.w / 2, 384, 0.01);
    // The body has the pipe's outline: a robot dropped on the wall rests on
    // its cap, 203 + 70 above the floor's line (nothing is built above).
    putRobot(384, floor1() - 203 - 75);
    frames(20);
    EXPECT_NEAR(floor1() - robot().y(), 203 + 70, 0.5);
    EXPECT_NEAR(robot().x(), 384, 1e-3);
  }
}

TEST_F(ObstacleTest, WallTurnsTheRobotFromEitherSide) {
  enterWith({"", "", "", "W", "", "", "", ""});
  play();
  // From its left: sent back to the left.
  putRobot(250, floor1() - 96);
  robot().goRight();
  frames(25);  // meets it at 333.5 after 10 frames
  EXPECT_EQ(robot().direction, -1);
  EXPECT_LT(robot().x(), 250);
  // From its right: sent back to the right.
  putRobot(520, floor1() - 96);
  robot().goLeft();
  frames(25);  // meets it at 434.5
  EXPECT_EQ(robot().direction, 1);
  EXPECT_GT(robot().x(), 520);
  EXPECT_FALSE(robot().isPlayerDead());
}

TEST_F(ObstacleTest, BarrierKillsOnce) {
  enterWith({"", "", "", "WE", "", "", "", ""});
  play();
  putRobot(250, floor1() - 96);
  robot().goRight();
  for (int f = 0; f < 30 && !scene()->runEnded(); ++f) frames(1);
  ASSERT_TRUE(robot().isPlayerDead());
  EXPECT_LT(robot().x(), 384);
  frames(30);
  EXPECT_EQ(playsOf("FX_Robot_CollisionWithElectricFieldAndExplosion"), 1);
  EXPECT_EQ(scene()->runEndCount(), 1);
  EXPECT_TRUE(object<ObstacleDangerousWall>()->isPresent());
}

TEST_F(ObstacleTest, ShieldedRobotPassesTheBarrier) {
  enterWith({"", "", "", "WE", "", "", "", ""});
  play();
  putRobot(250, floor1() - 96);
  robot().goRight();
  robot().powerUpShieldPill();
  frames(30);
  EXPECT_FALSE(robot().isPlayerDead());
  EXPECT_GT(robot().x(), 384 + 100);
  EXPECT_EQ(playsOf("FX_Robot_CollisionWithElectricFieldAndExplosion"), 0);
}

// The hum starts with the first barrier on screen and stays on after.
TEST_F(ObstacleTest, HumStartsWhenABarrierComesOnScreen) {
  std::vector<game::FloorRow> rows(8, rowWithHoles({4}));
  rows.front() = rows.back() = solidRow();
  auto level = makeLevel(rows);
  level.contents[6] = {"", "WE", "", "", "", "", "", ""};  // floor 6: 1330 above the bottom
  startRun(level);
  auto barrier = object<ObstacleDangerousWall>(6);
  ASSERT_TRUE(barrier);
  platforms().update(0, 33, 0, false);
  EXPECT_LT(barrier->obstacleImage1->y, game::globals().G_displayTop);
  EXPECT_EQ(playsOf("ElectricField_Loop2"), 0);

  const double down = game::globals().G_displayTop + 300 - barrier->obstacleImage1->y;
  platforms().update(down, 33, 0, false);  // now 300 below the band's top
  EXPECT_EQ(playsOf("ElectricField_Loop2"), 1);
  platforms().update(0, 33, 0, false);
  platforms().update(2000, 33, 0, false);  // far below the band again
  platforms().update(0, 33, 0, false);
  EXPECT_EQ(playsOf("ElectricField_Loop2"), 1);  // one loop, still playing
  EXPECT_EQ(audioBackend_->calls().end(),
            std::find_if(audioBackend_->calls().begin(), audioBackend_->calls().end(),
                         [](const std::string& c) { return c.rfind("stop 8", 0) == 0; }));
}

}  // namespace
}  // namespace runactors
