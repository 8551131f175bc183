/*
 * Runs SQL on one SQLite file through a connection block that the Database and its Statements own
 * jointly. A successful open() creates the block, prepare() hands a share of it to each Statement,
 * and the handle closes when the last share goes. Result codes from preparing, binding and
 * stepping pass through the block's remember(), which is where lastCode() and lastError() look
 * while the database is open. With no connection, the Database's own openCode_ and openError_
 * stand in. Transaction is a guard built on exec().
 */
#include "engine/storage/database.h"

#include <fcntl.h>   // Required for: open() with a creation mode
#include <sqlite3.h>
#include <unistd.h>  // Required for: close()

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine::storage {

namespace detail {
struct Connection {
  sqlite3* db = nullptr;
  int lastCode = kOk;
  std::string lastError;

  ~Connection() {
    // close_v2 defers the real close while statements are unfinalized; by
    // construction none are left once the last owner of this block goes.
    if (db) sqlite3_close_v2(db);
  }

  // Records the outcome and returns the code unchanged, so a caller can wrap a SQLite call in it.
  // Only the low byte decides success: 776 (kReadOnly | 0x300) masks to 8 and is stored whole as a
  // failure, while 100 and 101 (row, done) clear the last one.
  int remember(int code) {
    const int primary = code & 0xff;
    if (primary == kOk || primary == kRow || primary == kDone) {
      lastCode = kOk;
      lastError.clear();
    } else {
      lastCode = code;
      // The message is copied at once because SQLite's buffer lasts only until a later call on the
      // handle.
      lastError = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
    return code;
  }
};
}  // namespace detail

namespace {
// These have static storage because lastError() returns a reference.
const std::string kNoError;
const std::string kNotOpen = "database is not open";

// "file:" and the path with every byte but letters, digits, "-._~" and "/"
// written as %XX.
std::string fileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path) {
    // Bytes from 0x80 up may be negative as plain char and would index kHex out of range. As
    // unsigned, 0xC3 gives "%C3", and '?' (0x3F) gives "%3F".
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       u == '-' || u == '.' || u == '_' || u == '~' || u == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[u >> 4];
      uri += kHex[u & 0xf];
    }
  }
  return uri;
}
}  // namespace

// ---------------------------------------------------------------- Statement

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

// The source is left with a null statement and no row, so only the new owner finalizes.
Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      prepareCode_(other.prepareCode_),
      connection_(std::move(other.connection_)),
      hasRow_(std::exchange(other.hasRow_, false)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // Finalize before connection_ is replaced, since this may hold the last share of the old
    // connection.
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    prepareCode_ = other.prepareCode_;
    connection_ = std::move(other.connection_);
    hasRow_ = std::exchange(other.hasRow_, false);
  }
  return *this;
}

int Statement::report(int code) { return connection_ ? connection_->remember(code) : code; }

int Statement::bindText(int index, std::string_view value) {
  if (!stmt_) return kMisuse;
  // SQLITE_TRANSIENT: SQLite copies the text, so the caller's buffer may go.
  return report(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                    SQLITE_UTF8));
}

int Statement::bindInt(int index, std::int64_t value) {
  if (!stmt_) return kMisuse;
  return report(sqlite3_bind_int64(stmt_, index, value));
}

int Statement::bindDouble(int index, double value) {
  if (!stmt_) return kMisuse;
  return report(sqlite3_bind_double(stmt_, index, value));
}

int Statement::bindNull(int index) {
  if (!stmt_) return kMisuse;
  return report(sqlite3_bind_null(stmt_, index));
}

int Statement::step() {
  if (!stmt_) return kMisuse;
  const int code = sqlite3_step(stmt_);
  // The column readers rely on this flag, so any result but a row, failures included, makes them
  // return nullopt.
  hasRow_ = (code == SQLITE_ROW);
  return report(code);
}

int Statement::run() {
  // Rows are stepped over and dropped: kRow, kRow, kDone returns kOk. Call reset() before binding
  // again, as SQLite refuses binds on a stepped statement.
  int code = step();
  while (code == kRow) code = step();
  return code == kDone ? kOk : code;
}

int Statement::reset() {
  if (!stmt_) return kMisuse;
  hasRow_ = false;
  // SQLite repeats the last step's failure here, so a non-zero code need not mean that resetting
  // failed.
  return report(sqlite3_reset(stmt_));
}

