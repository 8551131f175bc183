/*
 * Exercises the SQLite wrapper against real database files in temporary directories, from binding
 * and reading values to folding the write-ahead log. Fixture tests share one open database holding
 * an empty table t, while the standalone tests open their own because they vary the open options
 * or the file name. Failures come back as result codes, invalid statements or empty optionals, so
 * the checks compare those. Inner scopes matter throughout, since leaving one is what closes a
 * connection or rolls back a transaction.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/storage/database.h"
#include "support/temp_dir.h"

namespace {

namespace st = engine::storage;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db.open(dir.file("t.db")), st::kOk);
    // Neither column declares a type, so SQLite applies no conversion and v gives back the kind of
    // value that was bound.
    ASSERT_EQ(db.exec("CREATE TABLE t (k PRIMARY KEY, v)"), st::kOk);
  }
  int count() {
    st::Statement s = db.prepare("SELECT COUNT(*) FROM t");
    return s.step() == st::kRow ? static_cast<int>(s.columnInt(0).value_or(-1)) : -1;
  }
  // Declared before db so that it is destroyed after it: the connection closes before the
  // directory goes.
  shelltest::TempDir dir;
  st::Database db;
};

TEST_F(DatabaseTest, BindAndReadEveryKind) {
  st::Statement insert = db.prepare("INSERT INTO t (k, v) VALUES (?1, ?2)");
  ASSERT_TRUE(insert.valid());
  struct Row {
    const char* key;
    int kind;  // 0 text, 1 int, 2 double, 3 null
  } rows[] = {{"text", 0}, {"int", 1}, {"double", 2}, {"null", 3}};
  for (const auto& r : rows) {
    // SQLite refuses new bindings on a statement that has been stepped, so each pass resets first;
    // on the first pass the reset of a fresh statement must succeed too.
    ASSERT_EQ(insert.reset(), st::kOk);
    ASSERT_EQ(insert.bindText(1, r.key), st::kOk);
    switch (r.kind) {
      // The explicit length of 3 carries the zero byte and the b after it; built from the bare
      // literal, the view would end after "a".
      case 0: insert.bindText(2, std::string_view("a\0b", 3)); break;
      // 2 to the 40th needs more than 32 bits, so a narrowing anywhere on the way would show.
      case 1: insert.bindInt(2, 1LL << 40); break;
      case 2: insert.bindDouble(2, 2.5); break;
      default: insert.bindNull(2);
    }
    ASSERT_EQ(insert.run(), st::kOk) << r.key;
  }
  st::Statement select = db.prepare("SELECT v FROM t WHERE k = ?1");
  auto value = [&select](const char* key) {
    select.reset();
    select.bindText(1, key);
    EXPECT_EQ(select.step(), st::kRow);
  };
  value("text");
  EXPECT_EQ(select.columnText(0), std::optional<std::string>(std::string("a\0b", 3)));
  value("int");
  EXPECT_EQ(select.columnInt(0), std::optional<std::int64_t>(1LL << 40));
  value("double");
  EXPECT_EQ(select.columnDouble(0), std::optional<double>(2.5));
  value("null");
  EXPECT_FALSE(select.columnText(0).has_value());
  EXPECT_FALSE(select.columnText(5).has_value());  // no such column
  EXPECT_EQ(select.step(), st::kDone);
  EXPECT_FALSE(select.columnText(0).has_value());  // no row any more
}

TEST_F(DatabaseTest, FailuresAreReportedNotThrown) {
  st::Statement bad = db.prepare("SELECT missing FROM nowhere");
  EXPECT_FALSE(bad.valid());
  EXPECT_NE(bad.prepareCode(), st::kOk);
  EXPECT_NE(db.lastError().find("nowhere"), std::string::npos) << db.lastError();
  EXPECT_EQ(bad.step(), st::kMisuse);
  EXPECT_EQ(bad.bindText(1, "x"), st::kMisuse);

  st::Statement insert = db.prepare("INSERT INTO t (k, v) VALUES (?1, 1)");
  insert.bindText(1, "same");
  ASSERT_EQ(insert.run(), st::kOk);
  // SQLite keeps bindings across a reset, so the second run inserts "same" again.
  insert.reset();
  EXPECT_NE(insert.run(), st::kOk);  // primary key taken
  EXPECT_NE(db.lastCode(), st::kOk);

  st::Database closed;
  EXPECT_FALSE(closed.prepare("SELECT 1").valid());
  EXPECT_EQ(closed.exec("SELECT 1"), st::kMisuse);
  EXPECT_FALSE(closed.lastError().empty());
}

TEST_F(DatabaseTest, TransactionCommitsOrRollsBack) {
  {
    st::Transaction tx(db);
    ASSERT_TRUE(tx.active());
    db.exec("INSERT INTO t (k, v) VALUES ('a', 1)");
  }  // no commit: rolled back
  EXPECT_EQ(count(), 0);
  {
    st::Transaction tx(db);
    db.exec("INSERT INTO t (k, v) VALUES ('a', 1)");
    EXPECT_EQ(tx.commit(), st::kOk);
    EXPECT_FALSE(tx.active());
  }
  EXPECT_EQ(count(), 1);
  {
    // The inner object is destroyed first and never began anything; the outer one then rolls back.
    st::Transaction outer(db);
    st::Transaction inner(db);  // SQLite has no nested BEGIN
    EXPECT_FALSE(inner.active());
    EXPECT_NE(inner.commit(), st::kOk);
  }
}

TEST_F(DatabaseTest, StatementMayOutliveItsDatabase) {
  db.exec("INSERT INTO t (k, v) VALUES ('a', 1)");
  st::Statement select = db.prepare("SELECT v FROM t");
  db.close();
  EXPECT_FALSE(db.isOpen());
  ASSERT_EQ(select.step(), st::kRow);
  EXPECT_EQ(select.columnInt(0), std::optional<std::int64_t>(1));
}

TEST(Database, OpenWithoutCreateOnAMissingFile) {
  shelltest::TempDir dir;
  st::Database db;
  EXPECT_EQ(st::primaryCode(db.open(dir.file("absent.db"), {.create = false})), st::kCantOpen);
  EXPECT_FALSE(db.isOpen());
  EXPECT_FALSE(db.lastError().empty());
}

// An immutable open reads the file whatever its name holds (URI syntax
// included) and takes no write; the file stays byte for byte as it was.
TEST(Database, ImmutableOpenReadsTheNamedFileAndWritesNothing) {
  shelltest::TempDir dir;
  // Read as a URI, "?" would start a query, "#" a fragment, and "%41" would turn into "A", each
  // leading to a different file.
  for (const char* name : {"plain.db", "a b.db", "what?mode=rwc.db", "x#y%41.db", "caf\xc3\xa9.db"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    {
      st::Database db;
      ASSERT_EQ(db.open(path), st::kOk);
      ASSERT_EQ(db.exec("CREATE TABLE t (v)"), st::kOk);
      ASSERT_EQ(db.exec("INSERT INTO t (v) VALUES (7)"), st::kOk);
      EXPECT_FALSE(db.readOnly());
    }
    const std::string before = dir.readFile(name);
    st::Database db;
    ASSERT_EQ(db.open(path, {.create = false, .immutable = true}), st::kOk) << db.lastError();
    EXPECT_TRUE(db.readOnly());
    st::Statement select = db.prepare("SELECT v FROM t");
    ASSERT_EQ(select.step(), st::kRow) << db.lastError();
    EXPECT_EQ(select.columnInt(0), std::optional<std::int64_t>(7));
    EXPECT_EQ(st::primaryCode(db.exec("INSERT INTO t (v) VALUES (8)")), st::kReadOnly);
    db.close();
    EXPECT_EQ(dir.readFile(name), before);
  }
}

// The log a connection closed without folding in is folded and emptied on
// demand; a writer elsewhere leaves it as it was, and is not waited for.
TEST(Database, FoldLogEmptiesTheLogUnlessAnotherConnectionWrites) {
  shelltest::TempDir dir;
  const std::string path = dir.file("w.db");
  // A missing log counts as size 0, the same as an emptied one.
  const auto logSize = [&path] {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path + "-wal", ec);
    return ec ? std::uintmax_t{0} : size;
  };
  {
    st::Database db;
    // SQLite normally folds in and deletes the log when the last connection closes; turning that
    // off leaves one to work on.
    ASSERT_EQ(db.open(path, {.checkpointOnClose = false}), st::kOk);
    ASSERT_EQ(db.exec("PRAGMA journal_mode=WAL"), st::kOk);
    ASSERT_EQ(db.exec("CREATE TABLE t (v)"), st::kOk);
    ASSERT_EQ(db.exec("INSERT INTO t (v) VALUES (7)"), st::kOk);
  }
  ASSERT_GT(logSize(), 0u);

  st::Database writer;
  ASSERT_EQ(writer.open(path), st::kOk);
  // IMMEDIATE takes the write lock at once instead of at the first write.
  ASSERT_EQ(writer.exec("BEGIN IMMEDIATE"), st::kOk);
  ASSERT_EQ(writer.exec("INSERT INTO t (v) VALUES (8)"), st::kOk);
  st::Database db;
  // If foldLog honoured this timeout, the busy answer would take a minute.
  ASSERT_EQ(db.open(path, {.busyTimeoutMs = 60000, .checkpointOnClose = false}), st::kOk);
  ASSERT_EQ(db.exec("SELECT count(*) FROM t"), st::kOk);  // the connection finds the log
  EXPECT_EQ(st::primaryCode(db.foldLog()), st::kBusy);
  EXPECT_GT(logSize(), 0u);

  ASSERT_EQ(writer.exec("ROLLBACK"), st::kOk);
  // db is still open, so this is not the last close and the log stays for foldLog to empty.
  writer.close();
  EXPECT_EQ(db.foldLog(), st::kOk) << db.lastError();
  EXPECT_EQ(logSize(), 0u);
  st::Statement select = db.prepare("SELECT v FROM t");
  ASSERT_EQ(select.step(), st::kRow);
  EXPECT_EQ(select.columnInt(0), std::optional<std::int64_t>(7));
}

}  // namespace
