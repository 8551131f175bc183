#include "scenes/game/dataControl_lives.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "configuration.h"
#include "engine/base/saturate.h"
#include "engine/base/service.h"
#include "main.h"  // appTexts()
#include "scripts/readcsv.h"  // Texts

namespace game {

namespace {
// A lives change adds this much to the whole lives still missing (s).
constexpr double kLivesFullSlackSeconds = 30;
constexpr const char* kLivesFullTextKey = "notification.livesfull";
using Keys = LocalStorage::Keys;
}  // namespace

double livesFullDelaySeconds(int lives) {
  return configuration().timeForALife * (progress::kMaxLives - lives) + kLivesFullSlackSeconds;
}

namespace progress {

int Lives::count() {
  if (!count_ && !countTried_) {
    countTried_ = true;
    const Found s = localStorage().lookup(Keys::NumberOfLives);
    if (s.absent()) {
      localStorage().write(Keys::NumberOfLives, kMaxLives);
      count_ = kMaxLives;
    } else if (readable(s)) {
      count_ = countIn(s, 0, kMaxLives);
      if (!count_) {
        warnUnusable(Keys::NumberOfLives);
        count_ = kMaxLives;
      }
    }
  }
  // Not read yet (the file held): counted as full until it can be.
  return count_.value_or(kMaxLives);
}

Change Lives::change(int n, std::int64_t now) {
  // In memory at once, from the count known; in the file from the stored
  // count when the change is saved. A bad stored count is replaced from a
  // known one, and a count never known is not written over it.
  const std::optional<int> known = count_;
  count_ = std::clamp(engine::saturatingAdd(count(), n), 0, kMaxLives);
  return [n, known, now](LocalStorageBatch& b, Seen& seen) {
    const Found s = b.lookup(Keys::NumberOfLives);
    std::optional<int> base;
    if (s.absent()) {
      base = kMaxLives;
    } else if (auto stored = countIn(s, 0, kMaxLives)) {
      base = *stored;
    } else if (readable(s)) {
      warnUnusable(Keys::NumberOfLives);
      base = known;
    }
    if (!base) return;
    const int result = std::clamp(engine::saturatingAdd(*base, n), 0, kMaxLives);
    b.write(Keys::NumberOfLives, result);
    seen[Keys::NumberOfLives] = result;
    // Whichever way the count went, reaching 4 restarts the clock.
    if (result == kMaxLives - 1) {
      b.write(Keys::LifeTime, static_cast<double>(now));
      seen[Keys::LifeTime] = static_cast<double>(now);
    }
  };
}

void Lives::remind(std::int64_t now) {
  // Saved at once (outside a batch), the count is the stored one now.
  const int lives = count_.value_or(kMaxLives);
  // Without a platform (module tests) there is nothing to remind the player.
  engine::device::LocalNotifications* notifications = engine::Service<engine::device::LocalNotifications>::find();
  if (notifications && notification_) notifications->cancel(notification_);
  notification_ = {};
  if (notifications && lives < kMaxLives) {
    engine::device::LocalNotification note;
    const auto texts = appTexts();
    note.alert = texts ? texts->get(kLivesFullTextKey) : std::string(kLivesFullTextKey);
    notification_ = notifications->schedule(livesFullDelaySeconds(lives), std::move(note));
  }
  if (lives == kMaxLives - 1) {
    clock_ = static_cast<double>(now);
    clockRead_ = true;
  }
}

std::optional<double> Lives::clockStart() {
  if (!clock_ && !clockRead_) {
    const Found s = localStorage().lookup(Keys::LifeTime);
    if (auto d = numberIn(s)) {
      clock_ = std::clamp(*d, -kMaxWallSeconds, kMaxWallSeconds);
    } else if (!s.absent() && readable(s)) {
      warnUnusable(Keys::LifeTime);
    }
    // Absent or unusable, it stays so until set; one not read is asked again.
    clockRead_ = readable(s);
  }
  return clock_;
}

bool Lives::clockKnown() {
  clockStart();
  return clock_.has_value() || clockRead_;
}

Change Lives::setClock(double wallSeconds) {
  if (!std::isfinite(wallSeconds)) return {};
  clock_ = wallSeconds;
  clockRead_ = true;
  return writeOf(Keys::LifeTime, wallSeconds);
}

Lives::Cells Lives::lookUp(LocalStorageBatch& b) const {
  Cells c;
  c.wantCount = !count_.has_value();
  c.wantClock = !clock_ && !clockRead_;
  if (c.wantCount) c.count = b.lookup(Keys::NumberOfLives);
  if (c.wantClock) c.clock = b.lookup(Keys::LifeTime);
  return c;
}

void Lives::writeAbsent(LocalStorageBatch& b, const Cells& c) const {
  if (c.wantCount && c.count.absent()) b.write(Keys::NumberOfLives, kMaxLives);
}

void Lives::take(const Cells& c) {
  if (c.wantCount && readable(c.count)) {
    countTried_ = true;
    count_ = countIn(c.count, 0, kMaxLives).value_or(kMaxLives);
    if (c.count.state == Found::State::Unreadable || (c.count.value && !countIn(c.count, 0, kMaxLives))) {
      warnUnusable(Keys::NumberOfLives);
    }
  }
  if (c.wantClock && readable(c.clock)) {
    if (auto d = numberIn(c.clock)) clock_ = std::clamp(*d, -kMaxWallSeconds, kMaxWallSeconds);
    clockRead_ = true;
  }
}

void Lives::learn(const Seen& seen) {
  if (auto it = seen.find(Keys::NumberOfLives); it != seen.end()) count_ = it->second.get<int>();
  if (auto it = seen.find(Keys::LifeTime); it != seen.end()) clock_ = it->second.get<double>();
}

}  // namespace progress
}  // namespace game
