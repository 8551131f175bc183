#include "scenes/game/dataControl_saving.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/log.h"
#include "engine/storage/database.h"  // kOk

namespace game::progress {

Change writeOf(std::string key, engine::Json value) {
  return [key = std::move(key), value = std::move(value)](LocalStorageBatch& b, Seen& seen) {
    b.write(key, value);
    seen[key] = value;
  };
}

// --- reading stored values -----------------------------------------------------

std::optional<double> numberIn(const Found& s) {
  if (!s.value || !s.value->is_number()) return std::nullopt;
  const double d = s.value->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<int> countIn(const Found& s, int lo, int hi) {
  if (!s.value) return std::nullopt;
  return storedInt(*s.value, lo, hi);
}

std::optional<std::int64_t> secondsIn(const Found& s) {
  if (auto d = numberIn(s)) {
    return static_cast<std::int64_t>(std::trunc(std::clamp(*d, -kMaxWallSeconds, kMaxWallSeconds)));
  }
  return std::nullopt;
}

bool flagIn(const Found& s) { return s.value && s.value->is_boolean() && s.value->get<bool>(); }

bool readable(const Found& s) { return s.state != Found::State::Failed; }

void warnUnusable(std::string_view key) {
  engine::log::printParts("<WARNING> dataControl: the value under ", key,
                          " cannot be used; it is left as it is");
}

// --- stored counts -------------------------------------------------------------

namespace {

engine::Json countJson(const Counter& c, double v) {
  if (c.whole) return static_cast<std::int64_t>(v);
  return v;
}

}  // namespace

Counter wholeCount(const char* key, double absent, double lo, double hi) {
  return Counter{.key = key, .absent = absent, .readLo = std::max(lo, 0.0), .readHi = hi, .lo = lo,
                 .hi = hi, .whole = true};
}

Counter secondsCount(const char* key) {
  return Counter{.key = key, .absent = 0, .readLo = 0, .readHi = kMaxWallSeconds, .lo = 0,
                 .hi = kMaxWallSeconds, .whole = false};
}

double Counter::value() const { return std::clamp(stored.value_or(absent) + pending, lo, hi); }

std::optional<double> Counter::valueIn(const Found& s) const {
  if (whole) {
    if (auto n = countIn(s, static_cast<int>(readLo), static_cast<int>(readHi))) return *n;
    return std::nullopt;
  }
  if (auto d = numberIn(s)) return std::clamp(*d, readLo, readHi);
  return std::nullopt;
}

Change Counter::add(double delta) {
  pending += delta;
  // The change keeps its own copy: the counter may learn other values
  // before the change reaches the file.
  const Counter counter = *this;
  return [counter, delta](LocalStorageBatch& b, Seen& seen) {
    const Found s = b.lookup(counter.key);
    double base = counter.absent;
    if (auto v = counter.valueIn(s)) {
      base = *v;
    } else if (!s.absent() && s.state != Found::State::Failed) {
      // A bad cell is defaulted by the change; one not read is never.
      warnUnusable(counter.key);
    }
    const engine::Json stored = countJson(counter, std::clamp(base + delta, counter.lo, counter.hi));
    b.write(counter.key, stored);
    seen[counter.key] = stored;
  };
}

void Counter::learn(const Seen& seen) {
  auto it = seen.find(key);
  if (it == seen.end()) return;
  stored = it->second.get<double>();
  pending = 0;
}

void Counter::take(const Found& s, bool flushed) {
  if (!readable(s)) return;
  stored = valueIn(s).value_or(absent);
  if (!s.absent() && !valueIn(s)) warnUnusable(key);
  if (flushed) pending = 0;
}

void Counter::writeIfAbsent(LocalStorageBatch& b, const Found& s) const {
  if (s.absent()) b.write(key, 0);
}

// --- saving ----------------------------------------------------------------------

std::optional<Seen> Saving::save(Change c) {
  if (depth_ > 0) {
    gathering_.push_back(std::move(c));
    return std::nullopt;
  }
  std::vector<Change> one;
  one.push_back(std::move(c));
  return commit(std::move(one));
}

std::optional<Seen> Saving::closeBatch() {
  if (--depth_ > 0) return std::nullopt;
  std::vector<Change> changes = std::move(gathering_);
  gathering_.clear();
  if (changes.empty()) return std::nullopt;
  return commit(std::move(changes));
}

std::optional<Seen> Saving::savePending() {
  if (pending_.empty()) return std::nullopt;
  return commit({});
}

std::optional<Seen> Saving::commit(std::vector<Change> changes) {
  // What waits goes first, in the order it was made.
  std::vector<Change> all = std::move(pending_);
  pending_.clear();
  for (Change& c : changes) all.push_back(std::move(c));
  Seen seen;
  const int code = localStorage().transaction(LocalStorage::Access::Write, [&](LocalStorageBatch& b) {
    seen.clear();
    for (const Change& c : all) c(b, seen);
  });
  if (code != engine::storage::kOk) {
    pending_ = std::move(all);
    return std::nullopt;
  }
  // Every change waiting was in this transaction.
  return seen;
}

Saving::Reading Saving::readAll(const std::function<void(LocalStorageBatch&)>& read) {
  const std::vector<Change> waiting = pending_;
  Reading r;
  const int code = localStorage().transaction(LocalStorage::Access::Write, [&](LocalStorageBatch& b) {
    r.seen.clear();
    // Where nothing can be written (a save read only), what waits goes on
    // waiting and the reads alone are made.
    r.flushed = b.writable();
    if (r.flushed) {
      for (const Change& c : waiting) c(b, r.seen);
    }
    read(b);
  });
  // With the file held nothing was read. In a save that takes no writes
  // the reads still hold, and what waits goes on waiting.
  r.readsHold = code == engine::storage::kOk;
  if (r.readsHold && r.flushed) pending_.clear();
  return r;
}

}  // namespace game::progress
