// The level map hub on the headless runtime: the doors and stars that the
// stored results give, the frontier scroll, the gates' opening, the door
// road on the frame clock (lives, story pages, a due offer, gates, the game
// scene), and the out-of-lives dialog's refill.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "UI/widget_buyOffer.h"
#include "UI/widget_outoflives.h"
#include "UI/widget_settings.h"
#include "config.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "scenes/game/dataControl.h"
#include "scenes/map/level_placements.h"
#include "scenes/map/text_interscenes.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "scripts/localStorage.h"
#include "support/map_fixture.h"

namespace {

using game::dataControl;

class MapHub : public uitest::MapFixture {
 protected:
  void TearDown() override {
    game::widget_outoflives().DestroySettings();
    game::widget_buyOffer().destroy();
    MapFixture::TearDown();
  }
  std::string current() { return rt().scenes().getSceneName("current"); }
  engine::Ref<engine::Image> door(int id) {
    return find(map()->scrollView()->content(), "door" + std::to_string(id)).as<engine::Image>();
  }
  // Taps the middle of a door where it shows now.
  void tapDoor(int id) {
    auto d = door(id);
    ASSERT_TRUE(d);
    const engine::RectF b = d->contentBounds();
    tap(b.x + b.w / 2, b.y + b.h / 2);
  }
  // No lives left, the last one spent just now: the map's timer gives
  // none back for ten minutes.
  void spendAllLives() {
    dataControl().increaseLives(-5);
    dataControl().setLifeTime(static_cast<double>(clock_.wallSeconds()));
  }
  // Scrolls the tower so that the door stands mid-screen.
  void bringIntoView(int id) {
    const double y = game::levelPlacements()[id].y;
    map()->scrollView()->scrollToPosition(
        std::nullopt, static_cast<float>(-(game::kTowerHeight - y) + 691));
  }
};

TEST_F(MapHub, OpenDoorsAndStarsFromTheStoredResults) {
  complete(5);
  // Times against the limits 50, 40, 30: below each earns that star.
  const double best[] = {29.99, 30, 40, 50, 49.99};
  for (int i = 0; i < 5; ++i) dataControl().setLevelHighscore(i, best[i]);
  dataControl().setLevelHighscore(7, 10);  // a best time without the win earns nothing
  enterMap();
  for (int id = 0; id < game::kLevelCount; ++id) {
    auto d = door(id);
    ASSERT_TRUE(d) << id;
    EXPECT_EQ(d->frame.name, id <= 5 ? "vantorel_Door_1_Open" : "vantorel_Door_1_Close") << id;
    EXPECT_EQ(static_cast<bool>(d->onTap), id <= 5) << "locked doors take no taps: " << id;
  }
  EXPECT_EQ(map()->highestOpenDoor(), 6);
  EXPECT_EQ(map()->totalStars(), 3 + 2 + 1 + 0 + 1);
  engine::Group& content = map()->scrollView()->content();
  const int expected[][3] = {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  for (int id = 0; id < 5; ++id) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(static_cast<bool>(find(content, "star" + std::to_string(id) + "_" + std::to_string(k + 1))),
                expected[id][k] == 1)
          << "door " << id << " star " << k + 1;
    }
  }
  EXPECT_FALSE(find(content, "star7_1"));
  // Door 2 is mirrored, its number is not.
  EXPECT_FLOAT_EQ(door(2)->xScale, -1);
  auto label = find(content, "doorLabel2").as<engine::Text>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "3");
  EXPECT_FLOAT_EQ(label->xScale, 1);
  EXPECT_FLOAT_EQ(label->y, static_cast<float>(game::kTowerHeight - 540 - 20));
  EXPECT_FLOAT_EQ(door(0)->xScale, 1);
}

// The build reads the doors, stars and counters in a handful of opens of
// the save file, not one per key, however far the player has come.
class MapBuildOpens : public MapHub, public ::testing::WithParamInterface<int> {};

TEST_P(MapBuildOpens, AHandfulWhateverTheProgress) {
  const int completed = GetParam();
  complete(completed);
  for (int i = 0; i < completed; ++i) dataControl().setLevelHighscore(i, 1);
  // A program that has read nothing yet: its first map.
  game::resetDataControlModule();
  const std::size_t before = game::localStorage().opens();
  enterMap();
  EXPECT_LE(game::localStorage().opens() - before, 10u);
  EXPECT_EQ(map()->highestOpenDoor(), completed + 1);
  EXPECT_EQ(map()->totalStars(), 3 * completed);
}

