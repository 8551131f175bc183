/*
 * Builds the door in the caller's group as a wall with two warning lights and two leaves stacked
 * on one spot, then keeps it with the moving floor. Both leaves and both lights exist from the
 * start, and opening only swaps which of them are visible. The base y is the shared anchor:
 * creation sets it, and each update adds the scroll and places wall and leaves at fixed offsets
 * from it. Whether the door is open is asked afresh in every update, so no event has to reach it.
 */
#include "scenes/scenarios/object_door.h"

#include "global.h"
#include "scenes/game/playerControl.h"
#include "scenes/scenarios/floor.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {
// Where the images stand relative to the base y: as built, and from the
// first update on (the leaves then span floor y - 220 to floor y - 20).
constexpr double kWallStartOffset = -27.5;  // from the base: stand y - 127.5
constexpr double kLeafOffset = -10;
constexpr double kWallOffset = -20;
constexpr double kBaseAboveStand = 100;

void show(const engine::Ref<engine::DisplayObject>& object, bool on) {
  if (auto* o = object.get()) o->isVisible = on;
}
}  // namespace

std::shared_ptr<ObjectDoor> ObjectDoor::create(double x, double y, engine::Group& group,
                                               const std::weak_ptr<RunWorld>& world, int /*floorNumber*/,
                                               PlayerControl* playerControl) {
  std::shared_ptr<ObjectDoor> door(new ObjectDoor());
  door->world_ = world;
  door->playerControl_ = playerControl;
  door->y = y - kBaseAboveStand;

  auto wall = std::make_unique<engine::Group>();
  wall->x = static_cast<float>(x);
  wall->y = static_cast<float>(door->y + kWallStartOffset);
  // Mirroring the group carries the lights along: their centre lies 130 right of a door in the
  // left half and 130 left of any other, one exactly in the middle included.
  if (x < globals().G_displayWidth / 2) wall->xScale = -1;
  wall->insert(runImage("Game", "RGBA8888", "vantorel_DoorWall_1_exit", kWallWidth, kWallHeight));
  auto closed = runImage("Game", "RGBA8888", "vantorel_WarningLight_DoorClosed", kLightSize, kLightSize);
  closed->x = kLightX;
  door->closedLight = wall->insert(std::move(closed));
  auto open = runImage("Game", "RGBA8888", "vantorel_WarningLight_DoorOpen", kLightSize, kLightSize);
  open->x = kLightX;
  door->openLight = wall->insert(std::move(open));
  door->obstacleImage3 = group.insert(std::move(wall));

  auto openLeaf = runImage("Main", "RGBA8888", "vantorel_Door_1_Open", kLeafWidth, kLeafHeight);
  openLeaf->x = static_cast<float>(x);
  openLeaf->y = static_cast<float>(door->y);
  door->obstacleImage1 = group.insert(std::move(openLeaf));
  auto closedLeaf = runImage("Main", "RGBA8888", "vantorel_Door_1_Close", kLeafWidth, kLeafHeight);
  closedLeaf->x = static_cast<float>(x);
  closedLeaf->y = static_cast<float>(door->y);
  door->obstacleImage2 = group.insert(std::move(closedLeaf));

  // The body is tied to the open leaf, so that leaf must be in the group first.
  door->body_ = addStaticBox(world, door->obstacleImage1,
                             {.width = kBodySize, .height = kBodySize, .collType = "door", .owner = door});
  return door;
}

// Without a player control the door stays closed.
bool ObjectDoor::isOpen() const { return playerControl_ && playerControl_->canPassDoor(); }

void ObjectDoor::update(double dy, double dx, double /*dt*/, bool /*poweredUp*/) {
  y += dy;
  if (auto* leaf = obstacleImage1.get()) {
    // Done for a hidden leaf too, so the body keeps up with a closed door.
    placeRunObject(world_, obstacleImage1, body_, wrapRoomX(leaf->x + dx), y + kLeafOffset);
  }
  if (auto* leaf = obstacleImage2.get()) {
    leaf->x = static_cast<float>(wrapRoomX(leaf->x + dx));
    leaf->y = static_cast<float>(y + kLeafOffset);
  }
  if (auto* wall = obstacleImage3.get()) wall->y = static_cast<float>(y + kWallOffset);

  const bool open = isOpen();
  show(obstacleImage1, open);
  show(openLight, open);
  show(obstacleImage2, !open);
  show(closedLight, !open);
}

}  // namespace game
