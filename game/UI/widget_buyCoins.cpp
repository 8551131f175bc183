#include "UI/widget_buyCoins.h"

#include <string>

#include "global.h"
#include "scenes/game/dataControl.h"

namespace game {

namespace {

constexpr const char* kNutsWord = "Nuts";
constexpr const char* kBuyLabel = "BUY";
const engine::Color kHeadingColour = engine::Color::rgb255(243, 202, 129);
// The meta screens' counters' light gold: black would vanish on the plate.
const engine::Color kAmountColour = engine::Color::rgb255(255, 227, 141);
const engine::Color kBlack = engine::Color::rgb255(0, 0, 0);

engine::Ref<engine::Text> addText(engine::Group& group, std::string text, float size,
                                  engine::TextAlign align, float width, float x, float y,
                                  engine::Color colour) {
  auto t = group.emplace<engine::Text>(
      std::move(text), engine::TextStyle{globals().fonts.defaultFont, size, align, width});
  t->x = x;
  t->y = y;
  t->fill = colour;
  return t;
}

}  // namespace

bool WidgetBuyCoins::createCoinBuyDialog(engine::Group& parent, engine::Scene*) {
  if (!panel_.build(parent)) return false;
  engine::Group& content = *panel_.coinGuiGroup;

  auto heading = addText(content, textOf(content, "coins.description"), kHeadingSize,
                         engine::TextAlign::Center, kHeadingWidth, kPanelCentreX, kHeadingTop,
                         kHeadingColour);
  heading->anchorY = 0;
  heading->name = "coinsHeading";

  for (int i = 0; i < static_cast<int>(kPacks.size()); ++i) {
    const float rowY = kFirstRowY + kRowPitch * static_cast<float>(i);
    addPanelImage(content, "INP_Icon_Bolts", kIconSize, kIconSize, kIconX, rowY);
    addText(content, std::to_string(kPacks[i]), kRowTextSize, engine::TextAlign::Left, kAmountWidth,
            kAmountX, rowY - kLineRise, kAmountColour)
        ->name = "packAmount" + std::to_string(i);
    addText(content, kNutsWord, kRowTextSize, engine::TextAlign::Left, kAmountWidth, kAmountX,
            rowY + kLineRise, engine::Color::rgb255(255, 255, 255));
    engine::Ref<engine::DisplayObject> buy =
        addPanelImage(content, "INP_Button_Buy", kBuyWidth, kBuyHeight, kBuyX, rowY);
    buy->name = "buyCoins" + std::to_string(i);
    std::function<void()> choose = panel_.whenShown([this, i] { this->choose(i); });
    buy->onTap = [choose](const engine::TapEvent&) {
      choose();
      return true;
    };
    addText(content, kBuyLabel, kRowTextSize, engine::TextAlign::Center, kBuyLabelWidth, kBuyLabelX,
            rowY, kBlack);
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
