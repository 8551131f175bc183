// The nut shop: built hidden, shown, a pack taken or the shop closed, and
// what it leaves behind; on the frame clock, through taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/widget_buyCoins.h"
#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/canvas.h"
#include "support/atlas_pixels.h"
#include "support/ui_fixture.h"

namespace {

using State = game::ShopPanel::State;
using game::WidgetBuyCoins;

// Taps go in screen coordinates, and the X's position is local to the content group. That group
// hangs in the bottom half, so its y adds the half's resting offset and takes off the content's
// rise. With the 190 and -250 checked below, the X lands 60 above its local y, and only once the
// halves have met.
constexpr float kCloseX = game::ShopPanel::kCloseXX;
constexpr float kCloseY =
    game::ShopPanel::kCloseXY + game::kPanelHalfOpenOffset - game::ShopPanel::kContentRise;

class NutShop : public uitest::PanelFixture {
 protected:
  // The shop is reached through a global accessor, not owned by the fixture, so it is destroyed
  // before the parent goes. One left open would make the next test's createCoinBuyDialog return
  // false.
  void TearDown() override {
    shop().destroy();
    PanelFixture::TearDown();
  }
  WidgetBuyCoins& shop() { return game::widget_buyCoins(); }
  const game::ShopPanel& panel() { return shop().panel(); }
  // Builds and shows, with an on-close action that logs.
  void open() {
    // A failed ASSERT here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(shop().createCoinBuyDialog(*parent));
    ASSERT_TRUE(shop().showBoltBuyDialog([this] { log.push_back("closed"); }));
  }
  void tapPack(int i) { tap(WidgetBuyCoins::buyScreenX(), WidgetBuyCoins::buyScreenY(i)); }
  // Gives -1 when the key is missing or not a number, so "never written" stays distinct from a
  // stored 0.
  int storedGold() {
    auto v = game::localStorage().read(game::LocalStorage::Keys::gold);
    return v && v->is_number() ? v->get<int>() : -1;
  }

  std::vector<std::string> log;
};

TEST_F(NutShop, BuiltHiddenItCatchesNothingUntilShown) {
  ASSERT_TRUE(shop().createCoinBuyDialog(*parent));
  EXPECT_EQ(panel().state(), State::Built);
  EXPECT_FALSE(panel().coinGroup->isVisible);
  EXPECT_EQ(parent->child(parent->numChildren() - 1)->name, "shopPanel") << "on top of the parent";
  // Dimmer, top half, bottom half (content last in it), light line.
  const engine::Group& g = *panel().coinGroup;
  // Child order is drawing order: the dimmer must come first to lie under both halves, and the
  // light line last to show over them.
  ASSERT_EQ(g.numChildren(), 4);
  EXPECT_EQ(g.child(0)->name, "alphaLayerBlocker");
  EXPECT_EQ(g.child(1)->name, "coinBackGroupTop");
  EXPECT_EQ(g.child(2)->name, "coinBackGroupBottom");
  EXPECT_EQ(g.child(3)->name, "Panel_1_TopBottom_CollisionLight");
  // The content is a child of the bottom half, so it travels with it.
  EXPECT_TRUE(panel().coinGuiGroup->parent() == panel().coinBackGroupBottom.get());
  EXPECT_FLOAT_EQ(panel().coinGuiGroup->y, -250);
  // The halves wait 1382 either side of the centre and come to rest at 190 either side.
  EXPECT_FLOAT_EQ(panel().coinBackGroupTop->y, -1382);
  EXPECT_FLOAT_EQ(panel().coinBackGroupBottom->y, 1382);
  tap(100, 1200);
  EXPECT_EQ(tapsBehind, 1) << "a hidden shop lets taps through";
  // Longer than the whole opening, which takes about 1400 ms, so an animation started by the build
  // would show.
  stepFor(3000);
  EXPECT_EQ(panel().state(), State::Built) << "nothing moves before the show";
}

TEST_F(NutShop, FourPacksTopToBottomEachWithItsOwnButton) {
  ASSERT_TRUE(shop().createCoinBuyDialog(*parent));
  engine::Group& content = *panel().coinGuiGroup;
  const int amounts[] = {10, 25, 50, 100};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto amount = find(content, "packAmount" + std::to_string(i)).as<engine::Text>();
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), std::to_string(amounts[i]));
    // Black, on a light tag drawn under it that holds the whole number.
    EXPECT_EQ(amount->fill, (engine::Color{0, 0, 0, 1}));
    auto tag = find(content, "packTag" + std::to_string(i)).as<engine::Image>();
    ASSERT_TRUE(tag);
    EXPECT_LT(content.indexOf(*tag), content.indexOf(*amount));
    const engine::RectF text = amount->contentBounds();
    // The text's x is the middle of its wrap box, so the digits start half the wrap width to the
    // left and run for the measured width.
    const float textLeft = amount->x - amount->style().wrapWidth / 2;
    const float textRight = textLeft + amount->measuredWidth();
    // Sampled at both ends and the middle, at half the text's height, so a tag too narrow for a
    // three-digit amount fails.
    for (float x : {textLeft, (textLeft + textRight) / 2, textRight}) {
      const std::optional<engine::Color> face =
          atlastest::pixelAt(*tag, x, text.y + text.h / 2);
      ASSERT_TRUE(face) << "the tag ends before x " << x;
      EXPECT_GT(face->a, 0.9f) << x;
      EXPECT_GT(atlastest::luminance(*face), 0.5f) << "a light face at x " << x;
    }
    auto buy = find(content, "buyCoins" + std::to_string(i));
    ASSERT_TRUE(buy);
    // Rows are 110 apart: 661, 771, 881, 991.
    EXPECT_FLOAT_EQ(buy->y, 661 + 110 * i);
    EXPECT_FLOAT_EQ(buy->x, 545);
    if (i > 0) {
      EXPECT_GT(buy->y, find(content, "buyCoins" + std::to_string(i - 1))->y);
    }
  }
  auto heading = find(content, "coinsHeading").as<engine::Text>();
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->text(), "Need more nuts? Pick a bag!");
}

