// Level files: what the loader refuses, and level 0 as shipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/base/paths.h"
#include "scenes/levels/levelSettings.h"

namespace {

namespace fs = std::filesystem;

// One temporary folder per test, removed afterwards.
class LevelFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, as in "Cases/BadLevelFile". Left in, they
    // would turn the one folder into nested ones, and TearDown would remove just the innermost.
    for (char& ch : name) {
      if (ch == '/') ch = '_';
    }
    // The process id keeps test processes that run at the same time apart, and the test name does
    // so within one process.
    dir_ = fs::temp_directory_path() / ("vantorel_levels_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& text) {
    const fs::path p = dir_ / "level7.json";
    // The stream is a temporary that closes at the end of this statement, so the text is written
    // out before the path is handed to the loader.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path dir_;
};

// A small well-formed level with numFloors 3, assembled from its parts so
// that each bad case changes one thing.
std::string row8(const std::string& cell) {
  // The cell is pasted in as raw JSON, so a text must bring its own quotes: R"("s")" gives eight
  // strings, while "1" gives eight numbers, which the CellNotText case relies on.
  std::string r = "[";
  for (int i = 0; i < 8; ++i) r += (i ? ", " : "") + cell;
  return r + "]";
}

struct Parts {
  // Ends with a comma because "floors" follows it in text(); tail is the reverse and has to begin
  // with one. A case that replaces either must keep to this, or the file fails as bad JSON before
  // the rule under test is reached.
  std::string head = R"("numberKeys": 0, "numFloors": 3, )";
  std::string floors = "[" + row8(R"("s")") + ", " + row8(R"("h")") + ", " + row8(R"("s")") + "]";
  std::string contents = "[" + row8(R"("")") + ", " + row8(R"("")") + ", " + row8(R"("")") + "]";
  std::string tail;
  std::string text() const {
    return "{" + head + R"("floors": )" + floors + R"(, "contents": )" + contents + tail + "}";
  }
};

struct BadCase {
  const char* name;
  std::string text;   // empty: no file at all
  std::string fault;  // part of the message
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadCase> badCases() {
  std::vector<BadCase> cases;
  cases.push_back({"Missing", "", "cannot open"});
  cases.push_back({"NotJson", "{ \"numFloors\": 3, ", "not valid JSON"});
  cases.push_back({"NotAnObject", "[1, 2]", "one JSON object"});
  {
    Parts p;
    p.head = R"("numberKeys": 0, )";
    cases.push_back({"NoNumFloors", p.text(), "missing \"numFloors\""});
  }
  {
    Parts p;
    p.head = R"("numberKeys": 0, "numFloors": "3", )";
    cases.push_back({"NumFloorsText", p.text(), "\"numFloors\" must be a whole number"});
  }
  {
    Parts p;
    p.head = R"("numberKeys": 0, "numFloors": 2.5, )";
    cases.push_back({"NumFloorsFraction", p.text(), "\"numFloors\" must be a whole number"});
  }
  {
    Parts p;
    p.head = R"("numberKeys": -1, "numFloors": 3, )";
    cases.push_back({"NegativeKeys", p.text(), "\"numberKeys\" is -1"});
  }
  {
    Parts p;
    p.head = R"("numFloors": 3, )";
    cases.push_back({"NoNumberKeys", p.text(), "missing \"numberKeys\""});
  }
  {
    Parts p;
    p.tail = R"(, "hasWater": 1)";
    cases.push_back({"FlagNotBoolean", p.text(), "\"hasWater\" must be true or false"});
  }
  {
    Parts p;
    p.tail = R"(, "unlockRobot": 9)";
    cases.push_back({"NoSuchRobot", p.text(), "\"unlockRobot\" is 9"});
  }
  {
    Parts p;
    p.floors = "[" + row8(R"("s")") + ", " + row8(R"("s")") + "]";
    cases.push_back({"FewerFloorRows", p.text(), "\"floors\" has 2 rows, fewer than numFloors 3"});
  }
  {
    Parts p;
    p.contents = R"({"1": []})";
    cases.push_back({"ContentsNotArray", p.text(), "\"contents\" must be an array"});
  }
  {
    Parts p;
    p.contents = "[" + row8(R"("")") + R"(, ["", "", "", "", "", "", ""], )" + row8(R"("")") + "]";
    cases.push_back({"ShortRow", p.text(), "\"contents\" row 2 has 7 cells, not 8"});
  }
  {
    Parts p;
    p.floors = "[" + row8(R"("s")") + R"(, ["s", "s", "s", "s", "s", "s", "s", "s", "s"], )" +
               row8(R"("s")") + "]";
    cases.push_back({"LongRow", p.text(), "\"floors\" row 2 has 9 cells, not 8"});
  }
  {
    Parts p;
    p.floors = "[" + row8(R"("s")") + R"(, "ssssssss", )" + row8(R"("s")") + "]";
    cases.push_back({"RowNotArray", p.text(), "\"floors\" row 2 must be an array"});
  }
  {
    Parts p;
    p.floors = "[" + row8("1") + ", " + row8(R"("s")") + ", " + row8(R"("s")") + "]";
    cases.push_back({"CellNotText", p.text(), "\"floors\" row 1 cell 1 must be a text"});
  }
  {
    Parts p;
    // null stands in the second row's place: the array still has three entries, so the check on
    // the number of rows passes and the message names the row.
    p.floors = "[" + row8(R"("s")") + ", null, " + row8(R"("s")") + "]";
    cases.push_back({"RowUnwritten", p.text(), "\"floors\" row 2 is missing, though numFloors is 3"});
  }
  return cases;
}

// Adds the parameter through WithParamInterface because LevelFiles is already a ::testing::Test;
// TestWithParam would bring in a second such base.
class BadLevelFile : public LevelFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadLevelFile, IsRefusedWithTheFileAndTheFault) {
  const BadCase& c = GetParam();
  // With no text nothing is written, and the path points into the fresh empty folder, so opening
  // it fails.
  const std::string path = c.text.empty() ? (dir_ / "level7.json").string() : write(c.text);
  const game::LevelLoad load = game::loadLevelSettingsFile(path);
  EXPECT_FALSE(load.ok());
  EXPECT_NE(load.error.find(path), std::string::npos) << load.error;
  EXPECT_NE(load.error.find(c.fault), std::string::npos) << load.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadLevelFile, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelFiles, AbsentFlagsReadFalseAndTokensStayAsWritten) {
  Parts p;
  // Row 2 mixes tokens, an empty cell among them, to show that the loader passes them on
  // unchanged.
  p.floors = "[" + row8(R"("s")") + R"(, ["h", "hr", "", "sml", "m", "s", "s", "s"], )" +
             row8(R"("s")") + ", " + row8(R"("s")") + "]";  // one row more than numFloors
  p.contents = "[" + row8(R"("")") + R"(, ["", "EL", "w", "", "", "", "", "d"], )" + row8(R"("")") + "]";
  p.tail = R"(, "hasKeyPill": true, "unlockRobot": 3)";
  const game::LevelLoad load = game::loadLevelSettingsFile(write(p.text()));
  ASSERT_TRUE(load.ok()) << load.error;
  const game::LevelSettings& s = *load.settings;
  EXPECT_EQ(s.numFloors, 3);
  EXPECT_EQ(s.unlockRobot, 3);
  EXPECT_TRUE(s.hasKeyPill);
  EXPECT_FALSE(s.hasWater || s.clearEnemiesToOpenDoor || s.hasPowerPill || s.hasShieldPill ||
               s.hasScubaPill);
  // The surplus fourth row is kept, not cut to numFloors, so code that walks the floors must stop
  // at numFloors and not at floors.size().
  EXPECT_EQ(s.floors.size(), 4u);
  EXPECT_EQ(s.floors[1][1], "hr");
  EXPECT_EQ(s.floors[1][2], "");
  EXPECT_EQ(s.contents[1][7], "d");
}

TEST(LevelIds, OnlyTheMapsDoorsAreLevels) {
  // One below the range, then the first id past it, 91, and 93.
  for (int id : {-1, game::kLevelCount, game::kLevelCount + 2}) {
    const game::LevelLoad load = game::loadLevelSettings(id);
    EXPECT_FALSE(load.ok()) << id;
    EXPECT_NE(load.error.find("no level " + std::to_string(id) + ": level ids run from 0 to 90"),
              std::string::npos)
        << load.error;
  }
  for (int id : {0, 45, game::kLevelCount - 1}) {
    const game::LevelLoad load = game::loadLevelSettings(id);
    EXPECT_TRUE(load.ok()) << load.error;
  }
  EXPECT_EQ(game::levelFileName(12), "scenes/levels/level12.json");
}

// The three unfinished boss records ship as data beside the levels but have
// no level id; read by their file names, two are refused and one loads.
std::string bossFile(int n) {
  return engine::paths::join(engine::paths::resourceDir(),
                             "scenes/levels/levelBoss" + std::to_string(n) + ".json");
}

TEST(BossRecords, ThoseWithRowsMissingBelowNumFloorsAreRefused) {
  const game::LevelLoad boss1 = game::loadLevelSettingsFile(bossFile(1));
  EXPECT_FALSE(boss1.ok());
  EXPECT_NE(boss1.error.find("\"floors\" row 19 is missing, though numFloors is 21"),
            std::string::npos)
      << boss1.error;

  const game::LevelLoad boss2 = game::loadLevelSettingsFile(bossFile(2));
  EXPECT_FALSE(boss2.ok());
  EXPECT_NE(boss2.error.find("\"floors\" has 11 rows, fewer than numFloors 31"), std::string::npos)
      << boss2.error;

  const game::LevelLoad boss3 = game::loadLevelSettingsFile(bossFile(3));
  ASSERT_TRUE(boss3.ok()) << boss3.error;
  EXPECT_EQ(boss3.settings->numFloors, 1);
  EXPECT_EQ(boss3.settings->floors[0], game::FloorRow({"c", "c", "c", "c", "c", "c", "c", "c"}));
  // Eleven rows with numFloors 1: more rows than floors is accepted, the opposite of record 2,
  // which has 11 rows for 31 floors.
  EXPECT_EQ(boss3.settings->floors.size(), 11u);
}

// The levels folder: a folder set by a test or a tool serves every id, and
// clearing the setting goes back to the shipped levels.
TEST_F(LevelFiles, LoaderReadsTheLevelsFolderInUse) {
  const std::string shipped = game::levelsDir();
  ASSERT_TRUE(game::loadLevelSettings(0).ok());

  // A one-floor level with 2 keys. Shipped level 0 has 11 floors and no keys, so the values read
  // back tell which folder served it.
  std::ofstream(dir_ / "level0.json", std::ios::binary)
      << R"({"numberKeys": 2, "numFloors": 1, "floors": [["s","s","s","s","s","s","s","s"]],)"
      << R"( "contents": [["","","","","","","",""]]})";
  game::setLevelsDir(dir_.string());
  EXPECT_EQ(game::levelsDir(), dir_.string());
  const game::LevelLoad mine = game::loadLevelSettings(0);
  ASSERT_TRUE(mine.ok()) << mine.error;
  EXPECT_EQ(mine.settings->numberKeys, 2);
  // The folder in use holds level 0 alone, and the shipped level 1 must not step in for the absent
  // file.
  const game::LevelLoad absent = game::loadLevelSettings(1);
  EXPECT_FALSE(absent.ok());
  EXPECT_NE(absent.error.find((dir_ / "level1.json").string()), std::string::npos);

  // The setting is held by the game's loader, not by this fixture, so the test puts it back itself
  // before TearDown removes the folder.
  game::setLevelsDir("");
  EXPECT_EQ(game::levelsDir(), shipped);
  const game::LevelLoad back = game::loadLevelSettings(0);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.settings->numFloors, 11);
}

