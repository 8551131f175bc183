// dataControl: the progress store - the one in-memory model of the player's
// wallet and progress, and the state of the run being played.
//
// One object for the program's lifetime (`dataControl()`); scene changes do
// not rebuild it. Changes are written through to the key/value store
// (localStorage) as they happen, except the nuts and the lifetime bolt count
// gained during a run, which stay in memory until the run ends won or lost.
//
// This class is the store's face: the operations and fields every screen
// and run controller uses. Inside, each concern is a part that holds its own
// state and store keys, in a file pair beside this one:
//   dataControl_saving        how changes reach the file, what waits, batches
//   dataControl_wallet        nuts: stored, of the run, hidden for a show
//   dataControl_lives         lives, the regeneration clock, the lives-full note
//   dataControl_pills         the four pill stocks
//   dataControl_levels        completion and best times, uploads and lists
//   dataControl_totals        lifetime tallies (enemies, clocks, play time)
//   dataControl_tutorial      the first-play tutorial's stage machine
//   dataControl_achievements  the achievement flags
//   dataControl_robot         the selected robot
//   dataControl_offers        offers shown, no-ads, the daily spin's time
// The face holds the run itself (its context, clock, counters and links),
// does what crosses parts (the reset's one transaction, a run's end), hands
// every part's change to the saving part and what a save left in the file
// back to the parts, and copies what the screens read onto its fields.
//
// Stored values are outside input (another program, an older version, a
// damaged file): counts are held to their range and additions saturate; a
// value of the wrong kind is not used and is left as it is until a change
// replaces it. A default is written only for a key that is really absent.
//
// A value that could not be read (another program holding the file) is
// unknown, never its default: what the screens see of it is the last value
// known plus the changes since. Every change is saved as a change, applied
// inside one store transaction to what the file holds at that moment (read,
// add, write), so nothing is ever written from a default. A change that
// cannot reach the file is kept and applied, in order, before the next one
// that can (at the latest at the next reset or scene change). Changes made
// together inside one `Batch` (a run's end, a purchase, a grant, a claim)
// land in the file all together or not at all.
//
// The store reaches the floor stack and the robot through `RunLinks`, which
// the game scene fills in when it sets a run up; without links the
// per-frame update counts time and steps the tutorial as if the robot were
// never under a hole. The platform (wall clock, local notifications, text
// table) is looked up among the installed services at the moment of use; without it no
// notification is scheduled and the clock reads 0. The backend is the
// program's client (parse()); its replies come through parse's pump.
//
// Depends on its parts, localStorage, parse, pushController, the level
// record and the placement table, main (app, texts). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/lifetime.h"
#include "engine/device/notifications.h"
#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "scenes/game/dataControl_achievements.h"
#include "scenes/game/dataControl_levels.h"
#include "scenes/game/dataControl_lives.h"
#include "scenes/game/dataControl_offers.h"
#include "scenes/game/dataControl_pills.h"
#include "scenes/game/dataControl_robot.h"
#include "scenes/game/dataControl_saving.h"
#include "scenes/game/dataControl_totals.h"
#include "scenes/game/dataControl_tutorial.h"
#include "scenes/game/dataControl_wallet.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/map/level_placements.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"  // LeaderboardEntry

namespace game {

class DataControl {
 public:
  // Gathers the store's changes made while it lives (and those of any Batch
  // made inside it) and saves them together when the outermost one goes:
  // all of them reach the file, or none does and all of them wait. Keys the
  // store has no operation for (robot ownership) are written through
  // `write`, inside the same transaction. Main thread; not movable.
  class Batch {
   public:
    explicit Batch(DataControl& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    void write(std::string key, engine::Json value);

   private:
    DataControl& store_;
  };

  // What the per-frame update asks of the run (all optional).
  struct RunLinks {
    // The floor stack's getCurrentFloor(): the floor the robot is above.
    std::function<int()> getCurrentFloor;
    // The floor stack's jumpedThrough(n): floor n's landing floor goes solid.
    std::function<void(int floorNumber)> jumpedThrough;
    // Reads the robot's `coinCollected` flag and clears it; true when a bolt
    // was touched since the last update.
    std::function<bool()> takeCoinCollected;
    // The floor stack's underHole(): the robot stands under the hole above.
    std::function<bool()> underHole;
  };

  // Receives a level's online best-time list, fastest first (possibly
  // empty). Called at most once per request, on the main thread.
  using HighScoresCallback = progress::HighScoresCallback;

  static constexpr int kMaxLives = progress::kMaxLives;
  static constexpr int livesCost = 40;  // nuts for a full refill of lives
  static constexpr int kVideoReward = 20;  // nuts for a watched video

  // Reads `selectedRobot` (absent: 1, written) and `enemiesDefeated`.
  DataControl();

