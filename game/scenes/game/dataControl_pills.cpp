/*
 * Hands each step of a reset, and what each save left, to the four counters by position, so the
 * cell at index i goes back to the counter whose key it was read under.
 */
#include "scenes/game/dataControl_pills.h"

namespace game::progress {

Pills::Cells Pills::lookUp(LocalStorageBatch& b) const {
  Cells cells;
  for (std::size_t i = 0; i < stocks_.size(); ++i) cells[i] = b.lookup(stocks_[i].key);
  return cells;
}

void Pills::writeAbsent(LocalStorageBatch& b, const Cells& c) const {
  for (std::size_t i = 0; i < stocks_.size(); ++i) stocks_[i].writeIfAbsent(b, c[i]);
}

void Pills::take(const Cells& c, bool flushed) {
  for (std::size_t i = 0; i < stocks_.size(); ++i) stocks_[i].take(c[i], flushed);
}

void Pills::learn(const Seen& seen) {
  for (Counter& stock : stocks_) stock.learn(seen);
}

}  // namespace game::progress
