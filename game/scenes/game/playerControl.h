// playerControl: the robot. An upright physics body that runs by itself,
// wraps around the screen's side edges, turns on command or at a pipe wall,
// jumps on command and rises through the hole of the floor above, reacts to
// what it touches by the touched body's collType, carries the pill timers
// and the key and enemy counts that open the exit door, and ends the run by
// dying (explosion or drowning) or by reaching the open door.
//
// One instance for the program's lifetime (`playerControl()`); the game
// scene starts it afresh for every run with `resetPlayer`, moves it twice a
// frame (`preUpdate` before the world, `update` with it) and reads its
// state. Contacts arrive from the run's physics world between frames.
//
// Units: canvas units, y down; dt in milliseconds; pill times in seconds.
//
// Soundness rules kept here:
// - Motion never integrates more than kMaxMotionStepMs of one frame, so a
//   stalled frame cannot fling the robot through floors or off the screen;
//   nothing divides by dt.
// - A contact that lasts several physics steps kills once and defeats an
//   enemy once: death sounds play on the first death only, an enemy body is
//   counted once per run, a pickup only while its body is alive.
// - Every command is safe between runs: the run's objects are held by
//   checked handles and the body by a checked id; `hasRun()` tells whether a
//   run's objects exist.
//
// Depends on the run's world (handed to resetPlayer, held weakly), the
// atlas, the audio controller, the key/value store, the progress store and
// the animation wrappers. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/physics/contact.h"
#include "engine/scene/display_object.h"
#include "scenes/anims/robotAnimation.h"
#include "scenes/levels/levelSettings.h"

namespace engine {
class Runtime;
}

namespace game {

class DataControl;
class RunWorld;

class PlayerControl {
 public:
  // The longest frame whose motion is applied in full.
  static constexpr double kMaxMotionStepMs = 100;
  static constexpr double kGroundBand = 220;  // floors are this far apart
  static constexpr double kGroundLow = 95, kGroundHigh = 110;  // exclusive
  static constexpr int kExplosionFrames = 7;
  static constexpr double kExplosionFrameMs = 90;
  static constexpr float kShieldSize = 190, kScubaSize = 70, kScubaAbove = 50;
  static constexpr float kExplosionWidth = 167, kExplosionHeight = 146;
  static constexpr double kHeadRuleJumpShare = 0.7;  // of jumpTime still to go
  static constexpr float kBodyAlpha = 0.005f;
  static constexpr double kDrownDrift = 100;  // units/s right and down
  static constexpr float kEnemyKillVolume = 0.5f, kEnemyKillChannelVolume = 0.3f;

  PlayerControl();
  ~PlayerControl();
  PlayerControl(const PlayerControl&) = delete;
  PlayerControl& operator=(const PlayerControl&) = delete;

  // Starts the robot for a run in `view`, the game scene's view, with its
  // body in `world`, the scene's physics world (held weakly: nothing of the
  // robot touches it once it has gone). The runtime (timers and tweens of
  // the explosion and the fade) and the progress store must outlive the run.
  void resetPlayer(engine::Runtime& runtime, engine::Group& view, const std::shared_ptr<RunWorld>& world,
                   const LevelSettings& levelSettings, DataControl& dataControl);
  // dt in ms; scrollY the floor stack's scroll offset `y`.
  void preUpdate(double dt, double scrollY);
  void update(double dy, double dt, bool paused);
  void toFront();
  // What toFront lifts, added in order to `lifts`.
  void frontObjects(std::vector<engine::DisplayObject*>& lifts) const;

  void goLeft();
  void goRight();
  void jump();
  void die(bool byWater);
  void playerSuccess();
  bool isPlayerDead() const { return isDead; }
  bool isPlayerSuccess() const { return success; }

  void powerUpPowerPill();
  void powerUpShieldPill();
  void powerUpScubaPill();
  void powerUpKeyPill();

  // The door's rule: the keys and the defeated enemies the level needs.
  bool canPassDoor() const {
    return keysCollected >= keysNeeded && enemiesDefeated >= enemiesNeeded;
  }
  // A run's objects exist (the view they live in has not been removed).
  bool hasRun() const { return static_cast<bool>(player); }
  // The robot's centre: its body's display object (last known place once
  // the run's view has gone).
  double x() const;
  double y() const;

  // Enemy cells ("E", "EL", "ER") of the level's content rows when the
  // level asks to clear enemies, else 0.
  static int countEnemiesNeeded(const LevelSettings& levelSettings);
  // Whether a robot centred at y stands on a floor, for a stack whose base
  // line is displayBottom moved by scrollY: h = displayBottom - y + scrollY,
  // h mod 220 (0..220 also for negative h) strictly between 95 and 110.
  static bool groundTest(double displayBottom, double y, double scrollY);

  // The two contact rules of the robot's body (called by the body's owner;
  // public for the physics glue only).
  void onPreContact(engine::physics::PreCollision& contact);
  void onPostContact(const engine::physics::PostCollision& contact);

  // --- Fields (names as the rest of the game knows them). ---
  engine::Ref<engine::Rect> player;
  engine::physics::BodyId playerBody;
  int direction = 1;
  double jumpingTime = 0;  // ms left; -1 marks a jump ended early
  double jumpedHeight = 0;
  bool isOnGround = true;
  double conveyorSpeed = 0;  // units/s
  int keysNeeded = 0;
  int keysCollected = 0;
  int enemiesNeeded = 0;
  int enemiesDefeated = 0;
  bool coinCollected = false;
  bool poweredUp = false;
  double poweredUpCounter = 0;  // s
  bool shielded = false;
  double shieldedUpCounter = 0;
  bool scubaUped = false;
  double scubaUpedCounter = 0;
  bool success = false;
  bool isDead = false;
  bool diedByWater = false;
  bool isDead2 = false;
  bool blownup = false;
  std::unique_ptr<AnimationInstance> runAnimation;
  std::unique_ptr<AnimationInstance> drowningAnimation;
  engine::Ref<engine::DisplayObject> shieldImage;
  engine::Ref<engine::DisplayObject> scubaImage;
  std::array<engine::Ref<engine::DisplayObject>, kExplosionFrames> explosionImages;
  engine::Ref<engine::Group> group;

 private:
  class BodyContacts;
  // True when this call made the robot dead.
  bool markDead(bool byWater);
  // The head rule: a piece above the robot's centre ends a jump that is
  // past its first 150 ms.
  void platformHit(const engine::physics::PostCollision& contact);
  void startExplosion();
  void place(double x, double y);
  void resetFields();

  engine::Runtime* runtime_ = nullptr;  // used only while `group` is alive
  std::weak_ptr<RunWorld> world_;       // the run's
  DataControl* dataControl_ = nullptr;
  std::shared_ptr<BodyContacts> contacts_;
  std::vector<engine::physics::BodyId> defeatedEnemies_;  // this run's
  bool faded_ = false;
  double lastX_ = 0, lastY_ = 0;
};

// The program's robot.
PlayerControl& playerControl();

}  // namespace game
