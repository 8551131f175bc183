// configuration: the game's tuning constants, by the names the gameplay and
// the meta screens know them.
//
// Units: canvas units for sizes, units per second for speeds, degrees per
// second for turning speeds, milliseconds for `jumpTime` and
// `invisiblePlatformTime`, seconds for every other duration, fractions of 1
// for probabilities. Lists are std::arrays: pack 1, reel 1 and so on are
// entry [0].
//
// `playerStartY` depends on the display globals: the table is built at its
// first use, which must come after start-up has installed them (global.h).
// Main thread only; nothing writes to the table.
#pragma once

#include <array>
#include <string_view>

namespace game {

struct Configuration {
  // Robot.
  double playerWidth = 50;
  double playerHeight = 140;
  double playerStartX = 384;
  double playerStartY = 0;  // G_displayBottom - playerHeight / 2 - platformHeight
  double playerSpeedRunning = 250;
  double playerSpeedJumpingX = 150;
  double playerSpeedJumpingY = 600;
  double jumpTime = 500;  // ms
  double maxJumpHeight = 250;
  double playerHitHeadDiff = 5;
  double powerUpDuration = 5;         // s
  double powerUpShieldDuration = 10;  // s
  double powerUpScubaDuration = 10;   // s

  // Input and camera.
  double minimumMovementForSwipe = 50;
  double fastestYCameraPan = 700;

  // Floors.
  double platformHeight = 20;
  double floorHeight = 20;  // = platformHeight
  double holeWidth = 140;
  double holeWidthHalf = 70;          // = holeWidth / 2
  double holeWidthHalfConveyor = 50;  // = holeWidth / 2 - 20
  double minSpeed = 50;
  double maxSpeed = 100;
  double jumpmarginbehind = 70;
  double jumpmarginahead = 30;
  double invisiblePlatformTime = 700;  // ms

  // Enemy.
  double enemySpeed = 50;

  // Rising water.
  double waterHeight = 1100;
  double waterStart = 1225;
  double waterDelayTime = 3;  // s
  double waterRiseSpeed = 25;
  double waterspeed = 100;
  double waterAlpha = 0.42;
  int waterBubblesCount = 100;
  double waterBubblesMaxScale = 2;
  double waterBubbleSpeedMax = 100;
  double waterBubbleWobbleAmpMax = 50;
  double waterBubbleWobbleFreqMax = 5;  // radians/s

  // Background cogs and the time counter.
  double cog1Speed = 6;
  double cog2Speed = 10.605842696629214;
  double cog3Speed = -11.974935064935064;
  double scoreNumberSpacing = 60;
  double scoreNumberSpeed = 60;

  // Lives, daily spin and power-up packs.
  double timeForALife = 600;        // s
  double timeBetweenSpins = 86400;  // s
  std::array<int, 3> powerUpPacks = {1, 3, 7};        // pills per pack
  std::array<int, 3> powerUpPacksCost = {9, 24, 41};  // nuts per pack

  // Slot machine.
  std::array<std::string_view, 7> slotSet1 = {"Bolts10", "Multiplier2X", "Bolts20", "Multiplier3X",
                                              "Bolts30", "Multiplier5X", "Bolts10"};
  std::array<std::string_view, 7> slotSet2 = {"Bolts10", "Multiplier3X", "Bolts10", "Bolts20",
                                              "Multiplier5X", "Bolts30", "Multiplier2X"};
  std::array<std::string_view, 7> slotSet3 = {"Bolts10", "Bolts20", "Bolts30", "Bolts10",
                                              "Multiplier2X", "Multiplier3X", "Multiplier5X"};
  double slotSpacing = 150;
  double slotCentre = 215;
  double spinTotalTime = 6;  // s
  std::array<double, 3> spinStartTimings = {0.9, 0.87, 0.84};
  std::array<double, 3> spinSlowDownTimings = {0.5, 0.47, 0.44};
  double spinSpeedUp = 2000;  // units/s per s
  double spinMaxSpeed = 2000;
  double spinSlowDown = 500;  // units/s per s
  double spinMinSpeed = 130;
  double slotCoinChance = 0.4;
  double slotCoin20Chance = 0.7;
  double slotCoin50Chance = 0.2;
  double slotMultiplier2Chance = 0.7;
  double slotMultiplier3Chance = 0.2;
  double spinCollectionTime = 3.5;      // s, after a paying line
  double spinCollectionTimeFast = 0.5;  // s, after a line that pays nothing
  double cogSlotSpeed = 10;

  // Forge and settings panel.
  double forgeMoveCharSpeed = 500;
  double forgeConveyoWheelRotationSpeed = 150;
  double forgeConveyorBackgroundSpeed = 0.5;  // factor
  double forgeConveyorLeftSpeed = 0.2;        // factor
  double forgeConveyorRightSpeed = 0.2;       // factor
  double settingRotationSpeed = 15;

  // The doctor's message panel.
  double PNLettersUnveiledPerSecond = 9;  // bytes of text per second
  double PNDoktorFromBottomY = 580;
};

// The table for a visible band whose bottom edge is at `displayBottom`
// (canvas units). Pure.
Configuration makeConfiguration(double displayBottom);

// The program's table, built from globals().G_displayBottom at the first
// call and kept from then on.
const Configuration& configuration();
// Forgets the program's table so that the next call builds it again from
// the globals of that moment (tests).
void resetConfiguration();

}  // namespace game
