/*
 * Drives the robot through a run, from the objects and body that resetPlayer creates to its death
 * or exit. Each frame preUpdate moves it by jumping or running, and update then applies the camera
 * shift, pill timers, overlays and death sequence. Physics contacts arrive separately and mostly
 * change shared state such as jumpingTime, conveyorSpeed, direction and isDead, whose effects on
 * motion and drawing follow in the next preUpdate or update. The position lives in the player
 * rectangle, and place writes it.
 */
#include "scenes/game/playerControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/runtime.h"
#include "configuration.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/runWorld.h"
#include "scenes/scenarios/floor.h"
#include "scenes/scenarios/floorObject.h"
#include "scenes/scenarios/runImage.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"

namespace game {

using engine::physics::BodyId;

namespace {
constexpr int kDefaultRobot = 1;
constexpr int kRobotCount = 5;

// The stored robot choice; absent: robot 1, written back. A file that
// cannot be read now (held by another program) leaves the choice the
// progress store knows; a stored value that is not a robot number is read
// as robot 1 and left as it is.
int selectedRobotFromStore() {
  const LocalStorage::Found found = localStorage().lookup(LocalStorage::Keys::selectedRobot);
  if (found.absent()) {
    localStorage().write(LocalStorage::Keys::selectedRobot, kDefaultRobot);
    return kDefaultRobot;
  }
  if (found.state == LocalStorage::Found::State::Failed) return dataControl().getSelectedRobot();
  // Not a robot: robot 1 is played, the file is kept.
  if (!found.value || !found.value->is_number()) return kDefaultRobot;
  const double n = found.value->get<double>();
  // The negated test also refuses NaN, for which both comparisons are false. A fraction inside the
  // range is cut, so 2.7 selects robot 2, while 5.5 falls back to robot 1.
  if (!(n >= 1 && n <= kRobotCount)) return kDefaultRobot;
  return static_cast<int>(n);
}

// The sound switch: absent or true is on.
bool soundSwitchOn() {
  auto stored = localStorage().read(LocalStorage::Keys::volumeSounds);
  // A stored value that is not a boolean counts as off.
  return !stored || (stored->is_boolean() && stored->get<bool>());
}

void setShown(const engine::Ref<engine::DisplayObject>& object, bool shown) {
  if (auto* o = object.get()) o->isVisible = shown;
}

void placeAt(const engine::Ref<engine::DisplayObject>& object, double x, double y) {
  if (auto* o = object.get()) {
    o->x = static_cast<float>(x);
    o->y = static_cast<float>(y);
  }
}
}  // namespace

// Hears the body's contacts and hands them to the robot that owns it; the
// robot owns this object, so the back pointer never outlives it.
class PlayerControl::BodyContacts final : public engine::physics::BodyOwner {
 public:
  explicit BodyContacts(PlayerControl* robot) : robot_(robot) {}
  void onPreCollision(engine::physics::PreCollision& event) override { robot_->onPreContact(event); }
  void onPostCollision(const engine::physics::PostCollision& event) override {
    robot_->onPostContact(event);
  }

