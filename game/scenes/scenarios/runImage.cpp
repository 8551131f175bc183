/*
 * Makes the pictures of run pieces, gives them static bodies, plays them as timed frames and moves
 * picture and body as one. An image belongs to the caller until it goes into a group; the frame,
 * tint and move functions then reach it through a Ref and test it before use, as it may be removed
 * between frames. The world is locked anew for each call that needs it, so once it has gone only
 * the pictures still move.
 */
#include "scenes/scenarios/runImage.h"

#include <set>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/timers.h"
#include "scenes/game/runWorld.h"
#include "scripts/spriteSheetController.h"

namespace game {

std::unique_ptr<engine::DisplayObject> runImage(std::string_view family, std::string_view format,
                                                std::string_view frameName, float width,
                                                float height) {
  if (auto image =
          spriteSheetController().getImageFromSpriteSheet(family, format, frameName, width, height)) {
    return image;
  }
  // Only the first miss of a frame is worth a line; a level asks for the
  // same pipe frames hundreds of times.
  static std::set<std::string, std::less<>> reported;
  // The size is not part of the key, so one missing frame asked for at two sizes is logged once.
  const std::string key = std::string(family) + "/" + std::string(format) + "/" + std::string(frameName);
  if (reported.insert(key).second) {
    engine::log::print("runImage: no atlas frame " + key + ", drawing nothing in its place");
  }
  // Clear paint rather than alpha 0: the caller's own show and hide (alpha,
  // visibility) must not make the stand-in appear.
  auto stand_in = std::make_unique<engine::Rect>(width, height);
  stand_in->fill = engine::Color{0, 0, 0, 0};
  return stand_in;
}

engine::physics::BodyId addStaticBox(const std::weak_ptr<RunWorld>& runWorld,
                                     const engine::Ref<engine::DisplayObject>& object, StaticBoxDef box) {
  auto world = runWorld.lock();
  if (!world) return {};
  engine::physics::BodyDef def;
  def.type = engine::physics::BodyType::Static;
  engine::physics::BoxShape shape = centredBox(box.width, box.height);
  shape.offset = box.offset;
  def.shapes = {shape};
  def.bounce = 0;
  def.isSensor = box.isSensor;
  def.collType = std::move(box.collType);
  def.owner = std::move(box.owner);
  return world->addBody(object, def);
}

void playFrames(engine::Timers& timers, std::span<const engine::Ref<engine::DisplayObject>> frames,
                double frameMs, bool removeAfter) {
  // The timers fire after this call has returned, when the caller's span may no longer be valid,
  // so they hold their own copy of the list.
  const std::vector<engine::Ref<engine::DisplayObject>> all(frames.begin(), frames.end());
  for (std::size_t k = 0; k < all.size(); ++k) {
    const engine::Ref<engine::DisplayObject> frame = all[k];
    auto* f = frame.get();
    // An empty entry keeps its time slot: later frames are still timed by their index.
    if (!f) continue;
    if (k == 0) {
      f->alpha = 1;
    } else {
      timers.performWithDelay(
          frameMs * static_cast<double>(k),
          [frame](const engine::TimerEvent&) {
            if (auto* shown = frame.get()) shown->alpha = 1;
          },
          1, engine::Owner(frame));
    }
    const bool last = k + 1 == all.size();
    // With three frames of 100 ms, frame 0 hides at 100 as frame 1 shows, and frame 2 hides at
    // 300.
    timers.performWithDelay(
        frameMs * static_cast<double>(k + 1),
        [frame, all, last, removeAfter](const engine::TimerEvent&) {
          if (auto* shown = frame.get()) shown->alpha = 0;
          if (!last || !removeAfter) return;
          for (const auto& each : all) {
            if (auto* gone = each.get()) gone->removeSelf();
          }
        },
        1, engine::Owner(frame));
  }
}

void tintRunImage(const engine::Ref<engine::DisplayObject>& object, engine::Color colour) {
  if (auto* image = dynamic_cast<engine::Image*>(object.get())) image->fill = colour;
}

void moveRunObject(const std::weak_ptr<RunWorld>& world, const engine::Ref<engine::DisplayObject>& object,
                   engine::physics::BodyId body, double dx, double dy) {
  auto* o = object.get();
  // The step is taken from the object's own position, so without an object the body stays put too.
  if (!o) return;
  placeRunObject(world, object, body, o->x + dx, o->y + dy);
}

void placeRunObject(const std::weak_ptr<RunWorld>& runWorld, const engine::Ref<engine::DisplayObject>& object,
                    engine::physics::BodyId body, double x, double y) {
  auto world = runWorld.lock();
  if (world && world->world().isAlive(body)) {
    // Moves the object too while the world links them.
    world->setPosition(body, static_cast<float>(x), static_cast<float>(y));
  }
  // Set directly as well, for an object with no live body; for a linked one these are the same
  // values again.
  if (auto* o = object.get()) {
    o->x = static_cast<float>(x);
    o->y = static_cast<float>(y);
  }
}

}  // namespace game
