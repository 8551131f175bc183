// Floors: the floor-kind rule, the hole grid and its jump window, the
// static floor's pieces and pipes, the landing strip, the floor stack's
// heights and questions, and the exit door.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenes/scenarios/floor.h"
#include "scenes/scenarios/floor_conveyor.h"
#include "scenes/scenarios/floor_moving.h"
#include "scenes/scenarios/floor_static.h"
#include "scenes/scenarios/object_door.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

using game::FloorKind;
using game::FloorRow;

// --- Floor kind of a row: first rule that matches, exact tokens ---

struct KindCase {
  // The eight cell tokens of a row, left to right; cell numbers elsewhere in these tests count
  // from 1.
  FloorRow row;
  FloorKind kind;
};
class FloorKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(FloorKindTest, FirstRuleThatMatches) {
  EXPECT_EQ(game::floorKindOf(GetParam().row), GetParam().kind);
}

// The expected kinds give an order of precedence: one "s" makes a row Static whatever else it
// holds, then one of "m", "ml" or "mr" makes it Moving, even among "c" cells, and then "c", "cl"
// or "cr" makes it Conveyor. Tokens are compared whole and by case, so "sml", "cml" and "S" match
// no rule, and a row of holes alone is None.
INSTANTIATE_TEST_SUITE_P(
    Table, FloorKindTest,
    ::testing::Values(
        KindCase{{"s", "s", "s", "s", "s", "s", "s", "s"}, FloorKind::Static},
        KindCase{{"mr", "mr", "s", "h", "mr", "mr", "mr", "mr"}, FloorKind::Static},
        KindCase{{"c", "c", "c", "s", "c", "c", "h", "c"}, FloorKind::Static},
        KindCase{{"ml", "ml", "h", "ml", "ml", "ml", "ml", "ml"}, FloorKind::Moving},
        KindCase{{"m", "mr", "m", "m", "m", "m", "m", "m"}, FloorKind::Moving},
        KindCase{{"hr", "ml", "ml", "ml", "ml", "ml", "ml", "ml"}, FloorKind::Moving},
        KindCase{{"c", "m", "c", "c", "c", "c", "c", "c"}, FloorKind::Moving},
        KindCase{{"cl", "cl", "h", "cl", "cl", "cl", "cl", "cl"}, FloorKind::Conveyor},
        KindCase{{"cr", "c", "", "c", "c", "c", "c", "c"}, FloorKind::Conveyor},
        KindCase{{"sml", "h", "h", "h", "h", "h", "h", "h"}, FloorKind::None},
        KindCase{{"h", "h", "h", "h", "h", "h", "h", "h"}, FloorKind::None},
        KindCase{{"", "C", "r", "cml", "S", "", "", ""}, FloorKind::None}));

// --- Hole grid ---

struct HoleCase {
  FloorRow row;
  // Expected hole centres in screen units, left to right. Cell n has its hole at 76.8 * (n + 1),
  // so cell 1 gives 153.6 and cell 8 gives 691.2.
  std::vector<double> holes;
};
class HoleGridTest : public ::testing::TestWithParam<HoleCase> {};

TEST_P(HoleGridTest, RunsOfHCells) {
  const auto holes = game::findHoles(GetParam().row);
  // The sizes must agree before the loop, which indexes the expected list with the positions of
  // the actual one.
  ASSERT_EQ(holes.size(), GetParam().holes.size());
  for (std::size_t i = 0; i < holes.size(); ++i) EXPECT_NEAR(holes[i], GetParam().holes[i], 1e-9);
}

// Neighbouring "h" cells form one run, placed by its last cell: cells 3 and 4 give one hole at
// 76.8 * 5 = 384, and eight "h" cells give one at 691.2. One or two runs are all reported, but
// three runs keep just the first, so a row with holes in cells 1, 3 and 5 answers 153.6 alone.
INSTANTIATE_TEST_SUITE_P(
    Table, HoleGridTest,
    ::testing::Values(
        HoleCase{{"s", "s", "s", "s", "s", "s", "s", "s"}, {}},
        HoleCase{{"h", "s", "s", "s", "s", "s", "s", "s"}, {153.6}},
        HoleCase{{"s", "s", "h", "h", "s", "s", "s", "s"}, {384}},  // by its last cell
        HoleCase{{"s", "s", "s", "s", "s", "s", "s", "h"}, {691.2}},
        HoleCase{{"s", "h", "s", "s", "s", "s", "h", "s"}, {230.4, 614.4}},
        HoleCase{{"h", "s", "h", "s", "h", "s", "s", "s"}, {153.6}},  // three runs: the first
        HoleCase{{"s", "hr", "H", "s", "", "s", "s", "s"}, {}},       // only "h" opens
        HoleCase{{"h", "h", "h", "h", "h", "h", "h", "h"}, {691.2}}));

