// The robot: side wrap, the ground test, jumps and the head rule, the pill
// timers, every contact rule, deaths that count once and stalled frames.
#include <gtest/gtest.h>

#include <cmath>

#include "config.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

using engine::physics::BodyId;
using engine::physics::PostCollision;
using engine::physics::PreCollision;

// A floor object that only counts what happens to it.
class FakeObject final : public game::FloorObject {
 public:
  void update(double, double, double, bool) override {}
  BodyId body() const override { return body_; }
  const char* collType() const override { return "fake"; }
  engine::Ref<engine::DisplayObject> bodyImage() const override { return {}; }
  void explodeObject() override { ++explosions; }
  void onPostCollision(const PostCollision&) override { ++postContacts; }
  BodyId body_;
  int explosions = 0;
  int postContacts = 0;
};

class FakeBelt final : public game::BeltSurface {
 public:
  explicit FakeBelt(double v) : v_(v) {}
  double speed() const override { return v_; }

 private:
  double v_;
};

class RobotTest : public RunFixture {
 protected:
  // A world without gravity over one floor at the bottom: the robot floats
  // where it is put, and the scene waits for Play.
  void startBare() { startRun(makeLevel({solidRow()}), false); }
  // The robot on the bottom floor, after a running frame of no time has
  // made its ground test there.
  void standOnBottomFloor() {
    putRobot(384, game::globals().G_displayBottom - 106);
    robot().preUpdate(0, platforms().y);
    ASSERT_TRUE(robot().isOnGround);
  }

  // The robot hears one step of contact with `other`: pre then post, as the
  // world delivers them. Returns whether the contact stayed switched on.
  bool touch(BodyId other, const std::string& collType,
             std::weak_ptr<engine::physics::BodyOwner> owner = {}) {
    engine::physics::ContactEvent base{world().world(), robot().playerBody, other, collType, owner};
    bool enabled = true;
    PreCollision pre(base, enabled);
    robot().onPreContact(pre);
    if (enabled) robot().onPostContact(base);
    return enabled;
  }
};

// --- Side wrap ---

