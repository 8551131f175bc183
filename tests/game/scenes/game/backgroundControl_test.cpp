// The scrolling background: its reset layout and draw order, the tiles'
// wrap keeping the canvas covered at the camera's speeds in both directions,
// and the warning light's blink cycle and its own jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "config.h"
#include "scenes/game/backgroundControl.h"
#include "support/scene_fixture.h"

namespace {

using game::BackgroundCog;
using game::BackgroundControl;
using game::backgroundControl;

// Gives each test its own view with the background freshly reset into it. The background control
// is one shared object, so without this reset it would still hold the images of an earlier test's
// view.
class Background : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    view_ = rt().stage().emplace<engine::Group>();
    below_ = view_->emplace<engine::Rect>(10, 10);  // what the view held before
    backgroundControl().resetBackgrounds(view_);
  }
  BackgroundControl& bg() { return backgroundControl(); }
  int indexOf(const engine::Ref<engine::DisplayObject>& o) { return view_->indexOf(*o); }

  engine::Ref<engine::Group> view_;
  engine::Ref<engine::Rect> below_;
};

TEST_F(Background, ResetPlacesEveryPieceInItsDrawOrder) {
  // The tiles lie edge to edge: the first covers 512 - 512 = 0 to 1024, the second 1193 - 169 =
  // 1024 to 1362, and the fourth ends at 2555 + 169 = 2724, the length of one period.
  const float tileY[4] = {512, 1193, 1874, 2555};
  const float tileH[4] = {1024, 338, 1024, 338};
  // The earlier rectangle, 4 tiles, 2 lights, and 8 cogs with two images each.
  ASSERT_EQ(view_->numChildren(), 1 + 4 + 2 + 16);
  EXPECT_EQ(view_->indexOf(*below_), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(indexOf(bg().tiles[i]), 1 + i);
    EXPECT_FLOAT_EQ(bg().tiles[i]->x, 384);
    EXPECT_FLOAT_EQ(bg().tiles[i]->y, tileY[i]);
    EXPECT_FLOAT_EQ(bg().tiles[i]->size().y, tileH[i]);
  }
  EXPECT_EQ(indexOf(bg().lightoff), 5);
  EXPECT_EQ(indexOf(bg().lighton), 6);
  EXPECT_TRUE(bg().lightoff->isVisible);
  EXPECT_FALSE(bg().lighton->isVisible);
  EXPECT_FLOAT_EQ(bg().lighton->x, 710);
  EXPECT_FLOAT_EQ(bg().lighton->y, 471);

  // Shadows in creation order 5, 4, 3, 2, 1, 8, 7, 6, then cogs 1 to 8.
  const int creation[8] = {5, 4, 3, 2, 1, 8, 7, 6};
  // Shadows take places 7 to 14 and cogs 15 to 22, so no shadow is drawn over a neighbouring cog.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(indexOf(bg().cogs[creation[k] - 1].cogImage2), 7 + k) << "shadow of cog " << creation[k];
  }
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(indexOf(bg().cogs[n - 1].cogImage1), 14 + n) << "cog " << n;

  struct Cog { int type; float x, y; };
  const Cog table[8] = {{1, 84, 450},   {2, 661, 890},   {3, 218, 1068}, {1, 84, -932},
                        {3, 218, -314}, {1, 684, -2314}, {2, 107, -1874}, {3, 550, -1696}};
  const float sizes[3] = {980, 570, 500};
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n + 1);
    const BackgroundCog& cog = bg().cogs[n];
    EXPECT_EQ(cog.cogType, table[n].type);
    EXPECT_FLOAT_EQ(cog.cogImage1->x, table[n].x);
    EXPECT_FLOAT_EQ(cog.cogImage1->y, table[n].y);
    EXPECT_FLOAT_EQ(cog.cogImage1->size().x, sizes[table[n].type - 1]);
    const auto& t = BackgroundCog::type(cog.cogType);
    // The expected offset comes from the type table, so this checks that the shadow is placed
    // relative to its own cog.
    EXPECT_NEAR(cog.cogImage2->x - cog.cogImage1->x, t.shadowX, 1e-3);
    EXPECT_NEAR(cog.cogImage2->y - cog.cogImage1->y, t.shadowY, 1e-3);
  }
}

TEST_F(Background, TheFirstFrameWrapsTheLastTileAboveTheFirst) {
  bg().update(0, 0);
  EXPECT_FLOAT_EQ(bg().tiles[3]->y, 2555 - 2724);  // -169, right above bg1
  bg().resetBackgrounds(view_);
  bg().update(12, 0);
  EXPECT_FLOAT_EQ(bg().tiles[3]->y, 2555 + 12 - 2724);
}

// Where each tile's wrap line lies, on both sides.
struct WrapCase {
  int tile;
  double y;    // after the frame's dy
  double expected;
};

