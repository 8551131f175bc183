// Whole-number sums that stop at the ends of `int` instead of overflowing.
// Counts read back from a save file can be anything another program or an
// older version put there; adding to them must never be undefined.
#pragma once

#include <limits>

namespace engine {

inline int saturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace engine
