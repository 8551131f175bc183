#include "scenes/scene3_restart.h"

#include "scenes/scene1_main.h"

namespace game {

namespace {

class Scene3Restart final : public engine::Scene {
 public:
  void create(const engine::SceneParams& params) override {
    if (const auto* p = params.as<RestartSceneParams>()) levelId_ = p->levelId;
    makeClosedGates(view());
  }

  void show(engine::ScenePhase phase, const engine::SceneParams&) override {
    if (phase != engine::ScenePhase::Did) return;
    // Both requests are queued in this order: the old game scene is gone
    // before the new one is made.
    composer().removeHidden();
    composer().gotoScene(kScene1MainName, {.params = GameSceneParams{levelId_}});
  }

 private:
  int levelId_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeScene3Restart() { return std::make_unique<Scene3Restart>(); }

}  // namespace game
