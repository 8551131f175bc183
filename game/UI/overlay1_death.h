// overlay1_death: the level end overlay ("UI.overlay1_death"), shown over
// the frozen game scene 2000 ms after every run that ended in play, won or
// lost. It closes the panel frame (wings and the top panel with the level's
// best-times strip; no bottom panel), shows the result and runs the end of
// the level once, then offers the ways on.
//
// The result group (scale 0.8 about the screen centre): the seal and the
// share plate always; after a won run the congratulation, the time (cut to
// hundredths) and three star slots with the stars the time earned dropping
// in, and Continue; after a lost run Play again (while a life is left) and
// Map. Continue and Map call `goToMap`, Play again takes a life at the tap
// and calls `callbackReset`; each after the panels have slid apart, and only
// one of them, once.
//
// The end of the level, at the start of the result group's fade-in: every
// effect and the barriers' loop stop, "game:level<id>:won" or ":lost" is
// sent, the enemy and nut achievements are checked, the progress store
// closes the run (endLevel), the water is switched off (a still body in the
// overlay), and the run is counted for the interstitial, video, rate-me and
// push-prompt cadences (countRunEnd). While the game is not rated, every
// 20th run (with no interstitial due) a rate-me panel hangs down from the
// top; a tap on it opens the store review link and counts the game as rated.
//
// Layers of the view, back to front: an invisible touch blocker (so nothing
// of the frozen run beneath - its pause button - reacts), the top panel,
// the right and the left wing, the still water, the notice group, the
// result group, the light line.
//
// Sequence (ms, from the show phase "did"): the frame closes in 1000 (sound
// a03); the light flashes 200 up and 200 down; the result group fades in
// over 500 (kDeathResultShowMs: buttons take taps from its start). Leaving:
// the result fades 300 while the top panel slides out 1000; then the wings
// open 1000 and the callback runs (kDeathLeaveMs after the tap).
//
// Lifetimes: tweens belong to the overlay's objects and their completions
// check the view; the best-times reply is keyed to the overlay. The overlay
// is removed with the game scene and never hides itself. Depends on
// dataControl, achievements, waterControl, localStorage, rateit, the button
// factory, the overlay frame, audioController, the analytics client and the
// settings of start-up. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/overlayFrame.h"
#include "engine/http/client.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_manager.h"
#include "scenes/map/level_placements.h"

namespace game {

class LocalStorage;

inline constexpr const char* kOverlay1DeathName = "UI.overlay1_death";

struct DeathOverlayParams {
  engine::Ref<engine::Group> view;  // the game scene's view; not read
  int levelId = 0;
  std::optional<LevelPlacement> levelData;
  bool isSuccess = false;
  std::function<void()> callbackReset;  // the game scene's restartLevel
  std::function<void()> goToMap;
};

// Timings (ms).
inline constexpr double kDeathLightMs = 200;
inline constexpr double kDeathResultFadeMs = 500;
inline constexpr double kDeathResultOutMs = 300;
inline constexpr double kDeathNoticeSlideMs = 800;
// From the show phase "did" until the result group starts to fade in (and
// the end of the level runs).
inline constexpr double kDeathResultShowMs = kFrameSlideMs + 2 * kDeathLightMs;
// From a tap on Continue, Map or Play again until its callback.
inline constexpr double kDeathLeaveMs = kDeathResultOutMs + kFrameSlideMs;

// The result group's places, in its own coordinates (scale 0.8 about the
// screen centre, as the start overlay's controls).
inline constexpr float kDeathButtonX = 384;
inline constexpr float kDeathUpperButtonY = 600;  // Play again
inline constexpr float kDeathLowerButtonY = 730;  // Continue, Map
inline constexpr float kDeathShareY = 1001;

// The notice group's places (y of the group).
inline constexpr float kNoticeParkedY = -1100;
inline constexpr float kNoticeShownY = -500;
inline constexpr float kNoticeGoneY = -1500;

// Runs before the rate-me panel shows again, and the cadence of the
// interstitial that the map shows (an interstitial is due at this many).
inline constexpr int kRateMeEveryRuns = 20;
inline constexpr int kInterstitialEveryRuns = 3;

// --- the result (pure) ------------------------------------------------------

// Which of the three stars (left, middle, right) a run time earns: star k
// for a time, in whole hundredths, strictly below its limit.
std::array<bool, 3> starsEarned(const LevelPlacement& limits, double seconds);

// The buttons of the result group, top to bottom, by the run's outcome and
// the lives left: "continue" after a won run; "play" (while a life is left)
// and "map" after a lost one.
struct EndButton {
  const char* kind;  // a kind of the button factory
  float y;
};
std::vector<EndButton> endButtons(bool isSuccess, int lives);

// --- the run-end counters ---------------------------------------------------

struct RunEndCount {
  int gamesSinceAd = 0;
  int gamesSinceVideo = 0;
  int gamesSinceRateMeShowed = 0;
  int gamesSincePushAsked = 0;
  bool interstitialDue = false;  // spinNumber was raised; no rate-me now
  bool showRateMe = false;
};
// Counts one ended run in the stored counters: raises gamesSinceAd,
// gamesSinceVideo, gamesSinceRateMeShowed and gamesSincePushAsked; with an
// interstitial due raises spinNumber (stored at once); otherwise, every
// kRateMeEveryRuns runs while hasRatedGame is not true, asks for the rate-me
// panel and starts its count again; then stores the four counters in that
// order. A stored counter that is not a whole number from 0 counts as 0.
RunEndCount countRunEnd(LocalStorage& store);

// --- the overlay ------------------------------------------------------------

class Overlay1Death final : public engine::Scene {
 public:
  enum class Stage {
    Closing,  // the frame closing: no taps
    Shown,    // the result group's buttons and the rate-me panel take taps
    Leaving,  // after Continue, Map or Play again: no more taps
  };

  void create(const engine::SceneParams& params) override;
  void show(engine::ScenePhase phase, const engine::SceneParams& params) override;


  // Read-outs for tests and tools.
  Stage stage() const { return stage_; }
  bool endOfLevelDone() const { return endOfLevelDone_; }
  const engine::Ref<engine::Group>& topGroup() const { return topGroup_; }
  const Wings& wings() const { return wings_; }
  const engine::Ref<engine::DisplayObject>& middleLine() const { return middleLine_; }
  const engine::Ref<engine::Group>& guiGroup() const { return guiGroup_; }
  const engine::Ref<engine::Group>& noticeGroup() const { return topNoticeGroup_; }
  const engine::Ref<engine::ScrollView>& strip() const { return strip_; }
  // The earned stars (empty handles for stars not earned).
  const std::array<engine::Ref<engine::DisplayObject>, 3>& stars() const { return stars_; }

 private:
  std::function<void()> guarded(std::function<void(Overlay1Death*)> fn);
  void buildResult();
  void addStars();
  void endOfLevel();
  void showRateMe();
  void onRateMe();
  void leave(bool playAgain);

  DeathOverlayParams params_;
  Stage stage_ = Stage::Closing;
  bool endOfLevelDone_ = false;
  engine::Ref<engine::Group> topGroup_;
  Wings wings_;
  engine::Ref<engine::DisplayObject> middleLine_;
  engine::Ref<engine::Group> guiGroup_;
  engine::Ref<engine::Group> topNoticeGroup_;
  engine::Ref<engine::ScrollView> strip_;
  std::array<engine::Ref<engine::DisplayObject>, 3> stars_;
  // Drops the best-times reply once the overlay is gone.
  engine::Lifetime bestTimesOwner_;
};

std::unique_ptr<engine::Scene> makeOverlay1Death();

}  // namespace game
