/*
 * Decides which achievements a total unlocks, builds their texts and rows, and credits their
 * rewards. Everything works from four constant tables, while the unlocked and claimed flags are
 * read from and written to the progress store. The checks after a map load or a finished level set
 * the unlocked flags, the queries read them, and a claim credits the reward and then records
 * itself. Functions that go through many achievements preload the flags first, and those that
 * change several things hold a batch open around the changes.
 */
#include "scenes/game/achievements.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/base/strings.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scripts/readcsv.h"

namespace game {

namespace {

using Category = AchievementCategory;

// Reward units in the order they are tried, with what they credit and show.
struct RewardUnit {
  // Searched for as a piece of the reward code, with case mattering, so no unit may contain
  // another.
  std::string_view unit;
  const char* image;
  // A plain function pointer, so the lambdas in the table can't capture anything.
  void (*credit)(DataControl&, int);
};
constexpr std::array<RewardUnit, 5> kUnits = {{
    {"PP", "02_power_Kill", [](DataControl& d, int n) { d.incrementPowerPill(n); }},
    {"Sh", "04_power_Teleport", [](DataControl& d, int n) { d.incrementShieldPill(n); }},
    {"Sc", "03_power_Scuba", [](DataControl& d, int n) { d.incrementScubaPill(n); }},
    {"Key", "05_power_DoorKey", [](DataControl& d, int n) { d.incrementKeyPill(n); }},
    {"Nuts", "01_gold_bolt", [](DataControl& d, int n) { d.coinPrizeCollected(n); }},
}};

// The decimal count written right before position `at` of `code`; 0 when
// none is. Held to int (a longer run of digits saturates).
int countBefore(std::string_view code, std::size_t at) {
  // For "10Nuts" with the unit at 2, start walks back to 0 and the loop below builds 1, then 10.
  // With no digit before the unit, start equals at and the result is 0.
  std::size_t start = at;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(code[start - 1]))) --start;
  long long n = 0;
  for (std::size_t i = start; i < at; ++i) {
    // Clamping after each digit keeps the next multiplication by ten well within long long,
    // however long the run of digits.
    n = std::min<long long>(n * 10 + (code[i] - '0'), std::numeric_limits<int>::max());
  }
  return static_cast<int>(n);
}

struct GoalKeys {
  const char* toReach;
  const char* reached;
};
GoalKeys goalKeys(Category category) {
  switch (category) {
    case Category::Stars:
      return {"achievement.reachStars", "achievement.reachedStars"};
    case Category::Levels:
      return {"achievement.reachLevels", "achievement.reachedlevels"};
    case Category::Enemies:
      return {"achievement.defeatEnemies", "achievement.defeatedEnemies"};
    case Category::Nuts:
      // Nuts leaves the switch for the return below, which also gives the function a result on
      // every path.
      break;
  }
  return {"achievement.collectNuts", "achievement.collectedNuts"};
}

// Compares the text of the ids. The pointer leads into a constant table, so it stays valid for the
// whole program.
const Achievement* findIn(Category category, std::string_view id) {
  for (const Achievement& a : Achievements::table(category)) {
    if (id == a.id) return &a;
  }
  return nullptr;
}

std::optional<std::string> textOf(std::string_view key) {
  const auto texts = appTexts();
  if (!texts) return std::nullopt;
  const std::string* text = texts->find(key);
  if (!text) return std::nullopt;
  // Returns a copy, so the caller doesn't depend on the table staying loaded.
  return *text;
}

// Unlocks every achievement of `category` whose goal the total reaches:
// at most the total, or (strictly) below it.
void unlockReached(Category category, int total, bool strictly) {
  DataControl& store = dataControl();
  for (const Achievement& a : Achievements::table(category)) {
    // With a total of 10, a goal of 10 unlocks in the plain case but not in the strict one, which
    // needs 11. Goals reached earlier are passed to the store again at each check.
    if (strictly ? a.goal < total : a.goal <= total) store.unlockAchievement(a.id);
  }
}

// Every achievement's flags read in one go, for a caller about to go
// through all of them.
void preloadFlags() {
  // Built on the first call and then reused; the tables are constant, so the list can't go stale.
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> all;
    for (Category category : {Category::Stars, Category::Levels, Category::Enemies, Category::Nuts}) {
      for (const Achievement& a : Achievements::table(category)) all.emplace_back(a.id);
    }
    return all;
  }();
  dataControl().preloadAchievements(ids);
}

}  // namespace

// The span views the constant table without copying it and hides that the tables differ in length.
std::span<const Achievement> Achievements::table(AchievementCategory category) {
  switch (category) {
    case Category::Stars:
      return starKeys;
    case Category::Levels:
      return levelsKeys;
    case Category::Enemies:
      return enemiesKeys;
    case Category::Nuts:
      break;
  }
  return nutsKeys;
}

void Achievements::checkAfterMapLoads(int levels, int stars) {
  DataControl::Batch together(dataControl());  // one save for every unlock
  unlockReached(Category::Levels, levels, false);
  unlockReached(Category::Stars, stars, false);
}

void Achievements::checkAfterLevelComplete(double /*score*/, double /*spare*/, int collected,
                                           int enemies, double /*time*/) {
  // The batch lasts until the closing brace, so it has to be a named object declared before the
  // unlocks; a temporary would end at once.
  DataControl::Batch together(dataControl());
  unlockReached(Category::Enemies, enemies, true);
  unlockReached(Category::Nuts, collected, true);
}