INSTANTIATE_TEST_SUITE_P(LevelsCompleted, MapBuildOpens, ::testing::Values(0, 30, 90));

struct FrontierCase {
  const char* what;
  int completed;
  double expected;  // content offset; NaN: door `completed`'s row mid-screen
};

void PrintTo(const FrontierCase& c, std::ostream* os) { *os << c.what; }

class MapFrontier : public MapHub, public ::testing::WithParamInterface<FrontierCase> {};

TEST_P(MapFrontier, TheLastOpenDoorsRowComesToTheMiddle) {
  const FrontierCase& c = GetParam();
  complete(c.completed);
  enterMap();
  // Levels 0 to n - 1 won: doors 0 to n open, door n the last open one.
  const double expected = std::isnan(c.expected)
                              ? -(11500 - game::levelPlacements()[c.completed].y) + 691
                              : c.expected;
  EXPECT_FLOAT_EQ(map()->scrollView()->getContentPosition().y, static_cast<float>(expected));
  EXPECT_FLOAT_EQ(map()->scrollView()->minOffset().y,
                  static_cast<float>(-(11500 + 1366 - 1365 - 1382)));
}

// With a band of 1365: the bottom of the tower bounds the view at -10119.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapFrontier,
    ::testing::Values(FrontierCase{"a new player: held at the tower's bottom", 0, -10119},
                      FrontierCase{"doors 0 to 14 open: door 14's row mid-screen", 14,
                                   -(11500 - 1978.0) + 691},
                      FrontierCase{"doors 0 to 40 open", 40, std::nan("")},
                      FrontierCase{"doors 0 to 89 open: the top row is held at the top", 89, 0},
                      FrontierCase{"every door open: the top of the tower", 90, 0}));

TEST_F(MapHub, WithoutLivesTheDoorOpensTheOutOfLivesDialogAndSpendsNothing) {
  spendAllLives();
  enterMap();
  tapDoor(0);
  EXPECT_TRUE(game::widget_outoflives().frame().exists());
  EXPECT_EQ(dataControl().getNumberOfLives(), 0);
  EXPECT_FALSE(map()->busy());
  EXPECT_FALSE(map()->storyGroup()) << "no story either";
  stepFor(3000);
  EXPECT_EQ(current(), game::kScene2MapName);
  EXPECT_FALSE(game::widget_outoflives().frame().backRect) << "the map is not dimmed";
}

TEST_F(MapHub, TheGatesOpenFrom1000To1400MsAfterTheMapShowsWithTheirSoundAt800) {
  loadSounds();
  rt().scenes().gotoScene(game::kScene2MapName);
  step();  // built and shown in this frame
  ASSERT_NE(map(), nullptr);
  const double shown = rt().timeMs();
  const float closed = static_cast<float>(game::gateTopClosedY()), open = static_cast<float>(game::gateTopOpenY());
  std::optional<double> soundAt;
  while (rt().timeMs() - shown < 1600) {
    step();
    // Frames of 1000/30 ms: rounded to the microsecond, so that the frame at
    // 1000 ms reads as 1000.
    const double t = std::round((rt().timeMs() - shown) * 1000) / 1000;
    const float y = map()->gates().top->y;
    if (!soundAt && plays("04_Panel1_OpeningAndSeparate") > 0) soundAt = t;
    if (t <= 1000) {
      EXPECT_FLOAT_EQ(y, closed) << "shut at " << t << " ms";
    } else if (t < 1400) {
      EXPECT_LT(y, closed) << "opening at " << t << " ms";
      EXPECT_GT(y, open) << "opening at " << t << " ms";
    } else {
      EXPECT_FLOAT_EQ(y, open) << "open at " << t << " ms";
    }
  }
  ASSERT_TRUE(soundAt);
  EXPECT_GE(*soundAt, 800);
  EXPECT_LT(*soundAt, 800 + game::config::content().frameMs());
  EXPECT_EQ(plays("04_Panel1_OpeningAndSeparate"), 1);
}

