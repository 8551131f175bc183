// A small SQLite wrapper: one database file, prepared statements with bound
// parameters, row stepping and transactions.
//
// Statement text can only be a string literal (`SqlText` is built at compile
// time), so nothing read from outside can change what a statement does;
// outside values travel only through `bind`. No call throws: a database that
// is missing, locked, read-only or not a database at all makes the calls
// report failure (a result code and `lastError()`), and the caller goes on.
//
// Depends on SQLite 3. Main thread only; a Database and its Statements must
// not be shared between threads. Statements share the connection with their
// Database, so either may go first: the file is closed once both are gone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::storage {

namespace detail {
struct Connection;  // the open sqlite3 handle with its last failure
}

// SQLite's own result codes are the ones reported; these are the few that
// callers compare against.
inline constexpr int kOk = 0;        // SQLITE_OK
inline constexpr int kError = 1;     // SQLITE_ERROR
inline constexpr int kBusy = 5;      // SQLITE_BUSY
inline constexpr int kLocked = 6;    // SQLITE_LOCKED
inline constexpr int kReadOnly = 8;  // SQLITE_READONLY
inline constexpr int kIoErr = 10;    // SQLITE_IOERR
inline constexpr int kCorrupt = 11;  // SQLITE_CORRUPT
inline constexpr int kCantOpen = 14; // SQLITE_CANTOPEN
inline constexpr int kNotADb = 26;   // SQLITE_NOTADB
inline constexpr int kRow = 100;     // SQLITE_ROW
inline constexpr int kDone = 101;    // SQLITE_DONE
inline constexpr int kMisuse = 21;   // SQLITE_MISUSE

// Failures come back as SQLite's extended codes (kReadOnly | 0x300, say);
// compare the primary part.
constexpr int primaryCode(int code) { return code & 0xff; }
// A file SQLite cannot use as a database at all (not one, or malformed),
// as opposed to one it cannot reach for now (locked, unreadable, full).
constexpr bool isDamaged(int code) {
  return primaryCode(code) == kNotADb || primaryCode(code) == kCorrupt;
}

// Statement text fixed at compile time. The consteval constructor refuses
// any pointer that is not a constant expression, so text assembled at run
// time from outside input cannot become a statement.
class SqlText {
 public:
  template <std::size_t N>
  consteval SqlText(const char (&text)[N]) : text_(text) {}  // NOLINT: implicit on purpose
  const char* c_str() const { return text_; }

 private:
  const char* text_;
};

struct OpenOptions {
  bool create = true;    // create the file when it is absent
  bool readOnly = false;
  // How long a statement waits for another connection's lock before it
  // reports kBusy. 0 gives up at once.
  int busyTimeoutMs = 0;
  // A file that `open` creates gets these permission bits (before the
  // umask); SQLite then gives its journal files the same bits. 0 leaves the
  // choice to SQLite (0644).
  unsigned createMode = 0;
  // False: closing the last connection of a WAL database leaves the log for
  // the next open instead of copying it into the database, which would sync
  // the disk at every close. SQLite still copies it once it grows past its
  // checkpoint size, or when a connection asks.
  bool checkpointOnClose = true;
  // Reads the file as it stands and never writes, locks or journals: for a
  // file in a folder where SQLite cannot make its journal files. Only sound
  // when no other program writes the file meanwhile and it has no
  // write-ahead log waiting to be copied in. Implies readOnly.
  bool immutable = false;
};

class Database;

// A prepared statement. Bind indices count from 1, as in SQLite. Column
// indices count from 0. Moving is allowed; copying is not.
class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // False when preparing failed; every other call then reports kMisuse.
  bool valid() const { return stmt_ != nullptr; }
  // The code preparing gave (kOk for a valid statement).
  int prepareCode() const { return prepareCode_; }

  int bindText(int index, std::string_view value);
  int bindInt(int index, std::int64_t value);
  int bindDouble(int index, double value);
  int bindNull(int index);

  // kRow while a row is ready, kDone at the end, any other code on failure.
  int step();
  // Steps to the end, for statements that return no rows. Returns kOk when
  // the statement ran to kDone, else the failing code.
  int run();
  // Makes the statement ready to run again; bindings are kept.
  int reset();
  int clearBindings();

  // Column readers for the current row. A NULL column reads as nullopt;
  // reading past the row or without one also gives nullopt.
  std::optional<std::string> columnText(int column) const;
  std::optional<std::int64_t> columnInt(int column) const;
  std::optional<double> columnDouble(int column) const;
  int columnCount() const;

 private:
  friend class Database;
  Statement(sqlite3_stmt* stmt, int prepareCode, std::shared_ptr<detail::Connection> connection)
      : stmt_(stmt), prepareCode_(prepareCode), connection_(std::move(connection)) {}
  int report(int code);

  sqlite3_stmt* stmt_ = nullptr;
  int prepareCode_ = kMisuse;
  std::shared_ptr<detail::Connection> connection_;
  bool hasRow_ = false;
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (and by default creates) the file. Returns kOk or the failing
  // code; on failure the object stays closed. Opening an open Database
  // closes it first. Note that SQLite reads a file lazily: a file that is
  // not a database opens fine and fails at its first statement (kNotADb).
  int open(const std::string& path, const OpenOptions& options = {});
  // Lets go of the file. Statements still alive keep the connection until
  // they are destroyed; the Database itself is closed at once.
  void close();
  bool isOpen() const { return connection_ != nullptr; }
  const std::string& path() const { return path_; }
  // True when the open file takes no writes: opened read-only, or the
  // system let SQLite have it for reading only.
  bool readOnly() const;
  // Copies a WAL file's log into the database and empties the log, without
  // waiting for another connection: kOk, kBusy when one is reading or
  // writing (the log is then left as it was), or the failing code.
  int foldLog();

  // Prepares one statement. An invalid Statement comes back on failure.
  Statement prepare(SqlText sql);
  // Runs a statement that needs no parameters and returns no rows.
  int exec(SqlText sql);

  // Code and message of the last failure on this Database (kOk and empty
  // after a success that cleared it). Messages come from SQLite and never
  // contain bound values.
  int lastCode() const;
  const std::string& lastError() const;

 private:
  std::shared_ptr<detail::Connection> connection_;
  std::string path_;
  int busyTimeoutMs_ = 0;
  // Kept here too so that a failed open can still be reported.
  int openCode_ = kOk;
  std::string openError_;
};

// BEGIN ... COMMIT with rollback on every path that does not commit.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // False when BEGIN failed; commit() then reports failure too.
  bool active() const { return active_; }
  // Returns kOk or the failing code; after a failed COMMIT the transaction
  // is rolled back.
  int commit();
  int rollback();

 private:
  Database& db_;
  bool active_ = false;
  int beginCode_ = kOk;
};

}  // namespace engine::storage
