// Level 0 played through: the shipped level record, the camera of the game
// scene, and a player who jumps whenever a hole of the floor above is just
// ahead. The robot climbs every floor and wins at the door.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/levels/levelSettings.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

class Level0Test : public RunFixture {
 protected:
  // Jumps when a hole of the floor above lies 15 to 40 units ahead.
  void playerJumps() {
    if (!robot_.isOnGround || robot_.jumpingTime > 0) return;
    const game::Floor* above = platforms_.floorAt(platforms_.getCurrentFloor() + 1);
    if (!above) return;
    for (double h : above->newHoles) {
      const double ahead = robot_.direction * (h - robot_.x());
      if (ahead > 15 && ahead < 40) robot_.jump();
    }
  }
};

TEST_F(Level0Test, ClimbsEveryFloorAndWinsAtTheDoor) {
  game::LevelLoad load = game::loadLevelSettings(0);
  ASSERT_TRUE(load.ok()) << load.error;
  startRun(*load.settings);
  camera_ = true;
  running_ = true;

  int highest = 0;
  int frame = 0;
  constexpr int kMaxFrames = 30 * 120;
  while (running_ && frame < kMaxFrames) {
    playerJumps();
    frames(1);
    ++frame;
    highest = std::max(highest, platforms_.getCurrentFloor());
    // The camera keeps the robot between the middle and the lower band.
    if (frame > 60) {
      ASSERT_GT(robot_.y(), 200) << "frame " << frame;
      ASSERT_LT(robot_.y(), game::globals().G_displayBottom) << "frame " << frame;
    }
  }
  EXPECT_TRUE(robot_.isPlayerSuccess()) << "highest floor " << highest << " after " << frame
                                        << " frames";
  EXPECT_FALSE(robot_.isPlayerDead());
  EXPECT_EQ(highest, 9);
  EXPECT_EQ(data_->lastFloor, 9);
}

TEST_F(Level0Test, StandingStillOnTheBottomFloorStaysOnIt) {
  game::LevelLoad load = game::loadLevelSettings(0);
  ASSERT_TRUE(load.ok()) << load.error;
  startRun(*load.settings);
  camera_ = true;
  running_ = true;
  frames(30 * 10);  // ten seconds of running, no jump
  EXPECT_EQ(platforms_.getCurrentFloor(), 0);
  EXPECT_TRUE(robot_.isOnGround);
  EXPECT_FALSE(robot_.isPlayerDead());
  // The camera brought the robot up to 300 units above the band's bottom.
  EXPECT_LE(robot_.y(), game::globals().G_displayBottom - 300 + 1);
}

}  // namespace
}  // namespace runactors
