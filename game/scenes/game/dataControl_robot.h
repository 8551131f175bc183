// dataControl_robot: the robot the player runs with (1 to 5, stored under
// `selectedRobot`). Ownership of robots 2 to 5 lives under `robotOwned_<N>`,
// which the game scene and the forge read themselves; the store writes it
// only with a grant.
//
// A stored number that is not one of the five is refused and left as it
// is until a choice replaces it. Depends on the saving part. Main thread
// only.
#pragma once

#include <string>

#include "scenes/game/dataControl_saving.h"

namespace game {

std::string robotOwnedKey(int robot);

namespace progress {

inline constexpr int kMinRobot = 1;  // always owned, never stored as owned
inline constexpr int kMaxRobot = 5;

// False (and said) for a number that is no robot's.
bool isRobot(int n);

class RobotChoice {
 public:
  // The store's creation reads the choice (absent: 1, written at once).
  void readAtStart(const Found& robot);
  int selected() const { return selected_; }
  // A number that is no robot's is refused (no change).
  Change select(int n);

  // A reset reads the choice too while it is not known.
  struct Cells {
    bool wanted = false;
    Found robot;
  };
  Cells lookUp(LocalStorageBatch& b) const;
  void take(const Cells& c);

 private:
  int selected_ = kMinRobot;
  bool known_ = false;
};

}  // namespace progress
}  // namespace game
