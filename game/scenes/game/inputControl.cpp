/*
 * Translates touch phases and key events into turn and jump calls on the robot, each followed by a
 * report to the progress store if one is linked. resetInputController has to run for each new
 * view; it builds the surface and registers the key listener, and both lead into onTouch and
 * onKeyEvent. Those two check runIsOn before acting and then share turnLeft, turnRight and
 * askJump. A gesture is judged only at its end, from the start point kept in touch_.
 */
#include "scenes/game/inputControl.h"

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/input.h"
#include "configuration.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"

namespace game {

InputControl::InputControl(Links links) : links_(links) {}

InputControl::~InputControl() = default;

void InputControl::resetInputController(engine::Group& view, engine::Input& keys) {
  // A new token drops the listener and the handler of the last run.
  lifetime_.reset();
  touch_ = std::make_shared<TouchState>();

  const Globals& g = globals();
  auto surface = std::make_unique<engine::Rect>(static_cast<float>(g.G_screenWidth),
                                                static_cast<float>(g.G_screenHeight));
  surface->x = static_cast<float>(g.G_screenWidth / 2);
  surface->y = static_cast<float>(g.G_screenHeight / 2);
  surface->alpha = 0;
  surface->isHitTestable = true;
  surface->name = "inputSurface";
  const engine::LifetimeToken alive = lifetime_.token();
  // The lambda holds a bare pointer to the instance, so the token has to be tested before self is
  // used. A reset or destroyed lifetime_ turns a leftover handler into one that does nothing.
  surface->onTouch = [alive, self = this](const engine::TouchEvent& event) {
    if (alive.expired()) return false;
    return self->onTouch(event);
  };
  rect_ = view.insert(std::move(surface));

  keys.addKeyListener(
      [alive, self = this](const engine::KeyEvent& event) {
        if (alive.expired()) return false;
        return self->onKeyEvent(event);
      },
      alive);
}

// Both handlers ask this first, which is why the turn and jump methods use links_.playerControl
// without a null test. The other two links may be null and are tested where they are used.
bool InputControl::runIsOn() const { return links_.playerControl && links_.playerControl->hasRun(); }

void InputControl::turnLeft() {
  links_.playerControl->goLeft();
  if (links_.dataControl) links_.dataControl->wentLeft();
}

void InputControl::turnRight() {
  links_.playerControl->goRight();
  if (links_.dataControl) links_.dataControl->wentRight();
}

void InputControl::askJump() {
  if (links_.platformControl && !links_.platformControl->canJump()) return;
  links_.playerControl->jump();
  // Reported whether or not the robot could jump.
  if (links_.dataControl) links_.dataControl->jumped();
}

bool InputControl::onTouch(const engine::TouchEvent& event) {
  if (!touch_ || !runIsOn()) return false;
  if (links_.dataControl && links_.dataControl->isTutInputPaused()) return false;
  switch (event.phase) {
    case engine::TouchPhase::Began:
      // A second finger's touch-down replaces the first's start.
      touch_->startX = event.x;
      touch_->startY = event.y;
      break;
    case engine::TouchPhase::Moved:
      // Never cleared during the run: until the first movement every touch
      // is a tap.
      touch_->moved = true;
      break;
    case engine::TouchPhase::Ended: {
      if (touch_->moved) {
        const double dx = std::abs(event.x - touch_->startX);
        const double dy = std::abs(event.y - touch_->startY);
        const double swipe = configuration().minimumMovementForSwipe;
        // One axis over the threshold is enough, and the longer one decides. From (100, 300) to
        // (40, 280), dx is 60 and dy 20; with a threshold below 60 that is a left turn. Equal
        // distances count as vertical, and a movement within the threshold drops through to the
        // tap.
        if (dx > swipe || dy > swipe) {
          if (dy < dx) {
            if (touch_->startX > event.x) {
              turnLeft();
            } else {
              turnRight();
            }
          } else if (event.y < touch_->startY) {
            askJump();
          }
          // A downward swipe gives no command.
          break;
        }
      }
      askJump();  // a tap
      break;
    }
    case engine::TouchPhase::Cancelled: break;
  }
  return false;
}

bool InputControl::onKeyEvent(const engine::KeyEvent& event) {
  engine::log::print("Key '" + event.keyName + "' was pressed " + event.phaseName());
  if (!runIsOn()) return false;
  if (event.keyName == "space") {
    askJump();
  } else if (event.keyName == "left") {
    turnLeft();
  } else if (event.keyName == "right") {
    turnRight();
  }
  return false;
}

InputControl& inputControl() {
  // The three linked objects are created while the arguments are evaluated, before this one is
  // complete, so at program exit they are destroyed after it.
  static InputControl input(
      InputControl::Links{&playerControl(), &platformControl(), &dataControl()});
  return input;
}

}  // namespace game
