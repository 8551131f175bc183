// One piece of slow work (decoding a file, say) that whichever thread comes
// first does: the worker it was posted to, or a thread that needs the
// result before the worker's turn and claims the work to do it itself. The
// other finds it done, or waits for it. Work not begun can also be dropped
// (it is then never done); work under way is waited for.
//
// The result is handed over once, by `take`, on the thread that asks; a
// result never taken goes with the object. Thread-safe; share it between
// the poster and the job (a job holding it weakly skips work whose owner
// has gone).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace engine {

template <class Result>
class ClaimedWork {
 public:
  explicit ClaimedWork(std::function<Result()> work) : work_(std::move(work)) {}
  ClaimedWork(const ClaimedWork&) = delete;
  ClaimedWork& operator=(const ClaimedWork&) = delete;

  // Does the work unless someone has begun it or dropped it; true when
  // this call did it.
  bool run() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (state_ != State::Queued) return false;
      state_ = State::Running;
    }
    Result result = work_();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      result_ = std::move(result);
      state_ = State::Done;
    }
    done_.notify_all();
    return true;
  }
  // Does the work, or waits for whoever does it.
  void wait() {
    if (run()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return state_ == State::Done; });
  }
  // Not begun: never will be. Under way: waits for it.
  void drop() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (state_ == State::Queued) {
      state_ = State::Done;
      return;
    }
    done_.wait(lock, [this] { return state_ == State::Done; });
  }
  bool finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Done;
  }
  // The result, once finished (nothing when dropped or taken already).
  std::optional<Result> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Result> out = std::move(result_);
    result_.reset();
    return out;
  }

 private:
  enum class State { Queued, Running, Done };
  std::function<Result()> work_;
  mutable std::mutex mutex_;
  std::condition_variable done_;
  State state_ = State::Queued;
  std::optional<Result> result_;
};

}  // namespace engine
