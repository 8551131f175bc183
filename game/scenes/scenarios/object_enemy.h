// object_enemy: a small robot that patrols its floor to and fro. It walks
// at enemySpeed (50 units per second) across holes and through pickups,
// turns at pipe walls and electric barriers, turns to face the robot and
// walks after it when they touch, and explodes when a powered-up robot runs
// into it. The robot's side of a touch (dying, counting the defeat) is
// playerControl's.
//
// Physics: a dynamic body on which gravity has no effect, placed every frame
// (its velocity zeroed as it is placed) - a kinematic body would hear no
// contact with the static walls. Before each contact is resolved the enemy
// decides: a wall or a barrier stays on (so the enemy does not enter it) and
// sends the enemy away from it, by comparing the two positions, so a touch
// reported over several steps turns it once; the robot stays on (unless the
// robot's side switches it off) and turns the enemy towards it; anything
// else is switched off, so the enemy neither stands on floors nor falls.
//
// Read-outs for a watcher: `enemySpeed` (units per second, positive moves
// right), `isPresent()`, the body image's x and y, `exploding()`.
//
// The explosion plays on the timers of the runtime showing the enemy, keyed
// by its frames, so it goes on by itself (also once the run has ended) and
// dies with the view.
//
// Images: atlas "Game", "RGBA8888". Main thread only.
#pragma once

#include <array>
#include <memory>

#include "engine/physics/body.h"
#include "engine/physics/contact.h"
#include "engine/scene/display_object.h"
#include "scenes/scenarios/floorObject.h"

namespace game {

class ObjectEnemy final : public FloorObject {
 public:
  static constexpr float kImageWidth = 66, kImageHeight = 87;
  static constexpr float kBodyWidth = 66, kBodyHeight = 140;
  static constexpr double kAboveFloor = 110;  // the images' centre above the floor's line
  static constexpr int kExplosionFrames = 7;
  static constexpr double kExplosionFrameMs = 90;
  static constexpr float kExplosionWidth = 167, kExplosionHeight = 146;
  // The tint's pulse while the robot is powered up: colour (1, v, v) with
  // v = kPaleRed x (sin(2 t) + 1) / 2.
  static constexpr double kPaleRed = 0.7;

  // The starting speed for a direction of 1 ("ER"), -1 ("EL") or 0 ("E",
  // where `draw`, a real in [0, 1), above 0.5 means left).
  static double startSpeed(int direction, double draw);

  // The module's `new`: x the cell's x, floorY the floor's line (not the
  // stand y). Direction 0 draws once from the game's generator.
  static std::shared_ptr<ObjectEnemy> create(double x, double floorY, engine::Group& group,
                                             const std::weak_ptr<RunWorld>& world, int direction);

  void update(double dy, double dx, double dt, bool poweredUp) override;
  engine::physics::BodyId body() const override { return body_; }
  const char* collType() const override { return "enemy"; }
  engine::Ref<engine::DisplayObject> bodyImage() const override { return enemy; }
  void explodeObject() override;
  void onPreCollision(engine::physics::PreCollision& contact) override;

  // Destroyed, its explosion still showing (630 ms; all of it gone after).
  bool exploding() const { return exploded_ && static_cast<bool>(explosionImages.back()); }

  engine::Ref<engine::DisplayObject> enemy;   // with the body
  engine::Ref<engine::DisplayObject> enemy2;  // the wrap copy, one width aside
  std::array<engine::Ref<engine::DisplayObject>, kExplosionFrames> explosionImages;
  double enemySpeed = 0;
  double enemyY = 0;     // where the explosion is drawn; follows the scroll
  double totalTime = 0;  // seconds of updates

 private:
  ObjectEnemy() = default;
  // Walks towards -1 (left) or 1 (right), the images facing that way.
  void walk(int direction);

  engine::physics::BodyId body_;
  bool exploded_ = false;
};

}  // namespace game
