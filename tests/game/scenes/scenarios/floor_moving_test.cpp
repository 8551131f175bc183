// The moving floor: which tape segments a hole hides (one and two holes,
// across the screen seam), the gap that leaves, the holes of a row, the
// direction rule with a scripted random source, the travel and its wrap,
// and the floor in a run: hidden segments are sensors, the holes stand
// still while the game is paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes/scenarios/floor_moving.h"
#include "support/actors_fixture.h"
#include "support/scripted_random.h"

namespace runactors {
namespace {

using runtest::ScriptedRange;

std::vector<double> hiddenSegments(const std::vector<double>& holes) {
  std::vector<double> out;
  for (int i = 1; i <= game::kTapeSegments; ++i) {
    const double x = game::tapeSegmentX(i);
    if (game::tapeSegmentHidden(x, holes)) out.push_back(x);
  }
  return out;
}

// The width of the screen that the shown segments leave uncovered (the
// gaps, summed; a gap across the seam shows as its two ends). Segments are
// drawn where they stand: the ones at -45 and 810 lie off the screen.
double uncoveredWidth(const std::vector<double>& holes) {
  constexpr int kSamples = 768 * 20;  // 0.05 units each
  int uncovered = 0;
  for (int k = 0; k < kSamples; ++k) {
    const double x = (k + 0.5) * 768.0 / kSamples;
    bool covered = false;
    for (int i = 1; i <= game::kTapeSegments && !covered; ++i) {
      const double c = game::tapeSegmentX(i);
      if (game::tapeSegmentHidden(c, holes)) continue;
      if (std::abs(x - c) <= game::kTapeWidth / 2) covered = true;
    }
    uncovered += covered ? 0 : 1;
  }
  return uncovered * 768.0 / kSamples;
}

struct HideCase {
  const char* name;
  std::vector<double> holes;
  std::vector<double> hidden;
  double gap;  // uncovered width of the screen
};
class TapeHidingTest : public ::testing::TestWithParam<HideCase> {};

TEST_P(TapeHidingTest, SegmentsWithin84OfAHole) {
  const HideCase& c = GetParam();
  EXPECT_EQ(hiddenSegments(c.holes), c.hidden);
  EXPECT_NEAR(uncoveredWidth(c.holes), c.gap, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TapeHidingTest,
    ::testing::Values(
        // Away from the seam: four or three segments, a gap of 172 or 127.
        HideCase{"four", {384}, {315, 360, 405, 450}, 172},
        HideCase{"three", {400}, {360, 405, 450}, 127},
        // 84 itself is not near: the segment at 45 stays for a hole at 129.
        HideCase{"boundary", {129}, {90, 135, 180}, 127},
        HideCase{"justInside", {128.9}, {45, 90, 135, 180}, 172},
        // Across the seam the tape's overlapping ends hide more: 130 or 175.
        HideCase{"atZero", {0}, {-45, 0, 45, 720, 765, 810}, 130},
        HideCase{"at768", {768}, {-45, 0, 45, 720, 765, 810}, 130},
        HideCase{"nearSeam", {30}, {-45, 0, 45, 90, 720, 765, 810}, 175},
        HideCase{"twoHoles", {200, 600}, {135, 180, 225, 270, 540, 585, 630, 675}, 344},
        // Two holes over each other hide what one does.
        HideCase{"overEachOther", {400, 402}, {360, 405, 450}, 127}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TapeLayout, TwentySegmentsFromMinus45To810) {
  EXPECT_DOUBLE_EQ(game::tapeSegmentX(1), -45);
  EXPECT_DOUBLE_EQ(game::tapeSegmentX(2), 0);
  EXPECT_DOUBLE_EQ(game::tapeSegmentX(20), 810);
}

struct RowHolesCase {
  game::FloorRow row;
  std::vector<double> holes;
};
class MovingHolesTest : public ::testing::TestWithParam<RowHolesCase> {};

TEST_P(MovingHolesTest, AlwaysAtLeastOne) {
  EXPECT_EQ(game::movingHoles(GetParam().row), GetParam().holes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MovingHolesTest,
    ::testing::Values(RowHolesCase{rowOf("ml", {3}), {307.2}},
                      RowHolesCase{rowOf("mr", {2, 6}), {230.4, 537.6}},
                      RowHolesCase{rowOf("m", {1, 4, 7}), {153.6}},  // three runs: the first
                      RowHolesCase{rowOf("ml"), {0}},                // no run: the left edge
                      // A misspelt hole cell ("hr") is floor: one hole at 0.
                      RowHolesCase{{"mr", "hr", "mr", "mr", "mr", "mr", "mr", "mr"}, {0}}));

// --- The direction rule, with the draws scripted ---

struct SpeedCase {
  const char* name;
  game::FloorRow row;
  std::size_t holes;
  std::vector<int> draws;
  std::vector<double> speeds;
  std::vector<std::pair<int, int>> asked;
};
class HoleSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(HoleSpeedTest, MarkersOrOneDrawPerHole) {
  const SpeedCase& c = GetParam();
  ScriptedRange script(c.draws);
  EXPECT_EQ(game::movingHoleSpeeds(c.row, c.holes, script.source()), c.speeds);
  EXPECT_EQ(script.asked(), c.asked);
}

const std::pair<int, int> kSpeedDraw{50, 100};
const std::pair<int, int> kDirectionDraw{-1, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, HoleSpeedTest,
    ::testing::Values(
        SpeedCase{"right", rowOf("mr", {3}), 1, {73}, {73}, {kSpeedDraw}},
        SpeedCase{"leftBothHoles", rowOf("ml", {2, 6}), 2, {60, 99}, {-60, -99},
                  {kSpeedDraw, kSpeedDraw}},
        // "ml" in cell 2 and "mr" in cell 6: the last marker wins.
        SpeedCase{"lastMarkerWins",
                  {"m", "ml", "h", "m", "m", "mr", "m", "m"}, 1, {50}, {50}, {kSpeedDraw}},
        SpeedCase{"lastMarkerWinsLeft",
                  {"mr", "m", "h", "m", "m", "ml", "m", "m"}, 1, {100}, {-100}, {kSpeedDraw}},
        // No marker: each hole draws its own direction after its speed;
        // only 1 means left.
        SpeedCase{"randomEach", rowOf("m", {2, 6}), 2, {80, 1, 55, 0}, {-80, 55},
                  {kSpeedDraw, kDirectionDraw, kSpeedDraw, kDirectionDraw}},
        SpeedCase{"minusOneIsRight", rowOf("m", {4}), 1, {50, -1}, {50},
                  {kSpeedDraw, kDirectionDraw}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoleSpeedTest, UnmarkedHolesGoLeftOneTimeInThree) {
  game::gameRandom().seed(runtest::kSeed);
  int left = 0;
  constexpr int kBuilds = 3000;
  for (int i = 0; i < kBuilds; ++i) {
    const auto speeds = game::movingHoleSpeeds(rowOf("m", {4}), 1, game::gameRange());
    ASSERT_EQ(speeds.size(), 1u);
    ASSERT_GE(std::abs(speeds[0]), 50);
    ASSERT_LE(std::abs(speeds[0]), 100);
    left += speeds[0] < 0;
  }
  EXPECT_NEAR(left / double(kBuilds), 1.0 / 3, 0.03);
}

struct TravelCase {
  double x, speed, dt, expected;
};
class HoleTravelTest : public ::testing::TestWithParam<TravelCase> {};

TEST_P(HoleTravelTest, WrapsIntoTheScreen) {
  const TravelCase& c = GetParam();
  EXPECT_NEAR(game::travelHole(c.x, c.speed, c.dt), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, HoleTravelTest,
                         ::testing::Values(TravelCase{700, 60, 1200, 4},  // 772 - 768
                                           TravelCase{10, -50, 400, 758},
                                           TravelCase{384, 100, 0, 384},
                                           TravelCase{760, 100, 80, 768},  // 768 stays
                                           // A long step still lands on the screen.
                                           TravelCase{100, 100, 30000, 28}));

TEST(HoleTravelTest, OnceAroundIn768sOverTheSpeed) {
  for (double speed : {100.0, 50.0}) {
    double x = 100;
    const int frames = static_cast<int>(std::lround(768 / speed * 30));  // 230 or 461
    for (int i = 0; i < frames; ++i) x = game::travelHole(x, speed, 1000.0 / 30);
    EXPECT_NEAR(x, 100 + (frames / 30.0 * speed - 768), 1e-6) << speed;
  }
}

// --- In a run ---

class MovingRunTest : public RunFixture {
 protected:
  const game::MovingFloor& enterMovingLevel(const game::FloorRow& row) {
    startRun(makeLevel({solidRow(), row, solidRow()}));
    const auto* floor = dynamic_cast<const game::MovingFloor*>(platforms().floorAt(1));
    EXPECT_NE(floor, nullptr);
    return *floor;
  }
  // Hidden segments are invisible sensors, shown ones solid and drawn.
  void expectSegmentsMatchHoles(const game::MovingFloor& floor) {
    for (const auto& segment : floor.segments) {
      const bool hidden = game::tapeSegmentHidden(segment.x, floor.newHoles);
      EXPECT_EQ(segment.hidden, hidden) << segment.x;
      EXPECT_EQ(world().world().isSensor(segment.body), hidden) << segment.x;
      EXPECT_FLOAT_EQ(segment.image->alpha, hidden ? 0 : 1) << segment.x;
    }
  }
};

TEST_F(MovingRunTest, BuiltWithTheSegmentsByTheHoleHidden) {
  const game::MovingFloor& floor = enterMovingLevel(rowOf("mr", {4}));
  ASSERT_EQ(floor.newHoles.size(), 1u);
  EXPECT_DOUBLE_EQ(floor.newHoles[0], 384);  // the scene's still frame has dt 0
  ASSERT_EQ(floor.newHolesSpeed.size(), 1u);
  EXPECT_GE(floor.newHolesSpeed[0], 50);
  EXPECT_LE(floor.newHolesSpeed[0], 100);
  const double line = game::globals().G_displayBottom - 10 - 220;
  EXPECT_NEAR(floor.getY(), line, 1e-3);
  for (const auto& segment : floor.segments) {
    EXPECT_EQ(world().world().collType(segment.body), "movingfloor");
    EXPECT_NEAR(segment.image->y, line, 1e-3);
  }
  expectSegmentsMatchHoles(floor);
  EXPECT_NEAR(floor.floorInvisible.object->y, line - 15, 1e-3);
  EXPECT_TRUE(world().world().isSensor(floor.floorInvisible.body));
  EXPECT_FALSE(floor.floorInvisible.object->isVisible);
}

TEST_F(MovingRunTest, HolesTravelWhileRunningAndStandStillWhilePaused) {
  const game::MovingFloor& floor = enterMovingLevel(rowOf("m", {2, 6}));
  ASSERT_EQ(floor.newHoles.size(), 2u);
  const std::vector<double> speeds = floor.newHolesSpeed;
  play();
  const std::vector<double> start = floor.newHoles;
  frames(45);  // 1.5 s
  for (std::size_t i = 0; i < 2; ++i) {
    double travelled = floor.newHoles[i] - start[i];
    if (travelled > 384) travelled -= 768;
    if (travelled < -384) travelled += 768;
    EXPECT_NEAR(travelled, speeds[i] * 1.5, 1e-6) << i;
  }
  expectSegmentsMatchHoles(floor);

  scene()->setPaused(true);
  const std::vector<double> paused = floor.newHoles;
  frames(30);
  EXPECT_EQ(floor.newHoles, paused);
}

TEST_F(MovingRunTest, PlacesObjectsButNeverTheDoor) {
  auto level = makeLevel({solidRow(), rowOf("ml"), solidRow()});
  level.contents[1] = {"d", "C", "k", "", "", "", "", ""};
  startRun(level);
  const auto& coins = platforms().floorAt(1)->coins;
  ASSERT_EQ(coins.size(), 2u);
  EXPECT_STREQ(coins[0]->collType(), "coin");
  EXPECT_STREQ(coins[1]->collType(), "key");
}

// A robot standing on the tape falls through when the gap passes under it.
TEST_F(MovingRunTest, GapPassingUnderTheRobotDropsItToTheFloorBelow) {
  const game::MovingFloor& floor = enterMovingLevel(rowOf("mr", {2}));
  play();
  // On the tape ahead of the hole, running left into the gap's path.
  putRobot(600, floor.getY() - 88.5);
  robot().goLeft();
  int frame = 0;
  while (platforms().getCurrentFloor() == 1 && frame < 150) {
    frames(1);
    ++frame;
  }
  EXPECT_LT(frame, 150);
  frames(30);
  EXPECT_EQ(platforms().getCurrentFloor(), 0);
  EXPECT_NEAR(platforms().floorAt(0)->getY() - robot().y(), 96, 1);
}

}  // namespace
}  // namespace runactors
