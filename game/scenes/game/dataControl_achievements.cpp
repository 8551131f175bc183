/*
 * Unlocks and claims take effect in memory at once, while the file is written later, when the
 * returned Change is run with a batch; what it writes is also noted in `seen`. Queries look in
 * memory first and ask local storage only for a flag that is not cached. A Change returned empty
 * means there is nothing to save.
 */
#include "scenes/game/dataControl_achievements.h"

#include <cstddef>
#include <utility>

namespace game {

namespace {
constexpr const char* kAchievementPrefix = "Achievement_";
}  // namespace

std::string achievementUnlockedKey(std::string_view id) {
  return std::string(kAchievementPrefix) + std::string(id) + "_unlocked";
}
std::string achievementClaimedKey(std::string_view id) {
  return std::string(kAchievementPrefix) + std::string(id) + "_claimed";
}

namespace progress {

bool AchievementFlags::cachedFlag(const std::string& key) {
  if (auto it = flags_.find(key); it != flags_.end()) return it->second;
  const Found s = localStorage().lookup(key);
  // A flag that could not be read is answered but not cached, so the next call asks the file
  // again.
  if (readable(s)) flags_[key] = flagIn(s);
  return flagIn(s);
}

Change AchievementFlags::unlock(const std::string& id) {
  // The test is on this run's ids, not on the cached flags: an id the file already holds as
  // unlocked is still written once per run, and forgetCached does not make a second unlock
  // possible.
  if (unlocked_.count(id)) return {};
  unlocked_.insert(id);
  std::string unlockedKey = achievementUnlockedKey(id);
  std::string claimedKey = achievementClaimedKey(id);
  flags_[unlockedKey] = true;
  return [unlockedKey = std::move(unlockedKey), claimedKey = std::move(claimedKey)](LocalStorageBatch& b,
                                                                                    Seen& seen) {
    b.write(unlockedKey, true);
    seen[unlockedKey] = true;
    // The claim as the file holds it, not as a guess.
    if (!flagIn(b.lookup(claimedKey))) {
      b.write(kAchievementUnclaimedKey, true);
      seen[kAchievementUnclaimedKey] = true;
    }
  };
}

bool AchievementFlags::isUnlocked(const std::string& id) {
  return unlocked_.count(id) != 0 || cachedFlag(achievementUnlockedKey(id));
}

Change AchievementFlags::claim(const std::string& id) {
  std::string claimedKey = achievementClaimedKey(id);
  // Only a cached true stops here. A cached false, or a claim not read yet, goes on to write
  // without asking the file first.
  if (auto it = flags_.find(claimedKey); it != flags_.end() && it->second) return {};
  flags_[claimedKey] = true;
  return [claimedKey = std::move(claimedKey)](LocalStorageBatch& b, Seen& seen) {
    b.write(claimedKey, true);
    b.write(kAchievementUnclaimedKey, false);
    seen[claimedKey] = true;
    seen[kAchievementUnclaimedKey] = false;
  };
}

bool AchievementFlags::isClaimed(const std::string& id) { return cachedFlag(achievementClaimedKey(id)); }

void AchievementFlags::preload(const std::vector<std::string>& ids) {
  std::vector<std::string> keys;
  for (const std::string& id : ids) {
    for (std::string key : {achievementUnlockedKey(id), achievementClaimedKey(id)}) {
      if (!flags_.count(key)) keys.push_back(std::move(key));
    }
  }
  if (keys.empty()) return;
  const std::vector<Found> found = localStorage().lookupMany(keys);
  // found[i] answers keys[i], so the two lists must keep the same order.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (readable(found[i])) flags_[keys[i]] = flagIn(found[i]);
  }
}

}  // namespace progress
}  // namespace game
