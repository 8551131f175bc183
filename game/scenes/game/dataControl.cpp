#include "scenes/game/dataControl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "scripts/localStorage.h"

namespace game {

namespace {

using Keys = LocalStorage::Keys;

constexpr int kMaxLives = 5;
constexpr const char* kLevelHighscorePrefix = "levelhighscore";

std::string levelKey(const char* prefix, int id) { return prefix + std::to_string(id); }

// A stored number, or `fallback` when the key holds none.
std::optional<double> readNumber(std::string_view key) {
  auto v = localStorage().read(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// Reads a number; when absent stores and answers `fallback`.
double loadOrWrite(std::string_view key, double fallback) {
  if (auto v = readNumber(key)) return *v;
  localStorage().write(key, fallback);
  return fallback;
}

int loadOrWriteInt(std::string_view key, int fallback) {
  return static_cast<int>(std::lround(loadOrWrite(key, fallback)));
}

// Floored to hundredths. The small allowance keeps a clock such as 45.67,
// held as 45.669999..., at 45.67 instead of dropping a hundredth.
double floorHundredths(double seconds) { return std::floor(seconds * 100.0 + 1e-7) / 100.0; }

}  // namespace

DataControl::DataControl() {
  auto robot = readNumber(Keys::selectedRobot);
  if (robot) {
    selectedRobot_ = static_cast<int>(*robot);
  } else {
    selectedRobot_ = 1;
    localStorage().write(Keys::selectedRobot, 1);
  }
  enemiesDefeated = static_cast<int>(readNumber(Keys::enemiesDefeated).value_or(0));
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
  tutorialStage = static_cast<int>(readNumber(Keys::tutorialStage).value_or(0));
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
  totalCoins += multiplier;
  collectedCoins += multiplier;
}

void DataControl::coinPrizeCollected(int n) {
  totalCoins += n;
  localStorage().write(Keys::gold, totalCoins);
}

void DataControl::spendCoins(int n) {
  totalCoins -= n;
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
  if (!numberOfLives_) numberOfLives_ = loadOrWriteInt(Keys::NumberOfLives, kMaxLives);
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
  const int stored = loadOrWriteInt(Keys::NumberOfLives, kMaxLives);
  numberOfLives_ = std::clamp(stored + n, 0, kMaxLives);
  localStorage().write(Keys::NumberOfLives, *numberOfLives_);
  // The lives-full notification and the regeneration clock come with the
  // map's lives; only the count is kept here.
}

void DataControl::incrementPill(const char* key, int& stock, int n) {
  stock += n;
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
  ++enemiesDefeated;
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
