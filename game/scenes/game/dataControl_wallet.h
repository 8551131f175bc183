// dataControl_wallet: the progress store's nut wallet.
//
// Holds the stored wallet (`gold`) and the lifetime count of nuts picked up
// (`collectedGold`); the nuts and pickups of the run being played, which stay
// in memory until the run ends (a run left from the pause dialog keeps
// none); and the nuts of a prize that are the player's already but kept off
// the wallet shown until the prize's show says so. The store copies what the
// screens read (`totalCoins`, `collectedCoins`) from here after every change.
//
// The wallet may go below 0 (spending trusts its callers to test the
// balance); sums saturate. Depends on the saving part. Main thread only.
#pragma once

#include <limits>
#include <vector>

#include "scenes/game/dataControl_saving.h"

namespace game::progress {

class Wallet {
 public:
  // What the screens see: stored nuts, plus the run's, less those hidden.
  int shownCoins() const;
  int shownPickups() const;

  // One gold bolt worth `multiplier` nuts and pickups, in memory.
  void collectBolt(int multiplier);
  // n nuts more in the stored wallet (fewer for n below 0).
  Change credit(double n);
  // n nuts already credited are kept off the wallet shown until showHidden().
  void hide(int n);
  void showHidden();
  // The run's nuts and pickups become changes of the stored counts (the
  // nuts first), and the run holds none from now on.
  std::vector<Change> endRun();
  // What a reset drops: everything only in memory.
  void dropRun();

  // A reset's share of its one transaction.
  struct Cells {
    Found gold, collected;
  };
  Cells lookUp(LocalStorageBatch& b) const;
  void writeAbsent(LocalStorageBatch& b, const Cells& c) const;
  void take(const Cells& c, bool flushed);
  void learn(const Seen& seen);

 private:
  static constexpr int kIntMax = std::numeric_limits<int>::max();
  static constexpr int kIntMin = std::numeric_limits<int>::min();

  Counter gold_ = wholeCount(LocalStorage::Keys::gold, 0, kIntMin, kIntMax);
  Counter collected_ = wholeCount(LocalStorage::Keys::collectedGold, 0, 0, kIntMax);
  int runCoins_ = 0;    // nuts picked up in this run
  int runPickups_ = 0;  // the same for the lifetime pickup count
  int hiddenCoins_ = 0;
};

}  // namespace game::progress
