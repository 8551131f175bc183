// dataControl_saving: how the progress store's changes reach the file, and
// the rules its parts read stored values by.
//
// A change is a small program run inside one store transaction against what
// the file holds at that moment (read, add, write), so nothing is ever
// written from a default kept for a value that could not be read. It notes
// in `Seen` what it left under each key it touched; the parts learn from
// that what the file holds now. A change that cannot reach the file waits
// and goes first, in the order made, in the next transaction that can be
// made; the changes gathered while a batch is open land all together or not
// at all.
//
// Stored values are outside input (another program, an older version, a
// damaged file): `Counter` is one stored count held to its range, whose
// additions saturate; the readers below tell a value that is absent from
// one that cannot be used or could not be read.
//
// Knows nothing of the parts: the store hands what a save left in the file
// on to them (`learn`). Each part takes its share of the store's reset in
// the same steps: `lookUp` inside the reset's one transaction, `writeAbsent`
// where that file takes writes, `take` once the reads hold.
//
// Depends on localStorage. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "scripts/localStorage.h"

namespace game {

// A store transaction's reads and writes (LocalStorage::Batch).
using LocalStorageBatch = LocalStorage::Batch;

namespace progress {

using Found = LocalStorage::Found;
// What one transaction left under each key a change touched.
using Seen = std::map<std::string, engine::Json, std::less<>>;
// A change of the stored progress, applied to what the file holds inside a
// store transaction; it may run more than once (see
// LocalStorage::transaction), so it only computes from what it reads. An
// empty Change is no change.
using Change = std::function<void(LocalStorageBatch&, Seen&)>;

// Writes `value` under `key`, whatever the file holds.
Change writeOf(std::string key, engine::Json value);

// Wall-clock seconds are held within this many either side of the epoch
// (about 31 million years): far beyond any real clock, well inside int64.
inline constexpr double kMaxWallSeconds = 1e15;

// A finite stored number.
std::optional<double> numberIn(const Found& s);
// A count held to [lo, hi] (storedInt); nothing for a cell that is absent,
// unusable or could not be read.
std::optional<int> countIn(const Found& s, int lo, int hi);
// A stored wall-clock second, or nothing when absent or unusable.
std::optional<std::int64_t> secondsIn(const Found& s);
// True only for a stored `true`.
bool flagIn(const Found& s);
// False only when the file could not be read.
bool readable(const Found& s);
// Says once per call that the value under `key` is left as it is.
void warnUnusable(std::string_view key);

// One stored count: what the file was last seen to hold, and the changes
// made since that are not known to be in it.
struct Counter {
  const char* key;
  double absent;          // what an absent key counts as
  double readLo, readHi;  // a stored value is held to this
  double lo, hi;          // a sum is held to this
  bool whole;             // whole numbers (else seconds)
  std::optional<double> stored;
  double pending = 0;

  double value() const;
  // What a found cell holds as this count; nothing when absent, unusable
  // or not read.
  std::optional<double> valueIn(const Found& s) const;
  // `delta` more in memory at once; the change adds it to what the file
  // holds (a bad stored value counts as absent; one not read is never
  // written over).
  Change add(double delta);
  // What a committed transaction left under the key.
  void learn(const Seen& seen);
  // A reset's read of the key; `flushed`: every change waiting was saved
  // in the same transaction.
  void take(const Found& s, bool flushed);
  // A reset writes the count's 0 under an absent key.
  void writeIfAbsent(LocalStorageBatch& b, const Found& s) const;
};

// A whole-number count held to [lo, hi] (stored values to [max(lo, 0), hi]).
Counter wholeCount(const char* key, double absent, double lo, double hi);
// A sum of seconds from 0, absent as 0.
Counter secondsCount(const char* key);

// The changes waiting for the file and those gathered by open batches.
class Saving {
 public:
  // Saves `c` now (with what waits before it), or gathers it while a batch
  // is open. What the file holds after it, once it got there.
  std::optional<Seen> save(Change c);
  // Batches nest; the outermost one's end saves what was gathered.
  void openBatch() { ++depth_; }
  std::optional<Seen> closeBatch();
  // Saves what waits, if the file can be reached now.
  std::optional<Seen> savePending();
  std::size_t pendingChanges() const { return pending_.size(); }

  // A reset's read: one write transaction in which what waits is saved
  // first (where the file takes writes), then `read` runs.
  struct Reading {
    bool readsHold = false;  // the transaction ran to its end: the reads hold
    bool flushed = false;    // ... and what waited is in the file now
    Seen seen;               // what the changes that waited left
  };
  Reading readAll(const std::function<void(LocalStorageBatch&)>& read);

 private:
  std::optional<Seen> commit(std::vector<Change> changes);

  std::vector<Change> pending_;    // could not reach the file yet
  std::vector<Change> gathering_;  // made inside a batch
  int depth_ = 0;
};

}  // namespace progress
}  // namespace game