// Objects use another grid than holes: 96 units per cell, against 76.8 * (n + 1) for a hole. The
// two agree only in cell 4, where both give 384; in cell 2 an object stands at 192 while the hole
// is centred at 230.4.
TEST(ObjectGridTest, CellsAreEighthsOfTheWidth) {
  EXPECT_DOUBLE_EQ(game::objectXOfCell(1), 96);
  EXPECT_DOUBLE_EQ(game::objectXOfCell(4), 384);
  EXPECT_DOUBLE_EQ(game::objectXOfCell(8), 768);
}

// The jump window: 70 units ahead in the running direction, 30 behind,
// bounds excluded.
struct WindowCase {
  double x;
  // 1 is running right and -1 running left. With 0 the window is empty, so even a hole exactly at
  // the robot's x does not count.
  int direction;
  double hole;
  bool inWindow;
};
class JumpWindowTest : public ::testing::TestWithParam<WindowCase> {};

// Wraps the single hole in a list, since the function takes all the holes of a floor and answers
// whether one of them lies in the window.
TEST_P(JumpWindowTest, Table) {
  EXPECT_EQ(game::holeInJumpWindow({GetParam().hole}, GetParam().x, GetParam().direction),
            GetParam().inWindow);
}

// For a robot at 300 the open window is (270, 370) running right and (230, 330) running left. Each
// bound is tried from just inside and exactly on it, so a change from a strict to an inclusive
// comparison fails here.
INSTANTIATE_TEST_SUITE_P(Table, JumpWindowTest,
                         ::testing::Values(WindowCase{300, 1, 369.9, true},
                                           WindowCase{300, 1, 370, false},
                                           WindowCase{300, 1, 270.1, true},
                                           WindowCase{300, 1, 270, false},
                                           WindowCase{300, -1, 230.1, true},
                                           WindowCase{300, -1, 230, false},
                                           WindowCase{300, -1, 329.9, true},
                                           WindowCase{300, -1, 330, false},
                                           WindowCase{300, 0, 300, false}));

// No holes means no jump. In the two-hole list 100 lies outside (270, 370) and 320 inside, so the
// search must go on past a first hole that does not fit.
TEST(JumpWindowTest, EmptyListAndSecondHole) {
  EXPECT_FALSE(game::holeInJumpWindow({}, 300, 1));
  EXPECT_TRUE(game::holeInJumpWindow({100, 320}, 300, 1));
}

// --- Static floor pieces ---

struct SpanCase {
  std::vector<double> holes;
  // Left and right edges of the solid pieces, in screen units from 0 to 768; a floor has one piece
  // more than it has holes.
  std::vector<std::pair<double, double>> spans;
};
class StaticSpansTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(StaticSpansTest, GapsOf140CentredOnTheHoles) {
  const auto spans = game::staticFloorSpans(GetParam().holes);
  ASSERT_EQ(spans.size(), GetParam().spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_NEAR(spans[i].left, GetParam().spans[i].first, 1e-9);
    EXPECT_NEAR(spans[i].right, GetParam().spans[i].second, 1e-9);
  }
}

// Each hole removes 70 units on either side of its centre: 230.4 leaves pieces ending at 160.4 and
// starting again at 300.4. The outermost holes still leave a piece at the screen's edge, 83.6 wide
// for cell 1 but only 768 - 761.2 = 6.8 wide after cell 8.
INSTANTIATE_TEST_SUITE_P(
    Table, StaticSpansTest,
    ::testing::Values(SpanCase{{}, {{0, 768}}},
                      SpanCase{{230.4}, {{0, 160.4}, {300.4, 768}}},
                      SpanCase{{230.4, 614.4}, {{0, 160.4}, {300.4, 544.4}, {684.4, 768}}},
                      SpanCase{{153.6}, {{0, 83.6}, {223.6, 768}}},
                      SpanCase{{691.2}, {{0, 621.2}, {761.2, 768}}}));

