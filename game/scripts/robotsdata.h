// robotsdata: the five playable robots, each with its display name and the
// two atlas frames that picture it (its full figure in "Main", its packing
// box in "Forge", both "RGBA8888").
//
// Names are copied out of the text table when the catalogue is first built,
// so the text table must be loaded before the first call (start-up loads it
// before any screen). Everything else about a robot is keyed by its number
// 1 to 5. Main thread only.
#pragma once

#include <array>
#include <string>

#include "scripts/readcsv.h"

namespace game {

struct RobotRecord {
  std::string name;       // text of "robot<N>.name"
  std::string imageS;     // full figure frame, family "Main"
  std::string boximageS;  // box frame, family "Forge"
};

class RobotCatalogue {
 public:
  static constexpr int kCount = 5;

  explicit RobotCatalogue(const Texts& texts);

  // Robot `number` 1 to 5; nullptr for any other number.
  const RobotRecord* robot(int number) const;
  static constexpr int size() { return kCount; }

 private:
  std::array<RobotRecord, kCount> records_;
};

// The program's catalogue, built from `texts` at the first call; later calls
// return the same catalogue whatever they pass.
const RobotCatalogue& robotsdata(const Texts& texts);
// Forgets the program's catalogue (tests).
void resetRobotsdata();

}  // namespace game
