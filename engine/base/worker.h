// A background worker: one thread that runs slow jobs (encoding and writing
// a picture, say) away from the frame, and hands each job's result back to
// the main thread.
//
// `post` queues a job; jobs run one at a time, in the order posted, on the
// worker thread, and must touch nothing the main thread uses (give them
// their own copies). A job's completion runs later on the main thread, from
// `pump()` (the runtime calls it once a frame), and only while the
// LifetimeToken it was posted with is alive: a completion whose owner has
// gone is dropped unseen, so it may capture its owner's `this`.
//
// Destroying the worker runs every job still queued (a picture asked for is
// still written) and drops the completions that were not delivered. Made,
// pumped and destroyed on the main thread; never destroy it from inside a
// completion.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/lifetime.h"

namespace engine {

class Worker {
 public:
  // `atThreadEnd` (may be empty) runs on the worker thread as it ends: what
  // the jobs' libraries keep per thread (SDL's last error) is let go there.
  explicit Worker(std::function<void()> atThreadEnd = {});
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs `job` on the worker thread, then `done(result)` on the main thread
  // at a pump() after it finished, while `owner` is alive.
  template <class Job, class Done>
  void post(Job job, Done done, LifetimeToken owner = {}) {
    using Result = decltype(job());
    auto result = std::make_shared<Result>();
    enqueue([job = std::move(job), result]() mutable { *result = job(); },
            [done = std::move(done), result]() mutable { done(std::move(*result)); }, std::move(owner));
  }

  // Runs `job` on the worker thread with nothing to hand back; the job
  // itself publishes what it made (under its own lock).
  void run(std::function<void()> job) { enqueue(std::move(job), nullptr, {}); }

  // Delivers the completions of the jobs finished so far, in the order they
  // finished. Returns how many ran. Main thread, between frames.
  std::size_t pump();
  // Jobs posted whose completion has not been delivered or dropped.
  std::size_t pending() const;
  // Blocks until every job posted so far has run (its completion then waits
  // for pump()). For tests and tools; the frame loop never waits.
  void waitIdle();

 private:
  struct Task {
    std::function<void()> run;   // worker thread
    std::function<void()> done;  // main thread
    LifetimeToken owner;
  };
  void enqueue(std::function<void()> run, std::function<void()> done, LifetimeToken owner);
  void loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> queue_;     // waiting to run
  std::vector<Task> finished_; // waiting for pump()
  bool running_ = false;       // a job is being run
  bool stopping_ = false;
  std::function<void()> atThreadEnd_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace engine
