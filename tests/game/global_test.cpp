/*
 * Checks the values the game derives from the screen size and its settings, from the visible band
 * of the canvas down to how a number is written as text. computeDisplayGlobals turns device pixels
 * into the band's top and bottom, and the bottom decides the player's start height in the tuning
 * table. That table is built on its first use from the globals then in force and is kept until it
 * is reset, so the globals have to be set first. Both are shared by the whole program, which is
 * why the tests that change them reset them before and after.
 */
#include <gtest/gtest.h>

#include <set>

#include "config.h"
#include "configuration.h"
#include "engine/base/clock.h"
#include "engine/base/settings.h"
#include "engine/scene/runtime.h"
#include "global.h"

namespace {

// A screen in device pixels and the values expected from it, in canvas units except for the ratio.
struct Device {
  const char* name;
  int pixelWidth, pixelHeight;
  double top, bottom, height, ratioToIpad, playerStartY;
};

TEST(DisplayGlobals, FourDevices) {
  // The width always maps to 768 units and the band is centred on the 1382 unit canvas. For 1080 x
  // 1920 the height is 768 * 1920 / 1080 = 1365.33, so the top is (1382 - 1365.33) / 2 = 8.33. A
  // screen taller than the canvas gets a negative top: 1664 units give -141.
  const Device devices[] = {
      {"1080 x 1920 phone", 1080, 1920, 8.0 + 1.0 / 3, 1373.0 + 2.0 / 3, 1365, 4.0 / 3,
       1283.0 + 2.0 / 3},
      {"1536 x 2048 tablet (3:4)", 1536, 2048, 179, 1203, 1024, 1, 1113},
      {"640 x 960 phone", 640, 960, 115, 1267, 1152, 1.125, 1177},
      {"1080 x 2340, taller than the canvas", 1080, 2340, -141, 1523, 1664, 1.625, 1433},
  };
  for (const auto& d : devices) {
    SCOPED_TRACE(d.name);
    const game::Globals g = game::computeDisplayGlobals(d.pixelWidth, d.pixelHeight);
    EXPECT_DOUBLE_EQ(g.G_screenWidth, 768);
    EXPECT_DOUBLE_EQ(g.G_screenHeight, 1382);
    EXPECT_DOUBLE_EQ(g.G_displayWidth, 768);
    EXPECT_NEAR(g.G_displayTop, d.top, 1e-9);
    EXPECT_NEAR(g.G_displayBottom, d.bottom, 1e-9);
    EXPECT_EQ(g.G_displayHeight, d.height);  // whole, never a hair below
    EXPECT_NEAR(g.G_ratioToIpad, d.ratioToIpad, 1e-12);
    // The player starts 90 units above the bottom of the band, for example 1203 - 90 = 1113 on the
    // tablet.
    EXPECT_NEAR(game::makeConfiguration(g.G_displayBottom).playerStartY, d.playerStartY, 1e-9);
  }
}

TEST(DisplayGlobals, NoScreenSizeFallsBackToTheCanvasShape) {
  // The pair -5, -5 has the proportions of a square, so the signs must be checked and not just the
  // quotient.
  for (auto [w, h] : {std::pair{0, 1920}, std::pair{1080, 0}, std::pair{-5, -5}}) {
    const game::Globals g = game::computeDisplayGlobals(w, h);
    EXPECT_DOUBLE_EQ(g.G_displayTop, 0);
    EXPECT_DOUBLE_EQ(g.G_displayBottom, 1382);
  }
}

TEST(DisplayGlobals, FixedValues) {
  const game::Globals g;
  EXPECT_EQ(g.G_isDebug, 0);
  EXPECT_EQ(g.fonts.defaultFont, "Roboto-Black");
  EXPECT_DOUBLE_EQ(game::Globals::G_aspectRatioIpad, 4.0 / 3.0);
}

// Resets on both sides of each test, so that neither an earlier test's table nor this one's is
// carried over.
class ProgramConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetGlobals();
    game::resetConfiguration();
  }
  void TearDown() override {
    game::resetGlobals();
    game::resetConfiguration();
  }
};

TEST_F(ProgramConfiguration, PlayerStartYFollowsTheGlobalsOfItsFirstUse) {
  game::setGlobals(game::computeDisplayGlobals(1536, 2048));
  const game::Configuration& first = game::configuration();
  EXPECT_DOUBLE_EQ(first.playerStartY, 1113);
  // Later changes to the globals do not reach a table that is built.
  game::setGlobals(game::computeDisplayGlobals(640, 960));
  // The new band ends at 1267 and would give 1177, but the built table keeps 1113 and its address.
  EXPECT_DOUBLE_EQ(game::configuration().playerStartY, 1113);
  EXPECT_EQ(&game::configuration(), &first);
  // The reset is what lets the next call build from the current globals; the reference taken above
  // is not used after it.
  game::resetConfiguration();
  EXPECT_DOUBLE_EQ(game::configuration().playerStartY, 1177);
}

