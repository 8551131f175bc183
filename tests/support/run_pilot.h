// A pilot for runs through the game scene, for tests and benchmarks: once a
// frame it looks at the robot and the floor above it through their public
// read-outs, plays the robot's jump forward frame by frame against the
// places where that floor will be solid (a moving floor's holes travel on
// meanwhile), and asks for a tap when the whole rise clears. It steers by
// jumping only, as a player who only taps would.
//
// It does not look out for enemies or barriers: a test level keeps them
// away from the holes. Depends on the game's floor modules only (no test
// framework), so a benchmark can fly it too.
#pragma once

#include <cmath>
#include <vector>

#include "config.h"
#include "configuration.h"
#include "engine/scene/runtime.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/scenarios/floor_conveyor.h"
#include "scenes/scenarios/floor_moving.h"
#include "scenes/scenarios/floor_static.h"

namespace runtest {

struct SolidBox {
  double left, right, top, bottom;
};

// Where `floor` stops a body `framesAhead` frames from now (its moving
// holes travelled on by then).
inline std::vector<SolidBox> solidBoxes(const game::Floor& floor, int framesAhead,
                                        double frameMs) {
  std::vector<SolidBox> out;
  const double line = floor.getY();
  if (const auto* s = dynamic_cast<const game::StaticFloor*>(&floor)) {
    for (const auto& piece : s->pieces) {
      out.push_back({piece.span.left, piece.span.right, line - game::kPipeBodyHeight / 2,
                     line + game::kPipeBodyHeight / 2});
    }
  } else if (const auto* c = dynamic_cast<const game::ConveyorFloor*>(&floor)) {
    const double top = line + game::kBeltBodyOffsetY - game::kBeltBodyHeight / 2;
    for (const auto& piece : c->pieces) {
      out.push_back({piece.span.left, piece.span.right, top, top + game::kBeltBodyHeight});
    }
  } else if (const auto* m = dynamic_cast<const game::MovingFloor*>(&floor)) {
    std::vector<double> holes = m->newHoles;
    for (std::size_t i = 0; i < holes.size() && i < m->newHolesSpeed.size(); ++i) {
      holes[i] = game::travelHole(holes[i], m->newHolesSpeed[i], framesAhead * frameMs);
    }
    for (const auto& segment : m->segments) {
      if (game::tapeSegmentHidden(segment.x, holes)) continue;
      out.push_back({segment.x - game::kTapeWidth / 2, segment.x + game::kTapeWidth / 2,
                     line - game::kTapeHeight / 2, line + game::kTapeHeight / 2});
    }
  }
  return out;
}

// Whether a jump started now from the robot's place rises clear of the
// floor above (every frame of the rise, with `margin` units to spare).
inline bool jumpClears(const game::PlayerControl& robot, const game::Floor& above,
                       double frameMs = game::config::content().frameMs(), double margin = 1.5) {
  const game::Configuration& c = game::configuration();
  const double halfW = c.playerWidth / 2 + margin, halfH = c.playerHeight / 2 + margin;
  const double s = frameMs / 1000;
  double x = robot.x(), y = robot.y(), risen = 0;
  for (int k = 1; risen <= c.maxJumpHeight && k * frameMs <= c.jumpTime + frameMs; ++k) {
    x = game::wrapRoomX(x + robot.direction * c.playerSpeedJumpingX * s);
    y -= c.playerSpeedJumpingY * s;
    risen += c.playerSpeedJumpingY * s;
    for (const SolidBox& b : solidBoxes(above, k, frameMs)) {
      if (x + halfW > b.left && x - halfW < b.right && y + halfH > b.top && y - halfH < b.bottom) {
        return false;
      }
    }
  }
  return true;
}

class Pilot {
 public:
  // Whether to tap before the next frame.
  bool wantsTap() const {
    const game::PlayerControl& robot = game::playerControl();
    const game::PlatformControl& stack = game::platformControl();
    if (!robot.hasRun() || robot.isPlayerDead() || robot.isPlayerSuccess()) return false;
    if (!robot.isOnGround || robot.jumpingTime > 0) return false;
    const game::Floor* above = stack.floorAt(stack.getCurrentFloor() + 1);
    return above && jumpClears(robot, *above);
  }
};

}  // namespace runtest