TEST_F(MapHub, ALevelWithoutAStoryGoesStraightBehindTheGates) {
  complete(1);
  enterMap();
  stepFor(1500);  // the gates are open
  const auto& gates = map()->gates();
  EXPECT_FLOAT_EQ(gates.top->y, static_cast<float>(game::gateTopOpenY()));
  bringIntoView(1);
  step();
  tapDoor(1);
  EXPECT_EQ(dataControl().getNumberOfLives(), 4) << "the life is taken at the tap";
  EXPECT_TRUE(map()->busy());
  tapDoor(1);
  tapDoor(0);
  EXPECT_EQ(dataControl().getNumberOfLives(), 4) << "a second tap starts nothing";
  stepFor(400);
  EXPECT_FLOAT_EQ(gates.top->y, static_cast<float>(game::gateTopClosedY()));
  EXPECT_FLOAT_EQ(gates.bottom->y, static_cast<float>(game::gateBottomClosedY()));
  EXPECT_EQ(current(), game::kScene2MapName);
  stepFor(240);
  EXPECT_EQ(current(), game::kScene1MainName);
  EXPECT_EQ(dataControl().levelId, 1);
}

// The gear's tap: the settings panel over the map, once.
TEST_F(MapHub, OpenSettingsOpensThePanelOverTheMapOnce) {
  enterMap();
  stepFor(1500);
  map()->openSettings();
  const game::PanelDialog& frame = game::widget_settings().frame();
  ASSERT_EQ(frame.state(), game::PanelDialog::State::Opening);
  EXPECT_TRUE(frame.group->parent() == &map()->view());
  EXPECT_TRUE(frame.backRect) << "the map is dimmed";
  const engine::Ref<engine::Group> first = frame.group;
  map()->openSettings();
  EXPECT_TRUE(frame.group == first);
  stepFor(1400);
  EXPECT_EQ(frame.state(), game::PanelDialog::State::Open);
  EXPECT_FALSE(map()->busy()) << "no door road is started";
}

// The nut icon's tap: the nut shop over the map, once; its
// nuts stored at the tap, and the map takes taps again once it has gone.
TEST_F(MapHub, OpenNutShopOpensTheShopOverTheMapOnce) {
  enterMap();
  stepFor(1500);
  dataControl().coinPrizeCollected(5);
  map()->openNutShop();
  const game::ShopPanel& shop = game::widget_buyCoins().panel();
  ASSERT_EQ(shop.state(), game::ShopPanel::State::Opening);
  EXPECT_TRUE(shop.coinGroup->parent() == &map()->view());
  const engine::Ref<engine::Group> first = shop.coinGroup;
  map()->openNutShop();
  EXPECT_TRUE(shop.coinGroup == first);
  stepFor(1400);
  ASSERT_EQ(shop.state(), game::ShopPanel::State::Open);
  tap(game::WidgetBuyCoins::buyScreenX(), game::WidgetBuyCoins::buyScreenY(3));
  EXPECT_EQ(dataControl().totalCoins, 105);
  EXPECT_EQ(game::localStorage().read("gold"), engine::Json(105));
  stepFor(1040);
  EXPECT_FALSE(shop.exists());
  EXPECT_FALSE(map()->busy()) << "no door road is started";
  tapDoor(0);
  EXPECT_TRUE(map()->busy()) << "the doors take taps again";
}

// A due offer: recorded as shown at the door's tap, its panel over the map,
// and the gates close only once it has gone, taken or declined.
class MapOffer : public MapHub, public ::testing::WithParamInterface<bool> {};

TEST_P(MapOffer, TheGatesCloseOnceTheOfferPanelHasGone) {
  const bool take = GetParam();
  complete(1);
  enterMap();
  stepFor(1500);
  map()->setOfferCode(4);
  bringIntoView(1);
  step();
  tapDoor(1);  // level 1 has no story
  EXPECT_TRUE(dataControl().isOfferShown("4"));
  EXPECT_FALSE(dataControl().isOfferShown("1"));
  const game::ShopPanel& panel = game::widget_buyOffer().panel();
  ASSERT_EQ(panel.state(), game::ShopPanel::State::Opening);
  EXPECT_TRUE(panel.coinGroup->parent() == &map()->view());
  const float gateY = map()->gates().top->y;
  stepFor(1400);
  const float hiddenUp = game::kPanelHalfOpenOffset - game::ShopPanel::kContentRise;
  if (take) {
    tap(game::WidgetBuyOffer::buyScreenX(), game::WidgetBuyOffer::buyScreenY());
  } else {
    tap(game::ShopPanel::kCloseXX, game::ShopPanel::kCloseXY + hiddenUp);
  }
  stepFor(900);
  EXPECT_FLOAT_EQ(map()->gates().top->y, gateY) << "the gates wait for the panel";
  stepFor(200);
  EXPECT_FALSE(panel.exists());
  EXPECT_NE(map()->gates().top->y, gateY) << "and close once it has gone";
  stepFor(700);
  EXPECT_EQ(current(), game::kScene1MainName);
  EXPECT_EQ(dataControl().getPowerPill(), take ? 20 : 0);
}

