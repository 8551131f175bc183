// The game loop end to end in the real program, in a real window on a
// virtual display, worked with the mouse: the splash, the map, door 1 with
// its story, the start overlay, a run won by the mouse (its frames recorded),
// the end overlay, the map with the door's stars; door 2 lost, the map with
// one life fewer and its countdown; then the program is quit and started
// again over the same save file, and the map shows all of it again.
//
// Both levels are short ones of this test in place of the shipped ones
// (support/window_levels.h); the player is past the first-play tutorial
// (the headless journey, tests/game/journey_test.cpp, goes through it).
//
// Screenshots: <build>/screenshots/window_journey_*.png, one per screen, and
// the run's frames window_journey_run_000.png on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/prerequisite.h"
#include "support/window_harness.h"
#include "support/window_levels.h"
#include "support/window_roads.h"

namespace {

namespace fs = std::filesystem;
using testwindow::Game;
using testwindow::Status;
using testwindow::shows;

constexpr const char* kSplash = "scenes.scene0_splash";
constexpr const char* kRobot = testwindow::kRobot;
constexpr const char* kResult = testwindow::kResultGroup;
constexpr const char* kCountdown = "livesCountdown";
constexpr int kRunFrames = 24;

std::vector<std::string> watched() {
  return {"door0", "door1", testwindow::kStoryLayer, testwindow::kPlayButton, kRobot, kResult,
          "label_continue", "label_map", "star0_1", kCountdown, "livesCounter", "nutCount"};
}

// The map is current, settled, and its gates have opened.
bool mapShown(Game& game) {
  if (!game->waitForScene(testwindow::kMapScene)) return false;
  if (!game->waitFor([](const Status& s) { return !s.transitioning; }, "the map settled")) return false;
  return game->waitFrames(60);
}

// Records the run's first frames, then climbs to the door.
void recordAndClimb(Game& game) {
  for (int f = 0; f < kRunFrames; ++f) {
    char name[64];
    std::snprintf(name, sizeof name, "window_journey_run_%03d", f);
    EXPECT_FALSE(game->screenshot(name).empty());
    game->waitFrames(2);
    if (game->status().overlay == testwindow::kEndOverlayScene) return;
  }
  testwindow::climbToTheDoor(game);
}

TEST(JourneyWindow, FromTheSplashThroughTwoRunsAndBackAfterARestart) {
  const testwindow::LevelResources resources(
      {{0, testwindow::oneClimbLevel()}, {1, testwindow::drowningLevel()}});
  Game game = Game::start({.env = resources.env(),
                           .watch = watched(),
                           .prepareDocuments = testwindow::storing({{"tutorialStage", 6}})});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());

  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.scene == kSplash; }, "the splash"));
  game->waitFrames(10);
  EXPECT_FALSE(game->screenshot("window_journey_1_splash").empty());
  ASSERT_TRUE(mapShown(game)) << game->log();
  EXPECT_FALSE(shows(game->status(), kCountdown)) << "five lives";
  EXPECT_FALSE(game->screenshot("window_journey_2_map").empty());

  // Door 1: the story, the start overlay, a run won with the mouse.
  ASSERT_TRUE(game->tapObject("door0")) << game->log();
  ASSERT_TRUE(testwindow::passTheStory(game, [&game](int page) {
    if (page != 1) return;
    game->waitFrames(40);  // the first line typed
    EXPECT_FALSE(game->screenshot("window_journey_3_story").empty());
  })) << game->log();
  ASSERT_TRUE(game->waitForOverlay(testwindow::kStartOverlayScene)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shows(s, testwindow::kPlayButton); }, "Play shows"));
  game->waitFrames(30);
  EXPECT_FALSE(game->screenshot("window_journey_4_start_overlay").empty());
  ASSERT_TRUE(game->tapObject(testwindow::kPlayButton)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.overlay.empty(); }, "the start overlay gone"));
  recordAndClimb(game);
  testwindow::endWith(game, "label_continue", "window_journey_5_end_overlay_won");

  // Back on the map: door 1's first star, the life given back.
  ASSERT_TRUE(mapShown(game)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shows(s, "star0_1"); }, "door 1's star"));
  EXPECT_FALSE(shows(game->status(), kCountdown)) << "a won run gives its life back";
  EXPECT_FALSE(game->screenshot("window_journey_6_map_stars").empty());

  // Door 2 lost: one life fewer, and the countdown runs.
  testwindow::enterLevel(game, "door1");
  ASSERT_TRUE(game->tapObject(testwindow::kPlayButton)) << game->log();
  testwindow::endWith(game, "label_map", "window_journey_7_end_overlay_lost");
  ASSERT_TRUE(mapShown(game)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shows(s, kCountdown); }, "the countdown"));
  EXPECT_FALSE(game->screenshot("window_journey_8_map_one_life_fewer").empty());

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  ASSERT_EQ(game->stop(), 0) << game->log();
  const fs::path firstDocs = game->documentsDir();
  {
    game::LocalStorage save(firstDocs.string());
    EXPECT_EQ(save.read("NumberOfLives"), engine::Json(4));
    EXPECT_EQ(save.read(game::levelCompletedKey(0)), engine::Json(true));
  }

  // A new program over the same save file.
  const auto copySave = [firstDocs](const std::string& documents) {
    for (const auto& entry : fs::directory_iterator(firstDocs)) {
      if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), fs::path(documents) / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
      }
    }
  };
  Game again = Game::start({.env = resources.env(), .watch = watched(), .prepareDocuments = copySave});
  ASSERT_TRUE(again.ok()) << again.whyNot();
  ASSERT_TRUE(mapShown(again)) << again->log();
  ASSERT_TRUE(again->waitFor([](const Status& s) { return shows(s, "star0_1"); }, "door 1's star kept"));
  EXPECT_TRUE(again->waitFor([](const Status& s) { return shows(s, kCountdown); }, "the countdown kept"));
  EXPECT_FALSE(again->screenshot("window_journey_9_map_after_restart").empty());
  for (const std::string& f : again->failures()) ADD_FAILURE() << f;
  ASSERT_EQ(again->stop(), 0) << again->log();
}

}  // namespace
