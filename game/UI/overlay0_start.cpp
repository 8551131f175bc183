#include "UI/overlay0_start.h"

#include <string>

#include "engine/scene/runtime.h"
#include "global.h"
#include "scripts/audioController.h"

namespace game {

namespace {

constexpr float kPanelWidth = 640;
constexpr float kPanelHeight = 520;
constexpr float kPanelY = 720;
constexpr float kButtonWidth = 300;
constexpr float kButtonHeight = 110;
constexpr double kHideFadeMs = 100;
// How far the panel slides off when the run starts.
constexpr float kPanelSlideDistance = 1400;

class Overlay0Start final : public engine::Scene {
 public:
  void create(const engine::SceneParams& params) override {
    if (const auto* p = params.as<StartOverlayParams>()) params_ = *p;
    const Globals& g = globals();

    // Swallows every touch so nothing reaches the paused run below.
    G_makeAlphaLayerBlocker(view());

    auto panelGroup = view().emplace<engine::Group>();
    panel_ = panelGroup;
    auto panel = panelGroup->emplace<engine::Rect>(kPanelWidth, kPanelHeight);
    panel->x = static_cast<float>(g.G_screenWidth / 2);
    panel->y = kPanelY;
    panel->fill = engine::Color::rgb255(52, 56, 66);
    panel->stroke = engine::Color::rgb255(200, 160, 60);
    panel->strokeWidth = 6;

    auto title = panelGroup->emplace<engine::Text>(
        "LEVEL " + std::to_string(params_.levelId + 1),
        engine::TextStyle{globals().fonts.defaultFont, 60, engine::TextAlign::Center});
    title->x = static_cast<float>(g.G_screenWidth / 2);
    title->y = kPanelY - 140;

    auto button = panelGroup->emplace<engine::Rect>(kButtonWidth, kButtonHeight);
    button->x = kStartPlayButtonX;
    button->y = kStartPlayButtonY;
    button->fill = engine::Color::rgb255(70, 170, 80);
    button->name = "Button_START";
    button_ = button;
    auto label = panelGroup->emplace<engine::Text>(
        "PLAY", engine::TextStyle{globals().fonts.defaultFont, 54, engine::TextAlign::Center});
    label->x = kStartPlayButtonX;
    label->y = kStartPlayButtonY;

    engine::Ref<engine::Group> viewRef = viewRef_ = this->viewRef();
    Overlay0Start* self = this;
    button->onTap = [viewRef, self](const engine::TapEvent&) {
      if (!viewRef) return true;  // the overlay is gone
      self->onPlay();
      return true;
    };
  }

 private:
  void onPlay() {
    if (pressed_) return;  // Play works once
    pressed_ = true;
    auto& rt = runtime();
    if (button_) rt.tweens().to(button_, {.alpha = 0.0f, .time = kStartButtonFadeMs});
    audioController().play(audioController().sounds.a04_Panel1_OpeningAndSeparate);
    engine::Ref<engine::Group> viewRef = viewRef_;
    Overlay0Start* self = this;
    rt.timers().performWithDelay(
        kStartButtonFadeMs,
        [viewRef, self](const engine::TimerEvent&) {
          if (!viewRef) return;
          self->slideAway();
        },
        1, owner());
  }

  void slideAway() {
    auto& rt = runtime();
    if (panel_) rt.tweens().to(panel_, {.y = -kPanelSlideDistance, .time = kStartPanelSlideMs});
    engine::Ref<engine::Group> viewRef = viewRef_;
    Overlay0Start* self = this;
    rt.timers().performWithDelay(
        kStartPanelSlideMs,
        [viewRef, self](const engine::TimerEvent&) {
          if (!viewRef) return;
          self->handOver();
        },
        1, owner());
  }

  void handOver() {
    // Scene changes are queued, so the overlay outlives the callback.
    if (params_.callback) params_.callback();
    composer().hideOverlay("fade", kHideFadeMs);
    audioController().Background1Play(true);
  }

  StartOverlayParams params_;
  engine::Ref<engine::Group> viewRef_;
  engine::Ref<engine::Group> panel_;
  engine::Ref<engine::Rect> button_;
  bool pressed_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeOverlay0Start() { return std::make_unique<Overlay0Start>(); }

}  // namespace game
