/*
 * Keeps one result in memory for each playable level, backed by two storage keys, one for
 * completion and one for the best time. Setters update memory at once and return a Change that
 * writes the file when it is saved. A reset reads all the keys through lookUp and hands the cells
 * to take, while learn brings best times settled by a saved change back into memory. Best times
 * also go to the backend, whose list for a level comes back through a callback.
 */
#include "scenes/game/dataControl_levels.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "scenes/levels/levelSettings.h"  // kLevelCount

namespace game {

namespace {

using Keys = LocalStorage::Keys;
using engine::Json;
using progress::Found;

constexpr const char* kLevelHighscorePrefix = "levelhighscore";

// A best time as stored: a finite number of seconds from 0 up, or numeric
// text (older saves).
std::optional<double> bestTimeFrom(const Json& v) {
  double d = 0;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    std::size_t used = 0;
    // stod throws both on text with no number and on one out of range; either way there is no
    // usable time.
    try {
      d = std::stod(text, &used);
    } catch (...) {
      return std::nullopt;
    }
    // stod stops at the first character it cannot use: "12.5abc" uses 4 of 7 characters, so it is
    // refused instead of being read as 12.5.
    if (used != text.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // stod also accepts "inf" and "nan", so text needs this test as much as numbers do.
  if (!std::isfinite(d) || d < 0) return std::nullopt;
  return truncateToHundredths(d);
}

// A stored non-empty text.
std::optional<std::string> storedText(std::string_view key) {
  const Found s = localStorage().lookup(key);
  if (!s.value || !s.value->is_string()) return std::nullopt;
  std::string text = s.value->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

// The order is a contract with take: level id has its completion at 2 * id and its best time at 2
// * id + 1, so level 3 sits at 6 and 7.
std::vector<std::string> levelKeys() {
  std::vector<std::string> keys;
  keys.reserve(2 * kLevelCount);
  for (int id = 0; id < kLevelCount; ++id) {
    keys.push_back(levelCompletedKey(id));
    keys.push_back(levelHighscoreKey(id));
  }
  return keys;
}

}  // namespace

std::string levelCompletedKey(int id) { return Keys::levelcompleted + std::to_string(id); }
std::string levelHighscoreKey(int id) { return kLevelHighscorePrefix + std::to_string(id); }

namespace progress {

Levels::Levels() : results_(kLevelCount) {}

// The vector gets its full size in the constructor and is not resized afterwards, so the pointer
// stays good while the object lives.
Levels::Result* Levels::result(int id) {
  if (id < 0 || id >= kLevelCount) return nullptr;
  return &results_[static_cast<std::size_t>(id)];
}

bool Levels::isCompleted(int id) {
  if (id < 0) return true;
  // Only take sets `known`, so until a reset has read both of the level's keys the file answers,
  // whatever setCompleted has put in memory.
  if (const Result* r = result(id); r && r->known) return r->completed;
  return flagIn(localStorage().lookup(levelCompletedKey(id)));
}

Change Levels::setCompleted(int id) {
  if (Result* r = result(id)) r->completed = true;
  return writeOf(levelCompletedKey(id), true);
}

std::optional<double> Levels::best(int id) {
  if (const Result* r = result(id); r && r->known) return r->best;
  const Found s = localStorage().lookup(levelHighscoreKey(id));
  if (!s.value) return std::nullopt;
  return bestTimeFrom(*s.value);
}

// Replaces the best without comparing, so a slower time can overwrite a faster one; keepBest is
// the one that compares.
Change Levels::setBest(int id, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    engine::log::printParts("<WARNING> dataControl: best time refused for level ", id);
    return {};
  }
  const double best = truncateToHundredths(seconds);
  if (Result* r = result(id)) r->best = best;
  return writeOf(levelHighscoreKey(id), best);
}

Change Levels::keepBest(int id, double run) {
  if (!std::isfinite(run) || run < 0) return {};
  // The unrounded clock against the stored (already cut) best.
  if (Result* r = result(id); r && (!r->best || run < *r->best)) r->best = truncateToHundredths(run);
  // The comparison is made again at saving time, because the file may hold a best that memory did
  // not know.
  return [key = levelHighscoreKey(id), run](LocalStorageBatch& b, Seen& seen) {
    const Found s = b.lookup(key);
    std::optional<double> stored = s.value ? bestTimeFrom(*s.value) : std::nullopt;
    // With 12.34 stored, a run of 12.345 is not below it and nothing is written; a run of 12.2 is.
    if (!stored || run < *stored) {
      stored = truncateToHundredths(run);
      b.write(key, *stored);
    }
    // Noted even when the run lost, so that learn can correct memory: with no best known, a run of
    // 20 is kept at once, but a stored 15 then replaces it.
    seen[key] = *stored;
  };
}

std::optional<double> Levels::bestKept(int id) {
  // `known` is not asked here, unlike in best: a level not read yet still gives the time keepBest
  // has just put in memory.
  if (const Result* r = result(id)) return r->best;
  return best(id);
}

void Levels::uploadBest(int id, double best) {
  Json body = {{"level", id}, {"levelTime", best}};
  if (auto name = storedText(Keys::username)) body["username"] = *name;
  parse().callCloudCode("uploadHighscore", body, nullptr);
}

void Levels::fetchList(int id, HighScoresCallback callback, engine::LifetimeToken owner) {
  Json body = {{"level", id}};
  if (auto mine = best(id)) body["levelTime"] = *mine;
  std::string function = "downloadHighscore";
  const Found fb = localStorage().lookup(Keys::facebookId);
  // The id may be stored as text or as an integer and is sent in the form it was stored; empty
  // text counts as no id.
  if (fb.value && ((fb.value->is_string() && !fb.value->get_ref<const std::string&>().empty()) ||
                   fb.value->is_number_integer())) {
    function = "downloadHighscoreFB";
    body["facebookId"] = *fb.value;
  }
  parse().callCloudCode(
      function, body,
      [callback = std::move(callback), function](const CloudCallResult& r) {
        // On a failure the callback is not called at all, so a caller can tell an empty list from
        // no answer only by the silence.
        if (r.isError || r.status != 200 || !r.response) return;
        // The reply is outside input: only a well-formed list gets through.
        const Json reply = Json::parse(*r.response, nullptr, /*allow_exceptions=*/false);
        std::optional<std::vector<LeaderboardEntry>> list;
        if (reply.is_object()) {
          if (auto it = reply.find("result"); it != reply.end()) list = readLeaderboard(*it);
        }
        if (!list) {
          engine::log::printParts("backend: ", function, " answered with no usable list");
          return;
        }
        if (callback) callback(*list);
      },
      std::move(owner));
}

Levels::Cells Levels::lookUp(LocalStorageBatch& b) const {
  static const std::vector<std::string> kLevelKeys = levelKeys();
  Cells cells;
  cells.reserve(kLevelKeys.size());
  for (const std::string& key : kLevelKeys) cells.push_back(b.lookup(key));
  return cells;
}

void Levels::take(const Cells& c) {
  for (std::size_t id = 0; id < results_.size(); ++id) {
    const Found& done = c[2 * id];
    const Found& best = c[2 * id + 1];
    // Both cells or neither: if one could not be read, the level keeps its earlier result and its
    // `known` as they were.
    if (!readable(done) || !readable(best)) continue;
    Result& r = results_[id];
    r.known = true;
    r.completed = flagIn(done);
    r.best = best.value ? bestTimeFrom(*best.value) : std::nullopt;
  }
}

void Levels::learn(const Seen& seen) {
  for (int id = 0; id < kLevelCount; ++id) {
    // The type test keeps get<double> from throwing on a value that is not a number.
    if (auto it = seen.find(levelHighscoreKey(id)); it != seen.end() && it->second.is_number()) {
      results_[static_cast<std::size_t>(id)].best = it->second.get<double>();
    }
  }
}

}  // namespace progress
}  // namespace game
