#include "scripts/localStorage.h"

#include <cmath>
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

}  // namespace

LocalStorage::LocalStorage(std::string directory, engine::storage::OpenOptions options)
    : directory_(std::move(directory)), options_(options) {}

std::string LocalStorage::databasePath() const {
  const std::string dir = directory_.empty() ? engine::paths::documentsDir() : directory_;
  return (std::filesystem::path(dir) / kFileName).string();
}

bool LocalStorage::open() {
  const std::string path = databasePath();
  openFailure_ = db_.open(path, options_);
  if (openFailure_ != st::kOk) {
    warn("cannot open the database", db_.lastError());
    return false;
  }
  // Columns without a type, as the file has always had them.
  const int code = db_.exec("CREATE TABLE IF NOT EXISTS json (name PRIMARY KEY, data)");
  if (code != st::kOk) {
    // Not a database, or one that cannot be read: leave the file alone.
    warn("cannot use the database", db_.lastError());
    openFailure_ = code;
    db_.close();
    return false;
  }
  return true;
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
  engine::Json value = engine::Json::parse(engine::replaceAll(stored, kSection, kApostrophe), nullptr,
                                           /*allow_exceptions=*/false);
  if (value.is_discarded() || value.is_null()) return std::nullopt;
  return value;
}

std::optional<engine::Json> LocalStorage::read(std::string_view key) {
  if (!open()) return std::nullopt;
  std::optional<std::string> stored;
  {
    st::Statement select = db_.prepare("SELECT data FROM json WHERE name = ?1");
    if (select.bindText(1, key) == st::kOk && select.step() == st::kRow) {
      stored = select.columnText(0);
      if (!stored) stored = std::string();  // a NULL cell decodes as nothing below
    } else if (db_.lastCode() != st::kOk) {
      warn("read failed", db_.lastError());
    }
  }
  close();
  if (!stored) return std::nullopt;
  auto value = decode(*stored);
  if (!value) engine::log::printParts("<WARNING> Value not found: ", key);
  return value;
}

int LocalStorage::write(std::string_view key, const engine::Json& value) {
  if (!open()) return openFailure_;
  int code;
  {
    st::Statement insert = db_.prepare("INSERT OR REPLACE INTO json (name, data) VALUES (?1, ?2)");
    code = insert.bindText(1, key);
    if (code == st::kOk) code = insert.bindText(2, encode(value));
    if (code == st::kOk) code = insert.run();
    if (code != st::kOk) warn("write failed", db_.lastError());
  }
  close();
  return code;
}

int LocalStorage::deleteKey(std::string_view key) {
  if (!open()) return openFailure_;
  int code;
  {
    st::Statement remove = db_.prepare("DELETE FROM json WHERE name = ?1");
    code = remove.bindText(1, key);
    if (code == st::kOk) code = remove.run();
    if (code != st::kOk) warn("delete failed", db_.lastError());
  }
  close();
  return code;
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

void resetLocalStorage(std::string directory) {
  programStore() = std::make_unique<LocalStorage>(std::move(directory));
}

}  // namespace game
