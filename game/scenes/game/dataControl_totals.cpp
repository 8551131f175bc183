/*
 * Adds up three lifetime counters and keeps the high score as a plain number beside them. An
 * addition shows in memory at once and comes back as a Change for the caller to save. learn() then
 * swaps the pending sum for what the file holds.
 */
#include "scenes/game/dataControl_totals.h"

#include <algorithm>
#include <cmath>

namespace game::progress {

namespace {
// Finiteness is tested first because std::max(NaN, 0.0) returns NaN, which would spoil the sum; -3
// adds 0 and 2.5 adds 2.5.
double secondsToAdd(double s) { return std::isfinite(s) ? std::max(s, 0.0) : 0.0; }
}  // namespace

void Totals::readAtStart(const Found& enemies) {
  if (!readable(enemies)) return;
  enemies_.stored = enemies_.valueIn(enemies).value_or(0);
  if (!enemies.absent() && !enemies.value) warnUnusable(enemies_.key);
}

Change Totals::addPlayTime(double seconds) { return playTime_.add(secondsToAdd(seconds)); }

Change Totals::addScore(double seconds) { return score_.add(secondsToAdd(seconds)); }

Totals::Cells Totals::lookUp(LocalStorageBatch& b) const {
  return {.enemies = b.lookup(enemies_.key),
          .score = b.lookup(score_.key),
          .playTime = b.lookup(playTime_.key),
          .high = b.lookup(LocalStorage::Keys::highScore)};
}

void Totals::writeAbsent(LocalStorageBatch& b, const Cells& c) const {
  // The enemy tally's default is not written.
  score_.writeIfAbsent(b, c.score);
  playTime_.writeIfAbsent(b, c.playTime);
  if (c.high.absent()) b.write(LocalStorage::Keys::highScore, 0);
}

void Totals::take(const Cells& c, bool flushed) {
  enemies_.take(c.enemies, flushed);
  score_.take(c.score, flushed);
  playTime_.take(c.playTime, flushed);
  // A failed read keeps the earlier number; a cell without a finite number counts as 0.
  if (readable(c.high)) highScore_ = numberIn(c.high).value_or(0);
}

void Totals::learn(const Seen& seen) {
  enemies_.learn(seen);
  score_.learn(seen);
  playTime_.learn(seen);
}

}  // namespace game::progress
