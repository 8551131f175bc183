#include "scenes/game/guiControl.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "UI/widget_pause.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr float kCoinTextX = 115;
constexpr float kTextTopOffset = 60;  // below the band's top edge
constexpr float kTimeRightMargin = 40;
constexpr const char* kHudFont = "Roboto-BoldItalic";
constexpr float kHudFontSize = 40;
// The pause button: centre from the right and bottom edges of the band, and
// its bounce on a tap (units, ms).
constexpr float kPauseWidth = 154;
constexpr float kPauseHeight = 228;
constexpr float kPauseRightOffset = 60;
constexpr float kPauseBottomOffset = 50;
constexpr float kPauseDropOffset = 40;
constexpr double kPauseBounceMs = 500;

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
  if (settingsButton) settingsButton->removeSelf();
  coinText = {};
  timeText = {};
  settingsButton = {};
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

  std::unique_ptr<engine::DisplayObject> pause = spriteSheetController().getImageFromSpriteSheet(
      "Main", "RGBA8888", "Button_SETTINGS", kPauseWidth, kPauseHeight);
  if (!pause) pause = std::make_unique<engine::Rect>(kPauseWidth, kPauseHeight);
  pause->x = static_cast<float>(g.G_screenWidth - kPauseRightOffset);
  pause->y = static_cast<float>(g.G_displayBottom - kPauseBottomOffset);
  pause->name = "settingsButton";
  // Consumed, so neither reaches the run's input surface below.
  pause->onTouch = [](const engine::TouchEvent&) { return true; };
  pause->onTap = [view](const engine::TapEvent&) {
    if (view) guiControl().pauseTapped(view);
    return true;
  };
  settingsButton = view->insert(std::move(pause));

  update(0, 0);
}

void GuiControl::pauseTapped(const engine::Ref<engine::Group>& view) {
  if (!view) return;
  widget_pause().CreateSettings(*view, goToMap_, setPaused_);
  if (auto* button = settingsButton.get()) {
    const float rest = static_cast<float>(globals().G_displayBottom - kPauseBottomOffset);
    button->y = static_cast<float>(globals().G_displayBottom - kPauseDropOffset);
    if (engine::Runtime* runtime = engine::runtimeOf(*button)) {
      runtime->tweens().to(settingsButton, {.y = rest, .time = kPauseBounceMs});
    }
  }
  if (setPaused_) setPaused_(true);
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
  if (auto* b = settingsButton.get()) b->toFront();
}

GuiControl& guiControl() {
  static GuiControl gui;
  return gui;
}

}  // namespace game
