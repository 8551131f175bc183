// Timers, tweens and frame listeners on the frame clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/scene/runtime.h"
#include "support/canvas.h"

namespace engine {
namespace {

// Checks when timers, tweens and frame listeners run, counted in frames. A step() moves frame time
// on by about 33.3 ms, so three frames make 100 ms, and no test moves the clock by hand. Callbacks
// write into got or local variables, which the test compares after a chosen number of frames. Work
// can be tied to an owner, and removing that owner drops it without calling back.
class TimersTest : public ::testing::Test {
 protected:
  ManualClock clock;
  std::unique_ptr<Runtime> rt = Runtime::headless(clock, testsupport::canvas());
  std::vector<std::string> got;
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt->step();
  }
};

struct DelayCase {
  double delayMs;
  int firesInFrame;  // 1-based frame in which the timer fires
};

class DelayTable : public TimersTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTable, FiresInTheFirstFrameThatReachesTheDelay) {
  const DelayCase c = GetParam();
  std::int64_t firedAt = -1;
  Runtime* r = rt.get();
  rt->timers().performWithDelay(c.delayMs, [&firedAt, r](const TimerEvent&) { firedAt = r->frameCount(); });
  // Two frames beyond the expected one: if the timer fired again, it would overwrite firedAt with
  // a later frame number.
  frames(c.firesInFrame + 2);
  EXPECT_EQ(firedAt, c.firesInFrame) << c.delayMs;
}

// Frame n reaches n * 33.3 ms. So 33 fits in frame 1 and 34 waits for frame 2 at 66.7; 500 is
// exactly the end of frame 15, which counts as reached, while 501 needs frame 16.
INSTANTIATE_TEST_SUITE_P(Cases, DelayTable,
                         ::testing::Values(DelayCase{0, 1}, DelayCase{33, 1}, DelayCase{34, 2},
                                           DelayCase{500, 15}, DelayCase{501, 16}, DelayCase{1000, 30},
                                           DelayCase{2000, 60}));

TEST_F(TimersTest, OrderRepeatsAndCancellation) {
  auto* log = &got;
  rt->timers().performWithDelay(100, [log](const TimerEvent& e) { log->push_back("b" + std::to_string(e.count)); });
  rt->timers().performWithDelay(50, [log](const TimerEvent& e) { log->push_back("a" + std::to_string(e.count)); }, 3);
  const TimerId forever = rt->timers().performWithDelay(
      100, [log](const TimerEvent& e) { log->push_back("f" + std::to_string(e.count)); }, kForever);
  frames(9);  // 300 ms
  // In frame 3, b1, a2 and f1 are all due at 100 ms and run in the order they were added. a2 is
  // there because repeats count from the due time: a1 was due at 50 but ran at 66.7, and counting
  // from there would push a2 to frame 4, behind f1.
  EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "a2", "f1", "a3", "f2", "f3"}));
  EXPECT_TRUE(rt->timers().cancel(forever));
  // False the second time, as the id no longer names a pending timer.
  EXPECT_FALSE(rt->timers().cancel(forever));
  frames(30);
  EXPECT_EQ(got.size(), 7u);
  EXPECT_EQ(rt->timers().pending(), 0u);
}

TEST_F(TimersTest, CancellingInsideItsOwnCallbackStopsIt) {
  Timers* timers = &rt->timers();
  int fired = 0;
  rt->timers().performWithDelay(
      10,
      [&fired, timers](const TimerEvent& e) {
        // The running timer is cancelled through the id in its own event, and must not be put back
        // in the queue after the callback returns.
        if (++fired == 2) timers->cancel(e.id);
      },
      kForever);
  frames(10);
  EXPECT_EQ(fired, 2);
}

