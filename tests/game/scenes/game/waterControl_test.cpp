// The rising water on its own: the start layout, the rise conditions on both
// sides of each line, frozen and dead frames, the cap, the water loop, the
// endless belt of wave strips over many frames, the bubbles' wrap and fade,
// the reseeded random source, and resets with and without a view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "config.h"
#include "support/actors_fixture.h"  // the recording silent audio controller

namespace {

using game::WaterControl;
using game::waterControl;

constexpr double kStartLine = 1507;          // 1382 + 1225 - 1100
constexpr double kStartLevel = 1657;         // water line + 150
constexpr double kStartCentre = 2057;        // body centre at the start
constexpr double kCapCentre = 832;           // 1382 - 1100 / 2
constexpr std::int64_t kWall = 1'700'000'123;

// The water alone in a view of its own; no level is entered.
class Water : public runactors::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    view_ = rt().stage().emplace<engine::Group>();
    waterControl().robotY = [this] { return robotY_; };
    waterControl().wallSeconds = [] { return kWall; };
  }

  static game::LevelSettings level(bool hasWater) {
    game::LevelSettings l;
    l.hasWater = hasWater;
    return l;
  }
  void resetWet() {
    const game::LevelSettings wet = level(true);
    waterControl().resetWater(view_, &wet);
  }
  void waterFrames(int n, double dt = game::config::content().frameMs(), bool frozen = false, bool dead = false,
              double dy = 0) {
    for (int i = 0; i < n; ++i) waterControl().update(dy, dt, frozen, dead);
  }
  // Puts the water line at `line` by hand (the body and waterheight).
  void placeLine(double line) {
    WaterControl& w = waterControl();
    w.waterblock->y = static_cast<float>(line + 550);
    w.waterheight = line + 1100;
  }
  bool waterLoopOn() const { return audio_->backgrounds().bl4.has_value(); }

  std::optional<double> robotY_ = 1000.0;
  engine::Ref<engine::Group> view_;
};

TEST_F(Water, ResetBuildsTheWholeWaterBelowTheCanvas) {
  resetWet();
  WaterControl& w = waterControl();
  ASSERT_TRUE(w.waterGroup);
  EXPECT_EQ(view_->indexOf(*w.waterGroup), view_->numChildren() - 1);
  // Body, 3 base strips, 3 overlay strips, the bubble group - in that order.
  ASSERT_EQ(w.waterGroup->numChildren(), 8);
  EXPECT_EQ(w.waterGroup->child(0), w.waterblock);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.waterGroup->child(1 + i), w.waterTop[i]);
    EXPECT_EQ(w.waterGroup->child(4 + i), w.waterTopB[i]);
  }
  EXPECT_EQ(w.waterGroup->child(7), w.bubbleGroup);
  EXPECT_EQ(w.bubbleGroup->numChildren(), 100);
  EXPECT_EQ(w.bubbles.size(), 100u);

  EXPECT_DOUBLE_EQ(w.waterLine(), kStartLine);
  EXPECT_DOUBLE_EQ(w.waterheight, 2607);
  EXPECT_DOUBLE_EQ(w.getWaterLevel(), kStartLevel);
  EXPECT_FLOAT_EQ(w.waterblock->y, kStartCentre);
  EXPECT_FLOAT_EQ(w.waterblock->x, 384);
  EXPECT_FLOAT_EQ(w.bubbleGroup->y, 1414.5f);
  const float startX[3] = {384, 1408, 2432};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(w.waterTop[i]->y, 1444.5f);
    EXPECT_FLOAT_EQ(w.waterTopB[i]->y, 1444.5f);
    EXPECT_FLOAT_EQ(w.waterTop[i]->x, startX[i]);
    EXPECT_FLOAT_EQ(w.waterTopB[i]->x, startX[i]);
    EXPECT_FLOAT_EQ(w.waterTop[i]->alpha, 0.42f);   // see-through
    EXPECT_FLOAT_EQ(w.waterTopB[i]->alpha, 1.0f);   // opaque
  }
  EXPECT_FLOAT_EQ(w.waterblock->alpha, 0.42f);
  EXPECT_TRUE(w.useWaterInLevel);
  EXPECT_EQ(w.totalTime, 0);
}