INSTANTIATE_TEST_SUITE_P(TakenOrDeclined, MapOffer, ::testing::Bool());

TEST_F(MapHub, ADoorWithAStoryAndADueOfferShowsThePagesThenTheOfferThenClosesTheGates) {
  enterMap();
  stepFor(1500);  // the gates are open
  map()->setOfferCode(4);
  tapDoor(0);  // level 0's story has seven pages
  const game::ShopPanel& panel = game::widget_buyOffer().panel();
  ASSERT_TRUE(map()->storyGroup());
  EXPECT_FALSE(panel.exists()) << "the pages come first";
  EXPECT_FALSE(dataControl().isOfferShown("4"));
  for (int page = 2; page <= 7; ++page) tap(384, 600);
  ASSERT_EQ(map()->storyPage(), 7);
  stepFor(1000);
  EXPECT_FALSE(panel.exists()) << "not while a page is up";
  const float gateY = map()->gates().top->y;
  tap(384, 600);  // the last page goes: the offer comes at once
  EXPECT_TRUE(dataControl().isOfferShown("4"));
  ASSERT_TRUE(panel.exists());
  stepFor(1400);
  EXPECT_FLOAT_EQ(map()->gates().top->y, gateY) << "the gates wait for the panel";
  const float hiddenUp = game::kPanelHalfOpenOffset - game::ShopPanel::kContentRise;
  tap(game::ShopPanel::kCloseXX, game::ShopPanel::kCloseXY + hiddenUp);  // declined
  stepFor(900);
  EXPECT_FLOAT_EQ(map()->gates().top->y, gateY);
  stepFor(200);
  EXPECT_FALSE(panel.exists());
  EXPECT_NE(map()->gates().top->y, gateY) << "and close once it has gone";
  stepFor(700);
  EXPECT_EQ(current(), game::kScene1MainName);
  EXPECT_EQ(dataControl().levelId, 0);
}

TEST_F(MapHub, DoorOneReadsItsStoryPageByPageThenEntersTheLevel) {
  enterMap();
  tapDoor(0);
  EXPECT_EQ(dataControl().getNumberOfLives(), 4);
  ASSERT_TRUE(map()->storyGroup());
  EXPECT_EQ(map()->storyPage(), 1);
  const game::InterScene& story = *game::storyBeforeLevel(game::textInterscenes(), 0);
  ASSERT_EQ(story.pageCount(), 7u);
  auto text = find(*map()->storyGroup(), "storyText").as<engine::Text>();
  auto name = find(*map()->storyGroup(), "storyName").as<engine::Text>();
  ASSERT_TRUE(text && name);
  EXPECT_EQ(name->text(), "Dr. von Zauser");
  EXPECT_FLOAT_EQ(name->x, 150 - 100) << "the name box (200 wide) centred at 150";
  // Two bytes a frame of 33 ms.
  const std::size_t typed = text->text().size();
  EXPECT_LE(typed, 2u);
  step();
  EXPECT_EQ(text->text().size(), typed + 2);
  step(4);
  EXPECT_EQ(text->text(), std::string("Ah, you are awake!").substr(0, typed + 10));

  // The tower takes no drag and no tap beneath the pages.
  const float before = map()->scrollView()->getContentPosition().y;
  rt().input().injectTouch(engine::TouchPhase::Began, 384, 600);
  rt().input().injectTouch(engine::TouchPhase::Moved, 384, 900);
  rt().input().injectTouch(engine::TouchPhase::Ended, 384, 900);
  step();
  EXPECT_FLOAT_EQ(map()->scrollView()->getContentPosition().y, before);

  // A tap while typing moves on at once; page 3 is the robot's, on the right.
  tap(384, 600);
  EXPECT_EQ(map()->storyPage(), 2);
  EXPECT_LE(text->text().size(), 2u);
  tap(384, 600);
  EXPECT_EQ(map()->storyPage(), 3);
  EXPECT_EQ(name->text(), "2QT-BOB");
  EXPECT_FLOAT_EQ(name->x, 768 - 150 - 100);
  auto picture = find(*map()->storyGroup(), "storyPicture").as<engine::Image>();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame.name, "FULL_robot1");
  EXPECT_FLOAT_EQ(picture->x, 768 - 180);
  EXPECT_EQ(map()->storyGroup()->child(map()->storyGroup()->numChildren() - 1)->name, "storyName")
      << "frame, band, text and name come back in front of the new picture";
  stepFor(3000);
  EXPECT_EQ(text->text(), "Climb? Me? I only just got out of the box!");

  for (int page = 4; page <= 7; ++page) tap(384, 600);
  EXPECT_EQ(map()->storyPage(), 7);
  EXPECT_EQ(current(), game::kScene2MapName);
  tap(384, 600);  // the seventh tap closes the pages and the road goes on at once
  EXPECT_LT(map()->storyGroup()->alpha, 1);
  tap(384, 600);  // on the fading pages: nothing
  EXPECT_EQ(map()->storyPage(), 8);
  stepFor(620);
  EXPECT_EQ(current(), game::kScene1MainName);
  EXPECT_EQ(dataControl().levelId, 0);
  EXPECT_EQ(dataControl().getNumberOfLives(), 4);
}

