// The power-up shop: packs at their price and one nut short, the nut shop
// over it and the one retry after it, `onBought` only after a grant, each
// kind's own stock, and the one-instance rule; through taps on the frame
// clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UI/widget_buyCoins.h"
#include "UI/widget_buyboosts.h"
#include "engine/device/analytics.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/ui_fixture.h"

namespace {

using State = game::PanelDialog::State;
using ShopState = game::ShopPanel::State;
using game::WidgetBuyBoosts;
using game::WidgetBuyCoins;

// Paired with the prices below by index: pack 1 is 3 pills for 24 nuts.
constexpr int kPills[] = {1, 3, 7};
constexpr int kPrices[] = {9, 24, 41};
constexpr float kCloseX = game::PanelDialog::kCloseXX, kCloseY = game::PanelDialog::kCloseXY;
constexpr float kNutCloseX = game::ShopPanel::kCloseXX;
// The nut shop is a ShopPanel with a layout of its own, so its X needs this sum while the power-up
// shop's X is a plain constant.
constexpr float kNutCloseY =
    game::ShopPanel::kCloseXY + game::kPanelHalfOpenOffset - game::ShopPanel::kContentRise;

// Reads the stock in memory. A kind other than "PP", "Sh" or "Sc" falls through to the key stock,
// so a mistyped kind would not be noticed here.
int stock(const std::string& kind) {
  game::DataControl& s = game::dataControl();
  if (kind == "PP") return s.getPowerPill();
  if (kind == "Sh") return s.getShieldPill();
  if (kind == "Sc") return s.getScubaPill();
  return s.getKeyPill();
}

// Tells a missing value from a stored 0, which matters when a purchase spends the last nut: the
// wallet must then be written as 0 and not just be absent.
std::optional<int> storedInt(const char* key) {
  auto v = game::localStorage().read(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<int>();
}

class PowerUpShop : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    parent = rt().stage().emplace<engine::Group>();
    // The journal is emptied after the base setup, so `designEvents` finds just what the test
    // itself caused.
    services_->analytics().clearJournal();
  }
  // Both shops are shared instances. They are taken down before the runtime, the nut shop too, as
  // a test may end with it open.
  void TearDown() override {
    shop().DestroySettings();
    game::widget_buyCoins().destroy();
    UiFixture::TearDown();
  }
  WidgetBuyBoosts& shop() { return game::widget_buyboosts(); }
  const game::PanelDialog& frame() { return shop().frame(); }
  const game::ShopPanel& nutShop() { return game::widget_buyCoins().panel(); }
  // Sets memory and storage together, so that both agree before a purchase and can be checked
  // separately after it.
  void setNuts(int n) {
    game::dataControl().totalCoins = n;
    game::localStorage().write(game::LocalStorage::Keys::gold, n);
  }
  void open(const std::string& kind) {
    // CreateSettings returns true when another shop already stands, so false is the good answer
    // here. The 1400 ms cover the opening, before which the packs do not act.
    ASSERT_FALSE(shop().CreateSettings(*parent, [this] { ++bought; }, kind, nullptr));
    stepFor(1400);
    ASSERT_EQ(frame().state(), State::Open);
  }
  void tapPack(int i) { tap(WidgetBuyBoosts::kBuyX, WidgetBuyBoosts::rowY(i)); }
  void tapNutPack(int i) { tap(WidgetBuyCoins::buyScreenX(), WidgetBuyCoins::buyScreenY(i)); }

  // Collects the ids of the design events in journal order and checks on the way that each carries
  // the value 1.
  std::vector<std::string> designEvents() {
    std::vector<std::string> ids;
    for (const auto& e : services_->analytics().journal()) {
      if (e.kind == "design") {
        EXPECT_EQ(e.value, 1.0) << e.id;
        ids.push_back(e.id);
      }
    }
    return ids;
  }

  engine::Ref<engine::Group> parent;
  int bought = 0;
};

TEST_F(PowerUpShop, ShowsThreePacksOfTheKindWithTheirPrices) {
  open("Sh");
  engine::Group& content = *frame().coinGuiGroup;
  auto description = find(content, "powerUpDescription").as<engine::Text>();
  ASSERT_TRUE(description);
  EXPECT_EQ(description->text(), "Shield pill: a force field guards your robot for 10 seconds.");
  EXPECT_FLOAT_EQ(description->y, 400);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto count = find(content, "packCount" + std::to_string(i)).as<engine::Text>();
    auto price = find(content, "packPrice" + std::to_string(i)).as<engine::Text>();
    ASSERT_TRUE(count && price);
    EXPECT_EQ(count->text(), "x" + std::to_string(kPills[i]));
    EXPECT_EQ(price->text(), std::to_string(kPrices[i]));
    // The rows stand 120 apart: 660, 780 and 900.
    EXPECT_FLOAT_EQ(find(content, "buyPack" + std::to_string(i))->y, 660 + 120 * i);
  }
  EXPECT_TRUE(find(content, "04_power_Teleport")) << "the shield pill's picture";
}

