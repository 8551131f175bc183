/*
 * Turns a level's JSON text into checked settings, or into one error message that names the source
 * and the first fault. An id is range-checked and joined to the levels folder, the file is read
 * whole, and its text is parsed and handed to a reader that checks field by field. The reader
 * remembers its first failure, so the parser can ask for the fields in a row and test for failure
 * once at the end. The floor count has to be read before the rows that are measured against it.
 */
#include "scenes/levels/levelSettings.h"

#include <fstream>
#include <sstream>

#include "engine/base/json.h"
#include "engine/base/paths.h"

namespace game {

namespace {

using engine::Json;

constexpr int kFirstRobot = 1;
constexpr int kLastRobot = 5;

// Collects the first fault; every check after it is skipped.
class Reader {
 public:
  Reader(const Json& root, std::string name) : root_(root), name_(std::move(name)) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // The message holds at least the ": " separator, so a recorded fault is never empty and `failed`
  // can rely on that.
  void fail(const std::string& what) {
    if (error_.empty()) error_ = name_ + ": " + what;
  }

  // A required or optional whole number within [low, high].
  std::optional<int> integer(const char* field, bool required, long long low, long long high) {
    if (failed()) return std::nullopt;
    const auto it = root_.find(field);
    if (it == root_.end()) {
      if (required) fail(std::string("missing \"") + field + "\"");
      return std::nullopt;
    }
    // A number written as 3.0 is stored as floating point and is refused here, even though its
    // value is whole.
    if (!it->is_number_integer()) {
      fail(std::string("\"") + field + "\" must be a whole number");
      return std::nullopt;
    }
    // The range is tested in the wide type before narrowing: 5000000000 is reported as out of
    // range instead of being cut down to some other int.
    const long long v = it->get<long long>();
    if (v < low || v > high) {
      fail(std::string("\"") + field + "\" is " + std::to_string(v) + ", outside " +
           std::to_string(low) + " to " + std::to_string(high));
      return std::nullopt;
    }
    return static_cast<int>(v);
  }

  // An absent flag counts as false, but a present one must be a real boolean; 0, 1 or "true" in
  // quotes is a fault.
  bool flag(const char* field) {
    if (failed()) return false;
    const auto it = root_.find(field);
    if (it == root_.end()) return false;
    if (!it->is_boolean()) {
      fail(std::string("\"") + field + "\" must be true or false");
      return false;
    }
    return it->get<bool>();
  }

  std::vector<std::array<std::string, kLevelRowCells>> rows(const char* field, int numFloors) {
    std::vector<std::array<std::string, kLevelRowCells>> out;
    if (failed()) return out;
    const auto it = root_.find(field);
    if (it == root_.end()) {
      fail(std::string("missing \"") + field + "\"");
      return out;
    }
    if (!it->is_array()) {
      fail(std::string("\"") + field + "\" must be an array of rows");
      return out;
    }
    // More rows than numFloors are accepted, and the surplus is checked and returned too. The cast
    // is sound because a numFloors outside its range has already set the fault that ends this
    // method above.
    if (it->size() < static_cast<std::size_t>(numFloors)) {
      fail(std::string("\"") + field + "\" has " + std::to_string(it->size()) +
           " rows, fewer than numFloors " + std::to_string(numFloors));
      return out;
    }
    for (std::size_t r = 0; r < it->size(); ++r) {
      const Json& row = (*it)[r];
      // Messages count rows and cells from 1, so index 0 is reported as row 1.
      const std::string where = std::string("\"") + field + "\" row " + std::to_string(r + 1);
      if (row.is_null()) {
        // An unwritten row (null) inside the declared floors: the stack
        // cannot build a tower with a gap in its rows.
        if (r < static_cast<std::size_t>(numFloors)) {
          fail(where + " is missing, though numFloors is " + std::to_string(numFloors));
          return {};
        }
        // A null beyond the declared floors becomes a row of empty texts, so later rows keep their
        // index: with numFloors 3 and five rows, a null at index 3 still leaves the last row at
        // index 4.
        out.emplace_back();
        continue;
      }
      if (!row.is_array()) {
        fail(where + " must be an array of " + std::to_string(kLevelRowCells) + " texts");
        return {};
      }
      if (row.size() != static_cast<std::size_t>(kLevelRowCells)) {
        fail(where + " has " + std::to_string(row.size()) + " cells, not " +
             std::to_string(kLevelRowCells));
        return {};
      }
      std::array<std::string, kLevelRowCells> cells;
      for (int c = 0; c < kLevelRowCells; ++c) {
        if (!row[c].is_string()) {
          fail(where + " cell " + std::to_string(c + 1) + " must be a text");
          return {};
        }
        cells[c] = row[c].get<std::string>();
      }
      out.push_back(std::move(cells));
    }
    return out;
  }

