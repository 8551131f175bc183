// The game's module state of a player past the first-play tutorial, over the
// documents folder `docs`: every module the run and the meta screens keep
// state in is reset and the game's random source seeded, so each test, bot
// session or benchmark run starts from the same player. The tutorial's
// prompts would stop the world; the tutorial's own tests remove the key.
#pragma once

#include <cstdint>
#include <string>

#include "configuration.h"
#include "engine/base/paths.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/waterControl.h"
#include "scenes/map/level_placements.h"
#include "scripts/localStorage.h"
#include "scripts/robotsdata.h"

namespace testsupport {

inline void freshPlayerPastTutorial(const std::string& docs, std::uint32_t seed) {
  engine::paths::setDocumentsDir(docs);
  game::resetLocalStorage(docs);
  game::localStorage().write(game::LocalStorage::Keys::tutorialStage, game::tutorial::kDone);
  game::resetGlobals();
  game::resetConfiguration();
  game::resetDataControlModule();
  game::resetWaterControlModule();
  game::resetLevelPlacements();
  game::resetRobotsdata();
  game::gameRandom().seed(seed);
}

}  // namespace testsupport
