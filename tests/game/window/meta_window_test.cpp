// The daily slot machine and the achievements screen in the real program,
// in a real window on a virtual display, worked with the mouse: a spin from
// the map through the payout to the machine's leaving, and a claim on the
// achievements screen and the way back to the map. What they stored is read
// back from the program's save file afterwards.
//
// Both are reached through the map's own daily-spin button and
// achievements monitor, as a player with the doors they need open would.
//
// Screenshots: <build>/screenshots/window_slot_machine*.png and
// window_achievements*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/prerequisite.h"
#include "support/window_harness.h"
#include "support/window_roads.h"

namespace {

using testwindow::Game;
using testwindow::Status;
using testwindow::waitForTheMap;
using testwindow::wonDoors;

constexpr const char* kMap = testwindow::kMapScene;
constexpr const char* kSpinButton = testwindow::kSpinButton;
constexpr const char* kAchievements = "scenes.scene4_achievements";
constexpr const char* kMonitor = "achievementsMonitor";

TEST(MetaWindow, ASpinFromTheMapPaysTheFirstThirtyNutsAndTheMachineLeaves) {
  // Door 10 open, never spun: the button comes down on this visit.
  Game game = Game::start({.watch = {kSpinButton, "slotMachine", "slotTouchSurface", "slotPrize"},
                           .prepareDocuments = wonDoors(10)});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  ASSERT_TRUE(testwindow::openTheSlotMachine(game)) << game->log();
  ASSERT_TRUE(game->waitFrames(15));  // its eye opens
  EXPECT_FALSE(game->screenshot("window_slot_machine").empty());

  game->tap(384, 691);  // the lever
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.objects.count("slotPrize") != 0; },
                            "the line complete and its prize shown"))
      << game->log();
  ASSERT_TRUE(game->waitFrames(30));
  EXPECT_FALSE(game->screenshot("window_slot_machine_prize").empty());
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.objects.count("slotMachine") == 0; },
                            "the machine gone"))
      << game->log();
  EXPECT_EQ(game->status().scene, kMap);
  EXPECT_FALSE(game->screenshot("window_slot_machine_gone").empty());

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  ASSERT_EQ(game->stop(), 0) << game->log();
  game::LocalStorage save(game->documentsDir());
  EXPECT_EQ(save.read("gold"), engine::Json(30)) << "three Bolts30 on the first spin ever";
  const auto spun = save.read("lastSpinTime");
  ASSERT_TRUE(spun && spun->is_number());
  EXPECT_GT(spun->get<double>(), 1.6e9) << "the wall-clock second of the stop";
  EXPECT_TRUE(save.read("lastSpin")) << "the button's tap";
}

TEST(MetaWindow, TheAchievementsScreenTakesAClaimAndLeadsBackToTheMap) {
  // A returning player who has won levels 0 to 4: door 5 shows the
  // monitor, and this map visit unlocks "freshfromthefactory" (three doors
  // open), worth 5 nuts.
  Game game = Game::start({.watch = {kMonitor, "claimButton_freshfromthefactory",
                                     "claimed_freshfromthefactory"},
                           .prepareDocuments = wonDoors(5)});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  ASSERT_TRUE(waitForTheMap(game)) << game->log();

  ASSERT_TRUE(game->tapObject(kMonitor)) << game->log();
  ASSERT_TRUE(game->waitForScene(kAchievements)) << game->log();
  ASSERT_TRUE(game->waitFrames(5));
  EXPECT_FALSE(game->screenshot("window_achievements").empty());
  EXPECT_FALSE(game->objectPlace("claimed_freshfromthefactory")->visible);

  ASSERT_TRUE(game->tapObject("claimButton_freshfromthefactory")) << game->log();
  ASSERT_TRUE(game->waitFor(
      [](const Status& s) {
        auto it = s.objects.find("claimed_freshfromthefactory");
        return it != s.objects.end() && it->second.visible && !s.objects.count("claimButton_freshfromthefactory");
      },
      "the row claimed"))
      << game->log();
  EXPECT_FALSE(game->screenshot("window_achievements_claimed").empty());

  // The close cross, near the band's top right corner.
  const Status s = game->status();
  game->tap(768 - 50, s.bandY + 50);
  ASSERT_TRUE(game->waitForScene(kMap)) << game->log();

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  ASSERT_EQ(game->stop(), 0) << game->log();
  game::LocalStorage save(game->documentsDir());
  EXPECT_EQ(save.read("gold"), engine::Json(5));
  EXPECT_EQ(save.read(game::achievementClaimedKey("freshfromthefactory")), engine::Json(true));
}

}  // namespace
