// The level bot plays the shipped levels through the game scene: only taps
// and swipes into the input queue, the scene's own frame, seeded random.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/levels/levelSettings.h"
#include "support/levelBot.h"

namespace {

// Levels that leave something to chance when their floors are built: holes
// or belts of random direction, enemies of random first direction.
bool hasRandomElements(const game::LevelSettings& level) {
  for (int f = 0; f < level.numFloors; ++f) {
    for (const std::string& t : level.floors[f]) {
      if (t == "m" || t == "c") return true;
    }
    for (const std::string& t : level.contents[f]) {
      if (t == "E") return true;
    }
  }
  return false;
}

constexpr int kMaxFrames = 30 * 180;  // three minutes of play

TEST(LevelBot, WinsEveryLevelWhoseFloorsAndGoalsTheGameBuilds) {
  levelbot::BotSession session;
  std::vector<int> unbuilt;
  int won = 0;
  for (int id = 0; id < game::kLevelCount; ++id) {
    const game::LevelLoad load = game::loadLevelSettings(id);
    ASSERT_TRUE(load.ok()) << load.error;
    const std::vector<std::uint32_t> seeds =
        hasRandomElements(*load.settings) ? std::vector<std::uint32_t>{1, 2, 3} : std::vector<std::uint32_t>{1};
    for (std::uint32_t seed : seeds) {
      const levelbot::RunResult r = session.play(id, seed, kMaxFrames, true);
      if (!(r.floorsBuilt && r.goalsBuilt)) {
        if (seed == seeds.front()) unbuilt.push_back(id);
        continue;
      }
      EXPECT_TRUE(r.won) << "level " << id << ", seed " << seed << ": " << (r.lost ? "lost" : "not finished")
                         << " after " << r.levelSeconds << " s";
      won += r.won;
      if (r.won && seed == seeds.front()) {
        std::cout << "level " << id << ": won in " << r.levelSeconds << " s"
                  << (r.builtInFull() ? "" : " (some of its objects are not in the game yet)") << "\n";
      }
    }
  }
  std::string list;
  for (int id : unbuilt) list += std::to_string(id) + " ";
  std::cout << "levels whose floors or goals the game does not build yet: " << list << "\n";
  // The static floors and the door are in the game: at least the levels made
  // of them alone are played.
  EXPECT_GE(won, 17);
}

TEST(LevelBot, TheSameSeedGivesTheSameTrace) {
  levelbot::BotSession session;
  const levelbot::RunResult a = session.play(17, 5);
  const levelbot::RunResult b = session.play(17, 5);
  ASSERT_TRUE(a.won);
  EXPECT_FALSE(a.touches.empty());
  EXPECT_EQ(a.touches, b.touches);
  EXPECT_EQ(a.traceHash, b.traceHash);
  EXPECT_EQ(a.frames, b.frames);
}

}  // namespace
