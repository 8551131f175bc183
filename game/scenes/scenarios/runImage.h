// runImage: the images of a run's pieces, cut from the atlas by family,
// pixel format and frame name at a size in canvas units.
//
// A frame the atlas does not hold (a page that failed to load, an asset
// build that is behind) still gives a display object of the asked size: a
// rectangle painted clear (unseen whatever alpha or visibility its user
// gives it), logged once per frame name, so that placement,
// bodies and draw order stay as designed and nothing downstream meets a
// null image.
//
// It also holds the two moves of a run object that may carry a body: the
// body and the object go together while the run's world links them, and the
// object alone moves when it has no body (or its world has gone). The world
// is the one the game scene handed down, held weakly.
//
// Depends on spriteSheetController and the run's world. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"

namespace engine {
class Timers;
}

namespace game {

class RunWorld;

// A new, detached object centred on its anchor; the caller places it and
// inserts it into a group.
std::unique_ptr<engine::DisplayObject> runImage(std::string_view family, std::string_view format,
                                                std::string_view frameName, float width,
                                                float height);

// A box `width` x `height` units centred on the body's origin.
inline engine::physics::BoxShape centredBox(float width, float height) {
  engine::physics::BoxShape box;
  box.width = width;
  box.height = height;
  return box;
}

// What a run piece's static body is made of: a box `width` x `height`
// units whose centre lies `offset` from the object's anchor, with no
// bounce (every run body has none).
struct StaticBoxDef {
  float width = 0, height = 0;
  engine::physics::Vec offset;
  std::string collType;  // "" = untagged
  std::weak_ptr<engine::physics::BodyOwner> owner;
  bool isSensor = false;
};
// Gives `object` that body in `world`, placed at the object and turned by
// its rotation; nothing (an invalid id) when the world has gone or was never
// given.
engine::physics::BodyId addStaticBox(const std::weak_ptr<RunWorld>& world,
                                     const engine::Ref<engine::DisplayObject>& object, StaticBoxDef def);

// Shows `frames` one after another, frame k (from 0) from frameMs x k to
// frameMs x (k + 1) from now, the first at once; each is hidden (alpha 0)
// again after its turn. With `removeAfter` the last one going out removes
// them all. The timers are keyed by the frames, so they die with the view.
void playFrames(engine::Timers& timers, std::span<const engine::Ref<engine::DisplayObject>> frames,
                double frameMs, bool removeAfter);

// Tints an atlas image (white draws it as it is); a stand-in for a missing
// frame stays clear.
void tintRunImage(const engine::Ref<engine::DisplayObject>& object, engine::Color colour);

// Moves `object` (and `body`, when alive in `world`) by dx, dy units.
void moveRunObject(const std::weak_ptr<RunWorld>& world, const engine::Ref<engine::DisplayObject>& object,
                   engine::physics::BodyId body, double dx, double dy);
// Puts `object` (and `body`, when alive in `world`) at x, y.
void placeRunObject(const std::weak_ptr<RunWorld>& world, const engine::Ref<engine::DisplayObject>& object,
                    engine::physics::BodyId body, double x, double y);

}  // namespace game
