// Input queue, hit testing and touch / tap / key delivery.
#include "engine/scene/input.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/display_object.h"

namespace engine {

// Turns touches, keys and system events into handler calls. The inject calls only append to
// queue_; deliver() swaps that queue out and works through it in order. A touch lives in touches_
// from its "began" to its "ended" or "cancelled", and that entry decides whether later phases
// count, who holds the focus and whether a tap follows. Targets come from objectsAt(), which
// finishes its walk of the display tree before a handler runs, so handlers may change the tree.
const char* touchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
  }
  return "";
}

// Friend of the display classes: walks the tree front to back.
class TouchDispatcher {
 public:
  // The point stays in canvas coordinates all the way down while the transforms pile up in
  // `parent`; each test maps it back through the inverse. With a group moved by 100 and a child by
  // 20, a point at x 125 tests the child at 5.
  static void collect(const std::shared_ptr<DisplayObject>& object, const Affine& parent, Vec2 p,
                      std::vector<Ref<DisplayObject>>& out) {
    DisplayObject& o = *object;
    if (o.isRemoved()) return;
    // isHitTestable makes a hidden or fully transparent object count. A group that fails here
    // takes its whole subtree out of the walk.
    const bool eligible = (o.isVisible && o.alpha > 0) || o.isHitTestable;
    if (!eligible) return;
    const Affine t = parent * o.localTransform();
    if (o.isGroup_) {
      auto* g = static_cast<Group*>(&o);
      if (g->clip && !g->clip->contains(t.inverse().apply(p))) return;
      // `out` is shared by the whole recursion, so growth past this size means something inside
      // this group was hit. Pushing the group afterwards puts it behind its contents; a group with
      // no hit inside is not listed.
      const std::size_t before = out.size();
      // Copy: handlers never run during collection, but keep the walk
      // independent of the vector anyway.
      for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) collect(*it, t, p, out);
      if (out.size() > before) out.push_back(Ref<DisplayObject>(object));
      return;
    }
    // A leaf squashed flat, for instance to zero width, has no usable inverse and cannot be hit.
    if (std::fabs(t.determinant()) < 1e-12f) return;
    if (o.hitLocal(t.inverse().apply(p))) out.push_back(Ref<DisplayObject>(object));
  }
};

std::vector<Ref<DisplayObject>> objectsAt(Stage& stage, float x, float y) {
  std::vector<Ref<DisplayObject>> out;
  // shared_from_this() needs a stage that is owned by a shared_ptr, as the runtime's is.
  std::shared_ptr<DisplayObject> root = stage.shared_from_this();
  TouchDispatcher::collect(root, Affine{}, Vec2{x, y}, out);
  return out;
}

// ---------------------------------------------------------------- queue

void Input::injectTouch(TouchPhase phase, float x, float y, TouchId id) {
  Raw r;
  r.kind = Raw::Kind::Touch;
  r.phase = phase;
  r.x = x;
  r.y = y;
  r.id = id;
  queue_.push_back(std::move(r));
}

void Input::injectTap(float x, float y, TouchId id) {
  // Both events go out in one batch with the same time and place, so the tap test sees zero
  // movement and zero duration.
  injectTouch(TouchPhase::Began, x, y, id);
  injectTouch(TouchPhase::Ended, x, y, id);
}

void Input::injectKey(const std::string& keyName, KeyPhase phase) {
  Raw r;
  r.kind = Raw::Kind::Key;
  r.name = keyName;
  r.keyPhase = phase;
  queue_.push_back(std::move(r));
}

void Input::injectSystemEvent(const std::string& type) {
  Raw r;
  r.kind = Raw::Kind::System;
  r.name = type;
  queue_.push_back(std::move(r));
}

void Input::cancelAllTouches() {
  // Only queues; the entries stay in touches_ until deliver() reaches the events. The last known
  // position is used, since a cancel has none of its own.
  for (const auto& [id, t] : touches_) {
    Raw r;
  r.kind = Raw::Kind::Touch;
    r.phase = TouchPhase::Cancelled;
    r.id = id;
    r.x = t.lastX;
    r.y = t.lastY;
    queue_.push_back(std::move(r));
  }
}

void Input::setFocus(const Ref<DisplayObject>& object, TouchId id) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;  // that finger is not down
  it->second.focus = object;
  // Kept apart from the Ref, which turns empty when its object goes: the touch must still count as
  // focused then, not fall back to hit testing.
  it->second.hasFocus = static_cast<bool>(object);
}

ListenerId Input::addKeyListener(std::function<bool(const KeyEvent&)> fn, Owner owner) {
  const ListenerId id = nextId_++;
  keyListeners_.push_back({id, std::move(fn), std::move(owner)});
  return id;
}

ListenerId Input::addSystemListener(std::function<void(const SystemEvent&)> fn, Owner owner) {
  const ListenerId id = nextId_++;
  systemListeners_.push_back({id, std::move(fn), std::move(owner)});
  return id;
}

// Both lists draw ids from nextId_, so an id matches in one of them at most.
void Input::removeListener(ListenerId id) {
  std::erase_if(keyListeners_, [id](const auto& l) { return l.id == id; });
  std::erase_if(systemListeners_, [id](const auto& l) { return l.id == id; });
}

// ---------------------------------------------------------------- delivery

