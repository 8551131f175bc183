// Touch, tap and key delivery on the headless runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/scene/runtime.h"
#include "support/canvas.h"

namespace engine {
namespace {

// The handlers made by square() append to `got`, so a test injects events, steps the runtime and
// compares the log in order. An entry is the square's name, a colon and the phase or tap count,
// such as "top:began" or "top:tap1". Each test gets its own clock, runtime and empty log.
class TouchTest : public ::testing::Test {
 protected:
  ManualClock clock;
  // Declared after `clock` because members are initialised in order and the runtime takes the
  // clock here; it is also destroyed before the clock.
  std::unique_ptr<Runtime> rt = Runtime::headless(clock, testsupport::canvas());
  std::vector<std::string> got;

  // A 100 x 100 square centred on (cx, cy) that records touches and taps.
  Ref<Rect> square(Group& g, const std::string& name, float cx, float cy, bool handles = true) {
    // The position is the centre: a square at (210, 210) covers 160 to 260 on both axes. `handles`
    // becomes the return value of both handlers and so decides whether an event goes on to
    // whatever lies beneath or above it in the tree.
    auto r = g.emplace<Rect>(100, 100);
    r->x = cx;
    r->y = cy;
    r->name = name;
    auto* log = &got;
    r->onTouch = [log, name, handles](const TouchEvent& e) {
      log->push_back(name + ":" + touchPhaseName(e.phase));
      return handles;
    };
    r->onTap = [log, name, handles](const TapEvent& e) {
      log->push_back(name + ":tap" + std::to_string(e.numTaps));
      return handles;
    };
    return r;
  }
  // Injecting only queues the event; the step delivers it, so the handlers have run when this
  // returns. Calling it twice therefore puts the two events in different frames.
  void touch(TouchPhase p, float x, float y, TouchId id = kMouseTouchId) {
    rt->input().injectTouch(p, x, y, id);
    rt->step();
  }
};

// One row sets up the upper square; the lower one is the same in every row, visible and handling.
// `expected` is the whole log of both squares, so an extra delivery fails as well as a lost one.
struct DeliveryCase {
  const char* what;
  bool topHandles;
  bool topVisible;
  float topAlpha;
  bool topHitTestable;
  std::vector<std::string> expected;
};

class DeliveryTable : public TouchTest, public ::testing::WithParamInterface<DeliveryCase> {};

// The tap at (205, 205) lies in both squares, 150 to 250 and 160 to 260. "top" is added last and
// so is asked first.
TEST_P(DeliveryTable, TopmostHandledRule) {
  const DeliveryCase& c = GetParam();
  square(rt->stage(), "bottom", 200, 200);
  auto top = square(rt->stage(), "top", 210, 210, c.topHandles);
  top->isVisible = c.topVisible;
  top->alpha = c.topAlpha;
  top->isHitTestable = c.topHitTestable;
  rt->input().injectTap(205, 205);
  rt->step();
  EXPECT_EQ(got, c.expected) << c.what;
}

// In the second row each of the three events is offered to the top square and then to the bottom
// one, which gives six entries. An unhandled begin does not stop the later end and tap from being
// offered to both again.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryTable,
    ::testing::Values(
        DeliveryCase{"topmost wins", true, true, 1, false, {"top:began", "top:ended", "top:tap1"}},
        DeliveryCase{"not handled goes on",
                     false,
                     true,
                     1,
                     false,
                     {"top:began", "bottom:began", "top:ended", "bottom:ended", "top:tap1", "bottom:tap1"}},
        DeliveryCase{"hidden takes nothing", true, false, 1, false,
                     {"bottom:began", "bottom:ended", "bottom:tap1"}},
        DeliveryCase{"alpha 0 takes nothing", true, true, 0, false,
                     {"bottom:began", "bottom:ended", "bottom:tap1"}},
        DeliveryCase{"hit-testable hidden still takes", true, false, 1, true,
                     {"top:began", "top:ended", "top:tap1"}},
        DeliveryCase{"hit-testable alpha 0 still takes", true, true, 0, true,
                     {"top:began", "top:ended", "top:tap1"}}));

TEST_F(TouchTest, MissesAndGroupsFollowTheTree) {
  auto g = rt->stage().emplace<Group>();
  g->x = 500;  // the square inside sits at canvas (600, 600)
  g->y = 500;
  g->name = "group";
  auto* log = &got;
  g->onTouch = [log](const TouchEvent& e) {
    log->push_back(std::string("group:") + touchPhaseName(e.phase));
    return true;
  };
  // The inner square returns false, so its event climbs to the group, whose own handler then logs
  // it.
  square(*g, "inner", 100, 100, false);
  // (100, 100) is the square's position inside the group. It would hit if the group's offset of
  // 500 were left out; on the canvas the square covers 550 to 650.
  touch(TouchPhase::Began, 100, 100);  // nothing there
  touch(TouchPhase::Ended, 100, 100);
  EXPECT_TRUE(got.empty());
  touch(TouchPhase::Began, 640, 640);
  EXPECT_EQ(got, (std::vector<std::string>{"inner:began", "group:began"}));

  // A hidden group hides its contents from touches too.
  touch(TouchPhase::Ended, 640, 640);
  // Drops what the end of the last touch logged, so the check below sees the hidden group alone.
  got.clear();
  g->isVisible = false;
  touch(TouchPhase::Began, 640, 640);
  EXPECT_TRUE(got.empty());
}

TEST_F(TouchTest, RotationScaleAndClipAreHonoured) {
  auto g = rt->stage().emplace<Group>();
  auto r = square(*g, "r", 300, 300);
  r->xScale = -2;  // mirrored and twice as wide: 200 wide
  r->rotation = 90;  // now 100 wide, 200 high
  // The turned square covers x 250 to 350 and y 200 to 400. This point is inside and (390, 300) is
  // outside; without the rotation it would be the other way round.
  touch(TouchPhase::Began, 300, 390);
  touch(TouchPhase::Ended, 300, 390);
  // Began, ended and the tap.
  EXPECT_EQ(got.size(), 3u);
  got.clear();
  touch(TouchPhase::Began, 390, 300);
  touch(TouchPhase::Ended, 390, 300);
  EXPECT_TRUE(got.empty());
  g->clip = RectF{0, 0, 300, 1000};  // cuts the right half of the square
  // x = 320 is inside the square but past the clip edge at 300, while 280 further down is inside
  // both.
  touch(TouchPhase::Began, 320, 300);
  touch(TouchPhase::Ended, 320, 300);
  EXPECT_TRUE(got.empty());
  touch(TouchPhase::Began, 280, 300);
  EXPECT_EQ(got, (std::vector<std::string>{"r:began"}));
}

TEST_F(TouchTest, FocusKeepsAFingerThatSlidesOff) {
  auto button = square(rt->stage(), "button", 200, 200);
  square(rt->stage(), "other", 500, 500);
  Input* input = &rt->input();
  auto* log = &got;
  Ref<Rect> handle = button;
  // Replaces the logging handler from square(). The focus is taken for this touch id at the begin,
  // so the later move and end come here although they lie 300 away, on "other".
  button->onTouch = [log, input, handle](const TouchEvent& e) {
    log->push_back(std::string("button:") + touchPhaseName(e.phase));
    if (e.phase == TouchPhase::Began) input->setFocus(handle, e.id);
    return true;
  };
  touch(TouchPhase::Began, 200, 200);
  touch(TouchPhase::Moved, 500, 500);   // over "other": still the button's
  touch(TouchPhase::Ended, 500, 500);
  // No tap entry: a finger that ends this far from its start is not a tap, focus or not.
  EXPECT_EQ(got, (std::vector<std::string>{"button:began", "button:moved", "button:ended"}));
  // After the end the focus is gone: the next touch goes by place again.
  got.clear();
  touch(TouchPhase::Began, 500, 500);
  EXPECT_EQ(got, (std::vector<std::string>{"other:began"}));
}

TEST_F(TouchTest, RemovedObjectsGetNothing) {
  // Neither square handles events, so without the removal the begin would reach "bottom" after
  // "top".
  auto bottom = square(rt->stage(), "bottom", 200, 200, false);
  auto top = square(rt->stage(), "top", 200, 200, false);
  Ref<Rect> b = bottom;
  auto* log = &got;
  // The top handler removes the object beneath before the event reaches it.
  top->onTouch = [log, b](const TouchEvent& e) {
    log->push_back(std::string("top:") + touchPhaseName(e.phase));
    if (b) b->removeSelf();
    return false;
  };
  touch(TouchPhase::Began, 200, 200);
  EXPECT_EQ(got, (std::vector<std::string>{"top:began"}));
  // A Ref to a removed object tests false, which is also what the `if (b)` in the handler relies
  // on when it runs again.
  EXPECT_FALSE(bottom);

  // A focused object removed mid-touch gets no more events.
  got.clear();
  Input* input = &rt->input();
  Ref<Rect> t = top;
  top->onTouch = [log, input, t](const TouchEvent& e) {
    log->push_back(std::string("top:") + touchPhaseName(e.phase));
    input->setFocus(t, e.id);
    return true;
  };
  // Ends the touch begun above, so the new handler logs an end and the tap handler from square()
  // still answers. The begin that follows starts the touch whose focused object is then removed.
  touch(TouchPhase::Ended, 200, 200);
  touch(TouchPhase::Began, 200, 200);
  top->removeSelf();
  touch(TouchPhase::Moved, 210, 210);
  touch(TouchPhase::Ended, 210, 210);
  EXPECT_EQ(got, (std::vector<std::string>{"top:ended", "top:tap1", "top:began"}));
}

// The object goes away while its own handler is running. By the end of that step the Ref is empty
// and no release is left waiting.
TEST_F(TouchTest, RemovingItselfInsideItsHandlerIsSafe) {
  auto r = square(rt->stage(), "r", 200, 200);
  Ref<Rect> self = r;
  r->onTouch = [self](const TouchEvent&) {
    self->removeSelf();
    return true;
  };
  touch(TouchPhase::Began, 200, 200);
  EXPECT_FALSE(r);
  EXPECT_EQ(rt->stage().pendingReleases(), 0u);  // freed at the frame's removal point
}

// `framesHeld` counts the extra steps between the frame of the begin and the frame of the end.
struct TapCase {
  const char* what;
  float endX;
  int framesHeld;
  bool isTap;
};

class TapTable : public TouchTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapTable, TapNeedsStillnessAndBrevity) {
  const TapCase& c = GetParam();
  square(rt->stage(), "r", 300, 300);
  touch(TouchPhase::Began, 300, 300);
  // A step is a thirtieth of a second. With 29 extra steps the end comes 30 steps after the begin,
  // which is 1000 ms; with 30 it comes after 1033 ms.
  for (int i = 0; i < c.framesHeld; ++i) rt->step();
  touch(TouchPhase::Ended, c.endX, 300);
  const bool tapped = !got.empty() && got.back() == "r:tap1";
  EXPECT_EQ(tapped, c.isTap) << c.what;
}

