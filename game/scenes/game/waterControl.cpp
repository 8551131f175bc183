#include "scenes/game/waterControl.h"

#include <cmath>  // std::sin

#include "configuration.h"
#include "engine/base/clock.h"
#include "global.h"
#include "engine/base/service.h"  // start-up's clock
#include "scenes/scenarios/runImage.h"
#include "scripts/audioController.h"

namespace game {

namespace {

constexpr const char* kFamily = "Game";
constexpr const char* kFormat = "RGBA8888";
constexpr const char* kBodyFrame = "water_level_blue";
constexpr std::array<const char*, 3> kBaseFrames = {
    "water_level_wave_Bubbles_Base_1", "water_level_wave_Bubbles_Base_2",
    "water_level_wave_Bubbles_Base_3"};
constexpr std::array<const char*, 3> kOverlayFrames = {
    "water_level_wave_Bubbles_1", "water_level_wave_Bubbles_2", "water_level_wave_Bubbles_3"};
constexpr const char* kBubbleFrame = "water_level_bubble";
constexpr float kBubbleSize = 8;

// Where the drowning starts, below the water line.
constexpr double kDrownDepth = 150;
// Once the robot is dead the water rises this many times faster.
constexpr double kDeadRiseFactor = 3;
// The bubble group's origin lies this far above the strips' centre.
constexpr double kBubbleGroupAboveStrips = 30;
// Bubbles start anywhere down to 1.5 water heights below their origin and
// restart there once they have passed it.
constexpr double kBubbleDepthFactor = 1.5;
// A bubble fades out over its last 50 units (alpha 0.02 per unit).
constexpr double kBubbleFadeBand = 50;
// Bubbles leave 40 beyond the right edge and come back 40 left of the left.
constexpr double kBubbleSideMargin = 40;
// The water loop plays while the body's centre is above this far below the
// visible band's bottom edge (the water line 400 above that edge).
constexpr double kSoundBelowBottom = 150;

}  // namespace

double WaterControl::waterLine() const { return waterheight - configuration().waterHeight; }

double WaterControl::getWaterLevel() const { return waterLine() + kDrownDepth; }

void WaterControl::reseed() {
  std::optional<std::int64_t> seconds;
  if (wallSeconds) {
    seconds = wallSeconds();
  } else if (const engine::Clock* clock = engine::Service<engine::Clock>::find()) {
    seconds = clock->wallSeconds();
  }
  if (seconds) gameRandom().seed(static_cast<std::uint32_t>(*seconds));
}

void WaterControl::resetWater(const engine::Ref<engine::Group>& view,
                              const LevelSettings* levelSettings) {
  const Configuration& c = configuration();
  const Globals& g = globals();

  // 1. What is left of the previous water goes; a view that was removed has
  //    taken it already.
  if (auto* b = bubbleGroup.get()) b->removeSelf();
  if (auto* w = waterGroup.get()) w->removeSelf();
  detached_.reset();
  bubbles.clear();

  // 2. to 4. New groups, a fresh seed, then the bubbles, drawing for each
  //    its scale, x, y, speed, wobble frequency and amplitude in that order.
  auto water = std::make_unique<engine::Group>();
  water->name = "waterGroup";
  auto bubbleHolder = std::make_unique<engine::Group>();
  bubbleHolder->name = "bubbleGroup";
  reseed();
  engine::Random& random = gameRandom();
  bubbles.reserve(static_cast<std::size_t>(std::max(0, c.waterBubblesCount)));
  for (int i = 0; i < c.waterBubblesCount; ++i) {
    std::unique_ptr<engine::DisplayObject> image =
        runImage(kFamily, kFormat, kBubbleFrame, kBubbleSize, kBubbleSize);
    const auto scale = static_cast<float>(random.uniform() * c.waterBubblesMaxScale);
    image->xScale = scale;
    image->yScale = scale;
    image->x = static_cast<float>(random.uniform() * g.G_screenWidth);
    image->y = static_cast<float>(random.uniform() * kBubbleDepthFactor * c.waterHeight);
    Bubble bubble;
    bubble.speed = random.uniform() * c.waterBubbleSpeedMax;
    bubble.wobbleFreq = random.uniform() * c.waterBubbleWobbleFreqMax;
    bubble.wobbleAmp = random.uniform() * c.waterBubbleWobbleAmpMax;
    bubble.image = bubbleHolder->insert(std::move(image));
    bubbles.push_back(bubble);
  }

  // 5. The body and the six strips.
  totalTime = 0;
  auto body = runImage(kFamily, kFormat, kBodyFrame, static_cast<float>(g.G_screenWidth),
                       static_cast<float>(c.waterHeight));
  body->x = static_cast<float>(g.G_screenWidth / 2);
  body->name = "waterblock";
  std::array<std::unique_ptr<engine::DisplayObject>, 3> base, overlay;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto w = static_cast<float>(kStripWidth[i]);
    base[i] = runImage(kFamily, kFormat, kBaseFrames[i], w, static_cast<float>(kStripHeight));
    overlay[i] = runImage(kFamily, kFormat, kOverlayFrames[i], w, static_cast<float>(kStripHeight));
    base[i]->x = overlay[i]->x = static_cast<float>(kStripStartX[i]);
    base[i]->name = kBaseFrames[i];
    overlay[i]->name = kOverlayFrames[i];
  }

  // 6. On only with a level that has water.
  useWaterInLevel = levelSettings != nullptr && levelSettings->hasWater;

