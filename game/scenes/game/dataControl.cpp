#include "scenes/game/dataControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/service.h"
#include "scripts/localStorage.h"
#include "scripts/pushController.h"

namespace game {

namespace {

using Keys = LocalStorage::Keys;
using engine::Json;

constexpr int kMinRobot = 1;
constexpr int kMaxRobot = 5;
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

constexpr const char* kOfferShownPrefix = "isOfferShown_";
constexpr const char* kRobotOwnedPrefix = "robotOwned_";
// The special offers' codes ("1" to "6").
constexpr int kFirstOffer = 1, kLastOffer = 6;
constexpr const char* kAchievementPrefix = "Achievement_";

using progress::Change;
using progress::countIn;
using progress::flagIn;
using progress::Found;
using progress::numberIn;
using progress::readable;
using progress::secondsIn;
using progress::Seen;
using progress::warnUnusable;
using progress::writeOf;

bool isTutorialStage(int stage) {
  switch (stage) {
    case tutorial::kWaitToSwipeLeft:
    case tutorial::kSwipeLeft:
    case tutorial::kWaitToSwipeRight:
    case tutorial::kSwipeRight:
    case tutorial::kRunToHole:
    case tutorial::kTap:
    case tutorial::kAfterJump:
    case tutorial::kTap2:
    case tutorial::kPlay:
    case tutorial::kPowerPill:
    case tutorial::kDone:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string robotOwnedKey(int robot) { return kRobotOwnedPrefix + std::to_string(robot); }
std::string offerShownKey(std::string_view code) {
  return std::string(kOfferShownPrefix) + std::string(code);
}
std::string achievementUnlockedKey(std::string_view id) {
  return std::string(kAchievementPrefix) + std::string(id) + "_unlocked";
}
std::string achievementClaimedKey(std::string_view id) {
  return std::string(kAchievementPrefix) + std::string(id) + "_claimed";
}

DataControl::DataControl() {
  const std::string robotKey = Keys::selectedRobot;
  const std::string enemiesKey = Keys::enemiesDefeated;
  const std::vector<std::string> keys = {robotKey, enemiesKey};
  const std::vector<Found> found = localStorage().lookupMany(keys);
  const Found& robot = found[0];
  // A stored robot that is not one of the five is refused and left as it is.
  robotKnown_ = readable(robot);
  if (robot.absent()) {
    localStorage().write(Keys::selectedRobot, kMinRobot);
  } else if (auto d = numberIn(robot); d && *d >= kMinRobot && *d <= kMaxRobot && *d == std::floor(*d)) {
    selectedRobot_ = static_cast<int>(*d);
  } else if (robotKnown_) {
    warnUnusable(Keys::selectedRobot);
  }
  totals_.readAtStart(found[1]);
  enemiesDefeated = totals_.enemies();
}

DataControl::Batch::Batch(DataControl& store) : store_(store) { store_.saving_.openBatch(); }

DataControl::Batch::~Batch() {
  if (auto seen = store_.saving_.closeBatch()) store_.learn(*seen);
}

void DataControl::Batch::write(std::string key, Json value) {
  store_.change(writeOf(std::move(key), std::move(value)));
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
  achievementFlags_.clear();

  // One transaction: what waits is saved first, then everything the store
  // holds is read, and absent counts get their 0.
  static const std::vector<std::string> kOfferKeys = [] {
    std::vector<std::string> keys;
    for (int code = kFirstOffer; code <= kLastOffer; ++code) keys.push_back(offerShownKey(std::to_string(code)));
    return keys;
  }();
  progress::Wallet::Cells wallet;
  progress::Pills::Cells pills;
  progress::Totals::Cells totals;
  progress::Lives::Cells lives;
  progress::Levels::Cells levels;
  Found stage, robot, noAds;
  // Read here too while not known yet, so that the screens after a reset
  // find them in memory.
  const bool wantRobot = !robotKnown_;
  const bool wantSpin = !lastSpinTime_.has_value();
  Found spin;
  std::vector<Found> offers;
  const progress::Saving::Reading r = saving_.readAll([&](LocalStorageBatch& b) {
    wallet = wallet_.lookUp(b);
    pills = pills_.lookUp(b);
    totals = totals_.lookUp(b);
    stage = b.lookup(Keys::tutorialStage);
    noAds = b.lookup(Keys::noAdsBought);
    if (wantRobot) robot = b.lookup(Keys::selectedRobot);
    lives = lives_.lookUp(b);
    if (wantSpin) spin = b.lookup(Keys::lastSpinTime);
    offers.clear();
    for (const std::string& key : kOfferKeys) offers.push_back(b.lookup(key));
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
  const bool readsHold = r.readsHold;
  if (readsHold && r.flushed) learn(r.seen);
  if (readsHold) {
    wallet_.take(wallet, r.flushed);
    pills_.take(pills, r.flushed);
    totals_.take(totals, r.flushed);
    if (readable(stage)) {
      tutorialUnread_ = false;
      const int n = countIn(stage, kIntMin, kIntMax).value_or(tutorial::kWaitToSwipeLeft);
      tutorialStage = isTutorialStage(n) ? n : tutorial::kWaitToSwipeLeft;
    }
    if (readable(noAds)) noAds_ = flagIn(noAds);
    if (wantRobot && readable(robot)) {
      robotKnown_ = true;
      if (auto d = numberIn(robot); d && *d >= kMinRobot && *d <= kMaxRobot && *d == std::floor(*d)) {
        selectedRobot_ = static_cast<int>(*d);
      }
    }
    lives_.take(lives);
    if (wantSpin && readable(spin)) lastSpinTime_ = secondsIn(spin).value_or(0);
    for (std::size_t i = 0; i < kOfferKeys.size(); ++i) {
      if (readable(offers[i])) offersShown_[kOfferKeys[i]] = flagIn(offers[i]);
    }
    levels_.take(levels);
  }
  if (!readsHold || !readable(stage)) {
    // A stage that could not be read is not guessed: unless one was read
    // before, no tutorial this run, and no stage is saved over the real one.
    if (!tutorialRead_) {
      tutorialUnread_ = true;
      tutorialStage = tutorial::kDone;
    }
  } else {
    tutorialRead_ = true;
  }
  highScore = totals_.highScore();
  totalTimePlayed = totals_.playTime();
  TotalScore = totals_.score();
  enemiesDefeated = totals_.enemies();
  refreshWallet();
}

void DataControl::update(double /*dy*/, double dt) {
  timeTaken += dt / 1000.0;
  tutorialStep();
  if (links_.getCurrentFloor) {
    const int floor = links_.getCurrentFloor();
    if (floor > lastFloor && links_.jumpedThrough) links_.jumpedThrough(floor);
    lastFloor = floor;
  }
  // A yes/no mark: at most one bolt per frame, however many were touched.
  if (links_.takeCoinCollected && links_.takeCoinCollected()) coinCollected();
}

// --- run results --------------------------------------------------------------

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

// --- pills and robot ----------------------------------------------------------

void DataControl::incrementPowerPill(int n) { change(pills_.add(progress::Pill::Power, n)); }
void DataControl::incrementShieldPill(int n) { change(pills_.add(progress::Pill::Shield, n)); }
void DataControl::incrementScubaPill(int n) { change(pills_.add(progress::Pill::Scuba, n)); }
void DataControl::incrementKeyPill(int n) { change(pills_.add(progress::Pill::Key, n)); }

void DataControl::setSelectedRobot(int n) {
  if (n < kMinRobot || n > kMaxRobot) {
    engine::log::printParts("<WARNING> dataControl: no robot ", n);
    return;
  }
  selectedRobot_ = n;
  robotKnown_ = true;
  change(writeOf(Keys::selectedRobot, n));
}

void DataControl::grantRobot(int n) {
  if (n < kMinRobot || n > kMaxRobot) {
    engine::log::printParts("<WARNING> dataControl: no robot ", n);
    return;
  }
  Batch together(*this);
  if (n != kMinRobot) together.write(robotOwnedKey(n), true);  // robot 1 is always owned
  setSelectedRobot(n);
}

void DataControl::addEnemyDefeated() {
  change(totals_.addEnemy());
  enemiesDefeated = totals_.enemies();
}

// --- spin, offers, no-ads -------------------------------------------------------

void DataControl::updateSpinTime() {
  const std::int64_t now = nowSeconds();
  lastSpinTime_ = now;
  change(writeOf(Keys::lastSpinTime, now));
}

void DataControl::recordSpin(int prizeNuts) {
  Batch together(*this);
  updateSpinTime();
  if (prizeNuts > 0) {
    coinPrizeCollected(prizeNuts);
    hideCoins(prizeNuts);
  }
}

std::int64_t DataControl::getSpinTime() {
  if (!lastSpinTime_) {
    const Found s = localStorage().lookup(Keys::lastSpinTime);
    if (!readable(s)) return nowSeconds();
    lastSpinTime_ = secondsIn(s);
    if (!lastSpinTime_ && !s.absent()) warnUnusable(Keys::lastSpinTime);
    if (!lastSpinTime_) lastSpinTime_ = 0;
  }
  return *lastSpinTime_;
}

bool DataControl::isOfferShown(std::string_view code) {
  const std::string key = offerShownKey(code);
  if (auto it = offersShown_.find(key); it != offersShown_.end()) return it->second;
  return flagIn(localStorage().lookup(key));
}

void DataControl::offerShown(std::string_view code) {
  const std::string key = offerShownKey(code);
  offersShown_[key] = true;
  change(writeOf(key, true));
}

void DataControl::noAdsPurchased() {
  noAds_ = true;
  change(writeOf(Keys::noAdsBought, true));
}

bool DataControl::isNoAdsPurchased() {
  if (noAds_) return *noAds_;
  const Found s = localStorage().lookup(Keys::noAdsBought);
  if (readable(s)) noAds_ = flagIn(s);
  return noAds_.value_or(false);
}

// --- tutorial -----------------------------------------------------------------

bool DataControl::isTutPaused() const {
  switch (tutorialStage) {
    case tutorial::kSwipeLeft:
    case tutorial::kSwipeRight:
    case tutorial::kTap:
    case tutorial::kPowerPill:
    case tutorial::kTap2:
      return true;
    default:
      return false;
  }
}

bool DataControl::isTutInputPaused() const {
  switch (tutorialStage) {
    case tutorial::kWaitToSwipeLeft:
    case tutorial::kWaitToSwipeRight:
    case tutorial::kRunToHole:
    case tutorial::kPowerPill:
    case tutorial::kTap2:
      return true;
    default:
      return false;
  }
}

void DataControl::saveTutorialStage(int stage) {
  if (tutorialUnread_) return;  // never over a stage that could not be read
  change(writeOf(Keys::tutorialStage, stage));
}

void DataControl::tutorialStep() {
  // At most one step per frame; "over" is strictly more than.
  const auto underHole = [this] { return links_.underHole && links_.underHole(); };
  switch (tutorialStage) {
    case tutorial::kWaitToSwipeLeft:
      if (timeTaken > 1 && !underHole()) tutorialStage = tutorial::kSwipeLeft;
      break;
    case tutorial::kWaitToSwipeRight:
      if (timeTaken > 2 && !underHole()) tutorialStage = tutorial::kSwipeRight;
      break;
    case tutorial::kRunToHole:
      if (underHole()) {
        tutorialStage = tutorial::kTap;
        // A run left here starts the next one in normal play.
        saveTutorialStage(tutorial::kPlay);
      }
      break;
    case tutorial::kPlay:
    case tutorial::kDone:
      timeTaken = 0;
      break;
    case tutorial::kPowerPill:
      if (timeTaken > 3) {
        tutorialStage = tutorial::kDone;
        saveTutorialStage(tutorial::kDone);
      }
      break;
    case tutorial::kAfterJump:
      if (timeTaken > 1) {
        tutorialStage = tutorial::kTap2;
        saveTutorialStage(tutorial::kTap2);
        timeTaken = 0;
      }
      break;
    case tutorial::kTap2:
      if (timeTaken > 3) {
        tutorialStage = tutorial::kPlay;
        saveTutorialStage(tutorial::kPlay);
        timeTaken = 0;
      }
      break;
    default:
      break;
  }
}

void DataControl::wentLeft() {
  if (tutorialStage != tutorial::kSwipeLeft) return;
  tutorialStage = tutorial::kWaitToSwipeRight;
  timeTaken = 0;
}

void DataControl::wentRight() {
  if (tutorialStage != tutorial::kSwipeRight) return;
  tutorialStage = tutorial::kRunToHole;
  timeTaken = 0;
}

void DataControl::jumped() {
  if (tutorialStage != tutorial::kTap) return;
  tutorialStage = tutorial::kAfterJump;
  timeTaken = 0;
}

void DataControl::powerpillCollected() {
  if (tutorialStage == tutorial::kPlay) tutorialStage = tutorial::kPowerPill;
}

// --- achievement flags ----------------------------------------------------------

namespace {
// A flag from the cache, else from the file (and then cached, when read).
bool cachedFlag(std::map<std::string, bool, std::less<>>& cache, const std::string& key) {
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const Found s = localStorage().lookup(key);
  if (readable(s)) cache[key] = flagIn(s);
  return flagIn(s);
}
}  // namespace

void DataControl::unlockAchievement(const std::string& id) {
  if (unlocked_.count(id)) return;
  unlocked_.insert(id);
  const std::string unlockedKey = achievementUnlockedKey(id);
  const std::string claimedKey = achievementClaimedKey(id);
  achievementFlags_[unlockedKey] = true;
  change([unlockedKey, claimedKey](LocalStorageBatch& b, Seen& seen) {
    b.write(unlockedKey, true);
    seen[unlockedKey] = true;
    // The claim as the file holds it, not as a guess.
    if (!flagIn(b.lookup(claimedKey))) {
      b.write(kAchievementUnclaimedKey, true);
      seen[kAchievementUnclaimedKey] = true;
    }
  });
}

bool DataControl::isAchievementUnlocked(const std::string& id) {
  return unlocked_.count(id) != 0 || cachedFlag(achievementFlags_, achievementUnlockedKey(id));
}

void DataControl::claimAchievement(const std::string& id) {
  const std::string claimedKey = achievementClaimedKey(id);
  if (auto it = achievementFlags_.find(claimedKey); it != achievementFlags_.end() && it->second) return;
  achievementFlags_[claimedKey] = true;
  change([claimedKey](LocalStorageBatch& b, Seen& seen) {
    b.write(claimedKey, true);
    b.write(kAchievementUnclaimedKey, false);
    seen[claimedKey] = true;
    seen[kAchievementUnclaimedKey] = false;
  });
}

bool DataControl::isAchievementClaimed(const std::string& id) {
  return cachedFlag(achievementFlags_, achievementClaimedKey(id));
}

void DataControl::preloadAchievements(const std::vector<std::string>& ids) {
  std::vector<std::string> keys;
  for (const std::string& id : ids) {
    for (std::string key : {achievementUnlockedKey(id), achievementClaimedKey(id)}) {
      if (!achievementFlags_.count(key)) keys.push_back(std::move(key));
    }
  }
  if (keys.empty()) return;
  const std::vector<Found> found = localStorage().lookupMany(keys);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (readable(found[i])) achievementFlags_[keys[i]] = flagIn(found[i]);
  }
}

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