int countParts(const std::vector<game::PipePart>& parts, game::PipePart::Kind kind) {
  return static_cast<int>(
      std::count_if(parts.begin(), parts.end(), [kind](const auto& p) { return p.kind == kind; }));
}

// The part positions are relative to the middle of the piece. The two ends take 32 units each, so
// 768 leaves 704 for the middle; five joints of 18 take 90 of that, and the six segments share the
// other 614, which is 102.33 each.
TEST(PipeLayoutTest, FullFloorHasSixSegmentsAndFiveJointsBetweenRunOnEnds) {
  const auto parts = game::pipeLayout(768, game::kPipeRunsOn);
  // Four parts belong to the run-on ends and eleven to the middle: six segments with five joints
  // between them.
  ASSERT_EQ(parts.size(), 4u + 11u);
  // Ends first: a 40-unit run-on segment and a joint on each side, reaching
  // 8 past the piece (-392 and 392).
  EXPECT_NEAR(parts[0].x - parts[0].width / 2, -392, 1e-9);
  EXPECT_NEAR(parts[2].x + parts[2].width / 2, 392, 1e-9);
  int middleSegments = 0;
  // The ends come first in the list, so the middle begins at index 4 and only from there on does x
  // rise from part to part. Code that walks the list must not take the whole of it as sorted.
  for (std::size_t i = 4; i < parts.size(); ++i) {
    if (parts[i].kind == game::PipePart::Segment) {
      EXPECT_NEAR(parts[i].width, 102.3333333, 1e-6);
      ++middleSegments;
    }
    if (i > 4) {
      EXPECT_GT(parts[i].x, parts[i - 1].x);  // left to right
    }
  }
  EXPECT_EQ(middleSegments, 6);
  // Two of the joints belong to the run-on ends; the other five separate the middle segments.
  EXPECT_EQ(countParts(parts, game::PipePart::Joint), 2 + 5);
  EXPECT_NEAR(parts.back().x + parts.back().width / 2, 352, 1e-9);  // L/2
}

// A piece between two holes is closed on both sides, and each closed end is a single part, so the
// middle starts at index 2. The middle is 314 - 64 = 250 long, from -125 to 125; less one joint of
// 18 it gives two segments of 116, with the joint at 0.
TEST(PipeLayoutTest, PieceOf314HasTwoSegmentsOf116AndOneJoint) {
  const auto parts = game::pipeLayout(314, game::kPipeClosed);
  EXPECT_EQ(parts[0].kind, game::PipePart::End);
  EXPECT_EQ(parts[1].kind, game::PipePart::EndMirrored);
  EXPECT_NEAR(parts[0].x, -141, 1e-9);  // -L/2 - 16
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_NEAR(parts[2].width, 116, 1e-9);
  EXPECT_NEAR(parts[2].x, -125 + 58, 1e-9);
  EXPECT_EQ(parts[3].kind, game::PipePart::Joint);
  EXPECT_NEAR(parts[3].x, -125 + 116 + 9, 1e-9);
  EXPECT_NEAR(parts[4].x, 125 - 58, 1e-9);
}

TEST(PipeLayoutTest, NarrowPieces) {
  // A hole in cell 1 leaves 83.6 units: one segment of 19.6 between the ends.
  const auto left = game::pipeLayout(83.6, game::kPipeRunsOnLeft);
  // The side that runs on takes two parts, a segment and a joint, and the closed side one, so the
  // single middle segment is at index 3. Its width is 83.6 - 64 = 19.6.
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0].kind, game::PipePart::Segment);
  EXPECT_EQ(left[2].kind, game::PipePart::EndMirrored);
  EXPECT_NEAR(left[3].width, 19.6, 1e-9);
  EXPECT_NEAR(left[3].x, 0, 1e-9);
  // After a hole in cell 8 the piece is 6.8 wide: its ends only.
  const auto right = game::pipeLayout(6.8, game::kPipeRunsOnRight);
  // The two ends already need 64 units, more than the 6.8 there are, so no middle part is added; a
  // negative middle length must not produce a segment.
  EXPECT_EQ(right.size(), 3u);
}

