#include "scripts/localStorage.h"

#include <sys/stat.h>  // Required for: stat(), chmod() (the file's mode)
#include <unistd.h>    // Required for: geteuid()

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/base/strings.h"

namespace game {
namespace {

namespace st = engine::storage;

constexpr std::string_view kApostrophe = "'";
constexpr std::string_view kSection = "\xC2\xA7";  // "§" in UTF-8

// The game's numbers are plain numbers: a whole value is written without a
// fraction ("12", not "12.0"), as the stored files have always held them.
engine::Json wholeNumbersAsIntegers(const engine::Json& value) {
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.007199254740992e15) {
      return static_cast<std::int64_t>(d);
    }
    return value;
  }
  if (value.is_array() || value.is_object()) {
    engine::Json copy = value;
    for (auto& item : copy) item = wholeNumbersAsIntegers(item);
    return copy;
  }
  return value;
}

void warn(std::string_view what, std::string_view detail) {
  engine::log::printParts("<WARNING> localStorage: ", what, ": ", detail);
}

constexpr unsigned kFileMode = 0600;

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

engine::storage::OpenOptions LocalStorage::defaultOptions() {
  engine::storage::OpenOptions options;
  options.busyTimeoutMs = kLockWaitMs;
  return options;
}

LocalStorage::LocalStorage(std::string directory, engine::storage::OpenOptions options)
    : directory_(std::move(directory)), options_(options) {
  options_.createMode = kFileMode;
  options_.checkpointOnClose = false;
}

std::string LocalStorage::databasePath() const {
  const std::string dir = directory_.empty() ? engine::paths::documentsDir() : directory_;
  return (std::filesystem::path(dir) / kFileName).string();
}

void LocalStorage::noteFailure(int code, bool writing) {
  const int primary = st::primaryCode(code);
  if (primary == st::kBusy || primary == st::kLocked) {
    // What was meant to be written is the caller's to keep until the file
    // is free again; nothing is lost yet.
    held_ = true;
    if (!saidBusy_) {
      engine::log::noticeParts("vantorel: the save file ", databasePath(),
                               " is held by another program; what changes meanwhile is saved once it is let go");
      saidBusy_ = true;
    }
    return;
  }
  if (writing) noteTrouble();
}

bool LocalStorage::takeTroubleNotice() {
  if (!troubled_ || troubleTold_) return false;
  troubleTold_ = true;
  return true;
}

void LocalStorage::becomeReadOnly(std::string_view why) {
  readOnly_ = true;
  noteTrouble();
  if (!saidReadOnly_) {
    engine::log::noticeParts("vantorel: the save file ", databasePath(), " cannot be written (", why,
                             "); progress is shown but will not be saved");
    saidReadOnly_ = true;
  }
}

bool LocalStorage::moveAside(const std::string& path, std::string why) {
  // `why` is a copy: it may come from the connection closed here.
  db_.close();
  std::string aside = path + kDamagedSuffix;
  for (int n = 2; exists(aside) || exists(aside + "-wal"); ++n) {
    aside = path + kDamagedSuffix + "-" + std::to_string(n);
  }
  noteTrouble();
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    engine::log::noticeParts("vantorel: the save file ", path, " cannot be used (", why,
                             ") and cannot be moved aside (", ec.message(),
                             "); progress will not be saved");
    unusable_ = true;
    return false;
  }
  // The log belongs with the file it was written for; the index is rebuilt.
  std::filesystem::rename(path + "-wal", aside + "-wal", ec);
  std::filesystem::remove(path + "-shm", ec);
  engine::log::noticeParts("vantorel: the save file ", path, " cannot be used (", why,
                           "); it was moved to ", aside, " and a new save file was started");
  modeChecked_ = false;
  tableReady_ = false;
  return true;
}

