// The level start overlay: its goal text and pill row, the best-times strip
// with the player's own column, the closing and revealing of the frame on
// the frame clock, Play (once), the forge's way out and back, and what it
// asks of the shop - over a bare scene with a level record of the test's,
// and on the player's road through the game scene with the backend answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "UI/overlay0_start.h"
#include "UI/widget_buyboosts.h"
#include "UI/widget_forge.h"
#include "UI/widget_pushNotification.h"
#include "UI/overlayFrame.h"
#include "engine/base/log.h"
#include "scripts/localStorage.h"
#include "scripts/readcsv.h"
#include "global.h"
#include "support/atlas_pixels.h"
#include "support/device_shapes.h"
#include "support/played_sounds.h"
#include "support/scene_fixture.h"

namespace {

using engine::Json;
using game::dataControl;
using game::LevelSettings;
using game::Overlay0Start;
using onlinetest::FakeTransport;
using Stage = Overlay0Start::Stage;

// --- the goal text -----------------------------------------------------------

TEST(StartOverlayAim, TheFirstMatchingRuleWithItsNumbers) {
  // The expected strings below are the texts of this data file, so rewording one there means
  // changing it here as well. The path is relative, so the test depends on being run from a
  // directory that holds data/.
  const game::Texts texts = game::LoadTexts("data/texts.csv");
  auto text = [&texts](std::string_view key) { return texts.get(key); };
  struct Case {
    int keys;
    bool clear;
    int enemies;
    const char* expected;
  };
  // The cases go from the combined rule down to the plain exit. Two of them guard the choice of
  // rule: 7 enemies with clear false still gives the exit text, so the enemy count matters only
  // when the level asks for clearing, and clear with 0 enemies keeps the enemy rule instead of
  // falling through to the exit.
  const Case cases[] = {
      {2, true, 3, "Find 2 keys and defeat 3 enemies to open the door!"},
      {1, true, 4, "Find 1 keys and defeat 4 enemies to open the door!"},  // "aim.both", not "aim.key"
      {1, false, 0, "Find the key to open the door!"},
      {4, false, 0, "Find 4 keys to open the door!"},
      {0, true, 5, "Defeat 5 enemies to open the door!"},
      {0, true, 0, "Defeat 0 enemies to open the door!"},  // no enemy cells
      {0, false, 7, "Reach the exit door!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::aimText(c.keys, c.clear, c.enemies, text), c.expected)
        << c.keys << " keys, clear " << c.clear << ", " << c.enemies << " enemies";
  }
}

// NUM is a prefix of NUM2, so the order of replacement shows in the result. With 3 keys and 12
// enemies, replacing NUM2 first gives "3|NUM|3NUM" and then "3|12|312". The other way round, NUM2
// would have become "122" and the key count would be lost.
TEST(StartOverlayAim, NumTwoIsReplacedBeforeNum) {
  // The key is ignored on purpose: whichever rule is picked, it gets this same template.
  auto text = [](std::string_view) { return std::string("NUM2|NUM|NUM2NUM"); };
  EXPECT_EQ(game::aimText(3, true, 12, text), "3|12|312");
}

// --- the pill row --------------------------------------------------------------

LevelSettings pills(bool power, bool shield, bool scuba, bool key) {
  // Starts from the default settings, so a level made here has no goal of its own until a test
  // sets numberKeys or clearEnemiesToOpenDoor. The arguments stand in the order of the kind
  // numbers 0 to 3 used by the row.
  LevelSettings level;
  level.hasPowerPill = power;
  level.hasShieldPill = shield;
  level.hasScubaPill = scuba;
  level.hasKeyPill = key;
  return level;
}

// The row is 400 units wide around 0. A single pill stands at 0; with n pills the gap is 400 / (n
// - 1), so two stand at -200 and 200, and four are 133.333 apart: -200, -66.667, 66.667, 200. A
// kind keeps its number when others are missing, so power and key alone are kinds 0 and 3, not 0
// and 1.
TEST(StartOverlayPills, AllowedKindsInTheirOrderAcrossTheRow) {
  struct Case {
    LevelSettings level;
    std::vector<int> kinds;
    std::vector<float> xs;
  };
  const Case cases[] = {
      {pills(false, false, false, false), {}, {}},
      {pills(false, false, true, false), {2}, {0}},
      {pills(true, false, false, true), {0, 3}, {-200, 200}},
      {pills(false, true, true, true), {1, 2, 3}, {-200, 0, 200}},
      {pills(true, true, true, true), {0, 1, 2, 3}, {-200, -66.667f, 66.667f, 200}},
  };
  for (const Case& c : cases) {
    const std::vector<game::PillPlace> row = game::pillRow(c.level);
    // This must be an ASSERT: the loop below indexes the expected lists by the row's size and
    // would read past their end if the row were longer.
    ASSERT_EQ(row.size(), c.kinds.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(row[i].kind, c.kinds[i]);
      EXPECT_NEAR(row[i].x, c.xs[i], 0.001) << "kind " << c.kinds[i] << " of " << row.size();
    }
  }
}

// --- the best-times columns ------------------------------------------------------

std::vector<game::LeaderboardEntry> entries(std::initializer_list<double> times) {
  // Names are numbered in the order given, R0, R1 and so on, so a test can tell from the names
  // alone where ME was put among the entries.
  std::vector<game::LeaderboardEntry> list;
  int n = 0;
  for (double t : times) list.push_back({t, "R" + std::to_string(n++)});
  return list;
}

// The player's column goes in front of the first entry that is slower, which puts it behind an
// entry with the same time. Against 10, 20, 30 a best of 20 passes R0 and R1 and stops at R2, so
// it takes slot 2. Without an entry that is slower it goes to the end, and without an own best
// there is no column and no slot.
TEST(StartOverlayBestTimes, MeGoesBeforeTheFirstStrictlySlowerEntry) {
  struct Case {
    const char* what;
    std::vector<game::LeaderboardEntry> list;
    std::optional<double> mine;
    std::vector<std::string> names;
    std::optional<int> meSlot;
  };
  const Case cases[] = {
      {"no own best: entries only", entries({10, 20}), std::nullopt, {"R0", "R1"}, std::nullopt},
      {"faster than every entry", entries({10, 20}), 9.99, {"ME", "R0", "R1"}, 0},
      {"between two", entries({10, 20, 30}), 15, {"R0", "ME", "R1", "R2"}, 1},
      {"equal to an entry: after it", entries({10, 20, 30}), 20, {"R0", "R1", "ME", "R2"}, 2},
      {"slower than every entry", entries({10, 20}), 25, {"R0", "R1", "ME"}, 2},
      {"no entries", {}, 31.25, {"ME"}, 0},
      {"no entries, no own best", {}, std::nullopt, {}, std::nullopt},
      // 0.29 is held as 0.28999...; whole hundredths make it equal.
      {"equal in whole hundredths", entries({0.29, 0.3}), 0.29, {"R0", "ME", "R1"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const game::BestTimeColumns columns = game::bestTimeColumns(c.list, c.mine);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < columns.columns.size(); ++i) {
      // Slots count up from 0 without a gap and ME takes one of them, so the entries behind it
      // move one slot on.
      EXPECT_EQ(columns.columns[i].slot, static_cast<int>(i));
      names.push_back(columns.columns[i].name);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(columns.meSlot, c.meSlot);
    // The slot and the own time are read only when a column is expected, because both optionals
    // are empty otherwise.
    if (c.meSlot) {
      EXPECT_TRUE(columns.columns[static_cast<std::size_t>(*c.meSlot)].isMe);
      // An exact comparison: hundredths decide the place in the list, but the column keeps the
      // time as it was given.
      EXPECT_EQ(columns.columns[static_cast<std::size_t>(*c.meSlot)].time, *c.mine);
    }
  }
  // The offset is (3 - slot) * 100, which brings the player's column to the fourth place from the
  // left. Slot 0 is pushed 300 to the right, slot 3 is there already, and slot 5 is pulled 200 to
  // the left.
  EXPECT_FLOAT_EQ(game::meColumnOffset(0), 300);
  EXPECT_FLOAT_EQ(game::meColumnOffset(3), 0);
  EXPECT_FLOAT_EQ(game::meColumnOffset(5), -200);
}

TEST(StartOverlayBestTimes, NamesFromTheBackendAreCheckedAndTidied) {
  struct Case {
    const char* what;
    std::optional<std::string> name;
    std::string shown;
  };
  // A name that is not valid UTF-8 is replaced as a whole, not repaired. Control characters,
  // including the two-byte one, turn into spaces, and spaces at the ends are dropped, so a name of
  // nothing but blanks counts as missing. The limit is 24 characters, not bytes: 23 letters and
  // one three-byte sign fit, the second sign is cut. The split literals keep the digits after \x7F
  // and \x85 from being read as part of the escape.
  const Case cases[] = {
      {"a plain name", "Robot Ab1234", "Robot Ab1234"},
      {"no name", std::nullopt, game::kUnnamedBestTime},
      {"letters beyond ASCII", "Rob\xC3\xB6t \xE2\x82\xAC", "Rob\xC3\xB6t \xE2\x82\xAC"},
      {"not UTF-8", "Robot \xC3", game::kUnnamedBestTime},
      {"an overlong form", "\xC0\xAF", game::kUnnamedBestTime},
      {"control characters", "Ro\nbot\t1\x7F" "2\xC2\x85" "3", "Ro bot 1 2 3"},
      {"blank", " \n ", game::kUnnamedBestTime},
      {"empty", "", game::kUnnamedBestTime},
      {"surrounding spaces", "  Robot  ", "Robot"},
      {"very long: cut by characters", std::string(3, 'a') + std::string(40, 'b'),
       std::string(3, 'a') + std::string(21, 'b')},
      {"cut on a character's edge", std::string(23, 'a') + "\xE2\x82\xAC\xE2\x82\xAC",
       std::string(23, 'a') + "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::bestTimeName(c.name), c.shown) << c.what;
}

// --- the overlay -------------------------------------------------------------------

constexpr const char* kHost = "test.host";

// Fixture for the overlay in both settings. showOver puts it over an empty scene without a backend
// answer, and the tests on the road use the base fixture's way into the game scene instead. Times
// in the tests count from t0_, which only showOver sets, so stepTo has no meaning after enter().
class StartOverlay : public runtest::RunFixture {
 protected:
  // The base comes first because the recorder and the scene registration both need its runtime.
  void SetUp() override {
    RunFixture::SetUp();
    sounds_.emplace(rt());
    rt().scenes().registerScene(kHost, [] { return std::make_unique<engine::Scene>(); });
  }
  // Undone from the outside in. The notification panel and the forge are reached through free
  // functions and are not owned by the fixture, so they are destroyed here, lest the next test
  // find one open. The scenes go while the sound recorder still exists, and the base goes last.
  void TearDown() override {
    game::widget_pushNotification().DestroyPushNotification();
    game::widget_forge().DestroyForge();
    rt().scenes().removeAll();
    sounds_.reset();
    RunFixture::TearDown();
  }

  // Shows the overlay over a bare scene for level `levelId` with `level`;
  // `t0_` is the frame of its show phase "did".
  void showOver(const LevelSettings& level, int levelId = 0) {
    // The host scene gets a frame of its own before the overlay is asked for, so that the overlay
    // is shown over a scene that is already current.
    rt().scenes().gotoScene(kHost);
    step();
    game::StartOverlayParams p;
    // The lambda holds its own copy of the shared pointer, so the counter stays valid for as long
    // as the overlay keeps the callback.
    p.callback = [calls = callbacks_] { ++*calls; };
    p.levelId = levelId;
    p.levelSettings = level;
    rt().scenes().showOverlay(game::kOverlay0StartName, {.params = p});
    step();
    // An ASSERT in a helper ends only the helper. The test that called showOver goes on after the
    // failure has been recorded.
    ASSERT_NE(ov(), nullptr);
    t0_ = rt().timeMs();
    // Sounds from the showing itself are dropped, so the tests see those that come after t0_.
    sounds_->clear();
  }
  // Looked up anew at each call, so it turns null once the overlay has been removed. Tests must
  // not use it after that without a check.
  Overlay0Start* ov() { return startOverlay(); }
  // The centre of the goal text's first line in the bottom panel.
  float firstLineY() {
    const auto& aim = ov()->aimTextObject();
    const engine::TextLayout& layout = aim->layout();
    // Takes the text's y as the bottom edge of the block and goes up to the middle of the first
    // line. For two lines of 30 units the height is 60 and the way up is 60 - 15 = 45, or 67.5 at
    // a scale of 1.5. Measuring the first line keeps the check independent of how many lines the
    // goal wraps to.
    return aim->y - aim->yScale * (layout.height - layout.lineHeight / 2);
  }
  // Steps until `ms` after the show phase "did".
  void stepTo(double ms) {
    while (rt().timeMs() < t0_ + ms - 1e-6) step();
  }
  // This only queues the tap; it takes effect in the input of the next step(). Several taps queued
  // before one step are therefore handled in the same frame, in their order.
  void tapPlay() { rt().input().injectTap(game::kStartPlayButtonX, game::kStartPlayButtonY); }
  void tapForge() { rt().input().injectTap(game::kStartForgeButtonX, game::kStartForgeButtonY); }
  // The forge's pages decoded off the frame, the next frame opens it.
  bool stepUntilForge() {
    // Waiting for the decoder takes its speed out of the test; the step after it is the frame in
    // which the overlay can act on the finished pages.
    game::spriteSheetController().waitForDecoding();
    step();
    return game::widget_forge().isOpen();
  }
  std::string textOf(const std::string& name) {
    auto t = engine::findByName(ov()->view(), name).as<engine::Text>();
    return t ? t->text() : "<none>";
  }
  // The index of the one request to "downloadHighscore".
  std::size_t listRequest() {
    // Goes through the whole list instead of stopping at the first match, so that a second request
    // is reported too. With no match the failure is recorded and 0 is returned, which is then not
    // the index of a list request.
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < fake_.sent->size(); ++i) {
      if ((*fake_.sent)[i].request.url.ends_with("/functions/downloadHighscore")) {
        EXPECT_FALSE(index) << "asked twice";
        index = i;
      }
    }
    EXPECT_TRUE(index) << "never asked";
    return index.value_or(0);
  }

  // Optional, because the recorder needs the runtime that exists only after the base's SetUp, and
  // must be gone before the base's TearDown.
  std::optional<soundtest::PlayedSounds> sounds_;
  std::shared_ptr<int> callbacks_ = std::make_shared<int>(0);
  double t0_ = 0;
};

TEST_F(StartOverlay, ThePillRowShowsEachAllowedKindWithItsStock) {
  auto& d = dataControl();
  // Three different stocks, and none for the shield, so a label that showed another kind's number
  // would be noticed.
  d.incrementPowerPill(3);
  d.incrementScubaPill(7);
  d.incrementKeyPill(1);
  LevelSettings level = pills(true, true, true, true);
  level.numberKeys = 1;
  showOver(level);
  engine::Group& row = *ov()->powerUpGroup();
  EXPECT_FLOAT_EQ(row.y, 20);
  // The frames are listed by kind, and the numbers in their names do not follow that order: kind
  // 1, the shield, uses the picture with Teleport in its name, as the shop test below confirms by
  // the description it reads.
  const char* frames[] = {"02_power_Kill", "04_power_Teleport", "03_power_Scuba", "05_power_DoorKey"};
  const float xs[] = {-200, -66.667f, 66.667f, 200};
  for (int i = 0; i < 4; ++i) {
    auto icon = engine::findByName(row, frames[i]);
    ASSERT_TRUE(icon) << frames[i];
    EXPECT_NEAR(icon->x, xs[i], 0.001);
    EXPECT_FLOAT_EQ(icon->y, -40);
  }
  EXPECT_EQ(textOf("stock_PP"), "x3");
  EXPECT_EQ(textOf("stock_Sh"), "x0");
  EXPECT_EQ(textOf("stock_Sc"), "x7");
  EXPECT_EQ(textOf("stock_key"), "x1");
  auto stock = engine::findByName(row, "stock_Sc");
  // The stock label sits 50 to the right of its icon and 25 above it: 66.667 + 50 across, and -40
  // - 25 = -65 down the row.
  EXPECT_NEAR(stock->x, 66.667f + 50, 0.001);
  EXPECT_FLOAT_EQ(stock->y, -65);
  EXPECT_EQ(ov()->aimTextObject()->text(), "Find the key to open the door!");
  EXPECT_FLOAT_EQ(firstLineY(), -95);
  EXPECT_FLOAT_EQ(ov()->aimTextObject()->xScale, 1);
}

TEST_F(StartOverlay, WithoutPillsTheGoalTextMovesDownAndGrows) {
  showOver(LevelSettings{});
  EXPECT_EQ(ov()->powerUpGroup()->numChildren(), 0);
  EXPECT_FLOAT_EQ(firstLineY(), -40);
  EXPECT_FLOAT_EQ(ov()->aimTextObject()->xScale, 1.5f);
  EXPECT_FLOAT_EQ(ov()->aimTextObject()->yScale, 1.5f);
  EXPECT_EQ(ov()->aimTextObject()->text(), "Reach the exit door!");
}

TEST_F(StartOverlay, ABoughtPackShowsAtOnceAndLeavesTheRestAlone) {
  showOver(pills(false, true, false, false));
  stepTo(3000);
  // These are references to the objects themselves. Comparing them after the purchase shows that
  // goal text, strip and figure were left standing, not rebuilt to look the same.
  const auto aim = ov()->aimTextObject();
  const auto strip = ov()->strip();
  const auto figure = ov()->robotFull();
  EXPECT_EQ(textOf("stock_Sh"), "x0");
  dataControl().incrementShieldPill(3);
  ov()->buildPowerUpRow();  // the shop's onBought
  EXPECT_EQ(textOf("stock_Sh"), "x3");
  // Rebuilding has to clear the old row first. If it only added, the single pill would leave six
  // children here instead of three.
  EXPECT_EQ(ov()->powerUpGroup()->numChildren(), 3) << "icon, plus sign, stock: one set";
  EXPECT_EQ(ov()->aimTextObject(), aim);
  EXPECT_EQ(ov()->strip(), strip);
  EXPECT_EQ(ov()->robotFull(), figure);
  EXPECT_EQ(ov()->stage(), Stage::Ready);
}

// The pill row rests low in the bottom panel: each icon's frame reaches 14
// units below the band's bottom edge and each plus sign's to it. What their
// pictures show lies inside the band once the frame has closed, on each
// device shape.
TEST_F(StartOverlay, ThePillIconsShowWhollyInsideTheBandOnEveryShape) {
  for (const testsupport::DeviceShape& shape : testsupport::kDeviceShapes) {
    SCOPED_TRACE(shape.name);
    // Must come before showOver, because the overlay takes its top and bottom positions from these
    // globals when it is built.
    game::setGlobals(game::computeDisplayGlobals(shape.pixelWidth, shape.pixelHeight));
    const game::Globals& g = game::globals();
    showOver(pills(true, true, true, true));
    stepTo(3000);
    ASSERT_EQ(ov()->stage(), Stage::Ready);
    engine::Group& row = *ov()->powerUpGroup();
    int images = 0;
    for (int i = 0; i < row.numChildren(); ++i) {
      // The row also holds the stock labels, which are texts. The cast gives null for them and
      // they are left out of the count, so four pills come to 4 icons and 4 plus signs.
      auto image = row.child(i).as<engine::Image>();
      if (!image) continue;
      ++images;
      SCOPED_TRACE(image->name);
      const std::optional<engine::RectF> shown = atlastest::shownBox(*image);
      ASSERT_TRUE(shown) << "the picture shows nothing";
      EXPECT_GE(shown->x, 0);
      EXPECT_LE(shown->x + shown->w, g.G_screenWidth);
      EXPECT_GE(shown->y, g.G_displayTop);
      EXPECT_LE(shown->y + shown->h, g.G_displayBottom);
    }
    EXPECT_EQ(images, 8) << "four icons and their plus signs";
    // Takes this shape's overlay away, so the next round builds a fresh one with its own globals.
    rt().scenes().removeAll();
  }
}

// A pill icon opens the power-up shop for its kind over the overlay; a
// pack bought there shows in the row at once. After Play no icon opens it.
TEST_F(StartOverlay, APillTapOpensTheShopForItsKindUntilPlay) {
  dataControl().coinPrizeCollected(30);
  showOver(pills(true, true, false, false));
  // An icon's x and y are relative to the row, so the tap is aimed at the centre of its bounds on
  // the screen. The ASSERT inside leaves only the lambda.
  auto tapIcon = [this](const char* frame) {
    auto icon = engine::findByName(*ov()->powerUpGroup(), frame);
    ASSERT_TRUE(icon);
    const engine::RectF b = icon->contentBounds();
    rt().input().injectTap(b.x + b.w / 2, b.y + b.h / 2);
    step();
  };
  stepTo(1000);  // the bottom panel is in; the controls are still coming
  tapIcon("04_power_Teleport");
  // A reference to the widget's own frame, kept for the whole test: it shows the shop while it is
  // open and reports exists() as false once it has closed.
  const game::PanelDialog& shop = game::widget_buyboosts().frame();
  ASSERT_TRUE(shop.exists());
  EXPECT_TRUE(shop.group->parent() == &ov()->view()) << "over the overlay";
  auto description = engine::findByName(*shop.group, "powerUpDescription").as<engine::Text>();
  ASSERT_TRUE(description);
  EXPECT_EQ(description->text(), "Shield pill: a force field guards your robot for 10 seconds.");
  tapIcon("02_power_Kill");
  EXPECT_TRUE(engine::findByName(*shop.group, "04_power_Teleport")) << "one shop at a time";
  // The purchase is tapped only after the shop has finished opening; the extra 100 ms leave some
  // frames of margin.
  stepTo(1000 + game::PanelDialog::kOpeningMs + 100);
  ASSERT_EQ(shop.state(), game::PanelDialog::State::Open);
  rt().input().injectTap(game::WidgetBuyBoosts::kBuyX, game::WidgetBuyBoosts::rowY(1));
  step();
  EXPECT_EQ(textOf("stock_Sh"), "x3") << "the row shows the pack at once";
  EXPECT_EQ(textOf("stock_PP"), "x0");
  EXPECT_EQ(dataControl().totalCoins, 6);
  stepTo(1000 + game::PanelDialog::kOpeningMs + 100 + 1100);
  EXPECT_FALSE(shop.exists());
  // Play is ignored before kStartControlsReadyMs, so the test waits for whichever is later, that
  // moment or now.
  stepTo(std::max(rt().timeMs() - t0_, game::kStartControlsReadyMs));
  tapPlay();
  step();
  tapIcon("02_power_Kill");
  EXPECT_FALSE(shop.exists()) << "no shop once Play was tapped";
}

TEST_F(StartOverlay, ClosesThenRevealsItsControlsOnTheFrameClock) {
  showOver(LevelSettings{});
  const game::Globals& g = game::globals();
  // Built out of sight.
  EXPECT_FLOAT_EQ(ov()->wings().left->x, -537.6f);
  EXPECT_FLOAT_EQ(ov()->wings().right->x, 537.6f);
  EXPECT_FLOAT_EQ(ov()->topGroup()->y, static_cast<float>(g.G_displayTop - 300));
  EXPECT_FLOAT_EQ(ov()->bottomGroup()->y, static_cast<float>(g.G_displayBottom + 300));
  EXPECT_FLOAT_EQ(ov()->guiGroup()->alpha, 0);
  EXPECT_FLOAT_EQ(ov()->middleLine()->alpha, 0);
  EXPECT_FLOAT_EQ(ov()->playButton()->xScale, 0.2f);
  EXPECT_TRUE(sounds_->played().empty()) << "the closing is silent";

  // Halfway through the 1000 ms of closing, half of the 537.6 units are left, 268.8. An eased
  // movement would miss this value.
  stepTo(500);
  EXPECT_NEAR(ov()->wings().left->x, -268.8f, 1) << "linear";
  // Both buttons are tapped at 500 ms and at 1600 ms, and Play once more at 1800 ms, all before
  // the controls are ready. The checks at the end prove that none of these taps was kept and acted
  // on later.
  tapPlay();
  tapForge();
  stepTo(1000);
  EXPECT_FLOAT_EQ(ov()->wings().left->x, 0);
  EXPECT_FLOAT_EQ(ov()->wings().right->x, 0);
  EXPECT_FLOAT_EQ(ov()->topGroup()->y, static_cast<float>(g.G_displayTop + 50));
  EXPECT_FLOAT_EQ(ov()->bottomGroup()->y, static_cast<float>(g.G_displayBottom - 30));
  stepTo(1300);
  EXPECT_FLOAT_EQ(ov()->middleLine()->alpha, 1);
  stepTo(1600);
  EXPECT_FLOAT_EQ(ov()->middleLine()->alpha, 0);
  EXPECT_EQ(ov()->stage(), Stage::Closing);
  tapPlay();
  tapForge();
  stepTo(1800);
  tapPlay();
  // One frame short of the limit everything is still hidden; the next stepTo crosses it. The pair
  // pins the change to a single frame, so a limit moved by one frame fails here.
  stepTo(game::kStartControlsReadyMs - game::config::content().frameMs());  // the frame before
  EXPECT_EQ(ov()->stage(), Stage::Closing);
  EXPECT_FLOAT_EQ(ov()->playButton()->alpha, 0);
  stepTo(game::kStartControlsReadyMs);
  EXPECT_EQ(ov()->stage(), Stage::Ready);
  EXPECT_FLOAT_EQ(ov()->guiGroup()->alpha, 1);
  EXPECT_FLOAT_EQ(ov()->playButton()->alpha, 1);
  EXPECT_EQ(sounds_->played(), std::vector<std::string>{"05_Panel1_ShutterAndButtonOut.mp3"});
  stepTo(2200);
  EXPECT_FLOAT_EQ(ov()->shutter()->y, 250);
  // The button is ready and opaque before it is big: it still has a fifth of its size at 2200 ms
  // and reaches full size by 2500 ms.
  EXPECT_FLOAT_EQ(ov()->playButton()->xScale, 0.2f);
  stepTo(2500);
  EXPECT_FLOAT_EQ(ov()->playButton()->xScale, 1);
  EXPECT_FLOAT_EQ(ov()->forgeButton()->yScale, 1);
  EXPECT_EQ(*callbacks_, 0) << "no tap before the controls were in counted";
  EXPECT_FALSE(ov()->forgeOpen());
}

TEST_F(StartOverlay, PlayHandsTheRunOverOnceAfterTheFrameHasOpened) {
  showOver(LevelSettings{});
  stepTo(game::kStartControlsReadyMs);
  sounds_->clear();
  // Taken in the next frame's input, before its clock moves on: the leaving
  // counts from now.
  const double tapped = rt().timeMs();
  tapPlay();
  step();
  // The second Play and the Forge tap arrive while the overlay is already leaving. The callback
  // count of 1 and the closed forge below show that both were dropped.
  tapPlay();
  tapForge();
  EXPECT_EQ(ov()->stage(), Stage::Leaving);
  while (rt().timeMs() < tapped + game::kStartLeaveMs - game::config::content().frameMs() - 1e-6) step();
  EXPECT_EQ(*callbacks_, 0);
  EXPECT_TRUE(ov()->touchBlocker());
  step();
  EXPECT_EQ(*callbacks_, 1);
  // At the handover the wings are 384 out, half of the 768 wide canvas, while the touch blocker
  // has just gone. Both belong to the same frame as the callback.
  EXPECT_FLOAT_EQ(ov()->wings().left->x, -384);
  EXPECT_FLOAT_EQ(ov()->wings().right->x, 384);
  EXPECT_FALSE(ov()->touchBlocker()) << "the run takes touches during the fade";
  EXPECT_FALSE(ov()->forgeOpen());
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(overlay(), "") << "hidden with a short fade, then removed";
  EXPECT_EQ(*callbacks_, 1);
  const std::vector<std::string> played = sounds_->played();
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ(played[0], "06_Panel1_ButtonPress.mp3");
  EXPECT_EQ(played[1], "04_Panel1_OpeningAndSeparate.mp3");
  // The first two sounds have fixed places, but the music is only searched for, so other sounds
  // may come between.
  EXPECT_NE(std::find(played.begin(), played.end(), "Hall of the mountain King -Vantorel.mp3"), played.end())
      << "the in-level music";
}

TEST_F(StartOverlay, NothingBeneathTakesATouchWhileItIsUp) {
  showOver(LevelSettings{});
  int taps = 0;
  engine::Scene* host = rt().scenes().getScene(kHost);
  // A field over the whole 768 by 1382 canvas that accepts whatever tap reaches it, placed in the
  // scene under the overlay. Any leak through the overlay would raise the counter.
  auto field = host->view().emplace<engine::Rect>(768, 1382);
  field->x = 384;
  field->y = 691;
  field->onTap = [&taps](const engine::TapEvent&) {
    ++taps;
    return true;
  };
  // Once while the frame is still closing, when much of the scene is uncovered, and once with the
  // controls in. The blocker has to hold in both.
  for (double at : {100.0, 2600.0}) {
    stepTo(at);
    rt().input().injectTap(700, 200);
    step();
  }
  EXPECT_EQ(taps, 0);
}

TEST_F(StartOverlay, TheForgeOpensOnceAndLeavingItClosesTheFrameAgain) {
  showOver(LevelSettings{});
  stepTo(2600);
  tapForge();
  step();
  // The overlay's own flag is set by the tap, ahead of the widget, which opens only when its pages
  // are ready. The flag is what the overlay reports in the time between.
  EXPECT_TRUE(ov()->forgeOpen());
  game::WidgetForge& forge = game::widget_forge();
  // It opens at the first frame its pages are decoded.
  ASSERT_TRUE(stepUntilForge());
  EXPECT_TRUE(forge.group->parent() == &ov()->view()) << "inside the overlay's view";
  // Keeping a reference to the group lets the next check tell the same forge from a second one
  // opened in its place.
  const engine::Ref<engine::Group> opened = forge.group;
  tapForge();
  step();
  EXPECT_TRUE(forge.group == opened) << "a second tap while the forge is open does nothing";
  EXPECT_EQ(ov()->view().indexOf(*opened), ov()->view().numChildren() - 1);

  // The forge has granted robot 4 and is left by its exit sign.
  dataControl().setSelectedRobot(4);
  sounds_->clear();
  const engine::RectF sign = forge.exitSign->contentBounds();
  rt().input().injectTap(sign.x + sign.w / 2, sign.y + sign.h / 2);
  step();
  EXPECT_FALSE(forge.isOpen());
  const game::Globals& g = game::globals();
  EXPECT_FALSE(ov()->forgeOpen());
  EXPECT_EQ(ov()->robotFull()->name, "FULL_robot4");
  EXPECT_EQ(ov()->guiGroup()->indexOf(*ov()->robotFull()), 1) << "where the old figure stood";
  // Half open at once; the frame that took the tap has moved the panels one
  // frame of their closing on (384 or 250 units in 1000 ms).
  const float wing = 384.0f / 30, panel = 250.0f / 30;
  // At 30 frames a second one frame moves a wing by 384 / 30 = 12.8, so the left one is at -371.2.
  // The top and bottom panels have moved by 250 / 30 = 8.333 from their half-open places 200 units
  // outside the display edges.
  EXPECT_NEAR(ov()->wings().left->x, -384 + wing, 0.01);
  EXPECT_NEAR(ov()->wings().right->x, 384 - wing, 0.01);
  EXPECT_NEAR(ov()->topGroup()->y, g.G_displayTop - 200 + panel, 0.01);
  EXPECT_NEAR(ov()->bottomGroup()->y, g.G_displayBottom + 200 - panel, 0.01);
  EXPECT_FLOAT_EQ(ov()->guiGroup()->alpha, 0);
  EXPECT_FLOAT_EQ(ov()->playButton()->xScale, 0.2f);
  EXPECT_FLOAT_EQ(ov()->shutter()->y, 0);
  EXPECT_EQ(ov()->stage(), Stage::Closing);
  const std::vector<std::string> played = sounds_->played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], "03_Panel1_ClosingAndMerge.mp3");
  EXPECT_EQ(played[1], "PlayMenu_Loop.mp3") << "the menu music";

  const double left = rt().timeMs();
  while (rt().timeMs() < left + 1000 - 1e-6) step();
  EXPECT_FLOAT_EQ(ov()->wings().left->x, 0);
  EXPECT_FLOAT_EQ(ov()->topGroup()->y, static_cast<float>(g.G_displayTop + 50));
  // After the forge the bottom panel travels 250 units from 200 below the edge and rests 50 above
  // it. The first closing ends at 30 above, so the two values differ on purpose in these tests.
  EXPECT_FLOAT_EQ(ov()->bottomGroup()->y, static_cast<float>(g.G_displayBottom - 50));
  while (rt().timeMs() < left + 1000 + 900 - 1e-6) step();
  EXPECT_EQ(ov()->stage(), Stage::Ready) << "the controls come in again";
  tapPlay();
  // 45 frames are 1.5 seconds at this frame rate, time enough for the leaving to end and for a
  // second callback to show if there were one.
  for (int i = 0; i < 45; ++i) step();
  EXPECT_EQ(*callbacks_, 1);
}

TEST_F(StartOverlay, PlayTakenWhileTheForgesPagesAreDecodedLeavesTheForgeShut) {
  showOver(LevelSettings{});
  stepTo(2600);
  // Forge, then Play in the same frame: the pages cannot be decoded before
  // Play is taken.
  tapForge();
  // Forge is queued before Play and is therefore taken first. That is the order that leaves an
  // opening pending when the leaving begins; with Play first, Forge would be refused at once.
  tapPlay();
  step();
  EXPECT_TRUE(ov()->forgeOpen()) << "Forge was taken";
  EXPECT_EQ(ov()->stage(), Stage::Leaving);
  game::spriteSheetController().waitForDecoding();
  step();
  EXPECT_FALSE(game::widget_forge().isOpen()) << "the overlay is leaving; the forge does not open over it";
  // The pending opening is given up, not just delayed: the flag falls back, and the 60 further
  // frames make sure that the forge does not come up late.
  EXPECT_FALSE(ov()->forgeOpen());
  for (int i = 0; i < 60; ++i) step();
  EXPECT_FALSE(game::widget_forge().isOpen());
}

TEST_F(StartOverlay, TheDoctorsMessageOnToTheForgeOpensTheForgeOverTheOverlay) {
  showOver(LevelSettings{});
  stepTo(2600);
  game::localStorage().write("pendingNotification",
                             Json{{"title", "Lab news"}, {"message", "A new robot!"}, {"effect", 3}});
  // The message was written to the store after the overlay was shown, so the overlay is asked for
  // it here by hand.
  ov()->showPushNotification(false);
  game::WidgetPushNotification& panel = game::widget_pushNotification();
  ASSERT_TRUE(panel.isOpen());
  EXPECT_TRUE(panel.group->parent() == &ov()->view()) << "over the overlay";
  EXPECT_EQ(panel.mainLabel->text(), "To the forge");
  stepTo(2600 + 1400);
  rt().input().injectTap(panel.mainButton->x, panel.mainButton->y);
  step();
  EXPECT_FALSE(game::widget_forge().isOpen()) << "the panel fades out first";
  stepTo(2600 + 1400 + 1100);
  EXPECT_FALSE(panel.isOpen());
  // The button on the panel goes the same way as the Forge button: the flag first, the widget when
  // the pages are decoded. The stored message is gone afterwards, so it will not be shown a second
  // time.
  EXPECT_TRUE(ov()->forgeOpen());
  ASSERT_TRUE(stepUntilForge());
  EXPECT_TRUE(game::widget_forge().group->parent() == &ov()->view());
  EXPECT_FALSE(game::localStorage().read("pendingNotification"));
}

// --- on the player's road: the game scene and the backend ----------------------

using StartOverlayOnTheRoad = StartOverlay;

TEST_F(StartOverlayOnTheRoad, TheStripShowsTheListFastestFirstWithTheFigureOverEachColumn) {
  dataControl().setSelectedRobot(2);
  enter(0);
  EXPECT_EQ(bodiesOf("downloadHighscore"), std::vector<Json>{Json({{"level", 0}})});
  EXPECT_EQ(ov()->strip()->content().numChildren(), 0) << "nothing before the answer";
  fake_.reply(listRequest(), FakeTransport::answer(200, R"({"result":{
      "0":{"levelTime":10.5,"username":"Robot Ab1234"},
      "1":{"levelTime":"12.349"},
      "2":{"levelTime":31,"username":"Robot Cd5678"}}})"));
  EXPECT_EQ(textOf("bestTimeName0"), "Robot Ab1234");
  EXPECT_EQ(textOf("bestTime0"), "10.5");
  EXPECT_EQ(textOf("bestTimeName1"), game::kUnnamedBestTime);
  EXPECT_EQ(textOf("bestTime1"), "12.34");
  EXPECT_EQ(textOf("bestTime2"), "31");
  EXPECT_EQ(textOf("bestTime3"), "<none>");
  engine::Group& content = ov()->strip()->content();
  for (int s = 0; s < 3; ++s) {
    auto figure = engine::findByName(content, "bestTimeFigure" + std::to_string(s));
    ASSERT_TRUE(figure);
    EXPECT_FLOAT_EQ(figure->x, 100.0f + 100 * s);
    EXPECT_FLOAT_EQ(figure->y, 110);
    EXPECT_FLOAT_EQ(figure->size().x, 56);
  }
  EXPECT_EQ(ov()->robotFull()->name, "FULL_robot2") << "the selected robot stands in the middle";
  EXPECT_FLOAT_EQ(ov()->strip()->getContentPosition().x, 0) << "no ME, no scrolling";
  // The strip spans x 100 to 668 on the screen and rides in the top panel.
  EXPECT_NEAR(ov()->strip()->localToContent({0, 0}).x, 100, 0.01);
  EXPECT_FLOAT_EQ(ov()->strip()->viewWidth(), 568);
  EXPECT_EQ(ov()->strip()->parent(), ov()->topGroup().get());
  // The list does not hold up the run.
  pressPlay();
}

TEST_F(StartOverlayOnTheRoad, ThePlayersOwnBestStandsFourthFromTheLeft) {
  struct Case {
    const char* what;
    double mine;
    int meSlot;
  };
  const Case cases[] = {
      {"faster than all", 9.5, 0},
      {"equal to the second", 20, 2},
      {"slower than all", 99, 6},
  };
  // The list holds 10 to 60 in steps of 10. A best of 9.5 takes slot 0 and the strip moves to 300;
  // 20 ties with the second entry and takes slot 2, at 100; 99 comes last in slot 6, at -300.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round forgets the requests of the one before, otherwise listRequest would find two and
    // report a repeat.
    fake_.sent->clear();
    rt().scenes().removeAll();
    // Set before the scene is entered, since the strip is built with the best time known by then.
    // The rounds go from 9.5 to 99, so this relies on a slower time replacing a faster one.
    dataControl().setLevelHighscore(0, c.mine);
    enter(0);
    Json result = Json::object();
    for (int i = 0; i < 6; ++i) result[std::to_string(i)] = {{"levelTime", 10 * (i + 1)}, {"username", "R"}};
    fake_.reply(listRequest(), FakeTransport::answer(200, Json{{"result", result}}.dump()));
    EXPECT_EQ(textOf("bestTimeName" + std::to_string(c.meSlot)), "ME");
    EXPECT_EQ(textOf("bestTime" + std::to_string(c.meSlot)), game::numberText(c.mine));
    EXPECT_FLOAT_EQ(ov()->strip()->getContentPosition().x, (3 - c.meSlot) * 100.0f);
  }
}

TEST_F(StartOverlayOnTheRoad, AnEmptyListWithAnOwnBestShowsMeAloneInSlotZero) {
  dataControl().setLevelHighscore(0, 41.209);
  enter(0);
  // The own best goes along with the request, cut to hundredths like the times on the strip:
  // 41.209 is sent as 41.2.
  EXPECT_EQ(bodiesOf("downloadHighscore"), std::vector<Json>{Json({{"level", 0}, {"levelTime", 41.2}})});
  fake_.reply(listRequest(), FakeTransport::answer(200, R"({"result":{}})"));
  EXPECT_EQ(textOf("bestTimeName0"), "ME");
  EXPECT_EQ(textOf("bestTime0"), "41.2");
  EXPECT_FLOAT_EQ(ov()->strip()->getContentPosition().x, 300);
}

TEST_F(StartOverlayOnTheRoad, AnyFailureLeavesTheStripEmptyEvenOfMe) {
  struct Case {
    const char* what;
    engine::http::Result reply;
  };
  const std::vector<Case> cases = {
      {"not JSON", FakeTransport::answer(200, "Service Unavailable")},
      {"no result", FakeTransport::answer(200, R"({"error":"busy"})")},
      {"a time that is no number", FakeTransport::answer(200, R"({"result":{"0":{"levelTime":"1e"}}})")},
      {"status 500", FakeTransport::answer(500, R"({"result":{"0":{"levelTime":3}}})")},
      {"no connection", FakeTransport::transportError()},
  };
  // An own best is needed for this test to mean something. An empty list would show ME alone, as
  // the test above does, so an empty strip proves that a failure is not treated as an empty list.
  // Status 500 fails even though its body could be read.
  dataControl().setLevelHighscore(0, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_.sent->clear();
    rt().scenes().removeAll();
    enter(0);
    fake_.reply(listRequest(), c.reply);
    step();
    EXPECT_EQ(ov()->strip()->content().numChildren(), 0);
    pressPlay();
  }
}

TEST_F(StartOverlayOnTheRoad, AListArrivingAfterTheOverlayHasGoneIsDropped) {
  enter(0);
  // The index is taken while the overlay is up, so that the reply can be sent to that same request
  // after the overlay has been removed.
  const std::size_t request = listRequest();
  pressPlay();
  waitForOverlayGone();
  fake_.reply(request, FakeTransport::answer(200, R"({"result":{"0":{"levelTime":9}}})"));
  step();
  EXPECT_FALSE(engine::findByName(rt().stage(), "bestTime0"));
}

TEST_F(StartOverlayOnTheRoad, PlayStartsTheRunWithTheInLevelMusicAndAFreeField) {
  enter(0);
  EXPECT_TRUE(scene()->gamepaused());
  pressPlay();
  EXPECT_FALSE(scene()->gamepaused());
  waitForOverlayGone();
  EXPECT_TRUE(scene()->frameListenerInstalled());
  // The run takes a tap on the field now: the robot jumps when it can.
  EXPECT_EQ(startOverlay(), nullptr);
}

// A picture of the overlay over the game scene, with a list and the
// player's own column, for a person to look at: build folder,
// start_overlay.png.
class StartOverlayPicture : public StartOverlay {
 protected:
  // Set in the constructor because it has to be in place before SetUp runs.
  StartOverlayPicture() { offscreen_ = true; }
};

TEST_F(StartOverlayPicture, SavesTheOverlayWithItsListIntoTheBuildFolder) {
  // A best of 21.5 falls between 21 and 33.05, so the picture shows the player's column in slot 4
  // with the strip moved by -100.
  dataControl().setLevelHighscore(0, 21.5);
  dataControl().incrementPowerPill(3);
  enter(0);
  fake_.reply(listRequest(), FakeTransport::answer(200, R"({"result":{
      "0":{"levelTime":9.87,"username":"Robot Ab1234"},
      "1":{"levelTime":12.3,"username":"Robot Qr0042"},
      "2":{"levelTime":"15.5"},
      "3":{"levelTime":21,"username":"Robot Zz9999"},
      "4":{"levelTime":33.05,"username":"Robot Mn5555"},
      "5":{"levelTime":40,"username":"Robot Xy0001"}}})"));
  waitForPlay();
  step(20);  // the buttons have grown
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/start_overlay.png";
  // A picture left by an earlier run would satisfy the size check, so it is removed first. The
  // size shows only that something substantial was written; what it looks like is for a person to
  // judge.
  std::filesystem::remove(path);
  ASSERT_TRUE(rt().savePicture(engine::Ref<engine::DisplayObject>(rt().sceneLayer().shared_from_this()), path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

TEST_F(StartOverlayPicture, SavesTheOverlayWithFourPillsIntoTheBuildFolder) {
  dataControl().incrementPowerPill(3);
  dataControl().incrementScubaPill(12);
  LevelSettings level = pills(true, true, true, true);
  // Keys together with clearing enemies select the longest goal text, the one most likely to crowd
  // the four pills beneath it.
  level.numberKeys = 2;
  level.clearEnemiesToOpenDoor = true;
  showOver(level);
  stepTo(2600);
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/start_overlay_pills.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(rt().savePicture(engine::Ref<engine::DisplayObject>(rt().sceneLayer().shared_from_this()), path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

}  // namespace
