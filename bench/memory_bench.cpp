// Peak memory (VmHWM) of a level-0 run against a bare SDL program holding
// the same atlas pages, each measured in a process of its own by
// vantorel_memory_probe (memory_probe.cpp), the same binary.
//
// The floor: the bare program holds each page of "Main" and "Game" once,
// as a texture of an SDL software renderer of the game's window size (the
// picture read by SDL_image is freed once its texture is made), and draws
// one frame with every page. That is what the game must hold of its pages
// too: the renderer keeps each uploaded page and the page's own pixels go
// (engine/render/texture.h). Anything the game holds beyond the floor is
// its own (code and data alike sit in the one binary both run). Reported in
// MiB, with the ratio game / bare (the goal: at most 1.0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kProbe = VANTOREL_BINARY_DIR "/bench/vantorel_memory_probe";

// The probe's peak in KiB, or -1.
long probePeakKib(const char* mode) {
  // The command is the build's own probe and a fixed mode word: nothing of
  // it comes from outside.
  const std::string command = std::string(kProbe) + " " + mode;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return -1;
  long peak = -1;
  char line[256];
  while (std::fgets(line, sizeof line, out)) std::sscanf(line, "peak_kib=%ld", &peak);
  const int status = ::pclose(out);
  return status == 0 ? peak : -1;
}

void BM_PeakMemoryLevel0VsBareSdl(benchmark::State& state) {
  long game = -1, bare = -1;
  for (auto _ : state) {
    game = probePeakKib("game");
    bare = probePeakKib("bare");
  }
  if (game < 0 || bare < 0) {
    state.SkipWithError("a memory probe failed");
    return;
  }
  state.counters["game_peak_MiB"] = game / 1024.0;
  state.counters["bare_peak_MiB"] = bare / 1024.0;
  state.counters["ratio"] = static_cast<double>(game) / static_cast<double>(bare);
}
BENCHMARK(BM_PeakMemoryLevel0VsBareSdl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
