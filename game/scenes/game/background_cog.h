// background_cog: one turning cog of the factory wall behind a run, with
// its shadow - the same frame at the same size, tinted black at alpha 0.45,
// offset by its type's shadow offset and always at the cog's rotation. It
// moves with the camera like the wall and wraps in one direction only.
//
// The cog's images belong to the group it was made in and go with it; a
// cog whose images have gone does nothing. Made by backgroundControl.
// Depends on configuration (the turning speeds), global and the atlas
// (runImage). Main thread only.
#pragma once

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace game {

class BackgroundCog {
 public:
  // 1 large, 2 medium, 3 small.
  struct Type {
    const char* frame;
    float size;          // units, square
    double shadowX, shadowY;  // shadow offset from the cog (units)
  };
  static const Type& type(int cogType);
  static double speed(int cogType);  // degrees/s, positive clockwise on screen

  static constexpr float kShadowAlpha = 0.45f;

  // Creates a cog of the type at x with its image at y and inserts the
  // shadow, then the image, into `group`. A type outside 1..3 is taken as 1.
  static BackgroundCog make(double x, double y, engine::Group& group, int cogType);
  // Puts the image at y and the shadow at y + the shadow offset y.
  void reset(double y);
  // Moves the cog by dy, wraps it (y past 3 H goes back 5 H) and turns it
  // by its speed for s seconds. Nothing once its view is gone.
  void update(double dy, double ignored, double s);
  // Lifts the image (not the shadow) to the top of its group.
  void toFront();

  int cogType = 1;
  engine::Ref<engine::DisplayObject> cogImage1;  // the cog
  engine::Ref<engine::DisplayObject> cogImage2;  // its shadow
};

}  // namespace game
