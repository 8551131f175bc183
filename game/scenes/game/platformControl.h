// platformControl: the floor stack. Turns a level record into the tower of
// floors of one run - every floor at once, bottom first, each with its
// objects - scrolls them with the camera and answers where the robot is in
// the tower: which floor it stands above, whether the floor above has a
// hole near it, and (through jumpedThrough) which floor's landing strip to
// make solid after the robot has come up through it.
//
// One instance for the program's lifetime (`platformControl()`);
// `resetPlatforms` starts it afresh for each run. The floors' images and
// bodies belong to the run's view and world, both handed to
// resetPlatforms; the stack only holds the floor records, which hold the
// world weakly. Floor n's line is at G_displayBottom - 10 - 220 n; a row
// that builds no floor still takes its height.
//
// The robot handed to resetPlatforms must outlive the stack's floors (the
// program's robot does). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/display_object.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/scenarios/floor.h"

namespace game {

class PlayerControl;
class RunWorld;

class PlatformControl {
 public:
  static constexpr double kFloorSpacing = 220;

  PlatformControl();
  ~PlatformControl();
  PlatformControl(const PlatformControl&) = delete;
  PlatformControl& operator=(const PlatformControl&) = delete;

  // Builds every floor of the level in `view`, their bodies in `world`.
  void resetPlatforms(engine::Group& view, const std::shared_ptr<RunWorld>& world,
                      const LevelSettings& levelSettings, PlayerControl& playerControl);
  // dy the camera shift (units), dt the frame time (ms), the level clock
  // (s), the robot's poweredUp; every floor, bottom first.
  void update(double dy, double dt, double levelClock, bool poweredUp);
  // The number of the highest floor whose line lies below the robot's feet
  // (walking up from the bottom, stopping at the first that does not), or 0.
  int getCurrentFloor() const;
  // Whether the floor above the robot's floor has a hole in the robot's
  // jump window; false above the top floor or under a gap in the stack.
  bool underHole() const;
  // Makes floor `floorNumber`'s landing strip solid for 700 ms; the second
  // argument is ignored. Numbers outside the stack do nothing.
  void jumpedThrough(int floorNumber, int ignored = 0);
  bool canJump() const { return true; }
  // The floors keep their place in the view's draw order.
  void toFront() {}

  // The floor built from row i + 1, or nullptr when that row builds none.
  const Floor* floorAt(int index) const;

  PlayerControl* playerControl = nullptr;
  // Entry i is the floor of row i + 1 (floor number i); empty when the row
  // builds no floor.
  std::vector<std::unique_ptr<Floor>> platforms;
  int SpawnedN = 0;
  double topY = 0;  // canvas y at which the next floor is built
  double y = 0;     // scroll offset: the camera shifts since the run began
  engine::Ref<engine::Group> displayGroup;
};

// The program's floor stack.
PlatformControl& platformControl();

}  // namespace game
