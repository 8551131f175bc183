// Input: a queue of raw touches, keys and system events (from SDL or injected
// by tests), delivered at the start of the next frame.
//
// Touch delivery: the event goes to the topmost eligible object under the
// finger that has an onTouch handler; when that handler returns false it goes
// on to the next such object beneath, and so on. A group counts as under the
// finger when one of its eligible contents is, right behind its topmost such
// content. setFocus(object, id) sends every later event of that touch to the
// object alone, wherever the finger goes, until setFocus(nullptr, id), the
// object's removal, or the touch's end. Removed objects get nothing.
//
// Taps: a touch that ends within kTapMaxMovement units of where it began and
// within kTapMaxDurationMs becomes a tap, delivered after its "ended" with
// the same topmost-handled rule (to onTap handlers) at the end point. A tap
// within kMultiTapIntervalMs and kMultiTapDistance of the previous one counts
// up numTaps.
//
// While touches are blocked (scene transitions) new touches are dropped.
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/events.h"
#include "engine/scene/handle.h"

namespace engine {

class Stage;

inline constexpr float kTapMaxMovement = 20;       // canvas units
inline constexpr double kTapMaxDurationMs = 1000;
inline constexpr double kMultiTapIntervalMs = 400;
inline constexpr float kMultiTapDistance = 40;

using ListenerId = std::uint64_t;  // 0 is never a listener

class Input {
 public:
  // --- queueing (tests and the SDL pump) ---
  void injectTouch(TouchPhase phase, float x, float y, TouchId id = kMouseTouchId);
  // "began" and "ended" at one point in the same frame: a tap.
  void injectTap(float x, float y, TouchId id = kMouseTouchId);
  void injectKey(const std::string& keyName, KeyPhase phase);
  void injectSystemEvent(const std::string& type);
  // Queues "cancelled" for every finger that is down.
  void cancelAllTouches();

  // --- focus ---
  void setFocus(const Ref<DisplayObject>& object, TouchId id = kMouseTouchId);
  void releaseFocus(TouchId id = kMouseTouchId) { setFocus(nullptr, id); }
  // Only the first finger down is delivered when off (the default is on).
  void setMultitouch(bool on) { multitouch_ = on; }

  // --- listeners (keyed by owner) ---
  // Key listeners return true when handled; the one added last hears the
  // key first. A "down" for a key already down is dropped (no auto-repeat).
  ListenerId addKeyListener(std::function<bool(const KeyEvent&)> fn, Owner owner = {});
  ListenerId addSystemListener(std::function<void(const SystemEvent&)> fn, Owner owner = {});
  void removeListener(ListenerId id);

  // --- the runtime's side ---
  void setBlocked(bool blocked) { blocked_ = blocked; }
  bool blocked() const { return blocked_; }
  // Delivers everything queued, in order, against the stage.
  void deliver(Stage& stage, double nowMs);

 private:
  struct Raw {
    enum class Kind { Touch, Key, System } kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    TouchId id = 0;
    float x = 0, y = 0;
    std::string name;
    KeyPhase keyPhase = KeyPhase::Down;
  };
  struct Touch {
    float xStart = 0, yStart = 0;
    double startMs = 0;
    float lastX = 0, lastY = 0;
    Ref<DisplayObject> focus;
    bool hasFocus = false;
  };
  template <class Fn>
  struct Listener {
    ListenerId id;
    Fn fn;
    Owner owner;
  };
  void deliverTouch(Stage& stage, const Raw& raw, double nowMs);
  void deliverTap(Stage& stage, float x, float y, double nowMs);

  std::deque<Raw> queue_;
  std::map<TouchId, Touch> touches_;
  std::set<std::string> keysDown_;
  std::vector<Listener<std::function<bool(const KeyEvent&)>>> keyListeners_;
  std::vector<Listener<std::function<void(const SystemEvent&)>>> systemListeners_;
  ListenerId nextId_ = 1;
  bool multitouch_ = true;
  bool blocked_ = false;
  double lastTapMs_ = -1e9;
  float lastTapX_ = 0, lastTapY_ = 0;
  int tapCount_ = 0;
};

// Hit testing, exposed for widgets and tests: every eligible object under
// the canvas point, topmost first (groups right after their contents).
std::vector<Ref<DisplayObject>> objectsAt(Stage& stage, float x, float y);

}  // namespace engine