TEST_F(Water, EachResetReseedsTheSharedRandomSourceFromTheClock) {
  resetWet();
  std::vector<float> first;
  for (const auto& b : waterControl().bubbles) first.push_back(b.image->x);
  // The draws come from a generator seeded with the clock's whole seconds:
  // scale, x, y, speed, wobble frequency, amplitude per bubble.
  engine::Random expected(static_cast<std::uint32_t>(kWall));
  const double scale = expected.uniform() * 2;
  const double x = expected.uniform() * 768;
  EXPECT_FLOAT_EQ(waterControl().bubbles[0].image->xScale, static_cast<float>(scale));
  EXPECT_FLOAT_EQ(waterControl().bubbles[0].image->x, static_cast<float>(x));

  game::gameRandom().seed(99);  // anything drawn meanwhile does not matter
  resetWet();
  std::vector<float> second;
  for (const auto& b : waterControl().bubbles) second.push_back(b.image->x);
  EXPECT_EQ(first, second);

  waterControl().wallSeconds = [] { return kWall + 1; };
  resetWet();
  EXPECT_NE(waterControl().bubbles[0].image->x, first[0]);
}

TEST_F(Water, ALevelWithoutWaterStaysStillAndSilent) {
  const game::LevelSettings dry = level(false);
  waterControl().resetWater(view_, &dry);
  const float stripX = waterControl().waterTop[0]->x;
  audioBackend_->clearCalls();
  waterFrames(600, game::config::content().frameMs(), false, false, 30);
  EXPECT_DOUBLE_EQ(waterControl().getWaterLevel(), kStartLevel);
  EXPECT_EQ(waterControl().totalTime, 0);
  EXPECT_FLOAT_EQ(waterControl().waterTop[0]->x, stripX);  // not even the waves
  EXPECT_TRUE(audioBackend_->calls().empty());
}

// One frame of 250 ms (s = 0.25, exact in binary) from a set state.
struct RiseCase {
  const char* name;
  double totalTimeBefore;  // s; the frame adds 0.25
  std::optional<double> robotY;
  double centreBefore;     // body centre before the frame
  double dy;
  bool frozen, dead;
  double expectedCentre;
};

TEST_F(Water, RiseConditionsOnBothSidesOfEachLine) {
  const RiseCase cases[] = {
      {"wait not over at exactly 3 s", 2.75, 1000.0, 1500, 0, false, false, 1500},
      {"wait over just after 3 s", 2.76, 1000.0, 1500, 0, false, false, 1493.75},
      {"robot on the midline holds", 10, 691.0, 1500, 0, false, false, 1500},
      {"robot just below the midline", 10, 691.5, 1500, 0, false, false, 1493.75},
      {"robot above the midline", 10, 300.0, 1500, 0, false, false, 1500},
      {"no robot holds", 10, std::nullopt, 1500, 0, false, false, 1500},
      {"at the cap holds", 10, 1000.0, kCapCentre, 0, false, false, kCapCentre},
      {"just below the cap rises past it", 10, 1000.0, kCapCentre + 0.5, 0, false, false,
       kCapCentre + 0.5 - 6.25},
      {"scroll counts before the cap test", 10, 1000.0, kCapCentre - 4, 8, false, false,
       kCapCentre + 4 - 6.25},
      {"scroll alone while waiting", 1, 1000.0, 1500, -20, false, false, 1480},
      {"dead robot triples the rise", 10, 1000.0, 1500, 0, false, true, 1481.25},
      {"frozen: no scroll, no rise", 10, 1000.0, 1500, 40, true, false, 1500},
      {"frozen and dead: still nothing", 10, 1000.0, 1500, 0, true, true, 1500},
  };
  for (const RiseCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetWet();
    WaterControl& w = waterControl();
    w.totalTime = c.totalTimeBefore;
    robotY_ = c.robotY;
    placeLine(c.centreBefore - 550);
    w.update(c.dy, 250, c.frozen, c.dead);
    EXPECT_NEAR(w.waterblock->y, c.expectedCentre, 1e-3);
    EXPECT_NEAR(w.getWaterLevel(), c.expectedCentre - 550 + 150, 1e-3);
    EXPECT_DOUBLE_EQ(w.totalTime, c.totalTimeBefore + 0.25);  // frozen frames count too
    // The strips stay on the body's top edge in every case.
    EXPECT_NEAR(w.waterTop[0]->y, w.waterblock->y - 612.5, 1e-3);
    EXPECT_NEAR(w.waterTopB[0]->y, w.waterTop[0]->y, 1e-6);
    EXPECT_NEAR(w.bubbleGroup->y, w.waterTop[0]->y - 30, 1e-3);
  }
}

