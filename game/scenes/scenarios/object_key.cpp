/*
 * Counts the new key into the robot's tally, then builds the pickup; without a player control the
 * key is built all the same, uncounted.
 */
#include "scenes/scenarios/object_key.h"

#include "scenes/game/playerControl.h"

namespace game {

std::shared_ptr<ObjectKey> ObjectKey::create(double x, double y, engine::Group& group,
                                             const std::weak_ptr<RunWorld>& world, int /*floorNumber*/,
                                             PlayerControl* playerControl) {
  if (playerControl) ++playerControl->keysNeeded;
  return std::shared_ptr<ObjectKey>(new ObjectKey(x, y, group, world));
}

}  // namespace game
