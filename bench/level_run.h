// One run of a level for the benchmarks, played as a person plays it: the
// game scene is entered, Play is pressed on the start overlay, a pilot taps
// its way up to the door (level 0's by default, tests/support/level0_pilot.h;
// the test tree's levels fly runtest::Pilot, tests/support/run_pilot.h) and
// the run goes on until the end overlay shows.
//
// Set-up is the program's as start-up leaves it before a level: a temporary
// documents folder with a fresh store (of a player past the tutorial) and
// progress state, a seeded random
// source, the program's services over the runtime (silent audio, atlas
// loader, offline backend), the display globals of the device, "Main"
// loaded and the run's scenes registered. Nothing of it survives the object.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>  // getpid: one temp folder per process

#include "UI/overlay0_start.h"
#include "UI/overlay1_death.h"
#include "config.h"
#include "configuration.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/waterControl.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/map/level_placements.h"
#include "scenes/scene1_main.h"
#include "scripts/localStorage.h"
#include "scripts/spriteSheetController.h"
#include "support/fresh_player.h"
#include "support/level0_pilot.h"
#include "support/services.h"

namespace bench {

// The desktop the game's window is sized for in the benchmarks (a common
// 1920 x 1080 screen; engine::defaultWindowSize gives the window).
inline constexpr int kDesktopWidth = 1920;
inline constexpr int kDesktopHeight = 1080;

struct WindowSize {
  int width = 0, height = 0;
};
inline WindowSize gameWindowSize() {
  WindowSize size;
  engine::defaultWindowSize(game::config::content(), kDesktopWidth, kDesktopHeight, &size.width, &size.height);
  return size;
}

class LevelRun {
 public:
  using FrameHook = std::function<void(const engine::Runtime&)>;
  // Whether to tap the play field before the next frame.
  using TapRule = std::function<bool()>;

  // `makeRuntime` is handed the clock the runtime must run on. `levelsDir`
  // empty: the game's own levels.
  explicit LevelRun(const std::function<std::unique_ptr<engine::Runtime>(const engine::Clock&)>& makeRuntime,
                    int level = 0, const std::string& levelsDir = {}, TapRule tapRule = {})
      : level_(level), tapRule_(tapRule ? std::move(tapRule) : level0Pilot()), docs_(std::filesystem::temp_directory_path() /
              ("vantorel_bench_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++))) {
    std::filesystem::create_directories(docs_);
    engine::log::setEnabled(false);
    testsupport::freshPlayerPastTutorial(docs_.string(), 1);
    game::setLevelsDir(levelsDir);
    runtime_ = makeRuntime(clock_);
    if (!runtime_) return;
    services_ = std::make_unique<testsupport::ProgramServices>(*runtime_, clock_);
    const engine::DisplayMetrics m = runtime_->metrics();
    game::setGlobals(game::computeDisplayGlobals(m.pixelWidth, m.pixelHeight));
    game::spriteSheetController().loadBothSpriteSheets("Main");
    game::registerRunScenes(runtime_->scenes());
  }
  ~LevelRun() {
    if (runtime_) runtime_->scenes().removeAll();
    game::resetProgramModules();
    services_.reset();
    runtime_.reset();
    game::resetLocalStorage();
    game::setLevelsDir("");
    engine::paths::setDocumentsDir("");
    std::error_code ec;
    std::filesystem::remove_all(docs_, ec);
  }
  LevelRun(const LevelRun&) = delete;
  LevelRun& operator=(const LevelRun&) = delete;

  bool ok() const { return runtime_ != nullptr; }
  engine::Runtime& runtime() { return *runtime_; }

  // Enters the game scene and steps to the start overlay, presses Play and
  // steps until the run has started. `hook` sees every frame from the one
  // that enters the scene. False when the run did not start.
  bool enterAndPlay(const FrameHook& hook = {}) {
    runtime_->scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{level_}});
    // Play takes taps once the start overlay's controls are in.
    const auto ready = [this] {
      auto* start = dynamic_cast<game::Overlay0Start*>(runtime_->scenes().getScene(game::kOverlay0StartName));
      return start && start->stage() == game::Overlay0Start::Stage::Ready;
    };
    if (!stepUntil(ready, kMaxWaitFrames * 2, hook)) return false;
    runtime_->input().injectTap(game::kStartPlayButtonX, game::kStartPlayButtonY);
    return stepUntil([this] { return scene() && scene()->frameListenerInstalled(); }, kMaxWaitFrames, hook);
  }
  // Pilots the robot for `frames` frames (once the run has ended, the frames
  // go on as the game's do).
  void pilot(int frames, const FrameHook& hook = {}) {
    for (int i = 0; i < frames; ++i) pilotStep(hook);
  }
  // Pilots until the run ends or `frames` frames have passed; the frames
  // played.
  int pilotRun(int frames) {
    int played = 0;
    for (; played < frames && scene() && !scene()->runEnded(); ++played) pilotStep({});
    return played;
  }
  // Pilots until the run has ended and the end overlay shows. False when
  // either takes longer than a run of level 0 can.
  bool playToEndOverlay(const FrameHook& hook = {}) {
    for (int i = 0; i < kMaxRunFrames && scene() && !scene()->runEnded(); ++i) pilotStep(hook);
    if (!scene() || !scene()->runEnded()) return false;
    return stepUntil([this] { return overlay() == game::kOverlay1DeathName; }, kMaxWaitFrames * 4, hook);
  }

  game::Scene1Main* scene() {
    return dynamic_cast<game::Scene1Main*>(runtime_->scenes().getScene(game::kScene1MainName));
  }
  std::string overlay() { return runtime_->scenes().getSceneName("overlay"); }

 private:
  static constexpr int kMaxWaitFrames = 120;
  static constexpr int kMaxRunFrames = 3600;
  static int& counter() {
    static int next = 0;
    return next;
  }

  static TapRule level0Pilot() {
    return [pilot = std::make_shared<testsupport::Level0Pilot>()] { return pilot->wantsTap(); };
  }
  void pilotStep(const FrameHook& hook) {
    if (tapRule_()) runtime_->input().injectTap(testsupport::kFieldTapX, testsupport::kFieldTapY);
    stepOnce(hook);
  }
  void stepOnce(const FrameHook& hook) {
    runtime_->step();
    if (hook) hook(*runtime_);
  }
  bool stepUntil(const std::function<bool()>& done, int maxFrames, const FrameHook& hook) {
    for (int i = 0; i < maxFrames && !done(); ++i) stepOnce(hook);
    return done();
  }

  int level_;
  TapRule tapRule_;
  std::filesystem::path docs_;
  engine::ManualClock clock_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<testsupport::ProgramServices> services_;
};

}  // namespace bench
