#include "UI/overlay0_start.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/http/client.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scripts/audioController.h"
#include "scripts/parse.h"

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
// The best-time rows, between the title and the button.
constexpr float kBestTimesTop = 640;
constexpr float kBestTimeRowHeight = 32;
constexpr float kBestTimeFontSize = 26;
constexpr float kBestTimeNameX = 150;
constexpr float kBestTimeTimeX = 618;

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

    dataControl().getHighScores(
        params_.levelId,
        [viewRef, self](const std::vector<LeaderboardEntry>& list) {
          if (viewRef) self->showBestTimes(list);
        },
        bestTimesOwner_.token());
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

  // One row per entry, fastest first, in the panel (so it slides with it).
  void showBestTimes(const std::vector<LeaderboardEntry>& list) {
    if (!panel_) return;
    const std::string& font = globals().fonts.defaultFont;
    const int rows = std::min<int>(static_cast<int>(list.size()), kStartBestTimeRows);
    for (int i = 0; i < rows; ++i) {
      const LeaderboardEntry& entry = list[static_cast<std::size_t>(i)];
      const float y = kBestTimesTop + kBestTimeRowHeight * static_cast<float>(i);
      auto name = panel_->emplace<engine::Text>(
          std::to_string(i + 1) + ". " + entry.username.value_or(kStartUnnamedEntry),
          engine::TextStyle{font, kBestTimeFontSize, engine::TextAlign::Left});
      name->anchorX = 0;
      name->x = kBestTimeNameX;
      name->y = y;
      name->name = "bestTimeName" + std::to_string(i);
      auto time = panel_->emplace<engine::Text>(
          numberText(entry.levelTime), engine::TextStyle{font, kBestTimeFontSize, engine::TextAlign::Right});
      time->anchorX = 1;
      time->x = kBestTimeTimeX;
      time->y = y;
      time->name = "bestTime" + std::to_string(i);
    }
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
  // Drops the best-times reply once the overlay is gone.
  engine::http::Owner bestTimesOwner_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeOverlay0Start() { return std::make_unique<Overlay0Start>(); }

}  // namespace game
