// The robot forge in a real window on a virtual display, driven by the mouse
// as a player would: level 0 is entered from the map, the forge opened from
// the level start overlay's Forge button, the belt stepped to the locked
// robot 2, its box tapped (the robot is granted), and robot 2 chosen - the
// level starts again through the restart hop with robot 2, and the save file
// says so.
//
// Screenshots: <build>/screenshots/window_forge.png, window_forge_granted.png,
// window_forge_restarted.png.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scripts/localStorage.h"
#include "support/prerequisite.h"
#include "support/window_harness.h"
#include "support/window_roads.h"

namespace {

using testwindow::Game;
using testwindow::kPlayButton;
using testwindow::kRunScene;
using testwindow::kStartOverlayScene;
using testwindow::shows;
using testwindow::Status;

// Watched objects besides the road's: the start overlay's Forge and the
// robot it shows, the forge and its parts.
constexpr const char* kForgeButton = "Button_FORGE";
constexpr const char* kForge = "widget_forge";
constexpr const char* kRight = "conveyorBelt_Button_Right";
constexpr const char* kName = "forgeMonitorText";
constexpr const char* kRobot2 = "forgeRobot2";
constexpr const char* kBox2 = "forgeBox2";
constexpr const char* kOverlayRobot2 = "FULL_robot2";

TEST(ForgeWindow, ALockedRobotGrantedInTheForgeRunsTheLevelAgain) {
  Game game = Game::start({.watch = {"door0", testwindow::kStoryLayer, kPlayButton, kForgeButton, kForge,
                                     kRight, kName, kRobot2, kBox2, kOverlayRobot2}});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  testwindow::enterLevel(game, "door0");
  game->waitFrames(15);  // Play and Forge have grown

  // The forge, from the start overlay's Forge button.
  ASSERT_TRUE(game->tapObject(kForgeButton)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shows(s, kForge) && shows(s, kName); }, "the forge"))
      << game->log();
  game->waitFrames(5);
  EXPECT_FALSE(game->screenshot("window_forge").empty());

  // One step right brings robot 2, still in its box, to the centre.
  ASSERT_TRUE(game->tapObject(kRight)) << game->log();
  ASSERT_TRUE(game->waitFor(
      [](const Status& s) {
        auto robot = s.objects.find(kRobot2);
        return shows(s, kName) && robot != s.objects.end() &&
               std::abs(robot->second.x + robot->second.w / 2 - 384) < 1;
      },
      "robot 2 at the centre, the belt at rest"))
      << game->log();

  // Its box tapped: the robot is granted and the box lifted away.
  ASSERT_TRUE(game->tapObject(kBox2)) << game->log();
  ASSERT_TRUE(game->waitFor(
      [](const Status& s) {
        auto box = s.objects.find(kBox2);
        return box != s.objects.end() && box->second.y + box->second.h < 0;
      },
      "the box lifted off the screen"))
      << game->log();
  game->waitFrames(40);  // the blocker is down again (3 s after the tap)
  EXPECT_FALSE(game->screenshot("window_forge_granted").empty());

  // Robot 2 chosen: the level starts again, with robot 2.
  ASSERT_TRUE(game->tapObject(kRobot2)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return !shows(s, kForge); }, "the forge gone"));
  ASSERT_TRUE(game->waitForScene(kRunScene)) << game->log();
  ASSERT_TRUE(game->waitForOverlay(kStartOverlayScene)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shows(s, kOverlayRobot2) && shows(s, kPlayButton); },
                            "the start overlay again, showing robot 2"))
      << game->log();
  game->waitFrames(15);
  EXPECT_FALSE(game->screenshot("window_forge_restarted").empty());

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  EXPECT_EQ(game->stop(), 0) << game->log();

  // What the save file holds once the program has gone.
  game::LocalStorage save(game->documentsDir());
  EXPECT_EQ(save.read("robotOwned_2"), engine::Json(true));
  EXPECT_EQ(save.read("selectedRobot"), engine::Json(2));
}

}  // namespace
