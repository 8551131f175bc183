// widget_forge: the robot forge, opened over the level start overlay by its
// Forge button, where the player picks the robot to run with.
//
// Only the entry point stands so far: CreateForge opens nothing (it logs
// that the forge is not built) and so never calls `onExit`. The start
// overlay's Forge button is wired to it, so the forge works from the moment
// the forge itself is built behind this interface.
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/scene/display_object.h"

namespace game {

class WidgetForge {
 public:
  // Builds the forge inside `parent`; `onExit` runs, with no arguments,
  // after the forge has closed through its exit sign.
  void CreateForge(engine::Group& parent, std::function<void()> onExit);
};

WidgetForge& widget_forge();

}  // namespace game
