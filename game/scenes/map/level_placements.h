// level_placements: the map's door table - one entry per level id, from 0,
// with the door's place on the tower and the time limits of the level's
// three stars.
//
// The table is the data file "scenes/map/level_placements.json" in the
// resource folder: a JSON array whose entry i belongs to level i. It is read
// once, on first use, and kept for the program's run; nobody changes it.
// A missing or damaged file gives an empty table, and a table with fewer
// entries than there are levels is used as far as it goes; both are
// reported at once as an installation fault (reportTableFault), so a lookup
// then answers nothing rather than crashing.
//
// Depends on engine/base (paths, JSON, log). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "scenes/levels/levelSettings.h"  // kLevelCount

namespace game {

// Positions in canvas units; star limits in seconds. A run time strictly
// below `starKTime` earns star K.
struct LevelPlacement {
  std::string levelNameCode;     // "level" + id; read by nothing
  std::optional<double> scaleX;  // -1: the door is drawn mirrored
  double x = 0;                  // door centre, from the tower's left edge
  double y = 0;                  // door centre, above the tower's bottom
  double star3Time = 0;
  double star2Time = 0;
  double star1Time = 0;
  int sectionId = 0;
};

// Levels 0 to 90 have a definition (kLevelCount, with the level loader), so
// the table needs 91 entries.

// Whether a level time earns star 1, 2 or 3 (each judged by itself; any
// other number earns nothing), and how many of the three it earns.
bool starEarned(const LevelPlacement& placement, int star, double seconds);
int starsForTime(const LevelPlacement& placement, double seconds);

// The program's table (loaded on first use).
const std::vector<LevelPlacement>& levelPlacements();
// The entry of one level, or nothing for an id outside the table.
std::optional<LevelPlacement> levelPlacement(int levelId);

// Reads a table from JSON text; `name` is for messages. An entry that is not
// an object with numeric `x`, `y` and star limits fails the whole table
// (empty result, message in `error`).
std::vector<LevelPlacement> parseLevelPlacements(const std::string& text, const std::string& name,
                                                 std::string* error = nullptr);
std::vector<LevelPlacement> placementsFromJson(const engine::Json& root, const std::string& name,
                                               std::string* error = nullptr);
// What is wrong with a table that must hold one entry per level id 0 to
// levelCount - 1 (the missing ids named); empty when nothing is.
std::string levelPlacementsFault(const std::vector<LevelPlacement>& table, int levelCount);
// Forgets the loaded table (tests that move the resource folder).
void resetLevelPlacements();

}  // namespace game