// --- Static floors in a run ---

class FloorRunTest : public RunFixture {};

// The row's contents ask for a door and another object, yet a floor without a hole places neither,
// and its body carries an empty collision type instead of "staticfloor".
TEST_F(FloorRunTest, FloorWithoutAHoleIsOneUntaggedPipeAndHoldsNothing) {
  auto level = makeLevel({solidRow()});
  level.contents[0] = {"d", "W", "", "", "", "", "", ""};
  startRun(level);
  auto* floor = dynamic_cast<const game::StaticFloor*>(platforms().floorAt(0));
  ASSERT_NE(floor, nullptr);
  ASSERT_EQ(floor->pieces.size(), 1u);
  EXPECT_TRUE(floor->newHoles.empty());
  EXPECT_TRUE(floor->coins.empty());
  EXPECT_EQ(world().world().collType(floor->pieces[0].body), "");
  EXPECT_NEAR(floor->pieces[0].image->x, 384, 1e-3);
  const auto bounds = floor->pieces[0].image->contentBounds();
  // The single pipe is centred at 384 and reaches 392 to each side, so it runs 8 units past both
  // edges of the 768-wide screen.
  EXPECT_NEAR(bounds.x, -8, 1e-2);
  EXPECT_NEAR(bounds.x + bounds.w, 776, 1e-2);
  EXPECT_FALSE(floor->isHole(384, 1));
}

// Holes at 230.4 and 614.4 cut the floor into three pieces. The coin's cell comes before the
// door's, yet the door is the first entry in coins; the door() helper further down relies on that
// order.
TEST_F(FloorRunTest, FloorWithAHoleTagsEveryPieceAndPlacesTheDoorFirst) {
  auto level = makeLevel({solidRow(), rowWithHoles({2, 7}), solidRow()});
  level.contents[1] = {"", "C", "", "", "", "", "d", ""};
  startRun(level);
  auto* floor = dynamic_cast<const game::StaticFloor*>(platforms().floorAt(1));
  ASSERT_NE(floor, nullptr);
  ASSERT_EQ(floor->pieces.size(), 3u);
  for (const auto& piece : floor->pieces) {
    EXPECT_EQ(world().world().collType(piece.body), "staticfloor");
  }
  EXPECT_NEAR(floor->pieces[1].image->x, (300.4 + 544.4) / 2, 1e-3);
  ASSERT_FALSE(floor->coins.empty());
  EXPECT_NE(dynamic_cast<game::ObjectDoor*>(floor->coins[0].get()), nullptr);
  // The landing strip starts as a sensor.
  EXPECT_TRUE(world().world().isSensor(floor->floorInvisible.body));
}

TEST_F(FloorRunTest, LandingStripIsSolidFor700msOfUpdates) {
  auto level = makeLevel({solidRow(), rowWithHoles({4}), solidRow()});
  startRun(level);
  auto* floor = platforms().platforms[1].get();
  auto* other = platforms().platforms[2].get();
  // Makes the strip of floor 1 solid and starts its countdown at 700 ms; the strips of the other
  // floors stay sensors.
  platforms().jumpedThrough(1, 0);
  EXPECT_TRUE(floor->floorInvisible.isSolid());
  EXPECT_FALSE(world().world().isSensor(floor->floorInvisible.body));
  EXPECT_TRUE(world().world().isSensor(other->floorInvisible.body));  // only that floor
  // The second argument is the elapsed time in milliseconds. 21 updates of 33 make 693, which
  // leaves 7 and a strip that is still solid; the 22nd takes the count past zero and turns it back
  // into a sensor.
  for (int i = 0; i < 21; ++i) platforms().update(0, 33, 0, false);
  EXPECT_DOUBLE_EQ(floor->floorInvisible.counter, 7);
  EXPECT_FALSE(world().world().isSensor(floor->floorInvisible.body));
  platforms().update(0, 33, 0, false);
  EXPECT_TRUE(world().world().isSensor(floor->floorInvisible.body));
  // A second jump restarts the count.
  platforms().jumpedThrough(1);
  platforms().update(0, 33, 0, false);
  // The update before this has brought the counter down to 667. Jumping again while the strip is
  // solid sets it back to 700 rather than adding to what is left.
  platforms().jumpedThrough(1);
  EXPECT_DOUBLE_EQ(floor->floorInvisible.counter, 700);
  // Numbers outside the stack do nothing.
  platforms().jumpedThrough(-1);
  // The stack has floors 0 to 2, so 3 is the first number past its end and -1 the last before its
  // start.
  platforms().jumpedThrough(3);
}

