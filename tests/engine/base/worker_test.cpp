// The background worker: jobs run off the main thread in order, their
// completions come back only from pump() and only while their owner lives,
// and going away still runs what was asked for.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/base/lifetime.h"
#include "engine/base/worker.h"

namespace {

TEST(Worker, JobsRunOffTheMainThreadInOrderAndAnswerOnlyFromPump) {
  engine::Worker worker;
  const std::thread::id main = std::this_thread::get_id();
  std::vector<int> answers;
  std::vector<bool> offMain;
  for (int i = 0; i < 5; ++i) {
    worker.post([i, main] { return std::pair<int, bool>{i, std::this_thread::get_id() != main}; },
                [&answers, &offMain](std::pair<int, bool> r) {
                  answers.push_back(r.first);
                  offMain.push_back(r.second);
                });
  }
  EXPECT_EQ(worker.pending(), 5u);
  worker.waitIdle();
  EXPECT_TRUE(answers.empty()) << "nothing is delivered from the worker itself";
  EXPECT_EQ(worker.pump(), 5u);
  EXPECT_EQ(answers, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(offMain, std::vector<bool>(5, true));
  EXPECT_EQ(worker.pending(), 0u);
  EXPECT_EQ(worker.pump(), 0u) << "once only";
}

TEST(Worker, ACompletionWhoseOwnerIsGoneIsDroppedButTheJobStillRuns) {
  engine::Worker worker;
  auto owner = std::make_unique<engine::Lifetime>();
  auto ran = std::make_shared<int>(0);
  int delivered = 0;
  worker.post([ran] { return ++*ran; }, [&delivered](int) { ++delivered; }, owner->token());
  owner.reset();  // the screen that asked is gone
  worker.waitIdle();
  EXPECT_EQ(worker.pump(), 0u);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(*ran, 1);
}

TEST(Worker, GoingAwayRunsWhatWasAskedForAndDeliversNothing) {
  auto ran = std::make_shared<int>(0);
  int delivered = 0;
  {
    engine::Worker worker;
    for (int i = 0; i < 20; ++i) worker.post([ran] { return ++*ran; }, [&delivered](int) { ++delivered; });
  }
  EXPECT_EQ(*ran, 20);
  EXPECT_EQ(delivered, 0);
}

}  // namespace
