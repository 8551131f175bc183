// What the robot stands on, on real Box2D: the resting height and the
// ground test on every surface (static pipe, moving tape, conveyor belt and
// the landing strips of the moving and the conveyor floor), a belt carrying
// the robot, and what a robot does that lands on the conveyor's strip,
// which lies below the belt's top.
#include <gtest/gtest.h>

#include "scenes/scenarios/floor_conveyor.h"
#include "scenes/scenarios/floor_moving.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

struct SurfaceCase {
  const char* name;
  game::FloorRow row;
  bool strip;         // the landing strip made solid, the robot over the hole
  double restAbove;   // the robot's centre above the floor's line at rest
  bool onGround;
};

class SurfaceTest : public RunFixture, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfaceTest, RestingHeightAndGroundTest) {
  const SurfaceCase& c = GetParam();
  startRun(makeLevel({solidRow(), c.row, solidRow()}));
  const game::Floor* floor = platforms().floorAt(1);
  ASSERT_NE(floor, nullptr);
  const double line = floor->getY();
  // Over the hole at 384 for the strips, well away from it otherwise.
  const double x = c.strip ? 384 : 150;
  if (c.strip) platforms().jumpedThrough(1);
  putRobot(x, line - c.restAbove - 30);
  frames(40);  // the scene waits for Play: only the world moves
  EXPECT_NEAR(line - robot().y(), c.restAbove, 0.5) << c.name;
  EXPECT_NEAR(robot().x(), x, 1e-3);
  robot().preUpdate(0, platforms().y);  // a running frame of no time: the ground test
  EXPECT_EQ(robot().isOnGround, c.onGround) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SurfaceTest,
    ::testing::Values(SurfaceCase{"static", rowWithHoles({4}), false, 96, true},
                      SurfaceCase{"tape", rowOf("mr", {4}), false, 88.5, true},
                      SurfaceCase{"belt", rowOf("cr", {4}), false, 98.5, true},
                      SurfaceCase{"movingStrip", rowOf("mr", {4}), true, 95, true},
                      SurfaceCase{"conveyorStrip", rowOf("cr", {4}), true, 80, false}),
    [](const auto& info) { return std::string(info.param.name); });

class BeltTest : public RunFixture {
 protected:
  // Floor 1 a conveyor of `token` with its hole at 384 (gap 334 to 434).
  const game::ConveyorFloor& enterBeltLevel(const char* token) {
    startRun(makeLevel({solidRow(), rowOf(token, {4}), solidRow()}));
    play();
    const auto* floor = dynamic_cast<const game::ConveyorFloor*>(platforms().floorAt(1));
    EXPECT_NE(floor, nullptr);
    return *floor;
  }
};

TEST_F(BeltTest, CarriesTheRobotAtItsSpeedAddedToTheRunning) {
  for (const char* token : {"cr", "cl"}) {
    SCOPED_TRACE(token);
    const game::ConveyorFloor& belt = enterBeltLevel(token);
    const double line = belt.getY();
    putRobot(120, line - 98.5);
    frames(3);
    ASSERT_DOUBLE_EQ(robot().conveyorSpeed, belt.speed);
    for (int direction : {1, -1}) {
      if (direction == 1) robot().goRight(); else robot().goLeft();
      const double x0 = robot().x();
      frames(6);  // 0.2 s, staying on the left piece
      EXPECT_NEAR(robot().x() - x0, (belt.speed + direction * 250) * 0.2, 0.5);
      EXPECT_TRUE(robot().isOnGround);
    }
    // A jump leaves the belt's speed behind.
    robot().jump();
    EXPECT_DOUBLE_EQ(robot().conveyorSpeed, 0);
  }
}

// The conveyor's landing strip lies 18.5 units below the belt's top. A robot
// that comes down on it inside the gap runs against the side of the belt
// piece and is held there, off the ground (it cannot jump), until the
// strip's 700 ms are over; then it falls back through the hole to the floor
// below. (A robot still moving sideways at the top of its jump mostly comes
// down on the belt itself and runs on.)
TEST_F(BeltTest, RobotLandingOnTheStripFallsBackThroughTheHole) {
  const game::ConveyorFloor& belt = enterBeltLevel("cr");
  const double line = belt.getY();
  platforms().jumpedThrough(1);
  putRobot(384, line - 85);  // just above the strip, inside the gap
  frames(4);
  EXPECT_NEAR(belt.getY() - robot().y(), 80, 1);  // on the strip
  EXPECT_FALSE(robot().isOnGround);
  frames(6);
  // Held against the right piece's side, 25 units (half the robot) short of
  // the gap's edge at 434, with the belt's speed not taken on.
  EXPECT_NEAR(robot().x(), 434 - 25, 3);
  EXPECT_NEAR(belt.getY() - robot().y(), 80, 1);
  EXPECT_DOUBLE_EQ(robot().conveyorSpeed, 0);
  robot().jump();
  EXPECT_LE(robot().jumpingTime, 0);  // refused: not on the ground
  EXPECT_EQ(platforms().getCurrentFloor(), 1);

  frames(30);  // past the strip's 700 ms
  EXPECT_FALSE(belt.floorInvisible.isSolid());
  EXPECT_EQ(platforms().getCurrentFloor(), 0);
  EXPECT_NEAR(platforms().floorAt(0)->getY() - robot().y(), 96, 1);
  EXPECT_TRUE(robot().isOnGround);
  EXPECT_FALSE(robot().isPlayerDead());
}

}  // namespace
}  // namespace runactors
