// overlay0_start: the level start overlay ("UI.overlay0_start"), shown over
// the game scene before a run. Its Play button hands the run to the game
// scene through `callback`.
//
// This is the overlay's run core: a dimmed panel with the level's number,
// the level's online best times as a plain list (asked for when the overlay
// is created; filled in when a list arrives, left empty otherwise) and a
// Play button. On Play the button fades (300 ms), the panel slides away
// (1000 ms), then `callback` is called once, the overlay hides itself with a
// 100 ms fade and the in-game music starts. Nothing else calls `callback`.
// The goal text, the pill slots, the best-times strip with the player's own
// column and the Forge button come with the overlay's own work.
//
// Timers, touches and the best-times reply are keyed to the overlay: once
// it is gone nothing of it runs. Depends on the scene manager, dataControl,
// audioController, global. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/handle.h"
#include "engine/scene/scene_manager.h"
#include "scenes/levels/levelSettings.h"

namespace game {

inline constexpr const char* kOverlay0StartName = "UI.overlay0_start";

struct StartOverlayParams {
  engine::Ref<engine::Group> view;  // the game scene's view; not read
  std::function<void()> callback;   // the game scene's startRun
  int levelId = 0;
  std::optional<LevelSettings> levelSettings;
};

// Where the Play button sits (canvas units), for scripted taps.
inline constexpr float kStartPlayButtonX = 384;
inline constexpr float kStartPlayButtonY = 860;
// From the Play tap to the callback: button fade then panel slide.
inline constexpr double kStartButtonFadeMs = 300;
inline constexpr double kStartPanelSlideMs = 1000;
// Best-time rows shown at most, and the name of an entry that has none.
inline constexpr int kStartBestTimeRows = 5;
inline constexpr const char* kStartUnnamedEntry = "Robot";

std::unique_ptr<engine::Scene> makeOverlay0Start();

}  // namespace game
