// The physics world: units, contact rules, deferred changes, determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/physics/world.h"

namespace {

using engine::physics::BodyDef;
using engine::physics::BodyId;
using engine::physics::BodyOwner;
using engine::physics::BodyType;
using engine::physics::BoxShape;
using engine::physics::CircleShape;
using engine::physics::Collision;
using engine::physics::CollisionPhase;
using engine::physics::PostCollision;
using engine::physics::PreCollision;
using engine::physics::Vec;
using engine::physics::World;
using engine::physics::WorldDef;

// Length of one step in seconds; the expected speeds and distances below depend on the world using
// the same value.
constexpr float kDt = 1.0f / 30.0f;

// Records what it hears; optional hooks decide or react. Each test owns its
// recorders, so nothing survives from one test to the next.
class Recorder final : public BodyOwner {
 public:
  struct Heard {
    std::string kind;  // "began", "ended", "pre", "post"
    BodyId self;
    BodyId other;
    std::string otherCollType;
  };

  // Called after the event has been recorded, so a contact that the hook switches off still counts
  // as "pre" in heard.
  std::function<void(PreCollision&)> onPre;
  std::function<void(const PostCollision&)> onPost;
  std::vector<Heard> heard;

  void onCollision(const Collision& e) override {
    heard.push_back({engine::physics::phaseName(e.phase), e.self, e.other, e.otherCollType});
  }
  void onPreCollision(PreCollision& e) override {
    heard.push_back({"pre", e.self, e.other, e.otherCollType});
    if (onPre) onPre(e);
  }
  void onPostCollision(const PostCollision& e) override {
    heard.push_back({"post", e.self, e.other, e.otherCollType});
    if (onPost) onPost(e);
  }
  int count(const std::string& kind) const {
    int n = 0;
    for (const auto& h : heard) n += h.kind == kind ? 1 : 0;
    return n;
  }
};

// The position is the centre of the box, as the resting heights in these tests show. The owner is
// held weakly, so the test has to keep its shared_ptr for as long as the body should report.
BodyDef box(BodyType type, Vec at, float w, float h, std::string collType = {},
            std::weak_ptr<BodyOwner> owner = {}) {
  BodyDef d;
  d.type = type;
  d.position = at;
  d.shapes.push_back(BoxShape{w, h});
  d.collType = std::move(collType);
  d.owner = std::move(owner);
  return d;
}

// --- units ---

struct FallCase {
  float pixelsPerMetre;
};

void PrintTo(const FallCase& c, std::ostream* os) { *os << c.pixelsPerMetre << " units per metre"; }

class FallTest : public ::testing::TestWithParam<FallCase> {};

TEST_P(FallTest, FallsWithGravityScaledToCanvasUnits) {
  WorldDef def;
  def.pixelsPerMetre = GetParam().pixelsPerMetre;
  World world(def);
  const BodyId b = world.createBody(box(BodyType::Dynamic, {100, 0}, 30, 30));

  for (int i = 0; i < 30; ++i) world.step();

  // Semi-implicit Euler: after n steps v = g n dt and y = g dt^2 n (n + 1) / 2,
  // with g = 50 m/s^2 times the scale.
  const float g = 50.0f * def.pixelsPerMetre;
  const auto st = world.state(b);
  ASSERT_TRUE(st);
  EXPECT_NEAR(st->velocity.y, g * 30 * kDt, g * 0.001f);
  EXPECT_NEAR(st->position.y, g * kDt * kDt * 30 * 31 / 2, g * 0.001f);
  EXPECT_FLOAT_EQ(st->position.x, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Scales, FallTest, ::testing::Values(FallCase{30}, FallCase{60}));

TEST(World, NotRunningStandsStill) {
  World world;
  const BodyId b = world.createBody(box(BodyType::Dynamic, {0, 0}, 10, 10));
  // Steps are still called while the world is stopped, but they must change nothing; after
  // setRunning(true) a single step is enough to move the body.
  world.setRunning(false);
  for (int i = 0; i < 10; ++i) world.step();
  EXPECT_EQ(*world.position(b), (Vec{0, 0}));
  world.setRunning(true);
  world.step();
  EXPECT_GT(world.position(b)->y, 0.0f);
}

// --- contact rules ---

// A dynamic box shot up from under a platform; the platform's owner may let
// bodies through from below.
struct Shot {
  // Y grows downwards, so the highest point is the smallest y. The start value lies below any real
  // position, and the first step replaces it.
  float highest = 1e9f;
  float final = 0;
};

// The platform covers y from -10 to 10 and the body starts below it at 100. The only difference
// between the two runs is the hook, so a different path can come from nothing else.
Shot shootThroughPlatform(bool oneWay) {
  World world;
  auto platformOwner = std::make_shared<Recorder>();
  const BodyId platform =
      world.createBody(box(BodyType::Static, {0, 0}, 200, 20, "staticfloor", platformOwner));
  const BodyId body = world.createBody(box(BodyType::Dynamic, {0, 100}, 20, 20, "player"));
  if (oneWay) {
    platformOwner->onPre = [platform](PreCollision& e) {
      // Let through whatever is not yet wholly above the platform's top.
      const auto other = e.world.position(e.other);
      const auto self = e.world.position(platform);
      // The body's underside is y + 10 and the platform's top is -10, so the contact is switched
      // off while the body's y is greater than -19.5. At rest on top it is -20 and the contact
      // holds; the half unit keeps small errors from dropping it through.
      if (other && self && other->y + 10 > self->y - 10 + 0.5f) e.setEnabled(false);
    };
  }
  // Negative y is up. Gravity of 1500 units/s^2 would let this speed climb 1200 * 1200 / 3000 =
  // 480 units, far more than is needed to clear the platform.
  world.setLinearVelocity(body, {0, -1200});
  Shot shot;
  for (int i = 0; i < 90; ++i) {
    world.step();
    shot.highest = std::min(shot.highest, world.position(body)->y);
  }
  shot.final = world.position(body)->y;
  return shot;
}

TEST(Contacts, PreCollisionSwitchedOffMakesAOneWayFloor) {
  const Shot solid = shootThroughPlatform(false);
  // Touching from below puts the body's centre at about 20, and the limit of 15 leaves room for
  // slight overlap. Afterwards it falls away, so the final y is larger still.
  EXPECT_GT(solid.highest, 15.0f);  // stopped under the platform
  EXPECT_GT(solid.final, 15.0f);

  const Shot oneWay = shootThroughPlatform(true);
  EXPECT_LT(oneWay.highest, -100.0f);           // went up through it
  EXPECT_NEAR(oneWay.final, -20.0f, 1.0f);      // and came to rest on top
}

struct SensorCase {
  const char* name;
  // Makes the floor solid before the first step, long before the body can reach it.
  bool solidBeforeArrival;
  // Turns the floor back into a sensor under a body that already rests on it, which has to let go
  // and fall.
  bool sensorAgainAfterLanding;
  bool expectResting;
};

void PrintTo(const SensorCase& c, std::ostream* os) { *os << c.name; }

class SensorTest : public ::testing::TestWithParam<SensorCase> {};

TEST_P(SensorTest, SwitchingDecidesWhetherTheBodyStops) {
  const SensorCase c = GetParam();
  World world;
  auto floorOwner = std::make_shared<Recorder>();
  BodyDef floorDef = box(BodyType::Static, {0, 300}, 400, 20, "", floorOwner);
  floorDef.isSensor = true;
  const BodyId floor = world.createBody(floorDef);
  const BodyId body = world.createBody(box(BodyType::Dynamic, {0, 0}, 20, 20));

  if (c.solidBeforeArrival) world.setSensor(floor, false);
  // The fall covers 280 units in about 18 steps, so 45 steps are enough to land and settle, or to
  // be far below a floor that is only a sensor.
  for (int i = 0; i < 45; ++i) world.step();
  if (c.sensorAgainAfterLanding) world.setSensor(floor, true);
  // When the floor lets go here, 15 steps from rest add 1500 / 900 * 120 = 200 units, which takes
  // the body from 280 to about 480 and past the limit of 400.
  for (int i = 0; i < 15; ++i) world.step();

  const float y = world.position(body)->y;
  if (c.expectResting) {
    // The floor's top is at 300 - 10 = 290, and the body's half height of 10 puts its centre at
    // 280.
    EXPECT_NEAR(y, 280.0f, 1.0f);
  } else {
    EXPECT_GT(y, 400.0f);
  }
  // A sensor reports the touch too, but is never offered for resolving.
  EXPECT_GE(floorOwner->count("began"), 1);
  if (!c.solidBeforeArrival) {
    EXPECT_EQ(floorOwner->count("post"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SensorTest,
    ::testing::Values(SensorCase{"StaysSensor", false, false, false},
                      SensorCase{"SolidStops", true, false, true},
                      SensorCase{"SolidThenSensorDrops", true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Contacts, ALastingTouchBeginsOnceAndIsOfferedOncePerStep) {
  World world;
  auto groundOwner = std::make_shared<Recorder>();
  auto boxOwner = std::make_shared<Recorder>();
  // The box is two fixtures: they still make one touch.
  BodyDef boxDef = box(BodyType::Dynamic, {0, 0}, 20, 20, "player", boxOwner);
  // Offset by 20 units, so the second box sits right beside the first and both come down on the
  // ground together. Events are counted per pair of bodies, not per pair of shapes.
  boxDef.shapes.push_back(BoxShape{20, 20, {20, 0}});
  const BodyId ground = world.createBody(box(BodyType::Static, {0, 100}, 400, 20, "ground", groundOwner));
  const BodyId body = world.createBody(boxDef);

  for (int i = 0; i < 60; ++i) world.step();
  EXPECT_EQ(boxOwner->count("began"), 1);
  EXPECT_EQ(groundOwner->count("began"), 1);
  EXPECT_EQ(boxOwner->count("ended"), 0);
  // Resting with sleep off: one pre and one post per step while touching.
  EXPECT_GE(boxOwner->count("pre"), 40);
  // The body has 80 units to fall and gets there after about 10 of the 60 steps, which leaves
  // around 50 with contact. The bounds of 40 and 60 allow for settling but rule out one event per
  // shape, which would give about 100.
  EXPECT_LE(boxOwner->count("pre"), 60);
  EXPECT_EQ(boxOwner->count("pre"), boxOwner->count("post"));
  EXPECT_EQ(groundOwner->count("pre"), boxOwner->count("pre"));
  for (const auto& h : boxOwner->heard) {
    EXPECT_EQ(h.self, body);
    EXPECT_EQ(h.other, ground);
    EXPECT_EQ(h.otherCollType, "ground");
  }

  // Moving the body away by hand has to end the touch just as a bounce would: once for each side,
  // with the other body's type still given.
  world.setPosition(body, {0, -300});
  world.step();
  world.step();
  EXPECT_EQ(boxOwner->count("ended"), 1);
  EXPECT_EQ(groundOwner->count("ended"), 1);
  EXPECT_EQ(groundOwner->heard.back().otherCollType, "player");
}

TEST(Contacts, RemovalInsideACallbackIsDeferredAndTheBodyFallsSilent) {
  World world;
  auto robot = std::make_shared<Recorder>();
  auto coin = std::make_shared<Recorder>();
  // The coin is solid and lies in the robot's path, so the robot can only reach the ground below
  // if the coin really leaves the world.
  const BodyId coinBody = world.createBody(box(BodyType::Static, {0, 100}, 50, 20, "coin", coin));
  world.createBody(box(BodyType::Static, {0, 400}, 400, 20, "ground"));
  const BodyId robotBody = world.createBody(box(BodyType::Dynamic, {0, 0}, 20, 20, "player", robot));

  int collected = 0;
  bool lockedInside = false;
  bool deadAtOnce = false;
  std::size_t coinHeardAtRemoval = 0;
  robot->onPost = [&collected, &lockedInside, &deadAtOnce, &coinHeardAtRemoval,
                   coin](const PostCollision& e) {
    // The robot later lands on the ground and hears from it at each step too; those events must
    // not be counted or cause a removal.
    if (e.otherCollType != "coin") return;
    ++collected;
    e.world.removeBody(e.other);
    e.world.removeBody(e.other);  // a second removal is harmless
    // A locked world is in the middle of its step and puts changes off. The handle must
    // nevertheless count as dead straight away, which the next line records.
    lockedInside = e.world.locked();
    deadAtOnce = !e.world.isAlive(e.other);
    // Taken after the removal but still inside the callback, so anything delivered to the coin
    // later, even in the same step, would make the final count differ.
    coinHeardAtRemoval = coin->heard.size();
  };

  for (int i = 0; i < 60; ++i) world.step();

  EXPECT_EQ(collected, 1);
  EXPECT_TRUE(lockedInside);
  EXPECT_TRUE(deadAtOnce);
  EXPECT_FALSE(world.isAlive(coinBody));
  EXPECT_EQ(world.bodyCount(), 2u);
  // From the removal on the coin heard nothing: no post, no "ended".
  EXPECT_GE(coin->count("began"), 1);
  EXPECT_EQ(coin->heard.size(), coinHeardAtRemoval);
  EXPECT_EQ(coin->count("ended"), 0);
  // With the coin gone the robot fell on to the ground.
  EXPECT_NEAR(world.position(robotBody)->y, 380.0f, 1.0f);
}

TEST(Contacts, ChangesAskedInsideACallbackApplyAfterTheStep) {
  World world;
  auto ground = std::make_shared<Recorder>();
  world.createBody(box(BodyType::Static, {0, 100}, 400, 20, "ground", ground));
  // At 80 the body's underside lies exactly on the ground's top at 90, so the first step already
  // brings the contact that the hook waits for.
  const BodyId body = world.createBody(box(BodyType::Dynamic, {0, 80}, 20, 20));

  BodyId made;
  bool askedInside = false;
  ground->onPre = [&made, &askedInside](PreCollision& e) {
    // One request is enough; without this guard another offer of the contact would create a second
    // body and spoil the count of three.
    if (askedInside) return;
    askedInside = true;
    e.world.setPosition(e.other, {500, -500});
    e.world.setLinearVelocity(e.other, {0, 0});
    // The handle works at once, even inside the step: the position asked for can be read back
    // before the callback returns.
    made = e.world.createBody(box(BodyType::Static, {7, 8}, 10, 10, "made"));
    // Reads still answer the state from before the request.
    EXPECT_NE(*e.world.position(e.other), (Vec{500, -500}));
    EXPECT_EQ(*e.world.position(made), (Vec{7, 8}));
  };
  world.step();
  ASSERT_TRUE(askedInside);
  // The move is applied after the step's own motion, so the body is found exactly where it was
  // put, with no gravity added on top.
  EXPECT_NEAR(world.position(body)->x, 500.0f, 1e-3f);
  EXPECT_NEAR(world.position(body)->y, -500.0f, 1e-3f);
  EXPECT_TRUE(world.isAlive(made));
  EXPECT_EQ(world.collType(made), "made");
  EXPECT_EQ(world.bodyCount(), 3u);
}

TEST(Handles, ARemovedBodysHandleNeverReachesItsSuccessor) {
  World world;
  auto owner = std::make_shared<Recorder>();
  const BodyId first = world.createBody(box(BodyType::Dynamic, {0, 0}, 10, 10, "first", owner));
  world.removeBody(first);
  const BodyId second = world.createBody(box(BodyType::Dynamic, {0, 0}, 10, 10, "second"));
  // The slot is used again, so the index alone can't tell the two bodies apart. The old handle has
  // to be recognised as outdated by what else it carries.
  EXPECT_EQ(second.index, first.index);
  EXPECT_FALSE(world.isAlive(first));
  EXPECT_FALSE(world.position(first).has_value());
  EXPECT_EQ(world.collType(first), "");
  world.setPosition(first, {99, 99});  // ignored, does not move the successor
  EXPECT_EQ(*world.position(second), (Vec{0, 0}));
  EXPECT_FALSE(BodyId{}.valid());
}

TEST(Handles, AGoneOwnerHearsNothingAndBreaksNothing) {
  World world;
  auto owner = std::make_shared<Recorder>();
  std::weak_ptr<Recorder> watch = owner;
  world.createBody(box(BodyType::Static, {0, 100}, 400, 20, "ground"));
  const BodyId body = world.createBody(box(BodyType::Dynamic, {0, 0}, 20, 20, "player", owner));
  owner.reset();
  for (int i = 0; i < 30; ++i) world.step();
  // The test gave up the only strong reference it had, so this would fail if the world or the body
  // kept the owner alive.
  EXPECT_TRUE(watch.expired());
  EXPECT_NEAR(world.position(body)->y, 80.0f, 1.0f);
}

// --- impulses ---

TEST(Impulse, AtTheCentrePushesAndOffCentreAlsoSpins) {
  WorldDef def;
  // Without gravity the speeds read below come from the impulses alone.
  def.gravity = {0, 0};
  World world(def);
  // 30 by 30 units at 30 units per metre: 1 m^2, 1 kg, inertia 1/6 kg m^2.
  const BodyId a = world.createBody(box(BodyType::Dynamic, {0, 0}, 30, 30));
  const BodyId b = world.createBody(box(BodyType::Dynamic, {200, 0}, 30, 30));

  // Impulses are in kg m/s, while points and speeds are in canvas units: 2 on a body of 1 kg gives
  // 2 m/s, which is 60 units per second.
  world.applyLinearImpulse(a, {2, 0}, {0, 0});
  // The point is given in world coordinates. The body's centre is at x = 200, so 215 is 15 units
  // or 0.5 m to the right, and that lever makes the spin.
  world.applyLinearImpulse(b, {0, 1}, {215, 0});  // downward, at the right edge

  // Read without a step in between: outside a step an impulse changes the speeds at once, but the
  // angle only changes when the world moves on.
  const auto sa = *world.state(a);
  EXPECT_NEAR(sa.velocity.x, 60.0f, 1e-3f);
  EXPECT_NEAR(sa.velocity.y, 0.0f, 1e-3f);
  EXPECT_NEAR(sa.angularVelocityDeg, 0.0f, 1e-3f);

  const auto sb = *world.state(b);
  EXPECT_NEAR(sb.velocity.y, 30.0f, 1e-3f);
  // 0.5 m * 1 kg m/s / (1/6 kg m^2) = 3 rad/s, clockwise on screen.
  EXPECT_NEAR(sb.angularVelocityDeg, 3.0f * 180.0f / std::numbers::pi_v<float>, 0.01f);

  world.step();
  EXPECT_GT(world.state(b)->angleDeg, 0.0f);
}

// --- determinism ---

std::vector<Vec> runScene() {
  World world;
  auto platform = std::make_shared<Recorder>();
  platform->onPre = [](PreCollision& e) {
    const auto v = e.world.velocity(e.other);
    // Negative y is upwards, so this floor lets go of bodies that rise and holds those that fall.
    // It brings the switching of contacts into the comparison.
    if (v && v->y < 0) e.setEnabled(false);  // let rising bodies through
  };
  world.createBody(box(BodyType::Static, {384, 1000}, 768, 20, "ground"));
  world.createBody(box(BodyType::Static, {384, 600}, 300, 20, "staticfloor", platform));
  std::vector<BodyId> bodies;
  for (int i = 0; i < 12; ++i) {
    BodyDef d;
    // The twelve bodies start 31 units apart from x = 200 to 541, at four heights from 100 to 151,
    // and each is tilted 7 degrees more than the one before, so they land at different times and
    // angles.
    d.position = {200.0f + 31.0f * static_cast<float>(i), 100.0f + 17.0f * static_cast<float>(i % 4)};
    d.angleDeg = 7.0f * static_cast<float>(i);
    // Bodies 0, 3, 6 and 9 are circles and the other eight are boxes of growing width, so both
    // kinds of shape take part.
    if (i % 3 == 0) {
      d.shapes.push_back(CircleShape{12});
    } else {
      d.shapes.push_back(BoxShape{20.0f + static_cast<float>(i), 24});
    }
    d.bounce = i % 2 ? 0.4f : 0.0f;
    d.friction = 0.9f;
    bodies.push_back(world.createBody(d));
  }
  std::vector<Vec> trace;
  for (int step = 0; step < 300; ++step) {
    if (step == 100) {
      for (std::size_t i = 0; i < bodies.size(); ++i) {
        // The sideways part runs from -0.1 for the first body to 0.12 for the last. The point is
        // the world's origin, not the body's centre, so the kick also sets the bodies spinning.
        world.applyLinearImpulse(bodies[i], {0.02f * static_cast<float>(i) - 0.1f, -3.0f}, {0, 0});
      }
    }
    world.step();
    world.forEachBody([&trace](BodyId, const engine::physics::BodyState& s) {
      trace.push_back(s.position);
    });
  }
  return trace;
}

TEST(Determinism, SameInputsGiveIdenticalPositions) {
  const auto first = runScene();
  const auto second = runScene();
  // Two fixed bodies and twelve moving ones make 14 entries per step, 4200 in all. A body that got
  // lost on the way would show up here.
  ASSERT_EQ(first.size(), 300u * 14u);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Compared exactly and without tolerance: a difference in the last bit would grow with each
    // further contact.
    ASSERT_EQ(first[i].x, second[i].x) << "at " << i;
    ASSERT_EQ(first[i].y, second[i].y) << "at " << i;
  }
}

TEST(Shapes, ABoxWithoutSizeIsRefusedWithAMessage) {
  World world;
  engine::log::Capture capture;
  // The width is 0 and the height is not, so a single bad side is enough for the shape to be
  // refused.
  const BodyId b = world.createBody(box(BodyType::Dynamic, {0, 0}, 0, 10, "flat"));
  EXPECT_TRUE(capture.contains("positive size"));
  EXPECT_TRUE(world.isAlive(b));  // the body exists; it just touches nothing
  // Stepping shows that a body left without any shape does not upset the world, and its position
  // can still be read afterwards.
  for (int i = 0; i < 3; ++i) world.step();
  EXPECT_TRUE(world.position(b).has_value());
}

TEST(Describe, ABodyReadBackRebuildsTheSameBodyElsewhere) {
  World world;
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.position = {120, 40};
  def.angleDeg = 30;
  def.fixedRotation = true;
  def.gravityScale = 0.5f;
  def.density = 2;
  def.friction = 0.4f;
  def.bounce = 0.1f;
  def.collType = "crate";
  BoxShape plank;
  plank.width = 60;
  plank.height = 10;
  plank.offset = {5, -3};
  plank.angleDeg = 15;
  def.shapes = {plank, CircleShape{8, {-20, 0}}};
  const BodyId original = world.createBody(def);
  world.setSensor(original, true);
  const std::optional<BodyDef> read = world.describe(original);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->type, BodyType::Dynamic);
  EXPECT_NEAR(read->position.x, 120, 1e-3);
  EXPECT_NEAR(read->angleDeg, 30, 1e-3);
  EXPECT_TRUE(read->fixedRotation);
  EXPECT_TRUE(read->isSensor);
  EXPECT_FLOAT_EQ(read->gravityScale, 0.5f);
  EXPECT_FLOAT_EQ(read->friction, 0.4f);
  EXPECT_EQ(read->collType, "crate");
  ASSERT_EQ(read->shapes.size(), 2u);
  const auto* box = std::get_if<BoxShape>(&read->shapes[0]);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->width, 60, 1e-3);
  EXPECT_NEAR(box->height, 10, 1e-3);
  EXPECT_NEAR(box->offset.x, 5, 1e-3);
  EXPECT_NEAR(box->offset.y, -3, 1e-3);
  EXPECT_NEAR(std::fmod(box->angleDeg + 360, 90), 15, 1e-3);
  const auto* round = std::get_if<CircleShape>(&read->shapes[1]);
  ASSERT_TRUE(round);
  EXPECT_NEAR(round->radius, 8, 1e-4);
  EXPECT_NEAR(round->offset.x, -20, 1e-4);

  // Rebuilt in another world, it falls as the original does.
  World other;
  BodyDef again = *read;
  again.isSensor = false;
  world.setSensor(original, false);
  const BodyId copy = other.createBody(again);
  for (int i = 0; i < 20; ++i) {
    world.step();
    other.step();
  }
  EXPECT_NEAR(other.position(copy)->y, world.position(original)->y, 1e-3);
  EXPECT_FALSE(world.describe(BodyId{}));
}

}  // namespace
