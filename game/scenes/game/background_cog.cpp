/*
 * Builds a wall cog as two pictures of one frame, then moves and turns them as a pair. Creation
 * fixes the sideways offset and leaves the vertical one to the reset; each later update shifts
 * both pictures by equal amounts, so the offset lasts. The type table and the speed lookup share
 * one number and both fall back to type 1.
 */
#include "scenes/game/background_cog.h"

#include <array>
#include <cmath>  // std::sin, std::cos
#include <memory>
#include <string>

#include "configuration.h"
#include "global.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {

constexpr const char* kFamily = "Game";
constexpr double kPi = 3.14159265358979323846;
// A cog carried more than 3 canvas heights down goes back 5 heights.
constexpr double kCogWrapHeights = 3;
constexpr double kCogJumpHeights = 5;

// The shadow lies `length` away from the cog at `degrees` from straight down
// (towards the right).
BackgroundCog::Type makeType(const char* frame, float size, double degrees, double length) {
  const double a = degrees * kPi / 180;
  // Sine gives x because the angle starts from straight down: 29 degrees at length 51 gives about
  // 24.7 right and 44.6 down.
  return {frame, size, std::sin(a) * length, std::cos(a) * length};
}

}  // namespace

const BackgroundCog::Type& BackgroundCog::type(int cogType) {
  // Built once, on the first call, so the returned reference stays valid.
  static const std::array<Type, 3> types = {
      makeType("Large_cog_2", 980, 29, 51),
      makeType("Medium_cog_2", 570, 73, 46),
      makeType("Small_cog_2", 500, 39, 124),
  };
  return types[static_cast<std::size_t>((cogType >= 1 && cogType <= 3 ? cogType : 1) - 1)];
}

double BackgroundCog::speed(int cogType) {
  const Configuration& c = configuration();
  switch (cogType) {
    case 2: return c.cog2Speed;
    case 3: return c.cog3Speed;
    default: return c.cog1Speed;
  }
}

BackgroundCog BackgroundCog::make(double x, double y, engine::Group& group, int cogType) {
  BackgroundCog cog;
  cog.cogType = cogType >= 1 && cogType <= 3 ? cogType : 1;
  const Type& t = type(cog.cogType);
  auto image = runImage(kFamily, "RGBA8888", t.frame, t.size, t.size);
  auto shadow = runImage(kFamily, "RGBA8888", t.frame, t.size, t.size);
  image->x = static_cast<float>(x);
  shadow->x = static_cast<float>(x + t.shadowX);
  shadow->alpha = kShadowAlpha;
  if (auto* picture = dynamic_cast<engine::Image*>(shadow.get())) {
    picture->fill = engine::Color{0, 0, 0, 1};
  }
  image->name = t.frame;
  shadow->name = std::string(t.frame) + ".shadow";
  cog.cogImage2 = group.insert(std::move(shadow));
  cog.cogImage1 = group.insert(std::move(image));
  // Must follow both inserts and the type choice: reset skips an empty handle and reads the type
  // for the shadow's offset.
  cog.reset(y);
  return cog;
}

void BackgroundCog::reset(double y) {
  if (auto* image = cogImage1.get()) image->y = static_cast<float>(y);
  if (auto* shadow = cogImage2.get()) shadow->y = static_cast<float>(y + type(cogType).shadowY);
}

void BackgroundCog::update(double dy, double /*ignored*/, double s) {
  auto* image = cogImage1.get();
  auto* shadow = cogImage2.get();
  if (!image || !shadow) return;
  const double h = globals().G_screenHeight;
  image->y += static_cast<float>(dy);
  shadow->y += static_cast<float>(dy);
  // Only the cog's own y is tested, and both jump together. With h = 1000, 3010 becomes -1990.
  if (image->y > kCogWrapHeights * h) {
    image->y -= static_cast<float>(kCogJumpHeights * h);
    shadow->y -= static_cast<float>(kCogJumpHeights * h);
  }
  image->rotation += static_cast<float>(speed(cogType) * s);
  // Copied, not added up separately, so the two angles cannot drift apart.
  shadow->rotation = image->rotation;
}

void BackgroundCog::toFront() {
  if (auto* image = cogImage1.get()) image->toFront();
}

}  // namespace game
