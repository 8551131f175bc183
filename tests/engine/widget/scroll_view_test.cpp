// The scroll view on the headless runtime: drags, glides, bounds, taps on
// its content and scrolling by code, all on the fixed frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/clock.h"
#include "engine/scene/runtime.h"
#include "engine/widget/scroll_view.h"
#include "support/canvas.h"

namespace engine {
namespace {

// Runs the view on a manual clock, so a step moves time by a known amount and offsets can be
// checked to the unit. Offsets are the content's position: 0 shows the top, and 1000 - 5000 =
// -4000 shows the bottom.
class ScrollViewTest : public ::testing::Test {
 protected:
  // A 768 x 1000 window from y = 100 onto content 5000 high, vertical only.
  void SetUp() override {
    ScrollViewOptions o;
    o.left = 0;
    o.top = 100;
    o.width = 768;
    o.height = 1000;
    o.horizontalScrollDisabled = true;
    o.scrollHeight = 5000;
    view = newScrollView(*rt, rt->stage(), o);
  }
  void touch(TouchPhase p, float x, float y) {
    // One step for each touch event gives it a frame of its own, so finger speed is distance per
    // frame.
    rt->input().injectTouch(p, x, y);
    rt->step();
  }
  // A drag from (x, y0) to (x, y1) in `moves` frames, released in place on
  // the frame after the last move.
  void drag(float x, float y0, float y1, int moves) {
    touch(TouchPhase::Began, x, y0);
    for (int i = 1; i <= moves; ++i) touch(TouchPhase::Moved, x, y0 + (y1 - y0) * i / moves);
    touch(TouchPhase::Ended, x, y1);
  }
  float offsetY() { return view->getContentPosition().y; }

  ManualClock clock;
  // Built from clock, which is declared above it and so outlives it.
  std::unique_ptr<Runtime> rt = Runtime::headless(clock, testsupport::canvas());
  Ref<ScrollView> view;
};

TEST_F(ScrollViewTest, DragFollowsTheFingerOnTheScrollingAxisOnly) {
  touch(TouchPhase::Began, 300, 800);
  touch(TouchPhase::Moved, 350, 700);
  EXPECT_FLOAT_EQ(offsetY(), -100);
  EXPECT_FLOAT_EQ(view->getContentPosition().x, 0) << "horizontal scrolling is disabled";
  // The finger leaves the view (above its top edge): the drag goes on.
  touch(TouchPhase::Moved, 350, 20);
  // Measured from where the drag began: 20 - 800 = -780.
  EXPECT_FLOAT_EQ(offsetY(), -780);
  EXPECT_TRUE(view->isDragging());
}

struct BoundsCase {
  const char* what;
  float startOffset;
  float dragBy;  // finger movement, units (positive: down)
  float expected;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.what; }

class ScrollViewBounds : public ScrollViewTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ScrollViewBounds, NoOffsetLeavesTheBounds) {
  const BoundsCase& c = GetParam();
  // The result is the starting offset plus the finger's movement, held to the range: -299 + 300 =
  // 1 becomes 0, and -3800 - 300 = -4100 becomes -4000.
  view->scrollToPosition(std::nullopt, c.startOffset);
  touch(TouchPhase::Began, 300, 600);
  touch(TouchPhase::Moved, 300, 600 + c.dragBy);
  EXPECT_FLOAT_EQ(offsetY(), c.expected) << c.what;
}

// Content 5000 in a window 1000 high: offsets from -4000 to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollViewBounds,
    ::testing::Values(BoundsCase{"down from the top stays at the top", 0, 300, 0},
                      BoundsCase{"inside", -2000, 300, -1700},
                      BoundsCase{"just to the top", -300, 300, 0},
                      BoundsCase{"past the top", -299, 300, 0},
                      BoundsCase{"just to the bottom", -3700, -300, -4000},
                      BoundsCase{"past the bottom", -3800, -300, -4000}));

TEST_F(ScrollViewTest, AFlickGlidesOnSlowsDownAndStops) {
  view->scrollToPosition(std::nullopt, -500);
  drag(300, 900, 600, 3);  // 100 units a frame upwards: 3 units per ms
  // The glide starts in the frame of the release, at the finger's speed.
  const float released = offsetY();
  // The three moves take -500 to -800, and the frame of the release adds another 100.
  EXPECT_NEAR(released, -900, 0.01);
  ASSERT_TRUE(view->isMoving());
  std::vector<float> steps;
  float last = released;
  // The limit of 300 frames keeps the test from hanging if the glide doesn't end.
  for (int i = 0; i < 300 && view->isMoving(); ++i) {
    rt->step();
    steps.push_back(last - offsetY());
    last = offsetY();
  }
  EXPECT_FALSE(view->isMoving()) << "the glide ends";
  ASSERT_GE(steps.size(), 3u);
  // Friction is the share of speed kept over a second, so one frame keeps that share raised to the
  // frame's part of a second.
  EXPECT_NEAR(steps.front(), 100 * std::pow(ScrollViewOptions{}.frictionPerSecond, testsupport::kFrameMs / 1000), 0.05);
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1]);
  EXPECT_LT(offsetY(), released - 1000) << "a fast flick carries far";
}

