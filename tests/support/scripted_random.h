// A scripted random source for the draws of floors and enemies: each call
// answers the next number of the script. A draw outside the asked range, or
// one more than the script holds, fails the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scenes/scenarios/floor.h"

namespace runtest {

class ScriptedRange {
 public:
  explicit ScriptedRange(std::vector<int> draws)
      : state_(std::make_shared<State>(State{std::move(draws), 0, {}})) {}

  // The source to hand to the code under test; it shares this script.
  game::RandomRange source() const {
    auto state = state_;
    return [state](int m, int n) {
      state->asked.push_back({m, n});
      if (state->next >= state->draws.size()) {
        ADD_FAILURE() << "a draw " << m << ".." << n << " beyond the script";
        return m;
      }
      const int v = state->draws[state->next++];
      EXPECT_TRUE(v >= m && v <= n) << v << " is outside " << m << ".." << n;
      return v;
    };
  }
  // The ranges asked for, in order.
  const std::vector<std::pair<int, int>>& asked() const { return state_->asked; }
  std::size_t used() const { return state_->next; }

 private:
  struct State {
    std::vector<int> draws;
    std::size_t next;
    std::vector<std::pair<int, int>> asked;
  };
  std::shared_ptr<State> state_;
};

}  // namespace runtest
