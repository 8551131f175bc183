#include "scenes/game/guiControl.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "global.h"
#include "scenes/game/dataControl.h"

namespace game {

namespace {

constexpr float kCoinTextX = 115;
constexpr float kTextTopOffset = 60;  // below the band's top edge
constexpr float kTimeRightMargin = 40;
constexpr const char* kHudFont = "Roboto-BoldItalic";
constexpr float kHudFontSize = 40;

// The clock as the HUD shows it: whole seconds, four digits.
std::string clockText(double seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(std::floor(std::max(0.0, seconds))) % 10000);
  return buf;
}

}  // namespace

void GuiControl::resetGUI(const engine::Ref<engine::Group>& view, std::function<void()> goToMap,
                          std::function<void(bool)> setPaused,
                          const LevelSettings& /*levelSettings*/) {
  if (coinText) coinText->removeSelf();
  if (timeText) timeText->removeSelf();
  coinText = {};
  timeText = {};
  goToMap_ = std::move(goToMap);
  setPaused_ = std::move(setPaused);
  if (!view) return;
  const Globals& g = globals();

  auto coins = std::make_unique<engine::Text>(
      "0", engine::TextStyle{kHudFont, kHudFontSize, engine::TextAlign::Left});
  coins->anchorX = 0;
  coins->x = kCoinTextX;
  coins->y = static_cast<float>(g.G_displayTop + kTextTopOffset);
  coins->name = "coinText";
  coinText = view->insert(std::move(coins));

  auto time = std::make_unique<engine::Text>(
      clockText(0), engine::TextStyle{kHudFont, kHudFontSize, engine::TextAlign::Right});
  time->anchorX = 1;
  time->x = static_cast<float>(g.G_screenWidth - kTimeRightMargin);
  time->y = static_cast<float>(g.G_displayTop + kTextTopOffset);
  time->name = "timeText";
  timeText = view->insert(std::move(time));

  update(0, 0);
}

void GuiControl::update(double /*dy*/, double dt) {
  totalTime += dt / 1000.0;
  const DataControl& store = dataControl();
  if (auto* t = coinText.get()) {
    const std::string nuts = std::to_string(store.totalCoins);
    if (t->text() != nuts) t->setText(nuts);
  }
  if (auto* t = timeText.get()) {
    const std::string shown = clockText(store.score);
    if (t->text() != shown) t->setText(shown);
  }
}

void GuiControl::toFront() {
  if (auto* t = coinText.get()) t->toFront();
  if (auto* t = timeText.get()) t->toFront();
}

GuiControl& guiControl() {
  static GuiControl gui;
  return gui;
}

}  // namespace game