// At exactly the price a pack is granted and the balance falls to 0; one
// nut short it opens the nut shop over the shop and grants nothing.
TEST_F(PowerUpShop, PacksAtTheirPriceAndOneNutShort) {
  for (int i = 0; i < 3; ++i) {
    for (int shortBy : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "pack " << i << " short by " << shortBy);
      // Six rounds share this test, so the stock is cleared in memory and in storage. Otherwise
      // the pills of an earlier pack would add to the count.
      game::resetDataControlModule();
      game::localStorage().deleteKey(game::LocalStorage::Keys::powerpill);
      bought = 0;
      // Pack 0 costs 9: the wallet holds 9 in the round that buys and 8 in the round that falls
      // short.
      setNuts(kPrices[i] - shortBy);
      open("PP");
      tapPack(i);
      if (shortBy == 0) {
        EXPECT_EQ(stock("PP"), kPills[i]);
        EXPECT_EQ(storedInt(game::LocalStorage::Keys::powerpill), kPills[i]);
        EXPECT_EQ(game::dataControl().totalCoins, 0);
        EXPECT_EQ(storedInt(game::LocalStorage::Keys::gold), 0);
        EXPECT_EQ(bought, 1);
        EXPECT_EQ(frame().state(), State::Closing);
        EXPECT_FALSE(nutShop().exists());
      } else {
        EXPECT_EQ(stock("PP"), 0);
        EXPECT_EQ(game::dataControl().totalCoins, kPrices[i] - 1);
        EXPECT_EQ(bought, 0);
        EXPECT_EQ(frame().state(), State::Open);
        ASSERT_EQ(nutShop().state(), ShopState::Opening);
        // As a child of the shop's group the nut shop moves and goes with it, which the end of
        // this round relies on.
        EXPECT_TRUE(nutShop().coinGroup->parent() == frame().group.get()) << "inside the shop";
        // Later children are drawn over earlier ones, so the last child is the topmost.
        EXPECT_EQ(frame().group->child(frame().group->numChildren() - 1)->name, "shopPanel")
            << "above all of the shop's layers";
      }
      // Run with the nut shop still opening in the short rounds: taking the shop down must take it
      // along.
      shop().DestroySettings();
      stepFor(100);
      EXPECT_FALSE(nutShop().exists()) << "a nut shop goes with the shop";
    }
  }
}

TEST_F(PowerUpShop, NutShopClosedEmptyLeavesTheShopOpenAndAFreshChoiceOpensItAgain) {
  setNuts(8);
  open("PP");
  tapPack(0);
  stepFor(1400);
  ASSERT_EQ(nutShop().state(), ShopState::Open);
  // Kept to prove below that the second nut shop is a new group and not the old one shown again.
  const engine::Ref<engine::Group> firstNutShop = nutShop().coinGroup;
  tap(kNutCloseX, kNutCloseY);
  // The retry runs when the nut shop has closed. It finds 8 nuts against a price of 9, and must
  // neither buy nor open the nut shop again by itself.
  stepFor(1040);
  EXPECT_FALSE(nutShop().exists());
  EXPECT_EQ(frame().state(), State::Open) << "the retry found 8 nuts: nothing happened";
  EXPECT_EQ(stock("PP"), 0);
  EXPECT_EQ(game::dataControl().totalCoins, 8);
  EXPECT_EQ(bought, 0);
  tapPack(0);
  EXPECT_EQ(nutShop().state(), ShopState::Opening) << "every choice opens it anew";
  EXPECT_FALSE(nutShop().coinGroup == firstNutShop);
}

TEST_F(PowerUpShop, NutsTakenInTheNutShopBuyThePackOnceItHasClosed) {
  setNuts(8);
  open("key");
  tapPack(0);
  stepFor(1400);
  tapNutPack(0);  // 10 nuts
  EXPECT_EQ(game::dataControl().totalCoins, 18);
  EXPECT_EQ(stock("key"), 0) << "not before the nut shop has closed";
  // The tap's own frame and these 800 ms still lie within the nut shop's closing, so the retry has
  // not run. The next 140 ms take it past the end.
  stepFor(800);
  EXPECT_EQ(bought, 0);
  stepFor(140);
  EXPECT_FALSE(nutShop().exists());
  EXPECT_EQ(stock("key"), 1);
  // 8 nuts and the 10 bought make 18, less the price of 9.
  EXPECT_EQ(game::dataControl().totalCoins, 9);
  EXPECT_EQ(storedInt(game::LocalStorage::Keys::gold), 9);
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(frame().state(), State::Closing);
  // The shop's own closing must not run the callback a second time.
  stepFor(1040);
  EXPECT_EQ(frame().state(), State::Closed);
  EXPECT_EQ(bought, 1);
}

