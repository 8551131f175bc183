// dataControl_levels: the progress store's level results: each level's
// completion ("levelcompleted" + id) and best time ("levelhighscore" + id),
// the best's upload after every won run, and a level's online best-time
// list.
//
// Best times are kept in whole hundredths of a second (truncateToHundredths,
// scripts/parse.h), so what is stored, shown, compared and uploaded agree.
// The results of the playable levels are read all at once by every reset
// and kept; any other id, or a level not read yet, is asked of the file.
//
// The backend is the program's client (parse()); its replies come through
// parse's pump. Depends on the saving part, parse, the level count. Main
// thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/lifetime.h"
#include "scenes/game/dataControl_saving.h"
#include "scripts/parse.h"  // LeaderboardEntry

namespace game {

std::string levelCompletedKey(int id);
std::string levelHighscoreKey(int id);

namespace progress {

// Receives a level's online best-time list, fastest first (possibly
// empty). Called at most once per request, on the main thread.
using HighScoresCallback = std::function<void(const std::vector<LeaderboardEntry>& list)>;

class Levels {
 public:
  Levels();

  // True for an id below 0.
  bool isCompleted(int id);
  Change setCompleted(int id);
  // Nothing when never won (or the stored time is not a positive number).
  std::optional<double> best(int id);
  // `seconds` cut to hundredths; a time that is not a finite, positive
  // number is refused (no change).
  Change setBest(int id, double seconds);
  // A won run's clock (unrounded), kept as the best when it is below the
  // best the file holds when the change is saved. A clock that is not a
  // finite number from 0 makes no change.
  Change keepBest(int id, double run);
  // The best after keepBest: as kept in memory for a playable level, else
  // as stored.
  std::optional<double> bestKept(int id);
  // "uploadHighscore" with the stored user name; the reply is not looked at.
  void uploadBest(int id, double best);
  // "downloadHighscore", or "downloadHighscoreFB" while a social-network id
  // is stored. `callback` runs only for a status-200 reply that holds a
  // well-formed list; a reply arriving once `owner` has gone is dropped.
  void fetchList(int id, HighScoresCallback callback, engine::LifetimeToken owner);

  // A reset's share of its one transaction: both keys of every playable
  // level, in id order.
  using Cells = std::vector<Found>;
  Cells lookUp(LocalStorageBatch& b) const;
  void take(const Cells& c);
  void learn(const Seen& seen);

 private:
  // One level's stored result, as far as it is known.
  struct Result {
    bool known = false;
    bool completed = false;
    std::optional<double> best;
  };
  Result* result(int id);  // nothing for an id that is not a playable level

  std::vector<Result> results_;
};

}  // namespace progress
}  // namespace game