TEST_F(MapHub, LeavingStopsTheFrameTaskAndDropsTheSplashPages) {
  enterMap();
  EXPECT_TRUE(map()->frameTaskRunning());
  EXPECT_TRUE(game::spriteSheetController().isLoaded("Splash", "RGB888"));
  tapDoor(0);
  for (int i = 0; i < 8; ++i) tap(384, 600);
  stepFor(700);
  ASSERT_EQ(current(), game::kScene1MainName);
  EXPECT_FALSE(game::spriteSheetController().isLoaded("Splash", "RGB888"));
  EXPECT_TRUE(game::spriteSheetController().isLoaded("Main", "RGBA8888"));
}

TEST(MapStory, StoriesAreFoundInTableOrder) {
  std::vector<game::InterScene> table(3);
  table[0].beforeLevel = 4;
  table[1].beforeLevel = 9;
  table[2].beforeLevel = 4;
  EXPECT_EQ(game::storyBeforeLevel(table, 4), &table[0]) << "the lower index wins";
  EXPECT_EQ(game::storyBeforeLevel(table, 9), &table[1]);
  EXPECT_EQ(game::storyBeforeLevel(table, 5), nullptr);
}

TEST(MapStory, TheTypewriterNeverCutsACharacter) {
  struct Case {
    const char* text;
    std::size_t from, to;
  };
  const Case cases[] = {
      {"abcdef", 0, 2},
      {"abcdef", 4, 6},
      {"abcde", 4, 5},
      {"a\xC3\xA9z", 0, 3},           // "aé": the step ends inside é, so é comes whole
      {"\xC3\xA9\xC3\xA9", 0, 2},     // one two-byte character
      {"a\xE2\x80\xA6z", 0, 4},       // "a…": three-byte character
      {"\xF0\x9F\x98\x80!", 0, 4},    // a four-byte character
      {"ab", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::typewriterStep(c.text, c.from), c.to) << c.text << " from " << c.from;
  }
}

TEST(MapFrontierOffset, HeldAtTheBottomOfTheTower) {
  EXPECT_DOUBLE_EQ(game::frontierOffset(5200, 1365), -(11500 - 5200.0) + 691);
  EXPECT_DOUBLE_EQ(game::frontierOffset(180, 1365), -11500 + 1365.0);
  EXPECT_DOUBLE_EQ(game::frontierOffset(540, 1024), -(11500 - 540.0) + 691);
  EXPECT_DOUBLE_EQ(game::frontierOffset(180, 1024), -11500 + 1024.0);
}

class OutOfLives : public MapHub {
 protected:
  void openWith(int nuts) {
    spendAllLives();
    dataControl().coinPrizeCollected(nuts);
    enterMap();
    tapDoor(0);
    ASSERT_TRUE(game::widget_outoflives().frame().exists());
    stepFor(1440);
    ASSERT_EQ(game::widget_outoflives().frame().state(), game::PanelDialog::State::Open);
  }
  engine::Ref<engine::DisplayObject> dialogPart(const std::string& name) {
    return find(*game::widget_outoflives().frame().group, name);
  }
};

