// Another program holding the save file (a backup or sync tool, an SQLite
// browser): its own connection on a thread of its own, in exclusive
// locking mode so that even reads must wait. The constructor returns once
// the lock is held; the lock goes after `hold` (the scenario's length: a
// moment, or past the store's patience), at release(), or when the object
// goes, whichever is first.
#pragma once

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "engine/storage/database.h"

namespace testsupport {

class OtherProgram {
 public:
  OtherProgram(const std::string& path, std::chrono::milliseconds hold) {
    namespace st = engine::storage;
    std::promise<bool> locked;
    auto taken = locked.get_future();
    thread_ = std::thread([this, path, hold, locked = std::move(locked)]() mutable {
      st::Database db;
      bool ok = db.open(path) == st::kOk && db.exec("PRAGMA locking_mode=EXCLUSIVE") == st::kOk &&
                db.exec("BEGIN EXCLUSIVE") == st::kOk;
      locked.set_value(ok);
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, hold, [this] { return done_; });
      if (ok) db.exec("ROLLBACK");
    });
    held_ = taken.get();
  }
  ~OtherProgram() { release(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool held() const { return held_; }
  // Lets go of the file; returns once the other program has closed it.
  void release() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    released_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  bool held_ = false;
};

}  // namespace testsupport