TEST_F(TimersTest, OwnerRemovalDropsTimersTweensAndListeners) {
  auto obj = rt->stage().emplace<Rect>(10, 10);
  int timerRuns = 0, frameRuns = 0, tweenDone = 0;
  rt->timers().performWithDelay(100, [&timerRuns](const TimerEvent&) { ++timerRuns; }, 1, obj);
  rt->addFrameListener([&frameRuns](const FrameEvent&) { ++frameRuns; }, obj);
  rt->tweens().to(obj, {.x = 100, .time = 200, .onComplete = [&tweenDone] { ++tweenDone; }});
  // 66.7 ms: the listener has run twice, while the 100 ms timer and the 200 ms tween are still
  // open.
  frames(2);
  EXPECT_EQ(frameRuns, 2);
  obj->removeSelf();
  frames(20);
  EXPECT_EQ(timerRuns, 0);
  EXPECT_EQ(frameRuns, 2);
  EXPECT_EQ(tweenDone, 0);
  // Zero shows that the entries are really gone, not just kept and skipped.
  EXPECT_EQ(rt->timers().pending(), 0u);
  EXPECT_EQ(rt->tweens().running(), 0u);

  // A module's token works the same way.
  Lifetime token;
  // A 33.3 ms frame spans three 10 ms intervals, yet the timer fires once per frame: two frames
  // give two runs.
  rt->timers().performWithDelay(10, [&timerRuns](const TimerEvent&) { ++timerRuns; }, kForever, token);
  frames(2);
  token.reset();
  frames(2);
  EXPECT_EQ(timerRuns, 2);
}

TEST_F(TimersTest, TweenIsLinearWithDelayAndExactEnd) {
  auto obj = rt->stage().emplace<Rect>(10, 10);
  obj->x = 0;
  obj->alpha = 1;
  Runtime* r = rt.get();
  std::int64_t doneFrame = -1;
  // After the 100 ms delay x moves one unit per ms, so 200 ms gives x 100 and alpha 1 - 1/3. The
  // end at 400 ms is frame 12, where the target values are set exactly.
  rt->tweens().to(obj, {.x = 300, .alpha = 0, .time = 300, .delay = 100,
                        .onComplete = [&doneFrame, r] { doneFrame = r->frameCount(); }});
  frames(3);  // 100 ms: starts now, nothing moved yet
  EXPECT_FLOAT_EQ(obj->x, 0);
  frames(3);  // 200 ms: a third of the way
  EXPECT_NEAR(obj->x, 100, 1e-3);
  EXPECT_NEAR(obj->alpha, 2.0f / 3, 1e-5);
  frames(6);  // 400 ms: done
  EXPECT_FLOAT_EQ(obj->x, 300);
  EXPECT_FLOAT_EQ(obj->alpha, 0);
  EXPECT_EQ(doneFrame, 12);
  frames(3);
  EXPECT_EQ(doneFrame, 12);  // once
}

TEST_F(TimersTest, TweenCancelAndCancelAllStopWhereTheyAre) {
  auto obj = rt->stage().emplace<Rect>(10, 10);
  bool completed = false;
  const TweenId a = rt->tweens().to(obj, {.x = 300, .time = 300, .onComplete = [&completed] { completed = true; }});
  rt->tweens().to(obj, {.y = 300, .time = 300});
  // Three tweens share one object without disturbing each other, as they move different
  // properties.
  rt->tweens().to(obj, {.width = 110, .height = 60, .time = 100});
  frames(3);
  EXPECT_NEAR(obj->width, 110, 1e-3);
  EXPECT_NEAR(obj->height, 60, 1e-3);
  // Stopping leaves x where it is, near 100; it neither jumps to 300 nor runs onComplete.
  EXPECT_TRUE(rt->tweens().cancel(a));
  const float x = obj->x;
  frames(3);
  EXPECT_FLOAT_EQ(obj->x, x);
  // y has reached about 200 by now, so cancelling a did not touch the other tween of the same
  // object.
  EXPECT_GT(obj->y, 150);
  rt->tweens().cancelAll(obj);
  const float y = obj->y;
  frames(10);
  EXPECT_FLOAT_EQ(obj->y, y);
  EXPECT_FALSE(completed);
}

