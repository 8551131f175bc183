/*
 * Builds the barrier from a table of six images plus a hidden plate that carries the body, and
 * animates it from one running clock. Each update advances the clock first, derives the whole
 * lightning state from it, applies that to the three lightning images, and only then moves images
 * and plate with the scroll. The hum is asked for last, from the plate's new place.
 */
#include "scenes/scenarios/obstacle_dangerouswall.h"

#include <cmath>

#include "global.h"
#include "scenes/scenarios/runImage.h"
#include "scripts/audioController.h"

namespace game {

namespace {

struct Part {
  engine::Ref<engine::DisplayObject> ObstacleDangerousWall::*field;
  const char* frame;
  float width, height;
  double above;  // the centre above the stand y
};

// Creation and update both walk this table, so a row added here is built and scrolled without
// further code. Row order is insertion order. The posts span the plate's height: the lower covers
// 0 to 38 above the stand y, the upper 164 to 200.
constexpr Part kParts[] = {
    {&ObstacleDangerousWall::background, "floating_electric_barrier_BackGlare", 206, 130, 100},
    {&ObstacleDangerousWall::bottomFloat, "floating_electric_barrier_Bottom", 40, 38, 19},
    {&ObstacleDangerousWall::topFloat, "floating_electric_barrier_Top", 40, 36, 182},
    {&ObstacleDangerousWall::electric1, "floating_electric_barrier_Lightning1", 55, 148, 100},
    {&ObstacleDangerousWall::electric2, "floating_electric_barrier_Lightning2", 55, 148, 100},
    {&ObstacleDangerousWall::electric3, "floating_electric_barrier_Lightning3", 55, 148, 100},
};
constexpr double kHitAbove = 100;

bool above(double t, double period, double threshold) { return std::fmod(t, period) > threshold; }

// Toggles on each call, so an image flickers once per update for as long as its flip flag holds,
// not once per period.
void flip(const engine::Ref<engine::DisplayObject>& image) {
  if (auto* i = image.get()) i->xScale = -i->xScale;
}

void show(const engine::Ref<engine::DisplayObject>& image, bool shown) {
  if (auto* i = image.get()) i->isVisible = shown;
}

}  // namespace

ObstacleDangerousWall::Lightning ObstacleDangerousWall::lightning(double t) {
  // At t = 3.15 both extra lightnings show (3.15 above 2, 1.15 above 1), but only the first flips:
  // its remainder is 0.15, against 0.07 and 0.03 for the others.
  Lightning l;
  l.shown2 = above(t, 4, 2);
  l.shown3 = above(t, 2, 1);
  l.flip1 = above(t, 0.2, 0.1);
  l.flip2 = l.shown2 && above(t, 0.22, 0.11);
  l.flip3 = l.shown3 && above(t, 0.24, 0.12);
  return l;
}

std::shared_ptr<ObstacleDangerousWall> ObstacleDangerousWall::create(double x, double y, engine::Group& group,
                                                                     const std::weak_ptr<RunWorld>& world) {
  std::shared_ptr<ObstacleDangerousWall> barrier(new ObstacleDangerousWall());
  barrier->world_ = world;
  for (const Part& part : kParts) {
    auto image = runImage("Game", "RGBA8888", part.frame, part.width, part.height);
    image->x = static_cast<float>(x);
    image->y = static_cast<float>(y - part.above);
    (*barrier).*(part.field) = group.insert(std::move(image));
  }
  auto plate = runImage("Main", "RGB888", "pixel", kHitWidth, kHitHeight);
  plate->x = static_cast<float>(x);
  plate->y = static_cast<float>(y - kHitAbove);
  plate->isVisible = false;
  plate->name = "dangerouswall";
  barrier->obstacleImage1 = group.insert(std::move(plate));
  tintRunImage(barrier->obstacleImage1, engine::Color{0, 0, 1, 1});

  barrier->body_ = addStaticBox(
      world, barrier->obstacleImage1,
      {.width = kHitWidth, .height = kHitHeight, .collType = "dangerouswall"});
  return barrier;
}

void ObstacleDangerousWall::update(double dy, double dx, double dt, bool /*poweredUp*/) {
  totalTime += dt / 1000;
  const Lightning l = lightning(totalTime);
  show(electric1, true);
  if (l.flip1) flip(electric1);
  show(electric2, l.shown2);
  if (l.flip2) flip(electric2);
  show(electric3, l.shown3);
  if (l.flip3) flip(electric3);

  for (const Part& part : kParts) {
    if (auto* image = (this->*(part.field)).get()) image->y += static_cast<float>(dy);
  }
  auto* plate = obstacleImage1.get();
  // With the plate gone the images still flicker and scroll, but no body is placed and no hum
  // requested.
  if (!plate) return;
  placeRunObject(world_, obstacleImage1, body_, wrapRoomX(plate->x + dx), plate->y + dy);
  const Globals& g = globals();
  // Tests the plate's centre, so a barrier only partly on screen may not count yet; the request
  // repeats in every update while it does.
  if (plate->y > g.G_displayTop && plate->y < g.G_displayBottom) audioController().ElectricPlay();
}

}  // namespace game
