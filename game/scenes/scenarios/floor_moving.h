// floor_moving: the moving floor, a tape of 20 fixed segments in which one
// or two holes travel sideways and wrap around the screen's edges. A segment
// near a travelling hole is hidden and lets bodies through, so the gap runs
// along the floor: the robot has to time its jump, or falls through when the
// gap passes under it. It places every object of its row but the door.
//
// The holes travel only while the floor is updated (not while the game is
// paused or the tutorial freezes the world). A floor always has a hole:
// without a run of "h" it starts at the left edge.
//
// Read-outs for a watcher: `newHoles` (the hole centres now),
// `newHolesSpeed` (units per second, positive travels right) and each
// segment's `hidden`.
//
// Tape images: atlas "Game", "RGBA8888", 53 x 37 units.
//
// Depends on floor.h, the atlas, the run's world. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "scenes/scenarios/floor.h"

namespace game {

inline constexpr int kTapeSegments = 20;
inline constexpr double kTapeSpacing = 45;  // segment centres; they overlap by 8
inline constexpr float kTapeWidth = 53, kTapeHeight = 37;
// A segment is hidden while a hole's centre is nearer than this (holeWidthHalf
// 70 x 1.2), across the seam too.
inline constexpr double kTapeHoleReach = 84;
// The moving floor's landing strip stands this far above the floor's line.
inline constexpr double kMovingStripAbove = 15;
inline constexpr float kStripHeight = 20;

// Centre x of segment i (1 to 20): (i - 2) x 45, from -45 to 810.
double tapeSegmentX(int i);
// Whether a segment centred at x is hidden by one of `holes`: within
// kTapeHoleReach of a hole, directly or one screen width to either side.
bool tapeSegmentHidden(double x, const std::vector<double>& holes);
// The hole centres of a moving row: the first run's (or 0 without a run),
// and the second run's when the row has exactly two.
std::vector<double> movingHoles(const FloorRow& row);
// One speed per hole, in order: the row's direction ("mr" right, "ml" left,
// the last marker winning) or, without a marker, one drawn per hole.
std::vector<double> movingHoleSpeeds(const FloorRow& row, std::size_t holes,
                                     const RandomRange& range);
// A hole centre after travelling at `speed` (units per second) for dt ms,
// wrapped into 0..768 (wrapRoomX).
double travelHole(double x, double speed, double dt);

class MovingFloor final : public Floor {
 public:
  // The kind's constructor `new`: landing strip, segments, objects, then one
  // update with no time so the segments by the holes are hidden at once.
  static std::unique_ptr<MovingFloor> create(const FloorArgs& args);

  void update(double dy, double dt, double levelClock, bool poweredUp) override;
  double getY() const override;

  struct Segment {
    engine::Ref<engine::DisplayObject> image;
    engine::physics::BodyId body;
    double x = 0;
    bool hidden = false;
  };
  std::array<Segment, kTapeSegments> segments;
  std::vector<double> newHolesSpeed;

 private:
  MovingFloor() = default;
  void setHidden(Segment& segment, bool hidden);
  double y_ = 0;
};

}  // namespace game
