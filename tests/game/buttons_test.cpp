// The touchable-button helpers and the touch blocker, driven through the
// runtime's input like a finger: what a press shows, where touches and taps
// go, and what falls through to the object underneath.
#include <gtest/gtest.h>

#include <memory>

#include "config.h"
#include "engine/base/clock.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scripts/audioController.h"
#include "support/services.h"

namespace {

using engine::TouchPhase;

// The tests treat this point as the button's centre, so the touch points in them are offsets from
// it.
constexpr float kButtonX = 300;
constexpr float kButtonY = 500;

// The group holds below_, which covers the whole 768 x 1382 canvas, then button_, and the helper
// under test adds its hit area as the last child. A touch or tap that the hit area lets through is
// therefore counted by below_.
class ButtonsTest : public ::testing::Test {
 protected:
  ButtonsTest()
      : runtime_(engine::Runtime::headless(clock_, game::config::content())),
        services_(*runtime_, clock_) {
    group_ = runtime_->stage().emplace<engine::Group>();
    // What lies below the button: counts what reaches it.
    below_ = group_->emplace<engine::Rect>(768, 1382);
    below_->x = 384;
    below_->y = 691;
    below_->onTouch = [this](const engine::TouchEvent&) { ++touchesBelow_; return true; };
    below_->onTap = [this](const engine::TapEvent&) { ++tapsBelow_; return true; };

    button_ = group_->emplace<engine::Rect>(100, 50);
    button_->x = kButtonX;
    button_->y = kButtonY;
  }
  // The handlers capture this fixture, so the group leaves the stage and one more frame runs while
  // the fixture's members still exist.
  ~ButtonsTest() override {
    group_->removeSelf();
    runtime_->step();
  }

  void giveTap() {
    button_->onTap = [this](const engine::TapEvent&) { ++taps_; return true; };
  }
  // Each call injects one event and runs one frame, so the expectations after it see the event
  // already handled.
  void touch(TouchPhase phase, float x = kButtonX, float y = kButtonY) {
    runtime_->input().injectTouch(phase, x, y);
    runtime_->step();
  }
  void tap(float x = kButtonX, float y = kButtonY) {
    runtime_->input().injectTap(x, y);
    runtime_->step();
  }

