// Floor: one floor of the tower, built from one row of the level's floor
// grid, with what every floor kind shares - the floor-kind rule, the hole
// grid and its jump window, the object grid, the landing floor that covers
// the holes for a moment after the robot has come up through them, and the
// objects that the floor's contents row names.
//
// Coordinates are canvas units, y down; x runs 0..768 and the two edges are
// one place. A floor's y is its centre line on the screen: the floor stack
// moves every floor by the camera's shift each frame.
//
// Floors own their objects (`coins`); their images and bodies belong to the
// run's view and physics world and go with them. Floors are built once per
// run and never removed one by one. The world is the one the floor stack is
// handed; floors and objects hold it weakly and touch no body once it has
// gone.
//
// Depends on the level record, the run's physics world and the display list.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/physics/body.h"
#include "engine/physics/contact.h"
#include "engine/scene/display_object.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/scenarios/floorObject.h"

namespace game {

class PlayerControl;
class RunWorld;

// --- The floor-kind rule: the first rule that matches the whole row. ---
enum class FloorKind {
  Static,    // a cell "s"
  Moving,    // else a cell "ml", "mr" or "m"
  Conveyor,  // else a cell "cl", "cr" or "c"
  None,      // none of these: no floor, no objects
};
FloorKind floorKindOf(const FloorRow& row);
const char* floorKindName(FloorKind kind);

// --- The two grids of a row (cells 1..8 from the left). ---
inline constexpr double kRowWidth = 768;  // canvas width; x = 0 and 768 meet
// Centre of a hole whose run of "h" cells ends in `cell`: (cell + 1) * 768 / 10.
double holeCentreOfCell(int cell);
// x of an object in `cell`: cell * 768 / 8 (cell 8 stands on the seam, 768).
double objectXOfCell(int cell);
// The hole centres of a row, in row order: a run of "h" cells gives one hole
// centred by its last cell; one run or three or more give the first run's
// hole alone, exactly two runs give both.
std::vector<double> findHoles(const FloorRow& row);
// Whether one of `holes` lies in the jump window of a robot at x running in
// `direction` (1 right, -1 left): jumpmarginbehind units ahead of it and
// jumpmarginahead behind it, bounds excluded.
bool holeInJumpWindow(const std::vector<double>& holes, double x, int direction);

// Where a floor piece stands against the holes of its floor - which also
// says which of its ends face a hole and are drawn closed: left of a hole
// (its right end faces it), right of a hole (its left end), between two
// holes (both ends), or the whole floor (neither).
inline constexpr int kPieceLeftOfHole = -1;
inline constexpr int kPieceRightOfHole = 1;
inline constexpr int kPieceBetweenHoles = 0;
inline constexpr int kPieceWholeFloor = 2;

// A piece's span on the row, left to right.
struct PieceSpan {
  double left = 0;
  double right = 0;
  int endType = kPieceWholeFloor;
  double width() const { return right - left; }
  double centre() const { return (left + right) / 2; }
};
// The pieces of a floor with these hole centres (as findHoles gives them):
// one piece the whole width, or pieces either side of each gap, a gap
// reaching `gapHalfWidth` to either side of its hole.
std::vector<PieceSpan> pieceSpans(const std::vector<double>& holes, double gapHalfWidth);

// A source of random whole numbers m..n inclusive (gameRandom's `range`
// in a run; a scripted sequence in tests).
using RandomRange = std::function<int(int m, int n)>;
// The game's generator.
RandomRange gameRange();

// The direction that the markers of a row give, scanning cells 1 to 8 so
// that the last marker wins: 1 for `right`, -1 for `left`, 0 for a row
// with neither.
int rowDirection(const FloorRow& row, std::string_view right, std::string_view left);
// A travel speed of a moving hole or a belt (units per second, signed):
// a whole number from minSpeed to maxSpeed drawn first, then, for a row
// without a marker (`direction` 0), a whole number from -1 to 1 of which
// only 1 means left - so left one time in three.
double drawTravelSpeed(int direction, const RandomRange& range);

// The owner of a floor piece that carries whatever stands on it (the
// conveyor floor's pieces, collType "conveyor"): the robot takes over its
// belt speed, in units per second signed by direction, on contact.
class BeltSurface : public engine::physics::BodyOwner {
 public:
  virtual double speed() const = 0;
};

// What every floor kind's constructor is given. The pointers must outlive
// the construction only; `group` is the run's view, `world` its physics
// world (kept, weakly, by the floor and its objects).
struct FloorArgs {
  double floorY = 0;
  engine::Group* group = nullptr;
  std::weak_ptr<RunWorld> world;
  const FloorRow* floorRow = nullptr;
  const ContentsRow* contentsRow = nullptr;
  int floorNumber = 0;
  PlayerControl* playerControl = nullptr;
};

// The invisible full-width strip over a floor: a sensor (it stops nothing)
// while `counter` is 0 or less, solid while it is above 0.
class LandingFloor {
 public:
  // An invisible rectangle `width` x `height` centred at x, y in `group`,
  // built as the strip (the moving and the conveyor floor's kind).
  void buildRect(engine::Group& group, const std::weak_ptr<RunWorld>& world, double x, double y,
                 float width, float height);
  // Takes the strip's display object (already in the view) and gives it a
  // static body of `width` x `height` units in `world` as a sensor.
  void build(const std::weak_ptr<RunWorld>& world, const engine::Ref<engine::DisplayObject>& object,
             float width, float height);
  // Solid for invisiblePlatformTime ms of updates from now (restarts the
  // count when already solid).
  void jumpedThrough();
  // Moves the strip by dy and counts dt (ms) down; back to a sensor when the
  // count reaches 0 or less.
  void update(double dy, double dt);
  bool isSolid() const { return counter > 0; }

