#include "UI/widget_outoflives.h"

#include "UI/widget_button.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"

namespace game {

namespace {

constexpr const char* kTextFont = "Roboto-BoldItalic";

// Sets the life clock back and pays for it. `where` is on the runtime whose
// clock tells the present second.
void refillLives(const engine::DisplayObject& where) {
  engine::Runtime* runtime = engine::runtimeOf(where);
  if (!runtime) return;  // no clock, no refill: nothing is spent
  DataControl& store = dataControl();
  const double now = static_cast<double>(runtime->clock().wallSeconds());
  // Paid and refilled together, or neither.
  DataControl::Batch together(store);
  store.setLifeTime(now - WidgetOutOfLives::kRefillSetBackSeconds);
  store.spendCoins(DataControl::livesCost);
}

}  // namespace

bool WidgetOutOfLives::CreateSettings(engine::Group& parent, std::function<void()> openNutShop) {
  if (frame_.exists()) return true;
  PanelDialog* frame = &frame_;
  PanelDialog::Options options;
  options.dimBlocker = false;
  options.buildContent = [frame, openNutShop](engine::Group& content) {
    auto text = content.emplace<engine::Text>(
        textOf(content, "dialog.outoflives"),
        engine::TextStyle{kTextFont, kTextSize, engine::TextAlign::Center, kTextWidth});
    text->x = PanelDialog::kCentreX;
    text->y = kTextY;
    text->name = "outOfLivesText";
    // Decided once, now: the refill never takes the balance below 1 nut.
    if (dataControl().totalCoins > DataControl::livesCost) {
      engine::Ref<engine::Group> where = content.ref().as<engine::Group>();
      newButton("buylives", PanelDialog::kCentreX, kButtonY, content,
                {frame->whenShown([frame, where] {
                  if (where) refillLives(*where);
                  frame->close();
                })});
    } else {
      newButton("buycoins", PanelDialog::kCentreX, kButtonY, content,
                {frame->whenShown([frame, openNutShop] {
                  if (openNutShop) openNutShop();
                  frame->close();
                })});
    }
  };
  return frame_.open(parent, std::move(options));
}

WidgetOutOfLives& widget_outoflives() {
  static WidgetOutOfLives module;
  return module;
}

}  // namespace game
