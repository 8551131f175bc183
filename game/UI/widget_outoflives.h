// widget_outoflives: the out-of-lives dialog on the level map - a panel
// dialog (PanelDialog) without a dim blocker, so the map shows undimmed
// behind it, saying "dialog.outoflives" with one button at (384, 800).
//
// The button is chosen when the dialog is built: with more nuts than the
// refill costs (dataControl's livesCost, 40) a "buylives" button that sets
// the life period's start 500000 s back (the map's regeneration then
// credits every missing life), spends the price and closes the dialog;
// otherwise a "buycoins" button that opens the nut shop and closes the
// dialog at once. The close X changes nothing.
//
// The present wall-clock second comes from the clock of the runtime that
// shows the map. One dialog at a time. Main thread only.
#pragma once

#include <functional>

#include "UI/PanelDialog.h"
#include "engine/scene/display_object.h"

namespace game {

class WidgetOutOfLives {
 public:
  static constexpr float kTextY = 580;
  static constexpr float kTextWidth = 384;
  static constexpr float kTextSize = 34;
  static constexpr float kButtonY = 800;
  // How far back the refill sets the life period's start (s): worth far more
  // than five lives.
  static constexpr double kRefillSetBackSeconds = 500000;

  // Opens the dialog on top of `parent` (the map's view). True, and nothing
  // else, while an out-of-lives dialog exists.
  bool CreateSettings(engine::Group& parent, std::function<void()> openNutShop);
  void GetSettings(engine::Group& target) { frame_.GetSettings(target); }
  void DestroySettings() { frame_.DestroySettings(); }

  const PanelDialog& frame() const { return frame_; }

 private:
  PanelDialog frame_;
};

WidgetOutOfLives& widget_outoflives();

}  // namespace game
