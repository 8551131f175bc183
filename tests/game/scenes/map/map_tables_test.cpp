// The map's data tables as shipped (door table, tower pictures, stories) and
// what their readers make of damaged ones.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "scenes/map/level_placements.h"
#include "scenes/map/map_backgrounds.h"
#include "scenes/map/mapTable.h"
#include "scenes/map/text_interscenes.h"
#include "scripts/readcsv.h"

namespace {

// The map's y grows upward from the tower's bottom. With the star row reaching 219.4 above a
// door's centre, a centre must lie below 11280.6 to pass the height check.
constexpr double kTowerHeight = 11500;
// Half of this is 81, more than the 78 the stars reach to either side, so the overlap boxes take
// their width from the door alone.
constexpr double kDoorWidth = 162;
constexpr double kDoorHeight = 213;
// A door with its label and stars reaches from the door's bottom edge to the
// top of its star row (165 above the centre, stars 54.4 high) and spans the
// stars' width (x - 50 - 28 to x + 50 + 28) or the door's, whichever is wider.
constexpr double kStarsTop = 165 + 54.4;

game::Texts shippedTexts() {
  return game::LoadTexts("data/texts.csv", std::string(VANTOREL_TEST_SOURCE_DIR) + "/..");
}

// `mirrored` stands for the presence of `scaleX`: an unmirrored door must leave it unset, and a
// stored 1 would fail the check.
struct GivenDoor {
  int id;
  double x, y;
  bool mirrored;
  int sectionId;
};

TEST(LevelPlacements, FirstThirteenEntriesAsGiven) {
  game::resetLevelPlacements();
  const auto& table = game::levelPlacements();
  // This has to be an ASSERT, since the lines below index the table without a bounds check.
  ASSERT_EQ(table.size(), static_cast<std::size_t>(game::kLevelCount));
  // These twelve doors are compared field by field; level 12 follows after the loop with its name
  // and position only.
  const GivenDoor given[] = {{0, 400, 180, false, 0},  {1, 600, 180, false, 0},
                             {2, 70, 540, true, 1},    {3, 250, 540, true, 1},
                             {4, 500, 540, true, 1},   {5, 100, 900, false, 1},
                             {6, 400, 900, false, 1},  {7, 670, 900, true, 1},
                             {8, 270, 1260, true, 1},  {9, 470, 1260, false, 1},
                             {10, 670, 1260, false, 1}, {11, 100, 1620, true, 1}};
  for (const GivenDoor& d : given) {
    const game::LevelPlacement& p = table[d.id];
    EXPECT_EQ(p.levelNameCode, "level" + std::to_string(d.id));
    EXPECT_EQ(p.x, d.x) << d.id;
    EXPECT_EQ(p.y, d.y) << d.id;
    EXPECT_EQ(p.scaleX.has_value(), d.mirrored) << d.id;
    if (d.mirrored) {
      EXPECT_EQ(*p.scaleX, -1) << d.id;
    }
    EXPECT_EQ(p.sectionId, d.sectionId) << d.id;
    // Every one of the given doors has the limits 50, 40 and 30 s.
    EXPECT_EQ(p.star1Time, 50) << d.id;
    EXPECT_EQ(p.star2Time, 40) << d.id;
    EXPECT_EQ(p.star3Time, 30) << d.id;
  }
  EXPECT_EQ(table[12].levelNameCode, "level12");
  EXPECT_EQ(table[12].x, 400);
  EXPECT_EQ(table[12].y, 1620);
}

TEST(LevelPlacements, EveryDoorStandsInsideTheTowerClearOfTheOthers) {
  game::resetLevelPlacements();
  const auto& table = game::levelPlacements();
  // Edges in map units. Level 0 at (400, 180) gives l 319, r 481, b 73.5 and t 399.4; level 2 in
  // the next row, at y 540, begins at 433.5 and so clears it.
  struct Box {
    double l, r, b, t;
  };
  std::vector<Box> boxes;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const game::LevelPlacement& p = table[i];
    // An entry's index is its level id, so the order of the table matters as much as its contents.
    EXPECT_EQ(p.levelNameCode, "level" + std::to_string(i));
    // The side limits hold for the centre, not the edges: level 2 at x 70 has its left edge at -11
    // and still passes.
    EXPECT_GE(p.x, 0) << i;
    EXPECT_LE(p.x, 768) << i;
    EXPECT_LT(p.y + kStarsTop, kTowerHeight) << i << ": under the top of the tower";
    if (p.scaleX) {
      EXPECT_EQ(*p.scaleX, -1) << i;
    }
    // More stars take a shorter time, and the limits must differ: two equal ones fail.
    EXPECT_GT(p.star1Time, p.star2Time) << i;
    EXPECT_GT(p.star2Time, p.star3Time) << i;
    EXPECT_GT(p.star3Time, 0) << i;
    // The first door has no predecessor, and `i - 1` would wrap round for the unsigned 0. Equal
    // heights pass because doors share rows, as levels 0 and 1 do at 180.
    if (i > 0) {
      EXPECT_GE(p.y, table[i - 1].y) << i << ": doors climb with the level id";
    }
    boxes.push_back({p.x - kDoorWidth / 2, p.x + kDoorWidth / 2, p.y - kDoorHeight / 2, p.y + kStarsTop});
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      // Two boxes are clear of each other as soon as one ends before the other begins on either
      // axis. Edges that just touch count as apart.
      const bool apart = boxes[i].r <= boxes[j].l || boxes[j].r <= boxes[i].l ||
                         boxes[i].t <= boxes[j].b || boxes[j].t <= boxes[i].b;
      EXPECT_TRUE(apart) << "doors " << i << " and " << j << " overlap";
    }
  }
}

