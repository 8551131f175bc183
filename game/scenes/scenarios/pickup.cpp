/*
 * Keeps a base y apart from the drawn y: scrolling moves the base, and the sine bob is added
 * afresh at each update, so it never builds up in the stored position.
 */
#include "scenes/scenarios/pickup.h"

#include <cmath>

#include "scenes/scenarios/runImage.h"

namespace game {

double pickupDrawnY(double baseY, double totalTime, double amplitude) {
  return baseY - std::sin(totalTime) * amplitude;
}

Pickup::Pickup(const Look& look, double x, double standY, engine::Group& group,
               const std::weak_ptr<RunWorld>& world)
    : look_(look) {
  world_ = world;
  y = standY - kPickupAboveStand;
  auto image = runImage("Game", "RGBA8888", look.frame, look.imageWidth, look.imageHeight);
  image->x = static_cast<float>(x);
  image->y = static_cast<float>(y);
  image->name = look.collType;
  obstacleImage1 = group.insert(std::move(image));
  // The body is placed where the image stands, so the image's x and y must be set first.
  body_ = addStaticBox(world_, obstacleImage1,
                       {.width = look.bodyWidth, .height = look.bodyHeight, .collType = look.collType});
}

void Pickup::update(double dy, double dx, double dt, bool /*poweredUp*/) {
  totalTime += dt / 1000;
  y += dy;
  auto* image = obstacleImage1.get();
  if (!image) return;  // collected: nothing of it is shown any more
  // x has no stored base: each step starts from the image's own last x.
  placeRunObject(world_, obstacleImage1, body_, wrapRoomX(image->x + dx),
                 pickupDrawnY(y, totalTime, look_.amplitude));
}

}  // namespace game
