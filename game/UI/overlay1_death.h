// overlay1_death: the level end overlay ("UI.overlay1_death"), shown over the
// game scene 2000 ms after a run ended, with the result and the ways on.
//
// This is the overlay's run core: at the phase "will" it switches to the
// menu music; once its panel has closed (kDeathPanelCloseMs after it shows)
// it runs the end of the level - stops every effect and the barrier loop,
// sends "game:level<id>:won" or ":lost", checks the enemy and nut
// achievements, closes the run in the progress store (endLevel, which also
// registers the device for push messages) and switches the water off - and
// then offers its buttons: Continue after a won run, Map after a lost one
// (both `goToMap`), and Play again after a lost one while the player has
// lives left (takes a life, then `callbackReset`). Each button works once;
// its callback follows the panel's 1000 ms slide. The run's time is shown
// plainly; stars, best times, ads, rating and sharing come with the
// overlay's own work.
//
// Timers and touches are keyed to the overlay's view. Depends on the scene
// manager, dataControl, achievements, waterControl, audioController, the
// analytics client of start-up. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/scene/handle.h"
#include "engine/scene/scene_manager.h"
#include "scenes/map/level_placements.h"

namespace game {

inline constexpr const char* kOverlay1DeathName = "UI.overlay1_death";

struct DeathOverlayParams {
  engine::Ref<engine::Group> view;  // the game scene's view; not read
  int levelId = 0;
  std::optional<LevelPlacement> levelData;
  bool isSuccess = false;
  std::function<void()> callbackReset;  // the game scene's restartLevel
  std::function<void()> goToMap;
};

inline constexpr double kDeathPanelCloseMs = 1400;
inline constexpr double kDeathPanelSlideMs = 1000;
// Button places (canvas units), for scripted taps: the right-hand button is
// Continue / Map, the left-hand one Play again.
inline constexpr float kDeathMapButtonX = 534;
inline constexpr float kDeathPlayAgainButtonX = 234;
inline constexpr float kDeathButtonY = 900;

std::unique_ptr<engine::Scene> makeOverlay1Death();

}  // namespace game