// Each pack adds exactly its nuts, stored before the panel starts closing,
// and the on-close action runs once the shop is gone.
TEST_F(NutShop, EachPackAddsItsNutsStoredAtTheTapThenClosesOnce) {
  const int amounts[] = {10, 25, 50, 100};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    log.clear();
    // Memory and storage start from the same 7, so the two checks after the tap show that both
    // were updated.
    game::dataControl().totalCoins = 7;
    game::localStorage().write(game::LocalStorage::Keys::gold, 7);
    open();
    stepFor(1400);
    ASSERT_EQ(panel().state(), State::Open);
    tapPack(i);
    EXPECT_EQ(game::dataControl().totalCoins, 7 + amounts[i]);
    EXPECT_EQ(storedGold(), 7 + amounts[i]) << "stored at the tap";
    EXPECT_EQ(panel().state(), State::Closing);
    EXPECT_FLOAT_EQ(panel().coinGuiGroup->alpha, 0);
    // Were this tap taken, the first pack would leave 27 instead of 17.
    tapPack(i);  // a second tap during the closing
    tap(kCloseX, kCloseY);
    EXPECT_EQ(game::dataControl().totalCoins, 7 + amounts[i]);
    // The closing ends between 800 and 940 ms after these taps; the action must wait for that end.
    stepFor(800);
    EXPECT_TRUE(log.empty()) << "not before the halves are out";
    stepFor(140);
    EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(panel().exists());
    EXPECT_EQ(parent->numChildren(), 1) << "nothing of the shop is left";
  }
}

TEST_F(NutShop, TheCloseXChangesNothingAndRunsTheActionOnce) {
  game::dataControl().totalCoins = 3;
  open();
  stepFor(1400);
  tap(kCloseX, kCloseY);
  tap(kCloseX, kCloseY);
  stepFor(1040);
  EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
  EXPECT_EQ(game::dataControl().totalCoins, 3);
  // Closing without a purchase must not even store the unchanged total.
  EXPECT_EQ(storedGold(), -1) << "nothing written";
}

