// Every sound the game ships, by file stem.
//
// Each recipe builds its samples from fixed seeds; `loop` marks sounds that
// play looped, whose end flows seamlessly into their start.
#pragma once

#include <string>
#include <vector>

#include "tools/synth/dsp.h"

namespace synth {

struct Recipe {
  std::string stem;   // file name without folder and extension
  bool loop;
  Buffer (*make)();
};

// All recipes, effects first, then the voice clips and the music.
std::vector<Recipe> allRecipes();

// Split by theme (one file each).
std::vector<Recipe> effectRecipes();
std::vector<Recipe> voiceRecipes();
std::vector<Recipe> musicRecipes();

}  // namespace synth
