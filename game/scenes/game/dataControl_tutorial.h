// dataControl_tutorial: the first-play tutorial's stage machine: the stages,
// which of them freeze the world or drop touches, the steps the store's
// per-frame update and the four event reports take, and the stage stored
// under `tutorialStage` at four of its transitions.
//
// The stage and its step timer are the store's fields (`tutorialStage`,
// `timeTaken`), which the HUD and the run read and set; the steps here are
// handed them. A stored stage that could not be read is not guessed: unless
// one was read before, there is no tutorial in that run, and no stage is
// saved over the real one. Depends on the saving part. Main thread only.
#pragma once

#include <functional>

#include "scenes/game/dataControl_saving.h"

namespace game {

// The first-play tutorial's stages (`tutorialStage`), in the order a new
// player meets them. 6 is the end: the tutorial never shows again.
namespace tutorial {
inline constexpr int kWaitToSwipeLeft = 0;   // runs, touches ignored
inline constexpr int kSwipeLeft = 1;         // frozen, "tutorial.swipe" with left arrows
inline constexpr int kWaitToSwipeRight = 31; // runs, touches ignored
inline constexpr int kSwipeRight = 32;       // frozen, right arrows
inline constexpr int kRunToHole = 2;         // runs, touches ignored
inline constexpr int kTap = 3;               // frozen, circles and "tutorial.tap"
inline constexpr int kAfterJump = 21;        // runs
inline constexpr int kTap2 = 22;             // frozen, touches ignored, "tutorial.tap2"
inline constexpr int kPlay = 4;              // normal play until a power pill
inline constexpr int kPowerPill = 5;         // frozen, touches ignored, "tutorial.pp"
inline constexpr int kDone = 6;
}  // namespace tutorial

namespace progress {

// Stages 1, 32, 3, 5 and 22.
bool tutorialFreezesWorld(int stage);
// Stages 0, 31, 2, 5 and 22.
bool tutorialDropsTouches(int stage);

class Tutorial {
 public:
  // At most one step a frame, after the timer (s) has been advanced; the
  // stage to save, if the step saves one. `underHole` may be empty (never
  // under a hole).
  Change step(int& stage, double& timer, const std::function<bool()>& underHole) const;
  // Each report moves only its own stage on, and restarts the timer.
  static void wentLeft(int& stage, double& timer);
  static void wentRight(int& stage, double& timer);
  static void jumped(int& stage, double& timer);
  static void powerpillCollected(int& stage);

  // A reset's read of the stored stage (absent: 0, not written); `readsHold`
  // false when the transaction could not read anything.
  Found lookUp(LocalStorageBatch& b) const;
  void take(bool readsHold, const Found& cell, int& stage);

 private:
  Change save(int stage) const;

  bool read_ = false;    // a reset has read the stage
  bool unread_ = false;  // ... and none could: it is not known
};

}  // namespace progress
}  // namespace game
