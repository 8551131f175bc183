/*
 * Fills the shared split panel with one row per nut pack and credits the pack the player picks.
 * createCoinBuyDialog must succeed before showBoltBuyDialog has anything to show. From there a tap
 * on a plate passes through whenShown to choose, which credits the nuts and starts the close.
 */
#include "UI/widget_buyCoins.h"

#include <string>

#include "global.h"
#include "scenes/game/dataControl.h"

namespace game {

namespace {

constexpr const char* kNutsWord = "Nuts";
const engine::Color kHeadingColour = engine::Color::rgb255(243, 202, 129);
const engine::Color kBlack = engine::Color::rgb255(0, 0, 0);

}  // namespace

bool WidgetBuyCoins::createCoinBuyDialog(engine::Group& parent, engine::Scene*) {
  // Must come first: coinGuiGroup is an empty handle until a build succeeds.
  if (!panel_.build(parent)) return false;
  engine::Group& content = *panel_.coinGuiGroup;

  auto heading = addShopText(content, textOf(content, "coins.description"), kHeadingSize,
                             engine::TextAlign::Center, kHeadingWidth, kPanelCentreX, kHeadingTop,
                             kHeadingColour);
  heading->anchorY = 0;
  heading->name = "coinsHeading";

  for (int i = 0; i < static_cast<int>(kPacks.size()); ++i) {
    // Row 2 lies at 661 + 2 * 110 = 881, with its amount at 866 and the word at 896.
    const float rowY = kFirstRowY + kRowPitch * static_cast<float>(i);
    addPanelImage(content, "INP_Icon_Bolts", kIconSize, kIconSize, kIconX, rowY);
    // Black on the panel's dark face would vanish: the amount has a tag.
    addPanelImage(content, "INP_PriceTag", kTagWidth, kTagHeight, kTagX, rowY - kLineRise)->name =
        "packTag" + std::to_string(i);
    addShopText(content, std::to_string(kPacks[i]), kRowTextSize, engine::TextAlign::Left, kAmountWidth,
                kAmountX, rowY - kLineRise, kBlack)
        ->name = "packAmount" + std::to_string(i);
    addShopText(content, kNutsWord, kRowTextSize, engine::TextAlign::Left, kAmountWidth, kAmountX,
                rowY + kLineRise, engine::Color::rgb255(255, 255, 255));
    // The index is captured by value, so each plate keeps its own pack. The wrapper drops taps
    // outside the open state, so a second tap during the closing slide credits nothing.
    addBuyPlate(content, rowY, kBlack, panel_.whenShown([this, i] { this->choose(i); }))->name =
        "buyCoins" + std::to_string(i);
  }
  return true;
}

bool WidgetBuyCoins::showBoltBuyDialog(std::function<void()> onClose) {
  return panel_.show(std::move(onClose));
}

void WidgetBuyCoins::choose(int pack) {
  // Stored before the panel starts closing: a program killed during the
  // slide keeps the nuts.
  dataControl().coinPrizeCollected(kPacks[static_cast<std::size_t>(pack)]);
  panel_.close();
}

WidgetBuyCoins& widget_buyCoins() {
  static WidgetBuyCoins module;
  return module;
}

}  // namespace game
