// scene0_splash: the boot splash, "scenes.scene0_splash", the first screen
// of every launch. While it shows the cover and a loading line it makes sure
// the player has an anonymous backend account (one request when no session
// token is stored; the answer is the account module's business, even after
// the splash is gone), loads the advertising module (which starts both
// advertising clients), loads the "Splash" and "Main" atlases and every
// sound, applies the sound switches and, 1000 ms after it has appeared,
// gives the installation its id (first launch only), starts the menu music
// and goes to the map.
//
// Layout, with s = (G_screenHeight - 2 * G_displayTop) / 1024, the visible
// band's height over the cover's:
//   cover  frame "vantorel_00_Cover" (Splash, RGB888), 768 x 1024 scaled by
//          s, centred on the canvas;
//   line   texts "test.bro" + "...", centred at x = G_screenWidth / 2,
//          y = G_displayBottom - 150 * s, font fonts.default, size 50,
//          colour (237, 200, 85).
//
// Depends on engine/scene, game/global, game/scripts (localStorage, user,
// spriteSheetController, audioController, readcsv, chartboost_interstitials). Main thread only.
#pragma once

#include <memory>

#include "engine/scene/scene_manager.h"

namespace game {

inline constexpr const char* kMapSceneName = "scenes.scene2_map";
inline constexpr double kSplashHandOverMs = 1000;
inline constexpr float kSplashCoverWidth = 768;
inline constexpr float kSplashCoverHeight = 1024;
inline constexpr float kSplashLineOffset = 150;  // canvas units above the band's bottom, times s
inline constexpr float kSplashLineFontSize = 50;

// The cover's even scale for the display globals in force.
double splashScale();

std::unique_ptr<engine::Scene> makeScene0Splash();

}  // namespace game
