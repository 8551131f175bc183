#include "scenes/game/backgroundControl.h"

#include <memory>

#include "global.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

struct TileSpec {
  const char* frame;
  float height;
  float y;
};
constexpr std::array<TileSpec, 4> kTiles = {{
    {"bk_1_1", 1024, 512},
    {"bk_1_2", 338, 1193},
    {"bk_1_1", 1024, 1874},
    {"bk_1_2", 338, 2555},
}};
constexpr float kTileX = 384;
constexpr float kTileWidth = 768;

}  // namespace

void BackgroundControl::resetBackgrounds(const engine::Ref<engine::Group>& view) {
  if (!view) return;
  for (std::size_t i = 0; i < kTiles.size(); ++i) {
    const TileSpec& t = kTiles[i];
    std::unique_ptr<engine::DisplayObject> tile =
        spriteSheetController().getImageFromSpriteSheet("Game", "RGB888", t.frame, kTileWidth,
                                                        t.height);
    if (!tile) {
      auto rect = std::make_unique<engine::Rect>(kTileWidth, t.height);
      rect->fill = engine::Color::rgb255(60, 60, 70);
      tile = std::move(rect);
    }
    tile->x = kTileX;
    tile->y = t.y;
    tile->name = "bg" + std::to_string(i + 1);
    tiles[i] = view->insert(std::move(tile));
  }
}

void BackgroundControl::update(double dy, double /*dt*/) {
  const double canvasHeight = globals().G_screenHeight;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    auto* tile = tiles[i].get();
    if (!tile) continue;
    const double h = kTiles[i].height;
    double y = tile->y + dy;
    if (y > canvasHeight + h / 2) {
      y -= kPeriod;
    } else if (y < -h / 2) {
      y += kPeriod;
    }
    tile->y = static_cast<float>(y);
  }
}

BackgroundControl& backgroundControl() {
  static BackgroundControl background;
  return background;
}

}  // namespace game
