// guiControl: the in-game HUD over a run - the nut counter with the
// multiplier badge (top left), the rolling four-digit time counter (top
// right), the pause button (bottom right) and one button per usable pill
// kind (bottom row) - and the first-play tutorial's prompts, shown for the
// progress store's tutorial stage.
//
// Draw order: resetGUI inserts, bottom to top, the console, bolt icon,
// badge disc, 2X, 3X and 5X images, the four digit windows, the nut text,
// then the tutorial prompts, the pause button and the pill-button group.
// toFront lifts the counters and buttons back over the play field every
// frame; the prompts keep their place, above the floors and below the
// robot, the water and the raised HUD. An open pause dialog is lifted last,
// so no frame's layering ever covers it.
//
// The buttons: a tap on a pill button activates that pill on the robot and
// spends one from the store's stock (saved at once); a tap on the pause
// button opens the pause dialog and pauses the game at once. Both take
// every touch and tap they get, so the run's input surface never hears
// them, and both do nothing once the run is over (robot destroyed or
// through the door) or the HUD has led back to the map.
//
// One object for the program's lifetime (`guiControl()`); its pieces belong
// to the game scene's view and are built anew by each resetGUI; a later
// resetGUI finds pieces whose view has gone already removed. Depends on
// dataControl, playerControl, the pause dialog (widget_pause), the text
// table and atlas of the runtime, configuration and global. Main thread
// only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "scenes/levels/levelSettings.h"

namespace game {

class Texts;

class GuiControl {
 public:
  // The pill kinds, in the order their buttons take slots.
  enum class Pill { Power, Shield, Scuba, Key };
  static constexpr int kPillKinds = 4;

  // One window of the time counter: a 32 x 56 clip holding the digit strip
  // at the top of its content; the position is the content's y offset
  // (digit d fills the window at -(60 d + 10)).
  struct DigitWindow {
    engine::Ref<engine::Group> view;
    engine::Ref<engine::DisplayObject> strip;
    double position() const;
    void scrollTo(double position);
  };

  struct PillButton {
    Pill kind = Pill::Power;
    engine::Ref<engine::DisplayObject> button;
    engine::Ref<engine::Text> count;
  };

  // Where a level's pill buttons stand: one entry per kind that `allowed`
  // lets have a button and of which `stock` holds at least one, in slot
  // order, with its x. Pure.
  struct PillSlot {
    Pill kind;
    double x;
  };
  static std::vector<PillSlot> pillLayout(const std::array<bool, kPillKinds>& allowed,
                                          const std::array<int, kPillKinds>& stock,
                                          double screenWidth);

  // (Re)builds the HUD in `view`; the previous run's pieces go first.
  // `goToMap` is the game scene's way back to the map (the pause dialog's
  // back-to-map leads there), `setPaused` its pause setter, `levelSettings`
  // decides which pill kinds may get buttons. The texts come from the text
  // table of the runtime showing the view.
  void resetGUI(const engine::Ref<engine::Group>& view, std::function<void()> goToMap,
                std::function<void(bool)> setPaused, const LevelSettings& levelSettings);
  // Per-frame refresh; dt in ms, dy unused. update(0, 0) brings the nut
  // text and the badge up to date; with a zero frame time the counter only
  // jumps a window that is more than 500 units off.
  void update(double dy, double dt);
  // Lifts the counters, the badge, the pill buttons and the pause button
  // (then an open pause dialog) to the top of the view.
  void toFront();
  // What toFront lifts, added in order to `lifts`.
  void frontObjects(std::vector<engine::DisplayObject*>& lifts) const;
  // Rolls the time counter towards t seconds.
  void updateScoreDisplay(double dy, double dt, double t);

  // The tutorial prompt switches: dim layer, rows, texts.
  void showSwipeTutorial();
  void hideSwipeTutorial();
  void showSwipe2Tutorial();
  void hideSwipe2Tutorial();
  void showTapTutorial();
  void hideTapTutorial();
  void showTapTutoriala();
  void hideTapTutoriala();
  void showPPTutorial();
  void hidePPTutorial();

  // What the pause button and a pill button do on a tap.
  void onPauseTapped();
  void onPillTapped(Pill kind);

  // --- Pieces (names as the rest of the game knows them). ---
  engine::Ref<engine::DisplayObject> counterBack;
  engine::Ref<engine::DisplayObject> boltIcon;
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Circle> multBack;
  engine::Ref<engine::DisplayObject> mult2x, mult3x, mult5x;
  DigitWindow thousandsView, hundredsView, tensView, unitsView;
  engine::Ref<engine::DisplayObject> settingsButton;
  engine::Ref<engine::Group> bottomPowerUpGroup;
  std::vector<PillButton> pillButtons;
  // Tutorial prompts.
  engine::Ref<engine::Rect> alpha;  // the dim layer
  engine::Ref<engine::Text> tutorialText1, tutorialText2, tutorialText2a, tutorialText3;
  std::vector<engine::Ref<engine::DisplayObject>> arrows, arrows2;
  std::vector<engine::Ref<engine::Circle>> circles;

  // Seconds summed over all updates; never reset (drives the prompts'
  // pulse).
  double totalTime = 0;

 private:
  void removePieces();
  void buildCounters(const std::shared_ptr<const Texts>& texts);
  void buildPrompts(const std::shared_ptr<const Texts>& texts);
  void buildPauseButton();
  void buildPillButtons(const LevelSettings& levelSettings);
  void updateBadge();
  void updatePrompts();
  // The run is over or being left: the buttons do nothing.
  bool buttonsOff() const;

  engine::Ref<engine::Group> view_;
  std::function<void()> goToMap_;
  std::function<void(bool)> setPaused_;
  bool leftForMap_ = false;
};

GuiControl& guiControl();

}  // namespace game
