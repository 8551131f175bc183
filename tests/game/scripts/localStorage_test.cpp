#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "engine/base/log.h"
#include "engine/storage/database.h"
#include "scripts/localStorage.h"
#include "support/temp_dir.h"

namespace {

using engine::Json;
using game::LocalStorage;
namespace st = engine::storage;

// The text the file holds for `key`, read past the store.
std::optional<std::string> rawData(const std::string& dbPath, const std::string& key) {
  st::Database db;
  if (db.open(dbPath, {.create = false}) != st::kOk) return std::nullopt;
  st::Statement select = db.prepare("SELECT data FROM json WHERE name = ?1");
  select.bindText(1, key);
  if (select.step() != st::kRow) return std::nullopt;
  return select.columnText(0);
}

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
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(rawData(store.databasePath(), "value"), std::optional<std::string>(c.stored));
    const auto back = store.read("value");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.readBack);
    EXPECT_FALSE(store.isOpen());
  }
}

TEST_F(LocalStorageTest, StoredFalseIsNotNothing) {
  EXPECT_FALSE(store.read(LocalStorage::Keys::volumeMusic).has_value());
  ASSERT_EQ(store.write(LocalStorage::Keys::volumeMusic, false), 0);
  const auto music = store.read(LocalStorage::Keys::volumeMusic);
  ASSERT_TRUE(music.has_value());
  EXPECT_EQ(*music, Json(false));
}

TEST_F(LocalStorageTest, NullAndBrokenJsonReadAsNothing) {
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
  ASSERT_EQ(store.write("gold", 5), 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    ASSERT_EQ(store.write(keys[i], static_cast<int>(i)), 0);
  }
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
  EXPECT_EQ(store.deleteKey("never-stored"), 0);
  EXPECT_EQ(store.read("powerpill"), std::optional<Json>(3));
  EXPECT_FALSE(store.isOpen());
}

TEST_F(LocalStorageTest, ValuesOutliveTheStoreObject) {
  ASSERT_EQ(store.write(LocalStorage::Keys::NumberOfLives, 4), 0);
  LocalStorage later(dir.path());
  EXPECT_EQ(later.read(LocalStorage::Keys::NumberOfLives), std::optional<Json>(4));
}

TEST_F(LocalStorageTest, CorruptFileReportsFailureAndIsKeptAsItIs) {
  const std::string garbage(4096, '\x5a');
  dir.writeFile(LocalStorage::kFileName, garbage);

  EXPECT_FALSE(store.read("gold").has_value());
  const int writeCode = store.write("gold", 1);
  EXPECT_NE(writeCode, 0);
  EXPECT_EQ(st::primaryCode(writeCode), st::kNotADb);
  EXPECT_NE(store.deleteKey("gold"), 0);
  EXPECT_FALSE(store.isOpen());
  EXPECT_EQ(dir.readFile(LocalStorage::kFileName), garbage);
}

TEST_F(LocalStorageTest, ReadOnlyDatabaseStillReads) {
  ASSERT_EQ(store.write("gold", 7), 0);
  LocalStorage readOnly(dir.path(), {.readOnly = true});
  EXPECT_EQ(readOnly.read("gold"), std::optional<Json>(7));
  const int code = readOnly.write("gold", 8);
  EXPECT_EQ(st::primaryCode(code), st::kReadOnly);
  EXPECT_NE(readOnly.deleteKey("gold"), 0);
  EXPECT_EQ(store.read("gold"), std::optional<Json>(7));
}

TEST_F(LocalStorageTest, ReadOnlyFileOnDisk) {
  ASSERT_EQ(store.write("gold", 7), 0);
  ASSERT_EQ(::chmod(store.databasePath().c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  if (::access(store.databasePath().c_str(), W_OK) == 0) {
    GTEST_SKIP() << "file permissions do not bind this user";
  }
  EXPECT_EQ(store.read("gold"), std::optional<Json>(7));
  EXPECT_NE(store.write("gold", 8), 0);
  EXPECT_EQ(store.read("gold"), std::optional<Json>(7));
}

TEST_F(LocalStorageTest, LockedDatabaseFailsWithoutWaiting) {
  ASSERT_EQ(store.write("gold", 7), 0);
  st::Database other;
  ASSERT_EQ(other.open(store.databasePath()), st::kOk);
  st::Transaction hold(other);
  ASSERT_EQ(other.exec("INSERT OR REPLACE INTO json (name, data) VALUES ('gold', '9')"), st::kOk);
  // The other connection now holds the write lock until it rolls back.
  ASSERT_TRUE(hold.active());

  EXPECT_EQ(st::primaryCode(store.write("gold", 8)), st::kBusy);
  EXPECT_FALSE(store.isOpen());
  ASSERT_EQ(hold.rollback(), st::kOk);
  other.close();
  EXPECT_EQ(store.read("gold"), std::optional<Json>(7));
}

TEST_F(LocalStorageTest, MissingFolderReportsCantOpen) {
  LocalStorage nowhere(dir.file("no/such/folder"));
  EXPECT_FALSE(nowhere.read("gold").has_value());
  EXPECT_EQ(st::primaryCode(nowhere.write("gold", 1)), st::kCantOpen);
}

TEST(LocalStorageKeys, EveryFixedKeyIsItsOwnNameAndUnique) {
  std::set<std::string> seen;
  for (const char* key : LocalStorage::Keys::all) {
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
  game::resetLocalStorage(first.path());
  EXPECT_EQ(game::localStorage().read("gold"), std::optional<Json>(1));
  game::resetLocalStorage();
}

}  // namespace
