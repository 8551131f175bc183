// Frame-clock timers and linear tweens.
#include "engine/scene/timers.h"

#include <algorithm>

#include "engine/scene/display_object.h"

namespace engine {
namespace {
// Frame times are sums of 1000/30; forgive the rounding of those sums.
constexpr double kDueSlackMs = 1e-6;
}  // namespace

// ---------------------------------------------------------------- timers

struct Timers::Entry {
  TimerId id = 0;
  double delay = 0;
  double due = 0;
  int iterations = 1;  // kForever: no end
  int count = 0;
  // Creation number that orders timers due at the same moment. A repeating timer keeps its first
  // one.
  std::uint64_t serial = 0;
  bool cancelled = false;
  std::function<void(const TimerEvent&)> fn;
  Owner owner;
};

// The due time counts from the clock of the latest advance(), not from the real moment of the
// call. A callback running at clock 100 that asks for 50 ms gets a due time of 150.
TimerId Timers::performWithDelay(double delayMs, std::function<void(const TimerEvent&)> fn,
                                 int iterations, Owner owner) {
  auto e = std::make_shared<Entry>();
  e->id = nextId_++;
  e->delay = std::max(0.0, delayMs);
  e->due = now_ + e->delay;
  // kForever is 0, so an iteration count of 0 means endless, just as a negative one does.
  e->iterations = iterations < 0 ? kForever : iterations;
  e->serial = serial_++;
  e->fn = std::move(fn);
  e->owner = std::move(owner);
  entries_.push_back(e);
  return e->id;
}

// Only marks the entry and leaves it in the list, because advance() may be running the callback
// that called this. The result is false for a timer whose owner is gone, even though its entry is
// still stored.
bool Timers::cancel(TimerId id) {
  for (auto& e : entries_) {
    if (e->id == id && !e->cancelled) {
      const bool live = e->owner.alive();
      e->cancelled = true;
      return live;
    }
  }
  return false;
}

void Timers::cancelAll(const Owner& owner) {
  for (auto& e : entries_) {
    if (e->owner.sameAs(owner)) e->cancelled = true;
  }
}

// Filters because cancelled and ownerless entries stay in the list until the end of the next
// advance().
std::size_t Timers::pending() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
    return !e->cancelled && e->owner.alive();
  }));
}

void Timers::advance(double nowMs) {
  now_ = nowMs;
  // Work on the timers that exist now; ones added by callbacks wait.
  std::vector<std::shared_ptr<Entry>> due;
  // The due entries are held by a second list of shared pointers, so callbacks may add to entries_
  // without disturbing the loop that runs them.
  for (auto& e : entries_) {
    if (!e->cancelled && e->owner.alive() && e->due <= now_ + kDueSlackMs) due.push_back(e);
  }
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a->due != b->due ? a->due < b->due : a->serial < b->serial;
  });
  for (auto& e : due) {
    // An earlier callback may have cancelled it or removed its owner.
    if (e->cancelled || !e->owner.alive()) continue;
    ++e->count;
    const bool last = e->iterations != kForever && e->count >= e->iterations;
    // Marked before the callback runs, so inside the last firing cancel() of its own id gives
    // false and pending() no longer counts it.
    if (last) e->cancelled = true;
    else e->due += std::max(e->delay, 1e-3);
    TimerEvent ev{e->id, e->count, now_};
    auto fn = e->fn;  // the entry may be dropped by cancelAll inside
    if (fn) fn(ev);
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const auto& e) { return e->cancelled || !e->owner.alive(); }),
                 entries_.end());
}

// ---------------------------------------------------------------- tweens

struct Tweens::Entry {
  TweenId id = 0;
  // Weak, so a running tween does not keep its target in existence.
  std::weak_ptr<DisplayObject> target;
  TweenTo to;
  double created = 0;
  bool started = false;
  double start = 0;
  bool cancelled = false;  // stopped from outside: no completion
  bool finished = false;   // reached its end values this frame or before
  struct Channel {
    int property;  // index into the property list below
    float from, to;
  };
  // Filled when the tween starts, with one channel for each property set in `to`.
  std::vector<Channel> channels;
};