// Both limits are inclusive. The ends at 320 and 321 are still inside the square, which reaches to
// 350, so distance decides these rows and not a miss.
INSTANTIATE_TEST_SUITE_P(Cases, TapTable,
                         ::testing::Values(TapCase{"in place, quick", 300, 0, true},
                                           TapCase{"moved 20: still a tap", 320, 0, true},
                                           TapCase{"moved 21: no tap", 321, 0, false},
                                           TapCase{"held 1000 ms: still a tap", 300, 29, true},
                                           TapCase{"held 1033 ms: no tap", 300, 30, false}));

// The second tap lands 5 units away and one frame later, so it counts as 2. After the idle frames
// the count starts again at 1.
TEST_F(TouchTest, QuickSecondTapCountsUp) {
  square(rt->stage(), "r", 300, 300);
  rt->input().injectTap(300, 300);
  rt->step();
  rt->input().injectTap(305, 300);
  rt->step();
  for (int i = 0; i < 20; ++i) rt->step();  // 667 ms later: a fresh tap
  rt->input().injectTap(300, 300);
  rt->step();
  std::vector<std::string> taps;
  // Began and ended entries are left out; the tap numbers are what matters here.
  for (const auto& s : got) {
    if (s.find("tap") != std::string::npos) taps.push_back(s);
  }
  EXPECT_EQ(taps, (std::vector<std::string>{"r:tap1", "r:tap2", "r:tap1"}));
}

