// backgroundControl: the factory wall behind a run - an endless column of
// two repeating wall tiles, a warning light that blinks (dark 3 s, lit 1 s)
// and eight large turning cogs, each with a dark shadow. It moves with the
// camera exactly like the floors (no parallax), so the wall slides past as
// the robot climbs. The cogs' sound loop is the audio controller's.
//
// Draw order after a reset, bottom to top: what the view held before, the
// tiles bg1 to bg4, the dark light, the lit light, the eight shadows in the
// order of creation (cogs 5, 4, 3, 2, 1, 8, 7, 6), then the cogs 1 to 8.
// Everything the game adds later lies above.
//
// One object for the program's lifetime (`backgroundControl()`); the images
// belong to the view they were built into and go with it, and a frame after
// that touches nothing. Depends on background_cog, global and the atlas
// (runImage). Main thread only.
#pragma once

#include <array>
#include <vector>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "scenes/game/background_cog.h"

namespace game {

class BackgroundControl {
 public:
  // The four tiles' heights and the wall's period (2 x (1024 + 338)).
  static constexpr std::array<double, 4> kTileHeights = {1024, 338, 1024, 338};
  static constexpr double kPeriod = 2724;
  // The light's blink cycle: dark before 3 s, lit before 4 s (seconds).
  static constexpr double kLightDarkUntil = 3;
  static constexpr double kLightLitUntil = 4;

  // Builds the whole background into `view` at its reset places; the pieces
  // of an earlier reset still alive are removed first.
  void resetBackgrounds(const engine::Ref<engine::Group>& view);
  // One running frame: dy camera shift in units (positive moves the wall
  // down), dt in ms. Not called while the game is paused or the tutorial
  // holds the world, so the light and the cogs stand still then.
  void update(double dy, double dt);
  // Lifts each cog's image (not its shadow), cogs 1 to 8 in that order, to
  // the top of the view.
  void toFront();

  std::array<engine::Ref<engine::DisplayObject>, 4> tiles;  // bg1 to bg4
  engine::Ref<engine::DisplayObject> lightoff;
  engine::Ref<engine::DisplayObject> lighton;
  double lightCounter = 0;  // seconds into the blink cycle
  std::vector<BackgroundCog> cogs;  // cogs[0] is cog 1

 private:
  void removePieces();
};

BackgroundControl& backgroundControl();

}  // namespace game
