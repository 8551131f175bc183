// guiControl: the in-game HUD over a run.
//
// This is the HUD's run core: the nut counter (top left) and the run's time
// (top right), refreshed each running frame and kept above the play field.
// The console art, the rolling digit windows, the multiplier badge, the pause
// button and the pill buttons come with the HUD's own work; the callbacks are
// kept for them.
//
// One object for the program's lifetime (`guiControl()`); its pieces belong
// to the game scene's view and are built anew by each resetGUI. Depends on
// dataControl and global. Main thread only.
#pragma once

#include <functional>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "scenes/levels/levelSettings.h"

namespace game {

class GuiControl {
 public:
  // (Re)builds the HUD in `view`; the previous run's pieces are removed.
  // `goToMap` is the game scene's way back to the map, `setPaused` its pause
  // setter (the pause dialog's), `levelSettings` decides the pill buttons.
  void resetGUI(const engine::Ref<engine::Group>& view, std::function<void()> goToMap,
                std::function<void(bool)> setPaused, const LevelSettings& levelSettings);
  // Per-frame refresh; dt in ms, dy unused.
  void update(double dy, double dt);
  void toFront();

  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> timeText;
  // Seconds summed over all updates; never reset.
  double totalTime = 0;

 private:
  std::function<void()> goToMap_;
  std::function<void(bool)> setPaused_;
};

GuiControl& guiControl();

}  // namespace game
