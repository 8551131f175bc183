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
// Wall-clock seconds are held within this many either side of the epoch
// (about 31 million years): far beyond any real clock, well inside int64.
constexpr double kMaxWallSeconds = 1e15;
// A lives change adds this much to the whole lives still missing (s).
constexpr double kLivesFullSlackSeconds = 30;

constexpr const char* kLevelHighscorePrefix = "levelhighscore";
constexpr const char* kOfferShownPrefix = "isOfferShown_";
constexpr const char* kAchievementPrefix = "Achievement_";
constexpr const char* kLivesFullTextKey = "notification.livesfull";

using Found = LocalStorage::Found;

// A finite stored number.
std::optional<double> numberIn(const Found& s) {
  if (!s.value || !s.value->is_number()) return std::nullopt;
  const double d = s.value->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// n taken from a count, saturating (n may be the lowest int).
int subtractSaturated(int count, int n) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(count) - n, kIntMin, kIntMax));
}

void warnUnusable(std::string_view key) {
  engine::log::printParts("<WARNING> dataControl: the value under ", key,
                          " cannot be used; it is left as it is");
}

// A count from `key`, held to [lo, hi] (storedInt). Absent: `fallback`,
// written when `writeDefault`. A value that is not a number, or that could
// not be read, gives `fallback` and is left alone.
int loadCount(std::string_view key, int fallback, int lo, int hi, bool writeDefault) {
  const Found s = localStorage().lookup(key);
  if (s.absent()) {
    if (writeDefault) localStorage().write(key, fallback);
    return fallback;
  }
  if (s.value) {
    if (auto n = storedInt(*s.value, lo, hi)) return *n;
  }
  warnUnusable(key);
  return fallback;
}

// A non-negative total (seconds) from `key`; absent: 0, written.
double loadTotal(std::string_view key) {
  const Found s = localStorage().lookup(key);
  if (s.absent()) {
    localStorage().write(key, 0);
    return 0;
  }
  if (auto d = numberIn(s)) return std::max(*d, 0.0);
  warnUnusable(key);
  return 0;
}

// A stored wall-clock second, or nothing when absent or unusable.
std::optional<std::int64_t> loadSeconds(std::string_view key) {
  const Found s = localStorage().lookup(key);
  if (s.absent()) return std::nullopt;
  if (auto d = numberIn(s)) {
    return static_cast<std::int64_t>(std::trunc(std::clamp(*d, -kMaxWallSeconds, kMaxWallSeconds)));
  }
  warnUnusable(key);
  return std::nullopt;
}

// True only for a stored `true`.
bool loadFlag(std::string_view key) {
  const Found s = localStorage().lookup(key);
  return s.value && s.value->is_boolean() && s.value->get<bool>();
}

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

DataControl::DataControl() {
  // A stored robot that is not one of the five is refused and left as it is.
  const Found robot = localStorage().lookup(Keys::selectedRobot);
  if (robot.absent()) {
    localStorage().write(Keys::selectedRobot, kMinRobot);
  } else if (auto d = numberIn(robot); d && *d >= kMinRobot && *d <= kMaxRobot && *d == std::floor(*d)) {
    selectedRobot_ = static_cast<int>(*d);
  } else {
    warnUnusable(Keys::selectedRobot);
  }
  enemiesDefeated = loadCount(Keys::enemiesDefeated, 0, 0, kIntMax, false);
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
  totalTimePlayed = loadTotal(Keys::totalTimePlayed);
  TotalScore = loadTotal(Keys::TotalScore);
  const int stage = loadCount(Keys::tutorialStage, tutorial::kWaitToSwipeLeft, kIntMin, kIntMax, false);
  tutorialStage = isTutorialStage(stage) ? stage : tutorial::kWaitToSwipeLeft;
  totalCoins = loadCount(Keys::gold, 0, 0, kIntMax, true);
  powerpill_ = loadCount(Keys::powerpill, 0, 0, kIntMax, true);
  shieldpill_ = loadCount(Keys::shieldpill, 0, 0, kIntMax, true);
  scubapill_ = loadCount(Keys::scubapill, 0, 0, kIntMax, true);
  keypill_ = loadCount(Keys::keypill, 0, 0, kIntMax, true);
  collectedCoins = loadCount(Keys::collectedGold, 0, 0, kIntMax, true);
  const Found high = localStorage().lookup(Keys::highScore);
  if (high.absent()) {
    localStorage().write(Keys::highScore, 0);
    highScore = 0;
  } else {
    highScore = numberIn(high).value_or(0);
  }
  lastFloor = 0;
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
  localStorage().write(Keys::gold, totalCoins);
  localStorage().write(Keys::collectedGold, collectedCoins);
}