void Input::deliver(Stage& stage, double nowMs) {
  if (queue_.empty()) return;  // most frames: nothing to make a batch of
  // Events queued by handlers wait for the next frame.
  std::deque<Raw> batch;
  // Leaves queue_ empty for handlers to append to while the batch is walked.
  batch.swap(queue_);
  for (const Raw& raw : batch) {
    switch (raw.kind) {
      case Raw::Kind::Touch:
        deliverTouch(stage, raw, nowMs);
        break;
      case Raw::Kind::Key: {
        const bool down = raw.keyPhase == KeyPhase::Down;
        if (down && !keysDown_.insert(raw.name).second) break;  // no auto-repeat
        // An "up" with no recorded "down" is dropped, so listeners hear presses and releases in
        // pairs.
        if (!down && keysDown_.erase(raw.name) == 0) break;
        KeyEvent ev{raw.name, raw.keyPhase};
        std::erase_if(keyListeners_, [](const auto& l) { return !l.owner.alive(); });
        // The pass runs over a copy because a listener may add or remove listeners. One removed
        // meanwhile can still be called in this pass unless its owner is gone.
        auto listeners = keyListeners_;
        // The listener added last hears the key first (the topmost dialog).
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
          if (it->owner.alive() && it->fn && it->fn(ev)) break;
        }
        break;
      }
      case Raw::Kind::System: {
        SystemEvent ev{raw.name};
        std::erase_if(systemListeners_, [](const auto& l) { return !l.owner.alive(); });
        auto listeners = systemListeners_;
        // System events have no "handled" result: they go to each live listener, in the order
        // added.
        for (auto& l : listeners) {
          if (l.owner.alive() && l.fn) l.fn(ev);
        }
        break;
      }
    }
  }
}

void Input::deliverTouch(Stage& stage, const Raw& raw, double nowMs) {
  auto it = touches_.find(raw.id);
  if (raw.phase == TouchPhase::Began) {
    // Blocking stops new touches only; one already down still gets its moves and its end.
    if (blocked_) return;
    if (it != touches_.end()) return;  // already down: a stray repeat
    if (!multitouch_ && !touches_.empty()) return;
    Touch t;
    t.xStart = raw.x;
    t.yStart = raw.y;
    t.startMs = nowMs;
    // Stored before any handler runs, so a "began" handler can already call setFocus() for this
    // id.
    it = touches_.emplace(raw.id, t).first;
  } else if (it == touches_.end()) {
    return;  // its "began" was never delivered
  }
  it->second.lastX = raw.x;
  it->second.lastY = raw.y;
  // A copy of the state before the handlers run: a focus taken during this event applies from the
  // next one, and the start values are still needed after the entry is erased.
  const Touch touch = it->second;

  TouchEvent ev;
  ev.phase = raw.phase;
  ev.id = raw.id;
  ev.x = raw.x;
  ev.y = raw.y;
  ev.xStart = touch.xStart;
  ev.yStart = touch.yStart;
  ev.time = nowMs;

  if (touch.hasFocus) {
    // If the focused object is gone, the event reaches nobody.
    if (DisplayObject* f = touch.focus.get()) {
      ev.target = touch.focus;
      auto fn = f->onTouch;  // the handler may remove its own object
      if (fn) fn(ev);
    }
  } else {
    for (const Ref<DisplayObject>& candidate : objectsAt(stage, raw.x, raw.y)) {
      DisplayObject* o = candidate.get();  // an earlier handler may have removed it
      if (!o || !o->onTouch) continue;
      ev.target = candidate;
      auto fn = o->onTouch;
      if (fn(ev)) break;
      // A handler that took the focus owns the rest of this touch.
      auto now = touches_.find(raw.id);
      if (now != touches_.end() && now->second.hasFocus) break;
    }
  }

  if (raw.phase == TouchPhase::Ended || raw.phase == TouchPhase::Cancelled) {
    // Erased after the handlers but before the tap, so setFocus() from a tap handler finds no
    // touch and does nothing.
    touches_.erase(raw.id);
    if (raw.phase == TouchPhase::Ended) {
      const float dx = raw.x - touch.xStart, dy = raw.y - touch.yStart;
      // Squared lengths avoid a root, and the limit is included: a move of 12 by 16 gives 400,
      // which still passes for 20.
      const bool still = dx * dx + dy * dy <= kTapMaxMovement * kTapMaxMovement;
      if (still && nowMs - touch.startMs <= kTapMaxDurationMs + 1e-6) deliverTap(stage, raw.x, raw.y, nowMs);
    }
  }
}

void Input::deliverTap(Stage& stage, float x, float y, double nowMs) {
  // Returns before the tap state is touched, so a tap swallowed by blocking does not count towards
  // a multi-tap.
  if (blocked_) return;
  const float dx = x - lastTapX_, dy = y - lastTapY_;
  const bool repeat = nowMs - lastTapMs_ <= kMultiTapIntervalMs &&
                      dx * dx + dy * dy <= kMultiTapDistance * kMultiTapDistance;
  // Each tap is measured against the one before, not the first: taps in one spot at 0, 300 and 600
  // ms count 1, 2, 3, and another at 1100 starts again at 1. The count moves on even if no object
  // handles the tap.
  tapCount_ = repeat ? tapCount_ + 1 : 1;
  lastTapMs_ = nowMs;
  lastTapX_ = x;
  lastTapY_ = y;
  TapEvent ev;
  ev.x = x;
  ev.y = y;
  ev.numTaps = tapCount_;
  ev.time = nowMs;
  for (const Ref<DisplayObject>& candidate : objectsAt(stage, x, y)) {
    DisplayObject* o = candidate.get();
    if (!o || !o->onTap) continue;
    ev.target = candidate;
    auto fn = o->onTap;
    if (fn(ev)) break;
  }
}

}  // namespace engine
