// The HUD on its own (built into a bare view): the pill-button layout for 0
// to 4 allowed kinds, the rolling time counter at the edges of its digits,
// the multiplier badge by multiplier and its place after the nut text, the
// tutorial prompts stage by stage with their pulse, and a rebuild that
// leaves one HUD.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/guiControl.h"
#include "support/atlas_pixels.h"
#include "support/device_shapes.h"
#include "support/scene_fixture.h"

namespace {

using game::GuiControl;
using game::guiControl;
using Pill = GuiControl::Pill;

// --- pill layout -------------------------------------------------------------

struct LayoutCase {
  const char* name;
  // Entries stand in the order Power, Shield, Scuba, Key, as the rows below show. How many are
  // true sets the spacing, whether or not the player holds any of them.
  std::array<bool, 4> allowed;
  // Held count for each kind, in the same order as allowed. Stock of a kind that isn't allowed
  // adds no button: {0, 3, 3, 3} with only Power allowed gives an empty layout.
  std::array<int, 4> stock;
  // Only the buttons that should appear, left to right. Kinds with nothing held are left out, and
  // leave no gap.
  std::vector<GuiControl::PillSlot> expected;
};

// The spacing comes from the allowed count and the position from the rank among held kinds. With
// two or more kinds allowed, the first button is at 84 and the gap is 400 / (allowed - 1): 400,
// 200 or 133.33. So Shield alone is at 84 when three kinds are allowed, although it stands at 284
// when Power is held too.
TEST(PillLayout, ButtonsPackFromTheLeftAtTheAllowedKindsSpacing) {
  const double third = 400.0 / 3;
  const LayoutCase cases[] = {
      {"no kind allowed", {false, false, false, false}, {5, 5, 5, 5}, {}},
      {"one kind: the middle slot", {false, false, true, false}, {0, 0, 1, 0}, {{Pill::Scuba, 284}}},
      {"one kind, none held", {true, false, false, false}, {0, 3, 3, 3}, {}},
      {"two kinds", {true, false, false, true}, {1, 0, 0, 1}, {{Pill::Power, 84}, {Pill::Key, 484}}},
      {"power and key, only power held", {true, false, false, true}, {2, 0, 0, 0},
       {{Pill::Power, 84}}},
      {"three kinds", {true, true, true, false}, {1, 1, 1, 0},
       {{Pill::Power, 84}, {Pill::Shield, 284}, {Pill::Scuba, 484}}},
      {"three kinds, only shield held", {true, true, true, false}, {0, 4, 0, 9},
       {{Pill::Shield, 84}}},
      {"four kinds", {true, true, true, true}, {1, 2, 3, 4},
       {{Pill::Power, 84}, {Pill::Shield, 84 + third}, {Pill::Scuba, 84 + 2 * third},
        {Pill::Key, 484}}},
      {"four kinds, two held", {true, true, true, true}, {0, 1, 0, 1},
       {{Pill::Shield, 84}, {Pill::Key, 84 + third}}},
      {"a negative stock is none", {true, true, false, false}, {-1, 1, 0, 0}, {{Pill::Shield, 84}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto slots = GuiControl::pillLayout(c.allowed, c.stock, 768);
    // Stops the test on a wrong count, because the loop below indexes both lists with the same i.
    ASSERT_EQ(slots.size(), c.expected.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      EXPECT_EQ(slots[i].kind, c.expected[i].kind);
      EXPECT_NEAR(slots[i].x, c.expected[i].x, 1e-9);
    }
  }
}

// --- the HUD in a bare view --------------------------------------------------

class Hud : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    view_ = rt().stage().emplace<engine::Group>();
    // Needs view_ to be set already, since build() hands it to resetGUI.
    build();
  }
  void build(const game::LevelSettings& level = {}) {
    // The callbacks do nothing; the tests read the HUD's state and don't depend on what its
    // buttons trigger.
    guiControl().resetGUI(view_, [] {}, [](bool) {}, level);
  }
  // The digit a window shows (fractional while it rolls).
  static double shown(const GuiControl::DigitWindow& w) { return (-w.position() - 10) / 60; }
  // Drives the HUD frame by frame with the clock at frame / 30 s.
  void runClockTo(int frame) {
    // Continues from the frame the last call reached, so the clock only goes forward. A target at
    // or below frame_ runs no update at all.
    for (; frame_ < frame; ++frame_) {
      // The clock is set before the update that reads it. Using frame_ + 1 makes the last update
      // see the target itself: runClockTo(285) ends at 9.5 s.
      game::dataControl().setLevelTime((frame_ + 1) / 30.0);
      guiControl().update(0, game::config::content().frameMs());
    }
  }
  engine::Ref<engine::Group> view_;
  // Frames driven so far in this test.
  int frame_ = 0;
};

TEST_F(Hud, BuildsItsPiecesInTheirDrawOrderAndPlaces) {
  GuiControl& g = guiControl();
  const auto order = [&](const engine::Ref<engine::DisplayObject>& o) { return view_->indexOf(*o); };
  // Front and back of both arrow rows are listed alternately, so the check also proves that the
  // two rows are interleaved and not stacked one after the other.
  const std::vector<engine::Ref<engine::DisplayObject>> bottomToTop = {
      g.counterBack, g.boltIcon, g.multBack, g.mult2x, g.mult3x, g.mult5x,
      g.thousandsView.view, g.hundredsView.view, g.tensView.view, g.unitsView.view, g.coinText,
      g.alpha, g.tutorialText1, g.arrows.front(), g.arrows2.front(), g.arrows.back(),
      g.arrows2.back(), g.tutorialText2, g.tutorialText2a, g.circles.front(), g.circles.back(),
      g.tutorialText3, g.settingsButton, g.bottomPowerUpGroup};
  for (std::size_t i = 0; i + 1 < bottomToTop.size(); ++i) {
    ASSERT_TRUE(bottomToTop[i]) << i;
    // Comparing neighbours is enough to prove the whole order. Other children may lie between two
    // listed pieces.
    EXPECT_LT(order(bottomToTop[i]), order(bottomToTop[i + 1])) << i;
  }
  const float windowX[4] = {576, 610, 644, 678};
  const GuiControl::DigitWindow* windows[4] = {&g.thousandsView, &g.hundredsView, &g.tensView,
                                               &g.unitsView};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(windows[i]->view->x, windowX[i]);
    EXPECT_FLOAT_EQ(windows[i]->view->y, 24);
    ASSERT_TRUE(windows[i]->view->clip.has_value());
    EXPECT_FLOAT_EQ(windows[i]->view->clip->w, 32);
    EXPECT_FLOAT_EQ(windows[i]->view->clip->h, 56);
    // A new window rests at position -10, which shown() turns into digit 0.
    EXPECT_DOUBLE_EQ(shown(*windows[i]), 0);
  }
  EXPECT_FLOAT_EQ(g.counterBack->x, 643);
  EXPECT_FLOAT_EQ(g.counterBack->y, 49);
  EXPECT_FLOAT_EQ(g.settingsButton->x, 708);
  EXPECT_FLOAT_EQ(g.settingsButton->y, 1332);
  EXPECT_EQ(g.arrows.size(), 7u);
  EXPECT_EQ(g.circles.size(), 9u);
  // The arrow row runs from 0.2 to 0.8 of the 768 width.
  EXPECT_FLOAT_EQ(g.arrows.front()->x, 153.6f);
  EXPECT_FLOAT_EQ(g.arrows.back()->x, 614.4f);
  EXPECT_FLOAT_EQ(g.arrows2.front()->xScale, -1);
  EXPECT_FLOAT_EQ(g.circles.front()->radius, 15);
  EXPECT_FLOAT_EQ(g.circles.back()->radius, 55);
  EXPECT_EQ(g.tutorialText1->text(), "Swipe to turn your robot around");
  EXPECT_FLOAT_EQ(g.tutorialText3->style().wrapWidth, 0.7f * 768);
  EXPECT_EQ(g.bottomPowerUpGroup->numChildren(), 0);  // the default level allows no pill