TEST_F(FloorRunTest, FloorsFollowTheCameraShift) {
  auto level = makeLevel({solidRow(), rowWithHoles({4}), solidRow()});
  startRun(level);
  const double y1 = platforms().platforms[1]->getY();
  // The first argument is a shift for this update, not a position: 12.5 and then -2.5 add up to a
  // stack offset of 10, and each floor moves by the same sum.
  platforms().update(12.5, 33, 0, false);
  platforms().update(-2.5, 33, 0, false);
  EXPECT_NEAR(platforms().y, 10, 1e-9);
  EXPECT_NEAR(platforms().platforms[1]->getY(), y1 + 10, 1e-3);
  world().step();  // bodies went with them
  auto* floor = dynamic_cast<const game::StaticFloor*>(platforms().floorAt(1));
  EXPECT_NEAR(world().world().position(floor->pieces[0].body)->y, y1 + 10, 1e-3);
}

// --- Floor stack ---

TEST_F(FloorRunTest, ElevenFloorsOnATallPhone) {
  // The screen has to be set before startRun, because the floors are placed from G_displayBottom
  // while the level is built.
  game::setGlobals(game::computeDisplayGlobals(1080, 1920));
  game::resetConfiguration();
  ASSERT_NEAR(game::globals().G_displayBottom, 1373.6666667, 1e-6);
  std::vector<FloorRow> rows(11, rowWithHoles({4}));
  rows.front() = rows.back() = solidRow();
  startRun(makeLevel(rows));
  ASSERT_EQ(platforms().platforms.size(), 11u);
  for (int n = 0; n < 11; ++n) {
    // The bottom floor lies 10 units above G_displayBottom, at 1363.67, and each further floor 220
    // higher. Floor 10 therefore stands at 1363.67 - 2200 = -836.33, above the top of the screen,
    // and is built all the same.
    EXPECT_NEAR(platforms().platforms[n]->getY(), 1363.6666667 - 220 * n, 1e-3) << n;
    EXPECT_EQ(platforms().platforms[n]->getFloor(), n);
  }
  EXPECT_NEAR(platforms().platforms[10]->getY(), -836.3333333, 1e-3);
  EXPECT_EQ(platforms().SpawnedN, 11);
}

TEST_F(FloorRunTest, RowThatBuildsNoFloorLeavesAGapThatKeepsItsHeight) {
  FloorRow gap = {"h", "h", "h", "h", "h", "h", "h", "h"};
  auto level = makeLevel({solidRow(), rowWithHoles({4}), gap, rowWithHoles({4}), solidRow()});
  startRun(level);
  // A row of holes alone has no floor kind, so its place in the stack stays empty and floorAt
  // answers null for it. Callers that walk the stack must check for that.
  EXPECT_EQ(platforms().floorAt(2), nullptr);
  const double bottom = game::globals().G_displayBottom - 10;
  // Floor 3 stands 3 * 220 = 660 above the bottom one, as if floor 2 existed: the height comes
  // from the row's number, not from a count of the floors built.
  EXPECT_NEAR(platforms().floorAt(3)->getY(), bottom - 660, 1e-3);

  // On floor 1 the floor above is the gap: no hole to answer.
  putRobot(384, platforms().floorAt(1)->getY() - 96);
  EXPECT_EQ(platforms().getCurrentFloor(), 1);
  // The robot stands at the x of floor 1's own hole, but the question is about the floor above,
  // and with none there the answer is false.
  EXPECT_FALSE(platforms().underHole());
  // Above floor 3, the walk passes over the gap.
  putRobot(384, platforms().floorAt(3)->getY() - 96);
  EXPECT_EQ(platforms().getCurrentFloor(), 3);
}

