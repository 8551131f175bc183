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

#include <string>

#include "support/prerequisite.h"
#include "support/window_harness.h"
#include "support/window_levels.h"
#include "support/window_roads.h"

namespace {

using testwindow::Game;
using testwindow::Status;

constexpr const char* kMap = testwindow::kMapScene;
// Watched objects: the doors, the story, Play, the robot, the end overlay's
// result group and its buttons' labels.
constexpr const char* kPlay = testwindow::kPlayButton;
constexpr const char* kRobot = testwindow::kRobot;
constexpr const char* kResult = testwindow::kResultGroup;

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

// The end overlay's result, its picture and the button `label`, back to
// the map.
void endOnTheMap(Game& game, const std::string& label, const std::string& shot) {
  testwindow::endWith(game, label, shot);
  ASSERT_TRUE(game->waitForScene(kMap)) << game->log();
}

TEST(OverlaysWindow, ALevelWonAndALevelLostFromTheMapAndBack) {
  const testwindow::LevelResources resources(
      {{0, testwindow::oneClimbLevel()}, {1, testwindow::drowningLevel()}});
  Game game = Game::start({.env = resources.env(),
                           .watch = {"door0", "door1", "storyLayer", kPlay, kRobot, kResult,
                                     "label_continue", "label_map"},
                           .prepareDocuments = testwindow::storing({{"tutorialStage", 6}})});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());

  // Won: the robot is sent up whenever it runs under a hole, until the door.
  enterAndPlay(game, "door0", "window_start_overlay");
  testwindow::climbToTheDoor(game);
  endOnTheMap(game, "label_continue", "window_end_overlay_won");

  // Lost: no climb, the water rises until the robot drowns.
  enterAndPlay(game, "door1");
  endOnTheMap(game, "label_map", "window_end_overlay_lost");

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  EXPECT_EQ(game->stop(), 0) << game->log();
}

}  // namespace
