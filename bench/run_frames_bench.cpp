// The frame-time distribution of a whole level-0 run as the player sees it:
// from the frame that enters the game scene to the one that shows the end
// overlay, on the software renderer at the game's window size (the window
// engine::defaultWindowSize opens on a 1920 x 1080 desktop), with "Main"
// loaded as start-up leaves it and "Game" not yet. Every frame's update
// (steps 1 to 6 of the runtime's frame) and software draw are timed apart;
// reported are the median, the 99th percentile and the longest of each, and
// the longest whole frame, in ms. The budget is one frame, 33.3 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "level_run.h"

namespace {

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(rank, values.size() - 1)];
}

void BM_Level0FrameTimes(benchmark::State& state) {
  std::vector<double> update, draw, whole;
  for (auto _ : state) {
    update.clear();
    draw.clear();
    whole.clear();
    const bench::WindowSize window = bench::gameWindowSize();
    bench::LevelRun run([window](const engine::Clock& clock) {
      return engine::Runtime::offscreen(clock, game::config::content(), window.width, window.height);
    });
    if (!run.ok()) {
      state.SkipWithError("no offscreen target");
      return;
    }
    const auto record = [&](const engine::Runtime& rt) {
      const engine::Runtime::FrameCost cost = rt.lastFrameCost();
      update.push_back(cost.updateMs);
      draw.push_back(cost.drawMs);
      whole.push_back(cost.updateMs + cost.drawMs);
    };
    if (!run.enterAndPlay(record) || !run.playToEndOverlay(record)) {
      state.SkipWithError("level 0 was not played to the end overlay");
      return;
    }
  }
  state.counters["frames"] = static_cast<double>(whole.size());
  state.counters["update_median_ms"] = percentile(update, 0.5);
  state.counters["update_p99_ms"] = percentile(update, 0.99);
  state.counters["update_max_ms"] = percentile(update, 1);
  state.counters["draw_median_ms"] = percentile(draw, 0.5);
  state.counters["draw_p99_ms"] = percentile(draw, 0.99);
  state.counters["draw_max_ms"] = percentile(draw, 1);
  state.counters["frame_p99_ms"] = percentile(whole, 0.99);
  state.counters["frame_max_ms"] = percentile(whole, 1);
}
BENCHMARK(BM_Level0FrameTimes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
