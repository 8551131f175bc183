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
// returns. Nothing throws: a database that is missing, locked, read-only or
// not a database makes `read` give nothing and `write`/`deleteKey` return a
// non-zero code; the game goes on and the file is left as it is (a damaged
// file is never deleted, so the player's progress can still be rescued).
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

  // `directory` empty: the documents folder (engine::paths::documentsDir()),
  // looked up at every open so that a moved documents folder is followed.
  // `options` are for tests that need a read-only or impatient database.
  explicit LocalStorage(std::string directory = {}, engine::storage::OpenOptions options = {});
  LocalStorage(const LocalStorage&) = delete;
  LocalStorage& operator=(const LocalStorage&) = delete;

  // Opens the file (creating it when absent) and creates table `json` when
  // it does not exist. False when either fails; the store then stays closed.
  bool open();
  void close();
  // True only between open() and close(), that is inside one operation.
  bool isOpen() const;

  // The value under `key`, or nothing: for a key never stored, a stored
  // JSON null, a text that is not JSON, or a database that cannot be read.
  // A stored false reads back as false, not as nothing.
  std::optional<engine::Json> read(std::string_view key);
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
  std::string directory_;
  engine::storage::OpenOptions options_;
  engine::storage::Database db_;
  int openFailure_ = engine::storage::kOk;  // why the last open() failed
};

// The program's one store, created on first use. The game's modules reach
// it by loading it; code here calls localStorage().
LocalStorage& localStorage();
// Replaces the program's store with a fresh one using `directory` (empty:
// the documents folder). Tests call it so that nothing of one test's store
// survives into the next; it must not be called while a reference returned
// by localStorage() is in use.
void resetLocalStorage(std::string directory = {});

}  // namespace game