// Once per file: an older, wider mode is narrowed (the file holds the
// session token), the journal is switched to WAL and the table is made.
// All three persist in the file, so later opens skip them. Returns kOk or
// the failing code.
int LocalStorage::prepareFile() {
  if (readOnly_) {
    // Nothing to prepare in a file that takes no writes; reading its schema
    // once shows whether it can be read where it lies.
    if (readChecked_) return st::kOk;
    const int code = db_.exec("SELECT count(*) FROM sqlite_master");
    readChecked_ = code == st::kOk;
    return code;
  }
  if (!modeChecked_) {
    const std::string path = databasePath();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0 && info.st_uid == ::geteuid()) {
      ::chmod(path.c_str(), info.st_mode & 0600);
    }
    st::Statement wal = db_.prepare("PRAGMA journal_mode=WAL");
    const int code = wal.valid() ? wal.step() : wal.prepareCode();
    if (code != st::kRow) return code;
    // A file already open elsewhere in the old journal keeps it until later;
    // it is just as safe, only slower.
    modeChecked_ = wal.columnText(0) == std::optional<std::string>("wal");
    wal = {};
    // Closing folds no log into the file (see the constructor), so the log
    // keeps what earlier launches wrote, and every open, being the only
    // connection, reads all of it again to rebuild its index: with a long
    // played save that made each open of the map's build three times as
    // dear. Folded in and emptied once here (not waiting for a program that
    // holds the file), later opens read only this launch's writes.
    if (modeChecked_) db_.foldLog();
  }
  if (!tableReady_) {
    // Columns without a type, as the file has always had them.
    const int code = db_.exec("CREATE TABLE IF NOT EXISTS json (name PRIMARY KEY, data)");
    if (code != st::kOk) return code;
    tableReady_ = true;
  }
  return st::kOk;
}

namespace {
// A folder that cannot take the journal files: SQLite reports the file as
// read only, or as one it cannot open.
bool cannotWriteThere(int code) {
  return st::primaryCode(code) == st::kReadOnly || st::primaryCode(code) == st::kCantOpen;
}

bool hasLog(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path + "-wal", ec);
  return !ec && size > 0;
}
}  // namespace

LocalStorage::Opened LocalStorage::openForUse() {
  if (unusable_) {
    openFailure_ = st::kCantOpen;
    return Opened::Failed;
  }
  const std::string path = databasePath();
  // Each turn learns one thing (the file takes no writes, the folder takes
  // no journal, the file is damaged) and opens again accordingly.
  for (int attempt = 0; attempt < 4; ++attempt) {
    st::OpenOptions options = options_;
    if (held_) options.busyTimeoutMs = 0;
    if (readOnly_) {
      options.readOnly = true;
      options.create = false;
      options.immutable = immutable_;
    }
    openFailure_ = db_.open(path, options);
    ++opens_;
    if (openFailure_ != st::kOk) {
      const bool noFile = !exists(path);
      if (noFile && !saidUnwritable_) {
        engine::log::noticeParts("vantorel: cannot make the save file ", path, " (", db_.lastError(),
                                 "); progress will not be saved");
        saidUnwritable_ = true;
        noteTrouble();
      }
      if (!noFile) warn("cannot open the database", db_.lastError());
      return noFile ? Opened::NoFile : Opened::Failed;
    }
    if (!readOnly_ && db_.readOnly()) becomeReadOnly("the file is read only");
    int code = prepareFile();
    if (code == st::kOk && !readOnly_) {
      // Per connection. With WAL a commit is durable against a killed
      // program without a sync (see the header).
      db_.exec("PRAGMA synchronous=NORMAL");
      // The log is copied into the file (with its syncs) once it holds this
      // many 4 KiB pages; the next open's recovery reads at most that much.
      code = db_.exec("PRAGMA wal_autocheckpoint=256");
    }
    if (code == st::kOk) return Opened::Yes;
    openFailure_ = code;
    const std::string why = db_.lastError();
    db_.close();
    if (!readOnly_ && cannotWriteThere(code)) {
      becomeReadOnly(why);
      continue;
    }
    if (readOnly_ && !immutable_ && cannotWriteThere(code) && !hasLog(path)) {
      // A WAL file whose log was copied in and removed, in a folder where
      // SQLite cannot make the log's index again: the file alone holds
      // everything, and nobody can write it there meanwhile.
      immutable_ = true;
      continue;
    }
    if (st::isDamaged(code) && !readOnly_) {
      if (!moveAside(path, why)) return Opened::Failed;
      continue;  // once more, on a fresh file
    }
    warn("cannot use the database", why);
    noteFailure(code, false);
    return Opened::Failed;
  }
  return Opened::Failed;
}

bool LocalStorage::open() {
  noFile_ = false;
  const Opened opened = openForUse();
  noFile_ = opened == Opened::NoFile;
  return opened == Opened::Yes;
}

void LocalStorage::close() { db_.close(); }

bool LocalStorage::isOpen() const { return db_.isOpen(); }

// ---------------------------------------------------------------- Batch

