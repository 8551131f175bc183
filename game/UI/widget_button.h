// widget_button: the button factory. `newButton` draws one of the game's
// standard menu buttons, or the share plate, at a centre inside a group and
// wires its tap.
//
// A button is three objects put into the caller's group in this order: the
// background image, the label (text, or a second image for the share plate)
// and on top an invisible hit area that takes taps only - no touches, no
// press feedback, no sound (callers that want a click play it themselves).
// The tap is always consumed. The factory keeps nothing: the parts belong to
// the group and go with it.
//
// Menu kinds and their label keys: "buylives" (button.buylives), "buycoins"
// (button.buycoins), "backtomap" and "map" (both button.backtomap),
// "continue" (button.continue), "play" (button.playagain); their tap runs
// `callback`. "share" sends the design event "Touched:Share" and opens the
// share sheet (shareServicesController) with the run's boast and the last
// run's picture "Default.jpg". Any other kind builds nothing.
//
// Depends on spriteSheetController ("Main", "RGBA8888"), the shared text
// table, dataControl (highScore), shareServicesController, the analytics
// client of start-up.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/display_object.h"

namespace game {

struct ButtonParams {
  std::function<void()> callback;  // run on a tap (every kind but "share")
};

// What newButton returns: only the params it was given.
struct Button {
  ButtonParams params;
};

Button newButton(std::string_view kind, float x, float y, engine::Group& group,
                 ButtonParams params);

// Sizes (canvas units).
inline constexpr float kMenuButtonWidth = 288;
inline constexpr float kMenuButtonHeight = 102;
inline constexpr float kMenuButtonFontSize = 40;
inline constexpr float kShareHitWidth = 420;
inline constexpr float kShareHitHeight = 160;

// The share plate's message for a high score.
std::string shareMessage(double highScore);
inline constexpr const char* kShareImageFile = "Default.jpg";
inline constexpr const char* kShareEvent = "Touched:Share";

}  // namespace game
