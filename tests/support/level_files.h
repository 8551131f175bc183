// Level records for run tests: small builders, and a writer that turns a
// record into the level file format the game scene loads ("level<N>.json"),
// so that a test level goes through the same loader and scene as the
// shipped ones.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/paths.h"
#include "scenes/levels/levelSettings.h"

namespace runtest {

// A level of these floor rows, bottom row first; contents empty.
inline game::LevelSettings makeLevel(std::vector<game::FloorRow> floors) {
  game::LevelSettings level;
  level.numFloors = static_cast<int>(floors.size());
  level.floors = std::move(floors);
  level.contents.assign(level.floors.size(), game::ContentsRow{});
  return level;
}

inline game::FloorRow solidRow() { return {"s", "s", "s", "s", "s", "s", "s", "s"}; }

// A static row with "h" in the given cells (1-based).
inline game::FloorRow rowWithHoles(std::initializer_list<int> cells) {
  game::FloorRow row = solidRow();
  for (int c : cells) row[c - 1] = "h";
  return row;
}

// A row of `token` (a floor kind's marker) with "h" in the given cells.
inline game::FloorRow rowOf(const char* token, std::initializer_list<int> holeCells = {}) {
  game::FloorRow row;
  row.fill(token);
  for (int c : holeCells) row[c - 1] = "h";
  return row;
}

// The record as a level file's text.
inline std::string levelFileText(const game::LevelSettings& level) {
  engine::Json root = engine::Json::object();
  if (level.unlockRobot) root["unlockRobot"] = *level.unlockRobot;
  root["hasWater"] = level.hasWater;
  root["clearEnemiesToOpenDoor"] = level.clearEnemiesToOpenDoor;
  root["numberKeys"] = level.numberKeys;
  root["numFloors"] = level.numFloors;
  const auto rows = [](const auto& grid) {
    engine::Json out = engine::Json::array();
    for (const auto& row : grid) {
      engine::Json cells = engine::Json::array();
      for (const std::string& cell : row) cells.push_back(cell);
      out.push_back(std::move(cells));
    }
    return out;
  };
  root["floors"] = rows(level.floors);
  root["contents"] = rows(level.contents);
  root["hasPowerPill"] = level.hasPowerPill;
  root["hasShieldPill"] = level.hasShieldPill;
  root["hasScubaPill"] = level.hasScubaPill;
  root["hasKeyPill"] = level.hasKeyPill;
  return root.dump(2);
}

// Writes the record as "level<id>.json" into `dir`.
inline void writeLevelFile(const std::string& dir, int id, const game::LevelSettings& level) {
  const std::string path = engine::paths::join(dir, "level" + std::to_string(id) + ".json");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << levelFileText(level);
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The test tree's own levels (tests/support/levels), which no shipped level
// depends on.
inline std::string testLevelsDir() {
  return std::string(VANTOREL_TEST_SOURCE_DIR) + "/support/levels";
}

}  // namespace runtest