LocalStorage::Batch::Batch(LocalStorage& store, Mode mode, bool writable, int failure)
    : store_(store), mode_(mode), writable_(writable), failure_(failure) {}

int LocalStorage::Batch::fail(int code) {
  if (failure_ == st::kOk) failure_ = code;
  return code;
}

LocalStorage::Found LocalStorage::Batch::lookup(std::string_view key) {
  using State = Found::State;
  Found found;
  if (mode_ == Mode::NothingStored) return found;  // absent
  if (mode_ == Mode::Unreachable || failure_ != st::kOk) {
    found.state = State::Failed;
    return found;
  }
  if (!select_.valid()) select_ = store_.db_.prepare("SELECT data FROM json WHERE name = ?1");
  std::optional<std::string> stored;
  select_.reset();
  int code = select_.valid() ? select_.bindText(1, key) : select_.prepareCode();
  if (code == st::kOk) code = select_.step();
  if (code == st::kRow) {
    stored = select_.columnText(0);
    if (!stored) stored = std::string("null");  // a NULL cell holds nothing
  } else if (code != st::kDone) {
    fail(code);
    found.state = State::Failed;
    return found;
  }
  select_.reset();
  if (!stored) return found;  // no row: absent
  const std::string text = engine::replaceAll(*stored, kSection, kApostrophe);
  engine::Json value = engine::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    engine::log::printParts("<WARNING> Value not found: ", key);
    found.state = State::Unreadable;
    return found;
  }
  if (value.is_null()) {
    engine::log::printParts("<WARNING> Value not found: ", key);
    return found;  // stored as nothing: absent
  }
  found.state = State::Value;
  found.value = std::move(value);
  return found;
}

void LocalStorage::Batch::write(std::string_view key, const engine::Json& value) {
  if (failure_ != st::kOk) return;
  if (mode_ != Mode::Open) {
    fail(st::kCantOpen);
    return;
  }
  if (!writable_) {
    fail(st::kReadOnly);
    return;
  }
  if (store_.writeFault_) {
    if (const int code = store_.writeFault_(key); code != st::kOk) {
      fail(code);
      return;
    }
  }
  if (!insert_.valid()) insert_ = store_.db_.prepare("INSERT OR REPLACE INTO json (name, data) VALUES (?1, ?2)");
  insert_.reset();
  int code = insert_.valid() ? insert_.bindText(1, key) : insert_.prepareCode();
  if (code == st::kOk) code = insert_.bindText(2, encode(value));
  if (code == st::kOk) code = insert_.run();
  if (code != st::kOk) fail(code);
}

void LocalStorage::Batch::deleteKey(std::string_view key) {
  if (failure_ != st::kOk) return;
  if (mode_ != Mode::Open || !writable_) {
    fail(mode_ == Mode::Open ? st::kReadOnly : st::kCantOpen);
    return;
  }
  if (!remove_.valid()) remove_ = store_.db_.prepare("DELETE FROM json WHERE name = ?1");
  remove_.reset();
  int code = remove_.valid() ? remove_.bindText(1, key) : remove_.prepareCode();
  if (code == st::kOk) code = remove_.run();
  if (code != st::kOk) fail(code);
}

// ---------------------------------------------------------------- calls

int LocalStorage::transaction(Access access, const std::function<void(Batch&)>& body) {
  const bool writing = access == Access::Write;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!open()) {
      Batch unreachable(*this, noFile_ ? Batch::Mode::NothingStored : Batch::Mode::Unreachable, false,
                        st::kOk);
      body(unreachable);
      // Where no file can be made, reading finds nothing and that is no
      // failure; anything else that kept the file shut is one.
      if (noFile_) return unreachable.failure();
      return openFailure_ == st::kOk ? st::kCantOpen : openFailure_;
    }
    // A save that takes no writes is still read; its writes are refused.
    const bool canWrite = writing && !readOnly_;
    // A writer takes the write lock at once, so what it reads cannot change
    // under it before it writes.
    int code = canWrite ? db_.exec("BEGIN IMMEDIATE") : db_.exec("BEGIN");
    const bool begun = code == st::kOk;
    {
      Batch batch(*this, begun ? Batch::Mode::Open : Batch::Mode::Unreachable, canWrite, st::kOk);
      body(batch);
      if (begun) code = batch.failure();
    }
    if (begun) {
      if (code == st::kOk) {
        code = db_.exec("COMMIT");
        if (code != st::kOk) db_.exec("ROLLBACK");
      } else {
        db_.exec("ROLLBACK");
      }
    }
    if (code == st::kOk) {
      close();
      held_ = false;
      saidBusy_ = false;
      return code;
    }
    const std::string why = db_.lastError();
    close();
    if (readOnly_ && st::primaryCode(code) == st::kReadOnly) return code;  // said when it was found
    if (attempt == 0 && st::isDamaged(code) && !readOnly_ && moveAside(databasePath(), why)) continue;
    if (writing && !readOnly_ && st::primaryCode(code) == st::kReadOnly) {
      becomeReadOnly(why);
      return code;
    }
    warn(writing ? "write failed" : "read failed", why.empty() ? std::string("refused") : why);
    noteFailure(code, writing);
    return code;
  }
  return openFailure_;
}

