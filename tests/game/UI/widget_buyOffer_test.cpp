// The special-offer panel: each offer's grant stored at the tap, the goods
// it shows, the decline, the one grant and one close however often it is
// tapped, the title's pulse, and the map's door road through it.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "UI/widget_buyOffer.h"
#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/ui_fixture.h"

namespace {

using State = game::ShopPanel::State;
using game::WidgetBuyOffer;
using Keys = game::LocalStorage::Keys;

// Taps on "BUY" and the X use the panel's own constants, so a layout change moves the tests' taps
// with it.
constexpr float kBuyX = WidgetBuyOffer::buyScreenX(), kBuyY = WidgetBuyOffer::buyScreenY();
constexpr float kCloseX = game::ShopPanel::kCloseXX;
// The X's y on the open panel: its place in the content, moved down by the half-open offset and up
// by the content's rise.
constexpr float kCloseY =
    game::ShopPanel::kCloseXY + game::kPanelHalfOpenOffset - game::ShopPanel::kContentRise;

// The wallet, the four stocks (power, shield, scuba, key) and the no-ads
// flag, as stored.
struct Stored {
  int nuts = 0;
  std::array<int, 4> pills{};
  bool noAds = false;
  // Compares nuts, all four stocks and the flag at once, so one EXPECT_EQ can show that a tap
  // changed nothing stored.
  bool operator==(const Stored&) const = default;
};

// A missing key or a value that is no number counts as 0, so gains can be taken as differences
// even on empty storage.
int storedNumber(const char* key) {
  auto v = game::localStorage().read(key);
  return v && v->is_number() ? v->get<int>() : 0;
}

// Reads local storage and not `dataControl()`, so a grant that stayed in memory would show up as
// missing here.
Stored stored() {
  auto noAds = game::localStorage().read(Keys::noAdsBought);
  return {storedNumber(Keys::gold),
          {storedNumber(Keys::powerpill), storedNumber(Keys::shieldpill), storedNumber(Keys::scubapill),
           storedNumber(Keys::keypill)},
          noAds && noAds->is_boolean() && noAds->get<bool>()};
}

// Drives the one shared widget that `widget_buyOffer()` hands out, so a panel left standing would
// carry over into the next test.
class OfferPanel : public uitest::PanelFixture {
 protected:
  // The panel goes first, while the base fixture's runtime and parent group are still there.
  void TearDown() override {
    offer().destroy();
    PanelFixture::TearDown();
  }
  WidgetBuyOffer& offer() { return game::widget_buyOffer(); }
  const game::ShopPanel& panel() { return offer().panel(); }
  // Builds, shows and waits out the 1400 ms opening. A failed ASSERT in here leaves this helper
  // and not the test that called it.
  void open(int code) {
    offer().createOfferBuyDialog(*parent, code);
    ASSERT_TRUE(panel().exists());
    offer().showOffersBuyDialog([this] { ++closes; });
    stepFor(1400);
    ASSERT_EQ(panel().state(), State::Open);
  }
  int images(engine::Group& root, const std::string& frame) {
    return count(root, [&frame](engine::DisplayObject& o) { return o.name == frame; });
  }
  // Uses `count` as a walk over the tree: the predicate collects each text and returns false, and
  // the number counted is dropped. The result is in the order of the walk, which the caller
  // compares as well.
  std::vector<std::string> texts(engine::Group& root) {
    std::vector<std::string> out;
    count(root, [&out](engine::DisplayObject& o) {
      if (auto* t = dynamic_cast<engine::Text*>(&o)) out.push_back(t->text());
      return false;
    });
    return out;
  }

