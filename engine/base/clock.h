// Time sources. Nothing in the engine or the game reads a clock of its own:
// the frame loop, timers and game rules are handed a Clock, so tests can step
// time by hand (ManualClock) and replay a run exactly.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes backwards.
  virtual double nowMs() const = 0;
  // Wall-clock time in whole seconds since the Unix epoch (the device clock
  // that lives timers and daily rewards count in).
  virtual std::int64_t wallSeconds() const = 0;
};

class SystemClock final : public Clock {
 public:
  SystemClock();
  double nowMs() const override;
  std::int64_t wallSeconds() const override;

 private:
  std::int64_t startNs_;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double startMs = 0, std::int64_t wallSeconds = 1'700'000'000)
      : nowMs_(startMs), wallStart_(wallSeconds) {}
  double nowMs() const override { return nowMs_; }
  // Wall time follows the monotonic time, starting from the given second.
  std::int64_t wallSeconds() const override {
    return wallStart_ + static_cast<std::int64_t>(nowMs_ / 1000.0);
  }
  void advance(double ms) { nowMs_ += ms; }
  void setWallSeconds(std::int64_t s) {
    wallStart_ = s - static_cast<std::int64_t>(nowMs_ / 1000.0);
  }

 private:
  double nowMs_;
  std::int64_t wallStart_;
};

}  // namespace engine