  // --- Run context, set by the game scene each time it is built. ---------
  int levelId = 0;
  std::optional<LevelSettings> levelSettings;
  std::optional<LevelPlacement> levelData;
  // The view handed to the last resetDataControl (the run's picture).
  engine::Ref<engine::Group> displayGroup;
  // Forgets levelId, levelSettings and levelData (a fresh game scene).
  void clearRunContext();
  void setRunLinks(RunLinks links) { links_ = std::move(links); }
  void clearRunLinks() { links_ = {}; }

  // --- Run state. Times in seconds. ---------------------------------------
  double score = 0;      // the level clock of the current run
  double lastScore = 0;  // the level clock at the end of the last run
  // Counted by update since the last tutorial step or run end; also the
  // tutorial's step timer.
  double timeTaken = 0;
  int lastFloor = 0;
  double TotalScore = 0;       // sum of the level clocks of all ended runs
  double totalTimePlayed = 0;  // as loaded by the last reset
  double highScore = 0;        // as loaded by the last reset; nothing raises it

  // --- Wallet and tallies. -------------------------------------------------
  // totalCoins, collectedCoins and enemiesDefeated are copied from the parts
  // after every change the store makes or learns of; a value set here from
  // outside lasts until then.
  int totalCoins = 0;       // nuts in the wallet (may go below 0: spendCoins trusts its callers)
  int collectedCoins = 0;   // lifetime nuts picked up, multiplier included
  int multiplier = 1;       // 1, 2, 3 or 5; never stored
  int enemiesDefeated = 0;  // lifetime enemies destroyed

  // The store's reset at the start of a run and when the map is built:
  // reloads the wallet, pills, lifetime pickups, totals and tutorial stage,
  // writing 0 under each absent key (not the stage), and clears the run's
  // counters. Leaves lives, clocks, multiplier, robot, tally and lastScore.
  void resetDataControl(const engine::Ref<engine::Group>& view);
  // Once a frame while the game is not paused (also while the tutorial
  // freezes the world); dt in ms, dy unused.
  void update(double dy, double dt);
  void setLevelTime(double seconds) { score = seconds; }

  // Run results: one of the two per run, by the game scene. A win marks the
  // level, saves the wallet, gives a life back, keeps the best time and
  // uploads the best ("uploadHighscore"; the reply is not looked at).
  void playerWon(int wonLevelId);
  void playerDied();
  // Once per finished run, by the level end overlay after its achievement
  // check: adds the run to the totals and registers the device (push).
  void endLevel();

  // --- Wallet ------------------------------------------------------------
  // One gold bolt: `multiplier` nuts, in memory until the run ends.
  void coinCollected();
  // Credits n nuts and saves `gold` at once (prizes, rewards, packs).
  void coinPrizeCollected(int n);
  // n nuts already credited are kept out of `totalCoins` until
  // showHiddenCoins(): a prize is the player's from the moment it is known,
  // and shown in the wallet when its show says so.
  void hideCoins(int n);
  void showHiddenCoins();
  void buyCoins(int amount);
  void videoCoinCollected();
  // Takes n nuts and saves; does not test the balance (callers do).
  void spendCoins(int n);
  void coinMultiplierCollected(int m);

  // --- Level results. A best time is in seconds, in whole hundredths. -----
  // True for an id below 0, else the stored flag.
  bool isLevelCompleted(int id);
  bool isLevelUnlocked(int id) { return isLevelCompleted(id - 1); }
  void setLevelCompleted(int id);
  // Nothing when never won (or the stored time is not a positive number).
  std::optional<double> getLevelHighscore(int id);
  // Saves `seconds` truncated to hundredths; a time that is not a finite,
  // positive number is refused.
  void setLevelHighscore(int id, double seconds);
  // Fetches level id's online list ("downloadHighscore", or
  // "downloadHighscoreFB" while a social-network id is stored). `callback`
  // runs only for a status-200 reply that holds a well-formed list; any
  // other outcome calls nothing. A reply arriving once `owner` has gone is
  // dropped unseen.
  void getHighScores(int id, HighScoresCallback callback, engine::LifetimeToken owner = {});

  // --- Lives: 0 to 5. ------------------------------------------------------
  // Read from `NumberOfLives` on first use (absent: 5, written), then kept.
  int getNumberOfLives() { return lives_.count(); }
  // Re-reads the stored count, adds n (clamped to 0..5) and saves it;
  // replaces the pending lives-full notification (none at 5 lives); at
  // exactly 4 restarts the regeneration clock at the current wall second.
  void increaseLives(int n);
  // The regeneration clock's start (wall-clock seconds, stored under
  // LifeTime), or nothing when never set or not a number. Read from storage
  // while unknown, then kept.
  std::optional<double> getLifeTime() { return lives_.clockStart(); }
  // A time that is not finite is refused.
  void setLifeTime(double wallSeconds);
  // False while the clock's start could not be read (the file held): the
  // map then counts no lives back rather than count from no clock.
  bool isLifeTimeKnown() { return lives_.clockKnown(); }
  // The pending lives-full notification, if one was scheduled since start.
  engine::device::NotificationHandle liveNotification() const { return lives_.notification(); }

