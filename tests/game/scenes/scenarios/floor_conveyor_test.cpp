// The conveyor floor: the pieces around 100-unit gaps, the belt images of
// each end type, the belt speed's direction rule with a scripted random
// source, and the floor in a run: tagged pieces tell their speed, a floor
// without a hole carries nothing, the cogs turn with the belt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scenes/scenarios/floor_conveyor.h"
#include "support/actors_fixture.h"
#include "support/scripted_random.h"

namespace runactors {
namespace {

using game::BeltPart;
using runtest::ScriptedRange;

// One floor row with the pieces expected from it. spans holds left and right edges, and endTypes
// runs parallel to it, one value for each piece.
struct SpanCase {
  const char* name;
  game::FloorRow row;
  std::vector<std::pair<double, double>> spans;
  std::vector<int> endTypes;
};
class ConveyorSpansTest : public ::testing::TestWithParam<SpanCase> {};

// Follows a row through both steps: findHoles reads the holes from the row, and conveyorSpans
// turns them into the pieces between the gaps, listed from left to right.
TEST_P(ConveyorSpansTest, GapsOf100CentredOnTheHoles) {
  const SpanCase& c = GetParam();
  const auto spans = game::conveyorSpans(game::findHoles(c.row));
  ASSERT_EQ(spans.size(), c.spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Compared with a tolerance, since edges such as 257.2 have no exact binary value.
    EXPECT_NEAR(spans[i].left, c.spans[i].first, 1e-9) << i;
    EXPECT_NEAR(spans[i].right, c.spans[i].second, 1e-9) << i;
    EXPECT_EQ(spans[i].endType, c.endTypes[i]) << i;
  }
}

// A hole in cell n is centred at (n + 1) * 76.8: cell 3 gives 307.2, and 50 to each side gives the
// gap 257.2 to 357.2. End type -1 has its hole on the right, 1 on the left, 0 on both sides and 2
// on neither. For holes in cells 1, 3 and 5 only the gap around cell 1 is expected.
INSTANTIATE_TEST_SUITE_P(
    Table, ConveyorSpansTest,
    ::testing::Values(
        SpanCase{"cell3", rowOf("cl", {3}), {{0, 257.2}, {357.2, 768}}, {-1, 1}},
        SpanCase{"cell4", rowOf("cr", {4}), {{0, 334}, {434, 768}}, {-1, 1}},
        SpanCase{"cells2and6", rowOf("c", {2, 6}), {{0, 180.4}, {280.4, 487.6}, {587.6, 768}},
                 {-1, 0, 1}},
        SpanCase{"cell8", rowOf("c", {8}), {{0, 691.2 - 50}, {741.2, 768}}, {-1, 1}},
        SpanCase{"threeRuns", rowOf("c", {1, 3, 5}), {{0, 103.6}, {203.6, 768}}, {-1, 1}},
        SpanCase{"noHole", rowOf("c"), {{0, 768}}, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

int count(const std::vector<BeltPart>& parts, BeltPart::Kind kind) {
  return static_cast<int>(
      std::count_if(parts.begin(), parts.end(), [kind](const auto& p) { return p.kind == kind; }));
}
// Gives the first part of the kind in list order, or null if there is none. The pointer refers
// into the vector passed in, so that vector has to outlive it.
const BeltPart* find(const std::vector<BeltPart>& parts, BeltPart::Kind kind) {
  for (const auto& p : parts) {
    if (p.kind == kind) return &p;
  }
  return nullptr;
}

// Expected layout for one end type at the fixed piece width of 334. The positions are relative to
// the centre of the piece.
struct LayoutCase {
  int endType;
  int cogs, lowerEnds, upperEnds;
  double lowerX, lowerWidth, upperWidth;
};
class BeltLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BeltLayoutTest, EndsAndCogsWhereTheBeltFacesAHole) {
  const LayoutCase& c = GetParam();
  // L is the width less 32 at either end, so the belt's ends lie 135 from the centre.
  const double w = 334;  // L = 270
  const auto parts = game::beltLayout(w, c.endType);
  EXPECT_EQ(count(parts, BeltPart::Cog), c.cogs);
  // Plain and mirrored images are added up because the side of the hole decides which of them a
  // piece uses.
  EXPECT_EQ(count(parts, BeltPart::LowerEnd) + count(parts, BeltPart::LowerEndMirrored),
            c.lowerEnds);
  EXPECT_EQ(count(parts, BeltPart::UpperEnd) + count(parts, BeltPart::UpperEndMirrored),
            c.upperEnds);
  // The order of the list matters as well as its contents: the lower belt has to come first and
  // the upper belt last.
  ASSERT_EQ(parts.front().kind, BeltPart::LowerBelt);
  EXPECT_DOUBLE_EQ(parts.front().x, c.lowerX);
  EXPECT_DOUBLE_EQ(parts.front().width, c.lowerWidth);
  EXPECT_DOUBLE_EQ(parts.front().height, 29);
  ASSERT_EQ(parts.back().kind, BeltPart::UpperBelt);  // drawn over everything
  EXPECT_DOUBLE_EQ(parts.back().x, c.lowerX);
  EXPECT_DOUBLE_EQ(parts.back().y, -18);
  EXPECT_DOUBLE_EQ(parts.back().width, c.upperWidth);
}

// For type -1 the lower belt, 302 wide around -16, runs from the piece's edge at -167 to 135 and
// so falls short only towards the hole. Type 1 mirrors that. Type 0 falls short on both sides and
// gets 270 around 0.
INSTANTIATE_TEST_SUITE_P(Table, BeltLayoutTest,
                         ::testing::Values(LayoutCase{-1, 1, 1, 1, -16, 302, 310},
                                           LayoutCase{1, 1, 1, 1, 16, 302, 310},
                                           LayoutCase{0, 2, 2, 2, 0, 270, 280},
                                           LayoutCase{2, 0, 0, 0, 0, 302, 310}));

TEST(BeltLayoutTest, ImagesStopShortOfAHoleSoItShows140Wide) {
  // Hole at 384: pieces 0 to 334 (centre 167) and 434 to 768 (centre 601).
  const auto left = game::beltLayout(334, game::kPieceLeftOfHole);
  const auto right = game::beltLayout(334, game::kPieceRightOfHole);
  // From the left piece's end image facing the hole to the right piece's.
  const auto gap = [&](BeltPart::Kind leftEnd, BeltPart::Kind rightEnd) {
    // Adding a piece's centre turns its local x into a floor position; the gap is then the right
    // image's left edge minus the left image's right edge. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value. If an image is missing, the 0.0 returned fails the
    // comparison below as well.
    const BeltPart* l = find(left, leftEnd);
    const BeltPart* r = find(right, rightEnd);
    EXPECT_TRUE(l && r);
    return l && r ? (601 + r->x - r->width / 2) - (167 + l->x + l->width / 2) : 0.0;
  };
  // The pieces are 100 apart, so the lower end images together stop 40 short of their pieces'
  // edges, and the upper ones 39.
  EXPECT_NEAR(gap(BeltPart::LowerEndMirrored, BeltPart::LowerEnd), 140, 1e-9);
  EXPECT_NEAR(gap(BeltPart::UpperEnd, BeltPart::UpperEndMirrored), 139, 1e-9);
  // The cogs sit at the belt's end, 7 above the centre.
  const BeltPart* cog = find(left, BeltPart::Cog);
  ASSERT_NE(cog, nullptr);
  EXPECT_DOUBLE_EQ(cog->x, 135 + 2);
  EXPECT_DOUBLE_EQ(cog->y, -7);
}

TEST(BeltLayoutTest, NarrowPieceDropsImagesWithoutWidth) {
  // After a hole in cell 8 the right piece is 26.8 wide: its lower belt
  // would be -5.2 wide and is left out; nothing has a width of 0 or less.
  const auto parts = game::beltLayout(26.8, game::kPieceRightOfHole);
  EXPECT_EQ(count(parts, BeltPart::LowerBelt), 0);
  for (const auto& p : parts) EXPECT_GT(p.width, 0);
}

// --- Belt speed ---

struct BeltSpeedCase {
  const char* name;
  game::FloorRow row;
  std::vector<int> draws;
  double speed;
  std::size_t drawsUsed;
};
class BeltSpeedTest : public ::testing::TestWithParam<BeltSpeedCase> {};

// The first draw gives the size of the speed. A "cl" or "cr" marker settles the direction; only a
// row without markers takes a second draw for it.
TEST_P(BeltSpeedTest, MarkersOrADraw) {
  const BeltSpeedCase& c = GetParam();
  ScriptedRange script(c.draws);
  EXPECT_DOUBLE_EQ(game::conveyorSpeed(c.row, script.source()), c.speed);
  EXPECT_EQ(script.used(), c.drawsUsed);
  // Pins the range of the first request only, the one for the size.
  EXPECT_EQ(script.asked().front(), (std::pair<int, int>{50, 100}));
}

// In the unmarked rows a second draw of 1 means left, while 0 and -1 both mean right. In
// lastMarkerWins "cl" comes before "cr", so the belt runs right and no direction is drawn.
INSTANTIATE_TEST_SUITE_P(
    Table, BeltSpeedTest,
    ::testing::Values(BeltSpeedCase{"left", rowOf("cl", {3}), {77}, -77, 1},
                      BeltSpeedCase{"right", rowOf("cr", {3}), {50}, 50, 1},
                      BeltSpeedCase{"lastMarkerWins",
                                    {"c", "cl", "h", "c", "c", "cr", "c", "c"}, {64}, 64, 1},
                      BeltSpeedCase{"drawnLeft", rowOf("c", {3}), {90, 1}, -90, 2},
                      BeltSpeedCase{"drawnRight", rowOf("c", {3}), {90, 0}, 90, 2},
                      BeltSpeedCase{"drawnRightToo", rowOf("c", {3}), {100, -1}, 100, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the game's own random source, where the table above uses a script, to check how often each
// direction really comes up.
TEST(BeltSpeedTest, UnmarkedBeltsRunRightTwiceAsOftenAsLeft) {
  // A fixed seed makes the count the same on each run, so the tolerance below cannot fail by
  // chance now and then.
  game::gameRandom().seed(runtest::kSeed);
  int right = 0;
  constexpr int kBuilds = 3000;
  for (int i = 0; i < kBuilds; ++i) {
    // The comparison adds 1 for a belt running right and 0 for one running left.
    right += game::conveyorSpeed(rowOf("c"), game::gameRange()) > 0;
  }
  // Allows 90 builds either way around the expected 2000.
  EXPECT_NEAR(right / double(kBuilds), 2.0 / 3, 0.03);
}

// --- In a run ---

class ConveyorRunTest : public RunFixture {};

// The belt is the middle row, so it is floor 1. Its holes in cells 2 and 6 leave three pieces,
// which covers an outer piece on each side and one between two holes.
TEST_F(ConveyorRunTest, PiecesTellTheirSpeedAndCogsTurnWithTheBelt) {
  startRun(makeLevel({solidRow(), rowOf("cl", {2, 6}), solidRow()}));
  const auto* floor = dynamic_cast<const game::ConveyorFloor*>(platforms().floorAt(1));
  ASSERT_NE(floor, nullptr);
  // The marker fixes the sign, but the size is drawn, so only the range from -100 to -50 can be
  // checked. Later checks compare with floor->speed for the same reason.
  EXPECT_LE(floor->speed, -50);
  EXPECT_GE(floor->speed, -100);
  ASSERT_EQ(floor->pieces.size(), 3u);
  const double line = game::globals().G_displayBottom - 10 - 220;
  EXPECT_NEAR(floor->getY(), line, 1e-3);
  for (const auto& piece : floor->pieces) {
    EXPECT_EQ(world().world().collType(piece.body), "conveyor");
    // The owner is held weakly. The lock keeps it alive for the check, and the cast gives null
    // both for an expired owner and for one that is not a BeltSurface.
    auto belt =
        std::dynamic_pointer_cast<game::BeltSurface>(world().world().owner(piece.body).lock());
    ASSERT_TRUE(belt);
    EXPECT_DOUBLE_EQ(belt->speed(), floor->speed);
  }
  EXPECT_NEAR(floor->pieces[1].image->x, (280.4 + 487.6) / 2, 1e-3);
  EXPECT_EQ(floor->cogs.size(), 4u);  // one at each end that faces a hole
  EXPECT_NEAR(floor->floorInvisible.object->y, line, 1e-3);
  EXPECT_TRUE(world().world().isSensor(floor->floorInvisible.body));

  // A second of running turns every cog by the belt speed, in degrees
  // (counter-clockwise for a belt running left).
  play();
  // Angles are recorded after play() so that only the 30 counted frames enter the difference. At a
  // speed of -90 each frame turns a cog by -3 degrees.
  std::vector<float> start;
  for (const auto& cog : floor->cogs) start.push_back(cog->rotation);
  frames(30);
  for (std::size_t i = 0; i < floor->cogs.size(); ++i) {
    EXPECT_NEAR(floor->cogs[i]->rotation - start[i], floor->speed, 1e-3) << i;
  }
}

// Without a hole the floor still has one piece, but that piece has neither tag nor owner. The row
// is marked "cr" so that a belt wrongly left active would show up as a push to the right.
TEST_F(ConveyorRunTest, BeltWithoutAHoleCarriesNothing) {
  startRun(makeLevel({solidRow(), rowOf("cr"), solidRow()}));
  const auto* floor = dynamic_cast<const game::ConveyorFloor*>(platforms().floorAt(1));
  ASSERT_NE(floor, nullptr);
  ASSERT_EQ(floor->pieces.size(), 1u);
  EXPECT_EQ(world().world().collType(floor->pieces[0].body), "");
  EXPECT_TRUE(world().world().owner(floor->pieces[0].body).expired());
  EXPECT_TRUE(floor->cogs.empty());
  EXPECT_FALSE(floor->isHole(384, 1));
  play();
  putRobot(200, floor->getY() - 98.5);
  frames(3);
  // The robot's own belt speed stays 0 even though the row carries a direction marker.
  EXPECT_DOUBLE_EQ(robot().conveyorSpeed, 0);
  const double x0 = robot().x();
  frames(6);
  // Six frames at 30 a second are 0.2 seconds, in which running at 250 covers 50. Even the slowest
  // belt, at 50, would add 10 to that, far outside the tolerance of 0.5.
  EXPECT_NEAR(robot().x() - x0, 250 * 0.2, 0.5);
}

}  // namespace
}  // namespace runactors
