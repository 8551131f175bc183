// dataControl_totals: the progress store's lifetime tallies: enemies
// destroyed (`enemiesDefeated`), the sum of the level clocks of all ended
// runs (`TotalScore`), the play time (`totalTimePlayed`) and `highScore`, a
// stored number nothing raises. The push registration sends them; the end
// overlay's achievement check reads the enemy tally.
//
// The enemy tally is read when the store is created and its default is
// never written; the other three are reloaded by every reset, which writes 0
// under an absent one. Depends on the saving part. Main thread only.
#pragma once

#include <limits>

#include "scenes/game/dataControl_saving.h"

namespace game::progress {

class Totals {
 public:
  // The store's creation reads the tally (absent: 0, not written).
  void readAtStart(const Found& enemies);

  int enemies() const { return static_cast<int>(enemies_.value()); }
  double score() const { return score_.value(); }
  double playTime() const { return playTime_.value(); }
  // As the last reset that could read it found it (absent: 0).
  double highScore() const { return highScore_; }

  Change addEnemy() { return enemies_.add(1); }
  // Seconds; what is not a finite number from 0 adds nothing.
  Change addPlayTime(double seconds);
  Change addScore(double seconds);

  // A reset's share of its one transaction.
  struct Cells {
    Found enemies, score, playTime, high;
  };
  Cells lookUp(LocalStorageBatch& b) const;
  void writeAbsent(LocalStorageBatch& b, const Cells& c) const;
  void take(const Cells& c, bool flushed);
  void learn(const Seen& seen);

 private:
  Counter enemies_ = wholeCount(LocalStorage::Keys::enemiesDefeated, 0, 0, std::numeric_limits<int>::max());
  Counter score_ = secondsCount(LocalStorage::Keys::TotalScore);
  Counter playTime_ = secondsCount(LocalStorage::Keys::totalTimePlayed);
  double highScore_ = 0;
};

}  // namespace game::progress