  // --- Pill stocks (never below 0); increments are saved at once. ---------
  int getPowerPill() const { return pills_.stock(progress::Pill::Power); }
  int getShieldPill() const { return pills_.stock(progress::Pill::Shield); }
  int getScubaPill() const { return pills_.stock(progress::Pill::Scuba); }
  int getKeyPill() const { return pills_.stock(progress::Pill::Key); }
  void incrementPowerPill(int n);
  void incrementShieldPill(int n);
  void incrementScubaPill(int n);
  void incrementKeyPill(int n);

  // --- Robot: 1 to 5. Ownership lives in `robotOwned_<N>`. ----------------
  int getSelectedRobot() const { return robot_.selected(); }
  // A number outside 1..5 is refused.
  void setSelectedRobot(int n);
  // Robot n owned (`robotOwned_<n>` = true) and selected, stored together:
  // a level's reward robot and the forge's grant.
  void grantRobot(int n);

  // --- Daily spin (wall seconds). ----------------------------------------
  // Saves the current wall second under `lastSpinTime`.
  void updateSpinTime();
  // A completed spin: its time and its nuts (0 for none) stored together.
  // The nuts stay out of `totalCoins` until showHiddenCoins() (the show).
  void recordSpin(int prizeNuts);
  // The last spin's second: remembered, else stored, else 0. While it
  // cannot be read it counts as now, so no spin is offered on a guess.
  std::int64_t getSpinTime();

  // --- Offers ("1" to "6") and no-ads. -------------------------------------
  bool isOfferShown(std::string_view code);
  void offerShown(std::string_view code);
  void noAdsPurchased();
  bool isNoAdsPurchased();

  // The wall-clock second the lives and spin times are counted in (the
  // platform's clock; 0 without one).
  std::int64_t nowSeconds() const;

  // Lifetime enemy tally (+1, saved), by the robot.
  void addEnemyDefeated();

  // --- First-play tutorial (stages in `tutorial`). ---------------------------
  int tutorialStage = tutorial::kWaitToSwipeLeft;
  // The world stops: stages 1, 32, 3, 5 and 22.
  bool isTutPaused() const { return progress::tutorialFreezesWorld(tutorialStage); }
  // Touches are dropped: stages 0, 31, 2, 5 and 22.
  bool isTutInputPaused() const { return progress::tutorialDropsTouches(tutorialStage); }
  // Reports from the input (after the turn or jump) and the robot (a power
  // pill activated); each moves only its own stage on.
  void wentLeft();
  void wentRight();
  void jumped();
  void powerpillCollected();

  // --- Achievement flags (the rules: scenes/game/achievements). ------------
  // Saves "Achievement_<id>_unlocked" once per program run and id and, while
  // the id is not claimed, "Achievement_unclaimed" = true.
  void unlockAchievement(const std::string& id);
  bool isAchievementUnlocked(const std::string& id);
  // Records the claim ("Achievement_<id>_claimed", "Achievement_unclaimed"
  // = false) unless already recorded; credits nothing.
  void claimAchievement(const std::string& id);
  bool isAchievementClaimed(const std::string& id);
  // Reads the flags of these achievements in one go, for a screen about to
  // ask for all of them.
  void preloadAchievements(const std::vector<std::string>& ids);

  // Saves the changes still waiting for the file, if it can be reached now
  // (a scene change, the program's end).
  void savePending();
  // A scene change begins: a held file may be waited for once more, and
  // what waits is saved if it can be.
  void sceneChanging();
  // Changes made that have not reached the file yet.
  std::size_t pendingChanges() const { return saving_.pendingChanges(); }

  // One stored count (dataControl_saving).
  using Counter = progress::Counter;

 private:
  using Change = progress::Change;
  using Seen = progress::Seen;

  // Hands `c` to the saving part (nothing for an empty one), and what the
  // save left in the file to the parts.
  void change(Change c);
  // What a committed transaction left under the keys it touched.
  void learn(const Seen& seen);
  void refreshWallet();
  void saveWalletAndPickups();

  RunLinks links_;
  progress::Saving saving_;
  progress::Wallet wallet_;
  progress::Lives lives_;
  progress::Pills pills_;
  progress::Levels levels_;
  progress::Totals totals_;
  progress::Tutorial tutorial_;
  progress::AchievementFlags achievements_;
  progress::RobotChoice robot_;
  progress::Offers offers_;
};

// The program's store, created on first use.
DataControl& dataControl();
// Makes the next dataControl() find a fresh store, built from what is
// stored then, in the same place (tests; the program's store is never
// replaced). References and links to the store stay valid.
void resetDataControlModule();

// The storage keys built from a prefix (levelCompletedKey, levelHighscoreKey,
// offerShownKey, robotOwnedKey, achievementUnlockedKey,
// achievementClaimedKey) and livesFullDelaySeconds are declared with their
// parts.

}  // namespace game