  // A rebuild leaves one HUD.
  const int children = view_->numChildren();
  // Builds into the same view; pieces kept from the first HUD would raise the child count.
  build();
  EXPECT_EQ(view_->numChildren(), children);
}

TEST_F(Hud, TheCounterRollsItsDigitsOneSecondAheadOfTheWrap) {
  GuiControl& g = guiControl();
  struct Row {
    int frame;  // clock = frame / 30 s
    double thousands, hundreds, tens, units;
  };
  const Row rows[] = {
      {0, 0, 0, 0, 0},
      {285, 0, 0, 0.5, 9.5},   // 9.5 s: tens half way to 1, units half way past 9
      {300, 0, 0, 1, 0},       // 10 s: tens arrived, units jumped back to 0
      {2985, 0, 0.5, 0, 9.5},  // 99.5 s: the tens jumped to 0 at 99 s, hundreds rolling
      {3000, 0, 1, 0, 0},      // 100 s
  };
  // Rows must stay in rising frame order, because runClockTo can't go back. The first row runs no
  // update and checks the HUD as built.
  for (const Row& r : rows) {
    runClockTo(r.frame);
    SCOPED_TRACE(testing::Message() << r.frame / 30.0 << " s");
    // A digit is 60 position units tall, so 0.05 allows 3 units of lag behind the clock.
    EXPECT_NEAR(shown(g.thousandsView), r.thousands, 0.05);
    EXPECT_NEAR(shown(g.hundredsView), r.hundreds, 0.05);
    EXPECT_NEAR(shown(g.tensView), r.tens, 0.05);
    EXPECT_NEAR(shown(g.unitsView), r.units, 0.05);
  }
}

