// Level 0 played headless for 1,800 frames (60 s of game time) after Play:
// the game scene's whole frame - robot, floors, store, HUD, water, physics,
// scene requests - on the null renderer (argument 0) or drawn into a
// software target of the logical size (argument 1), steered by taps under
// the holes so that the robot climbs to the door. Reports the cost of one
// frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>  // getpid: one temp folder per process

#include "UI/overlay0_start.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/scene1_main.h"
#include "scripts/localStorage.h"

namespace {

constexpr int kFrames = 1800;

void BM_RunLevel0(benchmark::State& state) {
  const std::filesystem::path docs =
      std::filesystem::temp_directory_path() / ("vantorel_bench_run_" + std::to_string(::getpid()));
  std::filesystem::create_directories(docs);
  engine::paths::setDocumentsDir(docs.string());
  engine::log::setEnabled(false);

  for (auto _ : state) {
    state.PauseTiming();
    game::resetLocalStorage(docs.string());
    game::resetDataControlModule();
    game::gameRandom().seed(1);
    engine::ManualClock clock;
    auto runtime = state.range(0) ? engine::Runtime::offscreen(clock, 768, 1382) : engine::Runtime::headless(clock);
    if (!runtime) {
      state.SkipWithError("no offscreen target");
      break;
    }
    game::registerRunScenes(runtime->scenes());
    runtime->scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{0}});
    for (int i = 0; i < 20; ++i) runtime->step();
    runtime->input().injectTap(game::kStartPlayButtonX, game::kStartPlayButtonY);
    for (int i = 0; i < 50; ++i) runtime->step();
    state.ResumeTiming();

    bool asked = false;
    for (int f = 0; f < kFrames; ++f) {
      auto& p = game::playerControl();
      const bool under = game::platformControl().underHole();
      if (p.isOnGround && p.jumpingTime <= 0 && under && !asked) {
        runtime->input().injectTap(200, 400);
        asked = true;
      }
      if (!under) asked = false;
      runtime->step();
    }

    state.PauseTiming();
    runtime->scenes().removeAll();
    runtime.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["frame_us"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kFrames),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  game::resetDataControlModule();
  game::resetLocalStorage();
  engine::paths::setDocumentsDir("");
  std::error_code ec;
  std::filesystem::remove_all(docs, ec);
}
BENCHMARK(BM_RunLevel0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