TEST_F(Water, WaitsThreeSecondsThenRisesToTheCapAndHolds) {
  resetWet();
  waterFrames(90);  // 3 s: not yet past the wait
  EXPECT_DOUBLE_EQ(waterControl().getWaterLevel(), kStartLevel);
  waterFrames(30);
  EXPECT_NEAR(waterControl().getWaterLevel(), kStartLevel - 25.0, 1e-2);
  // 1225 units at 25 per second: under 50 s to the cap.
  waterFrames(30 * 60);
  const double centre = waterControl().waterblock->y;
  EXPECT_LE(centre, kCapCentre);
  EXPECT_GT(centre, kCapCentre - 25.0 / 30 - 1e-3);  // past it by at most one frame
  waterFrames(300);
  EXPECT_FLOAT_EQ(waterControl().waterblock->y, static_cast<float>(centre));
}

TEST_F(Water, TheLoopPlaysWhileTheSurfaceIsWellInsideTheBand) {
  resetWet();
  EXPECT_FALSE(waterLoopOn());
  const double bottom = game::globals().G_displayBottom;
  waterControl().totalTime = 0;  // waiting: the body only follows the scroll
  placeLine(bottom + 150 - 550);  // centre exactly at the line: not above it
  waterFrames(1);
  EXPECT_FALSE(waterLoopOn());
  placeLine(bottom + 149 - 550);
  waterFrames(1);
  EXPECT_TRUE(waterLoopOn());
  audioBackend_->clearCalls();
  waterFrames(1, game::config::content().frameMs(), /*frozen=*/true);  // frozen frames decide nothing
  EXPECT_TRUE(audioBackend_->calls().empty());
  waterFrames(1, game::config::content().frameMs(), false, false, /*dy=*/10);
  EXPECT_FALSE(waterLoopOn());
  placeLine(bottom + 100 - 550);
  waterFrames(1);
  EXPECT_TRUE(waterLoopOn());
  waterControl().resetWater(view_);  // a reset stops it
  EXPECT_FALSE(waterLoopOn());
}

// The strips' horizontal extents, sorted.
std::vector<std::pair<double, double>> extents(const WaterControl& w) {
  std::vector<std::pair<double, double>> spans;
  for (int i = 0; i < 3; ++i) {
    const double half = WaterControl::kStripWidth[i] / 2;
    spans.emplace_back(w.waterTop[i]->x - half, w.waterTop[i]->x + half);
  }
  std::sort(spans.begin(), spans.end());
  return spans;
}

