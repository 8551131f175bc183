// waterControl: the rising water of the levels that have it - a translucent
// water body with a band of wave strips drifting sideways on its top edge and
// a hundred bubbles rising and wobbling inside it. It starts wholly below the
// canvas, waits, then rises while the robot stays in the lower half of the
// screen, follows the camera's scroll like every run object, and keeps the
// water loop playing while its surface is well inside the visible band.
// It decides nothing about drowning: the game scene asks getWaterLevel()
// each frame.
//
// Other screens switch the water off by resetting it without a level (the
// end overlay into its own view, the robot forge into no view at all).
//
// Layout: every piece is kept relative to the water line T (the canvas y of
// the body's top edge): body centre T + 550, strips T - 62.5 (they sit on
// the body), bubble group origin T - 92.5, `waterheight` T + 1100.
//
// One object for the program's lifetime (`waterControl()`); its display
// objects belong to the view it was last reset into (or to nobody) and go
// with it. Each reset reseeds the program's shared random source
// (gameRandom) from the wall clock in whole seconds before drawing the
// bubbles. Depends on configuration, global, audioController, the atlas
// (runImage) and start-up's clock. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "scenes/levels/levelSettings.h"

namespace game {

class WaterControl {
 public:
  // One bubble: its image in the bubble group and its own motion.
  struct Bubble {
    engine::Ref<engine::DisplayObject> image;
    double speed = 0;       // units/s upward
    double wobbleFreq = 0;  // radians/s
    double wobbleAmp = 0;   // units/s sideways
  };

  // The wave strips' height (units); they sit on the body's top edge.
  static constexpr double kStripHeight = 125;
  // Reset x of the three strips of each row: edge to edge from 0.
  static constexpr std::array<double, 3> kStripStartX = {384, 1408, 2432};
  // Widths of the three strips (2596 units together).
  static constexpr std::array<double, 3> kStripWidth = {1024, 1024, 548};

  // Removes the previous water (what is left of it) and builds a new one at
  // the start place (water line 1507, wholly below the canvas). The water is
  // on only when `levelSettings` is given with `hasWater`; the new water
  // group goes on top of `view` when one is given, else it joins nothing.
  // Reseeds the shared random source and stops the water loop.
  void resetWater(const engine::Ref<engine::Group>& view = {},
                  const LevelSettings* levelSettings = nullptr);
  // Canvas y at which the water drowns: 150 below the water line.
  double getWaterLevel() const;
  // One frame: dy camera shift (units, positive moves the world down), dt
  // in ms. `frozen` holds the water in place (no scroll, no rise, no sound
  // call) while its waves and bubbles go on; `robotDead` triples the rise.
  // Does nothing at all while the water is off.
  void update(double dy, double dt, bool frozen, bool robotDead);
  // Lifts the water group to the top of the view that holds it.
  void toFront();
  // What toFront lifts, added to `lifts`.
  void frontObjects(std::vector<engine::DisplayObject*>& lifts) const;

  // The water line: canvas y of the body's top edge.
  double waterLine() const;

  // The robot body's canvas y, wired by the game scene for the run; empty
  // (or answering nothing) holds the rise.
  std::function<std::optional<double>()> robotY;
  // Whole seconds of the wall clock that a reset reseeds the random source
  // from. Empty: start-up's clock; with neither (tests that install none)
  // the source is left as it was seeded.
  std::function<std::int64_t()> wallSeconds;

  bool useWaterInLevel = false;
  double totalTime = 0;    // seconds counted by update since the reset (water on only)
  double waterheight = 0;  // canvas y of the body's bottom edge
  engine::Ref<engine::DisplayObject> waterblock;
  std::array<engine::Ref<engine::DisplayObject>, 3> waterTop;   // base strips 1 to 3
  std::array<engine::Ref<engine::DisplayObject>, 3> waterTopB;  // overlay strips 1 to 3
  std::vector<Bubble> bubbles;
  engine::Ref<engine::Group> bubbleGroup;
  engine::Ref<engine::Group> waterGroup;

 private:
  void reseed();
  void placeAt(double waterLine);
  void moveBubbles(double s);
  void moveStrips(double s);
  // Holds a water built into no view, so that it lives until the next
  // reset replaces it.
  std::shared_ptr<engine::Group> detached_;
};

WaterControl& waterControl();
// A fresh module state (tests).
void resetWaterControlModule();

}  // namespace game
