// The run's physics world under the camera's pan: the pan moves objects on
// the screen and no body in the physics world, a body is moved only when
// its object really moves, an object nobody places keeps its place on the
// screen, and what the bodies do (falling, landing, spinning) is the same
// whatever the pans.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/display_object.h"
#include "scenes/game/runWorld.h"

namespace {

using engine::physics::BodyDef;
using engine::physics::BodyId;
using engine::physics::BodyType;
using engine::physics::BoxShape;

// A body of `type` on a new w x h object at x, y of the screen.
std::pair<BodyId, engine::Ref<engine::DisplayObject>> add(engine::Group& view, game::RunWorld& world, BodyType type,
                                                          float x, float y, float w = 40, float h = 40) {
  auto object = view.emplace<engine::Rect>(w, h);
  object->x = x;
  object->y = y;
  BodyDef def;
  def.type = type;
  BoxShape box;
  box.width = w;
  box.height = h;
  def.shapes = {box};
  return {world.addBody(object, def), object};
}

TEST(RunWorld, APanMovesObjectsOnTheScreenAndNoBodyInTheWorld) {
  struct Case {
    const char* what;
    float pan;
    bool placed;    // its controller moves it by the pan
    float screenY;  // where its object is after the step
  };
  const std::vector<Case> cases = {
      {"moved by the pan", 25, true, 525},
      {"not placed after the pan: keeps its place", 25, false, 500},
      {"no pan", 0, true, 500},
      {"a pan up", -40, true, 460},
  };
  for (const Case& c : cases) {
    engine::Group view;
    game::RunWorld world;
    const auto [floor, object] = add(view, world, BodyType::Static, 300, 500, 200, 20);
    const float worldY = world.world().position(floor)->y;
    world.scroll(c.pan);
    if (c.placed) world.setPosition(floor, 300, 500 + c.pan);
    world.step();
    EXPECT_NEAR(object->y, c.screenY, 1e-3) << c.what;
    if (c.placed) {
      EXPECT_NEAR(world.world().position(floor)->y, worldY, 1e-3) << c.what << ": the body stays in the world";
    }
    EXPECT_FLOAT_EQ(world.offsetY(), c.pan) << c.what;
  }
}

TEST(RunWorld, WhatTheBodiesDoIsTheSameUnderAPanningCamera) {
  // A box falls onto a floor; once with the camera still, once panning
  // every frame, both in screen terms.
  const auto fall = [](bool panning) {
    engine::Group view;
    game::RunWorld world;
    auto [floor, floorObject] = add(view, world, BodyType::Static, 384, 900, 700, 20);
    auto [box, boxObject] = add(view, world, BodyType::Dynamic, 380, 600, 40, 40);
    std::vector<float> above;  // the box's height over the floor, frame by frame
    for (int frame = 0; frame < 60; ++frame) {
      const float pan = panning ? 7.5f : 0;
      world.scroll(pan);
      // Every run object moves by the pan, as the controllers do.
      world.setPosition(floor, floorObject->x, floorObject->y + pan);
      world.setPosition(box, boxObject->x, boxObject->y + pan);
      world.step();
      above.push_back(floorObject->y - boxObject->y);
    }
    return above;
  };
  const std::vector<float> still = fall(false), panned = fall(true);
  ASSERT_EQ(still.size(), panned.size());
  for (std::size_t i = 0; i < still.size(); ++i) EXPECT_NEAR(panned[i], still[i], 0.05) << "frame " << i;
  EXPECT_NEAR(still.back(), 30, 1) << "landed: half the box and half the floor";
}

TEST(RunWorld, BodiesMadeAfterPansAndPushesAtScreenPointsLandWhereTheScreenSays) {
  engine::Group view;
  game::RunWorld panned, still;
  panned.world().setGravity({0, 0});
  still.world().setGravity({0, 0});
  panned.scroll(120);
  panned.scroll(-20);
  const auto [made, object] = add(view, panned, BodyType::Dynamic, 200, 300);
  EXPECT_NEAR(panned.world().position(made)->y, 300 - 100, 1e-3) << "the world is offset by the pans";
  panned.step();
  EXPECT_NEAR(object->y, 300, 1e-3);

  // The same push at the same point of the screen spins it as it would
  // with the camera still.
  const auto [unpanned, other] = add(view, still, BodyType::Dynamic, 200, 300);
  still.applyLinearImpulse(unpanned, {0.5f, 0}, {200, 280});
  panned.applyLinearImpulse(made, {0.5f, 0}, {200, 280});
  still.step();
  panned.step();
  const float spin = still.world().state(unpanned)->angularVelocityDeg;
  EXPECT_NE(spin, 0);
  EXPECT_NEAR(panned.world().state(made)->angularVelocityDeg, spin, 1e-3);
  EXPECT_NEAR(object->y, other->y, 1e-3);
}

}  // namespace
