// The achievement rules: where each category unlocks (at most versus less
// than), the claim credit of all 17, the screen's rows and goal texts, the
// map monitor's prompts, and reward codes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scenes/game/achievements.h"
#include "support/scene_fixture.h"

namespace {

using engine::Json;
using game::Achievements;
using game::achievements;
using game::dataControl;
using game::localStorage;

// Each test acts on the shared achievements() object, then reads the result back through its rows
// or through the progress store. Unlock and claim flags live in local storage as well as in the
// loaded store, so a test that wants a clean or re-read state must clear or rewrite the keys first
// and reset the store second.
class Rules : public runtest::PlatformFixture {
 protected:
  // Returns a set, so the comparisons below check exactly which ids are unlocked without depending
  // on row order.
  std::set<std::string> unlocked() {
    std::set<std::string> ids;
    for (const auto& row : achievements().getAllAchievements()) {
      if (row.isUnlocked) ids.insert(row.id);
    }
    return ids;
  }
  // A text table of the test's own, in place of the game's.
  void useTexts(const std::string& csv) {
    // Replaces the whole shared entry, so a key absent from the csv has no text at all afterwards.
    runtime_->scenes().shared().set("texts", std::make_shared<game::Texts>(game::ParseTexts(csv)));
  }
};

TEST_F(Rules, EachCategoryUnlocksOnItsSideOfTheGoal) {
  struct Case {
    const char* what;
    int levels, stars, collected, enemies;
    std::set<std::string> unlocked;
  };
  // Stars and doors unlock on reaching the goal, enemies and nuts only on passing it: 500 stars
  // give igetupagain, but 600 nuts leave robobank locked until the 601st. Most rows isolate one
  // total by leaving the others at 0.
  const std::vector<Case> cases = {
      {"nothing yet", 1, 0, 0, 0, {}},
      {"door 2 open, 9 stars", 2, 9, 10, 10, {}},
      {"door 3 open: at most", 3, 0, 0, 0, {"freshfromthefactory"}},
      {"exactly 10 stars: at most", 0, 10, 0, 0, {"feelingjumpy"}},
      {"10 enemies: not yet", 0, 0, 0, 10, {}},
      {"the 11th enemy: less than", 0, 0, 0, 11, {"antisentinel"}},
      {"10 nuts: not yet", 0, 0, 10, 0, {}},
      {"the 11th nut", 0, 0, 11, 0, {"nutcollector"}},
      {"600 nuts: robobank not yet", 0, 0, 600, 0, {"nutcollector", "pocketnuts", "robosquirrel"}},
      {"601 nuts", 0, 0, 601, 0, {"nutcollector", "pocketnuts", "robosquirrel", "robobank"}},
      {"100 enemies", 0, 0, 0, 100, {"antisentinel", "sentinelbuster"}},
      {"101 enemies", 0, 0, 0, 101, {"antisentinel", "sentinelbuster", "sparepartmachine"}},
      {"door 200, 500 stars", 200, 500, 0, 0,
       {"freshfromthefactory", "unboxed", "scuffmarks", "veteranrobot", "robotsurvivor", "feelingjumpy",
        "highjumper", "jumpingjack", "cantstopjumping", "igetupagain"}},
      {"door 199, 499 stars", 199, 499, 0, 0,
       {"freshfromthefactory", "unboxed", "scuffmarks", "veteranrobot", "feelingjumpy", "highjumper",
        "jumpingjack", "cantstopjumping"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Unlocks are saved and would leak from one case into the next: freshfromthefactory, earned by
    // the third case, would still show in the fourth.
    for (const auto& row : achievements().getAllAchievements()) {
      localStorage().deleteKey(game::achievementUnlockedKey(row.id));
    }
    game::resetDataControlModule();  // a store that has not seen them
    // The map's check and the end overlay's check, each with only its own
    // totals (the others play no part).
    achievements().checkAfterMapLoads(c.levels, c.stars);
    // The unused totals are huge rather than zero, so a rule that did consult score, spare or time
    // would unlock something extra and fail the exact comparison.
    achievements().checkAfterLevelComplete(/*score*/ 1e9, /*spare*/ 1e9, c.collected, c.enemies, /*time*/ 1e9);
    EXPECT_EQ(unlocked(), c.unlocked);
  }
}

TEST_F(Rules, AnUnlockedAchievementNeverLocksAgain) {
  achievements().checkAfterLevelComplete(0, 0, 0, 11, 0);
  achievements().checkAfterLevelComplete(0, 0, 0, 0, 0);
  // Drops what the store holds in memory, so the flag checked below has to come from the saved
  // key.
  game::resetDataControlModule();
  achievements().checkAfterMapLoads(0, 0);
  EXPECT_EQ(unlocked(), (std::set<std::string>{"antisentinel"}));
}

TEST_F(Rules, ClaimingCreditsEachRewardOnceThroughTheStore) {
  struct Case {
    const char* id;
    int power, shield, scuba, key, nuts;
  };
  // Expected credit per id, in the order power, shield, scuba, key, nuts. Each achievement pays in
  // a single currency, and none pays scuba or key pills; those columns guard against a credit
  // landing in the wrong counter.
  const std::vector<Case> cases = {
      {"feelingjumpy", 0, 0, 0, 0, 10},     {"highjumper", 0, 0, 0, 0, 20},
      {"jumpingjack", 0, 2, 0, 0, 0},       {"cantstopjumping", 0, 0, 0, 0, 30},
      {"igetupagain", 0, 0, 0, 0, 100},     {"freshfromthefactory", 0, 0, 0, 0, 5},
      {"unboxed", 0, 0, 0, 0, 10},          {"scuffmarks", 2, 0, 0, 0, 0},
      {"veteranrobot", 5, 0, 0, 0, 0},      {"robotsurvivor", 0, 0, 0, 0, 100},
      {"antisentinel", 1, 0, 0, 0, 0},      {"sentinelbuster", 2, 0, 0, 0, 0},
      {"sparepartmachine", 5, 0, 0, 0, 0},  {"nutcollector", 2, 0, 0, 0, 0},
      {"pocketnuts", 4, 0, 0, 0, 0},        {"robosquirrel", 10, 0, 0, 0, 0},
      {"robobank", 0, 0, 0, 0, 100},
  };
  ASSERT_EQ(cases.size(), 17u);
  auto& d = dataControl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Starting every counter at 1 tells adding from overwriting: scuffmarks must give 1 + 2 = 3
    // power pills, not 2. It also wipes the credit of the previous case.
    for (const char* key : {"gold", "powerpill", "shieldpill", "scubapill", "keypill"}) {
      localStorage().write(key, 1);
    }
    // Reloads the counters from the keys just written; without it the store would still hold the
    // totals of the case before.
    d.resetDataControl({});
    // This call only pays the reward. Nothing here has unlocked the achievement, so the credit
    // does not depend on its unlock flag, and marking it claimed is a separate call on the store.
    achievements().claimAchievement(c.id);
    EXPECT_EQ(d.getPowerPill(), 1 + c.power);
    EXPECT_EQ(d.getShieldPill(), 1 + c.shield);
    EXPECT_EQ(d.getScubaPill(), 1 + c.scuba);
    EXPECT_EQ(d.getKeyPill(), 1 + c.key);
    EXPECT_EQ(d.totalCoins, 1 + c.nuts);
    // Each credit is saved at once, and the claim is not marked here.
    d.resetDataControl({});
    // The 3 is the three starting values of 1. For scuffmarks the reloaded sum is 3 + 2 = 5.
    EXPECT_EQ(d.getPowerPill() + d.getShieldPill() + d.totalCoins, 3 + c.power + c.shield + c.nuts);
    EXPECT_FALSE(d.isAchievementClaimed(c.id));
  }
  d.resetDataControl({});
  // The last case, robobank, leaves 1 + 100 = 101 nuts, which an unknown id must not change.
  const int before = d.totalCoins;
  achievements().claimAchievement("nosuchachievement");
  EXPECT_EQ(d.totalCoins, before);
}

TEST_F(Rules, TheScreenRowsOnAFreshInstall) {
  const auto rows = achievements().getAllAchievements();
  ASSERT_EQ(rows.size(), 17u);
  // Rows are grouped as stars 0 to 4, levels 5 to 9, enemies 10 to 12 and nuts 13 to 16. The fixed
  // indexes in these tests rely on this order.
  const std::vector<std::string> order = {
      "feelingjumpy", "highjumper", "jumpingjack", "cantstopjumping", "igetupagain",
      "freshfromthefactory", "unboxed", "scuffmarks", "veteranrobot", "robotsurvivor",
      "antisentinel", "sentinelbuster", "sparepartmachine",
      "nutcollector", "pocketnuts", "robosquirrel", "robobank"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, order[i]);
    EXPECT_FALSE(rows[i].isUnlocked);
    EXPECT_FALSE(rows[i].isClaimed);
    EXPECT_TRUE(rows[i].name.has_value()) << rows[i].id;
  }
  EXPECT_EQ(rows[0].name, "Feeling Jumpy");
  EXPECT_EQ(rows[0].text, "Earn 10 stars");
  EXPECT_EQ(rows[4].text, "Earn 500 stars");
  EXPECT_EQ(rows[6].text, "Reach level 10");
  EXPECT_EQ(rows[12].text, "Defeat more than 100 enemies");
  EXPECT_EQ(rows[16].text, "Pick up more than 600 nuts");
  EXPECT_EQ(rows[2].rewardNumber, 2);
  EXPECT_EQ(rows[2].rewardImage, "04_power_Teleport");
  EXPECT_EQ(rows[16].rewardNumber, 100);
  EXPECT_EQ(rows[16].rewardImage, "01_gold_bolt");
}

TEST_F(Rules, RowsFollowTheFlags) {
  auto& d = dataControl();
  // Sets the flags straight in the store, so rows are shown to depend on flags and not on any
  // totals.
  d.unlockAchievement("highjumper");
  d.unlockAchievement("robobank");
  d.claimAchievement("robobank");
  // A claim recorded while locked does not show: a locked row is unclaimed.
  localStorage().write(game::achievementClaimedKey("unboxed"), true);
  const auto rows = achievements().getAllAchievements();
  EXPECT_TRUE(rows[1].isUnlocked);
  EXPECT_FALSE(rows[1].isClaimed);
  // Unlocking also switches the goal text to the past tense.
  EXPECT_EQ(rows[1].text, "Earned 50 stars");
  EXPECT_TRUE(rows[16].isUnlocked);
  EXPECT_TRUE(rows[16].isClaimed);
  EXPECT_EQ(rows[16].text, "Picked up more than 600 nuts");
  EXPECT_FALSE(rows[6].isUnlocked);
  EXPECT_FALSE(rows[6].isClaimed);
}

TEST_F(Rules, GoalTextsReplaceEveryZeroInOnePass) {
  useTexts(
      "key,English\n"
      "achievement.reachStars,0 of 0\n"
      "achievement.reachLevels,Level 0 of 2020\n"
      "achievement.collectNuts,No placeholder\n");
  auto& a = achievements();
  EXPECT_EQ(a.getAchievementStringStars("igetupagain"), "500 of 500");
  // With goal 200, each 0 of "2020" becomes 200, giving 2-200-2-200. Zeros that come from the
  // inserted number are not replaced again.
  EXPECT_EQ(a.getAchievementStringLevels("robotsurvivor"), "Level 200 of 22002200");
  EXPECT_EQ(a.getAchievementStringNuts("robobank"), "No placeholder");
  EXPECT_FALSE(a.getAchievementStringEnemies("antisentinel").has_value()) << "the table lacks the text";
  EXPECT_FALSE(a.getAchievementStringStars("unboxed").has_value()) << "not a star achievement";
  const auto rows = a.getAllAchievements();
  EXPECT_FALSE(rows[0].name.has_value()) << "no name text: no name";
}

TEST_F(Rules, MonitorPromptsSearchInTheirOwnOrder) {
  auto& a = achievements();
  auto& d = dataControl();
  EXPECT_FALSE(a.getUnlockedAchievement().has_value());
  // The closest achievement is the first star achievement still locked.
  EXPECT_EQ(a.getClosestAchievement(), "feelingjumpy");
  d.unlockAchievement("unboxed");
  d.unlockAchievement("antisentinel");
  d.unlockAchievement("robobank");
  EXPECT_EQ(a.getUnlockedAchievement(), "antisentinel") << "enemies before levels";
  // Marking it claimed takes it out of the search, so the next prompt moves on to levels, and then
  // to nuts.
  d.claimAchievement("antisentinel");
  EXPECT_EQ(a.getUnlockedAchievement(), "unboxed");
  d.claimAchievement("unboxed");
  EXPECT_EQ(a.getUnlockedAchievement(), "robobank");
  d.unlockAchievement("jumpingjack");
  EXPECT_EQ(a.getUnlockedAchievement(), "jumpingjack") << "stars first";

  for (const auto& s : Achievements::starKeys) d.unlockAchievement(s.id);
  // Locked level achievements such as freshfromthefactory remain, yet there is no result, because
  // only star achievements are searched.
  EXPECT_FALSE(a.getClosestAchievement().has_value());
  EXPECT_FALSE(a.getProgressString("nosuch", 3).has_value());

  EXPECT_EQ(a.getProgressString("feelingjumpy", 7), "7/10");
  // Already unlocked by now, so progress is formatted whatever the flag says.
  EXPECT_EQ(a.getProgressString("highjumper", 23), "23/50");
  EXPECT_FALSE(a.getProgressString("unboxed", 23).has_value());
}

TEST_F(Rules, RewardCodesGiveTheirCountAndImage) {
  struct Case {
    const char* code;
    int number;
    const char* image;
  };
  // A code is a count followed by a suffix. A suffix without digits counts 0 but keeps its image,
  // digits without a known suffix give 0 and no image, and a count too large for an int stops at
  // 2147483647.
  for (const Case& c : {Case{"10Nuts", 10, "01_gold_bolt"}, Case{"2Sh", 2, "04_power_Teleport"},
                        Case{"3Sc", 3, "03_power_Scuba"}, Case{"1Key", 1, "05_power_DoorKey"},
                        Case{"10PP", 10, "02_power_Kill"}, Case{"Nuts", 0, "01_gold_bolt"},
                        Case{"99999999999PP", 2147483647, "02_power_Kill"}, Case{"", 0, ""},
                        Case{"7", 0, ""}}) {
    EXPECT_EQ(Achievements::getRewardNumber(c.code), c.number) << c.code;
    EXPECT_EQ(Achievements::getRewardImageName(c.code), c.image) << c.code;
  }
}

}  // namespace
