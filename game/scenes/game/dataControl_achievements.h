// dataControl_achievements: the progress store's achievement flags:
// "Achievement_<id>_unlocked", "Achievement_<id>_claimed" and
// "Achievement_unclaimed" (true while an unlocked achievement waits to be
// claimed). The rules and the rewards are scenes/game/achievements'.
//
// An unlock is saved once per program run and id; a flag read from the file
// is cached until the next reset of the store, so a screen asking for all
// of them reads the file once (`preload`). Depends on the saving part. Main
// thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/game/dataControl_saving.h"

namespace game {

std::string achievementUnlockedKey(std::string_view id);
std::string achievementClaimedKey(std::string_view id);
inline constexpr const char* kAchievementUnclaimedKey = "Achievement_unclaimed";

namespace progress {

class AchievementFlags {
 public:
  // No change when this program run unlocked the id already. The change
  // marks it unclaimed unless the file holds its claim.
  Change unlock(const std::string& id);
  bool isUnlocked(const std::string& id);
  // No change when the claim is known already.
  Change claim(const std::string& id);
  bool isClaimed(const std::string& id);
  // Reads the flags of these achievements that are not cached, in one go.
  void preload(const std::vector<std::string>& ids);
  // A reset: flags are read from the file again when next asked.
  void forgetCached() { flags_.clear(); }

 private:
  // A flag from the cache, else from the file (and then cached, when read).
  bool cachedFlag(const std::string& key);

  // Ids unlocked by unlock() since the program started.
  std::set<std::string> unlocked_;
  // Flags known from the file or written since.
  std::map<std::string, bool, std::less<>> flags_;
};

}  // namespace progress
}  // namespace game
