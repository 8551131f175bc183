// Event records handed to handlers and listeners. All coordinates are canvas
// units (y down); all times are the frame clock in ms (the
// runtime's time stamp, which advances by the frame time each frame).
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/handle.h"

namespace engine {

using TouchId = std::int64_t;
// The mouse is one finger with this id.
inline constexpr TouchId kMouseTouchId = 0;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
// "began", "moved", "ended", "cancelled"
const char* touchPhaseName(TouchPhase phase);

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  TouchId id = kMouseTouchId;
  float x = 0, y = 0;            // where the finger is now
  float xStart = 0, yStart = 0;  // where this touch began
  double time = 0;
  // The object the event is being delivered to.
  Ref<DisplayObject> target;
};

// A touch that began and ended close together in place and time.
struct TapEvent {
  float x = 0, y = 0;
  int numTaps = 1;  // 2 for a double tap, ...
  double time = 0;
  Ref<DisplayObject> target;
};

enum class KeyPhase { Down, Up };
struct KeyEvent {
  // Lower-case key name: "a", "space", "escape", "left", "return", "back", ...
  std::string keyName;
  KeyPhase phase = KeyPhase::Down;  // "down" / "up"; no auto-repeat
  const char* phaseName() const { return phase == KeyPhase::Down ? "down" : "up"; }
};

struct SystemEvent {
  // "applicationResume" (the window came back after being minimised) or
  // "applicationSuspend" (it was minimised).
  std::string type;
};

struct FrameEvent {
  // Frame time stamp in ms: the frame clock after this frame, so the first
  // frame carries one frame time and a stamp is never 0.
  double time = 0;
  double frameMs = 0;  // time since the previous frame
  std::int64_t frame = 0;
};

}  // namespace engine