TEST(LevelPlacements, AShortOrBrokenTableIsNamedFault) {
  // Default-built entries will do, because only their number differs between these cases. Thirteen
  // of them cover ids 0 to 12, so 13 is the first level named.
  std::vector<game::LevelPlacement> thirteen(13);
  EXPECT_EQ(game::levelPlacementsFault(thirteen, 91),
            "scenes/map/level_placements.json: no door for levels 13 to 90 (91 levels need one door each)");
  // With a single door lacking, the message uses the singular and no range. The space after 90
  // keeps a longer number from matching.
  EXPECT_NE(game::levelPlacementsFault(std::vector<game::LevelPlacement>(90), 91).find("no door for level 90 "),
            std::string::npos);
  EXPECT_EQ(game::levelPlacementsFault(std::vector<game::LevelPlacement>(91), 91), "");

  std::string error;
  // A failed parse returns an empty table and puts the reason in `error`, led by the source name
  // passed in. The string is reused below, so each failure must replace the old text, not add to
  // it.
  EXPECT_TRUE(game::parseLevelPlacements("{\"x\": 1}", "t", &error).empty());
  EXPECT_EQ(error, "t: must be a JSON array of entries");
  EXPECT_TRUE(game::parseLevelPlacements("[{\"x\": 1, \"y\": \"high\"}]", "t", &error).empty());
  EXPECT_EQ(error, "t: entry 0: \"y\" must be a number");
}

TEST(MapBackgrounds, SixteenPicturesTheSectionsTileTheTower) {
  game::resetMapBackgrounds();
  const auto& table = game::mapBackgrounds();
  ASSERT_EQ(table.size(), 16u);
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
    const game::MapBackground& b = table[k];
    EXPECT_EQ(b.atlas, "RGB888");
    EXPECT_EQ(b.filename, "vantorel_Menu_Section_1");
    EXPECT_EQ(b.x, 384);
    // 716.5 is half of 1433, so each section begins where the one below ends: section 1 is centred
    // at 2149.5 and covers 1433 to 2866. These values are exact in binary, which allows comparing
    // without a tolerance.
    EXPECT_EQ(b.y, 716.5 + 1433 * k);
    EXPECT_EQ(b.width, 768);
    EXPECT_EQ(b.height, 1433);
  }
  EXPECT_EQ(table[0].y - table[0].height / 2, 0) << "section 0 ends at the tower's bottom";
  // Entry 14 stands among the smaller pictures but continues the tiling as the tenth step: 716.5 +
  // 1433 * 9 = 13613.5.
  EXPECT_EQ(table[14].y, 13613.5);
  struct Pic {
    int index;
    const char* atlas;
    const char* frame;
    double x, y, w, h;
  };
  for (const Pic& p : {Pic{9, "RGBA8888", "underconstruction", 384, 12033, 778, 266},
                       Pic{10, "RGBA8888", "FULL_robot2", 234, 1600, 161.5, 255},
                       Pic{11, "RGBA8888", "FULL_robot3", 244, 3040, 161.5, 255},
                       Pic{12, "RGBA8888", "FULL_robot4", 114, 5545, 161.5, 255},
                       Pic{13, "RGBA8888", "FULL_robot5", 110, 8410, 161.5, 255},
                       Pic{15, "RGBA8888", "underconstruction", 384, 11313, 778, 266}}) {
    const game::MapBackground& b = table[p.index];
    EXPECT_EQ(b.atlas, p.atlas) << p.index;
    EXPECT_EQ(b.filename, p.frame) << p.index;
    EXPECT_EQ(b.x, p.x) << p.index;
    EXPECT_EQ(b.y, p.y) << p.index;
    EXPECT_EQ(b.width, p.w) << p.index;
    EXPECT_EQ(b.height, p.h) << p.index;
  }
}

TEST(MapBackgrounds, ABadEntryFailsTheTable) {
  std::string error;
  // The first entry is valid and only the second names an unknown atlas, which shows that one bad
  // entry discards the good ones too. Entries are counted from 0 in the message.
  const auto bad = engine::Json::parse(
      R"([{"atlas": "RGB888", "filename": "a", "x": 1, "y": 2, "width": 3, "height": 4},
          {"atlas": "RGB565", "filename": "b", "x": 1, "y": 2, "width": 3, "height": 4}])");
  EXPECT_TRUE(game::mapBackgroundsFromJson(bad, "t", &error).empty());
  EXPECT_EQ(error, "t: entry 1: \"atlas\" must be \"RGB888\" or \"RGBA8888\"");
  // Zero already counts as not positive, even with the other dimension valid.
  const auto flat = engine::Json::parse(
      R"([{"atlas": "RGB888", "filename": "a", "x": 1, "y": 2, "width": 0, "height": 4}])");
  EXPECT_TRUE(game::mapBackgroundsFromJson(flat, "t", &error).empty());
  EXPECT_EQ(error, "t: entry 0: the size must be positive");
}

