// The level validator: recomputes, from a level's data file, every column of
// the level summary tables and checks the rules that the levels keep - the
// needs of the floor stack (a door that can be built, holes up to every
// goal, counted enemies that exist, at most six objects a floor), the rules
// every level keeps, the rules of each group of levels, the data quirks that
// some levels carry on purpose, the grids that levels share and the features
// that each level's description names.
//
// It reads records through the game's own loader and tells floor kinds and
// holes apart with the floor stack's own rules (floorKindOf, findHoles), so
// it judges a level the way the game builds it.
//
// Every check returns the faults it found as lines of text ("level 28: ...");
// an empty list is a pass. Nothing here throws.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scenes/levels/levelSettings.h"

namespace levelaudit {

// One level as the validator sees it: the record and the "hasDoor" member,
// which the game does not read but the files of some levels carry.
struct AuditedLevel {
  int id = 0;
  game::LevelSettings settings;
  std::optional<bool> hasDoor;
};

// One row of the summary tables. -1 (or 0 for the door cell and the robot)
// where a table gives no such column.
struct SummaryRow {
  int level = 0;
  int floors = 0;
  int kinds[4] = {0, 0, 0, 0};  // static, moving, conveyor, none
  int doorFloor = 0;            // 1 = bottom
  int doorCell = 0;             // 1..8; 0 = not given
  int keysPlaced = 0;
  int keysNeeded = 0;
  int enemiesRandom = -1, enemiesLeft = -1, enemiesRight = -1;
  int enemies = 0;
  bool clear = false;
  int walls = 0, barriers = 0, bolts = 0, pills = 0;
  bool water = false;
  std::string offered;  // "P+Sh+Sc+K" order, "" for none
  int robot = 0;        // 0 = none

  bool operator==(const SummaryRow&) const = default;
};

// The summary row recomputed from a record (every column filled).
SummaryRow summarize(const AuditedLevel& level);
// The tables' row of a level id (0 to 90).
const SummaryRow& expectedRow(int levelId);

// Every column of the level's row against the tables.
std::vector<std::string> checkSummary(const AuditedLevel& level);
// The rules and needs of one level (the level-wide rules, the rules of its
// group, its quirks and its features).
std::vector<std::string> checkRules(const AuditedLevel& level);
// What holds only over all 91 levels: token totals, the spread of tower
// heights and door floors, the totals of each group and the shared grids.
// `levels` is indexed by level id.
std::vector<std::string> checkAcrossLevels(const std::vector<AuditedLevel>& levels);

// Loads level `id` from the resource folder (with its "hasDoor").
std::optional<AuditedLevel> loadAuditedLevel(int id, std::string* error);

}  // namespace levelaudit