TEST_F(Water, TheStripsRunAsAnEndlessBeltOverTheWholeWidth) {
  resetWet();
  // The first frame, frozen or not, moves strip 3 edge to edge left of 1.
  waterFrames(1, game::config::content().frameMs(), /*frozen=*/true);
  WaterControl& w = waterControl();
  EXPECT_NEAR(w.waterTop[2]->x, w.waterTop[0]->x - 786, 1e-3);
  const double frameTimes[] = {game::config::content().frameMs(), 50, 100, 1000.0 / 60};
  for (int f = 0; f < 6000; ++f) {
    const double dt = frameTimes[f % 4];
    w.update(0, dt, f % 7 == 0, false);
    const auto spans = extents(w);
    ASSERT_LE(spans.front().first, 0) << "frame " << f;
    ASSERT_GE(spans.back().second, 768) << "frame " << f;
    for (int i = 0; i + 1 < 3; ++i) {
      ASSERT_NEAR(spans[i].second, spans[i + 1].first, 0.01) << "frame " << f;  // edge to edge
    }
    for (int i = 0; i < 3; ++i) {
      ASSERT_FLOAT_EQ(w.waterTopB[i]->x, w.waterTop[i]->x);
      ASSERT_FLOAT_EQ(w.waterTopB[i]->y, w.waterTop[i]->y);
      ASSERT_LE(w.waterTop[i]->x, 1536 + 100 * dt / 1000 + 1e-3);
    }
  }
}

TEST_F(Water, BubblesDriftWrapAndFadeAtTheTopOfTheirRun) {
  resetWet();
  WaterControl& w = waterControl();
  auto& b = w.bubbles[0];
  b.speed = 60;
  b.wobbleAmp = 0;
  b.image->x = 800;
  b.image->y = 40;
  w.update(0, 250, false, false);  // x + 25 passes 808; y - 15 = 25
  EXPECT_FLOAT_EQ(b.image->x, -40);
  EXPECT_FLOAT_EQ(b.image->y, 25);
  EXPECT_FLOAT_EQ(b.image->alpha, 0.5f);  // 0.02 per unit
  b.image->y = 10;
  w.update(0, 250, true, false);  // frozen: bubbles go on
  EXPECT_FLOAT_EQ(b.image->y, 1650);
  EXPECT_FLOAT_EQ(b.image->alpha, 1);
  // Wobble: x moves by s * (100 + amp * sin(freq * totalTime)).
  b.wobbleAmp = 40;
  b.wobbleFreq = 2;
  const float x = b.image->x;
  w.update(0, 100, false, false);
  EXPECT_NEAR(b.image->x, x + 0.1 * (100 + 40 * std::sin(2 * w.totalTime)), 1e-3);
}

TEST_F(Water, ResetsReplaceTheWaterWholeWithOrWithoutAView) {
  resetWet();
  const engine::Ref<engine::Group> first = waterControl().waterGroup;
  const int children = view_->numChildren();
  resetWet();
  EXPECT_FALSE(first);
  EXPECT_EQ(view_->numChildren(), children);

  // The forge's reset: no view, no level - a complete water that joins
  // nothing; the next reset removes it whole.
  waterControl().resetWater();
  WaterControl& w = waterControl();
  EXPECT_FALSE(w.useWaterInLevel);
  EXPECT_EQ(view_->numChildren(), children - 1);
  ASSERT_TRUE(w.waterGroup);
  EXPECT_EQ(w.waterGroup->parent(), nullptr);
  EXPECT_EQ(w.bubbleGroup->numChildren(), 100);
  const engine::Ref<engine::DisplayObject> orphanBubble = w.bubbles[0].image;
  waterFrames(10);  // off: nothing moves
  EXPECT_DOUBLE_EQ(w.getWaterLevel(), kStartLevel);
  resetWet();
  EXPECT_FALSE(orphanBubble);
  EXPECT_EQ(view_->numChildren(), children);

  // A view removed with its scene took the water along; the reset builds
  // anew into the next view.
  view_->removeSelf();
  view_ = rt().stage().emplace<engine::Group>();
  resetWet();
  EXPECT_EQ(view_->numChildren(), 1);
  waterFrames(5);
}

}  // namespace