TEST_F(ScrollViewTest, AGlideStopsAtTheEdgeWithoutBounce) {
  view->scrollToPosition(std::nullopt, -3800);
  // -3800 and 300 more would be -4100, so the drag itself already reaches the edge, and the
  // release still carries upward speed.
  drag(300, 900, 600, 3);
  EXPECT_FLOAT_EQ(offsetY(), -4000);
  for (int i = 0; i < 5; ++i) {
    rt->step();
    EXPECT_FLOAT_EQ(offsetY(), -4000);
  }
  EXPECT_FALSE(view->isMoving());
}

TEST_F(ScrollViewTest, AFingerHeldStillBeforeLiftingDoesNotFling) {
  touch(TouchPhase::Began, 300, 900);
  touch(TouchPhase::Moved, 300, 700);
  // Without these frames the last move, 200 units in one frame, would set the speed of a glide.
  for (int i = 0; i < 5; ++i) rt->step();  // 166 ms without movement
  touch(TouchPhase::Ended, 300, 700);
  EXPECT_FLOAT_EQ(offsetY(), -200);
  EXPECT_FALSE(view->isMoving());
}

TEST_F(ScrollViewTest, ContentTakesTapsButADragIsNoTap) {
  int taps = 0;
  auto door = view->content().emplace<Rect>(160, 200);
  door->x = 384;
  door->y = 500;  // canvas y 600 at offset 0
  door->onTap = [&taps](const TapEvent&) {
    ++taps;
    return true;
  };
  rt->input().injectTap(384, 600);
  rt->step();
  EXPECT_EQ(taps, 1);
  drag(384, 600, 660, 2);
  EXPECT_EQ(taps, 1) << "a drag of 60 units is no tap";
  EXPECT_FLOAT_EQ(offsetY(), 0) << "dragging down at the top stays put";
}

TEST_F(ScrollViewTest, ContentScrolledOutOfTheWindowTakesNoTaps) {
  int taps = 0;
  auto door = view->content().emplace<Rect>(160, 200);
  door->x = 384;
  door->y = 1500;  // below the window at offset 0
  door->onTap = [&taps](const TapEvent&) {
    ++taps;
    return true;
  };
  rt->input().injectTap(384, 1150);  // below the window's bottom edge (1100)
  rt->step();
  EXPECT_EQ(taps, 0);
  // The door's canvas y becomes 100 + 1500 - 1000 = 600, inside the window.
  view->scrollToPosition(std::nullopt, -1000);
  rt->input().injectTap(384, 600);  // content y 1500
  rt->step();
  EXPECT_EQ(taps, 1);
}

TEST_F(ScrollViewTest, ScrollingByCodeIsLinearAndReportsItsEnd) {
  int done = 0;
  view->scrollToPosition(std::nullopt, -1000, 400, [&done] { ++done; });
  // 1000 units in 400 ms are 2.5 a millisecond, so 100 ms give 250.
  rt->step(100);
  EXPECT_FLOAT_EQ(offsetY(), -250);
  rt->step(100);
  EXPECT_FLOAT_EQ(offsetY(), -500);
  EXPECT_EQ(done, 0);
  rt->step(200);
  EXPECT_FLOAT_EQ(offsetY(), -1000);
  EXPECT_EQ(done, 1);
  rt->step(100);
  EXPECT_EQ(done, 1) << "once";

  // Out of bounds is clamped, at once for no time.
  view->scrollToPosition(std::nullopt, -9000, 0, [&done] { ++done; });
  // No step lies between the call and these checks: with a time of 0 the move and its callback
  // both happen inside the call.
  EXPECT_FLOAT_EQ(offsetY(), -4000);
  EXPECT_EQ(done, 2);
}

