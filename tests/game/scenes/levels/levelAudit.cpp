/*
 * Checks the game's level data against what is expected of it and hands back the faults as lines
 * of text, an empty list meaning none. A level loaded by loadAuditedLevel is read through View,
 * which numbers floors and cells from 1, and is then compared with a table row by checkSummary and
 * with structural rules, listed oddities and description claims by checkRules. levelWideRules runs
 * before the other rules because it establishes that the rows they index exist. checkAcrossLevels
 * needs the complete set in id order, since it picks levels by position and compares totals and
 * grids between them.
 */
#include "levelAudit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <sstream>

#include "engine/base/json.h"
#include "engine/base/paths.h"
#include "scenes/scenarios/floor.h"

namespace levelaudit {

namespace {

using game::FloorKind;

// ---------------------------------------------------------------------------
// The summary tables, one row per level id.

const std::vector<SummaryRow>& tables() {
  // Built on the first call and kept for the rest of the run, so the reference handed out stays
  // valid. A row's place in the vector is its level id: expectedRow indexes by id, so the rows of
  // the include have to start at level 0 and follow without gaps.
  static const std::vector<SummaryRow> rows = [] {
    // A plain aggregate filled by position from the included rows. The field order here and the
    // column order of levelTables.inc must change together: two neighbouring int columns swapped
    // on one side would still compile and would put the numbers under the wrong names.
    struct R {
      int level, floors, s, m, c, n, doorFloor, doorCell, kp, kn, er, el, err, en;
      bool clear;
      int w, we, bolts, pills;
      bool water;
      const char* offered;
      int robot;
    };
    // Level, floors, static/moving/conveyor/none, door floor (cell), keys
    // placed/needed, enemies random/left/right (-1: the table gives the total
    // only), enemies, clear, walls, barriers, bolts, pills, water, offered,
    // robot.
    static const R raw[] = {
#include "levelTables.inc"
    };
    std::vector<SummaryRow> out;
    for (const R& r : raw) {
      SummaryRow row;
      row.level = r.level;
      row.floors = r.floors;
      // Slots 0 to 3 are static, moving, conveyor and none. summarize picks the slot from the
      // numeric value of FloorKind, so this order has to agree with the enum, or checkSummary
      // compares one kind's count with another's.
      row.kinds[0] = r.s;
      row.kinds[1] = r.m;
      row.kinds[2] = r.c;
      row.kinds[3] = r.n;
      row.doorFloor = r.doorFloor;
      row.doorCell = r.doorCell;
      row.keysPlaced = r.kp;
      row.keysNeeded = r.kn;
      row.enemiesRandom = r.er;
      row.enemiesLeft = r.el;
      row.enemiesRight = r.err;
      row.enemies = r.en;
      row.clear = r.clear;
      row.walls = r.w;
      row.barriers = r.we;
      row.bolts = r.bolts;
      row.pills = r.pills;
      row.water = r.water;
      row.offered = r.offered;
      row.robot = r.robot;
      out.push_back(row);
    }
    return out;
  }();
  return rows;
}

// ---------------------------------------------------------------------------
// A level read the way the floor stack reads it; floors numbered 1 (bottom)
// to numFloors.

constexpr double kWidth = 768;
// Half widths used by overHole with a strict comparison. An object 69 units from a hole's centre
// on a static floor is over it and one 70 units away is not; on a conveyor the limit is 50.
constexpr double kStaticGapHalf = 70;    // holeWidthHalf
constexpr double kConveyorGapHalf = 50;  // holeWidthHalfConveyor

// The match is exact and case-sensitive, so "EE" or "El" is no enemy. Such cells are left out of
// the enemy counts and turn up in quirks, which expects them by level.
bool isEnemy(const std::string& t) { return t == "E" || t == "EL" || t == "ER"; }
// The tokens that count as an object. A contents cell that is neither empty nor accepted here is
// treated as outside the vocabulary, so adding a token here also changes the object limits per
// floor and what quirks reports.
bool isObject(const std::string& t) {
  return t == "d" || isEnemy(t) || t == "W" || t == "WE" || t == "C" || t == "PP" || t == "k";
}

class View {
 public:
  // Keeps references to the level and its settings and copies nothing, so the AuditedLevel must
  // outlive the View. Building one is cheap, which is why checkAcrossLevels makes one per level
  // inside its loops.
  explicit View(const AuditedLevel& level) : level_(level), s_(level.settings) {}

  int id() const { return level_.id; }
  int floors() const { return s_.numFloors; }
  // Floor 1 is element 0 of the rows, and the accessors below shift cells the same way. There is
  // no bounds check: f has to lie in 1 to floors() with that many rows present, and a cell in 1 to
  // 8. The rules test the row count before they come here.
  const game::FloorRow& row(int f) const { return s_.floors[f - 1]; }
  const game::ContentsRow& contents(int f) const { return s_.contents[f - 1]; }
  const std::string& at(int f, int cell) const { return contents(f)[cell - 1]; }
  const std::string& floorCell(int f, int cell) const { return row(f)[cell - 1]; }
  // The kind comes from the game's own floorKindOf rather than from a second reading of the tokens
  // here, so a row with an odd token is judged by the kind the game gives it.
  FloorKind kind(int f) const { return game::floorKindOf(row(f)); }
  bool isStatic(int f) const { return kind(f) == FloorKind::Static; }
  bool isMoving(int f) const { return kind(f) == FloorKind::Moving; }
  bool isConveyor(int f) const { return kind(f) == FloorKind::Conveyor; }
  // The holes as the game finds them, given as x positions that can be compared with
  // objectXOfCell. They are worked out again on each call. This may differ from runs, which looks
  // at the raw "h" cells, so rules about play use this and rules about how a row is written use
  // runs or hCells.
  std::vector<double> holes(int f) const { return game::findHoles(row(f)); }
  int holeCount(int f) const { return static_cast<int>(holes(f).size()); }
  // Runs of "h" cells in the row, whatever the kind.
  int runs(int f) const {
    // A cell starts a run when it is "h" and its left neighbour is not. In the row s h h s h s s
    // s, cells 2 and 5 start runs, giving 2, while hCells gives 3. The test for c == 1 comes first
    // so that cell 0 is not read.
    int n = 0;
    for (int c = 1; c <= 8; ++c) {
      if (floorCell(f, c) == "h" && (c == 1 || floorCell(f, c - 1) != "h")) ++n;
    }
    return n;
  }
  // Counts cells, not holes. Comparing it with runs tells whether a hole is wider than one cell:
  // the two are equal exactly when each run is a single "h".
  int hCells(int f) const { return cells(row(f), "h"); }
  bool has(int f, const char* token) const { return cells(row(f), token) > 0; }
  // 'L', 'R' or 'X' (drawn at random) for a moving or conveyor floor: the
  // last marker of the row wins.
  char direction(int f) const {
    // Markers of the floor's own family count: "ml" and "mr" on a moving floor, "cl" and "cr" on
    // others. A bare "m" or "c" leaves d alone, so m, mr, m gives 'R' and a row of plain "m" stays
    // 'X'. A static row without conveyor markers also yields 'X', so callers that count random
    // floors test the kind first.
    char d = 'X';
    const bool moving = isMoving(f);
    for (const std::string& t : row(f)) {
      if (t == (moving ? "ml" : "cl")) d = 'L';
      if (t == (moving ? "mr" : "cr")) d = 'R';
    }
    return d;
  }
  // Whether the row's floor places its contents.
  bool places(int f) const {
    // A static floor without a hole places nothing, which covers the bottom and the top floor.
    // Their contents cells, such as the walls in level 1's bottom row, are data that build no
    // object.
    switch (kind(f)) {
      case FloorKind::Static: return holeCount(f) > 0;
      case FloorKind::Moving:
      case FloorKind::Conveyor: return true;
      case FloorKind::None: return false;
    }
    return false;
  }
  int count(int f, const char* token) const { return cells(contents(f), token); }
  // Adds up the floors from 1 to numFloors; rows beyond that are not part of the level and are not
  // counted.
  int count(const char* token) const {
    int n = 0;
    for (int f = 1; f <= floors(); ++f) n += count(f, token);
    return n;
  }
  int enemies(int f) const { return count(f, "E") + count(f, "EL") + count(f, "ER"); }
  // Counts object cells whatever their token. Empty cells and tokens outside the vocabulary add
  // nothing, so a floor with "W", "w" and "k" has two objects.
  int objects(int f) const {
    int n = 0;
    for (const std::string& t : contents(f)) n += isObject(t) ? 1 : 0;
    return n;
  }
  // Floors (1-based) whose contents hold `token`, bottom first, once per cell.
  std::vector<int> floorsOf(const char* token) const {
    // A floor appears as many times as it has matching cells. Two walls on floor 1 and one on
    // floors 4, 7 and 9 give 1, 1, 4, 7, 9, which is the form the claims are written in.
    std::vector<int> out;
    for (int f = 1; f <= floors(); ++f) {
      for (int i = 0; i < count(f, token); ++i) out.push_back(f);
    }
    return out;
  }
  // Merges the three enemy tokens in floor order, so the result can be compared with floorsOf of
  // another token, and its size is the number of enemies in the level.
  std::vector<int> enemyFloors() const {
    std::vector<int> out;
    for (int f = 1; f <= floors(); ++f) {
      for (int i = 0; i < enemies(f); ++i) out.push_back(f);
    }
    return out;
  }
  // The door's floor and cell, or {0, 0}.
  std::pair<int, int> door() const {
    // Takes the first "d" from the bottom up and from left to right. With several doors the others
    // go unseen here, so levelWideRules counts the "d" cells as well. Floor 0 does not exist,
    // which lets callers use the floor number as the test for a door.
    for (int f = 1; f <= floors(); ++f) {
      for (int c = 1; c <= 8; ++c) {
        if (at(f, c) == "d") return {f, c};
      }
    }
    return {0, 0};
  }
  // Whether the object of a cell stands over a hole of its floor (within
  // the gap that the floor leaves around the hole).
  bool overHole(int f, int cell) const {
    // The object's x is compared with each hole's centre. For a hole at 300, an object at 365 is
    // 65 away: over the hole on a static or moving floor, where the limit is 70, and beside it on
    // a conveyor, where the limit is 50.
    const double x = game::objectXOfCell(cell);
    const double half = isConveyor(f) ? kConveyorGapHalf : kStaticGapHalf;
    for (double h : holes(f)) {
      if (std::abs(x - h) < half) return true;
    }
    return false;
  }
  // Whether some cell of floor f holding `token` stands over a hole.
  bool tokenOverHole(int f, const char* token) const {
    for (int c = 1; c <= 8; ++c) {
      if (at(f, c) == token && overHole(f, c)) return true;
    }
    return false;
  }
  bool enemyOverHole(int f) const {
    for (int c = 1; c <= 8; ++c) {
      if (isEnemy(at(f, c)) && overHole(f, c)) return true;
    }
    return false;
  }
  const game::LevelSettings& settings() const { return s_; }
  const AuditedLevel& level() const { return level_; }

