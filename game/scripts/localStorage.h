// localStorage: the key/value store that keeps every persistent value of the
// game (wallet, lives, pills, level results, switches, counters, account
// token) in the SQLite file "localStorage.db" in the documents folder.
//
// Values are JSON. On disk each value is its JSON text with every "'"
// written as "§" (and every "§" read back as "'"); files written by earlier
// versions of the game rely on that, so it stays. Keys and stored texts reach
// SQLite only as bound parameters.
//
// Every operation opens the file at its start and closes it before it
// returns. Nothing throws, and a value that cannot be read is never taken for
// one that is absent (`lookup` tells them apart), so no caller stores its
// default over the player's real progress:
// - Another program holding the file: each statement waits up to
//   kLockWaitMs for the lock, then fails (a read reports Failed).
// - A row whose text is not JSON is left as it is (Unreadable).
// - A file SQLite cannot use (not a database, malformed) is moved aside as
//   "localStorage.db.corrupt" (then "-2", "-3", ...) and a fresh store is
//   started; both paths are said once on stderr.
// - A folder where the file cannot be made: said once, with the path, that
//   progress will not be saved; reads then find nothing stored.
// Those lines are notices (engine::log::notice), not debug logging: they
// reach stderr whatever the debug switch says.
//
// Durability: the file runs in SQLite's WAL journal with synchronous=NORMAL
// and keeps its log across closes. A commit is complete in the log file once
// `write` returns, so a killed program (kill -9, a crash) loses nothing that
// was written: the kernel still holds and writes back what the process
// handed it. Only a power cut or an OS crash can drop the newest commits
// (never corrupting the file). The disk is synced only when the log is copied
// into the database (every 256 pages of log), instead of two or three syncs
// for every write.
//
// The file holds the account's session token: it is created readable by its
// owner alone (0600), its journal files likewise, in an owner-only folder
// (engine::paths::documentsDir).
//
// Depends on engine_storage, engine/base (paths, log, json). Main thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/storage/database.h"

namespace game {

class LocalStorage {
 public:
  // The fixed keys: each field's text is the key that is stored.
  struct Keys {
    static constexpr const char* username = "username";
    static constexpr const char* gold = "gold";
    static constexpr const char* collectedGold = "collectedGold";
    static constexpr const char* highScore = "highScore";
    static constexpr const char* installID = "installID";
    static constexpr const char* volumeMusic = "volumeMusic";
    static constexpr const char* volumeSounds = "volumeSounds";
    static constexpr const char* totalTimePlayed = "totalTimePlayed";
    static constexpr const char* gamesSinceAd = "gamesSinceAd";
    static constexpr const char* gamesSinceVideo = "gamesSinceVideo";
    static constexpr const char* hasRatedGame = "hasRatedGame";
    static constexpr const char* gamesSinceRateMeShowed = "gamesSinceRateMeShowed";
    static constexpr const char* tutorialShown = "tutorialShown";
    static constexpr const char* spinNumber = "spinNumber";
    static constexpr const char* selectedRobot = "selectedRobot";
    static constexpr const char* pendingNotification = "pendingNotification";
    static constexpr const char* TotalScore = "TotalScore";
    static constexpr const char* NumSessions = "NumSessions";
    static constexpr const char* deviceToken = "deviceToken";
    static constexpr const char* gamesSincePushAsked = "gamesSincePushAsked";
    static constexpr const char* pushApproved = "pushApproved";
    static constexpr const char* LifeTime = "LifeTime";
    static constexpr const char* NumberOfLives = "NumberOfLives";
    static constexpr const char* lastSpin = "lastSpin";
    static constexpr const char* powerpill = "powerpill";
    static constexpr const char* scubapill = "scubapill";
    static constexpr const char* shieldpill = "shieldpill";
    static constexpr const char* keypill = "keypill";
    static constexpr const char* parseToken = "parseToken";
    static constexpr const char* tutorialStage = "tutorialStage";
    static constexpr const char* lastSpinTime = "lastSpinTime";
    static constexpr const char* enemiesDefeated = "enemiesDefeated";
    static constexpr const char* noAdsBought = "noAdsBought";
    static constexpr const char* gamesSinceOffer = "gamesSinceOffer";
    static constexpr const char* facebookId = "facebookId";
    // A prefix: the stored key is "levelcompleted" followed by the level id.
    static constexpr const char* levelcompleted = "levelcompleted";

