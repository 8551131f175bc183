// Every shipped level against its row of the summary tables and the rules,
// and the validator against levels broken on purpose.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "levelAudit.h"

namespace {

using levelaudit::AuditedLevel;

// Loads in id order, so that the index of a level in the result is its id. A level that does not
// load is reported and left out, which shifts the later ones down by one; a test that indexes by
// id must therefore check the size first, as BrokenLevel does.
std::vector<AuditedLevel> loadAll() {
  std::vector<AuditedLevel> levels;
  for (int id = 0; id < game::kLevelCount; ++id) {
    std::string error;
    auto level = levelaudit::loadAuditedLevel(id, &error);
    EXPECT_TRUE(level.has_value()) << error;
    if (level) levels.push_back(std::move(*level));
  }
  return levels;
}

// Puts every fault on a line of its own. An empty list gives an empty string, so comparing with ""
// is the pass check and a failure prints the whole list of faults.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, FitsItsRowOfTheTablesAndKeepsTheRules) {
  std::string error;
  const auto level = levelaudit::loadAuditedLevel(GetParam(), &error);
  ASSERT_TRUE(level.has_value()) << error;
  // Both checks are EXPECTs, so a level with a wrong table row still has its rule faults listed in
  // the same run.
  EXPECT_EQ(joined(levelaudit::checkSummary(*level)), "");
  EXPECT_EQ(joined(levelaudit::checkRules(*level)), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, game::kLevelCount),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

TEST(AllLevels, KeepTheTotalsTheSharedGridsAndTheSpreadOfHeights) {
  const std::vector<AuditedLevel> levels = loadAll();
  EXPECT_EQ(joined(levelaudit::checkAcrossLevels(levels)), "");
}

TEST(AllLevels, LevelZeroIsKeptAsItWas) {
  std::string error;
  const auto level = levelaudit::loadAuditedLevel(0, &error);
  ASSERT_TRUE(level.has_value()) << error;
  const char* holes = "52736153";  // cells of the holes of floors 2 to 9 ...
  for (int f = 2; f <= 9; ++f) {
    // The digits count cells from 1 and the string starts at floor 2: for f = 2 the digit is '5',
    // so the cell looked at is floors[1][4], the fifth of the second floor.
    EXPECT_EQ(level->settings.floors[f - 1][holes[f - 2] - '1'], "h") << "floor " << f;
  }
  EXPECT_EQ(level->settings.floors[9][1], "h");  // ... and floor 10
  EXPECT_EQ(level->settings.contents[9][6], "d");
}

// --- the validator's own test: broken levels fail -------------------------

struct Corruption {
  const char* name;
  int level;
  // Edits the loaded copy in memory; the level file stays as it is.
  std::function<void(game::LevelSettings&)> change;
  const char* fault;    // part of one reported line
  bool acrossLevels;    // found only by the checks over all levels
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

std::vector<Corruption> corruptions() {
  return {
      {"DoorRemoved", 28, [](auto& s) { s.contents[5][4] = ""; }, "exactly one door", false},
      {"DoorOnMovingFloor", 42,
       [](auto& s) {
         // The old door goes first, so the level still has exactly one door and the fault left to
         // find is the kind of floor it stands on.
         s.contents[9][0] = "";
         s.contents[8][0] = "d";
       },
       "the door's floor must be static with a hole", false},
      {"KeyAdded", 22, [](auto& s) { s.contents[4][0] = "k"; }, "keys placed 2, the table says 1", false},
      {"HoleFilled", 5,
       [](auto& s) {
         for (auto& cell : s.floors[3]) cell = "s";
       },
       "floor 4 has no hole below a goal", false},
      {"EnemyOnTheBottomRow", 13, [](auto& s) { s.contents[0][3] = "EL"; },
       "an enemy on floor 1, which places nothing", false},
      {"TopRowDropped", 0, [](auto& s) { s.numFloors = 10; }, "floors 10, the table says 11", false},
      {"QuirkMended", 89, [](auto& s) { s.floors[6][7] = "ml"; }, "a floor cell \"cml\"", false},
      {"ScubaInADryLevel", 66, [](auto& s) { s.hasScubaPill = true; }, "the scuba pill offered in a dry level",
       false},
      {"FiveObjectsOnAFloor", 76,
       [](auto& s) {
         // Fills the empty cells and keeps what stands there, so floor 4 ends with all eight cells
         // taken, past the four that the expected fault names.
         for (auto& cell : s.contents[3]) {
           if (cell.empty()) cell = "WE";
         }
       },
       "more than four objects", false},
      {"Level90WithoutItsHole", 90,
       [](auto& s) {
         for (auto& cell : s.floors[10]) cell = "c";
       },
       "floor 11: a conveyor with one hole", false},
      {"BothDirectionsInARow", 16, [](auto& s) { s.floors[1][0] = "ml"; }, "both \"ml\" and \"mr\"", false},
      {"RobotMoved", 25, [](auto& s) { s.unlockRobot.reset(); }, "robot 0, the table says 3", false},
      {"FeatureMoved", 39, [](auto& s) { std::swap(s.contents[3][0], s.contents[3][5]); },
       "barriers in cells 1 and 7", false},
      {"SharedGridBroken", 29,
       [](auto& s) {
         // Swaps one cell between floors 9 and 8: the level keeps the same number of every token,
         // and the difference shows when its grid is compared with level 26's.
         std::swap(s.contents[8][3], s.contents[7][3]);
       },
       "level 29's contents are 26's", true},
  };
}

class BrokenLevel : public ::testing::TestWithParam<Corruption> {};

TEST_P(BrokenLevel, IsFoundByTheValidator) {
  const Corruption& c = GetParam();
  std::vector<AuditedLevel> levels = loadAll();
  // Stops here if a level is absent, since c.level is used below as an index.
  ASSERT_EQ(levels.size(), static_cast<std::size_t>(game::kLevelCount));
  // Untouched, the level passes; broken, it fails with the named fault.
  ASSERT_EQ(joined(levelaudit::checkSummary(levels[c.level])) + joined(levelaudit::checkRules(levels[c.level])), "");
  c.change(levels[c.level].settings);
  std::vector<std::string> faults;
  if (c.acrossLevels) {
    faults = levelaudit::checkAcrossLevels(levels);
  } else {
    faults = levelaudit::checkSummary(levels[c.level]);
    for (std::string& f : levelaudit::checkRules(levels[c.level])) faults.push_back(std::move(f));
  }
  const std::string text = joined(faults);
  EXPECT_NE(text.find(c.fault), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenLevel, ::testing::ValuesIn(corruptions()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
