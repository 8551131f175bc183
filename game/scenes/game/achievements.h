// achievements: the game's 17 achievements in four categories (stars earned,
// levels reached, enemies destroyed, nuts picked up): when each unlocks, the
// rows the achievements screen lists, the map monitor's prompt, and the
// reward credited when the player claims one.
//
// The unlocked and claimed flags live in the progress store (dataControl),
// which saves them; this module keeps nothing but its fixed tables. Stars
// and levels unlock at a goal reached (goal <= total, checked when the map
// is built); enemies and nuts only past it (goal < total, checked at the end
// of every run).
//
// A reward code is a decimal count followed by one unit: PP (power pills),
// Sh (shield pills), Sc (scuba pills), Key (key pills) or Nuts.
//
// Texts come from the program's text table (appTexts()); without a table,
// or for a key it lacks, a row has no name and no goal text.
//
// Depends on dataControl, main (texts), readcsv. Main thread only.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class AchievementCategory { Stars, Levels, Enemies, Nuts };

struct Achievement {
  const char* id;
  int goal;
  const char* reward;  // reward code
};

// One row of the achievements screen.
struct AchievementRow {
  std::string id;
  std::optional<std::string> name;  // "achievement.<id>.name"
  bool isUnlocked = false;
  int rewardNumber = 0;
  std::string rewardImage;  // frame of the reward's unit in the family "Game"
  bool isClaimed = false;   // false while locked
  std::optional<std::string> text;  // the goal text
};

class Achievements {
 public:
  // The tables, each in its row order.
  static constexpr std::array<Achievement, 5> starKeys = {{
      {"feelingjumpy", 10, "10Nuts"},
      {"highjumper", 50, "20Nuts"},
      {"jumpingjack", 100, "2Sh"},
      {"cantstopjumping", 300, "30Nuts"},
      {"igetupagain", 500, "100Nuts"},
  }};
  static constexpr std::array<Achievement, 5> levelsKeys = {{
      {"freshfromthefactory", 3, "5Nuts"},
      {"unboxed", 10, "10Nuts"},
      {"scuffmarks", 50, "2PP"},
      {"veteranrobot", 100, "5PP"},
      {"robotsurvivor", 200, "100Nuts"},
  }};
  static constexpr std::array<Achievement, 3> enemiesKeys = {{
      {"antisentinel", 10, "1PP"},
      {"sentinelbuster", 30, "2PP"},
      {"sparepartmachine", 100, "5PP"},
  }};
  static constexpr std::array<Achievement, 4> nutsKeys = {{
      {"nutcollector", 10, "2PP"},
      {"pocketnuts", 100, "4PP"},
      {"robosquirrel", 300, "10PP"},
      {"robobank", 600, "100Nuts"},
  }};
  static std::span<const Achievement> table(AchievementCategory category);

  // The map, each time it is built: unlocks the level achievements whose
  // goal is at most `levels` (the number on the highest open door) and the
  // star achievements whose goal is at most `stars` (earned over all levels).
  void checkAfterMapLoads(int levels, int stars);
  // The level end overlay, once per run, with lastScore, 0, the lifetime
  // nuts picked up, the lifetime enemies destroyed and timeTaken: unlocks
  // the enemy and nut achievements whose goal is below the totals. The
  // first, second and fifth values play no part.
  void checkAfterLevelComplete(double score, double spare, int collected, int enemies, double time);

  // The 17 rows: stars, levels, enemies, nuts, each in table order.
  std::vector<AchievementRow> getAllAchievements();
  // The first unlocked and unclaimed id, searching stars, enemies, levels,
  // then nuts; nothing when there is none.
  std::optional<std::string> getUnlockedAchievement();
  // The first star achievement not yet unlocked; nothing once all are.
  std::optional<std::string> getClosestAchievement();
  // For a star achievement, stars + "/" + goal ("7/10"); nothing otherwise.
  std::optional<std::string> getProgressString(std::string_view id, int stars);

  // The goal text of an achievement of that category: the category's text
  // ("achievement.reachStars", or "achievement.reachedStars" once unlocked,
  // and so on) with every "0" replaced by the goal. Nothing for an id of
  // another category or a text the table lacks.
  std::optional<std::string> getAchievementStringStars(std::string_view id);
  std::optional<std::string> getAchievementStringLevels(std::string_view id);
  std::optional<std::string> getAchievementStringEnemies(std::string_view id);
  std::optional<std::string> getAchievementStringNuts(std::string_view id);

  // The count written before the code's first unit (units tried PP, Sh, Sc,
  // Key, Nuts) and that unit's image; 0 and "" for a code with no unit.
  static int getRewardNumber(std::string_view code);
  static std::string getRewardImageName(std::string_view code);

  // Credits the reward of achievement `id` through the progress store (each
  // credit saved at once). It does not mark the claim: the screen calls the
  // store's claimAchievement next. An unknown id credits nothing.
  void claimAchievement(std::string_view id);
  // The screen's claim: the reward credited and the claim recorded, stored
  // together or not at all.
  void claimReward(const std::string& id);

 private:
  std::optional<std::string> goalText(AchievementCategory category, std::string_view id);
};

// The program's one module object.
Achievements& achievements();

}  // namespace game