std::vector<LocalStorage::Found> LocalStorage::lookupMany(std::span<const std::string> keys) {
  std::vector<Found> found(keys.size());
  transaction(Access::Read, [&](Batch& batch) {
    for (std::size_t i = 0; i < keys.size(); ++i) found[i] = batch.lookup(keys[i]);
  });
  return found;
}

std::string LocalStorage::encode(const engine::Json& value) {
  // `replace` keeps a text with broken UTF-8 storable instead of throwing.
  const std::string json =
      wholeNumbersAsIntegers(value).dump(-1, ' ', false, engine::Json::error_handler_t::replace);
  return engine::replaceAll(json, kApostrophe, kSection);
}

std::optional<engine::Json> LocalStorage::decode(const std::string& stored) {
  // `lookup` tells a text that is not JSON from a stored null; this answers
  // nothing for both.
  engine::Json value = engine::Json::parse(engine::replaceAll(stored, kSection, kApostrophe), nullptr,
                                           /*allow_exceptions=*/false);
  if (value.is_discarded() || value.is_null()) return std::nullopt;
  return value;
}

LocalStorage::Found LocalStorage::lookup(std::string_view key) {
  Found found;
  transaction(Access::Read, [&](Batch& batch) { found = batch.lookup(key); });
  return found;
}

std::optional<engine::Json> LocalStorage::read(std::string_view key) { return lookup(key).value; }

int LocalStorage::write(std::string_view key, const engine::Json& value) {
  return transaction(Access::Write, [&](Batch& batch) { batch.write(key, value); });
}

int LocalStorage::deleteKey(std::string_view key) {
  return transaction(Access::Write, [&](Batch& batch) { batch.deleteKey(key); });
}

std::optional<int> readCounter(LocalStorage& store, std::string_view key) {
  return counterIn(store.lookup(key));
}

std::optional<int> counterIn(const LocalStorage::Found& found) {
  const std::optional<engine::Json>& value = found.value;
  if (!value || !value->is_number()) return std::nullopt;
  if (value->is_number_float()) {
    // Part of a game is not yet a game: a fraction is dropped, not rounded.
    const double d = value->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return storedInt(engine::Json(std::floor(d)), 0, kStoredCounterMax);
  }
  return storedInt(*value, 0, kStoredCounterMax);
}

std::optional<int> storedInt(const engine::Json& value, int lo, int hi) {
  if (!value.is_number()) return std::nullopt;
  if (value.is_number_integer()) {
    // Integers beyond 64 bits arrive as unsigned or as a double; both fit
    // the comparisons below without a cast out of range.
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (hi < 0 || u > static_cast<std::uint64_t>(hi)) return hi;
      return std::max(lo, static_cast<int>(u));
    }
    const auto i = value.get<std::int64_t>();
    return static_cast<int>(std::clamp<std::int64_t>(i, lo, hi));
  }
  const double d = value.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  const double rounded = std::round(d);
  if (rounded <= lo) return lo;
  if (rounded >= hi) return hi;
  return static_cast<int>(rounded);
}

namespace {
std::unique_ptr<LocalStorage>& programStore() {
  static std::unique_ptr<LocalStorage> store;
  return store;
}
}  // namespace

LocalStorage& localStorage() {
  auto& store = programStore();
  if (!store) store = std::make_unique<LocalStorage>();
  return *store;
}

void resetLocalStorage(std::string directory, engine::storage::OpenOptions options) {
  programStore() = std::make_unique<LocalStorage>(std::move(directory), options);
}

}  // namespace game
