// The pause dialog on a running level, reached the way the player reaches
// it: the HUD's pause button over the game scene's own frame.
#include <gtest/gtest.h>

#include "config.h"
#include "UI/widget_pause.h"
#include "global.h"
#include "scenes/game/guiControl.h"
#include "support/scene_fixture.h"

namespace {

using State = game::PanelDialog::State;

// SetUp() brings a level to the point where it is being played and its overlay has gone, so the
// first tap of a test can go straight to the HUD's pause button.
class PauseDialog : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    enterAndPlay();
    waitForOverlayGone();
  }
  const game::PanelDialog& frame() { return game::widget_pause().frame(); }
  // The button's place is worked out from the globals, 60 in from the screen's width and 50 above
  // the display's bottom edge, so the taps follow the screen size.
  float pauseX() { return static_cast<float>(game::globals().G_screenWidth - 60); }
  float pauseY() { return static_cast<float>(game::globals().G_displayBottom - 50); }
  void tap(float x, float y) {
    rt().input().injectTap(x, y);
    step();
  }
  // Turns milliseconds into the nearest whole number of frames. With frames of 1000 / 30 ms, 140
  // ms is 4.2 frames, and adding 0.5 before the cut gives 4.
  void stepFor(double ms) { step(static_cast<int>(ms / game::config::content().frameMs() + 0.5)); }
};

TEST_F(PauseDialog, ThePauseButtonPausesAndOpensTheDialogOnce) {
  ASSERT_FALSE(scene()->gamepaused());
  tap(pauseX(), pauseY());
  EXPECT_TRUE(scene()->gamepaused());
  ASSERT_EQ(frame().state(), State::Opening);
  EXPECT_TRUE(frame().backRect) << "the run is dimmed";
  EXPECT_TRUE(frame().group->parent() == &scene()->view());
  auto button = game::guiControl().settingsButton;
  EXPECT_NEAR(button->y, pauseY() + 10, 1) << "the button drops";
  // At 400 ms the button is still on its way back up; the 140 ms that follow bring the total to
  // 540, past the 500 ms of the movement.
  stepFor(400);
  EXPECT_LT(button->y, pauseY() + 10);
  EXPECT_GT(button->y, pauseY());
  stepFor(140);
  EXPECT_FLOAT_EQ(button->y, pauseY()) << "and comes back in 500 ms";
  const engine::Ref<engine::Group> first = frame().group;
  // The HUD is raised above the dialog every frame, so its button still
  // takes taps; they open nothing more.
  tap(pauseX(), pauseY());
  EXPECT_TRUE(frame().group == first);
  // True means refused, as the dialog is already open.
  EXPECT_TRUE(game::widget_pause().CreateSettings(scene()->view(), {}, {}));
}

TEST_F(PauseDialog, ContinueResumesOnlyOnceTheHalvesAreOut) {
  tap(pauseX(), pauseY());
  stepFor(1400);
  ASSERT_EQ(frame().state(), State::Open);
  // Taken with the dialog fully open, so the later comparison covers time in which the run was
  // paused.
  const double clockAtPause = scene()->levelClock();
  tap(384, 600);  // continue
  EXPECT_EQ(frame().state(), State::Closing);
  // The slide-out is sampled twice: at 900 ms the run must still be paused, at 1040 ms it must
  // have resumed.
  stepFor(900);
  EXPECT_TRUE(scene()->gamepaused()) << "still paused while the halves slide out";
  stepFor(140);
  EXPECT_FALSE(scene()->gamepaused());
  EXPECT_EQ(frame().state(), State::Closed);
  EXPECT_GT(scene()->levelClock(), clockAtPause) << "the level clock ran on meanwhile";
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene1MainName);
}

TEST_F(PauseDialog, TheCloseXResumesTooButNotDuringTheOpening) {
  tap(pauseX(), pauseY());
  // 700 ms falls within the opening, which the other tests give 1400 ms. The early tap is dropped,
  // not kept for later: 2000 ms on, the dialog is still open.
  stepFor(700);
  tap(554, 379);
  stepFor(2000);
  EXPECT_TRUE(scene()->gamepaused()) << "the X was tapped before the content showed";
  EXPECT_EQ(frame().state(), State::Open);
  tap(554, 379);
  stepFor(1040);
  EXPECT_FALSE(scene()->gamepaused());
}

TEST_F(PauseDialog, BackToMapLeavesTheRunPausedAndGoesToTheMap) {
  tap(pauseX(), pauseY());
  stepFor(1400);
  tap(384, 730);  // back to map
  // The first choice hides the content at once, so this second tap cannot turn the way to the map
  // into a resume.
  tap(384, 600);  // continue, too late: the content is hidden
  stepFor(1040);
  EXPECT_EQ(frame().state(), State::Closed);
  ASSERT_NE(scene(), nullptr);
  EXPECT_TRUE(scene()->gamepaused());
  EXPECT_TRUE(scene()->leaving());
  EXPECT_FALSE(scene()->frameListenerInstalled());
  // The dialog is closed before the scene changes; 30 more frames let the change to the map
  // finish.
  step(30);
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene2MapName);
}

}  // namespace
