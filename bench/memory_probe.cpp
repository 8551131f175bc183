// Peak memory of one process, for the memory benchmark (memory_bench.cpp),
// which runs this program once per mode so that the peaks never mix:
//
//   vantorel_memory_probe game   level 0 played from the game scene's entry
//                                to the end overlay (bench/level_run.h) on
//                                the software renderer at the game's window
//                                size, "Main" and "Game" loaded
//   vantorel_memory_probe bare   a bare SDL program holding the same pages
//                                once, as the game does: each page file read
//                                through SDL_image into a surface, a texture
//                                made from it on an SDL software renderer of
//                                the same size and the surface freed, then
//                                one frame drawn with every page
//
// Prints "peak_kib=<VmHWM of this process>" and exits 0; 1 when the run or a
// page failed.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/paths.h"
#include "engine/render/atlas_descriptor.h"
#include "level_run.h"

namespace {

long peakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

bool playGame() {
  const bench::WindowSize window = bench::gameWindowSize();
  bench::LevelRun run([window](const engine::Clock& clock) {
    return engine::Runtime::offscreen(clock, game::config::content(), window.width, window.height);
  });
  return run.ok() && run.enterAndPlay() && run.playToEndOverlay();
}

// The page files of "Main" and "Game" the game loads at the window's scale.
std::vector<std::string> pageFiles() {
  const bench::WindowSize window = bench::gameWindowSize();
  const float scale =
      engine::DisplayMetrics::fit(game::config::content(), window.width, window.height).contentScale;
  const std::string suffix = game::config::content().imageSuffix(scale);
  std::vector<std::string> files;
  for (const char* family : {"Main", "Game"}) {
    for (const char* format : {"RGB888", "RGBA8888"}) {
      for (int page = 0; page < game::SpriteSheetController::pageCount(family, format); ++page) {
        const std::string base = engine::paths::join(engine::paths::resourceDir(), atlas::pageStem(family, format, page) +
                                                                                        atlas::pageImageExtension(format));
        files.push_back(engine::pickImageVariant(base, suffix));
      }
    }
  }
  return files;
}

bool loadBare() {
  const bench::WindowSize window = bench::gameWindowSize();
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, window.width, window.height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) return false;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  std::vector<SDL_Texture*> textures;
  bool ok = true;
  for (const std::string& file : pageFiles()) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    if (!texture) ok = false;
    textures.push_back(texture);
    if (surface) SDL_FreeSurface(surface);
  }
  // One frame drawn with every page, as a program that shows them would.
  SDL_RenderClear(renderer);
  for (SDL_Texture* t : textures) {
    if (t) SDL_RenderCopy(renderer, t, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer);
  const long peak = peakKib();
  for (SDL_Texture* t : textures) {
    if (t) SDL_DestroyTexture(t);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  std::printf("peak_kib=%ld\n", peak);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "game") == 0) {
    const bool ok = playGame();
    std::printf("peak_kib=%ld\n", peakKib());
    return ok ? 0 : 1;
  }
  if (std::strcmp(mode, "bare") == 0) return loadBare() ? 0 : 1;
  std::fprintf(stderr, "usage: vantorel_memory_probe game|bare\n");
  return 2;
}