TEST_F(FloorRunTest, CurrentFloorAndTheHoleAbove) {
  std::vector<FloorRow> rows(6, rowWithHoles({4}));  // holes centred at 384
  rows.front() = rows.back() = solidRow();
  startRun(makeLevel(rows));
  EXPECT_EQ(platforms().getCurrentFloor(), 0);  // on the bottom floor
  putRobot(384 - 60, platforms().floorAt(0)->getY() - 96);
  EXPECT_TRUE(platforms().underHole());  // 384 is 60 ahead of a robot running right
  robot().goLeft();
  // After the turn the same hole lies 60 units behind the robot, beyond the 30 that the jump
  // window allows on that side.
  EXPECT_FALSE(platforms().underHole());

  putRobot(384, platforms().floorAt(3)->getY() - 96);
  EXPECT_EQ(platforms().getCurrentFloor(), 3);
  // In mid-jump, feet just above floor 4's line.
  putRobot(384, platforms().floorAt(4)->getY() - 70.5);
  // The current floor changes where the robot's y is about 70 units above a floor's line: at 70.5
  // the robot already counts as on floor 4, at 69.9 still on floor 3. A standing robot is 96
  // above, well clear of that border.
  EXPECT_EQ(platforms().getCurrentFloor(), 4);
  putRobot(384, platforms().floorAt(4)->getY() - 69.9);
  EXPECT_EQ(platforms().getCurrentFloor(), 3);
  // On the top floor nothing lies above.
  putRobot(384, platforms().floorAt(5)->getY() - 96);
  EXPECT_EQ(platforms().getCurrentFloor(), 5);
  EXPECT_FALSE(platforms().underHole());
  EXPECT_TRUE(platforms().canJump());
}

TEST_F(FloorRunTest, EveryKindIsBuiltAndOnlyTheStaticFloorPlacesDoors) {
  auto level = makeLevel({solidRow(), rowOf("ml", {3}), rowOf("cr", {3}), rowWithHoles({3}),
                          solidRow()});
  // The three middle floors get the same door and coin, so a difference in what they place can
  // come only from their kind.
  for (int row : {1, 2, 3}) level.contents[row] = {"d", "C", "", "", "", "", "", ""};
  startRun(level);
  EXPECT_NE(dynamic_cast<const game::MovingFloor*>(platforms().floorAt(1)), nullptr);
  EXPECT_NE(dynamic_cast<const game::ConveyorFloor*>(platforms().floorAt(2)), nullptr);
  EXPECT_NE(dynamic_cast<const game::StaticFloor*>(platforms().floorAt(3)), nullptr);
  for (int n : {1, 2, 3}) {
    const auto& coins = platforms().floorAt(n)->coins;
    const bool hasDoor = std::any_of(coins.begin(), coins.end(), [](const auto& o) {
      // collType() returns a C string; wrapping it in std::string makes the comparison one of text
      // and not of addresses.
      return std::string(o->collType()) == "door";
    });
    EXPECT_EQ(hasDoor, n == 3) << n;
    // The coin is expected last on each floor, which also shows that leaving out the door does not
    // drop the objects after it.
    EXPECT_EQ(coins.back()->collType(), std::string("coin")) << n;
  }
}

// --- Exit door ---

class DoorTest : public RunFixture {
 protected:
  // A level whose floor 1 holds a door in `cell`.
  game::LevelSettings doorLevel(int cell, int keys = 0) {
    auto level = makeLevel({solidRow(), rowWithHoles({4}), solidRow()});
    // Cells are numbered from 1 while the contents are indexed from 0. The hole is centred at 384,
    // so the tests put the door in cells 2, 3, 5 and 6, never in cell 4, which would hang over the
    // gap.
    level.contents[1][cell - 1] = "d";
    level.numberKeys = keys;
    return level;
  }
  game::ObjectDoor* door() {
    // Relies on the door being the first object of its floor. at() throws if the floor placed
    // nothing, and the cast gives null if the first object is something else.
    return dynamic_cast<game::ObjectDoor*>(platforms().platforms[1]->coins.at(0).get());
  }
};

