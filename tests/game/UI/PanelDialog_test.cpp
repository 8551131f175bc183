// The panel dialog frame: its layers, the opening and closing on the frame
// clock, the one-instance rule, the controls' gating and what it leaves
// behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/PanelDialog.h"
#include "support/ui_fixture.h"

namespace {

using State = game::PanelDialog::State;

// Opens, taps and closes one dialog frame inside the fixture's parent. log collects what ran, in
// order, so the tests can tell an action from the follow-up that comes when the closing has
// finished.
class PanelDialogTest : public uitest::PanelFixture {
 protected:
  // Opens a dialog with one content button at (384, 600) that closes it.
  bool openDialog(bool dim) {
    game::PanelDialog::Options options;
    options.dimBlocker = dim;
    options.afterCloseX = [this] { log.push_back("after X"); };
    game::PanelDialog* f = &frame;
    options.buildContent = [this, f](engine::Group& content) {
      auto button = content.emplace<engine::Rect>(200, 80);
      button->x = 384;
      button->y = 600;
      button->name = "action";
      // whenShown wraps the action so that a tap acts only while the dialog is fully open; taps
      // during the opening and the closing are dropped.
      auto act = f->whenShown([this, f] {
        log.push_back("action");
        f->close([this] { log.push_back("after action"); });
      });
      button->onTap = [act](const engine::TapEvent&) {
        act();
        return true;
      };
    };
    // False means that a new dialog was opened, true that one was already there and was kept.
    return frame.open(*parent, std::move(options));
  }
  std::vector<std::string> layerNames() {
    std::vector<std::string> names;
    for (int i = 0; i < frame.group->numChildren(); ++i) names.push_back(frame.group->child(i)->name);
    return names;
  }
  // A drag on the screen (no tap).
  void drag(float x, float y) {
    // All three phases are queued for a single frame.
    rt().input().injectTouch(engine::TouchPhase::Began, x, y);
    rt().input().injectTouch(engine::TouchPhase::Moved, x, y + 100);
    rt().input().injectTouch(engine::TouchPhase::Ended, x, y + 100);
    step();
  }