TEST_F(Hud, AZeroFrameTimeMovesOnlyAWindowFarOff) {
  GuiControl& g = guiControl();
  // With no time passed a window can't roll, so a change here can only be a jump.
  g.updateScoreDisplay(0, 0, 9.99);  // units target 600 away from 0: jumps
  EXPECT_NEAR(shown(g.unitsView), 9.99, 1e-4);
  EXPECT_DOUBLE_EQ(shown(g.tensView), 0);  // 60 away: waits for time
  g.updateScoreDisplay(0, 500, 9.99);       // half a second at 60 units per second
  // 500 ms at that speed is 30 units, half of the 60 between two digits.
  EXPECT_NEAR(shown(g.tensView), 0.5, 1e-4);
  g.updateScoreDisplay(0, 500, 9.99);
  EXPECT_NEAR(shown(g.tensView), 1, 1e-4);
  g.updateScoreDisplay(0, 500, 9.99);  // within 1 unit: rests
  // Another 30 units would show 1.5 if the window didn't stop near its target.
  EXPECT_NEAR(shown(g.tensView), 1, 1e-4);
}

TEST_F(Hud, TheBadgeShowsTheMultipliersColourAndImage) {
  GuiControl& g = guiControl();
  struct Case {
    int multiplier;
    // Empty means the disc is hidden, and its colour is then not checked.
    std::optional<engine::Color> disc;
    int image;  // 0: none, else 2, 3 or 5
  };
  const Case cases[] = {
      {1, std::nullopt, 0},
      {2, engine::Color::rgb255(224, 95, 42), 2},
      {3, engine::Color::rgb255(146, 39, 143), 3},
      {4, std::nullopt, 0},
      {5, engine::Color::rgb255(17, 134, 57), 5},
      {0, std::nullopt, 0},
  };
  // The hidden cases follow shown ones, so each update must also switch off what the previous
  // multiplier left on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    game::dataControl().multiplier = c.multiplier;
    g.update(0, 0);
    EXPECT_EQ(g.multBack->isVisible, c.disc.has_value());
    if (c.disc) {
      EXPECT_EQ(g.multBack->fill, *c.disc);
    }
    EXPECT_EQ(g.mult2x->isVisible, c.image == 2);
    EXPECT_EQ(g.mult3x->isVisible, c.image == 3);
    EXPECT_EQ(g.mult5x->isVisible, c.image == 5);
  }
}

TEST_F(Hud, TheBadgeFollowsTheNutCountsLength) {
  GuiControl& g = guiControl();
  game::dataControl().multiplier = 2;
  game::dataControl().totalCoins = 9;
  g.update(0, 0);
  EXPECT_EQ(g.coinText->text(), "9");
  const float nine = g.multBack->x;
  const float nineWidth = g.coinText->measuredWidth();
  // The badge must be placed after the new text is set in the same update, or it would use the
  // width of the old count.
  EXPECT_FLOAT_EQ(nine, 115 + nineWidth + 50);
  game::dataControl().totalCoins = 10;
  g.update(0, 0);
  EXPECT_EQ(g.coinText->text(), "10");
  const float moved = g.multBack->x - nine;
  EXPECT_FLOAT_EQ(moved, g.coinText->measuredWidth() - nineWidth);
  // The equality above would also hold if both sides were 0, so these bounds prove that the text
  // really grew.
  EXPECT_GT(moved, 12);  // about one digit of the 40-unit font
  EXPECT_LT(moved, 40);
  EXPECT_FLOAT_EQ(g.mult2x->x, g.multBack->x);
}