std::optional<std::string> Achievements::goalText(AchievementCategory category, std::string_view id) {
  const Achievement* a = findIn(category, id);
  if (!a) return std::nullopt;
  const GoalKeys keys = goalKeys(category);
  // The flag is read at each call, so the wording changes as soon as the achievement unlocks. With
  // a goal of 50, "0 stars" in the text becomes "50 stars".
  auto text = textOf(dataControl().isAchievementUnlocked(a->id) ? keys.reached : keys.toReach);
  if (!text) return std::nullopt;
  // One pass, left to right, never looking into what was put in: a goal
  // that holds a 0 itself (10, 100) is not replaced again.
  return engine::replaceAll(std::move(*text), "0", std::to_string(a->goal));
}

std::optional<std::string> Achievements::getAchievementStringStars(std::string_view id) {
  return goalText(Category::Stars, id);
}
std::optional<std::string> Achievements::getAchievementStringLevels(std::string_view id) {
  return goalText(Category::Levels, id);
}
std::optional<std::string> Achievements::getAchievementStringEnemies(std::string_view id) {
  return goalText(Category::Enemies, id);
}
std::optional<std::string> Achievements::getAchievementStringNuts(std::string_view id) {
  return goalText(Category::Nuts, id);
}

std::vector<AchievementRow> Achievements::getAllAchievements() {
  preloadFlags();
  DataControl& store = dataControl();
  std::vector<AchievementRow> rows;
  for (Category category : {Category::Stars, Category::Levels, Category::Enemies, Category::Nuts}) {
    for (const Achievement& a : table(category)) {
      AchievementRow row;
      row.id = a.id;
      row.name = textOf(std::string("achievement.") + a.id + ".name");
      row.isUnlocked = store.isAchievementUnlocked(a.id);
      // Number and image come from the same unit, as both searches walk kUnits in order: "2Sh"
      // gives 2 and "04_power_Teleport".
      row.rewardNumber = getRewardNumber(a.reward);
      row.rewardImage = getRewardImageName(a.reward);
      row.isClaimed = row.isUnlocked && store.isAchievementClaimed(a.id);
      row.text = goalText(category, a.id);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::optional<std::string> Achievements::getUnlockedAchievement() {
  preloadFlags();
  DataControl& store = dataControl();
  // Enemies come before levels here, unlike in the rows: with "unboxed" and "antisentinel" both
  // waiting to be claimed, "antisentinel" is returned.
  for (Category category : {Category::Stars, Category::Enemies, Category::Levels, Category::Nuts}) {
    for (const Achievement& a : table(category)) {
      if (store.isAchievementUnlocked(a.id) && !store.isAchievementClaimed(a.id)) return a.id;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Achievements::getClosestAchievement() {
  preloadFlags();
  DataControl& store = dataControl();
  // The star goals rise through the table, so the first locked entry is also the one with the
  // lowest goal left.
  for (const Achievement& a : starKeys) {
    if (!store.isAchievementUnlocked(a.id)) return a.id;
  }
  return std::nullopt;
}

std::optional<std::string> Achievements::getProgressString(std::string_view id, int stars) {
  const Achievement* a = findIn(Category::Stars, id);
  if (!a) return std::nullopt;
  // The count is not capped at the goal, so 12 stars towards 10 give "12/10".
  return std::to_string(stars) + "/" + std::to_string(a->goal);
}

int Achievements::getRewardNumber(std::string_view code) {
  for (const RewardUnit& u : kUnits) {
    // The order of kUnits decides, not the position in the code. A unit with no digits before it
    // gives 0.
    if (auto at = code.find(u.unit); at != std::string_view::npos) return countBefore(code, at);
  }
  return 0;
}

std::string Achievements::getRewardImageName(std::string_view code) {
  for (const RewardUnit& u : kUnits) {
    if (code.find(u.unit) != std::string_view::npos) return u.image;
  }
  return {};
}

void Achievements::claimAchievement(std::string_view id) {
  const Achievement* a = nullptr;
  // No id appears in two tables, so the search order doesn't affect which achievement is found.
  for (Category category : {Category::Levels, Category::Stars, Category::Nuts, Category::Enemies}) {
    if ((a = findIn(category, id))) break;
  }
  if (!a) return;
  const std::string_view code = a->reward;
  // There is no break, so a code with several units would credit each: "2PP3Sh" gives 2 of the
  // first and 3 of the second. The flags are not consulted, so each call credits again; callers
  // pass an id that is unlocked and not yet claimed.
  for (const RewardUnit& u : kUnits) {
    if (auto at = code.find(u.unit); at != std::string_view::npos) {
      u.credit(dataControl(), countBefore(code, at));
    }
  }
}

void Achievements::claimReward(const std::string& id) {
  DataControl& store = dataControl();
  DataControl::Batch together(store);
  // This class's method credits the reward; the store's method of the same name, called next,
  // records the claim.
  claimAchievement(id);
  store.claimAchievement(id);
}

Achievements& achievements() {
  // Created on the first call; it has no data members, so all state stays in the store.
  static Achievements module;
  return module;
}

}  // namespace game
