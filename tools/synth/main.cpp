// vantorel_synth: writes every sound of the game as a 16-bit mono WAV.
//
//   vantorel_synth <output folder>
//
// writes <output folder>/<stem>.wav for each recipe. The build encodes the
// ones that ship as MP3 with a fixed encoder setting. The same sources give
// byte-identical files: every random draw comes from a fixed seed.
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tools/synth/recipes.h"
#include "tools/synth/wav.h"

namespace synth {

std::vector<Recipe> allRecipes() {
  std::vector<Recipe> all = effectRecipes();
  for (auto& r : voiceRecipes()) all.push_back(r);
  for (auto& r : musicRecipes()) all.push_back(r);
  return all;
}

}  // namespace synth

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "synth: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // Recipes are independent; each one is built on its own thread.
  std::vector<std::future<bool>> jobs;
  for (const synth::Recipe& r : synth::allRecipes()) {
    jobs.push_back(std::async(std::launch::async, [r, dir] {
      return synth::writeWav((dir / (r.stem + ".wav")).string(), r.make());
    }));
  }
  bool ok = true;
  for (auto& j : jobs) ok = j.get() && ok;
  return ok ? 0 : 1;
}
