// Level definitions: the `LevelSettings` record of one level and its loader.
//
// Level N is the data file "level<N>.json" in the levels folder, which is
// "scenes/levels" in the resource folder unless `setLevelsDir` points the
// loader elsewhere (the test tree's levels, a level author's work folder):
// one JSON object whose members are named as the record's fields.
// `floors` and `contents` are arrays of rows, the first row being floor row 1
// (the bottom floor, where the robot starts); each row holds 8 text tokens,
// cell 1 leftmost. Tokens are kept as written: telling floor kinds, holes and
// objects apart is the floor stack's job, and unknown tokens are not faults.
//
// The loader checks the shape of what it reads (types, required fields, row
// and cell counts) and reports the first fault with the file's name; it never
// throws. It does not check the level design rules (a door somewhere, holes
// where the robot must climb): those belong to whoever authors a level.
//
// Depends on engine/base (paths, JSON).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace game {

inline constexpr int kLevelRowCells = 8;
// The playable levels: ids 0 to kLevelCount - 1, the map's doors. The three
// unfinished boss records ("levelBoss1" to "levelBoss3") lie beside them as
// data but have no id: nothing loads them by level id.
inline constexpr int kLevelCount = 91;

using FloorRow = std::array<std::string, kLevelRowCells>;
using ContentsRow = std::array<std::string, kLevelRowCells>;

// Read-only once loaded. Absent flags read false; absent `unlockRobot` is no
// robot. `floors[0]` and `contents[0]` are floor row 1; both hold at least
// `numFloors` rows (a file may carry more; only the first `numFloors` count).
struct LevelSettings {
  std::optional<int> unlockRobot;  // robot 1 to 5 granted on entering the level
  bool hasWater = false;
  bool clearEnemiesToOpenDoor = false;
  int numberKeys = 0;
  int numFloors = 0;
  std::vector<FloorRow> floors;
  std::vector<ContentsRow> contents;
  bool hasPowerPill = false;
  bool hasShieldPill = false;
  bool hasScubaPill = false;
  bool hasKeyPill = false;
};

// Either a record or a message naming the file and what is wrong with it.
struct LevelLoad {
  std::optional<LevelSettings> settings;
  std::string error;
  bool ok() const { return settings.has_value(); }
};

// "scenes/levels/level<N>.json", relative to the resource folder.
std::string levelFileName(int levelId);

// Where `loadLevelSettings` reads level files from. Empty (the default)
// means the resource folder's "scenes/levels"; any other value is a folder
// holding "level<N>.json" files. Main thread only; set it before entering
// the game scene.
void setLevelsDir(std::string dir);
// The folder in use now.
std::string levelsDir();

// Level N (0 to kLevelCount - 1) from the levels folder; any other id is
// refused with a message.
LevelLoad loadLevelSettings(int levelId);
LevelLoad loadLevelSettingsFile(const std::string& path);
// `text` is the file's content; `name` is used in messages only.
LevelLoad parseLevelSettings(const std::string& text, const std::string& name);

}  // namespace game