  game::PanelDialog frame;
  std::vector<std::string> log;
};

TEST_F(PanelDialogTest, LayersInTheirOrderWithTheHalvesOutOfSight) {
  EXPECT_FALSE(openDialog(true));
  ASSERT_TRUE(frame.group);
  EXPECT_EQ(parent->child(parent->numChildren() - 1)->name, "panelDialog") << "on top of the parent";
  EXPECT_EQ(layerNames(), (std::vector<std::string>{"alphaLayerBlocker", "alphaLayer", "coinBackGroupTop",
                                                    "coinBackGroupBottom",
                                                    "Panel_1_TopBottom_CollisionLight", "coinGuiGroup"}));
  // The halves start 1382 out and come to rest 190 from the middle, one above and one below.
  EXPECT_FLOAT_EQ(frame.coinBackGroupTop->y, -1382);
  EXPECT_FLOAT_EQ(frame.coinBackGroupBottom->y, 1382);
  EXPECT_FLOAT_EQ(frame.coinGuiGroup->alpha, 0);
  EXPECT_FLOAT_EQ(frame.coinBackmiddleLine->alpha, 0);
  // Content: the catcher, the close X and its hit area, then the dialog's own.
  EXPECT_EQ(frame.coinGuiGroup->child(0)->name, "contentCatcher");
  EXPECT_EQ(frame.coinGuiGroup->child(1)->name, "Close_X");
  EXPECT_FLOAT_EQ(frame.closeX->x, 554);
  EXPECT_FLOAT_EQ(frame.closeX->y, 379);
  EXPECT_EQ(frame.coinGuiGroup->child(2)->name, "buttonHitArea");
  EXPECT_EQ(frame.coinGuiGroup->child(3)->name, "action");
  EXPECT_EQ(frame.state(), State::Opening);
}

TEST_F(PanelDialogTest, WithoutDimmingThereIsNoBlocker) {
  openDialog(false);
  EXPECT_EQ(layerNames().front(), "alphaLayer");
  EXPECT_FALSE(frame.backRect);
  // Taps are swallowed, drags reach what lies behind.
  tap(100, 1000);
  drag(100, 1000);
  EXPECT_EQ(tapsBehind, 0);
  EXPECT_GT(touchesBehind, 0);
}

TEST_F(PanelDialogTest, OpensInFourteenHundredMsAndOnlyThenTakesItsControls) {
  openDialog(true);
  // The halves are in by 1000 ms and the light runs after that. The waits add up to 1000 + 100 +
  // 200 + 140 = 1440 ms, 40 past the full opening time.
  stepFor(1000);
  EXPECT_FLOAT_EQ(frame.coinBackGroupTop->y, -190);
  EXPECT_FLOAT_EQ(frame.coinBackGroupBottom->y, 190);
  EXPECT_EQ(frame.state(), State::Opening);
  tap(384, 600);  // the content button
  tap(554, 379);  // the close X
  EXPECT_TRUE(log.empty()) << "nothing acts during the opening";
  // The bottom half arrived: the light rises and falls, then the content.
  stepFor(100);
  EXPECT_GT(frame.coinBackmiddleLine->alpha, 0);
  stepFor(200);
  EXPECT_LT(frame.coinBackmiddleLine->alpha, 1);
  EXPECT_EQ(frame.state(), State::Opening);
  stepFor(140);
  EXPECT_EQ(frame.state(), State::Open);
  EXPECT_FLOAT_EQ(frame.coinGuiGroup->alpha, 1);
  EXPECT_FLOAT_EQ(frame.coinBackmiddleLine->alpha, 0);
  tap(384, 600);
  // Only the action so far: its follow-up waits until the closing has finished.
  EXPECT_EQ(log, (std::vector<std::string>{"action"}));
}

TEST_F(PanelDialogTest, OneInstanceUntilTheCloseHasFinished) {
  EXPECT_FALSE(openDialog(true));
  // Holding a reference keeps the first group alive, so a later dialog can't reuse its address and
  // pass for it.
  const engine::Ref<engine::Group> first = frame.group;
  // The two waits add up to 1500 ms, which is past the opening, so the loop ends with the dialog
  // open.
  for (double wait : {500.0, 1000.0}) {
    EXPECT_TRUE(openDialog(true)) << "while opening";
    stepFor(wait);
  }
  EXPECT_TRUE(openDialog(true)) << "while open";
  EXPECT_TRUE(frame.group == first);
  tap(554, 379);
  ASSERT_EQ(frame.state(), State::Closing);
  EXPECT_TRUE(openDialog(true)) << "while closing";
  // Both taps come after the closing has begun. A second close would log "after X" twice, and the
  // content button would log "action".
  tap(554, 379);  // a second tap on the X
  tap(384, 600);  // and on the content
  stepFor(1040);
  EXPECT_EQ(frame.state(), State::Closed);
  EXPECT_EQ(log, (std::vector<std::string>{"after X"})) << "the close ran once, its follow-up after it";
  EXPECT_FALSE(openDialog(true)) << "a fresh dialog";
  EXPECT_FALSE(frame.group == first);
}

TEST_F(PanelDialogTest, ClosingHidesTheContentAndLeavesNothingBehind) {
  openDialog(true);
  stepFor(1440);
  // Taps are compared with this count and not with 0, so that only those made from here on matter.
  const int before = tapsBehind;
  tap(100, 1000);
  drag(100, 1000);
  EXPECT_EQ(tapsBehind, before);
  EXPECT_EQ(touchesBehind, 0) << "the dimmed dialog takes drags too";
  tap(384, 600);
  EXPECT_FLOAT_EQ(frame.coinGuiGroup->alpha, 0);
  // The content goes at once, but the halves are still on their way out: the follow-up has run
  // after 500 + 540 = 1040 ms and not yet after 500.
  stepFor(500);
  EXPECT_LT(frame.coinBackGroupTop->y, -190);
  EXPECT_TRUE(log == (std::vector<std::string>{"action"}));
  stepFor(540);
  EXPECT_EQ(log, (std::vector<std::string>{"action", "after action"}));
  EXPECT_FALSE(frame.group);
  EXPECT_EQ(parent->numChildren(), 1) << "only what was there before";
  tap(100, 1000);
  drag(100, 1000);
  EXPECT_EQ(tapsBehind, before + 1);
  EXPECT_GT(touchesBehind, 0);
}

TEST_F(PanelDialogTest, RemovingTheParentEndsTheDialog) {
  openDialog(true);
  stepFor(500);
  // Losing the parent halfway through the opening must also end the state, or the one-instance
  // rule would refuse the next dialog.
  parent->removeSelf();
  stepFor(2000);
  EXPECT_EQ(frame.state(), State::Closed);
  EXPECT_TRUE(log.empty());
  auto other = rt().stage().emplace<engine::Group>();
  // openDialog() opens in parent, so the removed group has to be replaced first.
  parent = other;
  EXPECT_FALSE(openDialog(true)) << "opens again in a new parent";
  stepFor(1440);
  EXPECT_EQ(frame.state(), State::Open);
}

TEST_F(PanelDialogTest, DestroyWithNothingOpenDoesNothing) {
  frame.DestroySettings();
  EXPECT_EQ(parent->numChildren(), 1);
  openDialog(false);
  // The group is gone at once, and the 2000 ms that follow give a leftover timer or callback time
  // to show itself in log.
  frame.DestroySettings();
  EXPECT_EQ(parent->numChildren(), 1);
  stepFor(2000);
  EXPECT_TRUE(log.empty()) << "no completion of the destroyed dialog runs";
}

}  // namespace
