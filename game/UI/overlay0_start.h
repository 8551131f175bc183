// overlay0_start: the level start overlay ("UI.overlay0_start"), shown over
// the paused game scene before every run. It closes a frame of factory
// panels over the level, then shows the level's goal, the pills the level
// allows with the player's stock of each (a tap opens the power-up shop),
// the selected robot, the level's online best times with the player's own,
// Play and Forge. Play opens the panels again, hands the run to the game
// scene through `callback` (once, on no other path), hides the overlay and
// starts the in-level music.
//
// Layers of the view, back to front: an invisible touch blocker (kept until
// Play hands over, so nothing of the run reacts beneath), the top panel with
// the best-times strip, the bottom panel with the goal text and the pill
// row, the right and the left wing, the light line, and the controls group
// (scale 0.8 about the screen centre): button storage, robot figure, Play,
// Forge, and the shutter clipped to the storage, which slides down to
// uncover the buttons.
//
// Sequence (ms, from the show phase "did"): the frame closes in 1000; the
// light flashes 300 up and 300 down; the controls fade in over 300 - from
// then on (kStartControlsReadyMs) Play and Forge take taps; the shutter
// slides 300, then Play and Forge grow 300. Play: the controls fade 300, the
// frame opens 1000, then the hand-over. The pill icons take taps from the
// start until Play. Leaving the forge closes the frame again from half open.
//
// A pill icon's tap opens the power-up shop (widget_buyboosts) over the
// overlay for that kind; each pack it grants rebuilds the pill row with the
// new stock. Forge opens the robot forge (widget_forge) over the overlay's
// view: left by its exit sign it hands back to callbackForge, while a robot
// chosen there restarts the level and the overlay goes with the game scene.
// The overlay also holds the way to the doctor's message panel
// (showPushNotification), whose "to the forge" message leads on to the
// forge; no road of the game takes it yet.
//
// Lifetimes: tweens belong to the overlay's objects and their completions
// check the view; the best-times reply is keyed to the overlay and dropped
// once it is gone; callbacks handed to the shop and the forge check the view
// before they touch the overlay. Depends on dataControl, playerControl
// (enemiesNeeded), the overlay frame, spriteSheetController,
// audioController, the shared text table, the scene manager. Main thread
// only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UI/overlayFrame.h"
#include "UI/widget_buyboosts.h"  // kPillKinds: the row shows what the shop sells
#include "engine/http/client.h"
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

// Play's centre on the screen (canvas units), for scripted taps.
inline constexpr float kStartPlayButtonX = controlsToScreenX(384);
inline constexpr float kStartPlayButtonY = controlsToScreenY(930);
inline constexpr float kStartForgeButtonX = controlsToScreenX(559);
inline constexpr float kStartForgeButtonY = controlsToScreenY(890);

// Timings (ms).
inline constexpr double kStartLightMs = 300;
inline constexpr double kStartControlsFadeMs = 300;
inline constexpr double kStartShutterMs = 300;
inline constexpr double kStartGrowMs = 300;
// From the show phase "did" until Play and Forge take taps.
inline constexpr double kStartControlsReadyMs = kFrameSlideMs + 2 * kStartLightMs + kStartControlsFadeMs;
// From the Play tap to the callback: the controls fade, the frame opens.
inline constexpr double kStartLeaveMs = kStartControlsFadeMs + kFrameSlideMs;
inline constexpr double kStartHideFadeMs = 100;

// --- the goal text and the pill row (pure) -----------------------------------

// The goal text: the first matching rule's text key with its placeholders
// replaced ("NUM2" before "NUM"). `text` looks a key up in the text table.
std::string aimText(int numberKeys, bool clearEnemiesToOpenDoor, int enemiesNeeded,
                    const std::function<std::string(std::string_view key)>& text);

// The allowed pills, in the row's order, with the x of each icon's centre
// in the row (-200 to 200).
struct PillPlace {
  int kind = 0;  // index into kPillKinds
  float x = 0;
};
std::vector<PillPlace> pillRow(const LevelSettings& level);

// --- the overlay ---------------------------------------------------------------

class Overlay0Start final : public engine::Scene {
 public:
  enum class Stage {
    Closing,  // the frame closing or the controls coming in: pill icons only
    Ready,    // Play, Forge and the pill icons take taps
    Leaving,  // after Play: no more taps
  };

  void create(const engine::SceneParams& params) override;
  void show(engine::ScenePhase phase, const engine::SceneParams& params) override;

  // Rebuilds the pill row with the stock now (the power-up shop's onBought).
  void buildPowerUpRow();
  // The forge's onExit, run after the forge removed itself.
  void callbackForge();
  // Opens the doctor's message panel over the overlay: the stored message,
  // or with `askPush` the push question. A message of effect 3 opens the
  // forge once the panel has closed (while the controls take taps).
  void showPushNotification(bool askPush);

  // Read-outs for tests and tools.
  Stage stage() const { return stage_; }
  bool forgeOpen() const { return forgeOpen_; }
  const engine::Ref<engine::Group>& topGroup() const { return topGroup_; }
  const engine::Ref<engine::Group>& bottomGroup() const { return bottomGroup_; }
  const Wings& wings() const { return wings_; }
  const engine::Ref<engine::DisplayObject>& middleLine() const { return middleLine_; }
  const engine::Ref<engine::Group>& guiGroup() const { return guiGroup_; }
  const engine::Ref<engine::Text>& aimTextObject() const { return aimText_; }
  const engine::Ref<engine::Group>& powerUpGroup() const { return bottomPowerUpGroup_; }
  const engine::Ref<engine::ScrollView>& strip() const { return strip_; }
  const engine::Ref<engine::DisplayObject>& robotFull() const { return robotFull_; }
  const engine::Ref<engine::DisplayObject>& playButton() const { return playButton_; }
  const engine::Ref<engine::DisplayObject>& forgeButton() const { return forgeButton_; }
  const engine::Ref<engine::DisplayObject>& shutter() const { return bottomShutters_; }
  const engine::Ref<engine::Rect>& touchBlocker() const { return blocker_; }

 private:
  // Runs `fn(this)` while the overlay's view is alive.
  std::function<void()> guarded(std::function<void(Overlay0Start*)> fn);
  void buildControls();
  void placeRobotFigure();
  void closeFrame(float bottomY);
  void animateControlsIn();
  void onPlay();
  void onForge();
  void openForge();
  void onPill(int kind);

  StartOverlayParams params_;
  Stage stage_ = Stage::Closing;
  bool forgeOpen_ = false;
  engine::ListenerId forgeWait_ = 0;  // waiting for the forge's pages
  engine::Ref<engine::Rect> blocker_;
  engine::Ref<engine::Group> topGroup_;
  engine::Ref<engine::Group> bottomGroup_;
  Wings wings_;
  engine::Ref<engine::DisplayObject> middleLine_;
  engine::Ref<engine::Group> guiGroup_;
  engine::Ref<engine::Text> aimText_;
  float aimLineHalf_ = 0;  // half of the goal text's line height
  engine::Ref<engine::Group> bottomPowerUpGroup_;
  engine::Ref<engine::ScrollView> strip_;
  engine::Ref<engine::DisplayObject> robotFull_;
  engine::Ref<engine::DisplayObject> playButton_;
  engine::Ref<engine::DisplayObject> forgeButton_;
  engine::Ref<engine::DisplayObject> bottomShutters_;
  // Drops the best-times reply once the overlay is gone.
  engine::Lifetime bestTimesOwner_;
};

std::unique_ptr<engine::Scene> makeOverlay0Start();

}  // namespace game
