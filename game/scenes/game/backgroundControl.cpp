#include "scenes/game/backgroundControl.h"

#include <memory>
#include <string>

#include "global.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {

constexpr const char* kFamily = "Game";

// Wall tiles: opaque, all at x 384, top to bottom at reset.
struct TileSpec {
  const char* frame;
  double y;
};
constexpr std::array<TileSpec, 4> kTiles = {{
    {"bk_1_1", 512},
    {"bk_1_2", 1193},
    {"bk_1_1", 1874},
    {"bk_1_2", 2555},
}};
constexpr float kTileX = 384;
constexpr float kTileWidth = 768;

// The warning light: both images always at one place.
constexpr const char* kLightOffFrame = "Warning_light_off";
constexpr const char* kLightOnFrame = "Warning_light_on";
constexpr float kLightSize = 665;
constexpr float kLightX = 710;
constexpr float kLightY = 471;
// The light leaves 400 beyond either canvas edge and comes back 1862 units
// (1024 + 338 + 500) further on.
constexpr double kLightMargin = 400;
constexpr double kLightJump = 1862;

// The eight cogs in creation order (5, 4, 3, 2, 1, 8, 7, 6): the shadows
// stack in this order. y is given as a base place plus a number of canvas
// heights above it.
struct CogPlace {
  int number;  // 1..8
  int type;
  double x;
  double y;
  int heightsAbove;
};
constexpr std::array<CogPlace, 8> kCogs = {{
    {5, 3, 218, 1068, 1},
    {4, 1, 84, 450, 1},
    {3, 3, 218, 1068, 0},
    {2, 2, 661, 890, 0},
    {1, 1, 84, 450, 0},
    {8, 3, 550, 1068, 2},
    {7, 2, 107, 890, 2},
    {6, 1, 684, 450, 2},
}};

// A y past `high` goes `jump` back up, one past `low` (the other way) goes
// `jump` down; anything between stays.
double wrapped(double y, double low, double high, double jump) {
  if (y > high) return y - jump;
  if (y < low) return y + jump;
  return y;
}

}  // namespace

void BackgroundControl::removePieces() {
  for (auto& tile : tiles) {
    if (auto* t = tile.get()) t->removeSelf();
    tile = {};
  }
  for (auto* light : {lightoff.get(), lighton.get()}) {
    if (light) light->removeSelf();
  }
  lightoff = {};
  lighton = {};
  for (BackgroundCog& cog : cogs) {
    if (auto* o = cog.cogImage1.get()) o->removeSelf();
    if (auto* o = cog.cogImage2.get()) o->removeSelf();
  }
  cogs.clear();
}

void BackgroundControl::resetBackgrounds(const engine::Ref<engine::Group>& view) {
  removePieces();
  lightCounter = 0;
  auto* group = view.get();
  if (!group) return;
  const double h = globals().G_screenHeight;

  // 1. to 3. Tiles and lights, inserted in that order, at their places.
  for (std::size_t i = 0; i < kTiles.size(); ++i) {
    auto tile = runImage(kFamily, "RGB888", kTiles[i].frame, kTileWidth,
                         static_cast<float>(kTileHeights[i]));
    tile->x = kTileX;
    tile->y = static_cast<float>(kTiles[i].y);
    tile->name = "bg" + std::to_string(i + 1);
    tiles[i] = group->insert(std::move(tile));
  }
  auto off = runImage(kFamily, "RGBA8888", kLightOffFrame, kLightSize, kLightSize);
  auto on = runImage(kFamily, "RGBA8888", kLightOnFrame, kLightSize, kLightSize);
  for (auto* light : {off.get(), on.get()}) {
    light->x = kLightX;
    light->y = kLightY;
  }
  off->name = "lightoff";
  on->name = "lighton";
  on->isVisible = false;
  lightoff = group->insert(std::move(off));
  lighton = group->insert(std::move(on));

  // 4. The cogs, in creation order; each puts its shadow, then itself, on
  //    top. cogs[n - 1] is cog n.
  cogs.assign(kCogs.size(), BackgroundCog{});
  for (const CogPlace& cog : kCogs) {
    cogs[static_cast<std::size_t>(cog.number - 1)] =
        BackgroundCog::make(cog.x, cog.y - cog.heightsAbove * h, *group, cog.type);
  }

  // 5. The cogs over every shadow.
  toFront();
}

void BackgroundControl::update(double dy, double dt) {
  const double canvasHeight = globals().G_screenHeight;
  const double s = dt / 1000.0;

  // 1. Each tile in turn: a tile wholly past one end of the canvas goes a
  //    wall's period on, to just beyond the tile at the other end.
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    auto* tile = tiles[i].get();
    if (!tile) continue;
    const double half = kTileHeights[i] / 2;
    tile->y = static_cast<float>(wrapped(tile->y + dy, -half, canvasHeight + half, kPeriod));
  }

  // 2. and 3.
  lightCounter += s;
  for (BackgroundCog& cog : cogs) cog.update(dy, 0, s);

  // 4. The light moves with the wall; the lit image leads, the dark one
  //    takes its place.
  auto* on = lighton.get();
  auto* off = lightoff.get();
  if (on && off) {
    on->y = static_cast<float>(
        wrapped(on->y + dy, -kLightMargin, canvasHeight + kLightMargin, kLightJump));
    off->y = on->y;

    // 5. Blink; the frame that clears the counter leaves both as they are.
    if (lightCounter < kLightDarkUntil) {
      off->isVisible = true;
      on->isVisible = false;
    } else if (lightCounter < kLightLitUntil) {
      off->isVisible = false;
      on->isVisible = true;
    } else {
      lightCounter = 0;
    }
  } else if (lightCounter >= kLightLitUntil) {
    lightCounter = 0;
  }
}

void BackgroundControl::toFront() {
  for (BackgroundCog& cog : cogs) cog.toFront();
}

BackgroundControl& backgroundControl() {
  static BackgroundControl background;
  return background;
}

}  // namespace game
