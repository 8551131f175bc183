// Roads through the real program that several window tests take (see
// window_harness.h), driven by the mouse as a player would.
//
// They need the objects they wait for watched: "storyLayer" (the story
// pages), "Button_START" (the start overlay's Play), "player" (the robot)
// and "resultGroup" (the end overlay's result).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/level_files.h"
#include "support/window_harness.h"

namespace testwindow {

inline constexpr const char* kMapScene = "scenes.scene2_map";
inline constexpr const char* kRunScene = "scenes.scene1_main";
inline constexpr const char* kStartOverlayScene = "UI.overlay0_start";
inline constexpr const char* kStoryLayer = "storyLayer";
inline constexpr const char* kPlayButton = "Button_START";
inline constexpr const char* kEndOverlayScene = "UI.overlay1_death";
inline constexpr const char* kRobot = "player";
inline constexpr const char* kResultGroup = "resultGroup";

// A level won by one climb through either hole of floor 2 to its door.
inline game::LevelSettings oneClimbLevel() {
  game::LevelSettings level =
      runtest::makeLevel({runtest::solidRow(), runtest::rowWithHoles({1, 5}), runtest::solidRow()});
  level.contents[1][2] = "d";
  return level;
}
// The x of the two holes of its floor 2 (cells 1 and 5).
inline constexpr float kOneClimbHoleX[] = {153.6f, 460.8f};

// A level lost: no way up, and the water rises until the robot drowns.
inline game::LevelSettings drowningLevel() {
  game::LevelSettings level =
      runtest::makeLevel({runtest::solidRow(), runtest::solidRow(), runtest::solidRow()});
  level.hasWater = true;
  return level;
}

inline constexpr const char* kSpinButton = "dailySpinButton";

// A returning player who has won levels 0 to n - 1 (doors 1 to n).
inline std::function<void(const std::string&)> wonDoors(int n) {
  return [n](const std::string& documents) {
    game::LocalStorage save(documents);
    for (int i = 0; i < n; ++i) save.write(game::levelCompletedKey(i), true);
  };
}

// The map has appeared and its gates have opened (1400 ms after it shows).
inline bool waitForTheMap(Game& game) {
  if (!game->waitForScene(kMapScene)) return false;
  return game->waitFrames(60);
}

// Taps the daily-spin button once it has slid down into the band (it must
// be watched).
inline bool tapTheSpinButton(Game& game) {
  if (!game->waitFor(
          [](const Status& s) {
            auto it = s.objects.find(kSpinButton);
            // Its centre comes to rest 166 below the band's top.
            return it != s.objects.end() && it->second.y + it->second.h / 2 > s.bandY + 165;
          },
          "the daily-spin button in")) {
    return false;
  }
  return game->tapObject(kSpinButton);
}

// From the map's first frames to the daily slot machine in the middle of
// the screen (its surface covering the canvas from the left edge), through
// the spin button; "slotTouchSurface" and the button must be watched.
inline bool openTheSlotMachine(Game& game) {
  if (!waitForTheMap(game) || !tapTheSpinButton(game)) return false;
  return game->waitFor(
      [](const Status& s) {
        auto it = s.objects.find("slotTouchSurface");
        return it != s.objects.end() && std::abs(it->second.x) < 1;
      },
      "the machine in the middle");
}

// Whether the watched object `name` exists and is visible in the report.
inline bool shows(const Status& s, const std::string& name) {
  auto it = s.objects.find(name);
  return it != s.objects.end() && it->second.visible;
}

// From the map's door `door` to the level start overlay with Play showing
// (it takes taps from then on).
inline void enterLevel(Game& game, const std::string& door) {
  ASSERT_TRUE(game->waitForScene(kMapScene)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return !s.transitioning; }, "the map settled"));
  ASSERT_TRUE(game->tapObject(door)) << game->log();
  ASSERT_TRUE(passTheStory(game)) << game->log();
  ASSERT_TRUE(game->waitForOverlay(kStartOverlayScene)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shows(s, kPlayButton); }, "Play shows"));
}

// Plays oneClimbLevel with the mouse: the robot is sent up whenever it runs
// under a hole, until the end overlay comes.
inline void climbToTheDoor(Game& game) {
  for (int attempt = 0; attempt < 40 && game->status().overlay != kEndOverlayScene; ++attempt) {
    game->waitFor(
        [](const Status& s) {
          if (s.overlay == kEndOverlayScene) return true;
          auto robot = s.objects.find(kRobot);
          if (robot == s.objects.end()) return false;
          const float x = robot->second.x + robot->second.w / 2;
          for (float hole : kOneClimbHoleX) {
            if (std::abs(x - hole) < 30) return true;
          }
          return false;
        },
        "the robot under a hole", Ms{20'000});
    if (game->status().overlay == kEndOverlayScene) break;
    game->tap(384, 300);
    game->waitFrames(20);  // up and through, or back down
  }
}

// Waits for the end overlay's result, takes its picture as `shot` and taps
// the button whose label is `label` (such as "label_continue").
inline void endWith(Game& game, const std::string& label, const std::string& shot) {
  ASSERT_TRUE(game->waitForOverlay(kEndOverlayScene)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shows(s, kResultGroup); }, "the result shows"));
  game->waitFrames(75);  // faded in, the stars in their slots
  EXPECT_FALSE(game->screenshot(shot).empty());
  ASSERT_TRUE(game->tapObject(label)) << game->log();
}

}  // namespace testwindow
