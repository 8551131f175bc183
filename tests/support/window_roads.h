// Roads through the real program that several window tests take (see
// window_harness.h), driven by the mouse as a player would.
//
// They need the objects they wait for watched: "storyLayer" (the story
// pages) and "Button_START" (the start overlay's Play).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/window_harness.h"

namespace testwindow {

inline constexpr const char* kMapScene = "scenes.scene2_map";
inline constexpr const char* kRunScene = "scenes.scene1_main";
inline constexpr const char* kStartOverlayScene = "UI.overlay0_start";
inline constexpr const char* kStoryLayer = "storyLayer";
inline constexpr const char* kPlayButton = "Button_START";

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

}  // namespace testwindow
