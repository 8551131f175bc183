// overlay2_characterselect: the character-select placeholder
// ("UI.overlay2_characterselect"), a title card shown over the current
// scene that closes on a tap. No screen or module opens it: it is
// registered with the scene manager and stands ready.
//
// Its view, back to front: a transparent rectangle over the whole content
// area (768 x 1382) that takes taps; the game's name ("app.name") centred at
// (W/2, H/2), 400 wide, size 70; "start.taptoplay" centred at (W/2, H/2 +
// 100), 400 wide, size 50; both white, default font, centred.
//
// A tap runs the params' `callback` when one was given and hides the
// overlay with a 100 ms fade; taps during that fade do nothing more. Its
// show event does nothing. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/scene_manager.h"

namespace game {

inline constexpr const char* kOverlay2CharacterSelectName = "UI.overlay2_characterselect";
inline constexpr double kCharacterSelectFadeMs = 100;
inline constexpr float kCharacterSelectTextWidth = 400;
inline constexpr float kCharacterSelectTitleSize = 70;
inline constexpr float kCharacterSelectPromptSize = 50;
inline constexpr float kCharacterSelectPromptDrop = 100;

// Optional params of the overlay.
struct CharacterSelectParams {
  std::function<void()> callback;
};

std::unique_ptr<engine::Scene> makeOverlay2CharacterSelect();

}  // namespace game