struct WrapCase {
  double x, expected;
};
class WrapTest : public RobotTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, EdgesAreOnePlace) {
  startBare();
  putRobot(GetParam().x, 600);
  robot().preUpdate(0, 0);  // no motion: only the wrap
  EXPECT_NEAR(robot().x(), GetParam().expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, WrapTest,
                         ::testing::Values(WrapCase{770, 2}, WrapCase{-3, 765}, WrapCase{768, 768},
                                           WrapCase{0, 0}, WrapCase{384, 384},
                                           WrapCase{768.5, 0.5}, WrapCase{768 * 3 + 5, 5},
                                           WrapCase{-768 - 2, 766}));

TEST_F(RobotTest, RunningStepWrapsAcrossTheRightEdge) {
  startBare();
  putRobot(765, 600);
  robot().preUpdate(game::config::content().frameMs(), 0);  // 250 / 30 units to the right
  EXPECT_NEAR(robot().x(), 765 + 250.0 / 30 - 768, 1e-3);
}

// --- Ground test: h = bottom - y + scroll, h mod 220 in (95, 110) ---

struct GroundCase {
  double h;
  bool onGround;
};
class GroundTest : public ::testing::TestWithParam<GroundCase> {};

TEST_P(GroundTest, BandBoundaries) {
  const double bottom = 1382;
  const double scroll = 37;
  // y such that bottom - y + scroll = h
  const double y = bottom + scroll - GetParam().h;
  EXPECT_EQ(game::PlayerControl::groundTest(bottom, y, scroll), GetParam().onGround)
      << "h = " << GetParam().h;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GroundTest,
    ::testing::Values(GroundCase{95, false}, GroundCase{95.01, true}, GroundCase{100, true},
                      GroundCase{106, true}, GroundCase{109.99, true}, GroundCase{110, false},
                      GroundCase{94.99, false}, GroundCase{110.01, false},
                      GroundCase{220 * 3 + 100, true}, GroundCase{220 * 3 + 110, false},
                      // negative h: the modulo still gives 0..220
                      GroundCase{-120, true},      // 100
                      GroundCase{-125, false},     // 95
                      GroundCase{-110.01, true},   // 109.99
                      GroundCase{-110, false},     // 110
                      GroundCase{-440 + 105, true}, GroundCase{0, false}));

// --- Jumps ---

TEST_F(RobotTest, JumpStartsOnlyOnTheGroundAndNotDuringAJump) {
  startBare();
  standOnBottomFloor();
  robot().conveyorSpeed = 80;
  robot().jump();
  EXPECT_DOUBLE_EQ(robot().jumpingTime, 500);
  EXPECT_DOUBLE_EQ(robot().conveyorSpeed, 0);

  robot().preUpdate(game::config::content().frameMs(), 0);
  const double left = robot().jumpingTime;
  robot().jump();  // while the jump is on
  EXPECT_DOUBLE_EQ(robot().jumpingTime, left);

  robot().jumpingTime = 0;
  robot().isOnGround = false;  // the last ground test failed
  robot().jump();
  EXPECT_DOUBLE_EQ(robot().jumpingTime, 0);
}

TEST_F(RobotTest, JumpRisesThirteenFramesAndKeepsTheLastGroundTest) {
  startBare();
  standOnBottomFloor();
  const double y0 = robot().y();
  robot().jump();
  int frames = 0;
  while (robot().jumpingTime > 0 && frames < 100) {
    robot().preUpdate(game::config::content().frameMs(), 0);
    ++frames;
  }
  EXPECT_EQ(frames, 13);
  EXPECT_DOUBLE_EQ(robot().jumpingTime, -1);
  EXPECT_NEAR(robot().jumpedHeight, 260, 1e-6);
  EXPECT_NEAR(y0 - robot().y(), 260, 1e-3);
  // No running frame since: the ground test is not made again.
  EXPECT_TRUE(robot().isOnGround);
}

// Head rule: a floor piece above the robot's centre (more than 5 units)
// ends a jump that has less than 350 ms to go.
struct HeadCase {
  double pieceAbove;  // robot y - piece y
  double jumpingTime;
  double expected;
};
class HeadRuleTest : public RobotTest, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(HeadRuleTest, Table) {
  startBare();
  putRobot(384, 600);
  const BodyId piece = addStatic("staticfloor", 384, 600 - GetParam().pieceAbove, 300, 52);
  robot().jumpingTime = GetParam().jumpingTime;
  touch(piece, "staticfloor");
  EXPECT_DOUBLE_EQ(robot().jumpingTime, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeadRuleTest,
    ::testing::Values(HeadCase{90, 400, 400},     // first 100 ms: ignored
                      HeadCase{90, 350, 350},     // exactly 150 ms: still ignored
                      HeadCase{90, 349.9, -1},    // past 150 ms: the jump ends
                      HeadCase{5, 200, 200},      // level with the centre band: no head hit
                      HeadCase{5.1, 200, -1},     // just above it
                      HeadCase{-96, 200, 200}));  // the floor under the feet

TEST_F(RobotTest, JumpUnderASolidFloorEndsAtTheFirstContactPast150ms) {
  // Floor 1 has its hole far to the right: its left piece is over the robot.
  auto level = makeLevel({solidRow(), rowWithHoles({8}), solidRow()});
  startRun(level);
  play();
  frames(10);  // settled on the bottom floor
  ASSERT_TRUE(robot().isOnGround);
  putRobot(200, robot().y());
  robot().jump();
  double lastTime = 500;
  bool ended = false;
  for (int i = 0; i < 20 && !ended; ++i) {
    frames(1);
    if (robot().jumpingTime == -1) {
      ended = true;
      // The frame before had less than 350 ms to go or had just crossed it.
      EXPECT_LT(lastTime - game::config::content().frameMs(), 350);
    } else {
      lastTime = robot().jumpingTime;
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_LT(robot().jumpedHeight, 250);  // stopped by the floor, not by its height
  frames(30);
  // Back on the floor it jumped from.
  EXPECT_EQ(platforms().getCurrentFloor(), 0);
  EXPECT_TRUE(robot().isOnGround);
}

// --- Pills ---

TEST_F(RobotTest, ASecondPillRestartsTheTimeInsteadOfAddingUp) {
  startBare();
  robot().powerUpPowerPill();
  for (int i = 0; i < 90; ++i) robot().update(0, game::config::content().frameMs(), false);  // 3 s
  ASSERT_TRUE(robot().poweredUp);
  robot().powerUpPowerPill();
  EXPECT_DOUBLE_EQ(robot().poweredUpCounter, 5);
  for (int i = 0; i < 149; ++i) robot().update(0, game::config::content().frameMs(), false);  // 4.97 s
  EXPECT_TRUE(robot().poweredUp);
  robot().update(0, game::config::content().frameMs(), false);
  robot().update(0, game::config::content().frameMs(), false);
  EXPECT_FALSE(robot().poweredUp);
  EXPECT_EQ(playsOf("FX_enemy_vulnerable"), 2);
}

TEST_F(RobotTest, ShieldAndScubaShowTheirImagesAndHideWhenTheyRunOut) {
  startBare();
  robot().powerUpShieldPill();
  robot().powerUpScubaPill();
  EXPECT_TRUE(robot().shieldImage->isVisible);
  EXPECT_TRUE(robot().scubaImage->isVisible);
  robot().update(0, 1000, false);
  EXPECT_NEAR(robot().scubaImage->y, robot().y() - 50, 1e-3);
  // Paused frames count too.
  for (int i = 0; i < 9; ++i) robot().update(0, 1000, true);
  EXPECT_FALSE(robot().shielded);
  EXPECT_FALSE(robot().scubaUped);
  EXPECT_FALSE(robot().shieldImage->isVisible);
  EXPECT_FALSE(robot().scubaImage->isVisible);
}

TEST_F(RobotTest, KeyPillCountsAsAKey) {
  startBare();
  robot().keysNeeded = 1;
  EXPECT_FALSE(robot().canPassDoor());
  robot().powerUpKeyPill();
  EXPECT_TRUE(robot().canPassDoor());
}

// --- Contact rules, by the touched body's collType ---

struct ContactCase {
  const char* collType;
  bool shielded;
  bool poweredUp;
  bool passes;       // the contact is switched off
  bool dead;
  int defeated;      // enemies defeated
  bool removed;      // the touched body is gone
  int direction;     // after the contact (robot x 384, the body at 300)
};
class ContactRuleTest : public RobotTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactRuleTest, SeveralStepsCountOnce) {
  const ContactCase& c = GetParam();
  startBare();
  putRobot(384, 600);
  auto object = std::make_shared<FakeObject>();
  object->body_ = addStatic(c.collType, 300, 600, 60, 60, object);
  robot().shielded = c.shielded;
  robot().poweredUp = c.poweredUp;
  bool passed = false;
  for (int step = 0; step < 4; ++step) {
    if (!touch(object->body_, c.collType, object)) passed = true;
  }
  EXPECT_EQ(passed, c.passes);
  EXPECT_EQ(robot().isPlayerDead(), c.dead);
  EXPECT_EQ(robot().enemiesDefeated, c.defeated);
  EXPECT_EQ(store().enemiesDefeated, c.defeated);
  EXPECT_EQ(object->explosions, c.defeated);
  EXPECT_EQ(!world().world().isAlive(object->body_), c.removed);
  EXPECT_EQ(robot().direction, c.direction);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContactRuleTest,
    ::testing::Values(
        // type, shielded, powered, passes, dead, defeated, removed, direction
        ContactCase{"dangerouswall", false, false, false, true, 0, false, 1},
        ContactCase{"dangerouswall", false, true, false, true, 0, false, 1},
        ContactCase{"dangerouswall", true, false, true, false, 0, false, 1},
        ContactCase{"dangerouswall", true, true, true, false, 0, false, 1},
        ContactCase{"enemy", false, false, false, true, 0, false, 1},
        ContactCase{"enemy", false, true, false, false, 1, false, 1},
        ContactCase{"enemy", true, false, true, false, 0, false, 1},
        ContactCase{"enemy", true, true, true, false, 0, false, 1},
        ContactCase{"coin", false, false, false, false, 0, true, 1},
        ContactCase{"coin", true, true, false, false, 0, true, 1},
        ContactCase{"powerup", false, false, false, false, 0, true, 1},
        ContactCase{"key", true, false, false, false, 0, true, 1},
        ContactCase{"wall", false, false, false, false, 0, false, 1},
        ContactCase{"wall", true, true, false, false, 0, false, 1},
        ContactCase{"staticfloor", true, true, false, false, 0, false, 1},
        ContactCase{"", false, true, false, false, 0, false, 1}));

TEST_F(RobotTest, DeathSoundsPlayOnceHoweverLongTheTouchLasts) {
  startBare();
  putRobot(384, 600);
  const BodyId barrier = addStatic("dangerouswall", 384, 600, 20, 200);
  for (int i = 0; i < 5; ++i) touch(barrier, "dangerouswall");
  EXPECT_EQ(playsOf("FX_Robot_CollisionWithElectricFieldAndExplosion"), 1);

  // Through the world itself: the robot sits in an enemy for several steps.
  startBare();
  putRobot(384, 600);
  auto enemy = std::make_shared<FakeObject>();
  enemy->body_ = addStatic("enemy", 384, 600, 66, 140, enemy);
  for (int i = 0; i < 5; ++i) world().step();
  EXPECT_GE(enemy->postContacts, 2);
  EXPECT_TRUE(robot().isPlayerDead());
  EXPECT_EQ(playsOf("FX_Robot_CollisionExplosion"), 1);
}

TEST_F(RobotTest, DefeatingAnEnemyPlaysItsSoundOnceAtLowVolume) {
  startBare();
  robot().poweredUp = true;
  putRobot(384, 600);
  auto enemy = std::make_shared<FakeObject>();
  enemy->body_ = addStatic("enemy", 384, 600, 66, 140, enemy);
  for (int i = 0; i < 5; ++i) world().step();
  EXPECT_EQ(robot().enemiesDefeated, 1);
  EXPECT_EQ(playsOf("FX_Robot_CollisionExplosion"), 1);
  bool lowered = false;
  for (int ch = 2; ch <= 7; ++ch) lowered |= std::abs(services_->audioService().volume(ch) - 0.3f) < 1e-4;
  EXPECT_TRUE(lowered);
}

TEST_F(RobotTest, WallTurnsTheRobotAwayFromIt) {
  startBare();
  putRobot(384, 600);
  const BodyId right = addStatic("wall", 420, 600, 30, 100);
  touch(right, "wall");
  EXPECT_EQ(robot().direction, -1);
  const BodyId left = addStatic("wall", 350, 600, 30, 100);
  touch(left, "wall");
  EXPECT_EQ(robot().direction, 1);
}

TEST_F(RobotTest, ConveyorSpeedIsTakenOnAndClearedByOtherFloors) {
  startBare();
  putRobot(384, 600);
  auto belt = std::make_shared<FakeBelt>(-80);
  const BodyId beltBody = addStatic("conveyor", 384, 696, 300, 52, belt);
  touch(beltBody, "conveyor", belt);
  EXPECT_DOUBLE_EQ(robot().conveyorSpeed, -80);
  const double x0 = robot().x();
  robot().preUpdate(1000.0 / 10, 0);  // 0.1 s running right: (250 - 80) / 10
  EXPECT_NEAR(robot().x() - x0, 17, 1e-3);
  robot().goLeft();
  const double x1 = robot().x();
  robot().preUpdate(1000.0 / 10, 0);
  EXPECT_NEAR(robot().x() - x1, -33, 1e-3);

  const BodyId untagged = addStatic("", 384, 696, 300, 52);
  touch(untagged, "");
  EXPECT_DOUBLE_EQ(robot().conveyorSpeed, 0);
}

TEST_F(RobotTest, PickupsAreTakenOnceAndBoltsOnlyRaiseTheFlag) {
  startBare();
  putRobot(384, 600);
  const BodyId bolt = addStatic("coin", 384, 600, 50, 80);
  touch(bolt, "coin");
  touch(bolt, "coin");
  EXPECT_TRUE(robot().coinCollected);
  EXPECT_EQ(playsOf("CollectBolt"), 1);
  const BodyId key = addStatic("key", 384, 600, 72, 80);
  touch(key, "key");
  touch(key, "key");
  EXPECT_EQ(robot().keysCollected, 1);
}

TEST_F(RobotTest, ClosedDoorIsPassedAndTheOpenDoorWins) {
  startBare();
  putRobot(384, 600);
  robot().keysNeeded = 1;
  const BodyId door = addStatic("door", 384, 600, 10, 10);
  EXPECT_FALSE(touch(door, "door"));
  EXPECT_FALSE(robot().isPlayerSuccess());
  robot().powerUpKeyPill();
  EXPECT_TRUE(touch(door, "door"));
  EXPECT_TRUE(robot().isPlayerSuccess());
}

// --- Deaths ---

TEST_F(RobotTest, ExplosionRemovesTheBodyAndPlaysSevenFramesIn630ms) {
  startBare();
  play();
  putRobot(300, 600);
  frames(1);
  robot().die(false);
  robot().die(true);  // a second death changes nothing
  EXPECT_FALSE(robot().diedByWater);
  const double x = robot().x();
  frames(1);  // the dead branch runs once
  EXPECT_TRUE(robot().isDead2);
  EXPECT_TRUE(robot().blownup);
  EXPECT_FALSE(world().world().isAlive(robot().playerBody));
  ASSERT_TRUE(robot().runAnimation->isThrownApart());
  // The robot flies apart in its pieces, each a body of its own.
  const auto& parts = robot().runAnimation->partBodies();
  ASSERT_EQ(parts.size(), robot().runAnimation->images().size());
  ASSERT_GT(parts.size(), 1u);
  for (const auto body : parts) EXPECT_TRUE(world().world().isAlive(body));
  // The frames then run by themselves, one after another.
  EXPECT_FLOAT_EQ(robot().explosionImages[0]->alpha, 1);
  EXPECT_NEAR(robot().explosionImages[0]->x, x, 1e-3);
  int shown = 0;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    int visible = 0;
    for (const auto& f : robot().explosionImages) visible += f->alpha > 0 ? 1 : 0;
    EXPECT_LE(visible, 1);
    shown += visible;
  }
  for (const auto& f : robot().explosionImages) EXPECT_FLOAT_EQ(f->alpha, 0);
  EXPECT_GT(shown, 7);
}

TEST_F(RobotTest, DrowningKeepsTheBodyAndDrifts) {
  startBare();
  putRobot(300, 600);
  robot().die(true);
  robot().update(0, 100, false);
  EXPECT_TRUE(world().world().isAlive(robot().playerBody));
  EXPECT_FALSE(robot().isDead2);
  EXPECT_NEAR(robot().x(), 310, 1e-3);
  EXPECT_NEAR(robot().y(), 610, 1e-3);
  EXPECT_FLOAT_EQ(robot().drowningAnimation->mainGroup()->alpha, 1);
  EXPECT_FLOAT_EQ(robot().runAnimation->mainGroup()->alpha, 0);
  EXPECT_NEAR(robot().drowningAnimation->animationTime(), 0.02, 1e-9);  // a fifth
  EXPECT_FALSE(robot().drowningAnimation->isLooping());
}

// --- Stalled frames ---

TEST_F(RobotTest, StalledFrameMovesNoFurtherThanATenthOfASecond) {
  startBare();
  putRobot(300, 600);
  robot().preUpdate(5000, 0);
  EXPECT_NEAR(robot().x(), 325, 1e-3);

  robot().isOnGround = true;
  robot().jump();
  const double y0 = robot().y();
  robot().preUpdate(5000, 0);
  EXPECT_NEAR(y0 - robot().y(), 60, 1e-3);
  EXPECT_LT(robot().jumpingTime, 0);  // the jump's own clock ran out

  robot().die(true);
  const double x1 = robot().x();
  robot().update(0, 5000, false);
  EXPECT_NEAR(robot().x() - x1, 10, 1e-3);
}

// Commands with no run (never started, or its scene gone) draw, move and
// animate nothing: no object appears, no tween or timer starts.
TEST_F(RobotTest, CommandsBetweenRunsTouchNothing) {
  const int stageChildren = rt().stage().numChildren();
  const std::size_t timers = rt().timers().pending();
  const auto touchedNothing = [&] {
    EXPECT_EQ(rt().stage().numChildren(), stageChildren);
    EXPECT_EQ(rt().tweens().running(), 0u);
    EXPECT_EQ(rt().timers().pending(), timers);
  };
  game::PlayerControl fresh;  // never started
  fresh.goLeft();
  fresh.jump();
  fresh.playerSuccess();
  fresh.preUpdate(33, 0);
  fresh.update(0, 33, false);
  fresh.toFront();
  EXPECT_FALSE(fresh.hasRun());
  touchedNothing();

  startBare();
  rt().scenes().removeAll();  // the scene goes
  step();
  EXPECT_FALSE(robot().hasRun());
  const std::size_t timersLeft = rt().timers().pending();
  robot().goRight();
  robot().die(false);
  robot().update(0, 33, false);
  robot().playerSuccess();  // no fade of a robot that is gone
  robot().toFront();
  step();
  EXPECT_EQ(rt().tweens().running(), 0u);
  EXPECT_EQ(rt().timers().pending(), timersLeft);
  EXPECT_EQ(rt().stage().numChildren(), stageChildren);
}

// --- Reset ---

TEST_F(RobotTest, EnemiesNeededCountsTheRecordsEnemyCells) {
  auto level = makeLevel({solidRow(), solidRow(), rowWithHoles({3})});
  level.contents[0] = {"E", "EL", "", "", "", "", "", ""};  // a floor without a hole
  level.contents[2] = {"ER", "El", "EE", "E", "", "", "", ""};
  level.clearEnemiesToOpenDoor = true;
  EXPECT_EQ(game::PlayerControl::countEnemiesNeeded(level), 4);
  level.clearEnemiesToOpenDoor = false;
  EXPECT_EQ(game::PlayerControl::countEnemiesNeeded(level), 0);
}

TEST_F(RobotTest, ResetStartsOnTheBottomFloorWithTheStoredRobot) {
  game::localStorage().write(game::LocalStorage::Keys::selectedRobot, 3);
  startBare();
  EXPECT_NEAR(robot().x(), 384, 1e-3);
  EXPECT_NEAR(robot().y(), game::globals().G_displayBottom - 90, 1e-3);
  EXPECT_EQ(robot().runAnimation->robot(), 3);
  EXPECT_FLOAT_EQ(robot().drowningAnimation->mainGroup()->alpha, 0);
  EXPECT_EQ(world().world().collType(robot().playerBody), "player");

  // Absent: robot 1, and 1 is written.
  game::localStorage().deleteKey(game::LocalStorage::Keys::selectedRobot);
  startBare();
  EXPECT_EQ(robot().runAnimation->robot(), 1);
  EXPECT_EQ(game::localStorage().read(game::LocalStorage::Keys::selectedRobot), engine::Json(1));
}

}  // namespace
}  // namespace runactors