// `sides` holds one letter per page and is indexed together with `speakers`, so both need the same
// length. `story` counts from 1 and goes into the text keys.
struct GivenStory {
  int beforeLevel;
  int story;
  const char* sides;
  std::vector<const char*> speakers;  // D, R1..R5
};

TEST(TextInterscenes, TheNineStoriesWithTheirPagesSidesAndSpeakers) {
  game::resetTextInterscenes();
  const auto& table = game::textInterscenes();
  const std::vector<GivenStory> given = {
      {0, 1, "llrllrl", {"D", "D", "R1", "D", "D", "R1", "D"}},
      {5, 2, "llrll", {"D", "D", "R1", "D", "D"}},
      {11, 3, "llrll", {"R2", "R2", "R1", "R2", "R2"}},
      {15, 4, "lrll", {"R2", "R1", "R2", "R2"}},
      {22, 5, "lrlrl", {"R3", "R1", "R3", "R1", "R3"}},
      {29, 6, "lrl", {"D", "R1", "D"}},
      {40, 7, "lrllrll", {"R4", "R1", "R4", "R4", "R2", "R4", "R4"}},
      {49, 8, "llrl", {"D", "D", "R1", "D"}},
      {66, 9, "lrlrlrl", {"R5", "R1", "R5", "R1", "R5", "R1", "R5"}}};
  ASSERT_EQ(table.size(), given.size());
  const game::Texts texts = shippedTexts();
  std::size_t pages = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const game::InterScene& s = table[i];
    const GivenStory& g = given[i];
    EXPECT_EQ(s.beforeLevel, g.beforeLevel);
    // The page loop indexes the given lists by the table's page count, so a mismatch must stop the
    // test here.
    ASSERT_EQ(s.pageCount(), g.speakers.size()) << i;
    pages += s.pageCount();
    for (std::size_t p = 0; p < s.pageCount(); ++p) {
      // Pages count from 0 here but from 1 in the keys: the first page of story 2 is
      // "scene2.text1".
      const std::string key = "scene" + std::to_string(g.story) + ".text" + std::to_string(p + 1);
      EXPECT_EQ(s.texts[p], key);
      EXPECT_TRUE(texts.contains(key)) << key;
      EXPECT_EQ(s.position[p], std::string(1, g.sides[p])) << key;
      const std::string who = g.speakers[p];
      // The digit after the R picks both name and picture: "R2" gives "robot2.name" and
      // "FULL_robot2".
      const std::string name = who == "D" ? "doktor.name" : "robot" + who.substr(1) + ".name";
      const std::string picture = who == "D" ? "FULL_doktor" : "FULL_robot" + who.substr(1);
      EXPECT_EQ(s.robotNames[p], name) << key;
      EXPECT_EQ(s.characterImages[p], picture) << key;
      EXPECT_TRUE(texts.contains(name)) << name;
    }
  }
  // The sum over the nine stories: 7 + 5 + 5 + 4 + 5 + 3 + 7 + 4 + 7.
  EXPECT_EQ(pages, 47u);
}

TEST(TextInterscenes, AStoryWhosePagesDoNotLineUpFailsTheTable) {
  struct Bad {
    const char* json;
    const char* error;
  };
  // Each case breaks a single rule and keeps the others, so the expected message can only come
  // from that rule. The first, for example, has two texts, names and pictures but one side.
  const Bad cases[] = {
      {R"([{"beforeLevel": 3, "texts": ["a", "b"], "position": ["l"], "robotNames": ["n", "n"],
            "characterImages": ["p", "p"]}])",
       "t: entry 0: the four page lists must be of one length"},
      {R"([{"beforeLevel": 3, "texts": [], "position": [], "robotNames": [], "characterImages": []}])",
       "t: entry 0 has no page"},
      {R"([{"beforeLevel": 3, "texts": ["a"], "position": ["x"], "robotNames": ["n"],
            "characterImages": ["p"]}])",
       "t: entry 0: a side must be \"l\" or \"r\""},
      {R"([{"beforeLevel": "3", "texts": ["a"], "position": ["l"], "robotNames": ["n"],
            "characterImages": ["p"]}])",
       "t: entry 0: \"beforeLevel\" must be a whole number"},
      {R"([{"beforeLevel": 3, "texts": ["a", 4], "position": ["l", "l"], "robotNames": ["n", "n"],
            "characterImages": ["p", "p"]}])",
       "t: entry 0: \"texts\" must be a list of texts"},
  };
  for (const Bad& c : cases) {
    std::string error;
    EXPECT_TRUE(game::interScenesFromJson(engine::Json::parse(c.json), "t", &error).empty()) << c.json;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
