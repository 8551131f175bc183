// widget_loading: the busy overlay - a half-dark layer over the whole screen
// that swallows every touch and tap, three turning cogs a little above the
// centre and a line of text under them. Shown with a message, it shows the
// message instead of the usual line and closes itself 1500 ms later.
//
// One overlay at a time: the module holds the shown one. While it is shown a
// second ShowLoading changes nothing (the first one's text and close time
// stay). The overlay's frame step and its 1500 ms close are keyed to its
// group, so DestroyLoading (or the removal of the parent that holds it)
// cancels both: a close that was due never reaches a later overlay.
//
// Cog speeds (degrees per second, from `settingRotationSpeed` 15): small
// -25.65, medium -18 (anticlockwise), large +15.
//
// Depends on spriteSheetController ("Main"), the shared text table, the
// configuration table, the runtime showing the parent (frame clock, timers).
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace game {

class WidgetLoading {
 public:
  // Places in the parent's coordinates (canvas units).
  static constexpr float kLayerAlpha = 0.5f;
  static constexpr float kSmallX = 394, kSmallY = 431, kSmallSize = 70;
  static constexpr float kMediumX = 434, kMediumY = 531, kMediumSize = 100;
  static constexpr float kLargeX = 334, kLargeY = 501, kLargeSize = 120;
  static constexpr float kTextX = 384, kTextY = 641, kTextWidth = 400, kTextSize = 40;
  static constexpr float kSmallSpeedFactor = 1.71f;
  static constexpr float kMediumSpeedFactor = 1.2f;
  static constexpr double kMessageCloseMs = 1500;
  static constexpr const char* kDefaultTextKey = "test.bro";

  // Shows the overlay on top of `parent`. While one is shown: true, and
  // nothing changes. Otherwise builds it and returns false; with `text` the
  // line shows it and the overlay closes itself 1500 ms later. A parent on
  // no runtime's stage shows nothing (logged; false).
  bool ShowLoading(engine::Group& parent, std::optional<std::string> text = std::nullopt);
  // Removes the shown overlay with its frame step and its pending close;
  // nothing when none is shown.
  void DestroyLoading();
  bool isShown() const { return static_cast<bool>(group); }

  // The shown overlay's objects (empty handles while none is shown).
  engine::Ref<engine::Group> group;
  engine::Ref<engine::Rect> alphaLayer;
  engine::Ref<engine::DisplayObject> cog_small, cog_medium, cog_large;
  engine::Ref<engine::Text> line;
  // Frame-clock time of the previous frame step (ms); 0 until the first.
  double lastTime = 0;

 private:
  void frameStep(double frameClockMs);
};

WidgetLoading& widget_loading();

}  // namespace game