  int closes = 0;
};

// "BUY" grants the offer, stored before the panel starts closing.
TEST_F(OfferPanel, EachOfferGrantsItsGoodsStoredAtTheTap) {
  struct Case {
    int code;
    Stored gain;
  };
  const Case cases[] = {
      {1, {1000, {0, 0, 0, 0}, false}}, {2, {0, {0, 0, 0, 0}, true}},
      {3, {0, {5, 5, 5, 5}, false}},    {4, {0, {20, 0, 0, 0}, false}},
      {5, {0, {0, 20, 10, 0}, false}},  {6, {100, {0, 0, 0, 0}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    for (const char* key : {Keys::gold, Keys::powerpill, Keys::shieldpill, Keys::scubapill, Keys::keypill,
                            Keys::noAdsBought}) {
      game::localStorage().deleteKey(key);
    }
    // The reset comes after the keys are deleted, so that nothing of the previous offer is left in
    // storage when the module starts afresh.
    game::resetDataControlModule();
    game::dataControl().coinPrizeCollected(3);
    game::dataControl().incrementKeyPill(1);
    // Gains are measured from here, after the nuts and the key were put in, so an offer must add
    // to what is held.
    const Stored before = stored();
    closes = 0;
    open(c.code);
    tap(kBuyX, kBuyY);
    // Read straight after the tap, with none of the closing time stepped: a grant put off until
    // the panel had gone would fail here.
    const Stored after = stored();
    EXPECT_EQ(after.nuts - before.nuts, c.gain.nuts);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(after.pills[k] - before.pills[k], c.gain.pills[k]) << "pill " << k;
    EXPECT_EQ(after.noAds, c.gain.noAds);
    EXPECT_EQ(game::dataControl().totalCoins, before.nuts + c.gain.nuts) << "and in memory";
    EXPECT_EQ(panel().state(), State::Closing);
    // Long enough for the whole closing, after which the callback has run once and the panel is
    // gone.
    stepFor(1040);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(panel().exists());
  }
}

TEST_F(OfferPanel, EachOfferShowsItsTextsAndGoods) {
  struct Case {
    int code;
    std::vector<std::string> goodsTexts;
    int nutIcons, power, shield, scuba, key;
  };
  const Case cases[] = {
      {1, {"1000"}, 1, 0, 0, 0, 0},          {2, {}, 0, 0, 0, 0, 0},
      {3, {"5x", "5x", "5x", "5x"}, 0, 1, 1, 1, 1}, {4, {"20"}, 0, 1, 0, 0, 0},
      {5, {"20x", "10x"}, 0, 0, 1, 1, 0},    {6, {"100"}, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Created but not shown: the texts and pictures must be complete from the building on.
    offer().createOfferBuyDialog(*parent, c.code);
    ASSERT_TRUE(panel().exists());
    engine::Group& content = *panel().coinGuiGroup;
    const std::string key = "offer" + std::to_string(c.code);
    std::vector<std::string> expected = {game::textOf(content, key + ".title"),
                                         game::textOf(content, key + ".text"),
                                         "BUY"};
    expected.insert(expected.end(), c.goodsTexts.begin(), c.goodsTexts.end());
    // The order counts too: title, text, "BUY", then the goods from left to right as the table
    // lists them.
    EXPECT_EQ(texts(content), expected);
    // Both sides above come from the same lookup, so a key handed back for a missing entry would
    // match itself. This check rules that out.
    EXPECT_NE(expected[0], key + ".title") << "the text table has it";
    EXPECT_EQ(images(content, "INP_Icon_Bolts"), c.nutIcons);
    EXPECT_EQ(images(content, "02_power_Kill"), c.power);
    EXPECT_EQ(images(content, "04_power_Teleport"), c.shield);
    EXPECT_EQ(images(content, "03_power_Scuba"), c.scuba);
    EXPECT_EQ(images(content, "05_power_DoorKey"), c.key);
    EXPECT_EQ(images(content, "INP_Button_Buy"), 0) << "the button is named for its use";
    EXPECT_TRUE(find(content, "buyOffer"));
    // Without this the next round's create would be refused, since one panel is allowed at a time.
    offer().destroy();
  }
}

TEST_F(OfferPanel, TheCloseXGrantsNothingAndClosesOnce) {
  const Stored before = stored();
  open(1);
  tap(kCloseX, kCloseY);
  // The first tap has begun the closing, so neither a second X nor a "BUY" may act any more.
  tap(kCloseX, kCloseY);
  tap(kBuyX, kBuyY);
  stepFor(1040);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(game::dataControl().totalCoins, 0);
}

TEST_F(OfferPanel, TwoQuickTapsOnBuyGrantOnce) {
  open(6);
  tap(kBuyX, kBuyY);
  tap(kBuyX, kBuyY);
  stepFor(1040);
  // Offer 6 is worth 100 nuts; a second grant would leave 200.
  EXPECT_EQ(stored().nuts, 100);
  EXPECT_EQ(closes, 1);
}

// Nothing of the panel acts before its content shows, and the dimmed
// screen behind takes no tap from the show until the removal.
TEST_F(OfferPanel, NoTapActsBeforeTheContentShowsNorReachesTheScreenBehind) {
  offer().createOfferBuyDialog(*parent, 4);
  tap(100, 1250);
  EXPECT_EQ(tapsBehind, 1) << "built hidden, it catches nothing";
  offer().showOffersBuyDialog([this] { ++closes; });
  for (int i = 0; i < 3; ++i) {  // at 300, 700 and 1100 ms
    // Three taps of a frame each add about 100 ms, so a round takes about 400 ms. After three
    // rounds 1200 ms have passed, still short of the 1400 ms the opening is given.
    stepFor(300);
    tap(kBuyX, kBuyY);
    tap(kCloseX, kCloseY);
    tap(100, 1250);
  }
  EXPECT_EQ(stored().pills[0], 0);
  EXPECT_EQ(tapsBehind, 1);
  stepFor(300);
  EXPECT_EQ(panel().state(), State::Open);
  tap(kCloseX, kCloseY);
  tap(100, 1250);
  stepFor(1040);
  EXPECT_EQ(tapsBehind, 1);
  EXPECT_EQ(closes, 1);
  tap(100, 1250);
  EXPECT_EQ(tapsBehind, 2) << "nothing is left to catch taps";
}

// The title pulses 0.5 -> 0.8 -> 0.3 -> 0.8 in 500 ms legs; the close stops
// that tween alone, not another that is running on the screen.
TEST_F(OfferPanel, TheTitlePulsesAndTheCloseStopsOnlyThatTween) {
  auto other = parent->emplace<engine::Rect>(10, 10);
  // Still under way when the X is tapped about 3430 ms in, so a close that stopped every tween
  // would leave it short of 500.
  rt().tweens().to(other, {.x = 500, .time = 4000});
  offer().createOfferBuyDialog(*parent, 3);
  engine::Ref<engine::Text> title = offer().title;
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(title->alpha, 0.5f);
  EXPECT_FLOAT_EQ(title->xScale, 1.05f);
  const float expected[] = {0.8f, 0.3f, 0.8f, 0.3f};
  for (float alpha : expected) {
    stepFor(500);
    EXPECT_NEAR(title->alpha, alpha, 1e-4);
  }
  offer().showOffersBuyDialog({});
  stepFor(1400);
  tap(kCloseX, kCloseY);
  stepFor(1040);
  EXPECT_FALSE(panel().exists());
  stepFor(1000);
  EXPECT_FLOAT_EQ(other->x, 500) << "the other tween ran to its end";
}

TEST_F(OfferPanel, AnUnknownCodeBuildsNothingAndTheShowGoesStraightOn) {
  // The offers run from 1 to 6, so these are the codes just below and just above, and a negative
  // one.
  for (int code : {0, 7, -1}) {
    offer().createOfferBuyDialog(*parent, code);
    EXPECT_FALSE(panel().exists());
  }
  offer().showOffersBuyDialog([this] { ++closes; });
  // With no panel to close, the callback runs inside the show call itself, before any frame, so a
  // caller waiting for the close goes on.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(parent->numChildren(), 1);
}

TEST_F(OfferPanel, OnePanelAtATime) {
  open(1);
  const engine::Ref<engine::Group> first = panel().coinGroup;
  offer().createOfferBuyDialog(*parent, 2);
  // This callback would add 10, so `closes` at 1 in the end proves that the first show's callback
  // was kept and the second's dropped.
  offer().showOffersBuyDialog([this] { closes += 10; });
  EXPECT_TRUE(panel().coinGroup == first);
  EXPECT_EQ(offer().offerCode(), 1);
  tap(kBuyX, kBuyY);
  stepFor(1040);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(stored().nuts, 1000);
  EXPECT_FALSE(stored().noAds);
}

}  // namespace
