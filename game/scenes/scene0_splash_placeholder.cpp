// A stand-in for the boot splash ("scenes.scene0_splash") until the real one
// is built: it shows the cover picture over the visible band, so a started
// game shows something, and unloads the "Splash" atlas when it is left.
// It does none of the splash's other work (account, sounds, install id,
// hand-over to the map).
//
// Depends on the scene manager, spriteSheetController, global. Main thread
// only.
#include <memory>

#include "engine/scene/runtime.h"
#include "game/global.h"
#include "game/main.h"
#include "game/scripts/spriteSheetController.h"

namespace game {
namespace {

// The cover frame's size in canvas units (the base page is one frame).
constexpr float kCoverWidth = 768;
constexpr float kCoverHeight = 1024;

class Scene0SplashPlaceholder final : public engine::Scene {
 public:
  void create(const engine::SceneParams&) override {
    SpriteSheetController& sheets = spriteSheetController();
    sheets.loadBothSpriteSheets("Splash");
    sheets.loadBothSpriteSheets("Main");
    const Globals& g = globals();
    // Scaled evenly so that the cover fills the visible band's height.
    const float scale = static_cast<float>((g.G_screenHeight - 2 * g.G_displayTop) / kCoverHeight);
    auto cover = sheets.getImageFromSpriteSheet("Splash", "RGB888", "vantorel_00_Cover",
                                                kCoverWidth, kCoverHeight);
    if (!cover) return;
    cover->x = static_cast<float>(g.G_screenWidth / 2);
    cover->y = static_cast<float>(g.G_screenHeight / 2);
    cover->xScale = scale;
    cover->yScale = scale;
    cover->name = "cover";
    view().insert(std::move(cover));
  }

  void hide(engine::ScenePhase phase) override {
    if (phase == engine::ScenePhase::Did) spriteSheetController().unloadBothSpriteSheets("Splash");
  }

  void destroy() override { spriteSheetController().unloadBothSpriteSheets("Splash"); }
};

}  // namespace

std::unique_ptr<engine::Scene> makeScene0SplashPlaceholder() {
  return std::make_unique<Scene0SplashPlaceholder>();
}

}  // namespace game
