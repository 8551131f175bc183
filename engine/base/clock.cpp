/*
 * Implements the real clock: elapsed milliseconds count from construction on the steady clock, so
 * a change of the device's date affects only `wallSeconds`.
 */
#include "engine/base/clock.h"

#include <chrono>
#include <ctime>

namespace engine {
namespace {
std::int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SystemClock::SystemClock() : startNs_(steadyNs()) {}

double SystemClock::nowMs() const { return static_cast<double>(steadyNs() - startNs_) / 1.0e6; }

std::int64_t SystemClock::wallSeconds() const { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace engine