TEST_F(OutOfLives, FortyNutsOfferTheNutShopFortyOneTheRefill) {
  openWith(40);
  EXPECT_TRUE(dialogPart("button_buycoins"));
  EXPECT_FALSE(dialogPart("button_buylives"));
  auto text = dialogPart("outOfLivesText").as<engine::Text>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "Out of lives!\nWait for new ones or refill them now.");
  tap(384, 800);  // opens the nut shop and closes at once
  EXPECT_EQ(game::widget_outoflives().frame().state(), game::PanelDialog::State::Closing);
  const game::ShopPanel& nutShop = game::widget_buyCoins().panel();
  EXPECT_EQ(nutShop.state(), game::ShopPanel::State::Opening) << "slides in as the dialog slides out";
  ASSERT_TRUE(nutShop.coinGroup);
  EXPECT_TRUE(nutShop.coinGroup->parent() == &map()->view()) << "over the map";
  stepFor(1040);
  EXPECT_FALSE(game::widget_outoflives().frame().exists());
  EXPECT_EQ(dataControl().totalCoins, 40);
  EXPECT_EQ(dataControl().getNumberOfLives(), 0);
  // A pack taken, the nut shop gone: the dialog does not come back and the
  // lives are as they were; the player taps a door again.
  stepFor(400);
  ASSERT_EQ(nutShop.state(), game::ShopPanel::State::Open);
  tap(game::WidgetBuyCoins::buyScreenX(), game::WidgetBuyCoins::buyScreenY(1));
  EXPECT_EQ(dataControl().totalCoins, 65);
  EXPECT_EQ(game::localStorage().read("gold"), engine::Json(65));
  stepFor(1040);
  EXPECT_FALSE(nutShop.exists());
  EXPECT_FALSE(game::widget_outoflives().frame().exists());
  EXPECT_EQ(dataControl().getNumberOfLives(), 0);
  tapDoor(0);
  EXPECT_TRUE(game::widget_outoflives().frame().exists()) << "the doors take taps again";
}

TEST_F(OutOfLives, TheRefillBringsEveryLifeBackOnTheMapsNextFrameAndLeavesOneNut) {
  openWith(41);
  ASSERT_TRUE(dialogPart("button_buylives"));
  const double now = static_cast<double>(clock_.wallSeconds());
  // The refill sets the period start 500000 s back; the map's timer in
  // the same frame credits every missing life and starts the period again.
  tap(384, 800);
  EXPECT_EQ(dataControl().totalCoins, 1);
  EXPECT_EQ(game::localStorage().read("gold"), engine::Json(1));
  EXPECT_EQ(dataControl().getNumberOfLives(), 5);
  EXPECT_EQ(game::localStorage().read("NumberOfLives"), engine::Json(5));
  ASSERT_TRUE(dataControl().getLifeTime());
  EXPECT_DOUBLE_EQ(*dataControl().getLifeTime(), now);
  tap(384, 800);  // once only: the dialog is closing
  EXPECT_EQ(dataControl().totalCoins, 1);
}

TEST_F(OutOfLives, TheCloseXChangesNothingAndTheDoorsWorkAgainAfter) {
  openWith(100);
  tap(554, 379);
  stepFor(1040);
  EXPECT_FALSE(game::widget_outoflives().frame().exists());
  EXPECT_EQ(dataControl().totalCoins, 100);
  EXPECT_EQ(dataControl().getLifeTime(), static_cast<double>(clock_.wallSeconds()));
  EXPECT_EQ(dataControl().getNumberOfLives(), 0);
  tapDoor(0);
  EXPECT_TRUE(game::widget_outoflives().frame().exists()) << "the door opens it afresh";
}

TEST_F(MapHub, AShortDoorTableIsReportedAndTheMapStillBuilds) {
  runtest::TempDir resources;
  const std::filesystem::path dir = std::filesystem::path(resources.path()) / "scenes" / "map";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "level_placements.json")
      << R"([{"x": 400, "y": 180, "star1Time": 50, "star2Time": 40, "star3Time": 30},
             {"x": 600, "y": 180, "star1Time": 50, "star2Time": 40, "star3Time": 30}])";
  engine::paths::setResourceDir(resources.path());
  game::resetLevelPlacements();
  engine::log::Capture log;
  enterMap();
  engine::paths::setResourceDir("");
  EXPECT_TRUE(log.contains("no door for levels 2 to 90"));
  engine::Group& content = map()->scrollView()->content();
  EXPECT_TRUE(find(content, "doorLabel1"));
  EXPECT_FALSE(find(content, "doorLabel2"));
  game::resetLevelPlacements();
}

}  // namespace
