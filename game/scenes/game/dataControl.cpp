#include "scenes/game/dataControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "configuration.h"
#include "engine/base/clock.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/service.h"
#include "engine/base/saturate.h"
#include "main.h"
#include "scripts/localStorage.h"
#include "scripts/pushController.h"
#include "scripts/readcsv.h"

namespace game {

namespace {

using Keys = LocalStorage::Keys;
using engine::Json;

constexpr int kMinRobot = 1;
constexpr int kMaxRobot = 5;
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
// A lives change adds this much to the whole lives still missing (s).
constexpr double kLivesFullSlackSeconds = 30;

constexpr const char* kLevelHighscorePrefix = "levelhighscore";
constexpr const char* kOfferShownPrefix = "isOfferShown_";
constexpr const char* kRobotOwnedPrefix = "robotOwned_";
// The special offers' codes ("1" to "6").
constexpr int kFirstOffer = 1, kLastOffer = 6;
constexpr const char* kAchievementPrefix = "Achievement_";
constexpr const char* kLivesFullTextKey = "notification.livesfull";

using progress::Change;
using progress::countIn;
using progress::flagIn;
using progress::Found;
using progress::kMaxWallSeconds;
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

// A best time as stored: a finite number of seconds from 0 up, or numeric
// text (older saves).
std::optional<double> bestTimeFrom(const Json& v) {
  double d = 0;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    std::size_t used = 0;
    try {
      d = std::stod(text, &used);
    } catch (...) {
      return std::nullopt;
    }
    if (used != text.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(d) || d < 0) return std::nullopt;
  return truncateToHundredths(d);
}

// A stored non-empty text.
std::optional<std::string> storedText(std::string_view key) {
  const Found s = localStorage().lookup(key);
  if (!s.value || !s.value->is_string()) return std::nullopt;
  std::string text = s.value->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string levelCompletedKey(int id) { return Keys::levelcompleted + std::to_string(id); }
std::string levelHighscoreKey(int id) { return kLevelHighscorePrefix + std::to_string(id); }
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

double livesFullDelaySeconds(int lives) {
  return configuration().timeForALife * (DataControl::kMaxLives - lives) + kLivesFullSlackSeconds;
}

namespace {

std::vector<std::string> levelKeys() {
  std::vector<std::string> keys;
  keys.reserve(2 * kLevelCount);
  for (int id = 0; id < kLevelCount; ++id) {
    keys.push_back(levelCompletedKey(id));
    keys.push_back(levelHighscoreKey(id));
  }
  return keys;
}

}  // namespace

DataControl::DataControl() : levels_(kLevelCount) {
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
  if (auto it = seen.find(Keys::NumberOfLives); it != seen.end()) numberOfLives_ = it->second.get<int>();
  if (auto it = seen.find(Keys::LifeTime); it != seen.end()) lifeTime_ = it->second.get<double>();
  for (int id = 0; id < kLevelCount; ++id) {
    LevelResult& level = levels_[static_cast<std::size_t>(id)];
    if (auto it = seen.find(levelHighscoreKey(id)); it != seen.end() && it->second.is_number()) {
      level.best = it->second.get<double>();
    }
  }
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

DataControl::LevelResult& DataControl::levelResult(int id) { return levels_[static_cast<std::size_t>(id)]; }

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
  static const std::vector<std::string> kLevelKeys = levelKeys();
  static const std::vector<std::string> kOfferKeys = [] {
    std::vector<std::string> keys;
    for (int code = kFirstOffer; code <= kLastOffer; ++code) keys.push_back(offerShownKey(std::to_string(code)));
    return keys;
  }();
  progress::Wallet::Cells wallet;
  progress::Pills::Cells pills;
  progress::Totals::Cells totals;
  std::vector<Found> found;
  Found stage, robot, lives, noAds;
  // Read here too while not known yet, so that the screens after a reset
  // find them in memory.
  const bool wantRobot = !robotKnown_;
  const bool wantLives = !numberOfLives_.has_value();
  const bool wantLifeTime = !lifeTime_ && !lifeTimeRead_;
  const bool wantSpin = !lastSpinTime_.has_value();
  Found lifeTime, spin;
  std::vector<Found> offers;
  const progress::Saving::Reading r = saving_.readAll([&](LocalStorageBatch& b) {
    wallet = wallet_.lookUp(b);
    pills = pills_.lookUp(b);
    totals = totals_.lookUp(b);
    found.clear();
    stage = b.lookup(Keys::tutorialStage);
    noAds = b.lookup(Keys::noAdsBought);
    if (wantRobot) robot = b.lookup(Keys::selectedRobot);
    if (wantLives) lives = b.lookup(Keys::NumberOfLives);
    if (wantLifeTime) lifeTime = b.lookup(Keys::LifeTime);
    if (wantSpin) spin = b.lookup(Keys::lastSpinTime);
    offers.clear();
    for (const std::string& key : kOfferKeys) offers.push_back(b.lookup(key));
    for (const std::string& key : kLevelKeys) found.push_back(b.lookup(key));
    if (!b.writable()) return;
    wallet_.writeAbsent(b, wallet);
    pills_.writeAbsent(b, pills);
    totals_.writeAbsent(b, totals);
    if (wantLives && lives.absent()) b.write(Keys::NumberOfLives, kMaxLives);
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
    if (wantLives && readable(lives)) {
      livesTried_ = true;
      numberOfLives_ = countIn(lives, 0, kMaxLives).value_or(kMaxLives);
      if (lives.state == Found::State::Unreadable || (lives.value && !countIn(lives, 0, kMaxLives))) {
        warnUnusable(Keys::NumberOfLives);
      }
    }
    if (wantLifeTime && readable(lifeTime)) {
      if (auto d = numberIn(lifeTime)) lifeTime_ = std::clamp(*d, -kMaxWallSeconds, kMaxWallSeconds);
      lifeTimeRead_ = true;
    }
    if (wantSpin && readable(spin)) lastSpinTime_ = secondsIn(spin).value_or(0);
    for (std::size_t i = 0; i < kOfferKeys.size(); ++i) {
      if (readable(offers[i])) offersShown_[kOfferKeys[i]] = flagIn(offers[i]);
    }
    for (int id = 0; id < kLevelCount; ++id) {
      const Found& done = found[2 * static_cast<std::size_t>(id)];
      const Found& best = found[2 * static_cast<std::size_t>(id) + 1];
      LevelResult& level = levelResult(id);
      if (!readable(done) || !readable(best)) continue;
      level.known = true;
      level.completed = flagIn(done);
      level.best = best.value ? bestTimeFrom(*best.value) : std::nullopt;
    }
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
  std::optional<double> best;
  {
    Batch together(*this);
    setLevelCompleted(wonLevelId);
    saveWalletAndPickups();
    increaseLives(1);
    // The unrounded clock against the stored (already cut) best, compared
    // with what the file holds when the run's end is saved.
    if (std::isfinite(score) && score >= 0) {
      const double run = score;
      const std::string key = levelHighscoreKey(wonLevelId);
      if (wonLevelId >= 0 && wonLevelId < kLevelCount) {
        LevelResult& level = levelResult(wonLevelId);
        if (!level.best || run < *level.best) level.best = truncateToHundredths(run);
      }
      change([key, run](LocalStorageBatch& b, Seen& seen) {
        const Found s = b.lookup(key);
        std::optional<double> stored = s.value ? bestTimeFrom(*s.value) : std::nullopt;
        if (!stored || run < *stored) {
          stored = truncateToHundredths(run);
          b.write(key, *stored);
        }
        seen[key] = *stored;
      });
    }
  }
  if (wonLevelId >= 0 && wonLevelId < kLevelCount) {
    best = levelResult(wonLevelId).best;
  } else {
    best = getLevelHighscore(wonLevelId);
  }
  // Every win uploads the best, changed or not: a lost upload is mended by
  // the next win of the level. The reply is not looked at.
  if (best) {
    Json body = {{"level", wonLevelId}, {"levelTime", *best}};
    if (auto name = storedText(Keys::username)) body["username"] = *name;
    parse().callCloudCode("uploadHighscore", body, nullptr);
  }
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

bool DataControl::isLevelCompleted(int id) {
  if (id < 0) return true;
  if (id < kLevelCount && levelResult(id).known) return levelResult(id).completed;
  const Found s = localStorage().lookup(levelCompletedKey(id));
  return flagIn(s);
}

void DataControl::setLevelCompleted(int id) {
  if (id >= 0 && id < kLevelCount) levelResult(id).completed = true;
  const std::string key = levelCompletedKey(id);
  change(writeOf(key, true));
}

std::optional<double> DataControl::getLevelHighscore(int id) {
  if (id >= 0 && id < kLevelCount && levelResult(id).known) return levelResult(id).best;
  const Found s = localStorage().lookup(levelHighscoreKey(id));
  if (!s.value) return std::nullopt;
  return bestTimeFrom(*s.value);
}

void DataControl::setLevelHighscore(int id, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    engine::log::printParts("<WARNING> dataControl: best time refused for level ", id);
    return;
  }
  const double best = truncateToHundredths(seconds);
  if (id >= 0 && id < kLevelCount) levelResult(id).best = best;
  const std::string key = levelHighscoreKey(id);
  change(writeOf(key, best));
}

void DataControl::getHighScores(int id, HighScoresCallback callback, engine::LifetimeToken owner) {
  Json body = {{"level", id}};
  if (auto best = getLevelHighscore(id)) body["levelTime"] = *best;
  std::string function = "downloadHighscore";
  const Found fb = localStorage().lookup(Keys::facebookId);
  if (fb.value && ((fb.value->is_string() && !fb.value->get_ref<const std::string&>().empty()) ||
                   fb.value->is_number_integer())) {
    function = "downloadHighscoreFB";
    body["facebookId"] = *fb.value;
  }
  parse().callCloudCode(
      function, body,
      [callback = std::move(callback), function](const CloudCallResult& r) {
        if (r.isError || r.status != 200 || !r.response) return;
        // The reply is outside input: only a well-formed list gets through.
        const Json reply = Json::parse(*r.response, nullptr, /*allow_exceptions=*/false);
        std::optional<std::vector<LeaderboardEntry>> list;
        if (reply.is_object()) {
          if (auto it = reply.find("result"); it != reply.end()) list = readLeaderboard(*it);
        }
        if (!list) {
          engine::log::printParts("backend: ", function, " answered with no usable list");
          return;
        }
        if (callback) callback(*list);
      },
      std::move(owner));
}

// --- lives --------------------------------------------------------------------

int DataControl::getNumberOfLives() {
  if (!numberOfLives_ && !livesTried_) {
    livesTried_ = true;
    const Found s = localStorage().lookup(Keys::NumberOfLives);
    if (s.absent()) {
      localStorage().write(Keys::NumberOfLives, kMaxLives);
      numberOfLives_ = kMaxLives;
    } else if (readable(s)) {
      numberOfLives_ = countIn(s, 0, kMaxLives);
      if (!numberOfLives_) {
        warnUnusable(Keys::NumberOfLives);
        numberOfLives_ = kMaxLives;
      }
    }
  }
  // Not read yet (the file held): counted as full until it can be.
  return numberOfLives_.value_or(kMaxLives);
}

void DataControl::increaseLives(int n) {
  // In memory at once, from the count known; in the file from the stored
  // count when the change is saved. A bad stored count is replaced from a
  // known one, and a count never known is not written over it.
  const std::optional<int> known = numberOfLives_;
  numberOfLives_ = std::clamp(engine::saturatingAdd(getNumberOfLives(), n), 0, kMaxLives);
  const std::int64_t now = nowSeconds();
  change([n, known, now](LocalStorageBatch& b, Seen& seen) {
    const Found s = b.lookup(Keys::NumberOfLives);
    std::optional<int> base;
    if (s.absent()) {
      base = kMaxLives;
    } else if (auto stored = countIn(s, 0, kMaxLives)) {
      base = *stored;
    } else if (readable(s)) {
      warnUnusable(Keys::NumberOfLives);
      base = known;
    }
    if (!base) return;
    const int result = std::clamp(engine::saturatingAdd(*base, n), 0, kMaxLives);
    b.write(Keys::NumberOfLives, result);
    seen[Keys::NumberOfLives] = result;
    // Whichever way the count went, reaching 4 restarts the clock.
    if (result == kMaxLives - 1) {
      b.write(Keys::LifeTime, static_cast<double>(now));
      seen[Keys::LifeTime] = static_cast<double>(now);
    }
  });

  // Saved at once (outside a Batch), the count is the stored one now.
  const int lives = numberOfLives_.value_or(kMaxLives);
  // Without a platform (module tests) there is nothing to remind the player.
  engine::device::LocalNotifications* notifications = engine::Service<engine::device::LocalNotifications>::find();
  if (notifications && liveNotification_) notifications->cancel(liveNotification_);
  liveNotification_ = {};
  if (notifications && lives < kMaxLives) {
    engine::device::LocalNotification note;
    const auto texts = appTexts();
    note.alert = texts ? texts->get(kLivesFullTextKey) : std::string(kLivesFullTextKey);
    liveNotification_ = notifications->schedule(livesFullDelaySeconds(lives), std::move(note));
  }
  if (lives == kMaxLives - 1) {
    lifeTime_ = static_cast<double>(now);
    lifeTimeRead_ = true;
  }
}

std::optional<double> DataControl::getLifeTime() {
  if (!lifeTime_ && !lifeTimeRead_) {
    const Found s = localStorage().lookup(Keys::LifeTime);
    if (auto d = numberIn(s)) {
      lifeTime_ = std::clamp(*d, -kMaxWallSeconds, kMaxWallSeconds);
    } else if (!s.absent() && readable(s)) {
      warnUnusable(Keys::LifeTime);
    }
    // Absent or unusable, it stays so until set; one not read is asked again.
    lifeTimeRead_ = readable(s);
  }
  return lifeTime_;
}

bool DataControl::isLifeTimeKnown() {
  getLifeTime();
  return lifeTime_.has_value() || lifeTimeRead_;
}

void DataControl::setLifeTime(double wallSeconds) {
  if (!std::isfinite(wallSeconds)) return;
  lifeTime_ = wallSeconds;
  lifeTimeRead_ = true;
  change(writeOf(Keys::LifeTime, wallSeconds));
}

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
