/*
 * Checks the path of a game text from a CSV line to the screen. ParseCSVLine splits a line into
 * fields, ParseTexts and LoadTexts keep the first two fields of each row as key and text, and the
 * robot catalogue takes its names from such a table. Small tables written in the tests pin down
 * the grammar, while the shipped data file is checked for the keys and placeholders the game
 * relies on. The robot catalogue is cached between calls, so its test resets it before and after
 * use.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/log.h"
#include "scripts/readcsv.h"
#include "scripts/robotsdata.h"
#include "support/temp_dir.h"

namespace {

using Fields = std::vector<std::string>;

// One row of the grammar table; the name is shown when the row fails, since several of the lines
// look alike.
struct LineCase {
  const char* name;
  const char* line;
  Fields fields;
};

TEST(ParseCSVLine, Grammar) {
  const LineCase cases[] = {
      {"key and unquoted text", "death.rateme,Rate us,,,,", {"death.rateme", "Rate us", "", "", ""}},
      {"quoted text keeps commas", "k,\"one, two, three\",x", {"k", "one, two, three", "x"}},
      {"doubled quote gives one", "k,\"say \"\"hi\"\" now\"", {"k", "say \"hi\" now"}},
      {"doubled quote at the very start", "k,\"\"\"x\"\"\"", {"k", "\"x\""}},
      {"empty quoted field", "k,\"\",z", {"k", "", "z"}},
      {"one character after the closing quote is skipped", "\"a\"xb,c", {"a", "b", "c"}},
      {"unquoted field keeps quotes and backslashes", "k,a\"b\\c", {"k", "a\"b\\c"}},
      {"comma at the end adds nothing", "a,", {"a"}},
      {"two commas give an empty field", "a,,b", {"a", "", "b"}},
      {"leading comma gives an empty key", ",text", {"", "text"}},
      {"empty line", "", {}},
      {"lone comma", ",", {""}},
      {"carriage return stays in an unquoted last field", "k,v\r", {"k", "v\r"}},
      {"carriage return after a closing quote is skipped", "k,\"v\"\r", {"k", "v"}},
      {"backslash-comma in an unquoted field still ends it", "k,a\\,b", {"k", "a\\", "b"}},
      {"backslash-comma in a quoted field is kept for the escapes", "k,\"a\\,b\"", {"k", "a\\,b"}},
      {"quoted field without its closing quote takes the rest", "k,\"open, end", {"k", "open, end"}},
      {"quoted field ending the line", "k,\"v\"", {"k", "v"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(game::ParseCSVLine(c.line), c.fields);
  }
  // With another separator the comma has no special meaning; here the semicolon alone splits the
  // line.
  EXPECT_EQ(game::ParseCSVLine("a;b;c", ';'), (Fields{"a", "b", "c"}));
}

// Each row checks one rule from the raw text to the finished table. The line is split first and
// escapes are resolved afterwards, which is why a backslash before a comma protects it only inside
// quotes.
TEST(LoadTexts, RowsEscapesAndLaterRowsWin) {
  const game::Texts texts = game::ParseTexts(
      "plain,Hello,Hej,Hola\n"
      "lines,One\\nTwo\n"
      "quotedcomma,\"a\\, b\"\n"
      "unquotedcomma,a\\, b\n"
      "twice,first\n"
      "twice,second\n"
      ",empty key\n"
      "\n"
      "keyonly\n"
      "crlf,text\r\n"
      "last,no line feed");
  EXPECT_EQ(texts.get("plain"), "Hello");  // the other languages never reach the table
  EXPECT_EQ(texts.get("lines"), "One\nTwo");
  EXPECT_EQ(texts.get("quotedcomma"), "a, b");
  // The unquoted comma ends the field after the backslash, and a backslash with nothing behind it
  // is kept as it is.
  EXPECT_EQ(texts.get("unquotedcomma"), "a\\");
  EXPECT_EQ(texts.get("twice"), "second");
  EXPECT_EQ(texts.get(""), "empty key");
  EXPECT_EQ(texts.get("keyonly"), "");
  // Rows are split at the line feed alone, so a file with CRLF endings leaves a carriage return at
  // the end of an unquoted text.
  EXPECT_EQ(texts.get("crlf"), "text\r");
  EXPECT_EQ(texts.get("last"), "no line feed");
  EXPECT_EQ(texts.find("missing"), nullptr);
  // A missing key comes back as its own text, so use find() where absence must be told apart from
  // a real text.
  EXPECT_EQ(texts.get("missing"), "missing");
  // There are eleven lines: the blank one adds nothing and "twice" counts once, which leaves nine.
  // The empty key is an entry like the others.
  EXPECT_EQ(texts.size(), 9u);
}

TEST(LoadTexts, EscapesApplyToTheTextNotTheKey) {
  const game::Texts texts = game::ParseTexts("a\\nb,x\\ny\n");
  // The key keeps its backslash and its n as two characters, while the same pair in the text
  // becomes a line feed.
  ASSERT_NE(texts.find("a\\nb"), nullptr);
  EXPECT_EQ(*texts.find("a\\nb"), "x\ny");
}

// The second argument is the root directory. A path that climbs out of it or is absolute gives an
// empty table, the same result as a missing file, so callers need only check empty().
TEST(LoadTexts, MissingFileOrPathOutsideGivesAnEmptyTable) {
  engine::log::Capture log;
  shelltest::TempDir dir;
  EXPECT_TRUE(game::LoadTexts("data/texts.csv", dir.path()).empty());
  EXPECT_TRUE(game::LoadTexts("../etc/passwd", dir.path()).empty());
  EXPECT_TRUE(game::LoadTexts("/etc/passwd", dir.path()).empty());
  // A file that does exist under the same root loads, so the empty tables above come from their
  // paths and not from the directory.
  dir.writeFile("t.csv", "k,v\n");
  EXPECT_EQ(game::LoadTexts("t.csv", dir.path()).get("k"), "v");
}

// Every text key that a screen, panel or notification of the game looks up.
std::vector<std::string> requiredKeys() {
  // Keys are matched exactly, so their uneven capitals, as in "reachStars" and "reachedlevels",
  // have to stay as the data file has them.
  std::vector<std::string> keys = {
      "app.name", "start.taptoplay", "test.bro",
      "button.backtomap", "button.buycoins", "button.buylives", "button.claim", "button.continue",
      "button.exit", "button.no", "button.playagain", "button.toforge", "button.yes",
      "aim.both", "aim.enemies", "aim.key", "aim.keys", "aim.normal",
      "tutorial.pp", "tutorial.swipe", "tutorial.tap", "tutorial.tap2",
      "death.congratulation", "death.pushText", "death.pushTitle", "death.rateme",
      "death.yourscoreis",
      "dialog.outoflives", "coins.description", "doktor.name", "notification.livesfull",
      "menu.claim", "menu.nextachievement", "menu.unlocked",
      "powerupPP.desc", "powerupSh.desc", "powerupSc.desc", "powerupkey.desc",
      "achievement.title", "achievement.claim", "achievement.claimed",
      "achievement.reachStars", "achievement.reachLevels", "achievement.defeatEnemies",
      "achievement.collectNuts", "achievement.reachedStars", "achievement.reachedlevels",
      "achievement.defeatedEnemies", "achievement.collectedNuts",
  };
  for (int n = 1; n <= 5; ++n) keys.push_back("robot" + std::to_string(n) + ".name");
  for (int n = 1; n <= 6; ++n) {
    keys.push_back("offer" + std::to_string(n) + ".title");
    keys.push_back("offer" + std::to_string(n) + ".text");
  }
  for (const char* id : {"feelingjumpy", "highjumper", "jumpingjack", "cantstopjumping",
                         "igetupagain", "freshfromthefactory", "unboxed", "scuffmarks",
                         "veteranrobot", "robotsurvivor", "antisentinel", "sentinelbuster",
                         "sparepartmachine", "nutcollector", "pocketnuts", "robosquirrel",
                         "robobank"}) {
    keys.push_back(std::string("achievement.") + id + ".name");
  }
  // Story N has pages "sceneN.text1" up to its page count.
  const int pages[] = {7, 5, 5, 4, 5, 3, 7, 4, 7};
  // The array counts from 0 and the stories from 1, hence n - 1. Story 1 gives scene1.text1 to
  // scene1.text7; the nine stories add 47 keys. A story that gains a page needs its count raised
  // here, or the new text goes unchecked.
  for (int n = 1; n <= 9; ++n) {
    for (int k = 1; k <= pages[n - 1]; ++k) {
      keys.push_back("scene" + std::to_string(n) + ".text" + std::to_string(k));
    }
  }
  return keys;
}

game::Texts shippedTexts() {
  // The parent step belongs to the root and not to the path, because a path that leaves its root
  // gives an empty table.
  return game::LoadTexts("data/texts.csv", std::string(VANTOREL_TEST_SOURCE_DIR) + "/..");
}

TEST(TextsFile, HoldsEveryKeyTheGameShows) {
  const game::Texts texts = shippedTexts();
  // Stops here when the file did not load, instead of failing later on the first key as if only
  // that one were missing.
  ASSERT_FALSE(texts.empty());
  for (const auto& key : requiredKeys()) {
    const std::string* text = texts.find(key);
    // The lookup has to be find(): get() would answer a missing key with the key itself, which is
    // not empty and would pass.
    ASSERT_NE(text, nullptr) << key;
    EXPECT_FALSE(text->empty()) << key;
  }
}

TEST(TextsFile, PlaceholdersTheScreensReplace) {
  const game::Texts texts = shippedTexts();
  // Goal texts of achievements: every "0" becomes the goal, so exactly one.
  for (const char* key : {"achievement.reachStars", "achievement.reachLevels",
                          "achievement.defeatEnemies", "achievement.collectNuts",
                          "achievement.reachedStars", "achievement.reachedlevels",
                          "achievement.defeatedEnemies", "achievement.collectedNuts"}) {
    const std::string text = texts.get(key);
    // With a goal of 50, a text "Reach 0 stars" becomes "Reach 50 stars"; a second zero anywhere
    // in the text, even inside a number such as 10, would be replaced too.
    EXPECT_EQ(std::count(text.begin(), text.end(), '0'), 1) << key;
  }
  EXPECT_NE(texts.get("aim.both").find("NUM2"), std::string::npos);
  // The trailing space matters: a plain "NUM" would also be found inside "NUM2" and prove nothing
  // about the first placeholder.
  EXPECT_NE(texts.get("aim.both").find("NUM "), std::string::npos);
  EXPECT_NE(texts.get("aim.keys").find("NUM"), std::string::npos);
  EXPECT_NE(texts.get("aim.enemies").find("NUM"), std::string::npos);
}

TEST(Robotsdata, RecordsByNumber) {
  const game::Texts texts = game::ParseTexts("robot1.name,First\nrobot5.name,Fifth\n");
  // Drops any catalogue cached by an earlier call; otherwise the names would not come from the
  // table above.
  game::resetRobotsdata();
  const game::RobotCatalogue& robots = game::robotsdata(texts);
  ASSERT_NE(robots.robot(1), nullptr);
  EXPECT_EQ(robots.robot(1)->name, "First");
  EXPECT_EQ(robots.robot(1)->imageS, "FULL_robot1");
  // The box image names follow no pattern from the robot number, so they are checked one by one,
  // unlike "FULL_robot1".
  EXPECT_EQ(robots.robot(1)->boximageS, "rorotBox_2QT-BOB");
  EXPECT_EQ(robots.robot(4)->boximageS, "rorotBox_B4D-LVS");
  EXPECT_EQ(robots.robot(5)->name, "Fifth");
  EXPECT_EQ(robots.robot(5)->boximageS, "rorotBox_B1N-J1M");
  // This differs from Texts::get, which would have answered "robot2.name".
  EXPECT_EQ(robots.robot(2)->name, "");  // a missing text stays empty
  // Numbers run from 1 to 5; both neighbours of that range give null rather than a record.
  EXPECT_EQ(robots.robot(0), nullptr);
  EXPECT_EQ(robots.robot(6), nullptr);
  EXPECT_EQ(game::RobotCatalogue::size(), 5);
  // Names were copied at the first load; a later table changes nothing.
  EXPECT_EQ(&game::robotsdata(game::Texts()), &robots);
  EXPECT_EQ(game::robotsdata(game::Texts()).robot(1)->name, "First");
  // Leaves no cached catalogue behind, so a later user in the same process loads its own. The
  // reference taken above must not be used after this.
  game::resetRobotsdata();
}

}  // namespace
