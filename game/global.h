// global: the values every screen lays itself out from, set once at start-up,
// and the shared UI helpers that the overlays and panels build with.
//
// The display globals describe the visible band of the 768 x 1382 canvas on
// this device: "zoomEven" scaling keeps the full 768-unit width visible and
// centres the band on the canvas midline (y = 691), so its top and bottom
// edges follow from the device's aspect ratio alone. On devices taller than
// 1382/768 the band is taller than the canvas; the values are used as they
// come.
//
// Depends on engine/base (random), engine/scene (display list, input),
// game/scripts/audioController (the click sound). Main thread only.
// Start-up computes the globals with `computeDisplayGlobals` and installs
// them with `setGlobals` before the first scene is entered; afterwards they
// never change.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/random.h"
#include "engine/scene/display_object.h"
#include "engine/scene/input.h"

namespace game {

struct Fonts {
  // The layout code's `fonts.default`; `default` is a C++ keyword.
  std::string defaultFont = "Roboto-Black";
};

// Canvas-unit values; names as the rest of the game knows them.
struct Globals {
  double G_screenWidth = 768;   // canvas width
  double G_screenHeight = 1382; // canvas height
  // 0 silences every log line (start-up switches engine logging off).
  int G_isDebug = 0;
  Fonts fonts;

  double G_aspectRatio = 1382.0 / 768.0;  // device pixel height / pixel width
  double G_displayTop = 0;                // canvas y of the visible band's top edge
  double G_displayBottom = 1382;          // canvas y of its bottom edge
  double G_displayHeight = 1382;          // floor(G_aspectRatio * 768)
  double G_displayWidth = 768;            // the full width is always visible
  // Reference aspect of a 3:4 tablet, and this device's ratio to it; the
  // closing gate images are sized and offset by G_ratioToIpad.
  static constexpr double G_aspectRatioIpad = 4.0 / 3.0;
  double G_ratioToIpad = (1382.0 / 768.0) / (4.0 / 3.0);
};

// Half the canvas height: the band's midline.
inline constexpr double kCanvasMidY = 691;

// The display globals of a device with this pixel size. Pure. A size that is
// not positive is no device: it gets the canvas's own shape (and a warning).
Globals computeDisplayGlobals(int pixelWidth, int pixelHeight);

// The program's globals. Until start-up installs its own they hold the
// canvas-shaped defaults above.
const Globals& globals();
void setGlobals(const Globals& values);
// Back to the defaults (tests).
void resetGlobals();

// A number as the screens write it: its shortest decimal form, whole
// numbers without a decimal point, fractions without trailing zeros (31,
// 31.2, 31.25). Not finite: "0".
std::string numberText(double value);

// The text of `key` from the shared text table ("texts") of the runtime that
// shows `onStage`; the key itself when the object is on no stage or the
// table lacks the key, so a missing text shows rather than a blank.
std::string textOf(const engine::DisplayObject& onStage, std::string_view key);

// The one random generator that every gameplay draw uses. Start-up seeds it
// from the clock in whole seconds (and the water reset seeds it again);
// tests seed it themselves.
engine::Random& gameRandom();

// ---------------------------------------------------------------------------
// Shared UI helpers (G_makeAlphaLayerBlocker, G_makeButtonTouchable,
// G_makeButtonTouchable2).
//
// A button is active while it takes touches even when hidden
// (isHitTestable), or while its alpha is not 0 and it is visible. An active
// button's hit area presses it on "began" (taking the touch focus, so the
// press holds wherever the finger goes) and releases it on "ended" or
// "cancelled"; its taps go to the button's own onTap. An inactive button
// lets touches and taps through to what lies below. The hit area keeps the
// place and size the button had at set-up.
// ---------------------------------------------------------------------------

// Presses take the touch focus through the input of the installed
// engine::Runtime service (engine/base/service.h).

// Inserts into `group` and returns a 40000 x 40000 dark layer (0.1, 0.1,
// 0.1 at alpha 0.5) centred at (-10000, -10000) that takes touches even while
// hidden and swallows every touch and tap.
engine::Ref<engine::Rect> G_makeAlphaLayerBlocker(engine::Group& group);

// Inserts into `group` and returns a black rectangle over the whole canvas
// (768 x 1382, centred at 384, 691) at `alpha` that swallows every touch and
// tap: the shade under an overlay that keeps the screen beneath from taps.
engine::Ref<engine::Rect> makeScreenShade(engine::Group& group, float alpha);

// Inserts into `group` an invisible hit area 1.2 times the button's size,
// centred on its position now; a press scales the button to 0.9 and plays
// the click sound, the release scales it back to 1.
void G_makeButtonTouchable(const engine::Ref<engine::DisplayObject>& button, engine::Group& group);
// The same, the press moving the button 10 units down from its y now
// instead of scaling it.
void G_makeButtonTouchable2(const engine::Ref<engine::DisplayObject>& button, engine::Group& group);
inline constexpr float kButtonHitScale = 1.2f;
inline constexpr float kButtonPressedScale = 0.9f;
inline constexpr float kButtonPressedDrop = 10;  // canvas units down

}  // namespace game
