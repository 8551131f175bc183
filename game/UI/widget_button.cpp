/*
 * Assembles buttons from loose parts put straight into the caller's group. newButton tests for the
 * share plate first and otherwise looks the kind up in a table; both paths insert the pictures
 * first and the invisible tap area last, so that it lies on top. A tap then runs either the
 * caller's callback or share(), and no state is kept here between calls.
 */
#include "UI/widget_button.h"

#include <array>
#include <memory>

#include "engine/base/log.h"
#include "engine/base/service.h"
#include "engine/device/analytics.h"
#include "global.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scripts/shareServicesController.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kFamily = "Main";
constexpr const char* kFormat = "RGBA8888";
constexpr const char* kMenuBackground = "Menu_Button_1";
constexpr const char* kShareBackground = "Panel_1_ShareStorage";
constexpr const char* kShareLabel = "Menu_Share1";
// The share plate and its picture sit above the centre of the area that
// takes the tap (units).
constexpr float kSharePlateRise = 27;
constexpr float kShareLabelWidth = 402;
constexpr float kShareLabelHeight = 166;
constexpr float kShareLabelDx = 9;
constexpr float kShareLabelRise = 30;

struct MenuKind {
  std::string_view kind;
  const char* labelKey;
};
// The array size must match the rows: a spare row would have an empty kind, which an empty `kind`
// argument would match, and a null label key. "map" and "backtomap" share a label text, but their
// objects get different names, such as "button_map".
constexpr std::array<MenuKind, 6> kMenuKinds{{
    {"buylives", "button.buylives"},
    {"buycoins", "button.buycoins"},
    {"backtomap", "button.backtomap"},
    {"continue", "button.continue"},
    {"map", "button.backtomap"},
    {"play", "button.playagain"},
}};

// A missing frame costs only the picture: the other parts are still inserted, so the button keeps
// taking taps. The properties are set before the insert because the move leaves `image` null.
void addImage(engine::Group& group, const char* frame, float w, float h, float x, float y) {
  std::unique_ptr<engine::Image> image =
      spriteSheetController().getImageFromSpriteSheet(kFamily, kFormat, frame, w, h);
  if (!image) {
    engine::log::printParts("<WARNING> widget_button: no frame ", frame);
    return;
  }
  image->x = x;
  image->y = y;
  image->name = frame;
  group.insert(std::move(image));
}

void addHitArea(engine::Group& group, std::string_view kind, float w, float h, float x, float y,
                std::function<void()> action) {
  auto area = group.emplace<engine::Rect>(w, h);
  area->x = x;
  area->y = y;
  // Nothing of the area is drawn, so it is marked hit-testable explicitly to receive taps while
  // invisible.
  area->isVisible = false;
  area->isHitTestable = true;
  area->name = "button_" + std::string(kind);
  area->onTap = [action = std::move(action)](const engine::TapEvent&) {
    if (action) action();
    return true;
  };
}

// The high score is read at the tap, not when the button is built, so the message carries the
// value of that moment.
void share() {
  engine::Service<engine::device::Analytics>::get().designEvent(kShareEvent, 1);
  shareServicesController().showShareIntent(shareMessage(dataControl().highScore), kShareImageFile);
}

}  // namespace

std::string shareMessage(double highScore) {
  return "I reached layer " + numberText(highScore) +
         " and my circuits got fried. Vantorel is super fun, have you tried?";
}

Button newButton(std::string_view kind, float x, float y, engine::Group& group,
                 ButtonParams params) {
  Button button{params};
  if (kind == "share") {
    // For y = 500 the plate is centred at 473 and spans 393 to 553, while the tap area spans 420
    // to 580 and reaches 27 units below it.
    addImage(group, kShareBackground, kShareHitWidth, kShareHitHeight, x, y - kSharePlateRise);
    addImage(group, kShareLabel, kShareLabelWidth, kShareLabelHeight, x + kShareLabelDx,
             y - kShareLabelRise);
    addHitArea(group, kind, kShareHitWidth, kShareHitHeight, x, y, share);
    return button;
  }
  for (const MenuKind& k : kMenuKinds) {
    if (k.kind != kind) continue;
    addImage(group, kMenuBackground, kMenuButtonWidth, kMenuButtonHeight, x, y);
    auto label = group.emplace<engine::Text>(
        textOf(group, k.labelKey),
        engine::TextStyle{globals().fonts.defaultFont, kMenuButtonFontSize,
                          engine::TextAlign::Center});
    label->x = x;
    label->y = y;
    label->fill = engine::Color::rgb255(54, 36, 14);
    label->name = std::string("label_") + std::string(kind);
    // The area receives its own copy of the callback, so changing the params in the returned
    // Button does not alter what a tap does.
    addHitArea(group, kind, kMenuButtonWidth, kMenuButtonHeight, x, y, params.callback);
    return button;
  }
  return button;  // an unknown kind builds nothing
}

}  // namespace game