  // 7. Bottom to top: body, base strips, overlay strips, bubbles.
  waterblock = water->insert(std::move(body));
  for (std::size_t i = 0; i < 3; ++i) waterTop[i] = water->insert(std::move(base[i]));
  for (std::size_t i = 0; i < 3; ++i) waterTopB[i] = water->insert(std::move(overlay[i]));
  bubbleGroup = water->insert(std::move(bubbleHolder));
  if (view) {
    waterGroup = view->insert(std::move(water));
  } else {
    detached_ = std::move(water);
    waterGroup = engine::Ref<engine::Group>(detached_);
  }

  // 8. The start place, wholly below the canvas.
  placeAt(g.G_screenHeight + c.waterStart - c.waterHeight);

  // 9. The body and the base strips are see-through.
  const auto alpha = static_cast<float>(c.waterAlpha);
  if (auto* b = waterblock.get()) b->alpha = alpha;
  for (const auto& strip : waterTop) {
    if (auto* s = strip.get()) s->alpha = alpha;
  }

  // 10.
  audioController().WaterStop();
}

void WaterControl::placeAt(double line) {
  const double h = configuration().waterHeight;
  waterheight = line + h;
  if (auto* b = waterblock.get()) b->y = static_cast<float>(line + h / 2);
  const double stripY = line - kStripHeight / 2;
  for (std::size_t i = 0; i < 3; ++i) {
    if (auto* s = waterTop[i].get()) s->y = static_cast<float>(stripY);
    if (auto* s = waterTopB[i].get()) s->y = static_cast<float>(stripY);
  }
  if (auto* bg = bubbleGroup.get()) bg->y = static_cast<float>(stripY - kBubbleGroupAboveStrips);
}

void WaterControl::update(double dy, double dt, bool frozen, bool robotDead) {
  if (!useWaterInLevel) return;
  const Configuration& c = configuration();
  const Globals& g = globals();
  const double s = dt / 1000.0;
  totalTime += s;
  auto* body = waterblock.get();
  if (!body) return;  // the view holding the water is gone

  if (!frozen) {
    // Follow the scroll, then rise (all three tests strict, on the moved
    // position): past the wait, the robot in the lower half, the water
    // line still below y = G_screenHeight - waterHeight.
    body->y += static_cast<float>(dy);
    waterheight += dy;
    const std::optional<double> robot = robotY ? robotY() : std::nullopt;
    const bool robotLow = robot && *robot > g.G_screenHeight / 2;
    const bool belowCap = body->y > g.G_screenHeight - c.waterHeight / 2;
    if (totalTime > c.waterDelayTime && robotLow && belowCap) {
      double rise = s * c.waterRiseSpeed;
      if (robotDead) rise *= kDeadRiseFactor;
      body->y -= static_cast<float>(rise);
      waterheight -= rise;
    }
    if (body->y < g.G_displayBottom + kSoundBelowBottom) {
      audioController().WaterPlay();
    } else {
      audioController().WaterStop();
    }
  }

  // The strips and the bubbles follow the body; the body's y is the one
  // place the water's height lives on screen.
  const double stripY = body->y - c.waterHeight / 2 - kStripHeight / 2;
  for (const auto& strip : waterTop) {
    if (auto* st = strip.get()) st->y = static_cast<float>(stripY);
  }
  if (auto* bg = bubbleGroup.get()) bg->y = static_cast<float>(stripY - kBubbleGroupAboveStrips);
  moveBubbles(s);
  moveStrips(s);
  for (std::size_t i = 0; i < 3; ++i) {
    auto* base = waterTop[i].get();
    auto* overlay = waterTopB[i].get();
    if (base && overlay) {
      overlay->x = base->x;
      overlay->y = base->y;
    }
  }
}

void WaterControl::moveBubbles(double s) {
  const Configuration& c = configuration();
  const double rightEdge = globals().G_screenWidth + kBubbleSideMargin;
  const double restartY = kBubbleDepthFactor * c.waterHeight;
  for (const Bubble& bubble : bubbles) {
    auto* b = bubble.image.get();
    if (!b) continue;
    double x = b->x + s * c.waterspeed + s * bubble.wobbleAmp * std::sin(bubble.wobbleFreq * totalTime);
    double y = b->y - s * bubble.speed;
    if (x > rightEdge) x = -kBubbleSideMargin;
    if (y < 0) {
      y = restartY;
      b->alpha = 1;
    } else if (y < kBubbleFadeBand) {
      b->alpha = static_cast<float>(y / kBubbleFadeBand);
    }
    b->x = static_cast<float>(x);
    b->y = static_cast<float>(y);
  }
}

void WaterControl::moveStrips(double s) {
  const Configuration& c = configuration();
  const double wrapX = 2 * globals().G_screenWidth;
  auto* s1 = waterTop[0].get();
  auto* s2 = waterTop[1].get();
  auto* s3 = waterTop[2].get();
  if (!s1 || !s2 || !s3) return;
  for (auto* strip : {s1, s2, s3}) strip->x += static_cast<float>(s * c.waterspeed);
  // A strip that has run off to the right goes edge to edge directly left
  // of the one named, so the three run as an endless belt over 0 to 768.
  const auto halfPair = [](std::size_t a, std::size_t b) {
    return static_cast<float>((kStripWidth[a] + kStripWidth[b]) / 2);
  };
  if (s1->x > wrapX) s1->x = s2->x - halfPair(0, 1);
  if (s2->x > wrapX) s2->x = s3->x - halfPair(1, 2);
  if (s3->x > wrapX) s3->x = s1->x - halfPair(2, 0);
}

void WaterControl::toFront() {
  if (auto* w = waterGroup.get()) w->toFront();
}

void WaterControl::frontObjects(std::vector<engine::DisplayObject*>& lifts) const {
  if (auto* w = waterGroup.get()) lifts.push_back(w);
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
