#include "scenes/scenarios/object_enemy.h"

#include <cmath>
#include <string>

#include "configuration.h"
#include "global.h"
#include "engine/scene/runtime.h"
#include "scenes/game/runWorld.h"
#include "scenes/scenarios/floor.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {
constexpr double kLeftDraw = 0.5;  // a draw above this starts an "E" to the left
}  // namespace

double ObjectEnemy::startSpeed(int direction, double draw) {
  const double speed = configuration().enemySpeed;
  if (direction == 1) return speed;
  if (direction == -1) return -speed;
  return draw > kLeftDraw ? -speed : speed;
}

std::shared_ptr<ObjectEnemy> ObjectEnemy::create(double x, double floorY, engine::Group& group,
                                                 const std::weak_ptr<RunWorld>& world, int direction) {
  std::shared_ptr<ObjectEnemy> e(new ObjectEnemy());
  e->world_ = world;
  e->enemyY = floorY - kAboveFloor;
  const double draw = direction == 0 ? gameRandom().uniform() : 0;
  e->enemySpeed = startSpeed(direction, draw);

  auto image = runImage("Game", "RGBA8888", "enemy_1", kImageWidth, kImageHeight);
  image->x = static_cast<float>(x);
  image->y = static_cast<float>(e->enemyY);
  image->name = "enemy";
  e->enemy = group.insert(std::move(image));
  auto copy = runImage("Game", "RGBA8888", "enemy_1", kImageWidth, kImageHeight);
  copy->x = static_cast<float>(x + kRowWidth);
  copy->y = static_cast<float>(e->enemyY);
  e->enemy2 = group.insert(std::move(copy));
  for (int k = 0; k < kExplosionFrames; ++k) {
    auto frame = runImage("Game", "RGBA8888", "explosion_anim_" + std::to_string(k + 1),
                          kExplosionWidth, kExplosionHeight);
    frame->x = static_cast<float>(x);
    frame->y = static_cast<float>(e->enemyY);
    frame->alpha = 0;
    e->explosionImages[k] = group.insert(std::move(frame));
  }
  e->walk(e->enemySpeed < 0 ? -1 : 1);

  if (auto runWorld = world.lock()) {
    engine::physics::BodyDef def;
    def.type = engine::physics::BodyType::Dynamic;
    def.shapes = {centredBox(kBodyWidth, kBodyHeight)};
    def.bounce = 0;
    def.fixedRotation = true;
    def.gravityScale = 0;
    def.collType = "enemy";
    def.owner = e;
    e->body_ = runWorld->addBody(e->enemy, def);
  }
  return e;
}

void ObjectEnemy::walk(int direction) {
  enemySpeed = direction * configuration().enemySpeed;
  const float facing = direction < 0 ? -1.0f : 1.0f;  // the image as drawn faces right
  for (const auto& image : {enemy, enemy2}) {
    if (auto* i = image.get()) i->xScale = facing;
  }
}

void ObjectEnemy::update(double dy, double dx, double dt, bool poweredUp) {
  const double s = dt / 1000;
  enemyY += dy;
  for (const auto& frame : explosionImages) {
    if (auto* f = frame.get()) f->y = static_cast<float>(enemyY);
  }
  if (auto* image = enemy.get()) {
    // x from where the last step left the body (a wall pushes it back out);
    // y from the scroll alone, so no touch can lift or sink it.
    const double x = wrapRoomX(image->x + dx + enemySpeed * s);
    placeRunObject(world_, enemy, body_, x, enemyY);
    if (auto world = world_.lock()) world->world().setLinearVelocity(body_, {0, 0});
    if (auto* copy = enemy2.get()) {
      copy->x = static_cast<float>(x > kRowWidth / 2 ? x - kRowWidth : x + kRowWidth);
      copy->y = static_cast<float>(enemyY);
    }
    for (const auto& frame : explosionImages) {
      if (auto* f = frame.get()) f->x = static_cast<float>(x);
    }
    engine::Color tint;  // white: untinted
    if (poweredUp) {
      const float v = static_cast<float>(kPaleRed * (std::sin(2 * totalTime) + 1) / 2);
      tint = engine::Color{1, v, v, 1};
    }
    tintRunImage(enemy, tint);
    tintRunImage(enemy2, tint);
  }
  totalTime += s;
}

void ObjectEnemy::onPreCollision(engine::physics::PreCollision& contact) {
  const std::string& other = contact.otherCollType;
  const auto self = contact.world.position(contact.self);
  const auto them = contact.world.position(contact.other);
  if (other == "wall" || other == "dangerouswall") {
    // Away from it, whichever step of the touch this is: one touch, one turn.
    if (self && them) walk(self->x < them->x ? -1 : 1);
    return;
  }
  if (other == "player") {
    // Also when the robot's side lets it through (a shielded robot).
    if (self && them) walk(them->x < self->x ? -1 : 1);
    return;
  }
  contact.setEnabled(false);
}

void ObjectEnemy::explodeObject() {
  if (!enemy) return;  // gone already
  exploded_ = true;
  // Asked while the enemy is still on the stage.
  engine::Runtime* runtime = engine::runtimeOf(*enemy.get());
  if (auto world = world_.lock()) world->removeBody(body_);
  body_ = {};
  for (const auto& image : {enemy, enemy2}) {
    if (auto* i = image.get()) {
      i->isVisible = false;
      i->removeSelf();
    }
  }
  // Frame k shows from 90 (k - 1) ms to 90 k ms where the enemy stood; the
  // seventh going out removes all seven. An enemy on no runtime's stage has
  // nothing to play on.
  if (!runtime) {
    for (const auto& frame : explosionImages) {
      if (auto* f = frame.get()) f->removeSelf();
    }
    return;
  }
  playFrames(runtime->timers(), explosionImages, kExplosionFrameMs, true);
}

}  // namespace game
