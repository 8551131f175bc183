/*
 * Builds the tower of floors from a level record, then scrolls it and answers questions about the
 * robot's place in it. Each row within numFloors takes one vector entry, null when it yields no
 * floor, so an index is also a floor number. The queries compare the floors' own positions with
 * the robot's and give 0 or false while the robot has no run.
 */
#include "scenes/game/platformControl.h"

#include "configuration.h"
#include "global.h"
#include "scenes/game/playerControl.h"

namespace game {

PlatformControl::PlatformControl() = default;
PlatformControl::~PlatformControl() = default;

void PlatformControl::resetPlatforms(engine::Group& view, const std::shared_ptr<RunWorld>& world,
                                     const LevelSettings& levelSettings, PlayerControl& robot) {
  const Configuration& c = configuration();
  playerControl = &robot;
  platforms.clear();
  y = 0;
  SpawnedN = 0;
  // The lowest floor's centre lies half a platform above the display bottom, so its underside
  // meets that edge.
  topY = globals().G_displayBottom - c.platformHeight / 2;
  displayGroup = view.refAs<engine::Group>();

  const int rows = std::max(levelSettings.numFloors, 0);
  while (SpawnedN < rows) {
    std::unique_ptr<Floor> floor;
    const std::size_t row = static_cast<std::size_t>(SpawnedN);
    // A record shorter than it says (the loader refuses those) builds no
    // floor for the missing rows rather than reading past them.
    if (row < levelSettings.floors.size() && row < levelSettings.contents.size()) {
      const FloorRow& floorRow = levelSettings.floors[row];
      FloorArgs args;
      args.floorY = topY + y;
      args.group = &view;
      args.world = world;
      args.floorRow = &floorRow;
      args.contentsRow = &levelSettings.contents[row];
      args.floorNumber = SpawnedN;
      args.playerControl = &robot;
      floor = newFloor(floorKindOf(floorRow), args);
    }
    platforms.push_back(std::move(floor));
    // The height is used up even by a row without a floor. With the first line at 990 the next
    // ones are at 770 and 550, whatever the rows hold.
    topY -= kFloorSpacing;
    ++SpawnedN;
  }
}

void PlatformControl::update(double dy, double dt, double levelClock, bool poweredUp) {
  y += dy;
  for (const auto& floor : platforms) {
    if (floor) floor->update(dy, dt, levelClock, poweredUp);
  }
}

int PlatformControl::getCurrentFloor() const {
  if (!playerControl || !playerControl->hasRun()) return 0;
  const double feet = playerControl->y() + configuration().playerHeight / 2;
  int result = 0;
  for (const auto& floor : platforms) {
    if (!floor) continue;
    // Canvas y grows downwards, so a larger y is below the feet. With feet at 700 and floors 0 to
    // 2 at 990, 770 and 550, the walk passes 0 and 1, stops at 2 and returns 1.
    if (floor->getY() > feet) {
      result = floor->getFloor();
    } else {
      break;
    }
  }
  return result;
}

bool PlatformControl::underHole() const {
  if (!playerControl || !playerControl->hasRun()) return false;
  const int above = getCurrentFloor() + 1;
  for (const auto& floor : platforms) {
    if (floor && floor->getFloor() == above) {
      // Only the floor with exactly this number is asked. A null entry never matches, so a gap
      // overhead ends in false.
      return floor->isHole(playerControl->x(), playerControl->direction);
    }
  }
  return false;
}

void PlatformControl::jumpedThrough(int floorNumber, int /*ignored*/) {
  if (floorNumber < 0 || floorNumber >= static_cast<int>(platforms.size())) return;
  if (auto& floor = platforms[static_cast<std::size_t>(floorNumber)]) floor->jumpedThrough();
}

const Floor* PlatformControl::floorAt(int index) const {
  if (index < 0 || index >= static_cast<int>(platforms.size())) return nullptr;
  return platforms[static_cast<std::size_t>(index)].get();
}

PlatformControl& platformControl() {
  static PlatformControl stack;
  return stack;
}

}  // namespace game