 private:
  // Held by reference, so the parsed document must outlive the reader.
  const Json& root_;
  std::string name_;
  std::string error_;
};

constexpr const char* kShippedLevelsDir = "scenes/levels";  // in the resource folder

std::string levelBaseName(int levelId) { return "level" + std::to_string(levelId) + ".json"; }

std::string& levelsDirSetting() {
  static std::string dir;
  return dir;
}

LevelLoad failure(std::string message) {
  LevelLoad out;
  out.error = std::move(message);
  return out;
}

}  // namespace

std::string levelFileName(int levelId) {
  return std::string(kShippedLevelsDir) + "/" + levelBaseName(levelId);
}

void setLevelsDir(std::string dir) { levelsDirSetting() = std::move(dir); }

std::string levelsDir() {
  // Looked up on each call, so a changed setting applies from the next load.
  if (!levelsDirSetting().empty()) return levelsDirSetting();
  return engine::paths::join(engine::paths::resourceDir(), kShippedLevelsDir);
}

LevelLoad loadLevelSettings(int levelId) {
  if (levelId < 0 || levelId >= kLevelCount) {
    return failure("no level " + std::to_string(levelId) + ": level ids run from 0 to " +
                   std::to_string(kLevelCount - 1));
  }
  return loadLevelSettingsFile(engine::paths::join(levelsDir(), levelBaseName(levelId)));
}

LevelLoad loadLevelSettingsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return failure(path + ": cannot open the level file (missing or unreadable)");
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file is not caught here; it goes on as empty text, which the JSON parser rejects.
  if (in.bad()) return failure(path + ": reading the level file failed");
  return parseLevelSettings(text.str(), path);
}

LevelLoad parseLevelSettings(const std::string& text, const std::string& name) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    return failure(name + ": not valid JSON (" + e.what() + ")");
  }
  if (!root.is_object()) return failure(name + ": a level file must hold one JSON object");

  Reader read(root, name);
  LevelSettings s;
  // Stays unset when the field is absent, unlike the two required numbers below.
  s.unlockRobot = read.integer("unlockRobot", false, kFirstRobot, kLastRobot);
  s.hasWater = read.flag("hasWater");
  s.clearEnemiesToOpenDoor = read.flag("clearEnemiesToOpenDoor");
  // The 0 only fills in after a fault, and the check at the end then discards these settings.
  s.numberKeys = read.integer("numberKeys", true, 0, 1'000'000).value_or(0);
  s.numFloors = read.integer("numFloors", true, 1, 1'000'000).value_or(0);
  s.floors = read.rows("floors", s.numFloors);
  s.contents = read.rows("contents", s.numFloors);
  s.hasPowerPill = read.flag("hasPowerPill");
  s.hasShieldPill = read.flag("hasShieldPill");
  s.hasScubaPill = read.flag("hasScubaPill");
  s.hasKeyPill = read.flag("hasKeyPill");
  if (read.failed()) return failure(read.error());

  LevelLoad out;
  out.settings = std::move(s);
  return out;
}

}  // namespace game
