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
// returns; other programs (backup and sync tools) rely on no handle staying
// open between calls. A call may read and write many keys in that one open:
// `lookupMany`, and `transaction`, whose writes land all together or not at
// all. Preparing the file (its mode, its journal, the table) is done once
// per program, not per call.
//
// Nothing throws, and a value that cannot be read is never taken for one
// that is absent (`lookup` tells them apart), so no caller stores its
// default over the player's real progress:
// - Another program holding the file: the first call waits up to
//   kLockWaitMs for the lock, then fails (a read reports Failed). While the
//   file stays held, later calls give up at once instead of freezing the
//   window once more each; the next scene change (`sceneChanging`) lets one
//   call wait again.
// - A row whose text is not JSON is left as it is (Unreadable).
// - A file SQLite cannot use (not a database, malformed) is moved aside as
//   "localStorage.db.corrupt" (then "-2", "-3", ...) and a fresh store is
//   started; both paths are said once on stderr.
// - A file or folder that cannot be written: the save is opened for
//   reading only, so the player's progress is still shown and played;
//   nothing is written, and that is said once.
// - A folder where the file cannot be made: said once, with the path, that
//   progress will not be saved; reads then find nothing stored.
// Those lines are notices (engine::log::notice), not debug logging: they
// reach stderr whatever the debug switch says. Each of those troubles (and
// any write that fails for another reason than a held file) also makes
// `takeTroubleNotice` answer once, so the player can be told on screen.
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
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // frame waits too, so this stays short, and it is waited once per scene
  // change at most.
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

  // Reads and writes inside one open of the file and one transaction (see
  // `transaction`). A Batch exists only inside the body it is handed to.
  class Batch {
   public:
    Found lookup(std::string_view key);
    // Failures are gathered: the first one undoes the whole transaction.
    void write(std::string_view key, const engine::Json& value);
    void deleteKey(std::string_view key);
    // kOk while every statement so far has run.
    int failure() const { return failure_; }
    // False where writes are refused (a save that takes no writes, a file
    // out of reach): a body that only may write can skip them.
    bool writable() const { return mode_ == Mode::Open && writable_; }

   private:
    friend class LocalStorage;
    enum class Mode { Open, NothingStored, Unreachable };
    Batch(LocalStorage& store, Mode mode, bool writable, int failure);
    int fail(int code);

    LocalStorage& store_;
    Mode mode_;
    bool writable_;
    int failure_;
    engine::storage::Statement select_, insert_, remove_;  // prepared on first use
  };
  enum class Access { Read, Write };
  // Runs `body` with one open of the file, inside one transaction; returns
  // kOk once everything `body` wrote is in the file, else the failing code,
  // and then none of it is. When the file cannot be reached the body still
  // runs: its lookups report Failed (Absent where no file could ever be
  // made) and its writes fail. The body may run twice (a damaged file is
  // moved aside and the body runs again on a fresh one), so it must only
  // compute from what it reads.
  int transaction(Access access, const std::function<void(Batch&)>& body);
  // lookup() of every key, in one open; the answers in the keys' order.
  std::vector<Found> lookupMany(std::span<const std::string> keys);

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

  // A scene change is under way: the next call may wait for a held file
  // once more (see the top of this file).
  void sceneChanging() { held_ = false; }
  // False while a held file is given up on at once.
  bool waitsForLock() const { return !held_; }
  // True once the save was found to take no writes; it is read only.
  bool readOnly() const { return readOnly_; }
  // True once per store, after the first trouble that keeps progress from
  // being saved (see the top of this file); false before and after.
  bool takeTroubleNotice();
  // How often the file was opened so far.
  std::size_t opens() const { return opens_; }
  // Tests only: runs before every write statement with its key; a code
  // other than kOk fails that statement with it.
  using WriteFault = std::function<int(std::string_view key)>;
  void setWriteFault(WriteFault fault) { writeFault_ = std::move(fault); }

  // The two halves of the on-disk form, exposed for the tests of the format.
  static std::string encode(const engine::Json& value);
  static std::optional<engine::Json> decode(const std::string& stored);

 private:
  enum class Opened { Yes, NoFile, Failed };
  Opened openForUse();
  int prepareFile();
  bool moveAside(const std::string& path, std::string why);
  void becomeReadOnly(std::string_view why);
  void noteFailure(int code, bool writing);
  void noteTrouble() { troubled_ = true; }

  std::string directory_;
  engine::storage::OpenOptions options_;
  engine::storage::Database db_;
  int openFailure_ = engine::storage::kOk;  // why the last open() failed
  bool noFile_ = false;      // the last open found no file and could make none
  bool modeChecked_ = false; // the file's mode narrowed, its journal set to WAL
  bool tableReady_ = false;  // table `json` known to exist
  bool held_ = false;        // the last call found the file held: do not wait
  bool readOnly_ = false;    // the save takes no writes: opened for reading
  bool immutable_ = false;   // ... and even reading must not make journal files
  bool readChecked_ = false; // a read-only file was found readable
  bool saidUnwritable_ = false;
  bool saidBusy_ = false;
  bool saidReadOnly_ = false;
  bool unusable_ = false;    // damaged and could not be moved aside
  bool troubled_ = false;    // something keeps progress from being saved
  bool troubleTold_ = false;
  std::size_t opens_ = 0;
  WriteFault writeFault_;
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
// The same for a cell already looked up.
std::optional<int> counterIn(const LocalStorage::Found& found);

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
