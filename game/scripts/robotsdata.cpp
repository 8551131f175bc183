/*
 * Builds the robot records once by joining names from the text table with a fixed list of frame
 * names. The list is ordered by robot number, so entry 0 belongs to robot 1.
 */
#include "scripts/robotsdata.h"

#include <memory>

namespace game {
namespace {

struct Frames {
  const char* imageS;
  const char* boximageS;
};

constexpr std::array<Frames, RobotCatalogue::kCount> kFrames = {{
    {"FULL_robot1", "rorotBox_2QT-BOB"},
    {"FULL_robot2", "rorotBox_TUF-J4CK"},
    {"FULL_robot3", "rorotBox_FTL-J1LL"},
    {"FULL_robot4", "rorotBox_B4D-LVS"},
    {"FULL_robot5", "rorotBox_B1N-J1M"},
}};

std::unique_ptr<RobotCatalogue>& programCatalogue() {
  static std::unique_ptr<RobotCatalogue> catalogue;
  return catalogue;
}

}  // namespace

RobotCatalogue::RobotCatalogue(const Texts& texts) {
  for (int i = 0; i < kCount; ++i) {
    const std::string key = "robot" + std::to_string(i + 1) + ".name";
    const std::string* name = texts.find(key);
    // A missing name becomes an empty string here, unlike Texts::get, which would show the key.
    records_[i] = {name ? *name : std::string(), kFrames[i].imageS, kFrames[i].boximageS};
  }
}

const RobotRecord* RobotCatalogue::robot(int number) const {
  if (number < 1 || number > kCount) return nullptr;
  return &records_[number - 1];
}

// The reference stays valid until resetRobotsdata destroys the catalogue; the next call then
// builds a new one from the texts it is given.
const RobotCatalogue& robotsdata(const Texts& texts) {
  auto& catalogue = programCatalogue();
  if (!catalogue) catalogue = std::make_unique<RobotCatalogue>(texts);
  return *catalogue;
}

void resetRobotsdata() { programCatalogue().reset(); }

}  // namespace game
