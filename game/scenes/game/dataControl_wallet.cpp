/*
 * Splits the nuts between a stored counter and in-memory amounts for the run and for hidden
 * prizes, and joins them again for display. collectBolt() touches only the run's amounts. endRun()
 * turns those into changes the caller must save, and learn() then brings the counters in line with
 * the file.
 */
#include "scenes/game/dataControl_wallet.h"

#include <algorithm>

#include "engine/base/saturate.h"

namespace game::progress {

int Wallet::shownCoins() const {
  // Summed as doubles, so the total cannot overflow before it is held to int: 100 stored, 7 from
  // the run and 30 hidden show 77.
  return static_cast<int>(std::clamp(gold_.value() + runCoins_ - hiddenCoins_, static_cast<double>(kIntMin),
                                     static_cast<double>(kIntMax)));
}

int Wallet::shownPickups() const {
  return static_cast<int>(std::min(collected_.value() + runPickups_, static_cast<double>(kIntMax)));
}

void Wallet::collectBolt(int multiplier) {
  runCoins_ = engine::saturatingAdd(runCoins_, multiplier);
  runPickups_ = engine::saturatingAdd(runPickups_, multiplier);
}

Change Wallet::credit(double n) { return gold_.add(n); }

void Wallet::hide(int n) { hiddenCoins_ = engine::saturatingAdd(hiddenCoins_, n); }

void Wallet::showHidden() { hiddenCoins_ = 0; }

std::vector<Change> Wallet::endRun() {
  // A change of what is stored, whatever the file holds by now.
  const int nuts = runCoins_;
  const int pickups = runPickups_;
  // The counters below take these amounts over in memory at once, so zeroing keeps the shown total
  // from counting them twice, and a second call adds 0.
  runCoins_ = 0;
  runPickups_ = 0;
  std::vector<Change> changes;
  changes.push_back(gold_.add(nuts));
  changes.push_back(collected_.add(pickups));
  return changes;
}

void Wallet::dropRun() {
  runCoins_ = 0;
  runPickups_ = 0;
  hiddenCoins_ = 0;
}

Wallet::Cells Wallet::lookUp(LocalStorageBatch& b) const {
  return {.gold = b.lookup(gold_.key), .collected = b.lookup(collected_.key)};
}

void Wallet::writeAbsent(LocalStorageBatch& b, const Cells& c) const {
  gold_.writeIfAbsent(b, c.gold);
  collected_.writeIfAbsent(b, c.collected);
}

void Wallet::take(const Cells& c, bool flushed) {
  gold_.take(c.gold, flushed);
  collected_.take(c.collected, flushed);
}

void Wallet::learn(const Seen& seen) {
  gold_.learn(seen);
  collected_.learn(seen);
}

}  // namespace game::progress
