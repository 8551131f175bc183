// Input: swipes and taps on the run's touch surface, the arrow keys and the
// space bar, keys while the tutorial drops the touches, and keys that arrive
// when no run is on.
#include <gtest/gtest.h>

#include "config.h"
#include "engine/base/log.h"
#include "support/actors_fixture.h"

namespace runactors {
namespace {

using engine::TouchPhase;

struct TouchStep {
  TouchPhase phase;
  float x, y;
  engine::TouchId id = engine::kMouseTouchId;
};

struct TouchCase {
  const char* name;
  std::vector<TouchStep> steps;
  int direction;  // the robot's direction afterwards (it starts at 1)
  bool jumped;
};

class InputTest : public RunFixture {
 protected:
  // A run on one floor, past Play: the robot runs on the floor and stands
  // on it, so the scene's frames make the ground test a jump needs.
  void startPlain() {
    startRun(makeLevel({solidRow()}));
    play();
  }
  void playTouches(const std::vector<TouchStep>& steps) {
    for (const TouchStep& s : steps) {
      runtime_->input().injectTouch(s.phase, s.x, s.y, s.id);
      frames(1);
    }
  }
};

class TouchTableTest : public InputTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchTableTest, Commands) {
  startPlain();
  if (GetParam().direction == 1) robot().goRight();
  playTouches(GetParam().steps);
  EXPECT_EQ(robot().direction, GetParam().direction);
  EXPECT_EQ(robot().jumpingTime > 0, GetParam().jumped);
}

constexpr auto B = TouchPhase::Began;
constexpr auto M = TouchPhase::Moved;
constexpr auto E = TouchPhase::Ended;
constexpr auto C = TouchPhase::Cancelled;

INSTANTIATE_TEST_SUITE_P(
    Table, TouchTableTest,
    ::testing::Values(
        TouchCase{"left60up20", {{B, 400, 700}, {M, 370, 690}, {E, 340, 680}}, -1, false},
        TouchCase{"right60down20", {{B, 400, 700}, {M, 430, 710}, {E, 460, 720}}, 1, false},
        TouchCase{"tieIsVertical", {{B, 400, 700}, {M, 370, 670}, {E, 340, 640}}, 1, true},
        TouchCase{"smallMoveIsATap", {{B, 400, 700}, {M, 385, 685}, {E, 370, 670}}, 1, true},
        TouchCase{"upwardSwipe", {{B, 400, 700}, {M, 400, 600}, {E, 400, 500}}, 1, true},
        TouchCase{"downwardSwipe", {{B, 400, 700}, {M, 400, 800}, {E, 390, 900}}, 1, false},
        TouchCase{"longSwipeLeftDown", {{B, 400, 700}, {M, 300, 720}, {E, 100, 760}}, -1, false},
        TouchCase{"noMoveYetIsATap", {{B, 400, 700}, {E, 100, 700}}, 1, true},
        TouchCase{"cancelled", {{B, 400, 700}, {M, 300, 700}, {C, 200, 700}}, 1, false},
        // The moved flag stays set for the run: the second touch, with no
        // movement report of its own, is measured as a swipe.
        TouchCase{"movedFlagStays",
                  {{B, 400, 700}, {M, 401, 700}, {E, 402, 700}, {B, 400, 700}, {E, 300, 700}},
                  -1, true},
        // Two fingers: the latest touch-down is the start of every touch.
        TouchCase{"secondFingerRestarts",
                  {{B, 400, 700, 1}, {B, 600, 700, 2}, {M, 410, 700, 1}, {E, 540, 700, 1}},
                  -1, false}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, ControlsAboveTheSurfaceKeepTheirTouches) {
  startPlain();
  auto button = view().emplace<engine::Rect>(100, 100);
  button->x = 100;
  button->y = 100;
  button->onTouch = [](const engine::TouchEvent&) { return true; };
  playTouches({{B, 100, 100}, {E, 100, 100}});
  EXPECT_FALSE(robot().jumpingTime > 0);
  playTouches({{B, 400, 700}, {E, 400, 700}});
  EXPECT_TRUE(robot().jumpingTime > 0);
}

TEST_F(InputTest, KeysGiveTheCommandOnPressAndOnRelease) {
  startPlain();
  engine::log::Capture log;
  runtime_->input().injectKey("left", engine::KeyPhase::Down);
  frames(1);
  EXPECT_EQ(robot().direction, -1);
  EXPECT_TRUE(log.contains("Key 'left' was pressed down"));
  robot().goRight();
  runtime_->input().injectKey("left", engine::KeyPhase::Up);
  frames(1);
  EXPECT_EQ(robot().direction, -1);  // the release turns it too
  EXPECT_TRUE(log.contains("Key 'left' was pressed up"));

  runtime_->input().injectKey("right", engine::KeyPhase::Down);
  frames(1);
  EXPECT_EQ(robot().direction, 1);

  // Keys arrive before the frame, whose rise then takes one frame's time.
  runtime_->input().injectKey("space", engine::KeyPhase::Down);
  frames(1);
  EXPECT_DOUBLE_EQ(robot().jumpingTime, 500 - game::config::content().frameMs());
  robot().jumpingTime = 400;
  runtime_->input().injectKey("space", engine::KeyPhase::Up);
  frames(1);
  // Refused while the jump is on: the jump only went on by one frame.
  EXPECT_DOUBLE_EQ(robot().jumpingTime, 400 - game::config::content().frameMs());
}

// A first play's first second holds touches back (the tutorial waits to show
// its swipe); the keys act all the same.
struct HeldBackCase {
  const char* name;
  std::vector<TouchStep> touches;  // or, when empty, the key
  const char* key;
  int direction;  // afterwards (the robot runs right)
  bool jumped;
};

class HeldBackTest : public InputTest, public ::testing::WithParamInterface<HeldBackCase> {};

TEST_P(HeldBackTest, TouchesDoNothingKeysAct) {
  game::localStorage().deleteKey("tutorialStage");  // a fresh install
  startPlain();
  ASSERT_TRUE(store().isTutInputPaused());
  ASSERT_FALSE(store().isTutPaused());
  const HeldBackCase& c = GetParam();
  if (c.touches.empty()) {
    runtime_->input().injectKey(c.key, engine::KeyPhase::Down);
    frames(1);
  } else {
    playTouches(c.touches);
  }
  ASSERT_TRUE(store().isTutInputPaused()) << "still within the held-back second";
  EXPECT_EQ(robot().direction, c.direction);
  EXPECT_EQ(robot().jumpingTime > 0, c.jumped);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldBackTest,
    ::testing::Values(HeldBackCase{"swipeLeft", {{B, 400, 700}, {M, 350, 700}, {E, 300, 700}}, "", 1, false},
                      HeldBackCase{"tap", {{B, 400, 700}, {E, 400, 700}}, "", 1, false},
                      HeldBackCase{"leftKey", {}, "left", -1, false},
                      HeldBackCase{"spaceBar", {}, "space", 1, true}),
    [](const ::testing::TestParamInfo<HeldBackCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, KeyListenerNeverClaimsTheKey) {
  startPlain();
  int heardBelow = 0;
  // Added before the run's listener, so it hears keys after it.
  auto fresh = engine::Runtime::headless(clock_, game::config::content());
  fresh->input().addKeyListener([&heardBelow](const engine::KeyEvent&) {
    ++heardBelow;
    return false;
  });
  input().resetInputController(view(), fresh->input());
  fresh->input().injectKey("space", engine::KeyPhase::Down);
  fresh->step();
  EXPECT_EQ(heardBelow, 1);
  EXPECT_FALSE(input().onKeyEvent({"left", engine::KeyPhase::Down}));
}

TEST_F(InputTest, KeysWithoutARunTouchNothing) {
  // No robot was ever built.
  game::PlayerControl neverBuilt;
  game::PlatformControl noFloors;
  game::InputControl lone({&neverBuilt, &noFloors, &store()});
  auto group = rt().sceneLayer().emplace<engine::Group>();
  lone.resetInputController(*group, runtime_->input());
  runtime_->input().injectKey("left", engine::KeyPhase::Down);
  runtime_->input().injectKey("space", engine::KeyPhase::Down);
  frames(1);
  EXPECT_EQ(neverBuilt.direction, 1);
  EXPECT_DOUBLE_EQ(neverBuilt.jumpingTime, 0);
}

TEST_F(InputTest, KeysAfterTheGameSceneHasGoneTouchNothing) {
  startPlain();
  rt().scenes().removeAll();  // the scene and every run object go
  frames(1);
  ASSERT_FALSE(robot().hasRun());
  runtime_->input().injectKey("left", engine::KeyPhase::Down);
  runtime_->input().injectKey("space", engine::KeyPhase::Down);
  frames(1);
  EXPECT_EQ(robot().direction, 1);
  EXPECT_DOUBLE_EQ(robot().jumpingTime, 0);
}

TEST_F(InputTest, EachRunListensOnceAndGetsAFreshSurface) {
  startPlain();
  const auto first = input().touchSurface();
  startPlain();  // a second run in the same runtime
  EXPECT_FALSE(first == input().touchSurface());
  robot().jumpingTime = 0;
  runtime_->input().injectKey("left", engine::KeyPhase::Down);
  frames(1);
  EXPECT_EQ(robot().direction, -1);
  // The first run's listener is gone: each key is heard once.
  engine::log::Capture log;
  runtime_->input().injectKey("right", engine::KeyPhase::Down);
  frames(1);
  int lines = 0;
  for (const auto& line : log.lines()) lines += line.find("Key 'right'") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(InputTest, SurfaceCoversTheCanvasAndIsInvisible) {
  startPlain();
  const auto& surface = input().touchSurface();
  ASSERT_TRUE(surface);
  EXPECT_FLOAT_EQ(surface->width, 768);
  EXPECT_FLOAT_EQ(surface->height, 1382);
  EXPECT_FLOAT_EQ(surface->x, 384);
  EXPECT_FLOAT_EQ(surface->y, 691);
  EXPECT_FLOAT_EQ(surface->alpha, 0);
  EXPECT_TRUE(surface->isHitTestable);
}

}  // namespace
}  // namespace runactors
