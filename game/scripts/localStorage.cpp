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

void LocalStorage::noteFailure(int code) {
  if (st::primaryCode(code) == st::kBusy || st::primaryCode(code) == st::kLocked) {
    if (!saidBusy_) {
      engine::log::noticeParts("vantorel: the save file ", databasePath(),
                               " is held by another program; what changes meanwhile may not be saved");
      saidBusy_ = true;
    }
  }
}

bool LocalStorage::moveAside(const std::string& path, std::string why) {
  // `why` is a copy: it may come from the connection closed here.
  db_.close();
  std::string aside = path + kDamagedSuffix;
  for (int n = 2; exists(aside) || exists(aside + "-wal"); ++n) {
    aside = path + kDamagedSuffix + "-" + std::to_string(n);
  }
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
  fileChecked_ = false;
  return true;
}

// Once per file: an older, wider mode is narrowed (the file holds the
// session token) and the journal is switched to WAL. Both persist in the
// file, so later opens skip this.
bool LocalStorage::prepareFile() {
  if (fileChecked_) return true;
  const std::string path = databasePath();
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0 && info.st_uid == ::geteuid()) {
    ::chmod(path.c_str(), info.st_mode & 0600);
  }
  st::Statement wal = db_.prepare("PRAGMA journal_mode=WAL");
  const int code = wal.valid() ? wal.step() : wal.prepareCode();
  if (code != st::kRow) return false;
  // A file already open elsewhere in the old journal keeps it until later;
  // it is just as safe, only slower.
  fileChecked_ = wal.columnText(0) == std::optional<std::string>("wal");
  return true;
}

LocalStorage::Opened LocalStorage::openForUse() {
  if (unusable_) {
    openFailure_ = st::kCantOpen;
    return Opened::Failed;
  }
  const std::string path = databasePath();
  for (int attempt = 0; attempt < 2; ++attempt) {
    openFailure_ = db_.open(path, options_);
    if (openFailure_ != st::kOk) {
      const bool noFile = !exists(path);
      if (noFile && !saidUnwritable_) {
        engine::log::noticeParts("vantorel: cannot make the save file ", path, " (", db_.lastError(),
                                 "); progress will not be saved");
        saidUnwritable_ = true;
      }
      if (!noFile) warn("cannot open the database", db_.lastError());
      return noFile ? Opened::NoFile : Opened::Failed;
    }
    int code = prepareFile() ? st::kOk : db_.lastCode();
    if (code == st::kOk) {
      // Per connection. With WAL a commit is durable against a killed
      // program without a sync (see the header).
      db_.exec("PRAGMA synchronous=NORMAL");
      // The log is copied into the file (with its syncs) once it holds this
      // many 4 KiB pages; the next open's recovery reads at most that much.
      db_.exec("PRAGMA wal_autocheckpoint=256");
      // Columns without a type, as the file has always had them.
      code = db_.exec("CREATE TABLE IF NOT EXISTS json (name PRIMARY KEY, data)");
    }
    if (code == st::kOk) return Opened::Yes;
    openFailure_ = code;
    if (attempt == 0 && st::isDamaged(code)) {
      if (!moveAside(path, db_.lastError())) return Opened::Failed;
      continue;  // once more, on a fresh file
    }
    warn("cannot use the database", db_.lastError());
    noteFailure(code);
    db_.close();
    return Opened::Failed;
  }
  db_.close();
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
  using State = Found::State;
  Found found;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!open()) {
      // No file, and none could be made: nothing is stored anywhere.
      found.state = noFile_ ? State::Absent : State::Failed;
      return found;
    }
    std::optional<std::string> stored;
    int code = st::kOk;
    {
      st::Statement select = db_.prepare("SELECT data FROM json WHERE name = ?1");
      code = select.bindText(1, key);
      if (code == st::kOk) code = select.step();
      if (code == st::kRow) {
        stored = select.columnText(0);
        if (!stored) stored = std::string("null");  // a NULL cell holds nothing
      }
    }
    if (code != st::kRow && code != st::kDone) {
      const std::string why = db_.lastError();
      if (attempt == 0 && st::isDamaged(code) && moveAside(databasePath(), why)) continue;
      warn("read failed", why);
      noteFailure(code);
      close();
      found.state = State::Failed;
      return found;
    }
    close();
    saidBusy_ = false;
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
  found.state = State::Failed;
  return found;
}

std::optional<engine::Json> LocalStorage::read(std::string_view key) { return lookup(key).value; }

int LocalStorage::write(std::string_view key, const engine::Json& value) {
  const std::string text = encode(value);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!open()) return openFailure_;
    int code;
    {
      st::Statement insert = db_.prepare("INSERT OR REPLACE INTO json (name, data) VALUES (?1, ?2)");
      code = insert.bindText(1, key);
      if (code == st::kOk) code = insert.bindText(2, text);
      if (code == st::kOk) code = insert.run();
    }
    if (code != st::kOk) {
      const std::string why = db_.lastError();
      if (attempt == 0 && st::isDamaged(code) && moveAside(databasePath(), why)) continue;
      warn("write failed", why);
      noteFailure(code);
    } else {
      saidBusy_ = false;
    }
    close();
    return code;
  }
  return openFailure_;
}

int LocalStorage::deleteKey(std::string_view key) {
  if (!open()) return openFailure_;
  int code;
  {
    st::Statement remove = db_.prepare("DELETE FROM json WHERE name = ?1");
    code = remove.bindText(1, key);
    if (code == st::kOk) code = remove.run();
    if (code != st::kOk) {
      warn("delete failed", db_.lastError());
      noteFailure(code);
    }
  }
  close();
  return code;
}

std::optional<int> readCounter(LocalStorage& store, std::string_view key) {
  const std::optional<engine::Json> value = store.read(key);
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
