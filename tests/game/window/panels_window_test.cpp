// The shops and the settings panel in the real program, in a real window on
// a virtual display, driven by mouse events: from the level start overlay
// the power-up shop opens, the nut shop opens over it, a pack of nuts is
// taken and the pill pack is granted; the settings switches silence the
// music and the effects as the program plays them.
//
// The settings panel is opened by the map's settings gear, which stands
// once door 1 is open.
//
// Screenshots: <build>/screenshots/window_panel_*.png.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/level_files.h"
#include "support/prerequisite.h"
#include "support/window_harness.h"
#include "support/window_levels.h"

namespace {

using testwindow::Game;
using testwindow::Status;

constexpr const char* kMap = "scenes.scene2_map";
constexpr const char* kStartOverlay = "UI.overlay0_start";
constexpr const char* kPlay = "Button_START";
constexpr const char* kPowerPill = "02_power_Kill";
// The power-up shop's first pack and the nut shop's first pack (10 nuts),
// as they stand on the screen while open (canvas units).
constexpr float kPillPackX = 460, kPillPackY = 660;
constexpr float kNutPackX = 545, kNutPackY = 601;
constexpr int kMusicChannel = 1, kElectricChannel = 8, kCogsChannel = 9;
constexpr int kFirstEffect = 2, kLastEffect = 7;
// The settings panel's switches and close X (canvas units).
constexpr float kMusicX = 384, kMusicY = 486;
constexpr float kSoundsX = 384, kSoundsY = 701;
constexpr float kCloseX = 554, kCloseY = 379;

bool effectsAt(const Status& s, float volume) {
  for (int c = kFirstEffect; c <= kLastEffect; ++c) {
    if (s.channel(c).volume != volume) return false;
  }
  return true;
}

bool shown(const Status& s, const std::string& name) {
  auto it = s.objects.find(name);
  return it != s.objects.end() && it->second.visible;
}

std::optional<engine::Json> storedIn(const std::string& documents, const char* key) {
  game::LocalStorage store(documents);
  return store.read(key);
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The map with its gates open and the menu music on channel 1.
void waitForTheMap(Game& game) {
  ASSERT_TRUE(game->waitForScene(kMap)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.channel(kMusicChannel).playing; },
                            "the menu music"))
      << game->log();
  ASSERT_TRUE(game->waitFrames(45));  // the gates are open
}

TEST(PanelsWindow, TheSettingsSwitchesSilenceTheMusicAndTheEffects) {
  Game game = Game::start({.watch = {"settingsGear", "panelDialog", "coinGuiGroup", "nf_Music_OFF",
                                     "nf_Sounds_OFF"},
                           .prepareDocuments = testwindow::storing({{game::levelCompletedKey(0), true}})});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  waitForTheMap(game);
  {
    const Status s = game->status();
    EXPECT_FLOAT_EQ(s.channel(kMusicChannel).volume, 0.8f) << "a first start: both switches on";
    EXPECT_TRUE(effectsAt(s, 1));
  }

  ASSERT_TRUE(game->tapObject("settingsGear")) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shown(s, "coinGuiGroup"); }, "the switches shown"))
      << game->log();
  game->waitFrames(2);  // a frame is reported before it is drawn
  EXPECT_FALSE(game->screenshot("window_panel_settings").empty());

  game->tap(kMusicX, kMusicY);
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.channel(kMusicChannel).volume == 0; },
                            "the music silenced"));
  {
    const Status s = game->status();
    EXPECT_TRUE(s.channel(kMusicChannel).playing) << "silenced, not stopped";
    EXPECT_FLOAT_EQ(s.channel(kElectricChannel).volume, 0);
    EXPECT_TRUE(effectsAt(s, 1)) << "the effects switch is left alone";
    EXPECT_TRUE(shown(s, "nf_Music_OFF"));
    EXPECT_FALSE(shown(s, "nf_Sounds_OFF"));
  }
  game->waitFrames(2);
  EXPECT_FALSE(game->screenshot("window_panel_settings_music_off").empty());

  game->tap(kSoundsX, kSoundsY);
  ASSERT_TRUE(game->waitFor([](const Status& s) { return effectsAt(s, 0); }, "the effects silenced"));
  EXPECT_FLOAT_EQ(game->status().channel(kCogsChannel).volume, 0);
  EXPECT_TRUE(shown(game->status(), "nf_Sounds_OFF"));
  game->waitFrames(2);
  EXPECT_FALSE(game->screenshot("window_panel_settings_both_off").empty());

  // The close plays its sound on an effect channel, muted.
  game->tap(kCloseX, kCloseY);
  ASSERT_TRUE(game->waitFor([](const Status& s) { return !s.objects.count("panelDialog"); }, "the panel gone"));
  EXPECT_TRUE(effectsAt(game->status(), 0));
  EXPECT_FLOAT_EQ(game->status().channel(kMusicChannel).volume, 0);

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  const std::string documents = game->documentsDir();
  EXPECT_EQ(game->stop(), 0) << game->log();
  EXPECT_EQ(storedIn(documents, "volumeMusic"), engine::Json(false));
  EXPECT_EQ(storedIn(documents, "volumeSounds"), engine::Json(false));
}

