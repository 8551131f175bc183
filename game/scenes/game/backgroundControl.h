// backgroundControl: the factory wall behind a run - an endless column of
// two repeating wall tiles that moves with the camera exactly like the
// floors (no parallax).
//
// This is the wall's run core: the four tiles and their wrap. The warning
// light and the turning cogs come with the background's art.
//
// One object for the program's lifetime (`backgroundControl()`); the tiles
// belong to the view they were built into and go with it. Depends on
// spriteSheetController and global. Main thread only.
#pragma once

#include <array>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace game {

class BackgroundControl {
 public:
  // Builds the wall into `view` at its start place (tiles top to bottom at
  // y 512, 1193, 1874, 2555).
  void resetBackgrounds(const engine::Ref<engine::Group>& view);
  // One running frame: dy camera shift in units (positive moves the wall
  // down), dt in ms.
  void update(double dy, double dt);
  void toFront() {}

  // bg1 to bg4; a tile whose frame is missing is a plain rectangle.
  std::array<engine::Ref<engine::DisplayObject>, 4> tiles;
  // The wall's period: two 1024-high and two 338-high tiles.
  static constexpr double kPeriod = 2724;
};

BackgroundControl& backgroundControl();

}  // namespace game
