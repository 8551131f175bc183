/*
 * Moves the tutorial along through a stage and a timer that the caller owns. step() ends the
 * stages that wait for time or for the hole, while the event reports end those that wait for the
 * player. Only some of step()'s moves return a Change to save. take() sets the stage from the file
 * and decides, through unread_, whether save() may write at all.
 */
#include "scenes/game/dataControl_tutorial.h"

#include <limits>

namespace game::progress {

namespace {

using Keys = LocalStorage::Keys;

bool isTutorialStage(int stage) {
  switch (stage) {
    case tutorial::kWaitToSwipeLeft:
    case tutorial::kSwipeLeft:
    case tutorial::kWaitToSwipeRight:
    case tutorial::kSwipeRight:
    case tutorial::kRunToHole:
    case tutorial::kTap:
    case tutorial::kAfterJump:
    case tutorial::kTap2:
    case tutorial::kPlay:
    case tutorial::kPowerPill:
    case tutorial::kDone:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool tutorialFreezesWorld(int stage) {
  switch (stage) {
    case tutorial::kSwipeLeft:
    case tutorial::kSwipeRight:
    case tutorial::kTap:
    case tutorial::kPowerPill:
    case tutorial::kTap2:
      return true;
    default:
      return false;
  }
}

bool tutorialDropsTouches(int stage) {
  switch (stage) {
    case tutorial::kWaitToSwipeLeft:
    case tutorial::kWaitToSwipeRight:
    case tutorial::kRunToHole:
    case tutorial::kPowerPill:
    case tutorial::kTap2:
      return true;
    default:
      return false;
  }
}

Change Tutorial::save(int stage) const {
  if (unread_) return {};  // never over a stage that could not be read
  return writeOf(Keys::tutorialStage, stage);
}

Change Tutorial::step(int& stage, double& timer, const std::function<bool()>& underHole) const {
  // "Over" is strictly more than.
  const auto isUnderHole = [&underHole] { return underHole && underHole(); };
  switch (stage) {
    case tutorial::kWaitToSwipeLeft:
      // A timer of exactly 1 still waits. While underHole() holds the stage stays too, and the
      // move comes on the first later step where it does not.
      if (timer > 1 && !isUnderHole()) stage = tutorial::kSwipeLeft;
      break;
    case tutorial::kWaitToSwipeRight:
      if (timer > 2 && !isUnderHole()) stage = tutorial::kSwipeRight;
      break;
    case tutorial::kRunToHole:
      if (isUnderHole()) {
        stage = tutorial::kTap;
        // A run left here starts the next one in normal play.
        return save(tutorial::kPlay);
      }
      break;
    case tutorial::kPlay:
    case tutorial::kDone:
      // Held at 0 through normal play, so kPowerPill's 3 seconds count from the pickup;
      // powerpillCollected() is given no timer to restart.
      timer = 0;
      break;
    case tutorial::kPowerPill:
      if (timer > 3) {
        stage = tutorial::kDone;
        return save(tutorial::kDone);
      }
      break;
    case tutorial::kAfterJump:
      if (timer > 1) {
        stage = tutorial::kTap2;
        timer = 0;
        return save(tutorial::kTap2);
      }
      break;
    case tutorial::kTap2:
      if (timer > 3) {
        stage = tutorial::kPlay;
        timer = 0;
        return save(tutorial::kPlay);
      }
      break;
    default:
      break;
  }
  return {};
}

void Tutorial::wentLeft(int& stage, double& timer) {
  if (stage != tutorial::kSwipeLeft) return;
  // The swipe stages save nothing, so a run left during them keeps the stored stage as it was.
  stage = tutorial::kWaitToSwipeRight;
  timer = 0;
}

void Tutorial::wentRight(int& stage, double& timer) {
  if (stage != tutorial::kSwipeRight) return;
  stage = tutorial::kRunToHole;
  timer = 0;
}

void Tutorial::jumped(int& stage, double& timer) {
  if (stage != tutorial::kTap) return;
  stage = tutorial::kAfterJump;
  // Neither kRunToHole nor kTap zeroes the timer, so without this the time already gathered could
  // pass kAfterJump's limit of 1 at once.
  timer = 0;
}

void Tutorial::powerpillCollected(int& stage) {
  if (stage == tutorial::kPlay) stage = tutorial::kPowerPill;
}

Found Tutorial::lookUp(LocalStorageBatch& b) const { return b.lookup(Keys::tutorialStage); }

void Tutorial::take(bool readsHold, const Found& cell, int& stage) {
  if (readsHold && readable(cell)) {
    unread_ = false;
    read_ = true;
    constexpr int kLo = std::numeric_limits<int>::min(), kHi = std::numeric_limits<int>::max();
    // The full int range is asked for so that a stored 9 arrives as 9 and falls back to stage 0; a
    // range ending at 6 would hold it to kDone and end the tutorial.
    const int n = countIn(cell, kLo, kHi).value_or(tutorial::kWaitToSwipeLeft);
    stage = isTutorialStage(n) ? n : tutorial::kWaitToSwipeLeft;
    return;
  }
  // A stage that could not be read is not guessed: unless one was read
  // before, no tutorial this run, and save() writes no stage over the real one.
  if (!read_) {
    // Cleared only by a later take() that can read the cell; until then save() returns an empty
    // Change.
    unread_ = true;
    stage = tutorial::kDone;
  }
}

}  // namespace game::progress