// All four events are queued before one step and come out in the order of injection. Finger 2 ends
// and taps while finger 1 is still down, so each id needs its own start point and time.
TEST_F(TouchTest, MultitouchKeepsFingersApart) {
  square(rt->stage(), "a", 200, 200);
  square(rt->stage(), "b", 500, 500);
  rt->input().injectTouch(TouchPhase::Began, 200, 200, 1);
  rt->input().injectTouch(TouchPhase::Began, 500, 500, 2);
  rt->input().injectTouch(TouchPhase::Ended, 500, 500, 2);
  rt->input().injectTouch(TouchPhase::Ended, 200, 200, 1);
  rt->step();
  EXPECT_EQ(got, (std::vector<std::string>{"a:began", "b:began", "b:ended", "b:tap1", "a:ended",
                                           "a:tap1"}));
  got.clear();
  // With multitouch off, a second finger that lands while the first is down is dropped, even over
  // another square.
  rt->input().setMultitouch(false);
  rt->input().injectTouch(TouchPhase::Began, 200, 200, 1);
  rt->input().injectTouch(TouchPhase::Began, 500, 500, 2);
  rt->step();
  EXPECT_EQ(got, (std::vector<std::string>{"a:began"}));
}

// The listener added last is asked first. "space" is handled by neither and reaches both; "back"
// is handled by the second, so the first does not hear it.
TEST_F(TouchTest, KeysHaveNoRepeatAndStopWhenHandled) {
  std::vector<std::string> heard;
  auto* h = &heard;
  rt->input().addKeyListener([h](const KeyEvent& e) {
    h->push_back("first:" + e.keyName + ":" + e.phaseName());
    return false;
  });
  // Ties the second listener to a lifetime; the first is added without one and stays to the end of
  // the test.
  Lifetime owner;
  rt->input().addKeyListener(
      [h](const KeyEvent& e) {
        h->push_back("second:" + e.keyName + ":" + e.phaseName());
        return e.keyName == "back";
      },
      owner);
  rt->input().injectKey("space", KeyPhase::Down);
  rt->input().injectKey("space", KeyPhase::Down);  // held: no repeat
  rt->input().injectKey("space", KeyPhase::Up);
  rt->input().injectKey("back", KeyPhase::Down);
  rt->step();
  EXPECT_EQ(heard, (std::vector<std::string>{"second:space:down", "first:space:down", "second:space:up",
                                             "first:space:up", "second:back:down"}));
  heard.clear();
  owner.reset();  // its listener goes with it
  // The same key that was held back above now reaches the first listener, as nothing before it
  // handles the event.
  rt->input().injectKey("back", KeyPhase::Up);
  rt->step();
  EXPECT_EQ(heard, (std::vector<std::string>{"first:back:up"}));
}

}  // namespace
}  // namespace engine