    // Every field above, in this order.
    static constexpr std::array<const char*, 36> all = {
        username, gold, collectedGold, highScore, installID, volumeMusic, volumeSounds,
        totalTimePlayed, gamesSinceAd, gamesSinceVideo, hasRatedGame, gamesSinceRateMeShowed,
        tutorialShown, spinNumber, selectedRobot, pendingNotification, TotalScore, NumSessions,
        deviceToken, gamesSincePushAsked, pushApproved, LifeTime, NumberOfLives, lastSpin,
        powerpill, scubapill, shieldpill, keypill, parseToken, tutorialStage, lastSpinTime,
        enemiesDefeated, noAdsBought, gamesSinceOffer, facebookId, levelcompleted};
  };

  static constexpr const char* kFileName = "localStorage.db";
  // What the moved-aside copy of an unusable file is called (then "-2", ...).
  static constexpr const char* kDamagedSuffix = ".corrupt";
  // How long an operation waits for another program's lock, in ms. The
  // frame waits too, so this stays short.
  static constexpr int kLockWaitMs = 2000;

  // What `lookup` found under a key.
  struct Found {
    enum class State {
      Value,       // a value: `value` holds it
      Absent,      // nothing stored (never stored, or stored as nothing)
      Unreadable,  // a row whose text is not JSON: left on disk as it is
      Failed,      // the file could not be read (locked, not reachable)
    };
    State state = State::Absent;
    std::optional<engine::Json> value;
    // Only Absent lets a caller store its default in the key's place.
    bool absent() const { return state == State::Absent; }
  };

  // `directory` empty: the documents folder (engine::paths::documentsDir()),
  // looked up at every open so that a moved documents folder is followed.
  // `options` are for tests that need a read-only or impatient database;
  // the store always adds its file mode and keeps the log across closes.
  explicit LocalStorage(std::string directory = {}, engine::storage::OpenOptions options = defaultOptions());
  static engine::storage::OpenOptions defaultOptions();
  LocalStorage(const LocalStorage&) = delete;
  LocalStorage& operator=(const LocalStorage&) = delete;

  // Opens the file (creating it when absent, moving an unusable one aside)
  // and creates table `json` when it does not exist. False when that fails;
  // the store then stays closed.
  bool open();
  void close();
  // True only between open() and close(), that is inside one operation.
  bool isOpen() const;

  // The value under `key`, or nothing: for a key never stored, a stored
  // JSON null, a text that is not JSON, or a database that cannot be read.
  // A stored false reads back as false, not as nothing. Callers that store
  // a default when nothing is there use `lookup` instead.
  std::optional<engine::Json> read(std::string_view key);
  Found lookup(std::string_view key);
  // Stores `value` under `key`, replacing what was there. Returns 0 on
  // success, else the SQLite result code (callers may ignore it).
  int write(std::string_view key, const engine::Json& value);
  // Removes the row of `key` (a missing key is no error). Returns the code
  // like write. Named so because `delete` is taken by C++.
  int deleteKey(std::string_view key);

  // The database file this store uses.
  std::string databasePath() const;

  // The two halves of the on-disk form, exposed for the tests of the format.
  static std::string encode(const engine::Json& value);
  static std::optional<engine::Json> decode(const std::string& stored);

 private:
  enum class Opened { Yes, NoFile, Failed };
  Opened openForUse();
  bool prepareFile();
  bool moveAside(const std::string& path, std::string why);
  void noteFailure(int code);

  std::string directory_;
  engine::storage::OpenOptions options_;
  engine::storage::Database db_;
  int openFailure_ = engine::storage::kOk;  // why the last open() failed
  bool noFile_ = false;      // the last open found no file and could make none
  bool fileChecked_ = false; // mode and journal set up for the current file
  bool saidUnwritable_ = false;
  bool saidBusy_ = false;
  bool unusable_ = false;    // damaged and could not be moved aside
};

// A stored whole number held to [lo, hi]: a fraction rounds to the nearest
// whole number, a number outside the range is held to its nearer end (never
// cast out of range). Nothing when `value` is not a finite number.
std::optional<int> storedInt(const engine::Json& value, int lo, int hi);

// A stored counter of the cadences ("gamesSinceAd", "gamesSinceOffer",
// ...): a whole number from 0, held at a billion; a fraction is dropped.
// Nothing when nothing usable is stored (absent, not a number, unreadable).
inline constexpr int kStoredCounterMax = 1'000'000'000;
std::optional<int> readCounter(LocalStorage& store, std::string_view key);

// The program's one store, created on first use. The game's modules reach
// it by loading it; code here calls localStorage().
LocalStorage& localStorage();
// Replaces the program's store with a fresh one using `directory` (empty:
// the documents folder). Tests call it so that nothing of one test's store
// survives into the next; it must not be called while a reference returned
// by localStorage() is in use.
void resetLocalStorage(std::string directory = {},
                       engine::storage::OpenOptions options = LocalStorage::defaultOptions());

}  // namespace game
