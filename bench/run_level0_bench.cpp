// Runs played for 1,800 frames (60 s of game time) after Play: the game
// scene's whole frame - robot, floors, store, HUD, water, physics, scene
// requests - on the null renderer (argument 0) or drawn into a software
// target of the logical size (argument 1). Level 0 (static floors only) is
// steered by taps under the holes so that the robot climbs to the door; the
// test tree's level 1, which holds every floor kind and every floor object,
// by the tests' pilot, which taps when a jump clears the floor above. Each
// reports the cost of one frame; a run that ends early stops counting there.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>  // getpid: one temp folder per process

#include "config.h"
#include "UI/overlay0_start.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/scene1_main.h"
#include "scripts/localStorage.h"
#include "support/run_pilot.h"

namespace {

constexpr int kFrames = 1800;

// Whether to tap the play field before the next frame.
using TapRule = std::function<bool()>;

void runLevel(benchmark::State& state, const std::string& levelsDir, int level,
              const std::function<TapRule()>& makeRule) {
  const std::filesystem::path docs =
      std::filesystem::temp_directory_path() / ("vantorel_bench_run_" + std::to_string(::getpid()));
  std::filesystem::create_directories(docs);
  engine::paths::setDocumentsDir(docs.string());
  engine::log::setEnabled(false);
  game::setLevelsDir(levelsDir);

  std::int64_t played = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game::resetLocalStorage(docs.string());
    game::resetDataControlModule();
    game::gameRandom().seed(1);
    engine::ManualClock clock;
    auto runtime = state.range(0) ? engine::Runtime::offscreen(clock, game::config::content(), 768, 1382)
                                  : engine::Runtime::headless(clock, game::config::content());
    if (!runtime) {
      state.SkipWithError("no offscreen target");
      break;
    }
    game::registerRunScenes(runtime->scenes());
    runtime->scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{level}});
    // Play takes taps once the start overlay's controls are in.
    auto startOverlay = [&runtime] {
      return dynamic_cast<game::Overlay0Start*>(runtime->scenes().getScene(game::kOverlay0StartName));
    };
    for (int i = 0; i < 200 && !(startOverlay() && startOverlay()->stage() == game::Overlay0Start::Stage::Ready);
         ++i) {
      runtime->step();
    }
    runtime->input().injectTap(game::kStartPlayButtonX, game::kStartPlayButtonY);
    for (int i = 0; i < 50; ++i) runtime->step();
    const TapRule wantsTap = makeRule();
    state.ResumeTiming();

    for (int f = 0; f < kFrames && !game::playerControl().isPlayerDead() &&
                    !game::playerControl().isPlayerSuccess();
         ++f) {
      if (wantsTap()) runtime->input().injectTap(200, 400);
      runtime->step();
      ++played;
    }

    state.PauseTiming();
    runtime->scenes().removeAll();
    runtime.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(played);
  state.counters["frame_us"] = benchmark::Counter(
      static_cast<double>(played), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  game::setLevelsDir("");
  game::resetDataControlModule();
  game::resetLocalStorage();
  engine::paths::setDocumentsDir("");
  std::error_code ec;
  std::filesystem::remove_all(docs, ec);
}

void BM_RunLevel0(benchmark::State& state) {
  runLevel(state, "", 0, [] {
    // One tap per stay under a hole, when standing.
    auto asked = std::make_shared<bool>(false);
    return [asked] {
      auto& p = game::playerControl();
      const bool under = game::platformControl().underHole();
      const bool tap = p.isOnGround && p.jumpingTime <= 0 && under && !*asked;
      if (tap) *asked = true;
      if (!under) *asked = false;
      return tap;
    };
  });
}
BENCHMARK(BM_RunLevel0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RunTestLevel(benchmark::State& state) {
  runLevel(state, std::string(VANTOREL_TEST_SOURCE_DIR) + "/support/levels", 1, [] {
    return [pilot = runtest::Pilot{}] { return pilot.wantsTap(); };
  });
}
BENCHMARK(BM_RunTestLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
