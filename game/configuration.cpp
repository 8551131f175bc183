/*
 * Fills in the table's derived values and keeps one heap-held copy, built on demand and discarded
 * on reset.
 */
#include "configuration.h"

#include <memory>

#include "global.h"

namespace game {
namespace {

std::unique_ptr<Configuration>& programConfiguration() {
  static std::unique_ptr<Configuration> table;
  return table;
}

}  // namespace

Configuration makeConfiguration(double displayBottom) {
  Configuration c;
  c.floorHeight = c.platformHeight;
  c.holeWidthHalf = c.holeWidth / 2;
  c.holeWidthHalfConveyor = c.holeWidth / 2 - 20;
  // A band ending at 1382 gives 1382 - 70 - 20 = 1292.
  c.playerStartY = displayBottom - c.playerHeight / 2 - c.platformHeight;
  return c;
}

const Configuration& configuration() {
  auto& table = programConfiguration();
  if (!table) table = std::make_unique<Configuration>(makeConfiguration(globals().G_displayBottom));
  return *table;
}

// References handed out earlier by configuration() dangle after this.
void resetConfiguration() { programConfiguration().reset(); }

}  // namespace game
