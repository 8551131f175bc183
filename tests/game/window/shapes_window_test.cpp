// Every screen a player can reach, in a real window on a virtual display,
// on three device shapes: a 16:9 phone, a 4:3 tablet and a 19.5:9 phone.
// The window opens at that shape, so the layout is computed for it as a
// device of that shape would compute it. One launch per shape walks the
// whole loop with the mouse and takes a picture of each screen on the way:
//
//   splash, map, settings panel (both faces of the music switch), nut shop
//   over the map, slot machine and its prize, achievements, a story page,
//   the special offer, the level start overlay, the power-up shop, the nut
//   shop over it, the forge, the start overlay after the forge, the run with
//   its HUD, the pause dialog, the end overlay of a won run (with the rate-me
//   panel), of a lost run, and the out-of-lives dialog.
//
// The player has won levels 0 to 14 (so door 15 is the frontier and the
// gear, the monitor, the daily spin and the no-ads offer are all due),
// holds pills of every kind and 8 nuts (38 after the first spin), and has
// one life. Door 15's level
// is one climb that allows all four pills, door 14's one the water wins.
//
// Screenshots: <build>/screenshots/shape_<shape>_<nn>_<screen>.png.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "scenes/game/dataControl.h"
#include "support/prerequisite.h"
#include "support/window_harness.h"
#include "support/window_levels.h"
#include "support/window_roads.h"

