// dataControl: the progress store - the one in-memory model of the player's
// wallet and progress, and the state of the run being played.
//
// One object for the program's lifetime (`dataControl()`); scene changes do
// not rebuild it. Changes are written through to the key/value store
// (localStorage) as they happen, except the nuts and the lifetime bolt count
// gained during a run, which stay in memory until the run ends won or lost.
//
// This is the run's share of the store: the run context, the reset, the
// per-frame work, the level clock, results, level completion and best times,
// the wallet's run side, pill stocks, lives, the selected robot and the enemy
// tally. Not here yet: the lives-full notification, the best-time upload and
// download, the tutorial stages (the tutorial never pauses anything), the
// achievement flags, offers, spins and no-ads.
//
// The store reaches the floor stack and the robot through `RunLinks`, which
// the game scene fills in when it sets a run up; without links the
// per-frame update only counts time.
//
// Depends on localStorage, the level record and the placement table. Main
// thread only.
#pragma once

#include <functional>
#include <optional>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/map/level_placements.h"

namespace game {

class DataControl {
 public:
  // What the per-frame update asks of the run (all optional).
  struct RunLinks {
    // The floor stack's getCurrentFloor(): the floor the robot is above.
    std::function<int()> getCurrentFloor;
    // The floor stack's jumpedThrough(n): floor n's landing floor goes solid.
    std::function<void(int floorNumber)> jumpedThrough;
    // Reads the robot's `coinCollected` flag and clears it; true when a bolt
    // was touched since the last update.
    std::function<bool()> takeCoinCollected;
  };

  DataControl();

  // --- Run context, set by the game scene each time it is built. ---
  int levelId = 0;
  std::optional<LevelSettings> levelSettings;
  std::optional<LevelPlacement> levelData;
  // The view handed to the last resetDataControl (the run's picture).
  engine::Ref<engine::Group> displayGroup;
  // Forgets levelId, levelSettings and levelData (a fresh game scene).
  void clearRunContext();
  void setRunLinks(RunLinks links) { links_ = std::move(links); }
  void clearRunLinks() { links_ = {}; }

  // --- Run state. Times in seconds. ---
  double score = 0;      // the level clock of the current run
  double lastScore = 0;  // the level clock at the end of the last run
  double timeTaken = 0;  // counted by update since the last tutorial step or run end
  int lastFloor = 0;
  double TotalScore = 0;
  double totalTimePlayed = 0;
  double highScore = 0;
  int tutorialStage = 0;

  // --- Wallet and tallies. ---
  int totalCoins = 0;      // nuts in the wallet
  int collectedCoins = 0;  // lifetime nuts picked up, multiplier included
  int multiplier = 1;      // 1, 2, 3 or 5; never stored
  int enemiesDefeated = 0; // lifetime enemies destroyed
  static constexpr int livesCost = 40;

  // The store's reset at the start of a run (and when the map is built):
  // reloads the wallet, pills and totals, clears the run counters.
  void resetDataControl(const engine::Ref<engine::Group>& view);
  // Once a running frame; dt in ms, dy unused.
  void update(double dy, double dt);
  void setLevelTime(double seconds) { score = seconds; }

  // Run results: each called once per run by the game scene.
  void playerWon(int wonLevelId);
  void playerDied();
  // Once per finished run, by the level end overlay.
  void endLevel();

  // One gold bolt: `multiplier` nuts, in memory until the run ends.
  void coinCollected();
  void coinPrizeCollected(int n);
  void spendCoins(int n);
  void coinMultiplierCollected(int m) { multiplier = m; }

  // Level results. A best time is in seconds, floored to hundredths.
  bool isLevelCompleted(int id);
  bool isLevelUnlocked(int id) { return isLevelCompleted(id - 1); }
  void setLevelCompleted(int id);
  std::optional<double> getLevelHighscore(int id);
  void setLevelHighscore(int id, double seconds);

  // Lives 0 to 5.
  int getNumberOfLives();
  void increaseLives(int n);
  // The wall-clock second at which the current life period began (stored
  // under LifeTime); nothing when never set or not a number.
  std::optional<double> getLifeTime();
  void setLifeTime(double wallSeconds);

  // Pill stocks; increments are saved at once.
  int getPowerPill() const { return powerpill_; }
  int getShieldPill() const { return shieldpill_; }
  int getScubaPill() const { return scubapill_; }
  int getKeyPill() const { return keypill_; }
  void incrementPowerPill(int n);
  void incrementShieldPill(int n);
  void incrementScubaPill(int n);
  void incrementKeyPill(int n);

  int getSelectedRobot() const { return selectedRobot_; }
  void setSelectedRobot(int n);

  // Lifetime enemy tally (+1, saved).
  void addEnemyDefeated();

  // Tutorial: the stages are not built yet, so nothing is ever held back.
  bool isTutPaused() const { return false; }
  bool isTutInputPaused() const { return false; }
  // Reports from the input and the robot that advance the tutorial.
  void wentLeft() {}
  void wentRight() {}
  void jumped() {}
  void powerpillCollected() {}

 private:
  void incrementPill(const char* key, int& stock, int n);
  RunLinks links_;
  int powerpill_ = 0, shieldpill_ = 0, scubapill_ = 0, keypill_ = 0;
  int selectedRobot_ = 1;
  std::optional<int> numberOfLives_;
  std::optional<std::optional<double>> lifeTime_;  // outer: read yet
};

// The program's store, created on first use.
DataControl& dataControl();
// Drops the store so that the next dataControl() builds a fresh one (tests;
// not while a reference is in use).
void resetDataControlModule();

}  // namespace game
