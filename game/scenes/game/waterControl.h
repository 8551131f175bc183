// waterControl: the rising water of the levels that have it - a translucent
// water body that starts below the canvas, waits, then rises while the robot
// stays in the lower half of the screen and follows the camera's scroll.
// It decides nothing about drowning: the game scene asks getWaterLevel()
// each frame.
//
// This is the water's run core: the body, its start place, the wait, the
// rise (three times as fast once the robot is dead), the cap and the water
// loop sound. The wave strips and the bubbles come with the water's art.
//
// One object for the program's lifetime (`waterControl()`); its display
// objects belong to the view it was last reset into and go with it.
// Depends on configuration, global, audioController, spriteSheetController.
// Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "scenes/levels/levelSettings.h"

namespace game {

class WaterControl {
 public:
  // Removes the previous water and builds a still one at its start place
  // (water line 1507, wholly below the canvas). The water is on only when
  // `levelSettings` is given with `hasWater`; the new water joins `view`
  // when one is given. Stops the water loop.
  void resetWater(const engine::Ref<engine::Group>& view = {},
                  const LevelSettings* levelSettings = nullptr);
  // Canvas y at which the water drowns: 150 below the water line.
  double getWaterLevel() const;
  // One frame: dy camera shift (units), dt in ms; `frozen` holds the water
  // still (it neither rises nor follows the scroll); `robotDead` triples the
  // rise. Does nothing while the water is off.
  void update(double dy, double dt, bool frozen, bool robotDead);
  void toFront();

  // The robot body's canvas y, wired by the game scene for the run; empty
  // (or answering nothing) holds the rise.
  std::function<std::optional<double>()> robotY;

  bool useWaterInLevel = false;
  double totalTime = 0;      // seconds counted since the reset (water on only)
  double waterheight = 0;    // canvas y of the body's bottom edge
  engine::Ref<engine::Rect> waterblock;
  engine::Ref<engine::Group> waterGroup;
};

WaterControl& waterControl();
// A fresh module state (tests).
void resetWaterControlModule();

}  // namespace game
