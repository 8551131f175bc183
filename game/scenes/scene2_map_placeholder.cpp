// A stand-in for the level map ("scenes.scene2_map") until the map hub is
// built: the game scene's way back lands here. It behaves as the map does at
// both ends of a run - on appearing it removes every hidden scene (the game
// scene goes) and applies the sound switches, and it reloads the progress
// store - and offers one door: a tap on it takes a life and plays level 0.
// With no lives left the door does nothing.
//
// Depends on the scene manager, dataControl, audioController, scene1_main.
// Main thread only.
#include <memory>

#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/scene1_main.h"
#include "scripts/audioController.h"

namespace game {

namespace {

constexpr float kDoorX = 384;
constexpr float kDoorY = 900;
constexpr float kDoorWidth = 220;
constexpr float kDoorHeight = 300;

class Scene2MapPlaceholder final : public engine::Scene {
 public:
  void create(const engine::SceneParams&) override {
    const Globals& g = globals();
    auto back = view().emplace<engine::Rect>(static_cast<float>(g.G_screenWidth),
                                             static_cast<float>(g.G_displayHeight + 400));
    back->x = static_cast<float>(g.G_screenWidth / 2);
    back->y = static_cast<float>(kCanvasMidY);
    back->fill = engine::Color::rgb255(28, 30, 44);
    auto door = view().emplace<engine::Rect>(kDoorWidth, kDoorHeight);
    door->x = kDoorX;
    door->y = kDoorY;
    door->fill = engine::Color::rgb255(120, 90, 50);
    door->name = "door0";
    auto label = view().emplace<engine::Text>(
        "1", engine::TextStyle{g.fonts.defaultFont, 80, engine::TextAlign::Center});
    label->x = kDoorX;
    label->y = kDoorY;
    engine::Ref<engine::Group> viewRef = this->viewRef();
    Scene2MapPlaceholder* self = this;
    door->onTap = [viewRef, self](const engine::TapEvent&) {
      if (viewRef) self->enterLevel(0);
      return true;
    };
    dataControl().resetDataControl(this->viewRef());
  }

  void show(engine::ScenePhase phase, const engine::SceneParams&) override {
    if (phase != engine::ScenePhase::Did) return;
    composer().removeHidden();
    audioController().updateVolume();
  }

 private:
  void enterLevel(int levelId) {
    if (entering_ || dataControl().getNumberOfLives() <= 0) return;
    entering_ = true;
    dataControl().increaseLives(-1);
    composer().gotoScene(kScene1MainName, {.params = GameSceneParams{levelId}});
  }
  bool entering_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeScene2MapPlaceholder() {
  return std::make_unique<Scene2MapPlaceholder>();
}

}  // namespace game
