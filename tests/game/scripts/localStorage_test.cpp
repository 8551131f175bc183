// The key/value store: the on-disk form, failures told from absence (and
// what the progress store keeps when it meets them), file modes, syncs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/storage/database.h"
#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/file_permissions.h"
#include "support/held_file.h"
#include "support/sync_counter.h"
#include "support/temp_dir.h"

namespace {

using engine::Json;
using game::LocalStorage;
namespace st = engine::storage;

// The text the file holds for `key`, read past the store.
std::optional<std::string> rawData(const std::string& dbPath, const std::string& key) {
  // Opens its own connection with create off, so a look at a folder without a save leaves it
  // without one. A missing file and a missing row both give nullopt; a caller that must tell them
  // apart needs another check.
  st::Database db;
  if (db.open(dbPath, {.create = false}) != st::kOk) return std::nullopt;
  st::Statement select = db.prepare("SELECT data FROM json WHERE name = ?1");
  select.bindText(1, key);
  if (select.step() != st::kRow) return std::nullopt;
  return select.columnText(0);
}

// Each test gets a new folder and a new store on it. The order of the members matters: store is
// built from dir's path, so dir has to be declared first, and it is then also destroyed after the
// store.
class LocalStorageTest : public ::testing::Test {
 protected:
  shelltest::TempDir dir;
  LocalStorage store{dir.path()};
  engine::log::Capture log;  // keeps warnings out of the test output
};

struct RoundTrip {
  const char* name;
  Json written;
  const char* stored;  // the text on disk
  Json readBack;
};

// Every case writes the same key, so each write also replaces the row of the case before. The text
// on disk is compared as well as the value read, because a swap that was wrong in both directions
// would cancel out in a plain read-back.
TEST_F(LocalStorageTest, RoundTripTable) {
  const std::vector<RoundTrip> cases = {
      {"whole number", 12, "12", 12},
      {"whole double is written without fraction", 12.0, "12", 12},
      {"fraction", 31.25, "31.25", 31.25},
      {"negative", -3, "-3", -3},
      {"true", true, "true", true},
      {"false", false, "false", false},
      {"text", "Robot Ab1234", "\"Robot Ab1234\"", "Robot Ab1234"},
      {"apostrophe becomes section sign", "Don't stop", "\"Don\xC2\xA7t stop\"", "Don't stop"},
      {"section sign reads back as apostrophe", "a\xC2\xA7" "b", "\"a\xC2\xA7" "b\"", "a'b"},
      {"quotes and backslash", "say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\"",
       "say \"hi\" \\ bye"},
      {"record with apostrophes in key and value",
       Json{{"title", "Doc's news"}, {"it's", 1}, {"effect", 1}},
       "{\"effect\":1,\"it\xC2\xA7s\":1,\"title\":\"Doc\xC2\xA7s news\"}",
       Json{{"title", "Doc's news"}, {"it's", 1}, {"effect", 1}}},
      {"list", Json::array({1, 2.5, "x"}), "[1,2.5,\"x\"]", Json::array({1, 2.5, "x"})},
      {"non-ascii text", "Gr\xC3\xBC\xC3\x9F" "e", "\"Gr\xC3\xBC\xC3\x9F" "e\"", "Gr\xC3\xBC\xC3\x9F" "e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(store.write("value", c.written), 0);
    // The store keeps no connection between calls, after a write as after the read below. Tests
    // rely on this when they open the same file themselves.
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(rawData(store.databasePath(), "value"), std::optional<std::string>(c.stored));
    const auto back = store.read("value");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.readBack);
    EXPECT_FALSE(store.isOpen());
  }
}

// The optional carries the difference between "nothing stored" and a stored false, so callers have
// to test has_value() before the value. The same key is read before and after the write to show
// both answers.
TEST_F(LocalStorageTest, StoredFalseIsNotNothing) {
  EXPECT_FALSE(store.read(LocalStorage::Keys::volumeMusic).has_value());
  ASSERT_EQ(store.write(LocalStorage::Keys::volumeMusic, false), 0);
  const auto music = store.read(LocalStorage::Keys::volumeMusic);
  ASSERT_TRUE(music.has_value());
  EXPECT_EQ(*music, Json(false));
}

TEST_F(LocalStorageTest, NullAndBrokenJsonReadAsNothing) {
  // A null value does make a row, holding the text null, yet it reads back as nothing and with a
  // warning. The row's presence on disk therefore does not promise a value from read().
  ASSERT_EQ(store.write("gold", Json()), 0);
  EXPECT_EQ(rawData(store.databasePath(), "gold"), std::optional<std::string>("null"));
  EXPECT_FALSE(store.read("gold").has_value());
  EXPECT_TRUE(log.contains("<WARNING> Value not found: gold"));

  // A text that is not JSON, as a damaged or hand-edited row would hold.
  st::Database db;
  ASSERT_EQ(db.open(store.databasePath()), st::kOk);
  st::Statement insert = db.prepare("INSERT OR REPLACE INTO json (name, data) VALUES (?1, ?2)");
  insert.bindText(1, "gold");
  insert.bindText(2, "{not json");
  ASSERT_EQ(insert.run(), st::kOk);
  // The second connection is still open at this point, but its insert has finished. Text that does
  // not parse ends like null does: no value, and no exception reaches the caller.
  EXPECT_FALSE(store.read("gold").has_value());
}

TEST_F(LocalStorageTest, KeysFullOfStatementSyntaxAreJustKeys) {
  const std::vector<std::string> keys = {
      "x'); DROP TABLE json; --",
      "a' OR '1'='1",
      "\"; DELETE FROM json; --",
      "name = name",
      "levelcompleted7",
      "",
  };
  // A bystander row: if one of the odd keys were run as part of a statement, dropping the table or
  // emptying it, the last read of gold would show it.
  ASSERT_EQ(store.write("gold", 5), 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    ASSERT_EQ(store.write(keys[i], static_cast<int>(i)), 0);
  }
  // Reading starts only after all the writes, so a key that touched another key's row would be
  // noticed. Each value is the key's index, for example 2 for the third key, which makes a mix-up
  // visible. The empty key counts as a key like the others.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(store.read(keys[i]), std::optional<Json>(static_cast<int>(i)));
  }
  EXPECT_EQ(store.read("gold"), std::optional<Json>(5));
  // The apostrophe in a key is stored as it is: only values are swapped.
  EXPECT_TRUE(rawData(store.databasePath(), "a' OR '1'='1").has_value());
}

