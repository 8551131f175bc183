// The busy overlay's rules: one at a time, its message and self-close, the
// cogs' turning and the taps it keeps from the screen beneath.
#include <gtest/gtest.h>

#include <string>

#include "UI/widget_loading.h"
#include "support/ui_fixture.h"

namespace {

using game::WidgetLoading;

// Every test talks to the one overlay behind game::widget_loading(), which outlives a test, so
// TearDown() destroys it before the base fixture goes. screen_ stands for the covered screen and
// starts with a single child, the button whose taps are counted.
class BusyOverlay : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    screen_ = screenBeneath();
  }
  void TearDown() override {
    loading().DestroyLoading();
    UiFixture::TearDown();
  }
  static WidgetLoading& loading() { return game::widget_loading(); }

  engine::Ref<engine::Group> screen_;
};

// ShowLoading() answers false when it put the overlay up and true when one was already shown and
// the call was refused.
TEST_F(BusyOverlay, ShowsItsLayerCogsAndLineAndRefusesASecondOne) {
  EXPECT_FALSE(loading().ShowLoading(*screen_));
  ASSERT_TRUE(loading().isShown());
  EXPECT_FLOAT_EQ(loading().alphaLayer->alpha, 0.5f);
  EXPECT_EQ(loading().line->text(), "Loading") << "the text of test.bro";
  EXPECT_FLOAT_EQ(loading().cog_medium->x, 434);
  EXPECT_FLOAT_EQ(loading().cog_medium->y, 531);

  const engine::Ref<engine::Group> first = loading().group;
  EXPECT_TRUE(loading().ShowLoading(*screen_, std::string("Another")));
  EXPECT_TRUE(loading().group == first);
  EXPECT_EQ(loading().line->text(), "Loading");
  EXPECT_EQ(screen_->numChildren(), 2) << "the button and one overlay";
  // 3000 ms is twice the 1500 ms after which a message closes itself, so a close timer wrongly
  // started by the refused call would show here.
  stepFor(3000);
  EXPECT_TRUE(loading().isShown()) << "the refused text brought no close time";
}

TEST_F(BusyOverlay, TapsAndTouchesAnywhereReachNothingBeneath) {
  loading().ShowLoading(*screen_);
  // The points are the middle of the screen, two opposite corners and the medium cog's own
  // position.
  for (const auto& [x, y] : {std::pair{384.f, 691.f}, {10.f, 10.f}, {758.f, 1372.f}, {434.f, 531.f}}) {
    tap(x, y);
  }
  // A raw touch is sent as well because the screen beneath counts touches apart from taps.
  rt().input().injectTouch(engine::TouchPhase::Began, 300, 300);
  step();
  rt().input().injectTouch(engine::TouchPhase::Ended, 300, 300);
  step();
  EXPECT_EQ(tapsBeneath_, 0);
  EXPECT_EQ(touchesBeneath_, 0);

  loading().DestroyLoading();
  tap(384, 691);
  EXPECT_EQ(tapsBeneath_, 1) << "nothing is left to catch taps";
}

TEST_F(BusyOverlay, AMessageIsShownInPlaceOfTheLineAndClosesItself) {
  step();
  loading().ShowLoading(*screen_, std::string("Saving your robot"));
  EXPECT_EQ(loading().line->text(), "Saving your robot");
  // 1460 ms leaves the overlay just short of its 1500 ms; the next 40 ms take it there.
  stepFor(1500 - 40);
  EXPECT_TRUE(loading().isShown());
  stepFor(40);
  EXPECT_FALSE(loading().isShown());
  EXPECT_EQ(screen_->numChildren(), 1);
}

TEST_F(BusyOverlay, ADestroyedMessageNeverClosesALaterOverlay) {
  loading().ShowLoading(*screen_, std::string("First"));
  stepFor(500);
  loading().DestroyLoading();
  loading().DestroyLoading();  // nothing shown: nothing happens
  EXPECT_FALSE(loading().ShowLoading(*screen_));
  // The first message would have closed at 1500 ms. It was destroyed at 500 ms, so waiting 2000 ms
  // more passes that moment with the second overlay up.
  stepFor(2000);
  EXPECT_TRUE(loading().isShown()) << "the first overlay's close went with it";
  EXPECT_EQ(loading().line->text(), "Loading");
}

TEST_F(BusyOverlay, CogsTurnAtTheirOwnSpeedsFromTheFirstFrameOn) {
  loading().ShowLoading(*screen_);
  step();  // the first frame step sees no time pass
  EXPECT_FLOAT_EQ(loading().cog_large->rotation, 0);
  stepFor(2000);
  struct Case {
    engine::Ref<engine::DisplayObject> cog;
    float degreesPerSecond;
  };
  for (const Case& c : {Case{loading().cog_small, -25.65f}, Case{loading().cog_medium, -18.f},
                        Case{loading().cog_large, 15.f}}) {
    // Two seconds bring the small cog to -51.3 degrees, the medium one to -36 and the large one to
    // 30.
    EXPECT_NEAR(c.cog->rotation, 2 * c.degreesPerSecond, 0.05) << c.cog->name;
  }
}

TEST_F(BusyOverlay, GoesWithItsParentAndShowsAgainAfterwards) {
  loading().ShowLoading(*screen_, std::string("x"));
  screen_->removeSelf();
  // isShown() is asked one frame step after the parent was removed, with no DestroyLoading() call
  // in between.
  step();
  EXPECT_FALSE(loading().isShown());
  auto other = rt().stage().emplace<engine::Group>();
  EXPECT_FALSE(loading().ShowLoading(*other));
  EXPECT_TRUE(loading().group->parent() == other.get());
}

}  // namespace
