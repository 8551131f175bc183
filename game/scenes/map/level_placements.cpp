/*
 * Turns the JSON door table into LevelPlacement records, keeps one copy for the run and answers
 * lookups from it. File and text input both end in placementsFromJson, which builds the records or
 * gives up at the first fault. loadTable adds the check on the number of entries and reports
 * whichever fault came first. levelPlacements fills the shared slot on first use, levelPlacement
 * reads through it, and resetLevelPlacements empties it so that the next lookup loads again.
 */
#include "scenes/map/level_placements.h"

#include "engine/base/json.h"
#include "scenes/map/mapTable.h"

namespace game {

namespace {

constexpr const char* kFileName = "scenes/map/level_placements.json";

// An empty optional means "not loaded yet", which differs from a loaded table with no entries: a
// failed load is therefore kept, and not tried or reported again on each lookup.
std::optional<std::vector<LevelPlacement>>& tableSlot() {
  static std::optional<std::vector<LevelPlacement>> table;
  return table;
}

std::vector<LevelPlacement> loadTable() {
  std::string error;
  const engine::Json root = readMapTable(kFileName, &error);
  std::vector<LevelPlacement> table;
  // Each step runs only while no fault is set, so a read error is not overwritten by the "no door"
  // message that an empty table would cause.
  if (error.empty()) table = placementsFromJson(root, kFileName, &error);
  if (error.empty()) error = levelPlacementsFault(table, kLevelCount);
  if (!error.empty()) reportTableFault(error);
  return table;
}

}  // namespace

bool starEarned(const LevelPlacement& placement, int star, double seconds) {
  switch (star) {
    case 1: return seconds < placement.star1Time;
    case 2: return seconds < placement.star2Time;
    case 3: return seconds < placement.star3Time;
    default: return false;
  }
}

// Limits of 60, 45 and 30 seconds for stars 1 to 3 give a 40 second run two stars; exactly 45
// seconds gives one, as the comparison is strict.
int starsForTime(const LevelPlacement& placement, double seconds) {
  int stars = 0;
  for (int star = 1; star <= 3; ++star) stars += starEarned(placement, star, seconds) ? 1 : 0;
  return stars;
}

std::vector<LevelPlacement> parseLevelPlacements(const std::string& text, const std::string& name,
                                                 std::string* error) {
  std::string fault;
  const engine::Json root = parseMapTable(text, name, &fault);
  if (!fault.empty()) {
    if (error) *error = fault;
    return {};
  }
  return placementsFromJson(root, name, error);
}

// Ids are positions, so gaps can only be at the end: 89 entries for 91 levels name "levels 89 to
// 90", 90 entries name "level 90". Surplus entries pass.
std::string levelPlacementsFault(const std::vector<LevelPlacement>& table, int levelCount) {
  const int have = static_cast<int>(table.size());
  if (have >= levelCount) return {};
  std::string missing = have + 1 == levelCount
                            ? "level " + std::to_string(have)
                            : "levels " + std::to_string(have) + " to " + std::to_string(levelCount - 1);
  return std::string(kFileName) + ": no door for " + missing + " (" + std::to_string(levelCount) +
         " levels need one door each)";
}

std::vector<LevelPlacement> placementsFromJson(const engine::Json& root, const std::string& name,
                                               std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = name + ": " + what;
    return std::vector<LevelPlacement>{};
  };
  std::vector<LevelPlacement> out;
  out.reserve(root.size());
  for (std::size_t i = 0; i < root.size(); ++i) {
    const engine::Json& e = root[i];
    const std::string where = "entry " + std::to_string(i);
    if (!e.is_object()) return fail(where + " is not an object");
    LevelPlacement p;
    for (auto [field, slot] : {std::pair{"x", &p.x}, std::pair{"y", &p.y},
                               std::pair{"star1Time", &p.star1Time},
                               std::pair{"star2Time", &p.star2Time},
                               std::pair{"star3Time", &p.star3Time}}) {
      auto it = e.find(field);
      if (it == e.end() || !it->is_number()) return fail(where + ": \"" + field + "\" must be a number");
      *slot = it->get<double>();
    }
    // Absent leaves the optional empty, but a present value of the wrong type fails the table.
    if (auto it = e.find("scaleX"); it != e.end()) {
      if (!it->is_number()) return fail(where + ": \"scaleX\" must be a number");
      p.scaleX = it->get<double>();
    }
    // These two fields are lenient: a wrong type is skipped and the default stays.
    if (auto it = e.find("levelNameCode"); it != e.end() && it->is_string())
      p.levelNameCode = it->get<std::string>();
    if (auto it = e.find("sectionId"); it != e.end() && it->is_number_integer())
      p.sectionId = it->get<int>();
    out.push_back(std::move(p));
  }
  if (error) error->clear();
  return out;
}

// The reference holds until resetLevelPlacements destroys the table, so callers must not keep it
// across a reset.
const std::vector<LevelPlacement>& levelPlacements() {
  auto& slot = tableSlot();
  if (!slot) slot = loadTable();
  return *slot;
}

std::optional<LevelPlacement> levelPlacement(int levelId) {
  const auto& table = levelPlacements();
  if (levelId < 0 || static_cast<std::size_t>(levelId) >= table.size()) return std::nullopt;
  return table[static_cast<std::size_t>(levelId)];
}

void resetLevelPlacements() { tableSlot().reset(); }

}  // namespace game
