#include "UI/overlay1_death.h"

#include <string>

#include "engine/device/analytics.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "main.h"
#include "scenes/game/achievements.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/waterControl.h"
#include "scripts/audioController.h"
#include "scripts/parse.h"

namespace game {

namespace {

constexpr float kPanelWidth = 640;
constexpr float kPanelHeight = 560;
constexpr float kPanelY = 760;
constexpr float kButtonWidth = 240;
constexpr float kButtonHeight = 100;

class Overlay1Death final : public engine::Scene {
 public:
  void create(const engine::SceneParams& params) override {
    if (const auto* p = params.as<DeathOverlayParams>()) params_ = *p;
    const Globals& g = globals();

    // Swallows every touch so nothing reaches the paused run below.
    G_makeAlphaLayerBlocker(view());

    auto panel = view().emplace<engine::Rect>(kPanelWidth, kPanelHeight);
    panel->x = static_cast<float>(g.G_screenWidth / 2);
    panel->y = kPanelY;
    panel->fill = engine::Color::rgb255(52, 56, 66);
    panel->stroke = engine::Color::rgb255(200, 160, 60);
    panel->strokeWidth = 6;

    std::string headline = params_.isSuccess ? "LEVEL COMPLETE" : "ROBOT LOST";
    auto title = view().emplace<engine::Text>(
        headline, engine::TextStyle{g.fonts.defaultFont, 56, engine::TextAlign::Center});
    title->x = static_cast<float>(g.G_screenWidth / 2);
    title->y = kPanelY - 180;

    auto score = view().emplace<engine::Text>(
        numberText(truncateToHundredths(dataControl().lastScore)),
        engine::TextStyle{g.fonts.defaultFont, 48, engine::TextAlign::Center});
    score->x = static_cast<float>(g.G_screenWidth / 2);
    score->y = kPanelY - 80;
  }

  void show(engine::ScenePhase phase, const engine::SceneParams&) override {
    if (phase == engine::ScenePhase::Will) {
      audioController().Background1Play(false);
      return;
    }
    engine::Ref<engine::Group> viewRef = this->viewRef();
    Overlay1Death* self = this;
    runtime().timers().performWithDelay(
        kDeathPanelCloseMs,
        [viewRef, self](const engine::TimerEvent&) {
          if (viewRef) self->endOfLevel();
        },
        1, owner());
  }

 private:
  void endOfLevel() {
    AudioController& audio = audioController();
    audio.stopAllSFX();
    audio.ElectricStop();
    if (auto* analytics = app().analytics) {
      analytics->designEvent("game:level" + std::to_string(params_.levelId) +
                                 (params_.isSuccess ? ":won" : ":lost"),
                             1);
    }
    // The achievement check sees this run's totals before endLevel closes it.
    DataControl& store = dataControl();
    achievements().checkAfterLevelComplete(store.lastScore, 0, store.collectedCoins, store.enemiesDefeated,
                                           store.timeTaken);
    store.endLevel();
    // The water's display objects go with the game scene; only its switch
    // is turned off here.
    waterControl().resetWater(viewRef());
    addButtons();
  }

  void addButtons() {
    const bool playAgain = !params_.isSuccess && dataControl().getNumberOfLives() > 0;
    addButton(kDeathMapButtonX, params_.isSuccess ? "CONTINUE" : "MAP", "Button_MAP", false);
    if (playAgain) addButton(kDeathPlayAgainButtonX, "PLAY AGAIN", "Button_PLAYAGAIN", true);
  }

  void addButton(float x, const std::string& label, const std::string& name, bool again) {
    auto button = view().emplace<engine::Rect>(kButtonWidth, kButtonHeight);
    button->x = x;
    button->y = kDeathButtonY;
    button->fill = again ? engine::Color::rgb255(70, 170, 80) : engine::Color::rgb255(200, 140, 40);
    button->name = name;
    auto text = view().emplace<engine::Text>(
        label, engine::TextStyle{globals().fonts.defaultFont, 36, engine::TextAlign::Center});
    text->x = x;
    text->y = kDeathButtonY;
    engine::Ref<engine::Group> viewRef = this->viewRef();
    Overlay1Death* self = this;
    button->onTap = [viewRef, self, again](const engine::TapEvent&) {
      if (viewRef) self->choose(again);
      return true;
    };
  }

  void choose(bool again) {
    if (chosen_) return;  // one way on per run
    chosen_ = true;
    if (again) dataControl().increaseLives(-1);
    audioController().play(audioController().sounds.a04_Panel1_OpeningAndSeparate);
    engine::Ref<engine::Group> viewRef = this->viewRef();
    Overlay1Death* self = this;
    runtime().timers().performWithDelay(
        kDeathPanelSlideMs,
        [viewRef, self, again](const engine::TimerEvent&) {
          if (!viewRef) return;
          auto callback = again ? self->params_.callbackReset : self->params_.goToMap;
          if (callback) callback();
        },
        1, owner());
  }

  DeathOverlayParams params_;
  bool chosen_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeOverlay1Death() { return std::make_unique<Overlay1Death>(); }

}  // namespace game
