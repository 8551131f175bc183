/*
 * Makes holes slide along a floor whose parts never move sideways: a fixed row of overlapping
 * segments is switched between shown and solid, and transparent and passable. Each update first
 * moves the hole centres, then tests every segment against them, so the picture, the bodies and
 * the robot's jump window follow the same centres.
 */
#include "scenes/scenarios/floor_moving.h"

#include <cmath>

#include "configuration.h"
#include "scenes/game/runWorld.h"
#include "scenes/scenarios/runImage.h"

namespace game {

double tapeSegmentX(int i) { return (i - 2) * kTapeSpacing; }

bool tapeSegmentHidden(double x, const std::vector<double>& holes) {
  // Three distances are tested so that a hole by one edge also hides segments by the other: for a
  // hole at 760 and a segment at 45 the direct distance is 715, but 45 + 768 - 760 is 53, below
  // 84. A hole at 384 hides the segments at 315, 360, 405 and 450.
  for (double h : holes) {
    if (std::abs(x - h) < kTapeHoleReach || std::abs(x + kRowWidth - h) < kTapeHoleReach ||
        std::abs(x - kRowWidth - h) < kTapeHoleReach) {
      return true;
    }
  }
  return false;
}

std::vector<double> movingHoles(const FloorRow& row) {
  std::vector<double> holes = findHoles(row);
  if (holes.empty()) holes.push_back(0);
  return holes;
}

std::vector<double> movingHoleSpeeds(const FloorRow& row, std::size_t holes,
                                     const RandomRange& range) {
  const int direction = rowDirection(row, "mr", "ml");
  std::vector<double> speeds;
  // Each hole draws for itself, so two holes may differ in speed and, without a marker, in
  // direction too.
  for (std::size_t i = 0; i < holes; ++i) speeds.push_back(drawTravelSpeed(direction, range));
  return speeds;
}

// At 200 units per second a 16 ms step adds 3.2, so a hole at 766 reaches 769.2 and wraps to 1.2.
double travelHole(double x, double speed, double dt) { return wrapRoomX(x + speed * dt / 1000); }

std::unique_ptr<MovingFloor> MovingFloor::create(const FloorArgs& args) {
  std::unique_ptr<MovingFloor> floor(new MovingFloor());
  floor->floorNumber = args.floorNumber;
  floor->world_ = args.world;
  floor->y_ = args.floorY;
  if (args.floorRow) {
    floor->newHoles = movingHoles(*args.floorRow);
    floor->newHolesSpeed = movingHoleSpeeds(*args.floorRow, floor->newHoles.size(), gameRange());
  }
  for (int i = 0; i < kTapeSegments; ++i) floor->segments[i].x = tapeSegmentX(i + 1);
  if (!args.group) return floor;
  engine::Group& group = *args.group;

  floor->floorInvisible.buildRect(group, args.world, kRowWidth / 2, args.floorY - kMovingStripAbove,
                                  static_cast<float>(kRowWidth), kStripHeight);

  for (Segment& segment : floor->segments) {
    auto tape = runImage("Game", "RGBA8888", "01_moving_tape", kTapeWidth, kTapeHeight);
    tape->x = static_cast<float>(segment.x);
    tape->y = static_cast<float>(args.floorY);
    segment.image = group.insert(std::move(tape));
    segment.body = addStaticBox(args.world, segment.image,
                                {.width = kTapeWidth, .height = kTapeHeight, .collType = "movingfloor"});
  }

  floor->placeObjects(args);
  // Needs the segments' images and bodies in place; with dt 0 no hole moves.
  floor->update(0, 0, 0, false);
  return floor;
}

void MovingFloor::setHidden(Segment& segment, bool hidden) {
  if (auto* image = segment.image.get()) image->alpha = hidden ? 0.0f : 1.0f;
  // The body is touched only when the state changes, while the alpha above is simply set again on
  // every call.
  if (segment.hidden == hidden) return;
  segment.hidden = hidden;
  if (auto world = world_.lock()) world->world().setSensor(segment.body, hidden);
}

void MovingFloor::update(double dy, double dt, double /*levelClock*/, bool poweredUp) {
  y_ += dy;
  // Holes move before the segments are tested; the other way round the gap would lag a frame
  // behind the centres that isHole reads.
  for (std::size_t i = 0; i < newHoles.size() && i < newHolesSpeed.size(); ++i) {
    newHoles[i] = travelHole(newHoles[i], newHolesSpeed[i], dt);
  }
  updateObjects(dy, dt, poweredUp);
  for (Segment& segment : segments) {
    moveRunObject(world_, segment.image, segment.body, 0, dy);
    setHidden(segment, tapeSegmentHidden(segment.x, newHoles));
  }
  floorInvisible.update(dy, dt);
}

double MovingFloor::getY() const {
  if (auto* first = segments.front().image.get()) return first->y;
  return y_;
}

}  // namespace game
