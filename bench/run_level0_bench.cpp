// Runs played for 1,800 frames (60 s of game time) after Play: the game
// scene's whole frame - robot, floors, store, HUD, water, physics, scene
// requests - on the null renderer (argument 0) or drawn into a software
// target of the logical size (argument 1). Level 0 (static floors only) is
// steered by taps under the holes so that the robot climbs to the door; the
// test tree's level 1, which holds every floor kind and every floor object,
// by the tests' pilot, which taps when a jump clears the floor above. Each
// reports the cost of one frame; a run that ends early stops counting there.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "level_run.h"
#include "support/run_pilot.h"

namespace {

constexpr int kFrames = 1800;

void runLevel(benchmark::State& state, int level, const std::string& levelsDir,
              const bench::LevelRun::TapRule& rule) {
  const bool drawn = state.range(0) != 0;
  std::int64_t played = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      bench::LevelRun run(
          [drawn](const engine::Clock& clock) {
            return drawn ? engine::Runtime::offscreen(clock, game::config::content(), 768, 1382)
                         : engine::Runtime::headless(clock, game::config::content());
          },
          level, levelsDir, rule);
      if (!run.ok() || !run.enterAndPlay()) {
        state.SkipWithError("the run did not start");
        return;
      }
      for (int i = 0; i < 50; ++i) run.runtime().step();
      state.ResumeTiming();
      played += run.pilotRun(kFrames);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(played);
  state.counters["frame_us"] =
      benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RunLevel0(benchmark::State& state) { runLevel(state, 0, "", {}); }
BENCHMARK(BM_RunLevel0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RunTestLevel(benchmark::State& state) {
  runLevel(state, 1, std::string(VANTOREL_TEST_SOURCE_DIR) + "/support/levels",
           [pilot = runtest::Pilot{}] { return pilot.wantsTap(); });
}
BENCHMARK(BM_RunTestLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