namespace {

using testwindow::Game;
using testwindow::Ms;
using testwindow::shows;
using testwindow::Status;

struct Shape {
  const char* name;
  int width, height;  // window pixels
};

// Small windows keep the software-drawn frames quick; the shapes are exact.
const Shape kShapes[] = {{"16x9", 540, 960}, {"4x3", 720, 960}, {"19_5x9", 480, 1040}};

constexpr const char* kSplash = "scenes.scene0_splash";
constexpr const char* kAchievements = "scenes.scene4_achievements";
constexpr const char* kFrontier = "door15";
constexpr const char* kLostDoor = "door14";

// A level won by one climb, allowing every pill kind.
game::LevelSettings climbWithEveryPill() {
  game::LevelSettings level = testwindow::oneClimbLevel();
  level.hasPowerPill = level.hasShieldPill = level.hasScubaPill = level.hasKeyPill = true;
  return level;
}

std::vector<std::pair<std::string, engine::Json>> returningPlayer() {
  std::vector<std::pair<std::string, engine::Json>> values = {
      {"tutorialStage", 6},
      {"gold", 8},  // with the first spin's 30: short of the largest pill pack
      {"powerpill", 2},
      {"shieldpill", 2},
      {"scubapill", 2},
      {"keypill", 2},
      {"NumberOfLives", 1},  // spent at door 15, won back by the win, spent at door 14
      // The life period starts now: no life comes back during the test.
      {"LifeTime", static_cast<double>(std::time(nullptr))},
      // The no-ads offer falls due on the second map visit (the first one
      // counts to 3 and is left for the achievements screen).
      {"gamesSinceOffer", 2},
      {"gamesSinceRateMeShowed", 19},  // the rate-me panel after the first run
  };
  for (int i = 0; i < 15; ++i) {
    values.emplace_back(game::levelCompletedKey(i), true);
    values.emplace_back(game::levelHighscoreKey(i), 1.5);
  }
  return values;
}

void PrintTo(const Shape& shape, std::ostream* out) {
  *out << shape.name << " (" << shape.width << " x " << shape.height << ")";
}

class ShapesWindow : public ::testing::TestWithParam<Shape> {
 protected:
  // <nn>_<screen>, numbered in the order taken.
  void shot(Game& game, const std::string& screen) {
    ++shots_;
    const std::string number = (shots_ < 10 ? "0" : "") + std::to_string(shots_);
    const std::string name = std::string("shape_") + GetParam().name + "_" + number + "_" + screen;
    EXPECT_FALSE(game->screenshot(name).empty()) << name;
  }
  int shots_ = 0;
};

bool shown(const Status& s, const char* name) { return shows(s, name); }

// Waits for `name` to show, then two frames so the picture has it drawn.
bool settled(Game& game, const char* name, const std::string& what) {
  if (!game->waitFor([name](const Status& s) { return shown(s, name); }, what)) return false;
  return game->waitFrames(2);
}

bool gone(Game& game, const char* name, const std::string& what) {
  return game->waitFor([name](const Status& s) { return !s.objects.count(name); }, what);
}

float bandBottom(Game& game) {
  const Status s = game->status();
  return s.bandY + s.bandH;
}

// A door is tapped near its top: on a short band the achievements monitor
// at the bottom left may stand over the rest of it.
bool tapDoor(Game& game, const char* door) {
  if (!game->waitFor([door](const Status& s) { return shown(s, door); }, door)) return false;
  const std::optional<testwindow::ObjectPlace> place = game->objectPlace(door);
  if (!place) return false;
  game->tap(place->x + place->w / 2, place->y + 25);
  return true;
}

// The map shown, its gates open, the spin button come down.
bool mapSettled(Game& game) {
  if (!game->waitForScene(testwindow::kMapScene)) return false;
  if (!game->waitFor([](const Status& s) { return !s.transitioning; }, "the map settled")) return false;
  return game->waitFrames(60);
}

TEST_P(ShapesWindow, EveryScreenOnTheWayThroughTheLoop) {
  const Shape shape = GetParam();
  const testwindow::LevelResources resources(
      {{15, climbWithEveryPill()}, {14, testwindow::drowningLevel()}});
  Game game = Game::start(
      {.screenWidth = 1000,
       .screenHeight = 1100,
       .windowWidth = shape.width,
       .windowHeight = shape.height,
       .env = resources.env(),
       .watch = {kFrontier, kLostDoor, testwindow::kStoryLayer, testwindow::kPlayButton, testwindow::kRobot,
                 testwindow::kResultGroup, "label_continue", "label_map", "settingsGear", "panelDialog",
                 "coinGuiGroup", "shopGuiGroup", "nutIcon", "dailySpinButton", "slotMachine",
                 "slotTouchSurface", "slotPrize", "achievementsMonitor", "buyOffer", "buyPack2", "buyCoins0",
                 "Button_FORGE", "widget_forge", "forgeMonitorText", "sign_button_toTheTower", "settingsButton",
                 "outOfLivesText", "nf_Music_OFF", "noticePanel"},
       .prepareDocuments = testwindow::storing(returningPlayer())});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  {
    const Status s = game->status();
    ASSERT_EQ(s.pixelWidth, shape.width);
    ASSERT_EQ(s.pixelHeight, shape.height);
    EXPECT_NEAR(s.bandH / s.bandW, static_cast<float>(shape.height) / shape.width, 1e-3);
  }

  ASSERT_TRUE(game->waitForScene(kSplash)) << game->log();
  shot(game, "splash");
  ASSERT_TRUE(mapSettled(game)) << game->log();
  shot(game, "map");

  // The settings panel from the gear, a switch turned off, closed by its X.
  ASSERT_TRUE(game->tapObject("settingsGear")) << game->log();
  ASSERT_TRUE(settled(game, "coinGuiGroup", "the settings panel")) << game->log();
  shot(game, "settings");
  game->tap(384, 486);  // the music switch
  ASSERT_TRUE(settled(game, "nf_Music_OFF", "the music switch off")) << game->log();
  shot(game, "settings_music_off");
  game->tap(554, 379);
  ASSERT_TRUE(gone(game, "panelDialog", "the settings panel gone")) << game->log();

  // The nut shop from the map's nut icon, closed by its X.
  ASSERT_TRUE(game->tapObject("nutIcon")) << game->log();
  ASSERT_TRUE(settled(game, "shopGuiGroup", "the nut shop")) << game->log();
  shot(game, "nutshop");
  game->tap(554, 371);
  ASSERT_TRUE(gone(game, "shopGuiGroup", "the nut shop gone")) << game->log();

  // The daily spin.
  ASSERT_TRUE(game->tapObject("dailySpinButton")) << game->log();
  ASSERT_TRUE(game->waitFor(
      [](const Status& s) {
        auto it = s.objects.find("slotTouchSurface");
        return it != s.objects.end() && std::abs(it->second.x) < 1;
      },
      "the machine in the middle"))
      << game->log();
  ASSERT_TRUE(game->waitFrames(15));
  shot(game, "slot_machine");
  game->tap(384, 691);  // the lever
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.objects.count("slotPrize") != 0; }, "the prize"))
      << game->log();
  ASSERT_TRUE(game->waitFrames(30));
  shot(game, "slot_machine_prize");
  ASSERT_TRUE(gone(game, "slotMachine", "the machine gone")) << game->log();

  // The achievements screen and back.
  ASSERT_TRUE(game->tapObject("achievementsMonitor")) << game->log();
  ASSERT_TRUE(game->waitForScene(kAchievements)) << game->log();
  ASSERT_TRUE(game->waitFrames(5));
  shot(game, "achievements");
  game->tap(768 - 50, game->status().bandY + 50);
  ASSERT_TRUE(mapSettled(game)) << game->log();

  // Door 15: its story, the no-ads offer (taken), the start overlay.
  ASSERT_TRUE(tapDoor(game, kFrontier)) << game->log();
  ASSERT_TRUE(settled(game, testwindow::kStoryLayer, "the story")) << game->log();
  ASSERT_TRUE(game->waitFrames(30));  // the first line typed
  shot(game, "story");
  for (int page = 0; page < 12 && game->objectPlace(testwindow::kStoryLayer); ++page) {
    game->tap(384, 691);
    game->waitFrames(10);
  }
  ASSERT_TRUE(settled(game, "shopGuiGroup", "the offer")) << game->log();
  shot(game, "offer");
  ASSERT_TRUE(game->tapObject("buyOffer")) << game->log();
  ASSERT_TRUE(game->waitForOverlay(testwindow::kStartOverlayScene)) << game->log();
  ASSERT_TRUE(settled(game, testwindow::kPlayButton, "Play")) << game->log();
  ASSERT_TRUE(game->waitFrames(30));  // the buttons have grown
  shot(game, "start_overlay");

  // The power-up shop from the first pill icon (the power pill, 200 left of
  // the middle, 50 above the band's bottom); its largest pack is too dear,
  // so the nut shop comes over it; a bag of nuts, and the pack is bought.
  game->tap(184, bandBottom(game) - 50);
  ASSERT_TRUE(settled(game, "coinGuiGroup", "the power-up shop")) << game->log();
  shot(game, "powerup_shop");
  ASSERT_TRUE(game->tapObject("buyPack2")) << game->log();
  ASSERT_TRUE(settled(game, "shopGuiGroup", "the nut shop over it")) << game->log();
  shot(game, "nutshop_over_powerup_shop");
  ASSERT_TRUE(game->tapObject("buyCoins0")) << game->log();
  ASSERT_TRUE(gone(game, "shopGuiGroup", "the nut shop gone")) << game->log();
  ASSERT_TRUE(gone(game, "coinGuiGroup", "the power-up shop gone")) << game->log();

  // The forge and back.
  ASSERT_TRUE(game->tapObject("Button_FORGE")) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shown(s, "widget_forge") && shown(s, "forgeMonitorText"); },
                            "the forge"))
      << game->log();
  ASSERT_TRUE(game->waitFrames(5));
  shot(game, "forge");
  ASSERT_TRUE(game->tapObject("sign_button_toTheTower")) << game->log();
  ASSERT_TRUE(gone(game, "widget_forge", "the forge gone")) << game->log();
  ASSERT_TRUE(settled(game, testwindow::kPlayButton, "Play again")) << game->log();
  ASSERT_TRUE(game->waitFrames(30));
  shot(game, "start_overlay_after_forge");

  // The run, its HUD with a button for every pill kind, the pause dialog.
  ASSERT_TRUE(game->tapObject(testwindow::kPlayButton)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.overlay.empty(); }, "the start overlay gone"))
      << game->log();
  ASSERT_TRUE(game->waitFrames(15));
  shot(game, "run");
  ASSERT_TRUE(game->tapObject("settingsButton")) << game->log();
  ASSERT_TRUE(settled(game, "label_continue", "the pause dialog")) << game->log();
  ASSERT_TRUE(game->waitFrames(20));  // the dialog open
  shot(game, "pause");
  ASSERT_TRUE(game->tapObject("label_continue")) << game->log();
  ASSERT_TRUE(gone(game, "panelDialog", "the pause dialog gone")) << game->log();

  // Won, with the rate-me panel hanging down; back to the map.
  testwindow::climbToTheDoor(game);
  ASSERT_TRUE(game->waitForOverlay(testwindow::kEndOverlayScene)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shown(s, testwindow::kResultGroup); }, "the result"));
  game->waitFrames(75);  // faded in, the stars in their slots, the panel down
  shot(game, "end_overlay_won");
  ASSERT_TRUE(game->tapObject("label_continue")) << game->log();
  ASSERT_TRUE(mapSettled(game)) << game->log();
  shot(game, "map_after_a_win");

  // Door 14: lost to the water with the last life, back to the map.
  ASSERT_TRUE(tapDoor(game, kLostDoor)) << game->log();
  ASSERT_TRUE(game->waitForOverlay(testwindow::kStartOverlayScene)) << game->log();
  ASSERT_TRUE(game->tapObject(testwindow::kPlayButton)) << game->log();
  ASSERT_TRUE(game->waitForOverlay(testwindow::kEndOverlayScene, Ms{90'000})) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shown(s, testwindow::kResultGroup); }, "the result"));
  game->waitFrames(30);
  shot(game, "end_overlay_lost");
  ASSERT_TRUE(game->tapObject("label_map")) << game->log();
  ASSERT_TRUE(mapSettled(game)) << game->log();
  shot(game, "map_no_life_left");

  // No life left: a door opens the out-of-lives dialog.
  ASSERT_TRUE(tapDoor(game, kFrontier)) << game->log();
  ASSERT_TRUE(settled(game, "outOfLivesText", "the out-of-lives dialog")) << game->log();
  ASSERT_TRUE(game->waitFrames(20));
  shot(game, "out_of_lives");

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  EXPECT_EQ(game->stop(), 0) << game->log();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapesWindow, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
