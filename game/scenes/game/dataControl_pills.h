// dataControl_pills: the progress store's four pill stocks (power, shield,
// scuba and key pills), stored under `powerpill`, `shieldpill`, `scubapill`
// and `keypill`.
//
// A stock never goes below 0; every change is saved at once (or with the
// batch it is made in). The stocks are reloaded by every reset of the store,
// so they exist before any screen can reach them. Depends on the saving
// part. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <limits>

#include "scenes/game/dataControl_saving.h"

namespace game::progress {

enum class Pill { Power, Shield, Scuba, Key };

class Pills {
 public:
  int stock(Pill kind) const { return static_cast<int>(stocks_[index(kind)].value()); }
  // n more of that kind (fewer for n below 0).
  Change add(Pill kind, int n) { return stocks_[index(kind)].add(n); }

  // A reset's share of its one transaction, in the order of the kinds.
  using Cells = std::array<Found, 4>;
  Cells lookUp(LocalStorageBatch& b) const;
  void writeAbsent(LocalStorageBatch& b, const Cells& c) const;
  void take(const Cells& c, bool flushed);
  void learn(const Seen& seen);

 private:
  static constexpr double kMax = std::numeric_limits<int>::max();
  static std::size_t index(Pill kind) { return static_cast<std::size_t>(kind); }

  std::array<Counter, 4> stocks_ = {
      wholeCount(LocalStorage::Keys::powerpill, 0, 0, kMax),
      wholeCount(LocalStorage::Keys::shieldpill, 0, 0, kMax),
      wholeCount(LocalStorage::Keys::scubapill, 0, 0, kMax),
      wholeCount(LocalStorage::Keys::keypill, 0, 0, kMax),
  };
};

}  // namespace game::progress
