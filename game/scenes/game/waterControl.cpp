#include "scenes/game/waterControl.h"

#include <memory>

#include "configuration.h"
#include "global.h"
#include "scripts/audioController.h"

namespace game {

namespace {

// The body's centre lies half its height below the water line.
double bodyCentreFor(double waterLine) { return waterLine + configuration().waterHeight / 2; }

// Where the drowning starts, below the water line.
constexpr double kDrownDepth = 150;
// Once the robot is dead the water rises this many times faster.
constexpr double kDeadRiseFactor = 3;

}  // namespace

void WaterControl::resetWater(const engine::Ref<engine::Group>& view,
                              const LevelSettings* levelSettings) {
  const Configuration& c = configuration();
  const Globals& g = globals();
  if (waterGroup) waterGroup->removeSelf();
  waterGroup = {};
  waterblock = {};

  auto group = std::make_unique<engine::Group>();
  auto body = std::make_unique<engine::Rect>(static_cast<float>(g.G_screenWidth),
                                             static_cast<float>(c.waterHeight));
  body->fill = engine::Color::rgb255(40, 120, 200);
  body->alpha = static_cast<float>(c.waterAlpha);
  body->x = static_cast<float>(g.G_screenWidth / 2);
  const double waterLine = g.G_screenHeight + c.waterStart - c.waterHeight;
  body->y = static_cast<float>(bodyCentreFor(waterLine));
  body->name = "waterblock";
  waterblock = group->insert(std::move(body));
  waterheight = waterLine + c.waterHeight;

  totalTime = 0;
  useWaterInLevel = levelSettings != nullptr && levelSettings->hasWater;
  if (view) {
    waterGroup = view->insert(std::move(group));
  } else {
    // A water that joins no view is kept alive by nobody: it is rebuilt by
    // the next reset anyway, and never drawn.
  }
  audioController().WaterStop();
}

double WaterControl::getWaterLevel() const {
  const double waterLine = waterheight - configuration().waterHeight;
  return waterLine + kDrownDepth;
}

void WaterControl::update(double dy, double dt, bool frozen, bool robotDead) {
  if (!useWaterInLevel) return;
  const Configuration& c = configuration();
  const Globals& g = globals();
  const double s = dt / 1000.0;
  totalTime += s;
  if (frozen || !waterblock) return;

  waterblock->y += static_cast<float>(dy);
  waterheight += dy;
  const std::optional<double> robot = robotY ? robotY() : std::nullopt;
  const bool robotLow = robot && *robot > g.G_screenHeight / 2;
  const bool belowCap = waterblock->y > g.G_screenHeight - c.waterHeight / 2;
  if (totalTime > c.waterDelayTime && robotLow && belowCap) {
    double rise = s * c.waterRiseSpeed;
    if (robotDead) rise *= kDeadRiseFactor;
    waterblock->y -= static_cast<float>(rise);
    waterheight -= rise;
  }
  if (waterblock->y < g.G_displayBottom + 150) {
    audioController().WaterPlay();
  } else {
    audioController().WaterStop();
  }
}

void WaterControl::toFront() {
  if (waterGroup) waterGroup->toFront();
}

namespace {
std::unique_ptr<WaterControl>& slot() {
  static std::unique_ptr<WaterControl> water;
  return water;
}
}  // namespace

WaterControl& waterControl() {
  if (!slot()) slot() = std::make_unique<WaterControl>();
  return *slot();
}

void resetWaterControlModule() { slot().reset(); }

}  // namespace game