TEST_F(Background, TilesWrapJustBeyondTheirLines) {
  // A tile wraps once it lies fully outside the canvas, 1382 high: the lower line is 1382 + 512 =
  // 1894 for a tall tile and 1382 + 169 = 1551 for a low one, the upper line minus half the
  // height. On the line it stays; beyond it, it moves by 2724, the four heights together.
  const WrapCase cases[] = {
      {0, 1894, 1894},        {0, 1894.5, 1894.5 - 2724}, {0, -512, -512},
      {0, -512.5, -512.5 + 2724}, {1, 1551, 1551},        {1, 1551.5, 1551.5 - 2724},
      {1, -169, -169},        {1, -169.5, -169.5 + 2724},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << c.tile + 1 << " at " << c.y);
    bg().resetBackgrounds(view_);
    // The tile is put in place by hand and update() gets no step, so any change of y comes from
    // the wrap.
    bg().tiles[c.tile]->y = static_cast<float>(c.y);
    bg().update(0, 0);
    EXPECT_FLOAT_EQ(bg().tiles[c.tile]->y, static_cast<float>(c.expected));
  }
}

TEST_F(Background, TheCanvasStaysCoveredAtTheCameraSpeedsBothWays) {
  // 700 units/s either way is the camera's cap; pan up, hold, pan down.
  const double speeds[] = {700, 350, 0, -700, -120, 700};
  for (double v : speeds) {
    for (int f = 0; f < 400; ++f) {
      // Speeds are per second and the step is per frame at 30 frames a second, so 700 becomes
      // about 23.3 units.
      bg().update(v / 30, game::config::content().frameMs());
      std::vector<std::pair<double, double>> spans;
      for (int i = 0; i < 4; ++i) {
        const double half = BackgroundControl::kTileHeights[i] / 2;
        spans.emplace_back(bg().tiles[i]->y - half, bg().tiles[i]->y + half);
      }
      // Wrapping changes which tile is topmost, so the spans are sorted by upper edge before
      // neighbours are compared. The tolerance of 0.05 absorbs float rounding that builds up over
      // the frames.
      std::sort(spans.begin(), spans.end());
      ASSERT_LE(spans.front().first, 0) << "speed " << v << " frame " << f;
      ASSERT_GE(spans.back().second, 1382) << "speed " << v << " frame " << f;
      for (int i = 0; i < 3; ++i) {
        ASSERT_NEAR(spans[i].second, spans[i + 1].first, 0.05) << "speed " << v << " frame " << f;
      }
    }
  }
}

TEST_F(Background, TheLightIsDarkThreeSecondsThenLitOne) {
  // Frames of 250 ms: the counter after frame k is 0.25 k.
  struct Step { int frame; bool lit; };
  const Step steps[] = {{1, false}, {11, false}, {12, true}, {15, true},
                        {16, true},  // counter 4: cleared, both as they were
                        {17, false}, {28, true}};
  int done = 0;
  // The frames run on from step to step without a reset, because the later steps test the second
  // cycle.
  for (const Step& s : steps) {
    while (done < s.frame) {
      bg().update(0, 250);
      ++done;
    }
    SCOPED_TRACE(s.frame);
    EXPECT_EQ(bg().lighton->isVisible, s.lit);
    EXPECT_NE(bg().lightoff->isVisible, s.lit);
  }
  // The counter started again at frame 16, so 12 frames of 0.25 s make 3, just where the light
  // comes on.
  EXPECT_DOUBLE_EQ(bg().lightCounter, 0.25 * (28 - 16));
}

TEST_F(Background, TheLightJumpsItsOwnDistanceNotTheWallsPeriod) {
  // The light moves by 1862 where the tiles move by 2724: 1783 becomes -79 and -401 becomes 1461.
  // At 1782 and -400 it still stays.
  const struct { double y, expected; } cases[] = {
      {1782, 1782}, {1783, 1783 - 1862}, {-400, -400}, {-401, -401 + 1862}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    // Placed 5 short, so that the step of 5 brings it exactly to y. The dark image is not set
    // here; it must follow the lit one.
    bg().lighton->y = static_cast<float>(c.y - 5);
    bg().update(5, 0);
    EXPECT_FLOAT_EQ(bg().lighton->y, static_cast<float>(c.expected));
    EXPECT_FLOAT_EQ(bg().lightoff->y, bg().lighton->y);
  }
}

TEST_F(Background, NothingMovesOnceTheViewIsGone) {
  // Removing the view also removes the images in it, and the references held by the control then
  // test false.
  view_->removeSelf();
  bg().update(30, game::config::content().frameMs());  // must not touch removed images
  EXPECT_FALSE(bg().tiles[0]);
  EXPECT_FALSE(bg().cogs[0].cogImage1);
}

}  // namespace