// Switches stored off keep the next start silent from its first sound on.
TEST(PanelsWindow, StoredSwitchesSilenceTheNextStart) {
  Game game =
      Game::start({.prepareDocuments = testwindow::storing({{"volumeMusic", false}, {"volumeSounds", false}})});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  waitForTheMap(game);
  const Status s = game->status();
  EXPECT_FLOAT_EQ(s.channel(kMusicChannel).volume, 0);
  EXPECT_TRUE(effectsAt(s, 0));
  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  EXPECT_EQ(game->stop(), 0) << game->log();
}

// A level that allows the power pill, with 8 nuts in the wallet: one nut
// short of the smallest pack.
TEST(PanelsWindow, FromTheStartOverlayThePowerUpShopAndTheNutShopOverItGrantThePill) {
  game::LevelSettings level =
      runtest::makeLevel({runtest::solidRow(), runtest::solidRow(), runtest::solidRow()});
  level.hasPowerPill = true;
  const testwindow::LevelResources resources({{0, level}});
  Game game = Game::start({.env = resources.env(),
                           .watch = {"door0", "storyLayer", kPlay, kPowerPill, "coinGuiGroup",
                                     "shopGuiGroup"},
                           .prepareDocuments = testwindow::storing({{"tutorialStage", 6}, {"gold", 8}})});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  ASSERT_TRUE(game->waitForScene(kMap)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return !s.transitioning; }, "the map settled"));
  ASSERT_TRUE(game->tapObject("door0")) << game->log();
  ASSERT_TRUE(testwindow::passTheStory(game)) << game->log();
  ASSERT_TRUE(game->waitForOverlay(kStartOverlay)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shown(s, kPlay); }, "the overlay settled"));
  game->waitFrames(30);  // the buttons have grown

  ASSERT_TRUE(game->tapObject(kPowerPill)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shown(s, "coinGuiGroup"); }, "the power-up shop"))
      << game->log();
  game->waitFrames(2);
  EXPECT_FALSE(game->screenshot("window_panel_powerup").empty());

  game->tap(kPillPackX, kPillPackY);  // 9 nuts: one short
  ASSERT_TRUE(game->waitFor([](const Status& s) { return shown(s, "shopGuiGroup"); }, "the nut shop over it"))
      << game->log();
  EXPECT_TRUE(shown(game->status(), "coinGuiGroup")) << "the power-up shop stays under it";
  game->waitFrames(2);
  EXPECT_FALSE(game->screenshot("window_panel_nutshop").empty());

  game->tap(kNutPackX, kNutPackY);  // 10 nuts
  // The nut shop goes, the pack is bought on its way out and the shop closes.
  ASSERT_TRUE(game->waitFor([](const Status& s) { return !s.objects.count("shopGuiGroup"); }, "the nut shop gone"));
  ASSERT_TRUE(game->waitFor([](const Status& s) { return !s.objects.count("coinGuiGroup"); }, "the shop gone"));
  EXPECT_EQ(game->status().overlay, kStartOverlay) << "back on the start overlay";
  game->waitFrames(2);
  EXPECT_FALSE(game->screenshot("window_start_overlay_pill_bought").empty());

  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  const std::string documents = game->documentsDir();
  EXPECT_EQ(game->stop(), 0) << game->log();
  EXPECT_EQ(storedIn(documents, "powerpill"), engine::Json(1)) << "the pill granted";
  EXPECT_EQ(storedIn(documents, "gold"), engine::Json(9)) << "8 + 10 - 9 nuts";
  EXPECT_NE(fileText(documents + "/analytics.jsonl").find("buyPowerUp:PP1"), std::string::npos);
}

}  // namespace
