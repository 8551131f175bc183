// widget_pause: the pause dialog over a running level - a panel dialog
// (PanelDialog) with the buttons "continue" at (384, 600) and "backtomap" at
// (384, 730) and a dim blocker over the run.
//
// The HUD's pause button opens it and pauses the run itself; the dialog
// never pauses. Continue and the close X resume the run (`setPaused(false)`)
// once the halves are out; back to map calls `onBackToMap` then, leaving the
// run paused. Each works once per opening and only while the buttons show.
//
// One dialog at a time: the module holds the open one. Main thread only.
#pragma once

#include <functional>

#include "UI/PanelDialog.h"
#include "engine/scene/display_object.h"

namespace game {

class WidgetPause {
 public:
  static constexpr float kContinueY = 600;
  static constexpr float kBackToMapY = 730;

  // Opens the dialog on top of `parent` (the game scene's view). True, and
  // nothing else, while a pause dialog exists.
  bool CreateSettings(engine::Group& parent, std::function<void()> onBackToMap,
                      std::function<void(bool)> setPaused);
  void GetSettings(engine::Group& target) { frame_.GetSettings(target); }
  void DestroySettings() { frame_.DestroySettings(); }

  const PanelDialog& frame() const { return frame_; }

 private:
  PanelDialog frame_;
};

WidgetPause& widget_pause();

}  // namespace game