void DataControl::playerWon(int wonLevelId) {
  setLevelCompleted(wonLevelId);
  saveWalletAndPickups();
  increaseLives(1);
  // The unrounded clock against the stored (already cut) best.
  std::optional<double> best = getLevelHighscore(wonLevelId);
  if (std::isfinite(score) && score >= 0 && (!best || score < *best)) {
    best = truncateToHundredths(score);
    setLevelHighscore(wonLevelId, *best);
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
  localStorage().write(Keys::totalTimePlayed, totalTimePlayed + timeTaken);
  TotalScore += score;
  localStorage().write(Keys::TotalScore, TotalScore);
  timeTaken = 0;
  // Start-up installs the push controller; a run without start-up (tests)
  // registers nothing.
  if (PushController* push = engine::Service<PushController>::find()) push->tryRegister();
}

// --- wallet -------------------------------------------------------------------

void DataControl::coinCollected() {
  totalCoins = engine::saturatingAdd(totalCoins, multiplier);
  collectedCoins = engine::saturatingAdd(collectedCoins, multiplier);
}

void DataControl::coinPrizeCollected(int n) {
  totalCoins = engine::saturatingAdd(totalCoins, n);
  localStorage().write(Keys::gold, totalCoins);
}

void DataControl::buyCoins(int amount) { coinPrizeCollected(amount); }

void DataControl::videoCoinCollected() { coinPrizeCollected(kVideoReward); }

void DataControl::spendCoins(int n) {
  totalCoins = subtractSaturated(totalCoins, n);
  localStorage().write(Keys::gold, totalCoins);
}

void DataControl::coinMultiplierCollected(int m) { multiplier = m; }

// --- level results ------------------------------------------------------------

bool DataControl::isLevelCompleted(int id) {
  if (id < 0) return true;
  return loadFlag(levelCompletedKey(id));
}

void DataControl::setLevelCompleted(int id) { localStorage().write(levelCompletedKey(id), true); }

std::optional<double> DataControl::getLevelHighscore(int id) {
  const Found s = localStorage().lookup(levelHighscoreKey(id));
  if (!s.value) return std::nullopt;
  return bestTimeFrom(*s.value);
}

void DataControl::setLevelHighscore(int id, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    engine::log::printParts("<WARNING> dataControl: best time refused for level ", id);
    return;
  }
  localStorage().write(levelHighscoreKey(id), truncateToHundredths(seconds));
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
  if (!numberOfLives_) numberOfLives_ = loadCount(Keys::NumberOfLives, kMaxLives, 0, kMaxLives, true);
  return *numberOfLives_;
}

void DataControl::increaseLives(int n) {
  // Always from the stored count; when it cannot be used, from the count
  // in memory, and a count never known is not written over what is there.
  const Found s = localStorage().lookup(Keys::NumberOfLives);
  int base = kMaxLives;
  bool mayWrite = true;
  const std::optional<int> stored = s.value ? storedInt(*s.value, 0, kMaxLives) : std::nullopt;
  if (s.absent()) {
    localStorage().write(Keys::NumberOfLives, kMaxLives);
  } else if (stored) {
    base = *stored;
  } else {
    warnUnusable(Keys::NumberOfLives);
    mayWrite = numberOfLives_.has_value();
    base = numberOfLives_.value_or(kMaxLives);
  }
  const int lives = std::clamp(engine::saturatingAdd(base, n), 0, kMaxLives);
  numberOfLives_ = lives;
  if (mayWrite) localStorage().write(Keys::NumberOfLives, lives);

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
  // Whichever way the count went, reaching 4 restarts the clock.
  if (lives == kMaxLives - 1) setLifeTime(static_cast<double>(nowSeconds()));
}