// --- level 0 as the build ships it ---

int holeRuns(const game::FloorRow& row) {
  // Neighbouring holes count as one: in s h h s h s s s the h at index 1 and the h at index 4
  // start a run, the h at index 2 does not, and the result is 2. The token must be exactly "h";
  // "hr" does not count.
  int runs = 0;
  for (int c = 0; c < game::kLevelRowCells; ++c) {
    // c == 0 is tested first, so row[c - 1] is never read before the start of the row.
    if (row[c] == "h" && (c == 0 || row[c - 1] != "h")) ++runs;
  }
  return runs;
}

bool holds(const game::FloorRow& row, const char* token) {
  for (const auto& cell : row) {
    if (cell == token) return true;
  }
  return false;
}

TEST(Level0, LoadsWithElevenStaticFloorsAndTheDoorBelowTheTop) {
  const game::LevelLoad load = game::loadLevelSettings(0);
  ASSERT_TRUE(load.ok()) << load.error;
  const game::LevelSettings& s = *load.settings;

  EXPECT_EQ(s.numFloors, 11);
  // ASSERT, because the loops below index both grids by row and would read past the end of a
  // shorter one.
  ASSERT_EQ(s.floors.size(), 11u);
  ASSERT_EQ(s.contents.size(), 11u);
  EXPECT_EQ(s.numberKeys, 0);
  EXPECT_FALSE(s.unlockRobot.has_value());
  EXPECT_FALSE(s.hasWater || s.clearEnemiesToOpenDoor);
  EXPECT_FALSE(s.hasPowerPill || s.hasShieldPill || s.hasScubaPill || s.hasKeyPill);

  for (int r = 0; r < s.numFloors; ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    EXPECT_TRUE(holds(s.floors[r], "s"));  // every floor is static
    // Rows 2 to 10 have one run of holes each; the bottom row and the top row have none.
    const bool bottomOrTop = r == 0 || r == s.numFloors - 1;
    EXPECT_EQ(holeRuns(s.floors[r]), bottomOrTop ? 0 : 1);
  }

  // The door, one floor below the top, in cell 7; nothing else stands anywhere.
  int objects = 0;
  for (int r = 0; r < s.numFloors; ++r) {
    for (int c = 0; c < game::kLevelRowCells; ++c) {
      if (s.contents[r][c].empty()) continue;
      ++objects;
      EXPECT_EQ(s.contents[r][c], "d");
      // r and c count from 0, the rules count from 1: the door is at contents[9][6], floor 10 and
      // cell 7.
      EXPECT_EQ(r + 1, 10);
      EXPECT_EQ(c + 1, 7);
    }
  }
  // The loop checks whatever it finds but would pass on an empty grid; the count makes sure that
  // the door is there, and once.
  EXPECT_EQ(objects, 1);
}

}  // namespace