TEST_F(ScrollViewTest, ATouchTakesOverFromScrollingByCode) {
  int done = 0;
  view->scrollToPosition(std::nullopt, -1000, 400, [&done] { ++done; });
  rt->step(100);
  touch(TouchPhase::Began, 300, 600);
  const float held = offsetY();
  // Twenty frames are about 667 ms, longer than the 300 ms the scroll had left, so one still
  // running would show.
  for (int i = 0; i < 20; ++i) rt->step();
  EXPECT_FLOAT_EQ(offsetY(), held);
  EXPECT_EQ(done, 0) << "the scroll was taken over, not completed";
}

TEST_F(ScrollViewTest, ContentPlacedOutsideTheBoundsComesBackWithoutAJump) {
  // Pushed 300 below its resting place (a short list set aside by code).
  view->placeContent({50, 300});
  EXPECT_FLOAT_EQ(offsetY(), 300);
  EXPECT_FLOAT_EQ(view->getContentPosition().x, 0) << "horizontal scrolling is disabled";
  for (int i = 0; i < 5; ++i) rt->step();
  EXPECT_FLOAT_EQ(offsetY(), 300) << "nothing pulls it back by itself";
  touch(TouchPhase::Began, 300, 600);
  touch(TouchPhase::Moved, 300, 650);
  // 50 down from 300 would be 350; the limit here is the place where the drag began, not 0.
  EXPECT_FLOAT_EQ(offsetY(), 300) << "never further out";
  touch(TouchPhase::Moved, 300, 500);
  // Counted from the first touch and not from the clamped move: 300 + (500 - 600) = 200. Counting
  // from 650 would give 150.
  EXPECT_FLOAT_EQ(offsetY(), 200) << "follows the finger back in";
  touch(TouchPhase::Moved, 300, 150);
  EXPECT_FLOAT_EQ(offsetY(), -150);
  touch(TouchPhase::Moved, 300, 400);
  EXPECT_FLOAT_EQ(offsetY(), 100) << "the drag may return as far as it began";
  // Holding still first takes the speed out of the release, so no glide follows.
  for (int i = 0; i < 5; ++i) rt->step();
  touch(TouchPhase::Ended, 300, 400);
  EXPECT_FLOAT_EQ(offsetY(), 100);

  // Scrolling by code from outside glides in, too.
  view->scrollToPosition(std::nullopt, 0, 200);
  rt->step(100);
  EXPECT_FLOAT_EQ(offsetY(), 50);
  rt->step(100);
  EXPECT_FLOAT_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, FrictionIsTheViewsOwn) {
  ScrollViewOptions o;
  o.width = 768;
  o.height = 1000;
  o.horizontalScrollDisabled = true;
  // Leaves room down to -49000, so the edge doesn't cut the glide short while its speed is
  // measured.
  o.scrollHeight = 50000;
  o.frictionPerSecond = 0.97;
  Ref<ScrollView> slick = newScrollView(*rt, rt->stage(), o);
  // drag() and offsetY() work through view, so the new view takes its place; the old one leaves
  // the stage so that it can't take the touches.
  view->removeSelf();
  view = slick;
  view->scrollToPosition(std::nullopt, -500);
  drag(300, 900, 600, 3);
  float last = offsetY();
  rt->step();
  const float first = last - offsetY();
  // The measured frames are the 1st and the 31st after the release. They lie 30 frames of a
  // thirtieth of a second apart, which is one second, so the ratio of their steps is the friction
  // itself.
  for (int i = 0; i < 29; ++i) rt->step();
  last = offsetY();
  rt->step();
  EXPECT_NEAR((last - offsetY()) / first, 0.97, 0.002) << "speed kept after one second";
}

TEST_F(ScrollViewTest, WithoutAScrollSizeTheContentsExtentCounts) {
  ScrollViewOptions o;
  o.width = 768;
  o.height = 1000;
  o.horizontalScrollDisabled = true;
  Ref<ScrollView> v = newScrollView(*rt, rt->stage(), o);
  EXPECT_FLOAT_EQ(v->minOffset().y, 0) << "empty content does not scroll";
  auto tall = v->content().emplace<Rect>(768, 3000);
  // Anchored at its top edge, the rectangle reaches from 0 to 3000, and 1000 - 3000 = -2000.
  tall->anchorY = 0;
  EXPECT_FLOAT_EQ(v->minOffset().y, -2000);
  v->setScrollHeight(2500);
  // A set height replaces the extent: 1000 - 2500 = -1500, though the rectangle is taller.
  EXPECT_FLOAT_EQ(v->minOffset().y, -1500);
  v->scrollToPosition(std::nullopt, -1500);
  v->setScrollHeight(1200);
  EXPECT_FLOAT_EQ(v->getContentPosition().y, -200) << "a smaller size pulls the offset in";
}

}  // namespace
}  // namespace engine