  // Declaration order matters here: the runtime is built from the clock and the services from the
  // runtime, and destruction runs in reverse.
  engine::ManualClock clock_;
  std::unique_ptr<engine::Runtime> runtime_;
  testsupport::ProgramServices services_;
  engine::Ref<engine::Group> group_;
  engine::Ref<engine::Rect> below_;
  engine::Ref<engine::Rect> button_;
  int taps_ = 0;
  int touchesBelow_ = 0;
  int tapsBelow_ = 0;
};

TEST_F(ButtonsTest, HitAreaIsLargerAndStaysWhereTheButtonWas) {
  giveTap();
  // The tap at +58, +28 lies outside the button's own half size of 50 x 25 but inside the enlarged
  // area, so it counts only if the area really is larger.
  game::G_makeButtonTouchable(button_, *group_);
  button_->x = 600;  // moving the button later moves nothing
  // 1.2 x 100 wide: 60 units either side of the old centre.
  tap(kButtonX + 58, kButtonY + 28);
  EXPECT_EQ(taps_, 1);
  // At 62 units from the old centre the tap is just past the 60 unit edge and lands on below_
  // instead.
  tap(kButtonX + 62, kButtonY);
  EXPECT_EQ(taps_, 1);
  EXPECT_EQ(tapsBelow_, 1);
}

TEST_F(ButtonsTest, PressAndReleaseTable) {
  // Touch and tap are judged separately, because a hit area may keep the touch and still let the
  // tap through.
  struct Case {
    const char* name;
    float alpha;
    bool visible;
    bool hitTestable;
    bool hasTap;
    bool pressShows;     // scale 0.9 while the finger is down
    bool touchPasses;    // the object below gets the touch
    bool tapForwarded;   // the button's tap runs
    bool tapPasses;      // the object below gets the tap
  };
  // The press is taken when the button can be seen (visible with alpha above 0) or is marked
  // hit-testable. The last row shows that a button without a tap handler still takes the press,
  // while the tap goes on to the object below.
  const Case cases[] = {
      {"shown", 1, true, false, true, true, false, true, false},
      {"alpha 0, not hit-testable", 0, true, false, true, false, true, false, true},
      {"invisible, not hit-testable", 1, false, false, true, false, true, false, true},
      {"invisible but hit-testable", 1, false, true, true, true, false, true, false},
      {"alpha 0 but hit-testable", 0, true, true, true, true, false, true, false},
      {"no tap of its own", 1, true, false, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    taps_ = touchesBelow_ = tapsBelow_ = 0;
    // The child count before the call; the helper must add exactly one child, the hit area.
    auto area = group_->numChildren();
    button_->alpha = c.alpha;
    button_->isVisible = c.visible;
    button_->isHitTestable = c.hitTestable;
    button_->xScale = button_->yScale = 1;
    // All the cases share one button, so the handler left by the case before has to be cleared
    // explicitly.
    if (c.hasTap) giveTap(); else button_->onTap = nullptr;
    game::G_makeButtonTouchable(button_, *group_);
    ASSERT_EQ(group_->numChildren(), area + 1) << c.name;

    touch(TouchPhase::Began);
    EXPECT_FLOAT_EQ(button_->xScale, c.pressShows ? 0.9f : 1.0f) << c.name;
    EXPECT_FLOAT_EQ(button_->yScale, c.pressShows ? 0.9f : 1.0f) << c.name;
    touch(TouchPhase::Ended);
    EXPECT_FLOAT_EQ(button_->xScale, 1.0f) << c.name;
    // Began and Ended can both reach the object below, so this asks only whether something
    // arrived, not how often.
    EXPECT_EQ(touchesBelow_ > 0, c.touchPasses) << c.name;

    // The press above also made a tap; count the next one alone.
    taps_ = tapsBelow_ = 0;
    tap();
    EXPECT_EQ(taps_ == 1, c.tapForwarded) << c.name;
    EXPECT_EQ(tapsBelow_ == 1, c.tapPasses) << c.name;

    // Next case on a fresh hit area.
    group_->child(group_->numChildren() - 1)->removeSelf();
    runtime_->step();
  }
}

TEST_F(ButtonsTest, FingerSlidingOffKeepsThePress) {
  giveTap();
  game::G_makeButtonTouchable(button_, *group_);
  touch(TouchPhase::Began);
  // This point is 400 units right of and 700 below the centre, far outside the hit area but still
  // over below_, so a lost focus would show up in touchesBelow_.
  touch(TouchPhase::Moved, 700, 1200);
  EXPECT_FLOAT_EQ(button_->xScale, 0.9f);
  EXPECT_EQ(touchesBelow_, 0);  // the hit area holds the focus
  touch(TouchPhase::Ended, 700, 1200);
  EXPECT_FLOAT_EQ(button_->xScale, 1.0f);
  EXPECT_EQ(touchesBelow_, 0);
  EXPECT_EQ(taps_, 0);  // ended far away: no tap
}

TEST_F(ButtonsTest, CancelledTouchReleasesToo) {
  game::G_makeButtonTouchable(button_, *group_);
  touch(TouchPhase::Began);
  touch(TouchPhase::Cancelled);
  EXPECT_FLOAT_EQ(button_->xScale, 1.0f);
}

TEST_F(ButtonsTest, ReleaseRestoresScaleOneWhateverItWas) {
  // Release writes 1 instead of putting back the earlier scale: 0.5 and 1.7 both end as 1.
  button_->xScale = 0.5f;
  button_->yScale = 1.7f;
  game::G_makeButtonTouchable(button_, *group_);
  touch(TouchPhase::Began);
  touch(TouchPhase::Ended);
  EXPECT_FLOAT_EQ(button_->xScale, 1.0f);
  EXPECT_FLOAT_EQ(button_->yScale, 1.0f);
}

TEST_F(ButtonsTest, ButtonHiddenWhilePressedIsStillLetGo) {
  game::G_makeButtonTouchable(button_, *group_);
  touch(TouchPhase::Began);
  // In the table above, alpha 0 without hit-testing refuses a new press; a press already begun
  // must still end in a release.
  button_->alpha = 0;
  touch(TouchPhase::Ended);
  EXPECT_FLOAT_EQ(button_->xScale, 1.0f);
}

TEST_F(ButtonsTest, PressAsksForTheClickSoundAsAnEffect) {
  game::G_makeButtonTouchable(button_, *group_);
  // The channel number serves as a counter of sounds asked for: one press and its release together
  // must move it by exactly one.
  const auto before = services_.audio().nextChannel();
  touch(TouchPhase::Began);
  touch(TouchPhase::Ended);
  EXPECT_EQ(services_.audio().nextChannel(), before + 1);
}

TEST_F(ButtonsTest, SecondKindMovesTheButtonDownInstead) {
  giveTap();
  game::G_makeButtonTouchable2(button_, *group_);
  touch(TouchPhase::Began);
  // While held, the button stands at 510 instead of 500 and keeps its scale; sliding off leaves it
  // there until the release.
  EXPECT_FLOAT_EQ(button_->y, kButtonY + 10);
  EXPECT_FLOAT_EQ(button_->xScale, 1.0f);
  touch(TouchPhase::Moved, 10, 10);
  EXPECT_FLOAT_EQ(button_->y, kButtonY + 10);
  touch(TouchPhase::Ended, 10, 10);
  EXPECT_FLOAT_EQ(button_->y, kButtonY);
  tap();
  EXPECT_EQ(taps_, 1);
  EXPECT_FLOAT_EQ(button_->y, kButtonY);
}

TEST_F(ButtonsTest, TapThatRemovesTheButtonIsSafe) {
  // The handler holds its own Ref and tests it before use, since a Ref turns false once its object
  // has been removed.
  engine::Ref<engine::Rect> self = button_;
  button_->onTap = [self, this](const engine::TapEvent&) {
    ++taps_;
    if (self) self->removeSelf();
    return true;
  };
  game::G_makeButtonTouchable(button_, *group_);
  tap();
  EXPECT_EQ(taps_, 1);
  EXPECT_FALSE(button_);
  tap();  // the hit area stays but its button is gone: taps pass on
  EXPECT_EQ(taps_, 1);
  EXPECT_EQ(tapsBelow_, 1);
}

TEST_F(ButtonsTest, BlockerSwallowsEverythingEvenHidden) {
  giveTap();
  // The overlay joins the stage after the fixture's group and so lies above the button and below_.
  auto overlay = runtime_->stage().emplace<engine::Group>();
  auto blocker = game::G_makeAlphaLayerBlocker(*overlay);
  ASSERT_TRUE(blocker);
  EXPECT_FLOAT_EQ(blocker->width, 40000);
  EXPECT_FLOAT_EQ(blocker->height, 40000);
  EXPECT_FLOAT_EQ(blocker->x, -10000);
  EXPECT_FLOAT_EQ(blocker->y, -10000);
  EXPECT_FLOAT_EQ(blocker->alpha, 0.5f);
  EXPECT_FLOAT_EQ(blocker->fill.r, 0.1f);
  EXPECT_FLOAT_EQ(blocker->fill.g, 0.1f);
  EXPECT_FLOAT_EQ(blocker->fill.b, 0.1f);
  EXPECT_EQ(blocker->parent(), overlay.get());

  // The counters are checked once after both passes, so a single leak at any of the three points,
  // with the blocker shown or hidden, fails the test.
  for (bool hidden : {false, true}) {
    blocker->isVisible = !hidden;
    for (engine::Vec2 p : {engine::Vec2{kButtonX, kButtonY}, engine::Vec2{5, 5}, engine::Vec2{760, 1375}}) {
      tap(p.x, p.y);
      touch(TouchPhase::Began, p.x, p.y);
      touch(TouchPhase::Ended, p.x, p.y);
    }
  }
  EXPECT_EQ(taps_, 0);
  EXPECT_EQ(tapsBelow_, 0);
  EXPECT_EQ(touchesBelow_, 0);

  blocker->removeSelf();
  runtime_->step();
  // The same tap now reaches the button, which proves that the zeros above came from the blocker
  // and not from a dead handler.
  tap();
  EXPECT_EQ(taps_, 1);
  overlay->removeSelf();
}

}  // namespace