TEST_F(PowerUpShop, ARetryStillShortNeverOpensASecondNutShop) {
  setNuts(8);
  open("Sc");
  tapPack(2);  // 41
  stepFor(1400);
  // 8 and 10 make 18 against a price of 41, so the one retry is used up without a purchase.
  tapNutPack(0);  // 18 now, still short
  stepFor(1040);
  EXPECT_FALSE(nutShop().exists());
  EXPECT_EQ(frame().state(), State::Open);
  EXPECT_EQ(game::dataControl().totalCoins, 18);
  EXPECT_EQ(stock("Sc"), 0);
  EXPECT_EQ(bought, 0);
  // Time enough for a late second opening to show itself.
  stepFor(3000);
  EXPECT_FALSE(nutShop().exists());
}

TEST_F(PowerUpShop, TheCloseXGrantsAndRunsNothing) {
  setNuts(100);
  open("PP");
  tap(kCloseX, kCloseY);
  tapPack(0);  // once the closing has begun
  stepFor(1040);
  EXPECT_EQ(frame().state(), State::Closed);
  EXPECT_EQ(bought, 0);
  EXPECT_EQ(stock("PP"), 0);
  EXPECT_EQ(game::dataControl().totalCoins, 100);
}

TEST_F(PowerUpShop, EachKindGrantsItsOwnStock) {
  for (const char* kind : {"PP", "Sh", "Sc", "key"}) {
    SCOPED_TRACE(kind);
    setNuts(24);
    open(kind);
    // The sum of all four stocks before the tap. It growing by exactly 3 shows that nothing was
    // granted beside the pack.
    const int others = stock("PP") + stock("Sh") + stock("Sc") + stock("key");
    tapPack(1);
    EXPECT_EQ(stock("PP") + stock("Sh") + stock("Sc") + stock("key"), others + 3);
    EXPECT_GE(stock(kind), 3);
    // Lets the shop close, or the next kind's CreateSettings would be refused.
    stepFor(1040);
  }
  // The stocks are kept over the rounds, so exactly 3 in each shows that no kind paid into
  // another's.
  EXPECT_EQ(stock("PP"), 3);
  EXPECT_EQ(stock("Sh"), 3);
  EXPECT_EQ(stock("Sc"), 3);
  EXPECT_EQ(stock("key"), 3);
}

// One design event per pack bought, carrying the kind and the pill count
// (not the pack's number); none for a choice that opened the nut shop.
TEST_F(PowerUpShop, TheDesignEventNamesTheKindAndThePillCount) {
  std::vector<std::string> expected;
  for (const char* kind : {"PP", "Sh", "Sc", "key"}) {
    for (int i = 0; i < 3; ++i) {
      setNuts(kPrices[i]);
      open(kind);
      tapPack(i);
      stepFor(1040);
      // Noted in the order of buying, three packs a kind, so index 4 is the second kind's second
      // pack, "Sh" with 3 pills.
      expected.push_back(std::string("buyPowerUp:") + kind + std::to_string(kPills[i]));
    }
  }
  setNuts(0);
  open("key");
  // With 0 nuts this opens the nut shop, and the journal must not grow by it.
  tapPack(2);
  EXPECT_EQ(designEvents(), expected);
  EXPECT_EQ(expected[4], "buyPowerUp:Sh3");
  EXPECT_EQ(expected.back(), "buyPowerUp:key7");
}

TEST_F(PowerUpShop, PacksActOnlyWhileTheContentShowsAndOnlyOnce) {
  setNuts(100);
  ASSERT_FALSE(shop().CreateSettings(*parent, [this] { ++bought; }, "PP", nullptr));
  // Just short of the opening's end; the tap's frame and the next 100 ms bring it to Open.
  stepFor(1300);
  tapPack(0);
  EXPECT_EQ(stock("PP"), 0) << "not during the opening";
  stepFor(100);
  tapPack(0);
  // The first tap has begun the closing. 100 less 9 leaves 91; a second purchase would have taken
  // another 24.
  tapPack(1);
  EXPECT_EQ(stock("PP"), 1);
  EXPECT_EQ(game::dataControl().totalCoins, 91);
  EXPECT_EQ(bought, 1);
}

TEST_F(PowerUpShop, OneShopAtATimeAndNoneForAKindItDoesNotSell) {
  // An unknown kind also returns false, so the return value tells whether another shop stood in
  // the way, not whether this one opened.
  EXPECT_FALSE(shop().CreateSettings(*parent, {}, "XX", nullptr));
  EXPECT_FALSE(frame().exists());
  EXPECT_EQ(parent->numChildren(), 0);
  ASSERT_FALSE(shop().CreateSettings(*parent, {}, "PP", nullptr));
  EXPECT_TRUE(shop().CreateSettings(*parent, {}, "Sh", nullptr));
  stepFor(1400);
  // The shield picture belongs to the refused "Sh" shop, so finding it would mean the content had
  // been swapped.
  EXPECT_FALSE(find(*frame().coinGuiGroup, "04_power_Teleport")) << "the first shop is untouched";
  EXPECT_EQ(parent->numChildren(), 1);
}

}  // namespace