TEST_F(LocalStorageTest, WriteReplacesAndDeleteRemovesOnlyItsKey) {
  ASSERT_EQ(store.write("gold", 1), 0);
  ASSERT_EQ(store.write("gold", 2), 0);
  ASSERT_EQ(store.write("powerpill", 3), 0);
  EXPECT_EQ(store.read("gold"), std::optional<Json>(2));
  EXPECT_EQ(store.deleteKey("gold"), 0);
  EXPECT_FALSE(store.read("gold").has_value());
  // Deleting a key that has no row returns 0 too, so a caller cannot learn from the result whether
  // anything was removed.
  EXPECT_EQ(store.deleteKey("never-stored"), 0);
  EXPECT_EQ(store.read("powerpill"), std::optional<Json>(3));
  EXPECT_FALSE(store.isOpen());
}

TEST_F(LocalStorageTest, ValuesOutliveTheStoreObject) {
  ASSERT_EQ(store.write(LocalStorage::Keys::NumberOfLives, 4), 0);
  // A second object on the same folder shares nothing with the first in memory, so the 4 can only
  // come from the file.
  LocalStorage later(dir.path());
  EXPECT_EQ(later.read(LocalStorage::Keys::NumberOfLives), std::optional<Json>(4));
}

using testsupport::OtherProgram;

// Puts text in a cell without the store's encoding, which allows values the store would not write.
// It creates the table itself, so it works on a folder no store has opened. A failed ASSERT leaves
// only this helper; the calling test runs on.
void setRaw(const std::string& dbPath, const std::string& key, const std::string& data) {
  st::Database db;
  ASSERT_EQ(db.open(dbPath), st::kOk);
  ASSERT_EQ(db.exec("CREATE TABLE IF NOT EXISTS json (name PRIMARY KEY, data)"), st::kOk);
  st::Statement insert = db.prepare("INSERT OR REPLACE INTO json (name, data) VALUES (?1, ?2)");
  insert.bindText(1, key);
  insert.bindText(2, data);
  ASSERT_EQ(insert.run(), st::kOk);
}

