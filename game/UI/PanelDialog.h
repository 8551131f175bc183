// PanelDialog: the frame that the panel dialogs (power-up shop, out of
// lives, pause, settings) share - a top and a bottom plate, each on an arm,
// that slide in from above and below, meet in the middle with a flash along
// the seam and only then show the dialog's content; closing hides the
// content and pulls the halves back out.
//
// Each dialog module holds one PanelDialog, so at most one dialog per module
// is open at a time. `group` is the one-instance flag: set from the start of
// open() until the close has finished (or until the parent that holds it is
// removed, which ends the dialog with it).
//
// Layers of `group`, bottom to top: the dim blocker (`backRect`, for the
// dialogs that dim), `alphaLayer` (swallows every tap for the dialog's whole
// life), the top half, the bottom half, the light line and the content
// layer `coinGuiGroup` (alpha 0 until the opening has finished; it holds a
// full-screen rectangle that swallows taps and touches, the close X with its
// enlarged hit area, then the dialog's own content).
//
// Timing (ms): the halves slide 1000 (sound a03 at the start); the light
// rises 200 and falls 200 (panelHalves.h); the content then shows (sound
// a05), 1400 after open(). Closing: content hidden, halves out in 1000
// (sound a04), then DestroySettings and the dialog's follow-up.
//
// Controls act only while the content is shown: `whenShown` wraps an action
// so that it runs only in the open state. A hit-testable control under an
// alpha-0 layer would still take touches, so the state is what guards.
//
// Lifetimes: tweens are keyed to the frame's own objects, and their
// completions run only while the opening they belong to is current
// (PanelMotion), so a completion never reaches a dialog that is gone or a
// later opening. The tweens, sounds
// and the close X's press come from the runtime that shows the parent.
// Main thread only.
#pragma once

#include <functional>

#include "UI/panelHalves.h"
#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace game {

class PanelDialog {
 public:
  // Built is never seen: a dialog opens as it is built.
  using State = PanelMotion::State;

  // Geometry (canvas units) and timing (ms).
  static constexpr float kCentreX = kPanelCentreX;
  static constexpr float kCentreY = kPanelCentreY;
  static constexpr float kHalfOutOffset = kPanelHalfOutOffset;
  static constexpr float kHalfOpenOffset = kPanelHalfOpenOffset;
  static constexpr double kSlideMs = kPanelSlideMs;
  static constexpr double kFlashMs = kPanelFlashMs;
  static constexpr double kOpeningMs = kPanelOpeningMs;
  static constexpr float kCloseXX = 554;
  static constexpr float kCloseXY = 379;
  static constexpr float kCloseXSize = 56;

  // What a dialog module gives the frame when it opens.
  struct Options {
    bool dimBlocker = false;
    // Fills the content layer, above the close X.
    std::function<void(engine::Group& content)> buildContent;
    // Run after a close by the X has finished.
    std::function<void()> afterCloseX;
    // Run first in DestroySettings, while the dialog's objects still exist
    // (a dialog's own teardown, such as stopping its frame listener).
    std::function<void()> onDestroy;
  };

  PanelDialog() = default;
  PanelDialog(const PanelDialog&) = delete;
  PanelDialog& operator=(const PanelDialog&) = delete;

  // Opening. While a dialog of this frame exists: returns true and changes
  // nothing. Otherwise builds the dialog on top of `parent`, starts the
  // opening and returns false. A parent on no runtime's stage opens nothing
  // (logged; returns false).
  bool open(engine::Group& parent, Options options);
  // Starts the closing, then runs `followUp` once the dialog is gone. Only
  // from the open state; otherwise ignored.
  void close(std::function<void()> followUp = {});
  // Puts `group` into `target` (no screen calls it).
  void GetSettings(engine::Group& target);
  // Removes the dialog with everything in it at once; nothing when closed.
  void DestroySettings();

  State state() const;
  bool exists() const { return static_cast<bool>(group); }
  // `action` wrapped to run only while the content is shown.
  std::function<void()> whenShown(std::function<void()> action);

  // The frame's objects while a dialog exists (empty handles otherwise).
  engine::Ref<engine::Group> group;
  engine::Ref<engine::Rect> backRect;
  engine::Ref<engine::Rect> alphaLayer;
  engine::Ref<engine::Group> coinBackGroupTop;
  engine::Ref<engine::Group> coinBackGroupBottom;
  engine::Ref<engine::DisplayObject> coinBackmiddleLine;
  engine::Ref<engine::Group> coinGuiGroup;
  engine::Ref<engine::DisplayObject> closeX;
  // Last frame time seen (ms); 0 at every opening. Read by the settings
  // panel's frame step.
  double lastTime = 0;

 private:
  void contentShown();
  void closed();
  PanelMotion motion_;
  std::function<void()> followUp_;  // of the close under way
  std::function<void()> onDestroy_;
};

}  // namespace game
