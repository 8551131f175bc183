// A pilot for level 0: one tap on the play field per stay under the hole of
// the floor above, when the robot stands. That is enough to climb every
// floor to the door. Shared by the level-0 tests and the benchmarks, which
// feed its taps through the runtime's input like a finger.
#pragma once

#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"

namespace testsupport {

// Where the pilot taps: the play field, away from the HUD.
inline constexpr float kFieldTapX = 200;
inline constexpr float kFieldTapY = 400;

class Level0Pilot {
 public:
  // Asks once per frame, before the frame is stepped: true when a tap
  // should go in now.
  bool wantsTap() {
    const game::PlayerControl& robot = game::playerControl();
    const bool under = game::platformControl().underHole();
    bool tap = false;
    if (robot.isOnGround && robot.jumpingTime <= 0 && under && !asked_) {
      tap = true;
      asked_ = true;
    }
    if (!under) asked_ = false;
    return tap;
  }

 private:
  bool asked_ = false;
};

}  // namespace testsupport
