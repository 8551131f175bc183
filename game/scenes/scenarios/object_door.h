// object_door: the exit door, the goal of a level. It stands on a static
// floor with a hole and shows itself open exactly while the robot has the
// keys and the defeated enemies the level needs (PlayerControl::canPassDoor);
// the robot decides on its side, by the same test, whether touching the
// door's body wins. Nothing happens to the door when it is touched.
//
// Images: the door wall with its two warning lights ("Game", "RGBA8888"),
// mirrored when the door stands left of the middle so the lights face the
// room; the closed and the open leaf ("Main", "RGBA8888"), never mirrored.
// The open leaf carries the body, a 10 x 10 static box with collType
// "door", which stays in place whether the leaf is shown or hidden.
//
// The robot must outlive the door (the program's robot does). Main thread
// only.
#pragma once

#include <memory>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "scenes/scenarios/floorObject.h"

namespace game {

class PlayerControl;

class ObjectDoor final : public FloorObject {
 public:
  static constexpr float kWallWidth = 530, kWallHeight = 215;
  static constexpr float kLightSize = 157;
  static constexpr float kLightX = -130;  // in the wall group, before mirroring
  static constexpr float kLeafWidth = 152, kLeafHeight = 200;
  static constexpr float kBodySize = 10;

  // The module's `new`: x the door cell's x, y the floor's stand y (floor
  // y - 10). floorNumber is not used. Inserts wall group, open leaf and
  // closed leaf into `group`, in that order.
  static std::shared_ptr<ObjectDoor> create(double x, double y, engine::Group& group,
                                            const std::weak_ptr<RunWorld>& world,
                                            int floorNumber, PlayerControl* playerControl);

  void update(double dy, double dx, double dt, bool poweredUp) override;
  engine::physics::BodyId body() const override { return body_; }
  const char* collType() const override { return "door"; }
  engine::Ref<engine::DisplayObject> bodyImage() const override { return obstacleImage1; }
  // The opening rule, read from the robot at this moment.
  bool isOpen() const;

  engine::Ref<engine::Group> obstacleImage3;         // the wall with its lights
  engine::Ref<engine::DisplayObject> obstacleImage2;  // closed leaf
  engine::Ref<engine::DisplayObject> obstacleImage1;  // open leaf, with the body
  engine::Ref<engine::DisplayObject> closedLight;
  engine::Ref<engine::DisplayObject> openLight;
  double y = 0;  // base y: stand y - 100, moved by every dy

 private:
  ObjectDoor() = default;
  PlayerControl* playerControl_ = nullptr;
  engine::physics::BodyId body_;
};

}  // namespace game
