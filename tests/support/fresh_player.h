// The game's module state of a player past the first-play tutorial, over the
// documents folder `docs`: a new key/value store there, every module reset
// as for a new process (game::resetProgramModules) and the game's random
// source seeded, so each test, bot session or benchmark run starts from the
// same player. The tutorial's prompts would stop the world; the tutorial's
// own tests remove the key.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/paths.h"
#include "global.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"

namespace testsupport {

inline void freshPlayerPastTutorial(const std::string& docs, std::uint32_t seed) {
  engine::paths::setDocumentsDir(docs);
  game::resetLocalStorage(docs);
  game::localStorage().write(game::LocalStorage::Keys::tutorialStage, game::tutorial::kDone);
  game::resetProgramModules();
  game::gameRandom().seed(seed);
}

}  // namespace testsupport
