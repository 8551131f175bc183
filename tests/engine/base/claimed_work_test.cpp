// A piece of work shared by a worker and a thread that needs it sooner is
// done once, by whichever comes first; dropped before its turn, never.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

#include "engine/base/claimed_work.h"
#include "engine/base/worker.h"

namespace engine {
namespace {

TEST(ClaimedWork, WhoeverComesFirstDoesItOnceAndTheOtherFindsItDone) {
  struct Case {
    const char* what;
    bool workerFirst;  // the worker gets to it before anyone needs it
    bool dropped;      // dropped before its turn
    std::optional<int> taken;
  };
  for (const Case& c : {Case{"done by the worker", true, false, 42}, Case{"claimed where it is needed", false, false, 42},
                        Case{"dropped before its turn: never done", false, true, std::nullopt}}) {
    std::atomic<int> runs{0};
    auto work = std::make_shared<ClaimedWork<int>>([&runs] {
      ++runs;
      return 42;
    });
    Worker worker;
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    worker.run([gate] { gate.wait(); });  // the worker is busy until told
    std::weak_ptr<ClaimedWork<int>> job = work;
    worker.run([job] {
      if (auto w = job.lock()) w->run();
    });
    if (c.workerFirst) {
      go.set_value();
      worker.waitIdle();
      EXPECT_TRUE(work->finished()) << c.what;
      work->wait();  // finds it done
    } else if (c.dropped) {
      work->drop();
      go.set_value();
      worker.waitIdle();
    } else {
      work->wait();  // claimed: done here; the worker's turn finds nothing to do
      go.set_value();
      worker.waitIdle();
    }
    EXPECT_EQ(runs.load(), c.dropped ? 0 : 1) << c.what;
    EXPECT_EQ(work->take(), c.taken) << c.what;
    EXPECT_EQ(work->take(), std::nullopt) << c.what << ": handed over once";
  }
}

}  // namespace
}  // namespace engine
