// dataControl_lives: the progress store's lives (0 to 5, `NumberOfLives`),
// the start of the regeneration clock (wall seconds, `LifeTime`) and the
// pending lives-full local notification.
//
// The count and the clock are read on first use and then kept in memory; a
// change applies to the count the file holds when it is saved. A value that
// could not be read (the file held) is unknown: the count then counts as
// full and the clock as not known, so the map counts no lives back from no
// clock, and neither is ever written from a guess. The regeneration itself
// is the map's; this part only holds the count and the clock.
//
// The notification service and the text table are looked up at the moment
// of use; without them (module tests) nothing is scheduled. Depends on the
// saving part, configuration, main (texts). Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/device/notifications.h"
#include "scenes/game/dataControl_saving.h"

namespace game {

// The lives-full notification's delay after a change to `lives` (s).
double livesFullDelaySeconds(int lives);

namespace progress {

inline constexpr int kMaxLives = 5;

class Lives {
 public:
  // Read from the file on first use (absent: 5, written).
  int count();
  // n more (fewer below 0) in memory at once, held to 0..5; the change adds
  // n to the stored count and, when that makes 4, restarts the clock at
  // `now`.
  Change change(int n, std::int64_t now);
  // After a change: replaces the lives-full notification (none at 5 lives)
  // and, at exactly 4 lives, starts the clock at `now` in memory too.
  void remind(std::int64_t now);

  // The clock's start, or nothing when never set or not a number; read
  // from the file while unknown.
  std::optional<double> clockStart();
  bool clockKnown();
  // A time that is not finite is refused (no change).
  Change setClock(double wallSeconds);

  engine::device::NotificationHandle notification() const { return notification_; }

  // A reset's share of its one transaction: what is not known yet is read
  // too, so the screens after a reset find it in memory.
  struct Cells {
    bool wantCount = false, wantClock = false;
    Found count, clock;
  };
  Cells lookUp(LocalStorageBatch& b) const;
  void writeAbsent(LocalStorageBatch& b, const Cells& c) const;
  void take(const Cells& c);
  void learn(const Seen& seen);

 private:
  std::optional<int> count_;
  bool countTried_ = false;
  std::optional<double> clock_;
  bool clockRead_ = false;  // read, and found absent or unusable
  engine::device::NotificationHandle notification_;
};

}  // namespace progress
}  // namespace game