TEST(Configuration, DerivedFieldsAndReels) {
  const game::Configuration c = game::makeConfiguration(1203);
  EXPECT_DOUBLE_EQ(c.floorHeight, c.platformHeight);
  EXPECT_DOUBLE_EQ(c.holeWidthHalf, 70);
  EXPECT_DOUBLE_EQ(c.holeWidthHalfConveyor, 50);
  // Every reel holds each of the six prizes, so any drawn line can come to rest.
  const std::set<std::string_view> prizes = {"Bolts10",      "Bolts20",      "Bolts30",
                                             "Multiplier2X", "Multiplier3X", "Multiplier5X"};
  for (const auto& reel : {c.slotSet1, c.slotSet2, c.slotSet3}) {
    // Comparing as sets ignores order and repeats: a reel may list a prize several times but may
    // not lack one or hold a seventh kind.
    EXPECT_EQ(std::set<std::string_view>(reel.begin(), reel.end()), prizes);
  }
  EXPECT_EQ(c.powerUpPacks.size(), c.powerUpPacksCost.size());
}

// The engine takes the game's content settings: a runtime made with them
// runs at 30 frames per second on the 768 x 1382 canvas, scaled "zoomEven",
// and picks the "@4x" pictures from 1.5 device pixels per unit up.
TEST(ContentSettings, TheRuntimeRunsOnTheGamesCanvasAndPicksItsPictures) {
  // In none of these cases is the height ratio above the width ratio, so the expected scale is w /
  // 768. The rows at 1151 and 1152 stand on either side of the 1.5 threshold.
  struct Case {
    int w, h;
    float scale;
    const char* suffix;
  } cases[] = {
      {768, 1382, 1, ""},            // 1 pixel per unit
      {1080, 1920, 1080.0f / 768, ""},  // 1.406
      {1151, 1382, 1151.0f / 768, ""},  // 1.4987 by width, 1 by height: below 1.5
      {1152, 1382, 1.5f, "@4x"},        // exactly 1.5
      {1536, 2048, 2, "@4x"},           // 2
  };
  engine::ManualClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    auto runtime = engine::Runtime::headless(clock, game::config::content(), c.w, c.h);
    const engine::DisplayMetrics m = runtime->metrics();
    EXPECT_FLOAT_EQ(m.contentScale, c.scale);
    EXPECT_EQ(runtime->content().imageSuffix(m.contentScale), c.suffix);
    EXPECT_NEAR(m.visibleCanvas().w, 768, 1e-3) << "the full width is always seen";
    EXPECT_DOUBLE_EQ(runtime->frameMs(), 1000.0 / 30);
  }
}

TEST(ContentSettings, ServiceKeysComeFromSettingsByPlatform) {
  engine::Settings settings;
  settings.set(game::config::kPushSenderSetting, "123456789");
  settings.set(game::config::kAnalyticsAndroidGameKey, "a-game");
  settings.set(game::config::kAnalyticsAndroidSecretKey, "a-secret");
  settings.set(game::config::kAnalyticsOtherGameKey, "o-game");
  settings.set(game::config::kAnalyticsOtherSecretKey, "o-secret");
  EXPECT_EQ(game::config::load(settings).androidSenderNumber, "123456789");
  EXPECT_EQ(game::config::analyticsKeysFor(settings, "Android").gameKey, "a-game");
  EXPECT_EQ(game::config::analyticsKeysFor(settings, "Android").secretKey, "a-secret");
  // Both of these names get the second pair of keys; only "Android" is given the first.
  for (const char* platform : {"iPhone OS", "Linux"}) {
    EXPECT_EQ(game::config::analyticsKeysFor(settings, platform).gameKey, "o-game");
    EXPECT_EQ(game::config::analyticsKeysFor(settings, platform).secretKey, "o-secret");
  }
  // Settings without the key give an empty text, not an error.
  EXPECT_EQ(game::config::analyticsKeysFor(engine::Settings(), "Android").gameKey, "");
}

}  // namespace

namespace {

TEST(NumberText, ShortestDecimalForm) {
  // Whole numbers carry no decimal point and negative zero loses its sign. The last two values are
  // infinity and NaN, which are both written as "0".
  const std::pair<double, const char*> cases[] = {
      {31.25, "31.25"}, {31.2, "31.2"}, {31, "31"},        {0, "0"},         {-0.0, "0"},
      {0.1, "0.1"},     {1000000, "1000000"}, {-7.5, "-7.5"}, {1.0 / 0.0, "0"}, {0.0 / 0.0, "0"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(game::numberText(value), text) << value;
}

}  // namespace
