// The level bot plays all 91 levels headless, one after another, each from
// the map's door to its end: the game scene's whole frame on the null
// renderer, steered only by the bot's taps and swipes. Reports the CPU time
// of the whole round (cpu_time), the simulated frames and frames per CPU
// second, how many times real time that is, and the levels won; prints each
// level's result once, with the hash of its trace (the same bot and seed
// give the same hash).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "scenes/levels/levelSettings.h"
#include "support/levelBot.h"

namespace {

constexpr int kMaxFrames = 30 * 180;  // three minutes of play a level

void BM_BotPlaysAllLevels(benchmark::State& state) {
  static bool printed = false;
  std::int64_t frames = 0;
  int won = 0;
  for (auto _ : state) {
    levelbot::BotSession session;
    won = 0;
    for (int id = 0; id < game::kLevelCount; ++id) {
      const levelbot::RunResult r = session.play(id, 1, kMaxFrames);
      frames += r.frames;
      won += r.won;
      if (!printed) {
        std::fprintf(stderr, "level %2d: %s %7.2f s of play, %5lld frames, trace %016llx\n", id,
                     r.won ? "won " : r.lost ? "lost" : "open", r.levelSeconds,
                     static_cast<long long>(r.frames), static_cast<unsigned long long>(r.traceHash));
      }
    }
    printed = true;
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(frames) / 30.0, benchmark::Counter::kIsRate);
  state.counters["levels_won"] = won;
}
BENCHMARK(BM_BotPlaysAllLevels)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