// A real database whose table pages are then overwritten: the header and
// the schema still read, the rows do not.
void writeMalformedDatabase(const std::string& dbPath) {
  {
    // The inner block closes the connection before the file is overwritten by hand, so SQLite has
    // no open handle on it during the damage.
    st::Database db;
    ASSERT_EQ(db.open(dbPath), st::kOk);
    ASSERT_EQ(db.exec("CREATE TABLE json (name PRIMARY KEY, data)"), st::kOk);
    st::Statement insert = db.prepare("INSERT INTO json (name, data) VALUES (?1, ?2)");
    for (int i = 0; i < 200; ++i) {
      insert.bindText(1, "key" + std::to_string(i));
      insert.bindText(2, std::string(300, 'x'));
      ASSERT_EQ(insert.run(), st::kOk);
      // A statement that has run must be reset before it can be bound and run again for the next
      // row.
      insert.reset();
    }
  }
  std::fstream file(dbPath, std::ios::in | std::ios::out | std::ios::binary);
  // Leaves the first 4096 bytes alone and overwrites bytes 4096 to 16383. The 200 rows of 300
  // characters come to about 60,000 bytes, so the table needs far more than one page.
  file.seekp(4096);
  const std::string junk(4096 * 3, '\x5a');
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// These three work as pairs with the store's patience: a lock of 150 ms ends well within a wait of
// 2000 ms, while one of 60 s outlasts a wait of 100 ms many times over.
constexpr std::chrono::milliseconds kMoment{150};
constexpr std::chrono::milliseconds kLong{60'000};
constexpr int kImpatientMs = 100;

// What the progress store meets when it loads the pill stocks, and what is
// left on disk and said afterwards.
struct StoreFailure {
  const char* name;
  // Prepares the folder; may return another program's lock.
  std::function<std::unique_ptr<OtherProgram>(shelltest::TempDir&)> setUp;
  int lockWaitMs;  // the store's patience
  LocalStorage::Found::State found;  // what lookup("powerpill") reports
  int pillsInMemory;
  // Read after the lock is gone. nullopt would mean no such row, which none of the rows below
  // expects.
  std::optional<std::string> cellAfter;  // "powerpill" on disk once everything is let go
  std::vector<std::string> said;          // notice fragments, each said exactly once
  bool movedAside = false;
};

// GoogleTest finds this by its name and uses it to print the parameter in failure messages, in
// place of a dump of the struct's bytes.
void PrintTo(const StoreFailure& c, std::ostream* os) { *os << c.name; }

class StoreFailures : public ::testing::TestWithParam<StoreFailure> {};

// Runs one row of the table: prepare the folder, ask the store directly, let the progress store
// load and write, drop both, then compare the disk and the notices with the row.
TEST_P(StoreFailures, KeepWhatCannotBeReadAndSayWhatHappened) {
  const StoreFailure& c = GetParam();
  shelltest::TempDir dir;
  const std::string dbPath = dir.file(LocalStorage::kFileName);
  engine::log::Capture log;
  engine::log::setEnabled(false);  // notices must get through anyway
  std::string original;
  {
    // The lock lives to the end of this block, past the last write of the progress store. It is
    // released before rawData looks at the cell, which would otherwise be blocked by the lock as
    // well.
    auto lock = c.setUp(dir);
    if (lock) {
      ASSERT_TRUE(lock->held());
    }
    // Taken before the store first opens the file, as the measure for the copy that is moved
    // aside.
    original = dir.readFile(LocalStorage::kFileName);
    game::resetLocalStorage(dir.path(), {.busyTimeoutMs = c.lockWaitMs});
    // For a damaged file the answer is already Absent, not Failed: by the time this returns, the
    // old file has been moved away and the lookup has met a new, empty one.
    EXPECT_EQ(game::localStorage().lookup("powerpill").state, c.found);
    game::resetDataControlModule();
    game::DataControl& progress = game::dataControl();
    progress.resetDataControl({});
    EXPECT_EQ(progress.getPowerPill(), c.pillsInMemory);
    progress.incrementShieldPill(1);  // a second write: still said only once
    game::resetDataControlModule();
    game::resetLocalStorage();
  }
  EXPECT_EQ(rawData(dbPath, "powerpill"), c.cellAfter);
  for (const std::string& fragment : c.said) {
    int times = 0;
    // Counts lines, not occurrences: a line holding the fragment twice adds one. The sum relies on
    // true converting to 1.
    for (const std::string& line : log.lines()) times += line.find(fragment) != std::string::npos;
    EXPECT_EQ(times, 1) << "\"" << fragment << "\" said " << times << " times";
  }
  if (c.said.empty()) {
    // front() is evaluated only when the check fails, and then there is at least one line, so an
    // empty log does no harm here.
    EXPECT_FALSE(log.contains("vantorel:")) << "nothing to say, yet: " << log.lines().front();
  }
  const std::string aside = dbPath + LocalStorage::kDamagedSuffix;
  EXPECT_EQ(std::filesystem::exists(aside), c.movedAside);
  if (c.movedAside) {
    // Kept for rescue: byte for byte past the 100-byte header, where SQLite
    // may have marked the journal kind before it found the damage.
    const std::string kept = dir.readFile(std::string(LocalStorage::kFileName) + LocalStorage::kDamagedSuffix);
    EXPECT_EQ(kept.size(), original.size());
    // The length is tested first because substr throws when its start lies past the end of the
    // string.
    EXPECT_TRUE(kept.size() > 100 && kept.substr(100) == original.substr(100)) << "the moved file changed";
  }
}

std::unique_ptr<OtherProgram> withPills(shelltest::TempDir& dir, std::chrono::milliseconds hold) {
  const std::string path = dir.file(LocalStorage::kFileName);
  // The row has to be written before the lock is taken; in the other order this write would itself
  // run into the lock.
  setRaw(path, "powerpill", "4");
  return std::make_unique<OtherProgram>(path, hold);
}

using State = LocalStorage::Found::State;

// The cells show when a load may write. An absent powerpill ends as "0" on disk, since the reset
// stores the starting value. A cell that was locked or did not parse keeps its text, "4" or "{not
// json", although memory holds 0: a failed read must not be saved over the player's data.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreFailures,
    ::testing::Values(
        StoreFailure{"Absent", [](shelltest::TempDir&) { return nullptr; }, 2000, State::Absent, 0,
                     "0", {}},
        StoreFailure{"LockedForAMoment",
                     [](shelltest::TempDir& d) { return withPills(d, kMoment); }, 2000,
                     State::Value, 4, "4", {}},
        StoreFailure{"LockedForLong", [](shelltest::TempDir& d) { return withPills(d, kLong); },
                     kImpatientMs, State::Failed, 0, "4",
                     {"is held by another program"}},
        StoreFailure{"UnreadableCell",
                     [](shelltest::TempDir& d) {
                       setRaw(d.file(LocalStorage::kFileName), "powerpill", "{not json");
                       return std::unique_ptr<OtherProgram>();
                     },
                     2000, State::Unreadable, 0, "{not json", {}},
        StoreFailure{"NotADatabase",
                     [](shelltest::TempDir& d) {
                       // The whole file is filled, its start included, so there is no SQLite
                       // header to recognise. The MalformedDatabase row keeps the header and
                       // breaks only later pages; both have to end in the same move.
                       d.writeFile(LocalStorage::kFileName, std::string(4096, '\x5a'));
                       return std::unique_ptr<OtherProgram>();
                     },
                     2000, State::Absent, 0, "0",
                     {"it was moved to ", "localStorage.db.corrupt and a new save file was started"},
                     true},
        StoreFailure{"MalformedDatabase",
                     [](shelltest::TempDir& d) {
                       writeMalformedDatabase(d.file(LocalStorage::kFileName));
                       return std::unique_ptr<OtherProgram>();
                     },
                     2000, State::Absent, 0, "0",
                     {"it was moved to ", "localStorage.db.corrupt and a new save file was started"},
                     true}),
    [](const ::testing::TestParamInfo<StoreFailure>& info) { return std::string(info.param.name); });

TEST(StoreFailuresReadOnlyFolder, NothingIsStoredAndTheLossIsSaidOnceWithThePath) {
  shelltest::TempDir dir;
  // Mode 0500 lets the owner list and enter the folder but not create files in it. It is set
  // before the store is pointed there, so the first open already meets it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  engine::log::Capture log;
  engine::log::setEnabled(false);
  {
    testsupport::FilePermissionsBind bind;
    // Checks that the mode really holds for this process, since a privileged user such as root is
    // not stopped by it. Without this the checks below would say nothing about a read-only folder.
    ASSERT_FALSE(testsupport::FilePermissionsBind::canCreateIn(dir.path()))
        << "permissions must bind for this test";
    game::resetLocalStorage(dir.path());
    // Absent rather than Failed: there is no file, so nothing stored is at risk, and the game may
    // start from its defaults.
    EXPECT_EQ(game::localStorage().lookup("powerpill").state, State::Absent);
    game::resetDataControlModule();
    game::dataControl().resetDataControl({});
    EXPECT_EQ(game::dataControl().getPowerPill(), 0);
    game::dataControl().incrementPowerPill(2);
    EXPECT_EQ(game::dataControl().getPowerPill(), 2) << "play goes on in memory";
    game::resetDataControlModule();
    game::resetLocalStorage();
  }
  int said = 0;
  for (const std::string& line : log.lines()) {
    if (line.find("progress will not be saved") != std::string::npos) {
      ++said;
      EXPECT_NE(line.find(dir.file(LocalStorage::kFileName)), std::string::npos) << line;
    }
  }
  EXPECT_EQ(said, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file(LocalStorage::kFileName)));
}

