// guiControl: the in-game HUD over a run.
//
// This is the HUD's run core: the nut counter (top left), the run's time
// (top right), refreshed each running frame and kept above the play field,
// and the pause button (bottom right), which opens the pause dialog over the
// run and pauses it. The console art, the rolling digit windows, the
// multiplier badge and the pill buttons come with the HUD's own work.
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

  // The pause button's tap: opens the pause dialog in `view` (with the
  // back-to-map and pause callbacks of the last resetGUI), bounces the
  // button and pauses the run.
  void pauseTapped(const engine::Ref<engine::Group>& view);

  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> timeText;
  engine::Ref<engine::DisplayObject> settingsButton;  // the pause button
  // Seconds summed over all updates; never reset.
  double totalTime = 0;

 private:
  std::function<void()> goToMap_;
  std::function<void(bool)> setPaused_;
};

GuiControl& guiControl();

}  // namespace game