 private:
  // A template because floor rows and contents rows may be different types; all it needs is a
  // range of strings. Matching is on the whole token, so "h" does not match "hr". The token must
  // not be null, since std::string is compared with it.
  template <class Row>
  static int cells(const Row& row, const char* token) {
    return static_cast<int>(std::count(row.begin(), row.end(), token));
  }
  const AuditedLevel& level_;
  const game::LevelSettings& s_;
};

// Collects faults, each line prefixed with the level.
class Faults {
 public:
  explicit Faults(int level) : prefix_("level " + std::to_string(level) + ": ") {}
  // Records and carries on, so one run reports as many faults as it can find. It does not stop the
  // caller: code that relies on a condition still has to test it, as the row-count check does with
  // its own return.
  void expect(bool ok, const std::string& what) {
    if (!ok) lines_.push_back(prefix_ + what);
  }
  // Moves the lines out, so it belongs at the very end of a check; what the collector holds
  // afterwards is not to be relied on.
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  std::string prefix_;
  std::vector<std::string> lines_;
};

// Joins the offered kinds in a fixed order, for example "P+K" for power and key, and gives an
// empty text when none is offered. checkSummary compares it as text with the table, so the order
// and the abbreviations have to be the ones used there.
std::string offeredOf(const game::LevelSettings& s) {
  std::string out;
  const std::pair<bool, const char*> kinds[] = {
      {s.hasPowerPill, "P"}, {s.hasShieldPill, "Sh"}, {s.hasScubaPill, "Sc"}, {s.hasKeyPill, "K"}};
  for (const auto& [on, name] : kinds) {
    if (!on) continue;
    if (!out.empty()) out += "+";
    out += name;
  }
  return out;
}

// Writes 3, 6, 9 as "[3,6,9]" and an empty list as "[]". The claims hold literals in this exact
// form, without spaces, and features recognises a list by its opening bracket.
std::string listOf(const std::vector<int>& v) {
  std::string out;
  for (int x : v) out += (out.empty() ? "" : ",") + std::to_string(x);
  return "[" + out + "]";
}

bool inGroup(int id, int lo, int hi) { return id >= lo && id <= hi; }
// Levels 6 to 9 are left out although their ids fall in the middle: their data follows the rules
// of levels 50 to 69 and is checked with them in thirdRunRules.
bool firstChapter(int id) { return inGroup(id, 0, 5) || inGroup(id, 10, 49); }

// ---------------------------------------------------------------------------
// Rules.

// The needs of the readers and the rules that all 91 levels keep.
void levelWideRules(const View& v, Faults& out) {
  const game::LevelSettings& s = v.settings();
  const int n = v.floors();
  out.expect(n >= 11 && n <= 15, "numFloors " + std::to_string(n) + " outside 11 to 15");
  out.expect(static_cast<int>(s.floors.size()) >= n && static_cast<int>(s.contents.size()) >= n,
             "fewer rows than numFloors");
  // Stops here because the View indexes rows without a check, so going on with too few rows would
  // read past the end. checkRules repeats this test after the call, for the same reason.
  if (static_cast<int>(s.floors.size()) < n || static_cast<int>(s.contents.size()) < n) return;

  for (int f = 1; f <= n; ++f) {
    const std::string at = "floor " + std::to_string(f) + ": ";
    out.expect(v.kind(f) != FloorKind::None, at + "row builds no floor");
    out.expect(v.runs(f) <= 2, at + "more than two hole runs");
    // direction lets the last marker decide, so a row holding both would move by whichever stands
    // further right. The rule keeps a row's direction independent of the order of its cells.
    out.expect(!(v.has(f, "ml") && v.has(f, "mr")), at + "both \"ml\" and \"mr\"");
    out.expect(!(v.has(f, "cl") && v.has(f, "cr")), at + "both \"cl\" and \"cr\"");
    // Limited to floors that place their contents: on a floor that places nothing, the cells build
    // nothing and their number does not matter.
    if (v.places(f)) {
      out.expect(v.objects(f) <= 4, at + std::to_string(v.objects(f)) + " objects, more than 4");
    }
    // Uses the count of holes the game finds, not the "h" cells, and leaves out the bottom and top
    // floors, which must have none.
    if (f > 1 && f < n && v.isStatic(f)) {
      out.expect(v.holeCount(f) >= 1 && v.holeCount(f) <= 2, at + "a static floor needs one or two holes");
    }
  }
  // Bottom and top: static, no hole; contents empty but the two unbuilt
  // walls of levels 1 and 41's bottom rows.
  for (int f : {1, n}) {
    const std::string at = "floor " + std::to_string(f) + ": ";
    out.expect(v.isStatic(f) && v.hCells(f) == 0, at + "bottom and top must be static without a hole");
  }
  for (int c = 1; c <= 8; ++c) {
    out.expect(v.at(n, c).empty(), "the top row must be empty");
    // The exception covers the "W" token alone, and the next check fixes the number at two. The
    // bottom floor is static without a hole, so it does not place these walls.
    const bool wallsBelow = v.id() == 1 || v.id() == 41;
    out.expect(v.at(1, c).empty() || (wallsBelow && v.at(1, c) == "W"), "the bottom row must be empty");
  }
  if (v.id() == 1 || v.id() == 41) out.expect(v.count(1, "W") == 2, "two pipe walls on the bottom row");

  // The door: exactly one, on a static floor with a hole, not at the bottom
  // or the top, never in cell 4 or 8.
  out.expect(v.count("d") == 1, "exactly one door (\"d\"), found " + std::to_string(v.count("d")));
  const auto [df, dc] = v.door();
  // Skipped when there is no door; the count above has already reported that, and the tests below
  // would only add noise about floor 0.
  if (df) {
    out.expect(df > 1 && df < n, "the door on the bottom or top row");
    out.expect(v.isStatic(df) && v.holeCount(df) > 0, "the door's floor must be static with a hole");
    out.expect(dc != 4 && dc != 8, "the door in cell " + std::to_string(dc));
  }

  // Keys: at least numberKeys "k" cells, all placed; equal but in 38 and 84.
  const int keys = v.count("k");
  // These two levels place one key more than the door asks for. Both numbers are fixed, so a
  // change of either the cells or numberKeys in them shows up, and in the other levels the two
  // must be equal.
  if (v.id() == 38) {
    out.expect(keys == 3 && s.numberKeys == 2, "3 keys placed for 2 needed");
  } else if (v.id() == 84) {
    out.expect(keys == 4 && s.numberKeys == 3, "4 keys placed for 3 needed");
  } else {
    out.expect(keys == s.numberKeys, "\"k\" cells " + std::to_string(keys) + " != numberKeys " +
                                         std::to_string(s.numberKeys));
  }
  out.expect(s.numberKeys >= 0 && s.numberKeys <= 4, "numberKeys outside 0 to 4");
  for (int f = 1; f <= n; ++f) {
    // A key or an enemy on a floor that places nothing would be counted in the data and be absent
    // from the tower, so a goal that depends on it could not be met.
    if (v.count(f, "k")) out.expect(v.places(f), "a key on floor " + std::to_string(f) + ", which places nothing");
    // Every counted enemy is built (and, here, every enemy at all).
    if (v.enemies(f)) {
      out.expect(v.places(f), "an enemy on floor " + std::to_string(f) + ", which places nothing");
    }
    if (v.places(f)) out.expect(v.objects(f) <= 6, "more than six objects on one floor");
  }

  // Holes up to the highest floor the robot must reach.
  int highest = df;
  // Starts from the door's floor and is raised by each key, and by each enemy if clearing them
  // opens the door. In level 73 the door is on floor 2 and the keys are on floor 10, so highest is
  // 10 and floors 2 to 10 must be passable.
  for (int f = 1; f <= n; ++f) {
    if (v.count(f, "k") || (s.clearEnemiesToOpenDoor && v.enemies(f))) highest = std::max(highest, f);
  }
  for (int f = 2; f <= highest; ++f) {
    // A moving floor passes without an "h" cell, as floor 3 of level 24 needs: its row has none.
    // Static and conveyor floors must show at least one "h".
    const bool open = v.isMoving(f) || v.hCells(f) > 0;
    out.expect(open, "floor " + std::to_string(f) + " has no hole below a goal");
  }

  out.expect(!s.hasScubaPill || s.hasWater, "the scuba pill offered in a dry level");
  static const std::map<int, int> robots = {{11, 2}, {22, 3}, {25, 3}, {40, 4}, {66, 5}};
  // Both sides are optionals, so the check works in both directions: level 11 must grant robot 2,
  // and a level that is not in the map must grant none.
  const auto r = robots.find(v.id());
  out.expect(s.unlockRobot == (r == robots.end() ? std::optional<int>() : std::optional<int>(r->second)),
             "unlockRobot");
}

// Levels 0 to 5 and 10 to 27.
void firstRunRules(const View& v, Faults& out) {
  out.expect(!v.settings().hasWater, "no level of this run has water");
  for (int f = 1; f <= v.floors(); ++f) out.expect(!v.isConveyor(f), "no conveyor floor in this run");
}

// Levels 28 to 49.
void secondRunRules(const View& v, Faults& out) {
  const int id = v.id();
  // One equality covers both halves of the range: water below level 40 is a fault, and so is a dry
  // level from 40 on. The message is picked to fit the half.
  out.expect(v.settings().hasWater == (id >= 40), id >= 40 ? "levels 40 to 49 have water" : "levels 28 to 39 are dry");
  if (id <= 39) out.expect(!offeredOf(v.settings()).empty(), "levels 28 to 39 offer a pill kind");
  for (int f = 1; f <= v.floors(); ++f) {
    const std::string at = "floor " + std::to_string(f) + ": ";
    out.expect(!v.isConveyor(f), at + "no conveyor floor in this run");
    // Every hole a single "h" cell.
    out.expect(v.hCells(f) == v.runs(f), at + "a hole wider than one cell");
    if (v.places(f) && f > 1 && f < v.floors()) out.expect(v.objects(f) <= 3, at + "more than three objects");
    if (v.isMoving(f)) {
      // Level 42 shares its grids with level 2, whose floors 8 and 9 mix "m" and "mr";
      // checkAcrossLevels holds the two levels equal. The exception here therefore goes together
      // with level 2's claim.
      const bool mixed = id == 42 && (f == 8 || f == 9);
      // Being a set, it reduces a uniform row to one entry, so its size tells whether the row
      // mixes tokens. The holes are left out because they are allowed beside whichever token fills
      // the row.
      std::set<std::string> tokens;
      for (const std::string& t : v.row(f)) {
        if (t != "h") tokens.insert(t);
      }
      if (mixed) {
        out.expect(tokens == std::set<std::string>{"m", "mr"}, at + "mixes \"m\" and \"mr\"");
      } else {
        // The size is tested before the first element is read, and the short circuit keeps begin()
        // from being read on an empty set. With eight cells to a row, one "h" and a single other
        // token leave seven cells of that token.
        out.expect(v.hCells(f) == 1 && tokens.size() == 1 &&
                       (*tokens.begin() == "ml" || *tokens.begin() == "mr" || *tokens.begin() == "m"),
                   at + "a moving row is one \"h\" and seven cells of one direction token");
      }
    }
  }
}

// Levels 6 to 9 and 50 to 69.
void thirdRunRules(const View& v, Faults& out) {
  const int id = v.id();
  const game::LevelSettings& s = v.settings();
  const int n = v.floors();
  // hasDoor is an optional, and an empty one does not equal true. A level that leaves the field
  // out therefore fails here, while checkRules lets levels of the first chapter omit it.
  out.expect(v.level().hasDoor == true, "\"hasDoor\" must be written true");
  out.expect(s.numberKeys == 0 || s.numberKeys == 2 || s.numberKeys == 3 || s.numberKeys == 4,
             "numberKeys is 0, 2, 3 or 4");
  for (int f : {1, n}) {
    for (int c = 1; c <= 8; ++c) out.expect(v.floorCell(f, c) == "s", "bottom and top are eight \"s\"");
  }
  // Pairs of level and floor. These two floors have two holes where the other inner floors of this
  // run have one.
  const std::set<std::pair<int, int>> twoHoles = {{9, 4}, {52, 5}};
  for (int f = 2; f < n; ++f) {
    const std::string at = "floor " + std::to_string(f) + ": ";
    const bool two = twoHoles.count({id, f}) > 0;
    // Demanding the same number from hCells and runs also fixes the width: two "h" cells side by
    // side are 2 cells but 1 run, which fits neither form.
    out.expect(v.hCells(f) == (two ? 2 : 1) && v.runs(f) == (two ? 2 : 1),
               at + (two ? "two single-cell holes" : "exactly one single-cell hole"));
    // Uniform rows, but for the quirks.
    std::set<std::string> tokens;
    for (const std::string& t : v.row(f)) {
      if (t != "h") tokens.insert(t);
    }
    // These rows hold a token outside the vocabulary, so they cannot be uniform. Each of them is
    // listed with its exact cell in quirks, which checks what this test lets through. A row added
    // here needs an entry there.
    const bool quirk = (id == 9 && (f == 4 || f == 5)) || (id == 57 && f == 10) || (id == 62 && f == 3) ||
                       (id == 59 && f == 8);
    if (!quirk) {
      // The single token the row must consist of, or null when either direction will do. A static
      // row wants "s", floor 2 of level 9 wants "m", a conveyor of level 67 wants "c", and other
      // moving or conveyor rows are left null, to be uniform in one of their two directions.
      const char* want = v.isStatic(f) ? "s" : nullptr;
      if (v.isMoving(f)) {
        const bool random = (id == 9 && f == 2) || (id == 69 && f == 5);
        if (random) want = "m";
      }
      if (v.isConveyor(f) && id == 67) want = "c";
      if (want) {
        out.expect(tokens == std::set<std::string>{want}, at + "a uniform row of \"" + want + "\"");
      } else if (v.isMoving(f)) {
        out.expect(tokens == std::set<std::string>{"ml"} || tokens == std::set<std::string>{"mr"},
                   at + "a uniform \"ml\" or \"mr\" row");
      } else {
        out.expect(tokens == std::set<std::string>{"cl"} || tokens == std::set<std::string>{"cr"},
                   at + "a uniform \"cl\" or \"cr\" row");
      }
    }
    out.expect(v.objects(f) <= 3, at + "more than three objects");
    out.expect(v.enemies(f) <= 1, at + "more than one enemy");
  }
  for (int f = 1; f <= n; ++f) {
    for (const std::string& t : v.contents(f)) {
      out.expect(t.empty() || isObject(t), "an unknown contents token \"" + t + "\"");
    }
  }
  // The door: one hole on its floor, 115 units or more from it; nothing else
  // on that floor but in 51 (an "E" enemy) and 53 (a key).
  const auto [df, dc] = v.door();
  if (df) {
    out.expect(v.holeCount(df) == 1, "the door's floor has one hole");
    for (double h : v.holes(df)) {
      // Measured from the cell's object position to the hole's centre. A distance of exactly 115
      // passes, 114 does not.
      out.expect(std::abs(game::objectXOfCell(dc) - h) >= 115, "the door stands within 115 units of the hole");
    }
    const bool lowDoor = id == 53 || id == 65;
    // Levels 53 and 65 are excused from the height rule here. Elsewhere in this run the door must
    // be on the floor just below the top: floor 10 of an 11-floor tower.
    out.expect(lowDoor || df == n - 1, "the door under the ceiling");
    // Joins the other tokens on the door's floor and compares the whole text, so a missing
    // neighbour, an extra one and a wrong one are each caught. For level 53 this must be exactly
    // "k".
    std::string others;
    for (int c = 1; c <= 8; ++c) {
      const std::string& t = v.at(df, c);
      if (!t.empty() && t != "d") others += t;
    }
    const std::string allowed = id == 51 ? "E" : id == 53 ? "k" : "";
    out.expect(others == allowed, "the door's floor holds \"" + others + "\"");
  }
  // Keys stand on static floors (59: all on moving floors, each beside a
  // wall in cell 4); levels with keys offer the key pill.
  for (int f = 1; f <= n; ++f) {
    for (int c = 1; c <= 8; ++c) {
      if (v.at(f, c) != "k") continue;
      if (id == 59) {
        // In this level the keys are on moving floors instead. Cells 3 and 5 are the two
        // neighbours of cell 4, so the key must touch the wall on one side or the other.
        out.expect(v.isMoving(f) && v.at(f, 4) == "W" && (c == 3 || c == 5), "a key beside the wall in cell 4");
      } else {
        out.expect(v.isStatic(f), "keys stand on static floors");
      }
    }
  }
  if (s.numberKeys > 0) out.expect(s.hasKeyPill, "a level with keys offers the key pill");
  // Enemy clearing: no keys, a "PP" per enemy on static floors, the power
  // pill offered; no other level places power pills.
  const bool clearing = id == 51 || id == 52 || id == 63 || id == 65;
  // Equality rather than an implication: a listed level without the flag fails, and so does an
  // unlisted level with it.
  out.expect(s.clearEnemiesToOpenDoor == clearing, "clear-enemies levels are 51, 52, 63 and 65");
  if (clearing) {
    out.expect(s.numberKeys == 0 && s.hasPowerPill, "enemy clearing: no keys, the power pill offered");
    out.expect(v.count("PP") == static_cast<int>(v.enemyFloors().size()), "one power pill per enemy");
    for (int f : v.floorsOf("PP")) out.expect(v.isStatic(f), "power pills on static floors");
  } else {
    out.expect(v.count("PP") == 0, "only the clearing levels place power pills");
  }
  // Water and the scuba pill; the quiet levels.
  const bool wet = inGroup(id, 50, 56) || inGroup(id, 59, 64);
  out.expect(s.hasWater == wet, "water in levels 50 to 56 and 59 to 64");
  out.expect(s.hasScubaPill == (wet && id != 50), "the scuba pill in every water level but 50");
  if (inGroup(id, 6, 9) || inGroup(id, 66, 69)) {
    out.expect(!s.hasWater && s.numberKeys == 0 && !s.clearEnemiesToOpenDoor && offeredOf(s).empty(),
               "no water, keys, clearing or pills");
  }
  // Random enemy directions only where the levels name them.
  const bool randomEnemies = id == 7 || id == 51 || id == 53 || id == 55 || id == 63;
  out.expect((v.count("E") > 0) == randomEnemies, "\"E\" enemies only in 7, 51, 53, 55 and 63");
}

// Levels 70 to 90.
void lastRunRules(const View& v, Faults& out) {
  const int id = v.id();
  const game::LevelSettings& s = v.settings();
  const int n = v.floors();
  out.expect(v.level().hasDoor == true, "\"hasDoor\" must be written true");
  out.expect(!s.unlockRobot, "no robot granted");
  for (int f : {1, n}) {
    for (int c = 1; c <= 8; ++c) out.expect(v.floorCell(f, c) == "s", "bottom and top are eight \"s\"");
  }
  const std::map<int, std::set<int>> twoHoleFloors = {{73, {10}}, {85, {}}, {88, {}}, {89, {}}};
  // Counts floors whose row has two runs. The total is compared after the loop with wantTwo, where
  // a level that is not listed must have none.
  int twoHoles = 0;
  for (int f = 2; f < n; ++f) {
    const std::string at = "floor " + std::to_string(f) + ": ";
    const int runs = v.runs(f);
    out.expect(runs == 1 || runs == 2, at + "one or two holes");
    if (runs == 2) {
      ++twoHoles;
      out.expect(!v.isConveyor(f), at + "no conveyor floor has two holes");
    }
    // Floor 4 of level 89 has "h" in cells 4 and 5. That is one run of two cells, so the expected
    // cell count is 1 + 1; on the other floors cells and runs must be equal.
    const bool wide = id == 89 && f == 4;
    out.expect(v.hCells(f) == runs + (wide ? 1 : 0), at + (wide ? "cells 4 and 5 make one hole" : "single-cell holes"));
    // Uniform rows but for the three quirks.
    std::set<std::string> tokens;
    for (const std::string& t : v.row(f)) {
      if (t != "h") tokens.insert(t);
    }
    // Three rows that mix tokens. quirks checks their kind and their holes one by one, so they are
    // excused here from the uniform-row and direction rules.
    const bool quirk = (id == 73 && f == 8) || (id == 89 && f == 7) || (id == 82 && f == 4);
    if (!quirk) out.expect(tokens.size() == 1, at + "a row of one token besides its holes");
    if (v.isMoving(f) && !quirk) {
      const std::string t = *tokens.begin();
      out.expect(t != "m" || id == 70 || id == 73 || id == 76, at + "\"m\" rows only in 70, 73 and 76");
    }
    if (v.isConveyor(f) && !quirk) {
      const std::string t = *tokens.begin();
      // The spelling changes inside this run: conveyors up to level 72 name their direction, those
      // from 73 on use the plain "c", which direction reads as random.
      out.expect(id <= 72 ? (t == "cl" || t == "cr") : t == "c",
                 at + (id <= 72 ? "conveyors use \"cl\" and \"cr\"" : "conveyors use \"c\""));
    }
    out.expect(v.objects(f) <= 4, at + "more than four objects");
    out.expect(v.enemies(f) <= 2, at + "more than two enemies");
    // Walls and barriers may share a floor with each other, but not with an enemy. Odd spellings
    // do not count as either, so they do not trip this rule.
    out.expect(v.enemies(f) == 0 || (v.count(f, "W") == 0 && v.count(f, "WE") == 0),
               at + "an enemy shares its floor with a wall or a barrier");
  }
  const std::map<int, int> wantTwo = {{73, 1}, {85, 1}, {88, 2}, {89, 3}};
  const auto two = wantTwo.find(id);
  out.expect(twoHoles == (two == wantTwo.end() ? 0 : two->second), "floors with two holes");
  out.expect(v.count("E") == 0, "every enemy is written \"EL\" or \"ER\"");
  // The door.
  const auto [df, dc] = v.door();
  if (df) {
    out.expect(v.holeCount(df) == 1, "the door's floor has exactly one hole");
    for (double h : v.holes(df)) {
      out.expect(std::abs(game::objectXOfCell(dc) - h) >= 115, "the door stands within 115 units of the hole");
    }
    const std::map<int, int> low = {{73, 2}, {74, 3}, {82, 7}, {88, 6}};
    const auto l = low.find(id);
    // Four levels have a listed low door; in the others it must be on the floor below the top. A
    // level in the map must match its exact floor, not merely be low.
    out.expect(df == (l == low.end() ? n - 1 : l->second), "the door's floor");
    std::string others;
    for (int c = 1; c <= 8; ++c) {
      const std::string& t = v.at(df, c);
      if (!t.empty() && t != "d") others += t + " ";
    }
    // The loop above puts a space after each token, so the allowed texts end in one too. Two keys
    // read "k k ", and without that last space the comparison would fail.
    const std::string allowed = (id == 78 || id == 89) ? "WE " : id == 85 ? "k k " : "";
    out.expect(others == allowed, "the door's floor holds \"" + others + "\"");
    // Low doors need keys, kept above the door.
    if (l != low.end()) {
      out.expect(s.numberKeys > 0, "a low door needs keys");
      int above = 0;
      // Counts keys on floors strictly higher than the door. In level 73 the door is on floor 2
      // and both keys are on floor 10, giving 2, which is the full count. Levels 82 and 88 need
      // two above, and their other keys may be lower.
      for (int f : v.floorsOf("k")) above += f > df ? 1 : 0;
      const int want = (id == 73 || id == 74) ? v.count("k") : 2;
      out.expect(above == want, "keys above the door: " + std::to_string(above));
    }
  }
  // An implication in one direction: a level may offer the key pill without having keys. Level 72
  // does, and the next line requires it to.
  if (s.numberKeys > 0) out.expect(s.hasKeyPill, "a level with keys offers the key pill");
  if (id == 72) out.expect(s.hasKeyPill && s.numberKeys == 0, "level 72 offers the key pill without keys");
  const bool clearing = id == 72 || id == 77 || id == 83 || id == 85;
  out.expect(s.clearEnemiesToOpenDoor == clearing, "clear-enemies levels are 72, 77, 83 and 85");
  if (clearing) out.expect(s.hasPowerPill, "a clearing level offers the power pill");
  if (!clearing) out.expect(v.count("PP") == 0, "only the clearing levels place power pills");
  if (clearing && !v.enemyFloors().empty()) {
    out.expect(v.count("PP") == 3 || v.count("PP") == 4, "three or four power pills");
  }
  const std::set<int> wet = {75, 77, 78, 79, 81, 83, 84, 85, 86, 89};
  out.expect(s.hasWater == (wet.count(id) > 0), "water");
  out.expect(s.hasScubaPill == (wet.count(id) > 0 && id != 85 && id != 89), "the scuba pill");
  if (id == 70 || id == 71 || id == 90) out.expect(offeredOf(s).empty(), "no pill offered");
  out.expect((v.count("C") > 0) == (id == 82), "gold bolts only in level 82");
}

// The cells that stand outside the vocabulary on purpose, and what must be
// around them.
void quirks(const View& v, Faults& out) {
  const int id = v.id();
  // Floor-row tokens outside the vocabulary: (level, floor, cell) -> token.
  static const std::map<std::array<int, 3>, std::string> floorQuirks = {
      {{4, 0, 0}, ""},  {{5, 0, 0}, ""},  {{25, 0, 0}, ""},   {{9, 4, 5}, ""},   {{9, 5, 8}, ""},
      {{62, 3, 7}, ""}, {{14, 8, 8}, "r"}, {{24, 3, 1}, "hr"}, {{59, 8, 1}, "sml"}, {{57, 10, 2}, "C"},
      {{73, 8, 0}, "C"}, {{89, 7, 0}, "cml"}};
  // Counts unknown floor tokens over the complete level, keyed by token. The second loop reads it
  // for entries that name no exact cell.
  std::map<std::string, int> odd;
  for (int f = 1; f <= v.floors(); ++f) {
    for (int c = 1; c <= 8; ++c) {
      const std::string& t = v.floorCell(f, c);
      static const std::set<std::string> known = {"s", "h", "m", "ml", "mr", "c", "cl", "cr"};
      if (known.count(t)) continue;
      // A zero in a key stands for an open place: {level, floor, 0} allows the token in some cell
      // of that floor, {level, 0, 0} anywhere in the level. This lookup goes by position; which
      // token belongs there is settled by the loop below.
      const bool listed = floorQuirks.count({id, f, c}) || floorQuirks.count({id, f, 0}) ||
                          floorQuirks.count({id, 0, 0});
      out.expect(listed, "floor " + std::to_string(f) + " cell " + std::to_string(c) + ": unlisted token \"" + t + "\"");
      ++odd[t];
    }
  }
  for (const auto& [key, token] : floorQuirks) {
    if (key[0] != id) continue;
    // Entries with both a floor and a cell are compared exactly, such as "r" in floor 8, cell 8 of
    // level 14. For the open ones the token must occur at least once: level 73's "C" is searched
    // for in the counts, where a token that did not occur reads as 0.
    if (key[1] && key[2]) {
      out.expect(v.floorCell(key[1], key[2]) == token, "floor " + std::to_string(key[1]) + " cell " +
                                                           std::to_string(key[2]) + " must be \"" + token + "\"");
    } else {
      out.expect(odd[token] >= 1, "a floor cell \"" + token + "\"");
    }
  }
  // Contents tokens outside the vocabulary.
  std::map<std::string, int> oddContents;
  for (int f = 1; f <= v.floors(); ++f) {
    for (const std::string& t : v.contents(f)) {
      if (!t.empty() && !isObject(t)) ++oddContents[t];
    }
  }
  // The maps are compared as wholes, so an unlisted token, a wrong number and a listed token that
  // is gone are each a fault. A level without an entry expects an empty map, that is, no odd
  // contents token.
  std::map<std::string, int> wantContents;
  if (id == 1) wantContents = {{"w", 3}};
  if (id == 41) wantContents = {{"w", 3}};
  if (id == 4) wantContents = {{"c", 1}};
  if (id == 36) wantContents = {{"EE", 1}};
  if (id == 83) wantContents = {{"El", 1}};
  if (id == 85) wantContents = {{"pp", 1}};
  out.expect(oddContents == wantContents, "contents tokens outside the vocabulary");

  // The comparisons above give the tokens and their number; these cases add where they are and how
  // the View reads the row despite them. Floor numbers appear here as literals, so moving a floor
  // in one of these levels means changing its case.
  switch (id) {
    case 4: out.expect(v.at(2, 1) == "c" || v.count(2, "c") == 1, "the \"c\" cell on floor 2"); break;
    case 14:
      out.expect(v.isMoving(8) && v.direction(8) == 'R' && v.floorCell(8, 8) == "r", "floor 8: \"r\" beside \"mr\"");
      break;
    case 24:
      // "hr" is a token of its own, not an "h", so the row counts no "h" cell. The floor still has
      // to be read as moving, with its direction taken from the "mr" markers.
      out.expect(v.isMoving(3) && v.hCells(3) == 0 && v.direction(3) == 'R', "floor 3: \"hr\" and no \"h\", holes right");
      break;
    case 36: out.expect(v.count(4, "EE") == 1, "\"EE\" on floor 4"); break;
    case 41:
      out.expect(v.count(6, "w") == 1 && v.count(8, "w") == 1 && v.count(10, "w") == 1, "\"w\" on floors 6, 8, 10");
      break;
    case 59: out.expect(v.isMoving(8) && v.direction(8) == 'L', "floor 8 moves left"); break;
    case 73:
      out.expect(v.isConveyor(8) && v.floorCell(8, 4) == "h" && v.hCells(8) == 1, "floor 8: conveyor, hole in cell 4");
      break;
    case 82:
      // The row holds three "c" cells and still has to be read as static, so the kind is checked
      // together with the cells.
      out.expect(v.isStatic(4) && v.floorCell(4, 3) == "h" && std::count(v.row(4).begin(), v.row(4).end(), "c") == 3,
                 "floor 4: static, hole in cell 3, three \"c\"");
      break;
    case 83: out.expect(v.count(3, "El") == 1, "\"El\" on floor 3"); break;
    case 85: out.expect(v.count(12, "pp") == 1, "\"pp\" on floor 12"); break;
    case 89:
      out.expect(v.floorCell(4, 4) == "h" && v.floorCell(4, 5) == "h" && v.hCells(4) == 2, "floor 4: cells 4 and 5");
      out.expect(v.isMoving(7) && v.direction(7) == 'L' && v.floorCell(7, 3) == "h" && v.floorCell(7, 7) == "h",
                 "floor 7: moving left, holes in cells 3 and 7");
      break;
    case 90:
      // Written as a hole-less conveyor, which no robot could pass on its
      // way to the door: it has one hole here.
      out.expect(v.isConveyor(11) && v.hCells(11) == 1, "floor 11: a conveyor with one hole");
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// What each level's description names, as data: claims of a level, each a
// few terms that must all hold. A term compares a measure of the level (a
// list of floors, a count, a cell's token, a yes or no) with a number, a
// text or another measure.

// Floor kinds as a set, for the measures that take several.
constexpr unsigned kS = 1, kM = 2, kC = 4, kAnyKind = 0;

// kinds is a set of bits: kC | kM is 6 and accepts moving and conveyor floors but not static ones.
// With kAnyKind, which is 0, a row that builds no floor is accepted too; with a named set it is
// not.
bool kindIn(FloorKind kind, unsigned kinds) {
  if (kinds == kAnyKind) return true;
  switch (kind) {
    case FloorKind::Static: return (kinds & kS) != 0;
    case FloorKind::Moving: return (kinds & kM) != 0;
    case FloorKind::Conveyor: return (kinds & kC) != 0;
    case FloorKind::None: return false;
  }
  return false;
}

// Each value says which fields of Measure its case in measure reads. A new one needs a case there
// and a builder function below; without a case the measure comes out as the number 0.
enum class What {
  // Lists of floor numbers, bottom first.
  FloorsOf,       // once per cell holding `token`
  EnemyFloors,    // once per enemy
  KindFloors,     // the floors of `kinds`
  TwoHoleFloors,  // the floors with two holes
  // Numbers.
  Count,            // cells holding `token` on the floors of `floors` (0: every floor)
  Enemies,          // enemies in the level
  KindCount,        // floors of `kinds`
  Moving,           // moving floors whose holes go `dir` ('L', 'R', 'X' at random)
  OnKind,           // cells holding `token` (nullptr: an enemy) on floors of `kinds`
  TwoHoleCount,     // floors with two holes
  OverHole,         // cells of `floor` holding `token` (nullptr: an enemy) over a hole
  DoorFloor,        // the door's floor
  FloorsHolding,    // floors of `kinds` with exactly `n` cells holding `token`
  Columns,          // cells (1 to 8) in which `token` or `token2` stands on some floor
  // Texts.
  At,         // the contents token of `floor`, `cell`
  FloorCell,  // the floor-row token of `floor`, `cell`
  Direction,  // "L", "R" or "X" of `floor`'s markers
  // Yes (1) or no (0).
  IsKind,            // `floor` is of `kinds`
  EnemyAt,           // an enemy in `floor`, `cell`
  InRow,             // `floor`'s row holds `token`
  TwoHoleFloorsAre,  // every floor with two holes is of `kinds`
  SideBySide,        // three cells running of `token` on a floor of `floors` and `kinds`
  Alternating,       // floors lo to hi each go otherwise than the one below, none at random
  KindBetween,       // a floor of `kinds` between each two floors holding `token`, in order
  CellByKind,        // `cell` of floors lo to hi holds `token` on moving floors, `token2` on the others
  Between,           // `floor` holds `token2` twice and `token` once, between them
  LastCellBetween,   // the last cell of `floor` holding `token` lies between cells lo and hi
  EvenOnEachFloor,   // every floor holds `token` an even number of times
};

// Describes a question, not its answer; measure answers it for a level. Fields a question does not
// use keep their defaults. The builders use designated initialisers, which must follow the
// declaration order, so moving a field here means reordering them. The tokens are borrowed
// pointers, here to string literals.
struct Measure {
  What what;
  int floor = 0, cell = 0, lo = 0, hi = 0, n = 0;
  std::uint32_t floors = 0;  // bit f: floor f; 0: every floor
  unsigned kinds = kAnyKind;
  const char* token = nullptr;
  const char* token2 = nullptr;
  char dir = 0;
};

// The floors in a set, for Measure::floors.
constexpr std::uint32_t floorSet(std::initializer_list<int> fs) {
  // Bit f stands for floor f, so {5, 6} gives 32 + 64 = 96. Floor numbers must stay below 32;
  // towers go up to 15. An empty list gives 0, which the measures read as no limit on floors.
  std::uint32_t bits = 0;
  for (int f : fs) bits |= 1u << f;
  return bits;
}

Measure floorsOf(const char* token) { return {.what = What::FloorsOf, .token = token}; }
Measure enemyFloors() { return {.what = What::EnemyFloors}; }
Measure kindFloors(unsigned kinds) { return {.what = What::KindFloors, .kinds = kinds}; }
Measure twoHoleFloors() { return {.what = What::TwoHoleFloors}; }
Measure count(const char* token) { return {.what = What::Count, .token = token}; }
// Limits the count to one floor through a one-bit set, whereas the overload without a floor leaves
// the set at 0 and so covers the level.
Measure count(int floor, const char* token) { return {.what = What::Count, .floors = floorSet({floor}), .token = token}; }
Measure countOn(std::uint32_t floors, const char* token) { return {.what = What::Count, .floors = floors, .token = token}; }
Measure enemies() { return {.what = What::Enemies}; }
Measure kindCount(unsigned kinds) { return {.what = What::KindCount, .kinds = kinds}; }
Measure moving(char dir) { return {.what = What::Moving, .dir = dir}; }
Measure onKind(const char* token, unsigned kinds) { return {.what = What::OnKind, .kinds = kinds, .token = token}; }
// Leaves token null, which measure takes to mean an enemy of whichever spelling. enemiesOverHole
// relies on the same convention.
Measure enemiesOnKind(unsigned kinds) { return {.what = What::OnKind, .kinds = kinds}; }
Measure twoHoleCount() { return {.what = What::TwoHoleCount}; }
Measure overHole(int floor, const char* token) { return {.what = What::OverHole, .floor = floor, .token = token}; }
Measure enemiesOverHole(int floor) { return {.what = What::OverHole, .floor = floor}; }
Measure doorFloor() { return {.what = What::DoorFloor}; }
Measure floorsHolding(unsigned kinds, const char* token, int n) {
  return {.what = What::FloorsHolding, .n = n, .kinds = kinds, .token = token};
}
Measure columns(const char* token, const char* token2) { return {.what = What::Columns, .token = token, .token2 = token2}; }
Measure at(int floor, int cell) { return {.what = What::At, .floor = floor, .cell = cell}; }
Measure floorCell(int floor, int cell) { return {.what = What::FloorCell, .floor = floor, .cell = cell}; }
Measure direction(int floor) { return {.what = What::Direction, .floor = floor}; }
Measure isKind(int floor, unsigned kinds) { return {.what = What::IsKind, .floor = floor, .kinds = kinds}; }
Measure enemyAt(int floor, int cell) { return {.what = What::EnemyAt, .floor = floor, .cell = cell}; }
Measure inRow(int floor, const char* token) { return {.what = What::InRow, .floor = floor, .token = token}; }
Measure twoHoleFloorsAre(unsigned kinds) { return {.what = What::TwoHoleFloorsAre, .kinds = kinds}; }
Measure sideBySide(const char* token, unsigned kinds) { return {.what = What::SideBySide, .kinds = kinds, .token = token}; }
Measure sideBySideOn(int floor, const char* token) {
  return {.what = What::SideBySide, .floors = floorSet({floor}), .token = token};
}
Measure alternating(int lo, int hi) { return {.what = What::Alternating, .lo = lo, .hi = hi}; }
Measure kindBetween(const char* token, unsigned kinds) { return {.what = What::KindBetween, .kinds = kinds, .token = token}; }
Measure cellByKind(int lo, int hi, int cell, const char* onMoving, const char* onOthers) {
  return {.what = What::CellByKind, .cell = cell, .lo = lo, .hi = hi, .token = onMoving, .token2 = onOthers};
}
// The arguments come in the order they are read, outer then inner, but the inner one is stored in
// token and the outer one in token2. The case in measure expects them that way round.
Measure between(int floor, const char* outer, const char* inner) {
  return {.what = What::Between, .floor = floor, .token = inner, .token2 = outer};
}
// Both limits are exclusive: with 1 and 7 the cell must be 2 to 6, which is what "between the
// barriers" of cells 1 and 7 means.
Measure lastCellBetween(int floor, const char* token, int lo, int hi) {
  return {.what = What::LastCellBetween, .floor = floor, .lo = lo, .hi = hi, .token = token};
}
Measure evenOnEachFloor(const char* token) { return {.what = What::EvenOnEachFloor, .token = token}; }

enum class Op { Eq, Ne, Gt };

// A measure against a number, a text (lists are texts: "[3,6,9]") or a
// second measure. A bare measure holds when it is not 0.
struct Term {
  // Implicit, so a claim can list a bare measure. It then stands for "differs from the number 0".
  // That is useful for numbers and yes-or-no measures; a text differs from a number whatever it
  // says, so a bare text measure would hold in every level.
  Term(Measure m) : left(m), op(Op::Ne) {}  // NOLINT: a yes-or-no measure reads as a term
  Term(Measure m, Op o, long value) : left(m), op(o), number(value) {}
  Term(Measure m, Op o, const char* value) : left(m), op(o), text(value) {}
  Term(Measure m, Op o, Measure other) : left(m), op(o), right(other) {}
  Measure left;
  Op op;
  long number = 0;
  const char* text = nullptr;
  std::optional<Measure> right;
};
// These operators compare nothing yet: they build the Term that features evaluates for a level
// later. In isKind(3, kS) == 0 the literal 0 is an exact match for int, so the number overload is
// chosen and not the one taking a pointer.
Term operator==(Measure m, int value) { return {m, Op::Eq, value}; }
Term operator==(Measure m, const char* value) { return {m, Op::Eq, value}; }
Term operator==(Measure m, Measure other) { return {m, Op::Eq, other}; }
Term operator!=(Measure m, Measure other) { return {m, Op::Ne, other}; }
Term operator>(Measure m, int value) { return {m, Op::Gt, value}; }

struct Claim {
  int level;
  const char* what;
  std::vector<Term> terms;
};

// The claims, by level.
const std::vector<Claim>& descriptionClaims() {
  // features walks the list and picks by level, so the order is for readers. A list that differs
  // is printed after the claim's text, which is why many texts end in "on floors": "level 5:
  // enemies on floors [3,6], not [3,6,9]". A claim holds if its terms all hold, and gives one
  // fault at most.
  static const std::vector<Claim> claims = {
      {1, "pipe walls on floors", {floorsOf("W") == "[1,1,4,7,9]"}},
      {1, "floor 4's wall in cell 5", {at(4, 5) == "W"}},
      {1, "gold bolts on floors", {floorsOf("C") == "[2,9]"}},
      {2, "two moving floors right, one left", {moving('R') == 2, moving('L') == 1}},
      {2, "floors 8 and 9 mix \"m\" and \"mr\"", {inRow(8, "m"), inRow(8, "mr"), inRow(9, "m"), inRow(9, "mr")}},
      {3, "three moving floors of random direction", {moving('X') == 3}},
      {3, "the walls stand on the moving floors", {onKind("W", kM) == 3}},
      {4, "one moving floor", {kindCount(kM) == 1}},
      {5, "enemies on floors", {floorsOf("E") == "[3,6,9]"}},
      {6, "no random enemy", {count("E") == 0}},
      {7, "\"E\" enemies on floors", {floorsOf("E") == "[4,7,10]"}},
      {8, "the bolt on floor 7 over the hole", {overHole(7, "C")}},
      {9, "two holes on floor", {twoHoleFloors() == "[4]"}},
      {9, "floor 4's holes in cells 4 and 7", {floorCell(4, 4) == "h", floorCell(4, 7) == "h"}},
      {9, "floor 2 moves at random", {isKind(2, kM), direction(2) == "X"}},
      {9, "five walls on moving floors", {onKind("W", kM) == 5}},
      {10, "one floor with two holes", {twoHoleCount() == 1}},
      {10, "the floor with two holes is static", {twoHoleFloorsAre(kS)}},
      {10, "three bolts side by side on a moving floor", {sideBySide("C", kM)}},
      {11, "pills among the enemies", {count("PP") == 3, floorsOf("PP") != enemyFloors()}},
      {12, "enemies on moving floors", {enemiesOnKind(kM) > 0}},
      {15, "two floors with two holes", {twoHoleCount() == 2}},
      {16, "moving floors", {kindFloors(kM) == "[2,3,4,5,6,7,8,9]"}},
      {16, "holes alternate right and left", {alternating(3, 9)}},
      {19, "barriers on static and moving floors", {onKind("WE", kS) > 0, onKind("WE", kM) > 0}},
      {20, "three floors with two holes", {twoHoleCount() == 3}},
      {23, "moving floors between the three keys", {count("k") == 3, kindBetween("k", kM)}},
      {24, "the key on floor", {floorsOf("k") == "[10]"}},
      {25, "the key on floor 9 in cell 8", {at(9, 8) == "k"}},
      {28, "moving floors", {kindFloors(kM) == "[8,9,10]"}},
      {28, "left, right, left", {direction(8) == "L", direction(9) == "R", direction(10) == "L"}},
      {28, "barriers in cells 1 and 8 of floors 8, 9 and 10",
       {at(8, 1) == "WE", at(8, 8) == "WE", at(9, 1) == "WE", at(9, 8) == "WE", at(10, 1) == "WE", at(10, 8) == "WE"}},
      {28, "the key on floor", {floorsOf("k") == "[10]"}},
      {28, "enemies on floors", {enemyFloors() == "[2,3,4]"}},
      {28, "two holes on floors", {twoHoleFloors() == "[6,7]"}},
      {29, "enemies on floors", {enemyFloors() == "[4,6,8]"}},
      {29, "power pills on floors", {floorsOf("PP") == "[3,5,7,9]"}},
      {29, "the key on floor", {floorsOf("k") == "[10]"}},
      {30, "keys on floors", {floorsOf("k") == "[2,10]"}},
      {30, "enemies heading right on floors", {floorsOf("ER") == "[4,9]"}},
      {30, "power pills on floors", {floorsOf("PP") == "[3,8]"}},
      {30, "three bolts on floors 5 and 6", {countOn(floorSet({5, 6}), "C") == 3}},
      {31, "cell 4 of floors 3 to 12: a barrier on the moving ones, a wall on the others",
       {cellByKind(3, 12, 4, "WE", "W")}},
      {31, "two holes on floors", {twoHoleFloors() == "[3,4,6,7]"}},
      {31, "bolts on 3, 4, 6, 7", {countOn(floorSet({3, 4, 6, 7}), "C") == 7}},
      {31, "floors 5, 8 and 12 move", {isKind(5, kM), isKind(8, kM), isKind(12, kM)}},
      {32, "keys on floors", {floorsOf("k") == "[4,9,14]"}},
      {32, "enemies heading right on floors", {floorsOf("ER") == "[3,8,11]"}},
      {32, "the enemy heading left on floor", {floorsOf("EL") == "[12]"}},
      {32, "the moving floor", {kindFloors(kM) == "[7]"}},
      {32, "floor 14's key between two walls", {between(14, "W", "k")}},
      {32, "two holes on floor", {twoHoleFloors() == "[10]"}},
      {33, "enemies on floors", {enemyFloors() == "[5,8]"}},
      {33, "power pills on floors", {floorsOf("PP") == "[4,7]"}},
      {33, "barriers on floors", {floorsOf("WE") == "[3,8,9]"}},
      {33, "the wall on the door's floor", {floorsOf("W") == "[10]"}},
      {33, "two holes on floor", {twoHoleFloors() == "[3]"}},
      {34, "keys on floors", {floorsOf("k") == "[4,6,8,9]"}},
      {34, "barriers beside the keys", {floorsOf("WE") == "[4,6,8,9]"}},
      {35, "enemies on floors", {enemyFloors() == "[3,6,9]"}},
      {35, "power pills on floors", {floorsOf("PP") == "[4,7,10]"}},
      {35, "moving floors", {kindFloors(kM) == "[2,8]"}},
      {35, "both move right", {direction(2) == "R", direction(8) == "R"}},
      {36, "moving floors", {kindFloors(kM) == "[2,3,7,10]"}},
      {36, "enemies heading left on floors", {floorsOf("EL") == "[8,10]"}},
      {36, "walls on the door's floor", {floorsOf("W") == "[9,9]"}},
      {37, "moving floors", {kindFloors(kM) == "[2,3,5,6,8,9]"}},
      {37, "a wall in cell 8 of floors 2, 4, 6 and 8", {at(2, 8) == "W", at(4, 8) == "W", at(6, 8) == "W", at(8, 8) == "W"}},
      {37, "an enemy in cell 1 of floors 3, 5, 7 and 9", {enemyAt(3, 1), enemyAt(5, 1), enemyAt(7, 1), enemyAt(9, 1)}},
      {37, "floor 7's enemy starts at random", {at(7, 1) == "E"}},
      {38, "keys on floors", {floorsOf("k") == "[5,10,14]"}},
      {38, "barriers beside the keys", {count(5, "WE") > 0, count(10, "WE") > 0, count(14, "WE") > 0}},
      {38, "moving floors", {kindFloors(kM) == "[6,9,14]"}},
      {38, "the bolt on floor", {floorsOf("C") == "[10]"}},
      {39, "keys on floors", {floorsOf("k") == "[4,7,10]"}},
      {39, "barriers in cells 1 and 7 of floors 4 and 7",
       {at(4, 1) == "WE", at(4, 7) == "WE", at(7, 1) == "WE", at(7, 7) == "WE"}},
      {39, "the keys of floors 4 and 7 between the barriers", {lastCellBetween(4, "k", 1, 7), lastCellBetween(7, "k", 1, 7)}},
      {39, "floor 10: door, key, barrier", {at(10, 1) == "d", at(10, 7) == "WE", count(10, "k") == 1}},
      {39, "moving floors", {kindFloors(kM) == "[3,6,9]"}},
      {43, "moving floors", {kindFloors(kM) == "[4,8]"}},
      {43, "4 left, 8 right", {direction(4) == "L", direction(8) == "R"}},
      {43, "enemies on floors", {enemyFloors() == "[3,6,9]"}},
      {44, "walls on floors", {floorsOf("W") == "[2,5,7,9,10]"}},
      {44, "enemies 3 left, 6 right, 9 random", {count(3, "EL") == 1, count(6, "ER") == 1, count(9, "E") == 1}},
      {45, "moving floors", {kindFloors(kM) == "[3,4,5,6,7,8]"}},
      {45, "right and left by turns",
       {direction(3) == "R", direction(4) == "L", direction(5) == "R", direction(6) == "L", direction(7) == "R",
        direction(8) == "L"}},
      {45, "the bolt on the door's floor", {floorsOf("C") == "[10]"}},
      {46, "moving floors", {kindFloors(kM) == "[3,6,9]"}},
      {46, "all three move right", {moving('R') == 3}},
      {46, "walls on floors", {floorsOf("W") == "[4,5,6,7]"}},
      {47, "moving floors", {kindFloors(kM) == "[2,7,9,11]"}},
      {47, "2, 7, 9 random, 11 right", {direction(2) == "X", direction(7) == "X", direction(9) == "X", direction(11) == "R"}},
      {47, "enemies on floors", {enemyFloors() == "[4,6,8,11]"}},
      {47, "walls on floors", {floorsOf("W") == "[2,7]"}},
      {48, "moving floors", {kindFloors(kM) == "[3,4,7,8,10,11,12]"}},
      {48, "a barrier on floors 3, 4, 8, 9, 11 and 12",
       {count(3, "WE") > 0, count(4, "WE") > 0, count(8, "WE") > 0, count(9, "WE") > 0, count(11, "WE") > 0,
        count(12, "WE") > 0}},
      {48, "enemies on floors", {enemyFloors() == "[2,6,10]"}},
      {49, "keys on floors", {floorsOf("k") == "[5,8,12]"}},
      {49, "moving floors", {kindFloors(kM) == "[2,5,8,12]"}},
      {49, "all four random", {moving('X') == 4}},
      {49, "enemies on floors", {enemyFloors() == "[3,9,13]"}},
      {50, "keys on static floors", {onKind("k", kS) == count("k")}},
      {50, "the enemies on the moving floors", {enemiesOnKind(kM) == 3}},
      {51, "an \"E\" enemy beside the door", {count(10, "E") == 1}},
      {51, "the power pill on floor 6 over the hole", {overHole(6, "PP")}},
      {51, "floor 7's enemy starts over the hole", {enemiesOverHole(7)}},
      {52, "floor 5's holes in cells 2 and 8", {floorCell(5, 2) == "h", floorCell(5, 8) == "h"}},
      {52, "power pills over the holes of 4 and 5", {overHole(4, "PP"), overHole(5, "PP")}},
      {52, "enemies on moving floors", {enemiesOnKind(kM) > 0}},
      {53, "keys beside the door and on 10", {doorFloor() == 8, count(8, "k") == 1, count(10, "k") == 1}},
      {54, "six barriers", {count("WE") == 6}},
      {55, "both keys on floor", {floorsOf("k") == "[4,4]"}},
      {55, "barriers in pairs", {evenOnEachFloor("WE")}},
      {56, "enemies on moving floors", {enemiesOnKind(kM) > 0}},
      {57, "the enemies on static floors", {enemiesOnKind(kS) == 4}},
      {57, "a pair of barriers on a moving floor", {floorsHolding(kM, "WE", 2) > 0}},
      {58, "the bolt on floor 5 over the hole", {overHole(5, "C")}},
      {59, "four walls beside the keys", {count("W") == 4}},
      {60, "seven enemies", {enemies() == 7}},
      {62, "walls and enemies on static floors", {enemiesOnKind(kS) == 4, onKind("W", kS) == 5}},
      {63, "floor 3's enemy starts over the hole", {enemiesOverHole(3)}},
      {63, "the power pill on floor 8 over the hole", {overHole(8, "PP")}},
      {65, "enemies on floors", {enemyFloors() == "[3,6,9]"}},
      {65, "power pills on floors", {floorsOf("PP") == "[4,7,10]"}},
      {67, "three moving floors", {kindCount(kM) == 3}},
      {68, "the enemies on conveyors", {enemiesOnKind(kC) == 4}},
      {69, "barriers on conveyor and moving floors", {onKind("WE", kC | kM) == 5}},
      {69, "floor 5 moves at random", {isKind(5, kM), direction(5) == "X"}},
      {70, "static floors 1, 2 and 9 to 11",
       {isKind(1, kS), isKind(2, kS), isKind(9, kS), isKind(10, kS), isKind(11, kS)}},
      {70, "floors 3 to 8 move or carry",
       {isKind(3, kS) == 0, isKind(4, kS) == 0, isKind(5, kS) == 0, isKind(6, kS) == 0, isKind(7, kS) == 0,
        isKind(8, kS) == 0}},
      {70, "two enemies on conveyors, two on static floors", {enemiesOnKind(kC) == 2, enemiesOnKind(kS) == 2}},
      {70, "\"m\" moving floors", {moving('X') == 2}},
      {71, "the barriers on conveyors", {onKind("WE", kC) == 3}},
      {72, "enemies and pills on conveyors", {enemiesOnKind(kC) == 4, onKind("PP", kC) == 3}},
      {72, "floor 8's power pill over the hole", {overHole(8, "PP")}},
      {72, "floor 7's enemy starts over the hole", {enemiesOverHole(7)}},
      {73, "both keys on floor", {floorsOf("k") == "[10,10]"}},
      {73, "two holes on floor", {twoHoleFloors() == "[10]"}},
      {73, "barriers: four on conveyors, two on floor 10", {onKind("WE", kC) == 4, count(10, "WE") == 2}},
      {73, "three \"m\" moving floors", {moving('X') == 3}},
      {73, "both keys over floor 10's holes", {overHole(10, "k") == 2}},
      {74, "one key on each conveyor:", {kindFloors(kC) == floorsOf("k")}},
      {74, "enemies on static floors", {enemiesOnKind(kS) == 3}},
      {74, "keys over the holes of 5 and 9", {overHole(5, "k"), overHole(9, "k")}},
      {74, "floor 7's enemy starts over the hole", {enemiesOverHole(7)}},
      {75, "one wall on each conveyor", {floorsHolding(kC, "W", 1) == kindCount(kC), onKind("W", kC) == 6}},
      {76, "keys on static, enemies on moving, barriers on conveyor floors",
       {onKind("k", kS) == 3, enemiesOnKind(kM) == 3, onKind("WE", kC) == 5}},
      {76, "one \"m\" row", {moving('X') == 1}},
      {77, "two walls on each of floors 2 to 9",
       {count(2, "W") == 2, count(3, "W") == 2, count(4, "W") == 2, count(5, "W") == 2, count(6, "W") == 2,
        count(7, "W") == 2, count(8, "W") == 2, count(9, "W") == 2}},
      {77, "walls over the holes of 6 and 9", {overHole(6, "W"), overHole(9, "W")}},
      {78, "conveyor floors", {kindFloors(kC) == "[2,3,4,5,6,7,8,9]"}},
      {78, "two barriers on each of floors 2 to 9",
       {count(2, "WE") == 2, count(3, "WE") == 2, count(4, "WE") == 2, count(5, "WE") == 2, count(6, "WE") == 2,
        count(7, "WE") == 2, count(8, "WE") == 2, count(9, "WE") == 2}},
      {78, "a barrier beside the door", {count(10, "WE") == 1}},
      {79, "enemies and barriers", {enemiesOnKind(kS) == 2, enemiesOnKind(kM) == 1, onKind("WE", kC) == 7}},
      {80, "enemies on moving floors", {enemiesOnKind(kM) == 3}},
      {81, "one enemy, on floor 11's conveyor, over the hole", {enemiesOnKind(kC) == 1, enemiesOverHole(11)}},
      {81, "walls and two barriers on moving floors", {onKind("W", kM) == 2, onKind("WE", kM) == 2}},
      {82, "keys: two static, one conveyor", {onKind("k", kS) == 2, onKind("k", kC) == 1}},
      {82, "enemies on static floors", {enemiesOnKind(kS) == 3}},
      {82, "three bolts on floor 14", {count(14, "C") == 3}},
      {82, "side by side", {sideBySideOn(14, "C")}},
      {82, "floor 9's key over the hole", {overHole(9, "k")}},
      {83, "enemies on static floors", {enemiesOnKind(kS) == 3}},
      {83, "three power pills on moving floors", {onKind("PP", kM) == 3}},
      {84, "keys: two moving, two static", {onKind("k", kM) == 2, onKind("k", kS) == 2}},
      {84, "three barriers on moving floors", {onKind("WE", kM) == 3}},
      {84, "floor 8's key over the hole", {overHole(8, "k")}},
      {85, "two keys beside the door, one over the hole", {count(14, "k") == 2, overHole(14, "k")}},
      {85, "a power pill over the holes of floors 3, 6 and 10", {overHole(3, "PP"), overHole(6, "PP"), overHole(10, "PP")}},
      {85, "floor 3's enemy starts over the hole", {enemiesOverHole(3)}},
      {87, "two enemies on conveyors", {enemiesOnKind(kC) == 2}},
      {88, "walls on floors", {floorsOf("W") == "[3,7,10]"}},
      {88, "barriers on floors", {floorsOf("WE") == "[4,5,8,9]"}},
      {88, "all seven obstacles in one cell", {columns("W", "WE") == 1}},
      {88, "a key over the holes of floors 3, 9 and 10", {overHole(3, "k"), overHole(9, "k"), overHole(10, "k")}},
      {89, "a barrier on each of floors 2 to 10",
       {count(2, "WE") == 1, count(3, "WE") == 1, count(4, "WE") == 1, count(5, "WE") == 1, count(6, "WE") == 1,
        count(7, "WE") == 1, count(8, "WE") == 1, count(9, "WE") == 1, count(10, "WE") == 1}},
      {89, "all eight moving floors left", {moving('L') == 8}},
      {90, "the enemies on moving floors", {enemiesOnKind(kM) == 3}},
  };
  return claims;
}

// A measure's value: a number, or a text (a token, or a list as listOf
// writes it).
struct Value {
  // A text answer leaves the number at 0 and a number answer leaves text empty. The default
  // comparison looks at both, so a number does not equal a text, not even 3 and "3".
  long number = 0;
  std::optional<std::string> text;
  bool operator==(const Value&) const = default;
};

// Whether cells `cell` to `cell` + 2 of floor f all hold `token`.
bool threeRunning(const View& v, int f, int cell, const char* token) {
  // Reads up to cell + 2, so the caller has to keep the starting cell at 6 or lower in a row of
  // eight.
  return v.at(f, cell) == token && v.at(f, cell + 1) == token && v.at(f, cell + 2) == token;
}

Value measure(const View& v, const Measure& m) {
  const auto eachFloor = [&](auto&& fn) {
    for (int f = 1; f <= v.floors(); ++f) fn(f);
  };
  const auto listed = [](const std::vector<int>& floors) { return Value{.text = listOf(floors)}; };
  const auto yes = [](bool b) { return Value{.number = b ? 1 : 0}; };
  // The one place where a null token turns into "an enemy" for a single cell. OverHole uses it,
  // and OnKind makes the same choice on whole floors.
  const auto holds = [&](int f, int cell) {
    const std::string& t = v.at(f, cell);
    return m.token ? t == m.token : isEnemy(t);
  };
  switch (m.what) {
    case What::FloorsOf: return listed(v.floorsOf(m.token));
    case What::EnemyFloors: return listed(v.enemyFloors());
    case What::KindFloors: {
      std::vector<int> out;
      eachFloor([&](int f) {
        if (kindIn(v.kind(f), m.kinds)) out.push_back(f);
      });
      return listed(out);
    }
    case What::TwoHoleFloors: {
      std::vector<int> out;
      eachFloor([&](int f) {
        if (v.holeCount(f) == 2) out.push_back(f);
      });
      return listed(out);
    }
    case What::Count: {
      long n = 0;
      eachFloor([&](int f) {
        // The shift binds tighter than the &, so this reads bit f. For the set {5, 6}, which is
        // 96, floor 5 gives 96 >> 5 = 3 with the low bit set, and floor 4 gives 6 with the low bit
        // clear.
        if (m.floors == 0 || (m.floors >> f & 1u)) n += v.count(f, m.token);
      });
      return {.number = n};
    }
    case What::Enemies: return {.number = static_cast<long>(v.enemyFloors().size())};
    case What::KindCount: {
      long n = 0;
      eachFloor([&](int f) { n += kindIn(v.kind(f), m.kinds); });
      return {.number = n};
    }
    case What::Moving: {
      long n = 0;
      // The kind is tested first because direction also answers 'X' for a static row; without it,
      // asking for random floors would count those too.
      eachFloor([&](int f) { n += v.isMoving(f) && v.direction(f) == m.dir; });
      return {.number = n};
    }
    case What::OnKind: {
      long n = 0;
      eachFloor([&](int f) {
        if (kindIn(v.kind(f), m.kinds)) n += m.token ? v.count(f, m.token) : v.enemies(f);
      });
      return {.number = n};
    }
    case What::TwoHoleCount: {
      long n = 0;
      eachFloor([&](int f) { n += v.holeCount(f) == 2; });
      return {.number = n};
    }
    case What::OverHole: {
      long n = 0;
      // Counts cells rather than answering yes or no, so a claim can ask for a number: both keys
      // over the holes of level 73's floor 10 must give 2. Used bare, it asks for at least one.
      for (int c = 1; c <= 8; ++c) n += holds(m.floor, c) && v.overHole(m.floor, c);
      return {.number = n};
    }
    case What::DoorFloor: return {.number = v.door().first};
    case What::FloorsHolding: {
      long n = 0;
      // The count must match exactly, so a floor with two does not pass for one. Level 75 compares
      // the result with the number of conveyors: if the two are equal, each conveyor has exactly
      // one wall.
      eachFloor([&](int f) { n += kindIn(v.kind(f), m.kinds) && v.count(f, m.token) == m.n; });
      return {.number = n};
    }
    case What::Columns: {
      // The set holds cell numbers, not floors, so obstacles standing above each other in the same
      // cell count once. Seven obstacles in one column give 1.
      std::set<int> cells;
      eachFloor([&](int f) {
        for (int c = 1; c <= 8; ++c) {
          if (v.at(f, c) == m.token || v.at(f, c) == m.token2) cells.insert(c);
        }
      });
      return {.number = static_cast<long>(cells.size())};
    }
    case What::At: return {.text = v.at(m.floor, m.cell)};
    case What::FloorCell: return {.text = v.floorCell(m.floor, m.cell)};
    case What::Direction: return {.text = std::string(1, v.direction(m.floor))};
    case What::IsKind: return yes(kindIn(v.kind(m.floor), m.kinds));
    case What::EnemyAt: return yes(isEnemy(v.at(m.floor, m.cell)));
    case What::InRow: return yes(v.has(m.floor, m.token));
    case What::TwoHoleFloorsAre: {
      bool all = true;
      // Floors without two holes pass, so a level that has none answers yes. Level 10 therefore
      // also claims that it has one such floor.
      eachFloor([&](int f) { all &= v.holeCount(f) != 2 || kindIn(v.kind(f), m.kinds); });
      return yes(all);
    }
    case What::SideBySide: {
      bool found = false;
      eachFloor([&](int f) {
        // A floor outside the set or of another kind is skipped. Starting cells run from 1 to 6,
        // so that the third cell is still inside the row.
        if ((m.floors != 0 && !(m.floors >> f & 1u)) || !kindIn(v.kind(f), m.kinds)) return;
        for (int c = 1; c + 2 <= 8; ++c) found |= threeRunning(v, f, c, m.token);
      });
      return yes(found);
    }
    case What::Alternating: {
      bool alternate = true;
      // Each floor is compared with the one below, including floor lo with lo - 1, so
      // alternating(3, 9) looks at floors 2 to 9 and lo must be at least 2. The 'X' test covers lo
      // to hi; floor lo - 1 is looked at for being different alone.
      for (int f = m.lo; f <= m.hi; ++f) alternate &= v.direction(f) != v.direction(f - 1) && v.direction(f) != 'X';
      return yes(alternate);
    }
    case What::KindBetween: {
      // Takes neighbouring pairs from the sorted list. For keys on 2, 5 and 9, a floor of the kind
      // is needed among 3 to 4 and among 6 to 8. Two keys on the same or on adjacent floors leave
      // nothing between them and fail, while fewer than two keys pass, so level 23 claims the
      // count as well.
      const std::vector<int> at = v.floorsOf(m.token);
      bool between = true;
      for (std::size_t i = 0; between && i + 1 < at.size(); ++i) {
        bool found = false;
        for (int f = at[i] + 1; f < at[i + 1]; ++f) found |= kindIn(v.kind(f), m.kinds);
        between &= found;
      }
      return yes(between);
    }
    case What::CellByKind: {
      bool all = true;
      // The wanted token depends on the floor's own kind. With "WE" and "W", a moving floor must
      // hold a barrier in that cell, and a static or conveyor floor a wall. One floor that
      // deviates makes the answer no.
      for (int f = m.lo; f <= m.hi; ++f) all &= v.at(f, m.cell) == (v.isMoving(f) ? m.token : m.token2);
      return yes(all);
    }
    case What::Between: {
      std::vector<int> outer, inner;
      for (int c = 1; c <= 8; ++c) {
        if (v.at(m.floor, c) == m.token2) outer.push_back(c);
        if (v.at(m.floor, c) == m.token) inner.push_back(c);
      }
      // The sizes are tested before the elements are read. The cells were gathered from left to
      // right, so outer[0] is the left one: walls in 5 and 7 with a key in 6 pass, and a key in 8
      // fails.
      return yes(outer.size() == 2 && inner.size() == 1 && outer[0] < inner[0] && inner[0] < outer[1]);
    }
    case What::LastCellBetween: {
      // Cells start at 1, so 0 means the token was not found, and with a lower limit of 0 or more
      // that fails. When the token occurs several times the rightmost cell decides.
      int last = 0;
      for (int c = 1; c <= 8; ++c) last = v.at(m.floor, c) == m.token ? c : last;
      return yes(last > m.lo && last < m.hi);
    }
    case What::EvenOnEachFloor: {
      bool even = true;
      // Zero is even, so floors without the token pass. The claim about pairs of barriers says
      // nothing about how many there are; the level's row in the summary table does that.
      eachFloor([&](int f) { even &= v.count(f, m.token) % 2 == 0; });
      return yes(even);
    }
  }
  return {};
}

// What each level's description names.
void features(const View& v, Faults& out) {
  for (const Claim& claim : descriptionClaims()) {
    if (claim.level != v.id()) continue;
    // The terms are joined by "and", but the loop does not stop at the first one that fails: going
    // on lets each list that differs be added to the message.
    bool ok = true;
    std::string shown;
    for (const Term& term : claim.terms) {
      const Value got = measure(v, term.left);
      // The wanted side is the second measure, taken from the same level, or the number; a text,
      // if given, replaces it on the next line. Each Term constructor sets one of the three, so
      // they do not compete.
      Value want = term.right ? measure(v, *term.right) : Value{.number = term.number};
      if (term.text) want = Value{.text = std::string(term.text)};
      bool holds = false;
      switch (term.op) {
        case Op::Eq: holds = got == want; break;
        case Op::Ne: holds = got != want; break;
        // Compares the numbers alone, so it suits counts. A text measure would enter here as 0.
        case Op::Gt: holds = got.number > want.number; break;
      }
      ok &= holds;
      // A list that differs is shown beside the one wanted.
      if (!holds && term.op == Op::Eq && got.text && got.text->starts_with("[")) {
        shown += " " + *got.text + ", not " + want.text.value_or("");
      }
    }
    out.expect(ok, claim.what + shown);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

SummaryRow summarize(const AuditedLevel& level) {
  const View v(level);
  const game::LevelSettings& s = level.settings;
  SummaryRow r;
  r.level = level.id;
  r.floors = s.numFloors;
  for (int f = 1; f <= v.floors() && f <= static_cast<int>(s.floors.size()); ++f) {
    // The enum's value is used directly as the index, in the order in which tables fills the
    // expected row: static, moving, conveyor, none.
    ++r.kinds[static_cast<int>(v.kind(f))];
  }
  const auto [df, dc] = v.door();
  r.doorFloor = df;
  r.doorCell = dc;
  r.keysPlaced = v.count("k");
  r.keysNeeded = s.numberKeys;
  r.enemiesRandom = v.count("E");
  r.enemiesLeft = v.count("EL");
  r.enemiesRight = v.count("ER");
  // The sum of the three exact spellings. An "EE" or "El" cell is in none of them, so the total in
  // the table must leave it out as well.
  r.enemies = r.enemiesRandom + r.enemiesLeft + r.enemiesRight;
  r.clear = s.clearEnemiesToOpenDoor;
  r.walls = v.count("W");
  r.barriers = v.count("WE");
  r.bolts = v.count("C");
  r.pills = v.count("PP");
  r.water = s.hasWater;
  r.offered = offeredOf(s);
  // No granted robot becomes 0, so the table row has to hold 0 for such a level.
  r.robot = s.unlockRobot.value_or(0);
  return r;
}

// The position in the table picks the row, not the row's level field. An id outside the table,
// including a negative one turned into a huge index, makes at() throw std::out_of_range.
const SummaryRow& expectedRow(int levelId) { return tables().at(static_cast<std::size_t>(levelId)); }

std::vector<std::string> checkSummary(const AuditedLevel& level) {
  Faults out(level.id);
  const SummaryRow got = summarize(level);
  const SummaryRow& want = expectedRow(level.id);
  auto col = [&](const char* name, int g, int w) {
    // A negative wanted value means the table does not give this number, and the comparison is
    // skipped. A row with -1 for the three directions and 3 enemies is checked on the total alone.
    if (w >= 0) out.expect(g == w, std::string(name) + " " + std::to_string(g) + ", the table says " + std::to_string(w));
  };
  col("floors", got.floors, want.floors);
  col("static floors", got.kinds[0], want.kinds[0]);
  col("moving floors", got.kinds[1], want.kinds[1]);
  col("conveyor floors", got.kinds[2], want.kinds[2]);
  col("unbuilt rows", got.kinds[3], want.kinds[3]);
  col("door floor", got.doorFloor, want.doorFloor);
  // Cells count from 1, so a 0 in the table can mean that the door's cell is not given. The door's
  // floor is still compared.
  if (want.doorCell) col("door cell", got.doorCell, want.doorCell);
  col("keys placed", got.keysPlaced, want.keysPlaced);
  col("keys needed", got.keysNeeded, want.keysNeeded);
  col("random enemies", got.enemiesRandom, want.enemiesRandom);
  col("left enemies", got.enemiesLeft, want.enemiesLeft);
  col("right enemies", got.enemiesRight, want.enemiesRight);
  col("enemies", got.enemies, want.enemies);
  col("clear enemies", got.clear, want.clear);
  col("pipe walls", got.walls, want.walls);
  col("electric barriers", got.barriers, want.barriers);
  col("gold bolts", got.bolts, want.bolts);
  col("power pills", got.pills, want.pills);
  col("water", got.water, want.water);
  out.expect(got.offered == want.offered, "pills offered \"" + got.offered + "\", the table says \"" + want.offered + "\"");
  col("robot", got.robot, want.robot);
  return out.take();
}

std::vector<std::string> checkRules(const AuditedLevel& level) {
  Faults out(level.id);
  const View v(level);
  levelWideRules(v, out);
  const auto& s = level.settings;
  // levelWideRules also stops at this condition, but its return leads back here, and the rules
  // below index the same rows. The faults found up to this point, including the one about too few
  // rows, are handed back.
  if (static_cast<int>(s.floors.size()) < s.numFloors || static_cast<int>(s.contents.size()) < s.numFloors) {
    return out.take();
  }
  const int id = level.id;
  // The ranges divide the ids 0 to 90 so that a level meets exactly one of the four sets. Moving a
  // boundary means changing both neighbouring conditions, or a level is checked by two sets or by
  // none.
  if (inGroup(id, 0, 5) || inGroup(id, 10, 27)) firstRunRules(v, out);
  if (inGroup(id, 28, 49)) secondRunRules(v, out);
  if (inGroup(id, 6, 9) || inGroup(id, 50, 69)) thirdRunRules(v, out);
  if (inGroup(id, 70, 90)) lastRunRules(v, out);
  // Leaving the field out is accepted here; only a written false is a fault. The later runs demand
  // a written true in their own rules.
  if (firstChapter(id)) out.expect(!level.hasDoor.has_value() || *level.hasDoor, "\"hasDoor\" false");
  quirks(v, out);
  features(v, out);
  return out.take();
}

std::vector<std::string> checkAcrossLevels(const std::vector<AuditedLevel>& levels) {
  std::vector<std::string> faults;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) faults.push_back(what);
  };
  expect(levels.size() == static_cast<std::size_t>(game::kLevelCount), "91 levels");
  // What follows takes levels by position, for example levels[29] for level 29. A list of another
  // length would be read out of place or past its end, so the size fault is returned alone. The
  // list must also be ordered by id, starting at 0.
  if (levels.size() != static_cast<std::size_t>(game::kLevelCount)) return faults;

  // Token totals over all levels: cells, and levels that hold the token.
  // Level 90's floor 11 has the hole it lacked, one "c" cell turned "h".
  struct Total {
    // Tells which grid is searched. It matters because the same text can occur in both: "c" is a
    // conveyor cell in a floor row and an odd token in the contents, and the two have separate
    // totals.
    bool floorRow;
    const char* token;
    int cells;
    int levels;  // -1: not counted
  };
  // The numbers hold together: the floor tokens and the contents tokens each add up to 8824 cells,
  // which is 1103 floors of 8 cells, and the tower heights checked below also add up to 1103
  // floors. A change to one cell therefore touches two totals, the token that went and the one
  // that came.
  static const Total totals[] = {
      {true, "s", 5814, 91}, {true, "h", 944 + 1, -1}, {true, "m", 171, 13}, {true, "ml", 666, 42},
      {true, "mr", 598, 43}, {true, "c", 423 - 1, 14}, {true, "cl", 105, 6},  {true, "cr", 91, 6},
      {true, "", 6, 5},      {true, "C", 2, -1},       {true, "r", 1, -1},    {true, "hr", 1, -1},
      {true, "sml", 1, -1},  {true, "cml", 1, -1},     {false, "", 8074, -1}, {false, "d", 91, 91},
      {false, "E", 12, 8},   {false, "EL", 74, 48},    {false, "ER", 83, 46}, {false, "W", 138, 36},
      {false, "WE", 163, 32}, {false, "C", 61, 25},    {false, "PP", 55, 17}, {false, "k", 63, 25},
      {false, "w", 6, 2},    {false, "c", 1, -1},      {false, "EE", 1, -1},  {false, "El", 1, -1},
      {false, "pp", 1, -1}};
  for (const Total& t : totals) {
    int cells = 0, holding = 0;
    for (const AuditedLevel& l : levels) {
      int here = 0;
      const auto& rows = t.floorRow ? l.settings.floors : l.settings.contents;
      // Only the rows a level uses are counted, up to numFloors, and the second condition keeps
      // the loop inside a grid that has fewer.
      for (int f = 0; f < l.settings.numFloors && f < static_cast<int>(rows.size()); ++f) {
        here += static_cast<int>(std::count(rows[f].begin(), rows[f].end(), t.token));
      }
      cells += here;
      // Adds 1 for a level in which the token occurs, however often, so "k" twice in one level is
      // two cells and one level.
      holding += here > 0;
    }
    const std::string name = std::string(t.floorRow ? "floor" : "contents") + " token \"" + t.token + "\"";
    expect(cells == t.cells, name + ": " + std::to_string(cells) + " cells, not " + std::to_string(t.cells));
    if (t.levels >= 0) {
      expect(holding == t.levels, name + ": in " + std::to_string(holding) + " levels, not " + std::to_string(t.levels));
    }
  }

  // Tower heights and door floors.
  std::map<int, int> heights;
  int doorUnderTop = 0;
  for (const AuditedLevel& l : levels) {
    ++heights[l.settings.numFloors];
    doorUnderTop += View(l).door().first == l.settings.numFloors - 1;
  }
  // Compares the complete distribution, so a height outside 11 to 15 fails as well as a shifted
  // count. The five entries add up to the 91 levels.
  expect(heights == std::map<int, int>{{11, 61}, {12, 1}, {13, 3}, {14, 9}, {15, 17}}, "tower heights");
  expect(doorUnderTop == 75, "doors under the top in " + std::to_string(doorUnderTop) + " levels, not 75");

  // Group totals: floors by kind and moving directions, two-hole floors.
  struct Group {
    // The numbers of a group must agree with each other: static and moving floors add up to floors
    // (233 + 49 = 282), and left, right and random add up to moving (20 + 21 + 8 = 49). That
    // leaves no room for a conveyor or an unbuilt row in these levels.
    std::vector<int> ids;
    int floors, statics, moving, left, right, random, twoHoles;
  };
  std::vector<int> first, second;
  for (int i = 0; i <= 49; ++i) (i <= 27 ? first : second).push_back(i);
  // Levels 6 to 9 belong to thirdRunRules, and their floors are not in the group's numbers. The
  // first group is left with 24 levels, although its name in the messages reads "levels 0 to 27".
  first.erase(std::remove_if(first.begin(), first.end(), [](int i) { return i >= 6 && i <= 9; }), first.end());
  const Group groups[] = {{first, 282, 233, 49, 20, 21, 8, 7}, {second, 264, 206, 58, 27, 24, 7, 8}};
  for (const Group& g : groups) {
    int floors = 0, statics = 0, moving = 0, left = 0, right = 0, random = 0, two = 0;
    for (int id : g.ids) {
      const View v(levels[id]);
      floors += v.floors();
      for (int f = 1; f <= v.floors(); ++f) {
        statics += v.isStatic(f);
        two += v.holeCount(f) == 2;
        if (!v.isMoving(f)) continue;
        ++moving;
        left += v.direction(f) == 'L';
        right += v.direction(f) == 'R';
        random += v.direction(f) == 'X';
      }
    }
    const std::string name = "levels " + std::to_string(g.ids.front()) + " to " + std::to_string(g.ids.back()) + ": ";
    expect(floors == g.floors && statics == g.statics && moving == g.moving, name + "floors by kind");
    expect(left == g.left && right == g.right && random == g.random, name + "moving directions");
    expect(two == g.twoHoles, name + "floors with two holes: " + std::to_string(two));
  }
  int conveyorLevels = 0, waterLevels = 0;
  for (int id = 50; id <= 90; ++id) {
    const View v(levels[id]);
    bool conveyor = false;
    for (int f = 1; f <= v.floors(); ++f) conveyor |= v.isConveyor(f);
    conveyorLevels += conveyor && id <= 90 && id >= 66 ? 1 : 0;
    // Checked per level beside the count, so a conveyor in an earlier level is reported on its own
    // and does not enter the total of 20.
    expect(!conveyor || id >= 66, "conveyors before level 66");
  }
  // Covers levels 6 to 9 and 50 to 90, 45 in all. The 23 are the 13 water levels that
  // thirdRunRules allows plus the 10 in the list of lastRunRules, so the three places must change
  // together.
  for (int id : {6, 7, 8, 9}) waterLevels += levels[id].settings.hasWater;
  for (int id = 50; id <= 90; ++id) waterLevels += levels[id].settings.hasWater;
  expect(waterLevels == 23, "water in 23 of the 45 levels");
  expect(conveyorLevels == 20, "conveyor floors in 20 levels from 66");

  // Shared grids.
  const auto& l1 = levels[1].settings;
  const auto& l2 = levels[2].settings;
  const auto& l11 = levels[11].settings;
  const auto& l26 = levels[26].settings;
  const auto& l29 = levels[29].settings;
  const auto& l40 = levels[40].settings;
  const auto& l41 = levels[41].settings;
  const auto& l42 = levels[42].settings;
  expect(l29.floors == l26.floors, "level 29 has level 26's floors");
  {
    auto c = l26.contents;
    // Works on a copy, with indexes one below the floor and cell numbers: c[7][3] is floor 8, cell
    // 4. The swap is made only if the pill is where it is expected and its target is empty;
    // otherwise the copy stays as it is and the comparison below decides.
    if (c.size() > 8 && c[7][3] == "PP" && c[8][3].empty()) std::swap(c[7][3], c[8][3]);
    expect(c == l29.contents, "level 29's contents are 26's with the pill of floor 8 cell 4 on floor 9");
  }
  expect(l40.floors == l11.floors, "level 40 has level 11's floors");
  {
    auto c = l11.contents;
    for (auto& row : c) {
      // Blanks the copy except for the door, so the comparison demands two things at once: the
      // door stands in the same cell, and level 40 has no other contents.
      for (auto& t : row) t = t == "d" ? "d" : "";
    }
    expect(c == l40.contents, "level 40 keeps only level 11's door");
  }
  expect(l41.floors == l1.floors, "level 41 has level 1's floors");
  {
    auto c = l1.contents;
    // Moves the wall from floor 4, cell 5 to cell 2 in the copy, again with indexes one lower.
    // Level 1's own claim about that wall in cell 5 has to stay in step with this.
    if (c.size() > 3 && c[3][4] == "W" && c[3][1].empty()) std::swap(c[3][4], c[3][1]);
    expect(c == l41.contents, "level 41's contents are 1's with floor 4's wall in cell 2");
  }
  expect(l42.floors == l2.floors && l42.contents == l2.contents, "level 42 has level 2's grids");
  auto sameFlags = [](const game::LevelSettings& a, const game::LevelSettings& b) {
    // Compares the door conditions and the four pill flags. Water is left out on purpose of the
    // comparison: levels 1 and 2 must be dry under firstRunRules, while 41 and 42 must have it.
    return a.clearEnemiesToOpenDoor == b.clearEnemiesToOpenDoor && a.numberKeys == b.numberKeys &&
           a.hasPowerPill == b.hasPowerPill && a.hasShieldPill == b.hasShieldPill &&
           a.hasScubaPill == b.hasScubaPill && a.hasKeyPill == b.hasKeyPill;
  };
  expect(sameFlags(l41, l1) && sameFlags(l42, l2) && l41.hasWater && l42.hasWater,
         "levels 41 and 42 keep the flags of 1 and 2, with water");
  return faults;
}

std::optional<AuditedLevel> loadAuditedLevel(int id, std::string* error) {
  game::LevelLoad load = game::loadLevelSettings(id);
  // A level that does not load gives no value, and the loader's message goes to error if the
  // caller passed one; a null pointer is accepted.
  if (!load.ok()) {
    if (error) *error = load.error;
    return std::nullopt;
  }
  AuditedLevel level;
  level.id = id;
  // Moves the settings out of the load result, which is not used again after this.
  level.settings = std::move(*load.settings);
  // "hasDoor" is not a field of the game's record: read it from the file.
  std::ifstream in(engine::paths::join(engine::paths::resourceDir(), game::levelFileName(id)));
  std::ostringstream text;
  text << in.rdbuf();
  try {
    const engine::Json root = engine::Json::parse(text.str());
    // A missing field or one that is not a boolean leaves hasDoor empty, and a parse error caught
    // below does the same. The level is still returned, and an empty hasDoor is then accepted or
    // reported by the rules of its run.
    const auto it = root.find("hasDoor");
    if (it != root.end() && it->is_boolean()) level.hasDoor = it->get<bool>();
  } catch (const engine::Json::exception&) {
  }
  return level;
}

}  // namespace levelaudit