TEST_F(NutShop, ControlsActOnlyOnceTheContentShows) {
  game::dataControl().totalCoins = 0;
  open();
  EXPECT_EQ(panel().state(), State::Opening);
  EXPECT_TRUE(panel().coinGroup->isVisible);
  stepFor(500);
  // Mid-slide: pack 3 would add 100 if its button were already live.
  tapPack(3);
  tap(kCloseX, kCloseY);
  // The two taps are counted as one frame each, which brings the clock to 1000 ms after the show,
  // when the halves have met.
  stepFor(1000 - 500 - 2 * testsupport::kFrameMs);
  EXPECT_FLOAT_EQ(panel().coinBackGroupTop->y, -190);
  EXPECT_FLOAT_EQ(panel().coinBackGroupBottom->y, 190);
  stepFor(300);  // the light is flashing
  tapPack(3);
  tap(kCloseX, kCloseY);
  EXPECT_EQ(game::dataControl().totalCoins, 0);
  EXPECT_EQ(panel().state(), State::Opening);
  stepFor(100);
  EXPECT_EQ(panel().state(), State::Open);
  EXPECT_FLOAT_EQ(panel().coinGuiGroup->alpha, 1);
  // Exactly 10 shows that neither earlier tap on the 100 pack was kept and applied late.
  tapPack(0);
  EXPECT_EQ(game::dataControl().totalCoins, 10);
}

// The dimmer swallows every tap behind the shop from the show until the
// removal, and nothing catches taps after it.
TEST_F(NutShop, TapsBehindAreSwallowedFromTheShowToTheRemoval) {
  open();
  // Taps right at the show, halfway through the opening and once open.
  for (double wait : {0.0, 700.0, 700.0}) {
    stepFor(wait);
    tap(100, 1250);
  }
  ASSERT_EQ(panel().state(), State::Open);
  tap(kCloseX, kCloseY);
  stepFor(500);
  tap(100, 1250);
  EXPECT_EQ(tapsBehind, 0);
  // Brings the closing to at least 1040 ms, past the removal, so the next tap is the only one to
  // get through.
  stepFor(540);
  tap(100, 1250);
  EXPECT_EQ(tapsBehind, 1);
}

TEST_F(NutShop, OneShopAtATimeThenAFreshOneWithItsOwnAction) {
  open();
  // Kept for comparison: the refused builds must leave this very group in place, and the later
  // build must make another.
  const engine::Ref<engine::Group> first = panel().coinGroup;
  EXPECT_FALSE(shop().createCoinBuyDialog(*parent)) << "while opening";
  // The refused show must not replace the first action either; the log later holds "closed" and no
  // "second".
  EXPECT_FALSE(shop().showBoltBuyDialog([this] { log.push_back("second"); }));
  stepFor(1400);
  EXPECT_FALSE(shop().createCoinBuyDialog(*parent)) << "while open";
  tap(kCloseX, kCloseY);
  EXPECT_FALSE(shop().createCoinBuyDialog(*parent)) << "while closing";
  EXPECT_TRUE(panel().coinGroup == first);
  stepFor(1040);
  EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
  EXPECT_FALSE(shop().showBoltBuyDialog()) << "a closed shop is not shown again";

  ASSERT_TRUE(shop().createCoinBuyDialog(*parent));
  EXPECT_FALSE(panel().coinGroup == first);
  ASSERT_TRUE(shop().showBoltBuyDialog([this] { log.push_back("fresh"); }));
  stepFor(1400);
  tapPack(1);
  stepFor(1040);
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "fresh"}));
  // This test sets no starting total, so 25 relies on the count beginning at zero.
  EXPECT_EQ(game::dataControl().totalCoins, 25);
}

TEST_F(NutShop, GoesWithItsParentAndRunsNothing) {
  open();
  // Halfway through the opening, so animations are still pending when the parent goes.
  stepFor(700);
  parent->removeSelf();
  // Long enough for the opening and a closing to have run out, had either survived the removal.
  stepFor(2000);
  EXPECT_FALSE(panel().exists());
  EXPECT_TRUE(log.empty());
  // The old parent has left the stage, so the fixture's pointer is moved to a new group before
  // building again.
  parent = rt().stage().emplace<engine::Group>();
  EXPECT_TRUE(shop().createCoinBuyDialog(*parent)) << "builds again in a new parent";
}

}  // namespace