// Two tweens end in the same frame and the first one's completion stops the
// second (a dialog closing tears down the other half's work): the second
// completion must not run, whichever way it was stopped.
TEST_F(TimersTest, CompletionStoppedByAnEarlierCompletionOfTheSameFrameDoesNotRun) {
  enum class Stop { CancelById, CancelAllOfTarget, RemoveTarget };
  for (Stop stop : {Stop::CancelById, Stop::CancelAllOfTarget, Stop::RemoveTarget}) {
    SCOPED_TRACE(static_cast<int>(stop));
    auto first = rt->stage().emplace<Rect>(10, 10);
    auto second = rt->stage().emplace<Rect>(10, 10);
    auto ran = std::make_shared<std::vector<std::string>>();
    // Shared, because the first tween's callback needs an id that exists only once the second
    // tween is added. It is filled in before a frame runs.
    auto secondId = std::make_shared<TweenId>(0);
    Tweens* tweens = &rt->tweens();
    Ref<Rect> secondRef = second;
    rt->tweens().to(first, {.x = 50, .time = 100, .onComplete = [ran, secondId, tweens, secondRef, stop] {
                              ran->push_back("first");
                              if (stop == Stop::CancelById) tweens->cancel(*secondId);
                              if (stop == Stop::CancelAllOfTarget) tweens->cancelAll(secondRef);
                              if (stop == Stop::RemoveTarget && secondRef) secondRef->removeSelf();
                            }});
    *secondId = rt->tweens().to(second, {.x = 50, .time = 100, .onComplete = [ran] { ran->push_back("second"); }});
    // About 133 ms, enough for both 100 ms tweens to end.
    frames(4);
    EXPECT_EQ(*ran, std::vector<std::string>{"first"});
    EXPECT_EQ(rt->tweens().running(), 0u);
    first->removeSelf();
    // Already empty in the RemoveTarget round, hence the check.
    if (second) second->removeSelf();
  }
}

TEST_F(TimersTest, FrameListenersGetTheFrameClock) {
  std::vector<double> stamps;
  // Captured by reference, since the id is known only when addFrameListener returns; the listener
  // first runs in a later step, when it is set.
  ListenerId id = 0;
  Runtime* r = rt.get();
  id = rt->addFrameListener([&stamps, &id, r](const FrameEvent& e) {
    stamps.push_back(e.time);
    if (stamps.size() == 3) r->removeFrameListener(id);
  });
  frames(5);
  ASSERT_EQ(stamps.size(), 3u);
  // The event carries the time at the end of its frame, so the first stamp is one frame and not 0.
  EXPECT_NEAR(stamps[0], testsupport::kFrameMs, 1e-9);
  EXPECT_NEAR(stamps[2], 3 * testsupport::kFrameMs, 1e-9);
}

TEST_F(TimersTest, OneFrameRunsInTheFixedOrder) {
  auto* log = &got;
  auto obj = rt->stage().emplace<Rect>(10, 10);
  Ref<Rect> o = obj;
  obj->onTouch = [log](const TouchEvent&) {
    log->push_back("input");
    return true;
  };
  obj->x = 0;
  obj->y = 0;
  rt->timers().performWithDelay(0, [log](const TimerEvent&) { log->push_back("timer"); });
  rt->tweens().to(obj, {.x = 5, .time = 0, .onComplete = [log] { log->push_back("tween"); }});
  rt->addFrameListener([log](const FrameEvent&) { log->push_back("frame"); });
  rt->addSystem([log](double) { log->push_back("system"); });
  // Added before the system that removes obj, yet it sees an empty handle: systems run ahead of
  // post steps whatever the order of adding.
  rt->addPostStep([log, o](double) { log->push_back(o ? "post" : "post-after-removal"); });
  rt->addSystem([o](double) {
    if (o) o->removeSelf();
  });
  rt->input().injectTouch(TouchPhase::Began, 0, 0);
  rt->step();
  EXPECT_EQ(got, (std::vector<std::string>{"input", "timer", "tween", "frame", "system",
                                           "post-after-removal"}));
  // The object removed during this step was also released in it, after the post steps had their
  // turn or at least before step() returned.
  EXPECT_EQ(rt->stage().pendingReleases(), 0u);
}

}  // namespace
}  // namespace engine