TEST_F(Hud, PromptsFollowTheTutorialStageAndPulse) {
  GuiControl& g = guiControl();
  struct Row {
    int stage;
    // Expected alpha of the dim layer, where 0 means no dimming.
    float dim;
    // left stands for the arrows row and right for arrows2.
    bool left, right, circles;
    bool swipe, tap, tap2, pp;
  };
  // The stages in the order a first play walks them.
  const Row rows[] = {
      {0, 0, false, false, false, false, false, false, false},
      {1, 0.4f, true, false, false, true, false, false, false},
      {31, 0, false, false, false, false, false, false, false},
      {32, 0.4f, false, true, false, true, false, false, false},
      {2, 0, false, false, false, false, false, false, false},
      {3, 0, false, false, true, false, true, false, false},  // circles without the dim layer
      {21, 0, false, false, false, false, false, false, false},
      {22, 0, false, false, false, false, false, true, false},
      {4, 0, false, false, false, false, false, false, false},
      {5, 0.4f, false, false, false, false, false, false, true},
      {6, 0, false, false, false, false, false, false, false},
  };
  const auto textOn = [](const engine::Ref<engine::Text>& t) { return t->alpha == 1.0f; };
  // Each stage gets a single update, so the old prompt must vanish and the new one appear within
  // one frame.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage);
    game::dataControl().tutorialStage = r.stage;
    g.update(0, game::config::content().frameMs());
    EXPECT_FLOAT_EQ(g.alpha->alpha, r.dim);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(g.arrows[i]->isVisible, r.left);
      EXPECT_EQ(g.arrows2[i]->isVisible, r.right);
    }
    for (const auto& c : g.circles) EXPECT_EQ(c->isVisible, r.circles);
    // Texts are switched by their alpha. The arrows and circles use isVisible instead, because
    // their alpha carries the pulse.
    EXPECT_EQ(textOn(g.tutorialText1), r.swipe);
    EXPECT_EQ(textOn(g.tutorialText2), r.tap);
    EXPECT_EQ(textOn(g.tutorialText2a), r.tap2);
    EXPECT_EQ(textOn(g.tutorialText3), r.pp);
    // Every piece of the rows pulses, shown or not.
    for (int i = 0; i < 7; ++i) {
      // totalTime is read after the update, so it is the value the HUD used. The angle is in
      // radians, and 20 * (i + 1) shifts each piece against its neighbour: at time 0 the first
      // arrow has 0.5 + 0.5 * sin(20), about 0.96.
      const double expected = 0.5 + 0.5 * std::sin(6 * g.totalTime + 20 * (i + 1));
      EXPECT_NEAR(g.arrows[i]->alpha, expected, 1e-5);
      EXPECT_NEAR(g.arrows2[i]->alpha, expected, 1e-5);
    }
    // The ninth circle follows the same formula: 20 * 9 = 180, again radians and not degrees.
    EXPECT_NEAR(g.circles[8]->alpha, 0.5 + 0.5 * std::sin(6 * g.totalTime + 180), 1e-5);
  }
}

// The bottom row stands low: the pause button's frame reaches 64 units and
// the pill buttons' 14 below the band's bottom edge. What their pictures
// show (every pixel of the atlas page that is not transparent) lies inside
// the band at their places, on each device shape.
TEST_F(Hud, TheBottomRowShowsWhollyInsideTheBandOnEveryShape) {
  game::LevelSettings everyPill;
  everyPill.hasPowerPill = everyPill.hasShieldPill = everyPill.hasScubaPill = everyPill.hasKeyPill = true;
  game::DataControl& store = game::dataControl();
  store.incrementPowerPill(1);
  store.incrementShieldPill(1);
  store.incrementScubaPill(1);
  store.incrementKeyPill(1);
  for (const testsupport::DeviceShape& shape : testsupport::kDeviceShapes) {
    SCOPED_TRACE(shape.name);
    game::setGlobals(game::computeDisplayGlobals(shape.pixelWidth, shape.pixelHeight));
    const game::Globals& g = game::globals();
    build(everyPill);
    GuiControl& hud = guiControl();
    std::vector<engine::Ref<engine::DisplayObject>> pieces = {hud.settingsButton};
    for (const GuiControl::PillButton& b : hud.pillButtons) pieces.push_back(b.button);
    ASSERT_EQ(pieces.size(), 5u);
    for (const engine::Ref<engine::DisplayObject>& piece : pieces) {
      SCOPED_TRACE(piece->name);
      EXPECT_GT(piece->y + piece->contentBounds().h / 2, g.G_displayBottom) << "its frame reaches below the band";
      auto image = piece.as<engine::Image>();
      ASSERT_TRUE(image);
      const std::optional<engine::RectF> shown = atlastest::shownBox(*image);
      ASSERT_TRUE(shown) << "the picture shows nothing";
      EXPECT_GE(shown->x, 0);
      EXPECT_LE(shown->x + shown->w, g.G_screenWidth);
      EXPECT_GE(shown->y, g.G_displayTop);
      EXPECT_LE(shown->y + shown->h, g.G_displayBottom);
    }
  }
}

}  // namespace
