/*
 * Holds the chosen robot in memory together with whether the stored choice is known. The read at
 * creation settles that unless it failed. After a failure lookUp() asks again at each reset, until
 * a readable cell or an accepted selection settles it.
 */
#include "scenes/game/dataControl_robot.h"

#include <cmath>
#include <optional>

#include "engine/base/log.h"

namespace game {

namespace {
constexpr const char* kRobotOwnedPrefix = "robotOwned_";
using Keys = LocalStorage::Keys;

// The robot a stored cell names, if it names one.
std::optional<int> robotIn(const progress::Found& s) {
  auto d = progress::numberIn(s);
  // Only whole numbers in range pass: 3.0 gives 3, while 2.5, 0 and 6 give nothing.
  if (!d || *d < progress::kMinRobot || *d > progress::kMaxRobot || *d != std::floor(*d)) return std::nullopt;
  return static_cast<int>(*d);
}
}  // namespace

std::string robotOwnedKey(int robot) { return kRobotOwnedPrefix + std::to_string(robot); }

namespace progress {

bool isRobot(int n) {
  if (n >= kMinRobot && n <= kMaxRobot) return true;
  engine::log::printParts("<WARNING> dataControl: no robot ", n);
  return false;
}

void RobotChoice::readAtStart(const Found& robot) {
  known_ = readable(robot);
  if (robot.absent()) {
    localStorage().write(Keys::selectedRobot, kMinRobot);
  } else if (auto n = robotIn(robot)) {
    selected_ = *n;
  } else if (known_) {
    warnUnusable(Keys::selectedRobot);
  }
}

Change RobotChoice::select(int n) {
  if (!isRobot(n)) return {};
  selected_ = n;
  // Later resets skip the cell from here on, so an older stored number cannot replace this choice
  // while its change waits for the file.
  known_ = true;
  return writeOf(Keys::selectedRobot, n);
}

RobotChoice::Cells RobotChoice::lookUp(LocalStorageBatch& b) const {
  Cells c;
  c.wanted = !known_;
  if (c.wanted) c.robot = b.lookup(Keys::selectedRobot);
  return c;
}

void RobotChoice::take(const Cells& c) {
  if (!c.wanted || !readable(c.robot)) return;
  known_ = true;
  if (auto n = robotIn(c.robot)) selected_ = *n;
}

}  // namespace progress
}  // namespace game