// A save in WAL mode whose log was copied in and removed, in a folder that
// cannot be written: SQLite cannot make the log's index there, and the
// store still reads it (and writes nothing).
TEST_F(LocalStorageTest, ReadOnlyFolderWithACleanlyClosedSaveStillReads) {
  ASSERT_EQ(store.write("gold", 500), 0);
  ASSERT_EQ(store.write("levelcompleted3", true), 0);
  {
    st::Database db;
    ASSERT_EQ(db.open(store.databasePath()), st::kOk);
    // Copies the log into the main file and cuts the log to zero length. The block's end then
    // closes the connection, and the next assertion makes sure the log file is gone.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  ASSERT_FALSE(std::filesystem::exists(store.databasePath() + "-wal"));
  const std::string before = dir.readFile(LocalStorage::kFileName);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  {
    testsupport::FilePermissionsBind bind;
    ASSERT_FALSE(testsupport::FilePermissionsBind::canCreateIn(dir.path()));
    LocalStorage later(dir.path());
    EXPECT_EQ(later.read("gold"), std::optional<Json>(500));
    EXPECT_TRUE(later.readOnly());
    const std::vector<std::string> keys = {"levelcompleted3", "levelcompleted4"};
    const auto found = later.lookupMany(keys);
    // Results come in the order of the keys asked for: the first was stored above, the second
    // never was.
    EXPECT_EQ(found[0].value, std::optional<Json>(true));
    EXPECT_TRUE(found[1].absent());
    // SQLite has several extended read-only codes, depending on what could not be written. Only
    // the primary part is compared, so any of them passes.
    EXPECT_EQ(st::primaryCode(later.write("gold", 501)), st::kReadOnly);
    // Taking the notice also clears it, which is how the one failed write leads to one message.
    EXPECT_TRUE(later.takeTroubleNotice());
    EXPECT_FALSE(later.takeTroubleNotice()) << "once";
    EXPECT_EQ(later.read("gold"), std::optional<Json>(500));
  }
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(dir.readFile(LocalStorage::kFileName), before);
}

TEST_F(LocalStorageTest, ReadOnlyFileOnDiskStillReads) {
  ASSERT_EQ(store.write("gold", 7), 0);
  ASSERT_EQ(::chmod(store.databasePath().c_str(), 0400), 0);
  for (const char* journal : {"-wal", "-shm"}) {
    ::chmod((store.databasePath() + journal).c_str(), 0400);
  }
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  testsupport::FilePermissionsBind bind;
  ASSERT_FALSE(testsupport::FilePermissionsBind::canWrite(store.databasePath()));
  // Here the same store object goes on after the modes change, having written before. The refused
  // write must not disturb the stored 7, so it is read once more afterwards.
  EXPECT_EQ(store.read("gold"), std::optional<Json>(7));
  EXPECT_NE(store.write("gold", 8), 0);
  EXPECT_EQ(store.read("gold"), std::optional<Json>(7));
}

TEST(LocalStorageModes, SaveFileAndFolderAreTheOwnersAlone) {
  shelltest::TempDir root;
  // With a mask of 022 plain creation would give folders 0755 and files 0644. The stricter modes
  // expected below therefore have to come from the code and cannot be a gift of the environment.
  const mode_t oldMask = ::umask(022);
  const std::string docs = root.file("a/b/vantorel");
  engine::paths::setDocumentsDir(docs);
  const std::string made = engine::paths::documentsDir();
  engine::paths::setDocumentsDir("");
  LocalStorage store(made);
  ASSERT_EQ(store.write("parseToken", "secret-token"), 0);
  ::umask(oldMask);

  // The mask drops the file type but keeps the set-id and sticky bits, so an unexpected one of
  // those fails the comparison too. If stat fails, that is reported and the zeroed struct yields
  // 0.
  auto modeOf = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  // Folders made on the way count as well as the last one; a wide parent would fail here.
  for (const std::string& folder : {root.file("a"), root.file("a/b"), docs}) {
    EXPECT_EQ(modeOf(folder), 0700u) << folder;
  }
  EXPECT_EQ(modeOf(store.databasePath()), 0600u);
  for (const char* journal : {"-wal", "-shm"}) {
    const std::string path = store.databasePath() + journal;
    if (std::filesystem::exists(path)) {
      EXPECT_EQ(modeOf(path), 0600u) << path;
    }
  }
  // An older, wider file is narrowed when the store first opens it.
  ASSERT_EQ(::chmod(store.databasePath().c_str(), 0644), 0);
  // A new object is needed, because narrowing belongs to a store's first open and the earlier
  // store has had its own.
  LocalStorage later(made);
  EXPECT_TRUE(later.read("parseToken").has_value());
  EXPECT_EQ(modeOf(store.databasePath()), 0600u);
}

TEST_F(LocalStorageTest, WritesNeedNoDiskSyncAndSurviveAKilledProgram) {
  ASSERT_EQ(store.write("gold", 0), 0);  // the file is made and set up
  {
    // Counting starts after the first write, since making the file and its table may sync. The 40
    // writes then measure ordinary commits alone.
    testsupport::SyncCounter counter;
    for (int i = 1; i <= 40; ++i) ASSERT_EQ(store.write("gold", i), 0);
    EXPECT_EQ(counter.syncs(), 0) << "a commit in the log is safe from a killed program unsynced";
  }
  // A program killed right after its write returned: the value is there.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LocalStorage inChild(dir.path());
    const int code = inChild.write("powerpill", 9);
    // SIGKILL runs no destructors and no exit handlers, so nothing can be flushed late. If the
    // write failed, the child leaves through _exit instead, and the parent tells the two apart by
    // WIFSIGNALED.
    if (code == 0) ::kill(::getpid(), SIGKILL);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child's write failed";
  EXPECT_EQ(store.read("powerpill"), std::optional<Json>(9));
  EXPECT_EQ(store.read("gold"), std::optional<Json>(40));
}

// What a launch wrote stays in the log when the program ends (closing folds
// nothing in); the next launch's first open folds it in, so its later opens
// do not each read an old launch's log again.
TEST_F(LocalStorageTest, TheNextLaunchFoldsTheLogInAtItsFirstOpen) {
  // Values run from 10.5 to 69.5 (10.5 + 59), the two ends that are read back below.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(store.write("levelhighscore" + std::to_string(i), 10.5 + i), 0);
  const std::string log = store.databasePath() + "-wal";
  ASSERT_GT(std::filesystem::file_size(log), 0u);
  LocalStorage nextLaunch(dir.path());
  EXPECT_EQ(nextLaunch.read("levelhighscore59"), std::optional<Json>(69.5));
  // The log is emptied, not removed: file_size would throw if the file were missing.
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
  ASSERT_EQ(nextLaunch.write("gold", 3), 0);
  EXPECT_EQ(LocalStorage(dir.path()).read("levelhighscore0"), std::optional<Json>(10.5));
}

// The same numbers met by the progress store and the robot choice: held or
// refused, never cast out of range (the sanitizer build traps such casts),
// and sums from them saturate.
TEST(StoredNumbers, TheProgressStoreHoldsThemAndItsSumsSaturate) {
  // Holding and refusing differ by field: 12345678901 becomes 2147483647 as gold, but as a robot
  // it is refused and 1 is played. The text 3 is valid for both and is kept.
  struct Case {
    const char* stored;
    int gold;   // nuts in memory after the reset
    int robot;  // the robot played
  };
  const Case cases[] = {
      {"2147483647", 2147483647, 1},
      {"12345678901", 2147483647, 1},
      {"-9007199254740993", 0, 1},
      {"3", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    shelltest::TempDir dir;
    for (const char* key : {"gold", "powerpill", "selectedRobot", "enemiesDefeated", "NumberOfLives"}) {
      setRaw(dir.file(LocalStorage::kFileName), key, c.stored);
    }
    game::resetLocalStorage(dir.path());
    game::resetDataControlModule();
    game::DataControl& progress = game::dataControl();
    progress.resetDataControl({});
    EXPECT_EQ(progress.totalCoins, c.gold);
    EXPECT_EQ(progress.getSelectedRobot(), c.robot);
    EXPECT_EQ(progress.getPowerPill(), c.gold);
    EXPECT_GE(progress.getNumberOfLives(), 0);
    EXPECT_LE(progress.getNumberOfLives(), 5);
    // From a stock of 3 this sum would pass the int limit, so it has to stop at 2147483647. From 0
    // it reaches the limit exactly.
    progress.coinPrizeCollected(2147483647);
    progress.incrementPowerPill(2147483647);
    // The enemy count was loaded from the same text, so in the first two cases it may already
    // stand at the limit. Its result is not compared; the call is there for a sanitizer build to
    // catch an overflow.
    progress.addEnemyDefeated();
    progress.increaseLives(2147483647);
    EXPECT_EQ(progress.totalCoins, 2147483647);
    EXPECT_EQ(progress.getPowerPill(), 2147483647);
    EXPECT_EQ(progress.getNumberOfLives(), 5);
    EXPECT_EQ(game::localStorage().read("gold"), std::optional<Json>(2147483647));
    game::resetDataControlModule();
    game::resetLocalStorage();
  }
}

// Numbers outside lo..hi go to the nearer end, so 7 in 1..5 gives 5, and fractions are rounded, so
// 2.6 gives 3. Anything that is not a JSON number gives nullopt, even the text "4" or true,
// leaving the default to the caller.
TEST(StoredNumbers, OutOfRangeIsHeldToTheRangeNeverCast) {
  struct Case {
    const char* stored;
    int lo, hi;
    std::optional<int> read;
  };
  const std::vector<Case> cases = {
      {"4", 0, 100, 4},
      {"2147483647", 0, 2147483647, 2147483647},
      {"12345678901", 0, 2147483647, 2147483647},
      {"-9007199254740993", 0, 2147483647, 0},
      {"18446744073709551616", 0, 2147483647, 2147483647},  // past 64 bits: a double
      {"1e300", 0, 2147483647, 2147483647},
      {"-1e300", 0, 5, 0},
      {"2.6", 0, 5, 3},
      {"7", 1, 5, 5},
      {"\"4\"", 0, 5, std::nullopt},
      {"true", 0, 5, std::nullopt},
      {"[1]", 0, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(game::storedInt(Json::parse(c.stored), c.lo, c.hi), c.read);
  }
}

TEST(LocalStorageKeys, EveryFixedKeyIsItsOwnNameAndUnique) {
  std::set<std::string> seen;
  for (const char* key : LocalStorage::Keys::all) {
    // The set holds std::string, so keys are compared by their text and not by pointer; second is
    // false for a repeated one.
    EXPECT_TRUE(seen.insert(key).second) << key;
  }
  EXPECT_STREQ(LocalStorage::Keys::gold, "gold");
  EXPECT_STREQ(LocalStorage::Keys::NumberOfLives, "NumberOfLives");
  EXPECT_STREQ(LocalStorage::Keys::levelcompleted, "levelcompleted");
}

TEST(LocalStorageProgramStore, ResetPointsTheOneStoreElsewhere) {
  shelltest::TempDir first, second;
  game::resetLocalStorage(first.path());
  ASSERT_EQ(game::localStorage().write("gold", 1), 0);
  game::resetLocalStorage(second.path());
  EXPECT_FALSE(game::localStorage().read("gold").has_value());
  // Going back to the first folder finds its 1 again: a reset changes where the store looks and
  // leaves the files it used before as they were.
  game::resetLocalStorage(first.path());
  EXPECT_EQ(game::localStorage().read("gold"), std::optional<Json>(1));
  game::resetLocalStorage();
}

}  // namespace
