/*
 * Sells packs of one pill kind for nuts inside a panel dialog. CreateSettings stores the kind and
 * the callback, then opens the dialog with a row per configured pack; a tap leads to choose. If
 * the balance covers the price, choose pays, reports the purchase, runs the callback and closes.
 * If not, it opens the nut shop on top and tries the same pack once more when that has closed.
 */
#include "UI/widget_buyboosts.h"

#include <utility>

#include "UI/panelHalves.h"
#include "UI/widget_buyCoins.h"
#include "configuration.h"
#include "engine/base/log.h"
#include "engine/device/analytics.h"
#include "global.h"
#include "main.h"
#include "scenes/game/dataControl.h"

namespace game {

namespace {

constexpr const char* kDescriptionFont = "Roboto-BoldItalic";

engine::Ref<engine::Text> addText(engine::Group& group, std::string text, const char* font,
                                  float size, engine::TextAlign align, float width, float x,
                                  float y) {
  auto t = group.emplace<engine::Text>(std::move(text), engine::TextStyle{font, size, align, width});
  t->x = x;
  t->y = y;
  return t;
}

}  // namespace

// The index returned is also the one grantPills switches on, so the order of kPillKinds must
// follow its cases: 0 power, 1 shield, 2 scuba, 3 key. The match is exact, and an unknown kind
// gives nullopt.
std::optional<std::size_t> pillKindIndex(std::string_view kind) {
  for (std::size_t i = 0; i < kPillKinds.size(); ++i) {
    if (kind == kPillKinds[i].kind) return i;
  }
  return std::nullopt;
}

void grantPills(std::size_t index, int n) {
  DataControl& store = dataControl();
  switch (index) {
    case 0: store.incrementPowerPill(n); break;
    case 1: store.incrementShieldPill(n); break;
    case 2: store.incrementScubaPill(n); break;
    case 3: store.incrementKeyPill(n); break;
    default: break;
  }
}

// Grant and payment share one batch, so they belong to a single change of the store. The balance
// is not checked here: the caller must have compared it with the price, as choose does.
void payForPills(std::size_t index, int pills, int price) {
  DataControl& store = dataControl();
  DataControl::Batch purchase(store);
  grantPills(index, pills);
  store.spendCoins(price);
}

std::string buyPowerUpEvent(std::string_view kind, int pills) {
  // The count follows the kind with no separator: kind "abc" with 3 pills gives "buyPowerUp:abc3".
  return "buyPowerUp:" + std::string(kind) + std::to_string(pills);
}

bool WidgetBuyBoosts::CreateSettings(engine::Group& parent, std::function<void()> onBought,
                                     std::string_view kind, engine::Scene*) {
  // A dialog that already exists counts as success, but it keeps its own kind and callback; those
  // passed in this call are dropped.
  if (frame_.exists()) return true;
  const std::optional<std::size_t> sold = pillKindIndex(kind);
  if (!sold) {
    engine::log::printParts("<WARNING> widget_buyboosts: no pill kind ", kind, "; nothing opens");
    return false;
  }
  // Set before the dialog opens, because the content builder reads kind_ for the description and
  // the pill frame.
  kind_ = *sold;
  onBought_ = std::move(onBought);
  PanelDialog::Options options;
  options.dimBlocker = true;
  options.buildContent = [this](engine::Group& content) {
    auto description =
        addText(content, textOf(content, std::string("powerup") + kPillKinds[kind_].kind + ".desc"),
                kDescriptionFont, kDescriptionSize, engine::TextAlign::Left, kDescriptionWidth,
                kPanelCentreX, kDescriptionTop);
    description->anchorY = 0;
    description->name = "powerUpDescription";
    const Configuration& config = configuration();
    for (int i = 0; i < kPackCount; ++i) {
      const float y = rowY(i);
      addText(content, "x" + std::to_string(config.powerUpPacks[static_cast<std::size_t>(i)]),
              kDescriptionFont, kCountSize, engine::TextAlign::Center, kCountWidth, kCountX, y)
          ->name = "packCount" + std::to_string(i);
      addAtlasImage(content, "Game", kPillKinds[kind_].frame, kPillWidth, kPillHeight, kPillX, y);
      engine::Ref<engine::DisplayObject> buy =
          addPanelImage(content, "INP_Button_Buy", kBuyWidth, kBuyHeight, kBuyX, y);
      buy->name = "buyPack" + std::to_string(i);
      std::function<void()> choose = frame_.whenShown([this, i] { this->choose(i, false); });
      // Returns true whether or not the choice ran, so a tap that whenShown drops is answered in
      // the same way.
      buy->onTap = [choose](const engine::TapEvent&) {
        choose();
        return true;
      };
      addText(content, std::to_string(config.powerUpPacksCost[static_cast<std::size_t>(i)]),
              globals().fonts.defaultFont.c_str(), kPriceSize, engine::TextAlign::Center,
              kPriceWidth, kPriceX, y)
          ->name = "packPrice" + std::to_string(i);
      addPanelImage(content, "INP_Icon_Bolts", kNutIconSize, kNutIconSize, kNutIconX, y);
    }
  };
  return frame_.open(parent, std::move(options));
}

void WidgetBuyBoosts::choose(int pack, bool retry) {
  const Configuration& config = configuration();
  const int pills = config.powerUpPacks[static_cast<std::size_t>(pack)];
  const int price = config.powerUpPacksCost[static_cast<std::size_t>(pack)];
  DataControl& store = dataControl();
  // A balance equal to the price is enough: with 50 nuts a pack at 50 is bought, while one at 51
  // leads to the nut shop.
  if (price > store.totalCoins) {
    // Ends the second attempt quietly; otherwise closing the nut shop without enough nuts would
    // open it again and again.
    if (retry) return;
    // Over the shop, inside its group, so it goes with the shop. Its close,
    // with or without nuts taken, chooses the pack once more.
    WidgetBuyCoins& nutShop = widget_buyCoins();
    if (!frame_.group || !nutShop.createCoinBuyDialog(*frame_.group)) return;
    // The pack index travels with the on-close action, so a player 5 nuts short who takes 10 gets
    // this pack without tapping again.
    nutShop.showBoltBuyDialog(frame_.whenShown([this, pack] { choose(pack, true); }));
    return;
  }
  // Paid before the event and the callback, so onBought_ runs when the pills and the new balance
  // are already in the store.
  payForPills(kind_, pills, price);
  engine::Service<engine::device::Analytics>::get().designEvent(
      buyPowerUpEvent(kPillKinds[kind_].kind, pills), 1);
  // Runs a copy, which keeps the function alive during the call even if onBought_ is reassigned
  // meanwhile; an empty one is skipped.
  if (std::function<void()> bought = onBought_) bought();
  frame_.close();
}

WidgetBuyBoosts& widget_buyboosts() {
  static WidgetBuyBoosts module;
  return module;
}

}  // namespace game
