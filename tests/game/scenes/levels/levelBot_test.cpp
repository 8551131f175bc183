// The level bot plays the shipped levels through the game scene: only taps
// and swipes into the input queue, the scene's own frame, seeded random.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenes/levels/levelSettings.h"
#include "scenes/map/level_placements.h"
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

constexpr int kMaxFrames = 30 * 90;  // a minute and a half of play

// Levels the bot does not win yet on every seed (none at present). Each is
// still played and must be built in full; the test says how the runs ended.
const std::vector<int> kNotYetWon = {};

class BotPlays : public ::testing::TestWithParam<int> {};

TEST_P(BotPlays, EachLevelAndWinsItOnEverySeed) {
  const int id = GetParam();
  const game::LevelLoad load = game::loadLevelSettings(id);
  ASSERT_TRUE(load.ok()) << load.error;
  const bool open = std::count(kNotYetWon.begin(), kNotYetWon.end(), id) > 0;
  // An open level is played once, for the record.
  const std::vector<std::uint32_t> seeds = hasRandomElements(*load.settings) && !open
                                               ? std::vector<std::uint32_t>{1, 2, 3}
                                               : std::vector<std::uint32_t>{1};
  levelbot::BotSession session;
  for (std::uint32_t seed : seeds) {
    const levelbot::RunResult r = session.play(id, seed, kMaxFrames);
    // The run builds every floor and every object the level names.
    EXPECT_TRUE(r.builtInFull() && r.goalsBuilt) << "seed " << seed;
    const std::string how = r.won ? "won" : r.lost ? "lost" : "not finished";
    std::cout << "level " << id << ", seed " << seed << ": " << how << " after " << r.levelSeconds << " s of play\n";
    if (!open) {
      EXPECT_TRUE(r.won) << "seed " << seed << ": " << how << " after " << r.levelSeconds << " s";
    }
    // The map's star limits are set from these runs: the bot's time earns
    // all three stars, with room to spare for a good player.
    if (r.won && seed == 1) {
      const game::LevelPlacement& door = game::levelPlacements().at(static_cast<std::size_t>(id));
      EXPECT_EQ(game::starsForTime(door, r.levelSeconds), 3) << r.levelSeconds << " s against " << door.star3Time;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, BotPlays, ::testing::Range(0, game::kLevelCount),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

TEST(LevelBot, TheSameSeedGivesTheSameTrace) {
  levelbot::BotSession session;
  for (int id : {17, 69}) {  // one level without chance, one with it
    const levelbot::RunResult a = session.play(id, 5, kMaxFrames);
    const levelbot::RunResult b = session.play(id, 5, kMaxFrames);
    EXPECT_FALSE(a.touches.empty()) << id;
    EXPECT_EQ(a.touches, b.touches) << id;
    EXPECT_EQ(a.traceHash, b.traceHash) << id;
    EXPECT_EQ(a.frames, b.frames) << id;
  }
}

}  // namespace