struct LightCase {
  int cell;
  double lightX;
  bool mirrored;
};
// DoorTest already brings the gtest base class, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class DoorLightTest : public DoorTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(DoorLightTest, LightsFaceTheRoom) {
  startRun(doorLevel(GetParam().cell));
  auto* d = door();
  ASSERT_NE(d, nullptr);
  // The light's position is converted to screen coordinates, because the expected values are
  // measured on the screen and not within the door's own group.
  EXPECT_NEAR(d->closedLight->localToContent({0, 0}).x, GetParam().lightX, 1e-3);
  EXPECT_NEAR(d->openLight->localToContent({0, 0}).x, GetParam().lightX, 1e-3);
  EXPECT_EQ(d->obstacleImage3->xScale < 0, GetParam().mirrored);
  EXPECT_FLOAT_EQ(d->obstacleImage1->xScale, 1);
}

// The lights hang 130 units from the door, towards the middle of the screen. A door in cell 2
// stands at 192 and has them at 322, with obstacleImage3 mirrored; one in cell 6 stands at 576 and
// has them at 446, unmirrored.
INSTANTIATE_TEST_SUITE_P(Table, DoorLightTest,
                         ::testing::Values(LightCase{2, 322, true}, LightCase{3, 418, true},
                                           LightCase{5, 350, false}, LightCase{6, 446, false}));

TEST_F(DoorTest, OpensOnTheLastNeededKeyAndStandsOnItsFloor) {
  startRun(doorLevel(6, 2));
  auto* d = door();
  const double floorY = platforms().platforms[1]->getY();
  // The scene's still frame before the level shows has given the door its
  // first update: the leaves stand 10 units above where they were built.
  EXPECT_NEAR(d->obstacleImage1->y, floorY - 120, 1e-3);
  EXPECT_FALSE(d->obstacleImage1->isVisible);
  EXPECT_TRUE(d->obstacleImage2->isVisible);

  platforms().update(0, 33, 0, false);
  // A second update with no shift leaves the leaf where it was: the 10-unit lift happens once and
  // must not add up from update to update.
  EXPECT_NEAR(d->obstacleImage1->y, floorY - 120, 1e-3);
  EXPECT_NEAR(d->obstacleImage3->y, floorY - 130, 1e-3);
  EXPECT_FALSE(d->isOpen());
  EXPECT_FALSE(d->obstacleImage1->isVisible);
  EXPECT_TRUE(d->closedLight->isVisible);

  robot().powerUpKeyPill();
  // Collecting a key only changes the robot's count; the door compares it with the need in its own
  // update, so an update has to follow each key before the door is asked.
  platforms().update(0, 33, 0, false);
  EXPECT_FALSE(d->isOpen());
  robot().powerUpKeyPill();
  platforms().update(0, 33, 0, false);
  EXPECT_TRUE(d->isOpen());
  EXPECT_TRUE(d->obstacleImage1->isVisible);
  EXPECT_FALSE(d->obstacleImage2->isVisible);
  EXPECT_TRUE(d->openLight->isVisible);
  EXPECT_FALSE(d->closedLight->isVisible);
  EXPECT_EQ(world().world().collType(d->body()), "door");
  world().step();
  EXPECT_NEAR(world().world().position(d->body())->y, floorY - 120, 1e-3);
}

struct OpenCase {
  int keysNeeded, keysCollected, enemiesNeeded, enemiesDefeated;
  bool open;
};
class DoorOpenTest : public DoorTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DoorOpenTest, OpenExactlyWhileKeysAndEnemiesAreEnough) {
  startRun(doorLevel(3));
  const OpenCase& c = GetParam();
  // The counters are overwritten after startRun, which sets them up from the level, and before the
  // update in which the door reads them.
  robot().keysNeeded = c.keysNeeded;
  robot().keysCollected = c.keysCollected;
  robot().enemiesNeeded = c.enemiesNeeded;
  robot().enemiesDefeated = c.enemiesDefeated;
  platforms().update(0, 33, 0, false);
  auto* d = door();
  EXPECT_EQ(d->isOpen(), c.open);
  EXPECT_EQ(d->obstacleImage1->isVisible, c.open);
  EXPECT_EQ(d->openLight->isVisible, c.open);
  EXPECT_EQ(d->obstacleImage2->isVisible, !c.open);
  EXPECT_EQ(d->closedLight->isVisible, !c.open);
}

