#include "scenes/game/dataControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/saturate.h"
#include "scripts/localStorage.h"

namespace game {

namespace {

using Keys = LocalStorage::Keys;

constexpr int kMaxLives = 5;
constexpr int kRobotCount = 5;
constexpr const char* kLevelHighscorePrefix = "levelhighscore";

std::string levelKey(const char* prefix, int id) { return prefix + std::to_string(id); }

// Counts (nuts, pills, tallies) never go below 0; the top is int's.
constexpr int kMaxCount = std::numeric_limits<int>::max();

// Reads a number; stores and answers `fallback` only when nothing is stored.
// A value that could not be read or is not a number stays on disk as it is
// (the player's progress may still be in it) and `fallback` is used.
double loadOrWrite(std::string_view key, double fallback) {
  const LocalStorage::Found found = localStorage().lookup(key);
  if (found.value && found.value->is_number() && std::isfinite(found.value->get<double>())) {
    return found.value->get<double>();
  }
  if (found.absent()) localStorage().write(key, fallback);
  return fallback;
}

// The same for a count held to [lo, hi] (see storedInt).
int loadOrWriteInt(std::string_view key, int fallback, int lo = 0, int hi = kMaxCount) {
  const LocalStorage::Found found = localStorage().lookup(key);
  if (found.value) {
    if (auto n = storedInt(*found.value, lo, hi)) return *n;
  }
  if (found.absent()) localStorage().write(key, fallback);
  return fallback;
}

// A stored count, 0 when there is none; nothing is written.
int storedCount(std::string_view key) {
  const auto v = localStorage().read(key);
  return v ? storedInt(*v, 0, kMaxCount).value_or(0) : 0;
}

// Floored to hundredths. The small allowance keeps a clock such as 45.67,
// held as 45.669999..., at 45.67 instead of dropping a hundredth.
double floorHundredths(double seconds) { return std::floor(seconds * 100.0 + 1e-7) / 100.0; }

}  // namespace

DataControl::DataControl() {
  // A stored robot that is not one of the five is refused (robot 1 is
  // played) and left as it is.
  const LocalStorage::Found robot = localStorage().lookup(Keys::selectedRobot);
  const std::optional<double> n =
      robot.value && robot.value->is_number() ? std::optional(robot.value->get<double>()) : std::nullopt;
  if (n && *n >= 1 && *n <= kRobotCount && *n == std::floor(*n)) {
    selectedRobot_ = static_cast<int>(*n);
  } else {
    selectedRobot_ = 1;
    if (robot.absent()) localStorage().write(Keys::selectedRobot, 1);
  }
  enemiesDefeated = storedCount(Keys::enemiesDefeated);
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
  totalTimePlayed = loadOrWrite(Keys::totalTimePlayed, 0);
  TotalScore = loadOrWrite(Keys::TotalScore, 0);
  tutorialStage = storedCount(Keys::tutorialStage);
  totalCoins = loadOrWriteInt(Keys::gold, 0);
  powerpill_ = loadOrWriteInt(Keys::powerpill, 0);
  shieldpill_ = loadOrWriteInt(Keys::shieldpill, 0);
  scubapill_ = loadOrWriteInt(Keys::scubapill, 0);
  keypill_ = loadOrWriteInt(Keys::keypill, 0);
  collectedCoins = loadOrWriteInt(Keys::collectedGold, 0);
  highScore = loadOrWrite(Keys::highScore, 0);
  lastFloor = 0;
}

void DataControl::update(double /*dy*/, double dt) {
  timeTaken += dt / 1000.0;
  if (links_.getCurrentFloor) {
    const int floor = links_.getCurrentFloor();
    if (floor > lastFloor && links_.jumpedThrough) links_.jumpedThrough(floor);
    lastFloor = floor;
  }
  // A yes/no mark: at most one bolt per frame, however many were touched.
  if (links_.takeCoinCollected && links_.takeCoinCollected()) coinCollected();
}

void DataControl::playerWon(int wonLevelId) {
  setLevelCompleted(wonLevelId);
  localStorage().write(Keys::gold, totalCoins);
  localStorage().write(Keys::collectedGold, collectedCoins);
  increaseLives(1);
  const auto best = getLevelHighscore(wonLevelId);
  if (!best || score < *best) setLevelHighscore(wonLevelId, score);
  // The best-time upload belongs to the backend client, which is not built
  // yet; the stored best is what it will send.
  lastScore = score;
}

void DataControl::playerDied() {
  localStorage().write(Keys::gold, totalCoins);
  localStorage().write(Keys::collectedGold, collectedCoins);
  lastScore = score;
}

void DataControl::endLevel() {
  localStorage().write(Keys::totalTimePlayed, totalTimePlayed + timeTaken);
  TotalScore += score;
  localStorage().write(Keys::TotalScore, TotalScore);
  timeTaken = 0;
}

void DataControl::coinCollected() {
  totalCoins = engine::saturatingAdd(totalCoins, multiplier);
  collectedCoins = engine::saturatingAdd(collectedCoins, multiplier);
}

void DataControl::coinPrizeCollected(int n) {
  totalCoins = engine::saturatingAdd(totalCoins, n);
  localStorage().write(Keys::gold, totalCoins);
}

void DataControl::spendCoins(int n) {
  totalCoins = n == std::numeric_limits<int>::min() ? totalCoins : engine::saturatingAdd(totalCoins, -n);
  localStorage().write(Keys::gold, totalCoins);
}

bool DataControl::isLevelCompleted(int id) {
  if (id < 0) return true;
  auto v = localStorage().read(levelKey(Keys::levelcompleted, id));
  return v && v->is_boolean() && v->get<bool>();
}

void DataControl::setLevelCompleted(int id) {
  localStorage().write(levelKey(Keys::levelcompleted, id), true);
}

std::optional<double> DataControl::getLevelHighscore(int id) {
  auto v = localStorage().read(levelKey(kLevelHighscorePrefix, id));
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    // Older saves may hold the time as text.
    try {
      return std::stod(v->get<std::string>());
    } catch (...) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void DataControl::setLevelHighscore(int id, double seconds) {
  localStorage().write(levelKey(kLevelHighscorePrefix, id), floorHundredths(seconds));
}

int DataControl::getNumberOfLives() {
  if (!numberOfLives_) numberOfLives_ = loadOrWriteInt(Keys::NumberOfLives, kMaxLives, 0, kMaxLives);
  return *numberOfLives_;
}

std::optional<double> DataControl::getLifeTime() {
  if (!lifeTime_) {
    const auto stored = localStorage().read(Keys::LifeTime);
    if (stored && stored->is_number() && std::isfinite(stored->get<double>())) {
      lifeTime_ = stored->get<double>();
    } else {
      lifeTime_ = std::optional<double>{};
    }
  }
  return *lifeTime_;
}

void DataControl::setLifeTime(double wallSeconds) {
  if (!std::isfinite(wallSeconds)) return;
  lifeTime_ = wallSeconds;
  localStorage().write(Keys::LifeTime, wallSeconds);
}

void DataControl::increaseLives(int n) {
  const int stored = loadOrWriteInt(Keys::NumberOfLives, kMaxLives, 0, kMaxLives);
  numberOfLives_ = std::clamp(engine::saturatingAdd(stored, n), 0, kMaxLives);
  localStorage().write(Keys::NumberOfLives, *numberOfLives_);
  // The lives-full notification and the regeneration clock come with the
  // map's lives; only the count is kept here.
}

void DataControl::incrementPill(const char* key, int& stock, int n) {
  stock = std::max(0, engine::saturatingAdd(stock, n));
  localStorage().write(key, stock);
}

void DataControl::incrementPowerPill(int n) { incrementPill(Keys::powerpill, powerpill_, n); }
void DataControl::incrementShieldPill(int n) { incrementPill(Keys::shieldpill, shieldpill_, n); }
void DataControl::incrementScubaPill(int n) { incrementPill(Keys::scubapill, scubapill_, n); }
void DataControl::incrementKeyPill(int n) { incrementPill(Keys::keypill, keypill_, n); }

void DataControl::setSelectedRobot(int n) {
  selectedRobot_ = n;
  localStorage().write(Keys::selectedRobot, n);
}

void DataControl::addEnemyDefeated() {
  enemiesDefeated = engine::saturatingAdd(enemiesDefeated, 1);
  localStorage().write(Keys::enemiesDefeated, enemiesDefeated);
}

namespace {
std::unique_ptr<DataControl>& storeSlot() {
  static std::unique_ptr<DataControl> store;
  return store;
}
}  // namespace

DataControl& dataControl() {
  auto& slot = storeSlot();
  if (!slot) slot = std::make_unique<DataControl>();
  return *slot;
}

void resetDataControlModule() { storeSlot().reset(); }

}  // namespace game
