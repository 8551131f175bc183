// The level start and end overlays in a real window on a virtual display,
// driven by the mouse as a player would: level 0 is entered from the map,
// started with Play, won through its door and left with Continue; back on
// the map the door it opened leads into level 1, which is lost (the robot
// drowns) and left with Map. Both levels are short ones of this test, put in
// place of the shipped ones in a resource folder of its own; the player is
// past the first-play tutorial.
//
// Screenshots: <build>/screenshots/window_start_overlay.png,
// window_end_overlay_won.png, window_end_overlay_lost.png.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/level_files.h"
#include "support/prerequisite.h"
#include "support/window_harness.h"
#include "support/window_levels.h"
#include "support/window_roads.h"

namespace {

using testwindow::Game;
using testwindow::Status;

constexpr const char* kMap = testwindow::kMapScene;
constexpr const char* kEndOverlay = "UI.overlay1_death";
// Watched objects: the doors, the story, Play, the robot, the end overlay's
// result group and its buttons' labels.
constexpr const char* kPlay = testwindow::kPlayButton;
constexpr const char* kRobot = "player";
constexpr const char* kResult = "resultGroup";

// Level 0: one climb through either hole of floor 2 to its door.
game::LevelSettings wonLevel() {
  game::LevelSettings level =
      runtest::makeLevel({runtest::solidRow(), runtest::rowWithHoles({1, 5}), runtest::solidRow()});
  level.contents[1][2] = "d";
  return level;
}
// The x of the two holes of its floor 2 (cells 1 and 5).
constexpr float kHoleX[] = {153.6f, 460.8f};

// Level 1: no way up, and the water rises.
game::LevelSettings lostLevel() {
  game::LevelSettings level =
      runtest::makeLevel({runtest::solidRow(), runtest::solidRow(), runtest::solidRow()});
  level.hasWater = true;
  return level;
}

// From a door on the map to a run under way: the story, the start overlay,
// Play once it shows (a screenshot of the overlay first, when named).
void enterAndPlay(Game& game, const std::string& door, const std::string& shot = {}) {
  testwindow::enterLevel(game, door);
  if (!shot.empty()) {
    game->waitFrames(30);  // the buttons have grown
    EXPECT_FALSE(game->screenshot(shot).empty());
  }
  ASSERT_TRUE(game->tapObject(kPlay)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.overlay.empty(); }, "the start overlay gone"))
      << game->log();
}

// Waits for the end overlay's result, takes its picture and taps the
// button whose label is `label`.
void endWith(Game& game, const std::string& label, const std::string& shot) {
  ASSERT_TRUE(game->waitForOverlay(kEndOverlay)) << game->log();
  ASSERT_TRUE(game->waitFor(
      [](const Status& s) {
        auto result = s.objects.find(kResult);
        return result != s.objects.end() && result->second.visible;
      },
      "the result shows"));
  game->waitFrames(75);  // faded in, the stars in their slots
  EXPECT_FALSE(game->screenshot(shot).empty());
  ASSERT_TRUE(game->tapObject(label)) << game->log();
  ASSERT_TRUE(game->waitForScene(kMap)) << game->log();
}

TEST(OverlaysWindow, ALevelWonAndALevelLostFromTheMapAndBack) {
  const testwindow::LevelResources resources({{0, wonLevel()}, {1, lostLevel()}});
  Game game = Game::start({.env = resources.env(),
                           .watch = {"door0", "door1", "storyLayer", kPlay, kRobot, kResult,
                                     "label_continue", "label_map"},
                           .prepareDocuments = testwindow::storing({{"tutorialStage", 6}})});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());

  // Won: the robot is sent up whenever it runs under a hole, until the door.
  enterAndPlay(game, "door0", "window_start_overlay");
  for (int attempt = 0; attempt < 40 && game->status().overlay != kEndOverlay; ++attempt) {
    game->waitFor(
        [](const Status& s) {
          if (s.overlay == kEndOverlay) return true;
          auto robot = s.objects.find(kRobot);
          if (robot == s.objects.end()) return false;
          const float x = robot->second.x + robot->second.w / 2;
          for (float hole : kHoleX) {
            if (std::abs(x - hole) < 30) return true;
          }
          return false;
        },
        "the robot under a hole", testwindow::Ms{20'000});
    if (game->status().overlay == kEndOverlay) break;
    game->tap(384, 300);
    game->waitFrames(20);  // up and through, or back down
  }
  endWith(game, "label_continue", "window_end_overlay_won");

  // Lost: no climb, the water rises until the robot drowns.
  enterAndPlay(game, "door1");
  endWith(game, "label_map", "window_end_overlay_lost");

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  EXPECT_EQ(game->stop(), 0) << game->log();
}

}  // namespace