std::optional<double> DataControl::getLifeTime() {
  if (!lifeTime_) {
    const Found s = localStorage().lookup(Keys::LifeTime);
    if (auto d = numberIn(s)) {
      lifeTime_ = std::clamp(*d, -kMaxWallSeconds, kMaxWallSeconds);
    } else if (!s.absent()) {
      warnUnusable(Keys::LifeTime);
    }
  }
  return lifeTime_;
}

void DataControl::setLifeTime(double wallSeconds) {
  if (!std::isfinite(wallSeconds)) return;
  lifeTime_ = wallSeconds;
  localStorage().write(Keys::LifeTime, wallSeconds);
}

// --- pills and robot ----------------------------------------------------------

void DataControl::incrementPill(const char* key, int& stock, int n) {
  stock = std::max(engine::saturatingAdd(stock, n), 0);
  localStorage().write(key, stock);
}

void DataControl::incrementPowerPill(int n) { incrementPill(Keys::powerpill, powerpill_, n); }
void DataControl::incrementShieldPill(int n) { incrementPill(Keys::shieldpill, shieldpill_, n); }
void DataControl::incrementScubaPill(int n) { incrementPill(Keys::scubapill, scubapill_, n); }
void DataControl::incrementKeyPill(int n) { incrementPill(Keys::keypill, keypill_, n); }

void DataControl::setSelectedRobot(int n) {
  if (n < kMinRobot || n > kMaxRobot) {
    engine::log::printParts("<WARNING> dataControl: no robot ", n);
    return;
  }
  selectedRobot_ = n;
  localStorage().write(Keys::selectedRobot, n);
}

void DataControl::addEnemyDefeated() {
  enemiesDefeated = engine::saturatingAdd(enemiesDefeated, 1);
  localStorage().write(Keys::enemiesDefeated, enemiesDefeated);
}

// --- spin, offers, no-ads -------------------------------------------------------

void DataControl::updateSpinTime() {
  lastSpinTime_ = nowSeconds();
  localStorage().write(Keys::lastSpinTime, *lastSpinTime_);
}

std::int64_t DataControl::getSpinTime() {
  if (!lastSpinTime_) lastSpinTime_ = loadSeconds(Keys::lastSpinTime);
  return lastSpinTime_.value_or(0);
}

bool DataControl::isOfferShown(std::string_view code) { return loadFlag(offerShownKey(code)); }

void DataControl::offerShown(std::string_view code) { localStorage().write(offerShownKey(code), true); }

void DataControl::noAdsPurchased() { localStorage().write(Keys::noAdsBought, true); }

bool DataControl::isNoAdsPurchased() { return loadFlag(Keys::noAdsBought); }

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

void DataControl::saveTutorialStage(int stage) { localStorage().write(Keys::tutorialStage, stage); }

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

void DataControl::unlockAchievement(const std::string& id) {
  if (unlocked_.count(id)) return;
  localStorage().write(achievementUnlockedKey(id), true);
  unlocked_.insert(id);
  if (!isAchievementClaimed(id)) localStorage().write(kAchievementUnclaimedKey, true);
}

bool DataControl::isAchievementUnlocked(const std::string& id) {
  return unlocked_.count(id) != 0 || loadFlag(achievementUnlockedKey(id));
}

void DataControl::claimAchievement(const std::string& id) {
  if (claimed_[id]) return;
  localStorage().write(achievementClaimedKey(id), true);
  claimed_[id] = true;
  localStorage().write(kAchievementUnclaimedKey, false);
}

bool DataControl::isAchievementClaimed(const std::string& id) {
  if (auto it = claimed_.find(id); it != claimed_.end() && it->second) return true;
  const bool claimed = loadFlag(achievementClaimedKey(id));
  claimed_[id] = claimed;
  return claimed;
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
