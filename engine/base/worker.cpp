// The background worker's thread and its hand-over to the main thread.
#include "engine/base/worker.h"

namespace engine {

Worker::Worker(std::function<void()> atThreadEnd)
    : atThreadEnd_(std::move(atThreadEnd)), thread_([this] {
        loop();
        if (atThreadEnd_) atThreadEnd_();
      }) {}

Worker::~Worker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the change cannot fall between the loop's test of its predicate and
    // its sleep; the wake-up would then be missed and join() would hang.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Worker::enqueue(std::function<void()> run, std::function<void()> done, LifetimeToken owner) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Task{std::move(run), std::move(done), std::move(owner)});
  }
  wake_.notify_one();
}

void Worker::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping still runs what was asked for; only then does the thread end.
    if (queue_.empty()) return;
    Task task = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();
    task.run();
    // Frees the job's captures here, on the worker thread and outside the lock, before the
    // completion can reach the main thread.
    task.run = nullptr;
    lock.lock();
    running_ = false;
    if (task.done) finished_.push_back(std::move(task));
    if (queue_.empty()) idle_.notify_all();
  }
}

std::size_t Worker::pump() {
  std::vector<Task> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping empties finished_ under the lock, so completions run unlocked and may post again
    // without deadlocking on the mutex.
    ready.swap(finished_);
  }
  std::size_t ran = 0;
  for (Task& task : ready) {
    // Tested just before each completion, since an earlier one in the same batch may have ended
    // this owner.
    if (!task.owner.alive()) continue;
    task.done();
    ++ran;
  }
  return ran;
}

std::size_t Worker::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + finished_.size() + (running_ ? 1 : 0);
}

void Worker::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !running_; });
}

}  // namespace engine