// Both conditions must hold, and each is met by at least the number needed: three keys for two
// still open the door. The rows {1, 1, 2, 1} and {1, 0, 2, 2} each meet one condition and miss the
// other, so the door stays closed.
INSTANTIATE_TEST_SUITE_P(Table, DoorOpenTest,
                         ::testing::Values(OpenCase{0, 0, 0, 0, true}, OpenCase{1, 0, 0, 0, false},
                                           OpenCase{1, 1, 0, 0, true}, OpenCase{2, 1, 0, 0, false},
                                           OpenCase{2, 3, 0, 0, true}, OpenCase{0, 0, 1, 0, false},
                                           OpenCase{0, 0, 1, 1, true}, OpenCase{1, 1, 2, 1, false},
                                           OpenCase{1, 0, 2, 2, false}, OpenCase{3, 3, 2, 2, true}));

// The level asks to clear its one enemy: the door opens at the first update
// after a powered-up robot has destroyed it.
TEST_F(DoorTest, OpensOnceTheLevelsEnemiesAreDefeated) {
  // The hole sits in cell 8 so that the floor is unbroken from 0 to 621.2 and the robot, starting
  // at 300, can run right to the enemy's cell without falling.
  auto level = makeLevel({solidRow(), rowWithHoles({8}), solidRow()});
  level.contents[1] = {"", "d", "", "", "EL", "", "", ""};
  level.clearEnemiesToOpenDoor = true;
  startRun(level);
  EXPECT_EQ(robot().enemiesNeeded, 1);
  play();
  EXPECT_FALSE(door()->isOpen());
  putRobot(300, platforms().floorAt(1)->getY() - 96);
  robot().goRight();
  robot().powerUpPowerPill();
  // The limit of 40 frames ends the loop if the enemy is never hit, and the ASSERT after it then
  // reports that. The check inside also covers the very frame of the defeat, in which the door
  // must still look closed.
  for (int f = 0; f < 40 && robot().enemiesDefeated == 0; ++f) {
    frames(1);
    EXPECT_FALSE(door()->obstacleImage1->isVisible);
  }
  ASSERT_EQ(robot().enemiesDefeated, 1);
  frames(1);
  EXPECT_TRUE(door()->isOpen());
  EXPECT_TRUE(door()->obstacleImage1->isVisible);
}

// With no enemies in the level the need is 0, and 0 defeated is enough. No keys are asked for
// either, so one update opens the door, even with no time passing.
TEST_F(DoorTest, LevelThatClearsEnemiesWithoutAnyIsOpenFromTheStart) {
  auto level = doorLevel(2);
  level.clearEnemiesToOpenDoor = true;
  startRun(level);
  platforms().update(0, 0, 0, false);
  EXPECT_EQ(robot().enemiesNeeded, 0);
  EXPECT_TRUE(door()->isOpen());
}

TEST_F(DoorTest, RobotRunsThroughAClosedDoorAndWinsAtTheOpenOne) {
  startRun(doorLevel(6, 1));
  play();
  const double floorY = platforms().platforms[1]->getY();
  // The hole at 384 ends at 454, so 470 is just on the right-hand piece, with the door ahead at
  // 576.
  putRobot(470, floorY - 96);  // on the piece right of the hole
  frames(20);  // past the door at 576
  EXPECT_FALSE(robot().isPlayerSuccess());
  // The closed door neither stops the robot nor ends the run: it has to be more than 30 units past
  // the door's centre by now.
  EXPECT_GT(robot().x(), 576 + 30);
  EXPECT_EQ(platforms().getCurrentFloor(), 1);

  robot().powerUpKeyPill();
  // Puts the robot back to the left of the door at its present height, so that the second run
  // differs from the first only in the key.
  putRobot(470, robot().y());
  frames(20);
  EXPECT_TRUE(robot().isPlayerSuccess());
  // The open door's box stops the robot at its side in the frame it wins.
  EXPECT_GT(robot().x(), 576 - 40);
  EXPECT_LT(robot().x(), 576);
}

}  // namespace
}  // namespace runactors