 private:
  PlayerControl* robot_;
};

PlayerControl::PlayerControl() = default;
PlayerControl::~PlayerControl() = default;

// Clears the state of the run but not the handles to its objects, which resetPlayer replaces. It
// also zeroes enemiesNeeded, so that count has to be set after this call. Body ids in
// defeatedEnemies_ mean something only within one world and must not carry over.
void PlayerControl::resetFields() {
  direction = 1;
  jumpingTime = 0;
  jumpedHeight = 0;
  isOnGround = true;
  conveyorSpeed = 0;
  keysNeeded = 0;
  keysCollected = 0;
  enemiesNeeded = 0;
  enemiesDefeated = 0;
  coinCollected = false;
  poweredUp = false;
  poweredUpCounter = 0;
  shielded = false;
  shieldedUpCounter = 0;
  scubaUped = false;
  scubaUpedCounter = 0;
  success = false;
  isDead = false;
  diedByWater = false;
  isDead2 = false;
  blownup = false;
  faded_ = false;
  defeatedEnemies_.clear();
}

int PlayerControl::countEnemiesNeeded(const LevelSettings& levelSettings) {
  if (!levelSettings.clearEnemiesToOpenDoor) return 0;
  int count = 0;
  // Rows beyond numFloors are left out because the floor stack builds none of them, and an enemy
  // counted there could never be defeated, which would keep the door shut. With numFloors 3 and
  // five content rows, three are read; a negative numFloors reads none.
  const std::size_t rows =
      std::min(levelSettings.contents.size(), static_cast<std::size_t>(std::max(levelSettings.numFloors, 0)));
  for (std::size_t r = 0; r < rows; ++r) {
    for (const std::string& cell : levelSettings.contents[r]) {
      if (cell == "E" || cell == "EL" || cell == "ER") ++count;
    }
  }
  return count;
}

bool PlayerControl::groundTest(double displayBottom, double y, double scrollY) {
  // Adding scrollY cancels the camera shift already contained in y. With displayBottom 1000, y 680
  // and no scroll, h is 320 and m is 100, which is on the ground; after a scroll of 50 the same
  // robot has y 730 and h is 320 again.
  const double h = displayBottom - y + scrollY;
  double m = std::fmod(h, kGroundBand);
  // fmod keeps the sign of its first argument, so h = -120 gives -120 and becomes 100 here, the
  // same place in the band as a robot above the base line.
  if (m < 0) m += kGroundBand;
  return m > kGroundLow && m < kGroundHigh;
}

void PlayerControl::resetPlayer(engine::Runtime& runtime, engine::Group& view,
                                const std::shared_ptr<RunWorld>& world, const LevelSettings& levelSettings,
                                DataControl& dataControl) {
  const Configuration& c = configuration();
  dataControl_ = &dataControl;
  runtime_ = &runtime;
  world_ = world;
  resetFields();
  enemiesNeeded = countEnemiesNeeded(levelSettings);
  group = view.refAs<engine::Group>();

  // The previous run's objects went with the previous view; dropping the
  // instances only lets go of handles.
  const int robot = selectedRobotFromStore();
  runAnimation = RobotAnimationModule::load(robot, RobotAnimationKind::Run)
                     .createAnimation(view, [weak = world_] { return runWorldDebris(weak); });
  drowningAnimation =
      RobotAnimationModule::load(robot, RobotAnimationKind::Drowning).createAnimation(view);
  drowningAnimation->hide();

  auto body = std::make_unique<engine::Rect>(static_cast<float>(c.playerWidth),
                                             static_cast<float>(c.playerHeight));
  body->fill = engine::Color{0, 0, 0, 1};
  // This rectangle carries the robot's position and body and is drawn almost invisibly; the
  // animations are what the player sees.
  body->alpha = kBodyAlpha;
  body->x = static_cast<float>(c.playerStartX);
  body->y = static_cast<float>(c.playerStartY);
  body->name = "player";
  player = view.insert(std::move(body));
  // Both fallbacks start at the spawn point, so x() and y() do not answer with the previous run's
  // place if the view goes before the first move.
  lastX_ = c.playerStartX;
  lastY_ = c.playerStartY;

  contacts_ = std::make_shared<BodyContacts>(this);
  // Cleared first so that without a world the id does not keep naming a body of the previous run.
  playerBody = {};
  if (world) {
    engine::physics::BodyDef def;
    def.type = engine::physics::BodyType::Dynamic;
    def.shapes = {
        centredBox(static_cast<float>(c.playerWidth), static_cast<float>(c.playerHeight))};
    def.bounce = 0;
    // Contacts cannot tip the body over, which keeps its height constant for the ground and feet
    // calculations.
    def.fixedRotation = true;
    def.collType = "player";
    def.owner = contacts_;
    playerBody = world->addBody(player, def);
  }

  auto shield = runImage("Game", "RGBA8888", "shield", kShieldSize, kShieldSize);
  shield->isVisible = false;
  shieldImage = view.insert(std::move(shield));
  // The scuba overlay uses the same picture as the shield, at 70 units instead of 190.
  auto scuba = runImage("Game", "RGBA8888", "shield", kScubaSize, kScubaSize);
  scuba->isVisible = false;
  scubaImage = view.insert(std::move(scuba));
  for (int k = 0; k < kExplosionFrames; ++k) {
    auto frame = runImage("Game", "RGBA8888", "explosion_anim_" + std::to_string(k + 1),
                          kExplosionWidth, kExplosionHeight);
    // The frames exist from the start of the run but stay transparent until startExplosion plays
    // them.
    frame->alpha = 0;
    explosionImages[k] = view.insert(std::move(frame));
  }
}

double PlayerControl::x() const {
  if (auto* p = player.get()) return p->x;
  // The fallback is the last position given to place, not one that the physics world wrote to the
  // object afterwards.
  return lastX_;
}

double PlayerControl::y() const {
  if (auto* p = player.get()) return p->y;
  return lastY_;
}

void PlayerControl::place(double x, double y) {
  lastX_ = x;
  lastY_ = y;
  placeRunObject(world_, player, playerBody, x, y);
}

void PlayerControl::preUpdate(double dt, double scrollY) {
  if (!player) return;
  const Configuration& c = configuration();
  // A stalled frame of 250 ms moves the robot as 100 ms would, and a negative dt does not move it
  // at all.
  const double s = std::clamp(dt, 0.0, kMaxMotionStepMs) / 1000;
  double px = x(), py = y();

  // A dead robot gets no motion of its own here; update handles the drowning drift and the
  // explosion.
  if (isDead) {
    if (runAnimation) runAnimation->show();
  } else if (jumpingTime > 0) {
    if (runAnimation) runAnimation->show();
    if (drowningAnimation) drowningAnimation->hide();
    // The jump counts its own time in full: it is bounded by jumpTime and
    // maxJumpHeight, and only its motion is capped.
    jumpingTime -= std::max(dt, 0.0);
    px += direction * c.playerSpeedJumpingX * s;
    py -= c.playerSpeedJumpingY * s;
    jumpedHeight += c.playerSpeedJumpingY * s;
    // No speed gathers from gravity during the rise.
    if (auto world = world_.lock()) world->world().setLinearVelocity(playerBody, {0, 0});
    // The height is tested after the move, so the rise can pass maxJumpHeight by up to one motion
    // step. The value -1 sends the next frame into the running branch, where gravity is no longer
    // cancelled.
    if (jumpedHeight > c.maxJumpHeight) jumpingTime = -1;
  } else {
    // Refreshed only outside a rise, so during a jump it still holds the value from take-off. That
    // is why jump also checks jumpingTime.
    isOnGround = groundTest(globals().G_displayBottom, py, scrollY);
    if (runAnimation) runAnimation->show();
    if (drowningAnimation) drowningAnimation->hide();
    // The belt's speed is signed and adds to the robot's own. Running right at 300 on a belt of
    // -50 gives 250 units/s, and running left gives -350.
    px += (conveyorSpeed + direction * c.playerSpeedRunning) * s;
  }

  // Side wrap, whatever the branch: the two edges are one place.
  place(wrapRoomX(px), py);
}

void PlayerControl::update(double dy, double dt, bool paused) {
  if (!player) return;
  // Two times are kept apart: pill timers run down by the whole frame, while animation and
  // drowning drift get at most 100 ms of it.
  const double s = std::max(dt, 0.0) / 1000;
  const double motionS = std::min(s, kMaxMotionStepMs / 1000);
  // The camera shift is applied before anything is drawn, and also while paused, so the robot
  // stays in line with the scrolled floors.
  place(x(), y() + dy);

  // The paused flag does not stop the pill timers; it only holds back the run animation and the
  // overlays.
  if (poweredUpCounter > 0) {
    poweredUpCounter -= s;
    if (poweredUpCounter <= 0) poweredUp = false;
  }
  if (shieldedUpCounter > 0) {
    shieldedUpCounter -= s;
    if (shieldedUpCounter <= 0) {
      shielded = false;
      setShown(shieldImage, false);
    }
  }
  if (scubaUpedCounter > 0) {
    scubaUpedCounter -= s;
    if (scubaUpedCounter <= 0) {
      scubaUped = false;
      setShown(scubaImage, false);
    }
  }

  const double px = x(), py = y();
  if (!isDead) {
    if (drowningAnimation) drowningAnimation->hide();
    if (runAnimation) runAnimation->show();
    if (!paused) {
      if (runAnimation) runAnimation->update(motionS, px, py);
      if (shielded) placeAt(shieldImage, px, py);
      if (scubaUped) placeAt(scubaImage, px, py - kScubaAbove);
    }
    // The explosion frames follow the living robot and stop at its last place, so they need no
    // positioning when death begins.
    for (const auto& frame : explosionImages) placeAt(frame, px, py);
    return;
  }

  // Runs once per run, on the first update after a death that was not by water. Removing the body
  // ends further contacts, and the cleared id keeps later place calls from naming it.
  if (!isDead2 && !diedByWater) {
    isDead2 = true;
    if (auto world = world_.lock()) world->removeBody(playerBody);
    playerBody = {};
    if (runAnimation) {
      if (auto* view = group.get()) runAnimation->activateDeath(*view);
    }
    blownup = true;
    startExplosion();
  }
  // Hidden for either death; the explosion branch below shows it again, so only drowning leaves it
  // hidden.
  if (runAnimation) runAnimation->hide();
  if (diedByWater) {
    if (drowningAnimation) {
      drowningAnimation->show();
      drowningAnimation->update(motionS, px, py);
    }
    // The drift is equal on both axes: a 16 ms frame moves the robot 1.6 units right and 1.6 down.
    place(px + kDrownDrift * motionS, py + kDrownDrift * motionS);
  } else {
    if (runAnimation) runAnimation->show();
    if (blownup && runAnimation) runAnimation->updateDeath();
  }
}

void PlayerControl::startExplosion() {
  // Frame k shows from 90 (k - 1) ms to 90 k ms; the frames stay where they
  // were last placed.
  if (!group || !runtime_) return;
  // Seven frames of 90 ms make the explosion last 630 ms.
  playFrames(runtime_->timers(), explosionImages, kExplosionFrameMs, false);
}

void PlayerControl::toFront() {
  std::vector<engine::DisplayObject*> lifts;
  frontObjects(lifts);
  engine::DisplayObject::toFrontInOrder(lifts);
}

// Appends explosion frames first and the scuba overlay last, skipping handles whose object has
// gone, so the list holds no null pointers.
void PlayerControl::frontObjects(std::vector<engine::DisplayObject*>& lifts) const {
  for (const auto& frame : explosionImages) {
    if (auto* f = frame.get()) lifts.push_back(f);
  }
  if (runAnimation) runAnimation->frontObjects(lifts);
  if (drowningAnimation) drowningAnimation->frontObjects(lifts);
  if (auto* o = shieldImage.get()) lifts.push_back(o);
  if (auto* o = scubaImage.get()) lifts.push_back(o);
}

void PlayerControl::goLeft() {
  direction = -1;
  if (runAnimation) runAnimation->goLeft();
}

void PlayerControl::goRight() {
  direction = 1;
  if (runAnimation) runAnimation->goRight();
}

void PlayerControl::jump() {
  // A command during a rise or a fall is dropped, not remembered for the landing.
  if (jumpingTime > 0 || !isOnGround) return;
  jumpingTime = configuration().jumpTime;
  // Belt speed ends at take-off; otherwise the robot would be carried along again when the rise
  // ends and the running branch resumes.
  conveyorSpeed = 0;
  jumpedHeight = 0;
}

// The first cause of death stands: after an explosion, a later call for water returns false and
// leaves diedByWater alone. Callers use the result to play the sound once. The body stays in the
// world until update removes it.
bool PlayerControl::markDead(bool byWater) {
  if (isDead) return false;
  isDead = true;
  diedByWater = byWater;
  if (drowningAnimation) drowningAnimation->reset();
  return true;
}

void PlayerControl::die(bool byWater) { markDead(byWater); }

void PlayerControl::playerSuccess() {
  // Door contacts can repeat over several physics steps, so the fade is started by the first one
  // only.
  if (!success && !faded_) {
    faded_ = true;
    if (runAnimation && group && runtime_) runAnimation->fadeOut(runtime_->tweens());
  }
  success = true;
}

void PlayerControl::powerUpPowerPill() {
  poweredUp = true;
  // A second pill restarts the full duration; it does not add to what is left.
  poweredUpCounter = configuration().powerUpDuration;
  audioController().play(audioController().sounds.FX_enemy_vulnerable);
  if (dataControl_) dataControl_->powerpillCollected();
}

void PlayerControl::powerUpShieldPill() {
  shielded = true;
  shieldedUpCounter = configuration().powerUpShieldDuration;
  setShown(shieldImage, true);
}

void PlayerControl::powerUpScubaPill() {
  scubaUped = true;
  scubaUpedCounter = configuration().powerUpScubaDuration;
  setShown(scubaImage, true);
}

void PlayerControl::powerUpKeyPill() { ++keysCollected; }

// --- Contacts ---

void PlayerControl::onPreContact(engine::physics::PreCollision& contact) {
  const std::string& type = contact.otherCollType;
  if (type == "door") {
    // A closed door lets the robot through untouched.
    if (!canPassDoor()) contact.setEnabled(false);
  } else if ((type == "dangerouswall" || type == "enemy") && shielded) {
    contact.setEnabled(false);
  }
}

void PlayerControl::platformHit(const engine::physics::PostCollision& contact) {
  // Both places as the step left them.
  auto piece = contact.world.position(contact.other);
  auto self = contact.world.position(contact.self);
  if (!piece || !self) return;
  const Configuration& c = configuration();
  // A smaller y is higher on the screen. With a jumpTime of 500 ms the limit is 350 ms left, so
  // pieces overhead are ignored for the first 150 ms. Outside a jump, writing -1 has no effect,
  // since preUpdate and jump only ask whether the value is above 0.
  if (piece->y < self->y - c.playerHitHeadDiff && jumpingTime < c.jumpTime * kHeadRuleJumpShare) {
    jumpingTime = -1;
  }
}

void PlayerControl::onPostContact(const engine::physics::PostCollision& contact) {
  const std::string& type = contact.otherCollType;
  auto world = world_.lock();
  AudioController& audio = audioController();

  if (type == "conveyor") {
    auto belt = std::dynamic_pointer_cast<BeltSurface>(contact.otherOwner.lock());
    // A conveyor whose owner has gone or is not a BeltSurface acts as a still floor.
    conveyorSpeed = belt ? belt->speed() : 0;
    platformHit(contact);
  } else if (type == "movingfloor" || type == "staticfloor") {
    conveyorSpeed = 0;
    platformHit(contact);
  } else if (type == "wall") {
    auto wall = contact.world.position(contact.other);
    auto self = contact.world.position(contact.self);
    // The robot turns away from the wall's centre: at x 120 against a wall at 100 it goes right.
    // If either position is unknown it goes left.
    if (wall && self && self->x > wall->x) {
      goRight();
    } else {
      goLeft();
    }
  } else if (type == "dangerouswall") {
    if (markDead(false)) audio.play(audio.sounds.FX_Robot_CollisionWithElectricFieldAndExplosion);
  } else if (type == "enemy") {
    // A powered-up robot defeats the enemy and lives; otherwise the touch kills it.
    if (poweredUp) {
      // One enemy counts once, however many steps the touch lasts.
      if (std::find(defeatedEnemies_.begin(), defeatedEnemies_.end(), contact.other) !=
          defeatedEnemies_.end()) {
        return;
      }
      defeatedEnemies_.push_back(contact.other);
      if (auto enemy = std::dynamic_pointer_cast<FloorObject>(contact.otherOwner.lock())) {
        enemy->explodeObject();
      }
      const bool soundOn = soundSwitchOn();
      const auto channel =
          audio.playVol(audio.sounds.FX_Robot_CollisionExplosion, {}, kEnemyKillVolume);
      // The channel's volume is changed only when the switch is on and a channel was really given.
      if (soundOn && channel != engine::audio::kNoChannel) {
        audio.service().setVolume(channel, kEnemyKillChannelVolume);
      }
      // This count opens the door in the current run, while the call below reports the defeat to
      // the progress store.
      ++enemiesDefeated;
      if (dataControl_) dataControl_->addEnemyDefeated();
    } else if (markDead(false)) {
      audio.play(audio.sounds.FX_Robot_CollisionExplosion);
    }
  } else if (type == "coin" || type == "powerup" || type == "key") {
    // A pickup is taken while its body is there; removal is at once.
    if (!contact.world.isAlive(contact.other)) return;
    // The run's world removes the picture along with the body; without it only the body can be
    // taken out.
    if (world) {
      world->removeObjectWithBody(contact.other);
    } else {
      contact.world.removeBody(contact.other);
    }
    if (type == "coin") {
      audio.play(audio.sounds.a02_Gameplay_CollectBolt);
      coinCollected = true;
    } else if (type == "powerup") {
      powerUpPowerPill();
    } else {
      powerUpKeyPill();
    }
  } else if (type == "door") {
    if (canPassDoor()) playerSuccess();
  } else {
    // Touching a body of any other type also ends the belt's pull.
    conveyorSpeed = 0;
  }
}

PlayerControl& playerControl() {
  static PlayerControl robot;
  return robot;
}

}  // namespace game
