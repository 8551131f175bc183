// Timers (one-shot and repeating) and linear tweens on display objects,
// both driven by the frame clock - never by a clock of their own.
//
// Timing rule: a timer started at frame time t with delay d fires in the
// first frame whose clock reaches t + d (within 1e-6 ms, so that 15 frames
// of 1000/30 ms reach 500 ms), at most once per frame; a repeating timer's
// next due time is the previous due time + d. Within a frame timers fire in
// order of due time, then of creation. A timer or tween created inside a
// callback first counts in the next frame.
//
// Owner rule: work keyed to an Owner (handle.h) is dropped, never run, once
// the owner is gone (object removed, scene removed, token dropped). A tween
// always belongs to its target object as well.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/handle.h"

namespace engine {

class DisplayObject;

using TimerId = std::uint64_t;  // 0 is never a timer
inline constexpr int kForever = 0;

struct TimerEvent {
  TimerId id = 0;
  int count = 0;  // 1 on the first firing
  double time = 0;
};

class Timers {
 public:
  // Calls `fn` after `delayMs`, `iterations` times (kForever: until
  // cancelled). Returns the id for cancel().
  TimerId performWithDelay(double delayMs, std::function<void(const TimerEvent&)> fn,
                           int iterations = 1, Owner owner = {});
  // True when the timer was still pending. Cancelling inside its own
  // callback stops later firings.
  bool cancel(TimerId id);
  void cancelAll(const Owner& owner);
  // Pending timers (owners already gone are not counted).
  std::size_t pending() const;

  // The runtime calls this once a frame with the new frame clock.
  void advance(double nowMs);
  double now() const { return now_; }

 private:
  struct Entry;
  std::vector<std::shared_ptr<Entry>> entries_;
  double now_ = 0;
  TimerId nextId_ = 1;
  std::uint64_t serial_ = 0;
};

using TweenId = std::uint64_t;  // 0 is never a tween

// The target values of a tween; unset members are left alone.
struct TweenTo {
  std::optional<float> x, y, alpha, rotation, xScale, yScale, width, height;
  double time = 500;  // ms
  double delay = 0;   // ms before the tween starts
  // Called once, in the frame the tween reaches its end values. Not called
  // when the tween is cancelled or its target removed.
  std::function<void()> onComplete;
};

// Linear tweens. Start values are read when the tween starts (after its
// delay); the value at frame clock t is start + (end - start) * (t - t0) /
// time; the end values are set exactly in the last frame. width / height go
// through DisplayObject::setSize (images, rects, circles).
class Tweens {
 public:
  TweenId to(const Ref<DisplayObject>& target, TweenTo params);
  bool cancel(TweenId id);
  // Cancels every tween of the object.
  void cancelAll(const Ref<DisplayObject>& target);
  std::size_t running() const;

  void advance(double nowMs);
  double now() const { return now_; }

 private:
  struct Entry;
  std::vector<std::shared_ptr<Entry>> entries_;
  double now_ = 0;
  TweenId nextId_ = 1;
};

}  // namespace engine