  double counter = 0;  // ms
  engine::Ref<engine::DisplayObject> object;
  engine::physics::BodyId body;

 private:
  void setSolid(bool solid);
  std::weak_ptr<RunWorld> world_;
};

class Floor {
 public:
  // A floor moves at most this many of its objects (the level format's
  // limit); objects beyond it stand still.
  static constexpr std::size_t kMaxUpdatedObjects = 6;

  virtual ~Floor() = default;

  // Once a frame: dy the camera shift (units), dt the frame time (ms), the
  // level clock (s, unused by every kind), whether the robot is powered up.
  virtual void update(double dy, double dt, double levelClock, bool poweredUp) = 0;
  int getFloor() const { return floorNumber; }
  // The floor's current y on the screen.
  virtual double getY() const = 0;
  bool isHole(double x, int direction) const { return holeInJumpWindow(newHoles, x, direction); }
  void jumpedThrough() { floorInvisible.jumpedThrough(); }

  int floorNumber = 0;
  std::vector<double> newHoles;
  std::vector<std::shared_ptr<FloorObject>> coins;
  LandingFloor floorInvisible;

 protected:
  // update(dy, 0, dt, poweredUp) on the first kMaxUpdatedObjects objects.
  void updateObjects(double dy, double dt, bool poweredUp);
  // One pass over the contents row, cells 1..8, appending to `coins` what
  // each cell names (the door excepted: only the static floor places it,
  // before this pass). Objects stand at the floor's y - floorHeight / 2;
  // enemies get the floor's y itself.
  void placeObjects(const FloorArgs& args);

  std::weak_ptr<RunWorld> world_;  // the run's, from FloorArgs
};

// The object a contents token names, or nothing: the door is placed by the
// static floor itself, and tokens outside the vocabulary place nothing.
// `floorY` is the floor's line, the stand y 10 above it.
std::shared_ptr<FloorObject> newFloorObject(std::string_view token, double x, double floorY,
                                            const FloorArgs& args);

// Builds a floor of `kind` (the constructor `new` of that kind's module), or
// nothing for FloorKind::None.
std::unique_ptr<Floor> newFloor(FloorKind kind, const FloorArgs& args);

}  // namespace game
