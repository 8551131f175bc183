// inputControl: turns touches and key presses into the robot's three
// commands - turn left, turn right, jump - and reports each command to the
// progress store, whose first-play tutorial advances on them.
//
// Touches: each run gets an invisible surface over the whole canvas, below
// the HUD, the gates and the overlays (the frame's layering raises them over
// it), that hears every touch no control above it takes (it never claims
// one). A horizontal swipe turns the robot, an
// upward swipe or a tap makes it jump, a downward swipe does nothing;
// while the tutorial holds input back touches are ignored. Keys: "left",
// "right" and "space" give the same commands, on press and on release
// alike, and the tutorial does not hold them back.
//
// Keys only act while a run's robot exists (its objects are held by checked
// handles), so a key pressed on the map or after the game scene has gone
// touches nothing.
//
// One instance for the program's lifetime (`inputControl()`, wired to the
// program's robot, floor stack and progress store); tests make their own
// with `Links`. The linked modules must outlive the instance. Main thread
// only.
#pragma once

#include <memory>

#include "engine/scene/display_object.h"
#include "engine/scene/events.h"
#include "engine/scene/handle.h"

namespace engine {
class Input;
}

namespace game {

class DataControl;
class PlatformControl;
class PlayerControl;

class InputControl {
 public:
  struct Links {
    PlayerControl* playerControl = nullptr;
    PlatformControl* platformControl = nullptr;
    DataControl* dataControl = nullptr;
  };

  explicit InputControl(Links links);
  ~InputControl();
  InputControl(const InputControl&) = delete;
  InputControl& operator=(const InputControl&) = delete;

  // Makes the run's touch surface with a fresh touch state in `view` (on
  // top of what is there now; the frame's layering puts the HUD back above
  // it, and overlays come later) and listens to `keys` - the runtime's
  // input - from now on.
  // The listener of an earlier call is dropped, so keys are heard once.
  void resetInputController(engine::Group& view, engine::Input& keys);
  void update(double dy, double dt) {}
  void toFront() {}

  // The key listener: acts on "left", "right", "space"; never claims the
  // event (returns false).
  bool onKeyEvent(const engine::KeyEvent& event);
  // The touch surface's handler; never claims the touch.
  bool onTouch(const engine::TouchEvent& event);

  // The current run's surface (empty between runs).
  const engine::Ref<engine::Rect>& touchSurface() const { return rect_; }

 private:
  struct TouchState {
    float startX = 0, startY = 0;
    bool moved = false;
  };
  bool runIsOn() const;
  void turnLeft();
  void turnRight();
  void askJump();

  Links links_;
  engine::Ref<engine::Rect> rect_;
  std::shared_ptr<TouchState> touch_;
  // Keys the key listener and the surface's handler to this instance.
  engine::Lifetime lifetime_;
};

// The program's input, over playerControl(), platformControl() and
// dataControl().
InputControl& inputControl();

}  // namespace game
