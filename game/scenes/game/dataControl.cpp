#include "scenes/game/dataControl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/clock.h"
#include "engine/base/service.h"
#include "scripts/localStorage.h"
#include "scripts/pushController.h"

namespace game {

namespace {
using Keys = LocalStorage::Keys;
using progress::Found;
}  // namespace

DataControl::DataControl() {
  const std::vector<std::string> keys = {Keys::selectedRobot, Keys::enemiesDefeated};
  const std::vector<Found> found = localStorage().lookupMany(keys);
  robot_.readAtStart(found[0]);
  totals_.readAtStart(found[1]);
  enemiesDefeated = totals_.enemies();
}

// --- saving ---------------------------------------------------------------------

DataControl::Batch::Batch(DataControl& store) : store_(store) { store_.saving_.openBatch(); }

DataControl::Batch::~Batch() {
  if (auto seen = store_.saving_.closeBatch()) store_.learn(*seen);
}

void DataControl::Batch::write(std::string key, engine::Json value) {
  store_.change(progress::writeOf(std::move(key), std::move(value)));
}

void DataControl::change(Change c) {
  if (!c) return;
  if (auto seen = saving_.save(std::move(c))) learn(*seen);
}

void DataControl::savePending() {
  if (auto seen = saving_.savePending()) learn(*seen);
}

void DataControl::sceneChanging() {
  localStorage().sceneChanging();
  savePending();
}

void DataControl::learn(const Seen& seen) {
  // Every change waiting was in this transaction: what the parts touched
  // hold now is what the file holds.
  wallet_.learn(seen);
  pills_.learn(seen);
  totals_.learn(seen);
  lives_.learn(seen);
  levels_.learn(seen);
  enemiesDefeated = totals_.enemies();
  refreshWallet();
}

void DataControl::refreshWallet() {
  totalCoins = wallet_.shownCoins();
  collectedCoins = wallet_.shownPickups();
}

std::int64_t DataControl::nowSeconds() const {
  // The program always has a clock; module tests of the store may run
  // without a platform, and then time stands at 0.
  const engine::Clock* clock = engine::Service<engine::Clock>::find();
  return clock ? clock->wallSeconds() : 0;
}

// --- the run ----------------------------------------------------------------------

void DataControl::clearRunContext() {
  levelId = 0;
  levelSettings.reset();
  levelData.reset();
}

void DataControl::resetDataControl(const engine::Ref<engine::Group>& view) {
  score = 0;
  timeTaken = 0;
  displayGroup = view;
  lastFloor = 0;
  // Nuts and bolts only in memory are dropped (a run left from the pause
  // dialog keeps none).
  wallet_.dropRun();
  achievements_.forgetCached();

  // One transaction: what waits is saved first, then everything the parts
  // hold is read, and absent counts get their 0.
  progress::Wallet::Cells wallet;
  progress::Pills::Cells pills;
  progress::Totals::Cells totals;
  progress::Lives::Cells lives;
  progress::RobotChoice::Cells robot;
  progress::Offers::Cells offers;
  progress::Levels::Cells levels;
  Found stage;
  const progress::Saving::Reading r = saving_.readAll([&](LocalStorageBatch& b) {
    wallet = wallet_.lookUp(b);
    pills = pills_.lookUp(b);
    totals = totals_.lookUp(b);
    stage = tutorial_.lookUp(b);
    robot = robot_.lookUp(b);
    lives = lives_.lookUp(b);
    offers = offers_.lookUp(b);
    levels = levels_.lookUp(b);
    if (!b.writable()) return;
    wallet_.writeAbsent(b, wallet);
    pills_.writeAbsent(b, pills);
    totals_.writeAbsent(b, totals);
    lives_.writeAbsent(b, lives);
  });
  // With the file held nothing was read: everything known stays as it was.
  // In a save that takes no writes the reads still hold, and what waits
  // goes on waiting (and showing).
  if (r.readsHold && r.flushed) learn(r.seen);
  if (r.readsHold) {
    wallet_.take(wallet, r.flushed);
    pills_.take(pills, r.flushed);
    totals_.take(totals, r.flushed);
    robot_.take(robot);
    lives_.take(lives);
    offers_.take(offers);
    levels_.take(levels);
  }
  tutorial_.take(r.readsHold, stage, tutorialStage);
  highScore = totals_.highScore();
  totalTimePlayed = totals_.playTime();
  TotalScore = totals_.score();
  enemiesDefeated = totals_.enemies();
  refreshWallet();
}

void DataControl::update(double /*dy*/, double dt) {
  timeTaken += dt / 1000.0;
  change(tutorial_.step(tutorialStage, timeTaken, links_.underHole));
  if (links_.getCurrentFloor) {
    const int floor = links_.getCurrentFloor();
    if (floor > lastFloor && links_.jumpedThrough) links_.jumpedThrough(floor);
    lastFloor = floor;
  }
  // A yes/no mark: at most one bolt per frame, however many were touched.
  if (links_.takeCoinCollected && links_.takeCoinCollected()) coinCollected();
}

void DataControl::saveWalletAndPickups() {
  Batch together(*this);
  for (Change& c : wallet_.endRun()) change(std::move(c));
  refreshWallet();
}

void DataControl::playerWon(int wonLevelId) {
  {
    Batch together(*this);
    setLevelCompleted(wonLevelId);
    saveWalletAndPickups();
    increaseLives(1);
    change(levels_.keepBest(wonLevelId, score));
  }
  // Every win uploads the best, changed or not: a lost upload is mended by
  // the next win of the level.
  if (const std::optional<double> best = levels_.bestKept(wonLevelId)) levels_.uploadBest(wonLevelId, *best);
  lastScore = score;
}

void DataControl::playerDied() {
  saveWalletAndPickups();
  lastScore = score;
}

void DataControl::endLevel() {
  {
    Batch together(*this);
    change(totals_.addPlayTime(timeTaken));
    change(totals_.addScore(score));
  }
  TotalScore = totals_.score();
  timeTaken = 0;
  // Start-up installs the push controller; a run without start-up (tests)
  // registers nothing.
  if (PushController* push = engine::Service<PushController>::find()) push->tryRegister();
}

// --- wallet -------------------------------------------------------------------

void DataControl::coinCollected() {
  wallet_.collectBolt(multiplier);
  refreshWallet();
}

void DataControl::coinPrizeCollected(int n) {
  change(wallet_.credit(n));
  refreshWallet();
}

void DataControl::buyCoins(int amount) { coinPrizeCollected(amount); }

void DataControl::videoCoinCollected() { coinPrizeCollected(kVideoReward); }

void DataControl::spendCoins(int n) {
  change(wallet_.credit(-static_cast<double>(n)));
  refreshWallet();
}

void DataControl::hideCoins(int n) {
  wallet_.hide(n);
  refreshWallet();
}

void DataControl::showHiddenCoins() {
  wallet_.showHidden();
  refreshWallet();
}

void DataControl::coinMultiplierCollected(int m) { multiplier = m; }

// --- level results ------------------------------------------------------------

bool DataControl::isLevelCompleted(int id) { return levels_.isCompleted(id); }

void DataControl::setLevelCompleted(int id) { change(levels_.setCompleted(id)); }

std::optional<double> DataControl::getLevelHighscore(int id) { return levels_.best(id); }

void DataControl::setLevelHighscore(int id, double seconds) { change(levels_.setBest(id, seconds)); }

void DataControl::getHighScores(int id, HighScoresCallback callback, engine::LifetimeToken owner) {
  levels_.fetchList(id, std::move(callback), std::move(owner));
}

// --- lives --------------------------------------------------------------------

void DataControl::increaseLives(int n) {
  const std::int64_t now = nowSeconds();
  change(lives_.change(n, now));
  lives_.remind(now);
}

void DataControl::setLifeTime(double wallSeconds) { change(lives_.setClock(wallSeconds)); }

// --- pills, robot, tally --------------------------------------------------------

void DataControl::incrementPowerPill(int n) { change(pills_.add(progress::Pill::Power, n)); }
void DataControl::incrementShieldPill(int n) { change(pills_.add(progress::Pill::Shield, n)); }
void DataControl::incrementScubaPill(int n) { change(pills_.add(progress::Pill::Scuba, n)); }
void DataControl::incrementKeyPill(int n) { change(pills_.add(progress::Pill::Key, n)); }

void DataControl::setSelectedRobot(int n) { change(robot_.select(n)); }

void DataControl::grantRobot(int n) {
  if (!progress::isRobot(n)) return;
  Batch together(*this);
  if (n != progress::kMinRobot) together.write(robotOwnedKey(n), true);  // robot 1 is always owned
  setSelectedRobot(n);
}

void DataControl::addEnemyDefeated() {
  change(totals_.addEnemy());
  enemiesDefeated = totals_.enemies();
}

// --- spin, offers, no-ads -------------------------------------------------------

void DataControl::updateSpinTime() { change(offers_.spun(nowSeconds())); }

void DataControl::recordSpin(int prizeNuts) {
  Batch together(*this);
  updateSpinTime();
  if (prizeNuts > 0) {
    coinPrizeCollected(prizeNuts);
    hideCoins(prizeNuts);
  }
}

std::int64_t DataControl::getSpinTime() {
  if (const std::optional<std::int64_t> t = offers_.spinTime()) return *t;
  return nowSeconds();
}

bool DataControl::isOfferShown(std::string_view code) { return offers_.isShown(code); }

void DataControl::offerShown(std::string_view code) { change(offers_.markShown(code)); }

void DataControl::noAdsPurchased() { change(offers_.grantNoAds()); }

bool DataControl::isNoAdsPurchased() { return offers_.isNoAds(); }

// --- tutorial -----------------------------------------------------------------

void DataControl::wentLeft() { progress::Tutorial::wentLeft(tutorialStage, timeTaken); }
void DataControl::wentRight() { progress::Tutorial::wentRight(tutorialStage, timeTaken); }
void DataControl::jumped() { progress::Tutorial::jumped(tutorialStage, timeTaken); }
void DataControl::powerpillCollected() { progress::Tutorial::powerpillCollected(tutorialStage); }

// --- achievement flags ----------------------------------------------------------

void DataControl::unlockAchievement(const std::string& id) { change(achievements_.unlock(id)); }

bool DataControl::isAchievementUnlocked(const std::string& id) { return achievements_.isUnlocked(id); }

void DataControl::claimAchievement(const std::string& id) { change(achievements_.claim(id)); }

bool DataControl::isAchievementClaimed(const std::string& id) { return achievements_.isClaimed(id); }

void DataControl::preloadAchievements(const std::vector<std::string>& ids) { achievements_.preload(ids); }

// --- the program's store --------------------------------------------------------

namespace {
struct StoreSlot {
  std::unique_ptr<DataControl> store;
  bool stale = false;  // a fresh store is due at the next use
};
StoreSlot& storeSlot() {
  static StoreSlot slot;
  return slot;
}
}  // namespace

DataControl& dataControl() {
  StoreSlot& slot = storeSlot();
  if (!slot.store) {
    slot.store = std::make_unique<DataControl>();
  } else if (slot.stale) {
    // In place: modules linked to the store (the input, the robot) keep a
    // valid link, as they do in the program, where the store never goes.
    *slot.store = DataControl();
  }
  slot.stale = false;
  return *slot.store;
}

void resetDataControlModule() { storeSlot().stale = true; }

}  // namespace game