namespace {

// kCount must stay last, since it bounds the loop in advance(). A new property needs a case in
// read(), write() and target(), whose default would otherwise hand back the height.
enum Property { kX, kY, kAlpha, kRotation, kXScale, kYScale, kWidth, kHeight, kCount };

float read(const DisplayObject& o, int p) {
  switch (p) {
    case kX: return o.x;
    case kY: return o.y;
    case kAlpha: return o.alpha;
    case kRotation: return o.rotation;
    case kXScale: return o.xScale;
    case kYScale: return o.yScale;
    case kWidth: return o.size().x;
    case kHeight: return o.size().y;
  }
  return 0;
}

void write(DisplayObject& o, int p, float v) {
  switch (p) {
    case kX: o.x = v; break;
    case kY: o.y = v; break;
    case kAlpha: o.alpha = v; break;
    case kRotation: o.rotation = v; break;
    case kXScale: o.xScale = v; break;
    case kYScale: o.yScale = v; break;
    // setSize takes both sides, so the other one is passed back as it stands. Tweening both works
    // because the second write reads the size left by the first.
    case kWidth: o.setSize(v, o.size().y); break;
    case kHeight: o.setSize(o.size().x, v); break;
  }
}

const std::optional<float>& target(const TweenTo& t, int p) {
  switch (p) {
    case kX: return t.x;
    case kY: return t.y;
    case kAlpha: return t.alpha;
    case kRotation: return t.rotation;
    case kXScale: return t.xScale;
    case kYScale: return t.yScale;
    case kWidth: return t.width;
    default: return t.height;
  }
}

// An object can be removed while references still hold it, so a successful lock alone is not
// enough.
bool alive(const std::weak_ptr<DisplayObject>& w) {
  auto s = w.lock();
  return s && !s->isRemoved();
}

}  // namespace

TweenId Tweens::to(const Ref<DisplayObject>& targetObject, TweenTo params) {
  if (!targetObject) return 0;
  auto e = std::make_shared<Entry>();
  e->id = nextId_++;
  e->target = targetObject.weak();
  e->created = now_;
  // With a time of 0 the tween jumps to its end values in the first frame that reaches its delay.
  params.time = std::max(0.0, params.time);
  params.delay = std::max(0.0, params.delay);
  e->to = std::move(params);
  entries_.push_back(e);
  return e->id;
}

bool Tweens::cancel(TweenId id) {
  for (auto& e : entries_) {
    if (e->id == id && !e->cancelled) {
      e->cancelled = true;
      return alive(e->target);
    }
  }
  return false;
}

void Tweens::cancelAll(const Ref<DisplayObject>& t) {
  for (auto& e : entries_) {
    // Neither ordered before the other means both pointers share one owner. Unlike comparing
    // locked pointers, this also works for targets that have expired.
    if (!e->target.owner_before(t.weak()) && !t.weak().owner_before(e->target)) e->cancelled = true;
  }
}

std::size_t Tweens::running() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
    return !e->cancelled && !e->finished && alive(e->target);
  }));
}

// Tweens move in creation order, so when two drive the same property the later one's value stands.
void Tweens::advance(double nowMs) {
  now_ = nowMs;
  std::vector<std::shared_ptr<Entry>> active;
  for (auto& e : entries_) {
    if (!e->cancelled && !e->finished && alive(e->target)) active.push_back(e);
  }
  std::vector<std::function<void()>> completions;
  for (auto& e : active) {
    if (e->cancelled) continue;
    auto obj = e->target.lock();
    if (!obj || obj->isRemoved()) continue;
    const double startAt = e->created + e->to.delay;
    if (now_ + kDueSlackMs < startAt) continue;
    if (!e->started) {
      e->started = true;
      // Counted from the planned start, not from the frame that noticed it. Created at 0 with
      // delay 50 and time 100, a tween first moved at clock 66 is already 16 ms in, so k is 0.16.
      e->start = startAt;
      for (int p = 0; p < kCount; ++p) {
        if (const auto& v = target(e->to, p)) e->channels.push_back({p, read(*obj, p), *v});
      }
    }
    const double elapsed = now_ - e->start;
    // The test for time <= 0 comes first and keeps the division below from dividing by zero. For
    // alpha 1 to 0 over 500 ms, 125 ms in gives k = 0.25 and alpha 0.75.
    const bool done = e->to.time <= 0 || elapsed + kDueSlackMs >= e->to.time;
    const float k = done ? 1.0f : static_cast<float>(elapsed / e->to.time);
    for (const auto& c : e->channels) write(*obj, c.property, done ? c.to : c.from + (c.to - c.from) * k);
    if (done) {
      // Set before completions run, so running() called from one leaves this tween out.
      e->finished = true;
      if (e->to.onComplete) {
        // Completion runs only while the target is still there and no
        // earlier completion of this frame has cancelled the tween.
        completions.push_back([e] {
          if (!e->cancelled && alive(e->target)) e->to.onComplete();
        });
      }
    }
  }
  // Completions after every tween of the frame has moved, in start order.
  for (auto& fn : completions) fn();
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const auto& e) { return e->cancelled || e->finished || !alive(e->target); }),
                 entries_.end());
}

}  // namespace engine
