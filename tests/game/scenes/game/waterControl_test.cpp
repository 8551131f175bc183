// The water's run core: off in a level without water, the 3 s wait, the
// rise only while the robot is in the lower half, three times as fast once
// the robot is dead, frozen frames, and the drowning level.
#include <gtest/gtest.h>

#include "config.h"
#include "support/scene_fixture.h"

namespace {

using game::waterControl;

class Water : public runtest::RunFixture {
 protected:
  engine::Ref<engine::Group> view() { return rt().stage().emplace<engine::Group>(); }
  void frames(int n, bool frozen = false, bool dead = false) {
    for (int i = 0; i < n; ++i) waterControl().update(0, game::config::content().frameMs(), frozen, dead);
  }
  double robotY = 1000;
};

constexpr double kStartLevel = 1657;  // water line 1507 + 150

TEST_F(Water, LevelWithoutWaterStaysBelowTheCanvas) {
  game::LevelSettings dry;
  waterControl().robotY = [this] { return std::optional<double>(robotY); };
  waterControl().resetWater(view(), &dry);
  frames(600);
  EXPECT_DOUBLE_EQ(waterControl().getWaterLevel(), kStartLevel);
  EXPECT_EQ(waterControl().totalTime, 0);
}

TEST_F(Water, WaitsThenRisesWhileTheRobotIsLow) {
  game::LevelSettings wet;
  wet.hasWater = true;
  waterControl().robotY = [this] { return std::optional<double>(robotY); };
  waterControl().resetWater(view(), &wet);
  frames(90);  // 3 s: not yet past the wait
  EXPECT_DOUBLE_EQ(waterControl().getWaterLevel(), kStartLevel);
  frames(30);  // 1 s more, every frame past the wait
  EXPECT_NEAR(waterControl().getWaterLevel(), kStartLevel - 25.0, 1e-3);
  const double before = waterControl().getWaterLevel();
  robotY = 691;  // on the midline: no rise
  frames(30);
  EXPECT_DOUBLE_EQ(waterControl().getWaterLevel(), before);
  robotY = 1000;
  frames(30, /*frozen=*/true);
  EXPECT_DOUBLE_EQ(waterControl().getWaterLevel(), before);
  frames(30, false, /*dead=*/true);
  EXPECT_NEAR(waterControl().getWaterLevel(), before - 75, 1e-3);
}

TEST_F(Water, AResetWithoutSettingsSwitchesItOff) {
  game::LevelSettings wet;
  wet.hasWater = true;
  waterControl().resetWater(view(), &wet);
  EXPECT_TRUE(waterControl().useWaterInLevel);
  waterControl().resetWater(view());
  EXPECT_FALSE(waterControl().useWaterInLevel);
  EXPECT_DOUBLE_EQ(waterControl().getWaterLevel(), kStartLevel);
}

}  // namespace