int Statement::clearBindings() {
  if (!stmt_) return kMisuse;
  return report(sqlite3_clear_bindings(stmt_));
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::optional<std::string> Statement::columnText(int column) const {
  if (!hasRow_ || column < 0 || column >= columnCount()) return std::nullopt;
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
  const auto* text = sqlite3_column_text(stmt_, column);
  // The size is asked for after the text, because fetching the text may convert the value. Using
  // the byte count keeps embedded NUL characters.
  const int bytes = sqlite3_column_bytes(stmt_, column);
  if (!text) return std::string();
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

std::optional<std::int64_t> Statement::columnInt(int column) const {
  if (!hasRow_ || column < 0 || column >= columnCount()) return std::nullopt;
  // Without this check a NULL would read as 0.
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(stmt_, column);
}

std::optional<double> Statement::columnDouble(int column) const {
  if (!hasRow_ || column < 0 || column >= columnCount()) return std::nullopt;
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(stmt_, column);
}

// ----------------------------------------------------------------- Database

Database::~Database() { close(); }

int Database::open(const std::string& path, const OpenOptions& options) {
  close();
  path_ = path;
  // Immutable implies read-only, which also overrides create.
  const bool readOnly = options.readOnly || options.immutable;
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (options.create && !readOnly) flags |= SQLITE_OPEN_CREATE;
  flags |= SQLITE_OPEN_NOMUTEX;
  // A plain path is a plain file name whatever it holds. The one URI made
  // here percent-encodes every byte of the path that could mean anything
  // in a URI, so the path still names just its file.
  std::string name = path;
  if (options.immutable) {
    flags |= SQLITE_OPEN_URI;
    name = fileUri(path) + "?immutable=1";
  }

  if (options.createMode != 0 && options.create && !readOnly) {
    // An empty file is an empty database; making it here fixes its mode
    // before anything is written into it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.createMode);
    // O_EXCL leaves an existing file and its mode alone; EEXIST therefore just goes on to the
    // normal open.
    if (fd >= 0) {
      ::close(fd);
    } else if (errno != EEXIST) {
      openCode_ = kCantOpen;
      openError_ = std::string("cannot create the file: ") + std::strerror(errno);
      return openCode_;
    }
  }

  // Held locally until everything succeeds, so a failed open leaves connection_ null.
  auto connection = std::make_shared<detail::Connection>();
  const int code = sqlite3_open_v2(name.c_str(), &connection->db, flags, nullptr);
  if (code != SQLITE_OK) {
    openCode_ = code;
    openError_ = connection->db ? sqlite3_errmsg(connection->db) : sqlite3_errstr(code);
    return code;  // the Connection's destructor closes the half-open handle
  }
  sqlite3_extended_result_codes(connection->db, 1);
  if (!options.checkpointOnClose) {
    sqlite3_db_config(connection->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  // Kept so that foldLog() can restore it; a negative timeout becomes 0.
  busyTimeoutMs_ = options.busyTimeoutMs > 0 ? options.busyTimeoutMs : 0;
  sqlite3_busy_timeout(connection->db, busyTimeoutMs_);
  openCode_ = kOk;
  openError_.clear();
  connection_ = std::move(connection);
  return kOk;
}

void Database::close() { connection_.reset(); }

bool Database::readOnly() const {
  // SQLite answers 1 for read-only and 0 for writable; a closed database gives false.
  return connection_ && sqlite3_db_readonly(connection_->db, "main") == 1;
}

int Database::foldLog() {
  if (!connection_) {
    openCode_ = kMisuse;
    openError_ = kNotOpen;
    return kMisuse;
  }
  // A truncating checkpoint would otherwise wait out the busy timeout for
  // every reader another program has open.
  sqlite3_busy_timeout(connection_->db, 0);
  const int code = sqlite3_wal_checkpoint_v2(connection_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(connection_->db, busyTimeoutMs_);
  connection_->remember(code);
  return code;
}

Statement Database::prepare(SqlText sql) {
  if (!connection_) {
    openCode_ = kMisuse;
    openError_ = kNotOpen;
    return Statement(nullptr, kMisuse, nullptr);
  }
  sqlite3_stmt* stmt = nullptr;
  // The null last argument discards the tail, so only the first statement in the text is compiled.
  const int code = sqlite3_prepare_v2(connection_->db, sql.c_str(), -1, &stmt, nullptr);
  connection_->remember(code);
  if (code != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    return Statement(nullptr, code, connection_);
  }
  return Statement(stmt, kOk, connection_);
}

int Database::exec(SqlText sql) {
  // The local statement is finalized on return, so it holds no lock afterwards.
  Statement statement = prepare(sql);
  if (!statement.valid()) return statement.prepareCode();
  return statement.run();
}

int Database::lastCode() const { return connection_ ? connection_->lastCode : openCode_; }

const std::string& Database::lastError() const {
  if (connection_) return connection_->lastError;
  return openCode_ == kOk ? kNoError : openError_;
}

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db) {
  // A plain BEGIN is deferred: locks are taken by the first read or write, so kBusy can appear
  // there. Inside an open transaction BEGIN fails, which leaves this object inactive and the outer
  // transaction untouched.
  beginCode_ = db_.exec("BEGIN");
  active_ = (beginCode_ == kOk);
}

Transaction::~Transaction() {
  if (active_) rollback();
}

int Transaction::commit() {
  // After a commit or rollback this gives kMisuse; after a failed BEGIN it gives that failure's
  // code.
  if (!active_) return beginCode_ == kOk ? kMisuse : beginCode_;
  const int code = db_.exec("COMMIT");
  if (code != kOk) {
    // A busy COMMIT leaves the transaction open, so it is ended here. The COMMIT's code is
    // returned because the ROLLBACK's outcome replaces lastCode().
    rollback();
    return code;
  }
  active_ = false;
  return kOk;
}

int Transaction::rollback() {
  if (!active_) return kOk;
  // Cleared first, so the destructor does not roll back again even if ROLLBACK fails.
  active_ = false;
  return db_.exec("ROLLBACK");
}

}  // namespace engine::storage
