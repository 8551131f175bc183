// The whole game loop as a player meets it, headless: the real program's
// start-up, its scenes and the real input path on a fake clock. A first
// launch goes through the splash to the map; door 1 reads its story, the
// start overlay's Play starts the run, the level bot wins it, the end
// overlay leads back to the map, which shows the door's stars. A life spent
// on door 2 and the run left through the pause dialog comes back on the
// map's timer over fake time. The program is then started again over the
// same documents folder and everything is still there; the daily spin that
// door 10 brings pays its first thirty nuts, and the forge grants a robot,
// which is still owned and chosen after one more restart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UI/overlay0_start.h"
#include "UI/overlay1_death.h"
#include "UI/overlayFrame.h"
#include "UI/widget_forge.h"
#include "UI/widget_slotMachine.h"
#include "config.h"
#include "configuration.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/waterControl.h"
#include "scenes/map/level_placements.h"
#include "scenes/map/text_interscenes.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "scripts/localStorage.h"
#include "scripts/spriteSheetController.h"
#include "support/levelBot.h"
#include "support/services.h"
#include "support/temp_dir.h"

namespace {

using game::dataControl;
using Keys = game::LocalStorage::Keys;

constexpr std::int64_t kFirstLaunch = 1'767'000'000;
constexpr std::uint32_t kSeed = 424242;

class Journey : public ::testing::Test {
 protected:
  ~Journey() override {
    quit();
    game::resetProgramModules();
    game::resetLocalStorage();
    engine::paths::setDocumentsDir("");
  }

  // One program instance over the documents folder, on a 16:9 phone.
  void launch() {
    quit();
    game::resetProgramModules();
    engine::paths::setDocumentsDir(docs_.path());
    game::resetLocalStorage(docs_.path());
    runtime_ = engine::Runtime::headless(clock_, game::config::content(), 1080, 1920);
    platform_.emplace(*runtime_, clock_);
    game::registerGameScenes(*runtime_);
    started_ = game::runMain({.randomSeed = kSeed});
  }
  // The program ends: its scenes, start-up's services, the platform.
  void quit() {
    started_.reset();
    platform_.reset();
    runtime_.reset();
  }

  engine::Runtime& rt() { return *runtime_; }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime_->step();
  }
  // Steps until `done` holds, at most `frames` frames; whether it held.
  bool stepUntil(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) step();
    return done();
  }
  void tap(float x, float y) {
    rt().input().injectTap(x, y);
    step();
  }
  void tapObject(const engine::Ref<engine::DisplayObject>& o) {
    ASSERT_TRUE(o);
    const engine::RectF b = o->contentBounds();
    tap(b.x + b.w / 2, b.y + b.h / 2);
  }
  std::string current() { return rt().scenes().getSceneName("current"); }
  std::string overlay() { return rt().scenes().getSceneName("overlay"); }
  game::Scene2Map* map() {
    return dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName));
  }
  game::Scene1Main* run() {
    return dynamic_cast<game::Scene1Main*>(rt().scenes().getScene(game::kScene1MainName));
  }
  // The map is current, its show phase done and its gates open.
  bool waitForTheMap() {
    return stepUntil([this] { return current() == game::kScene2MapName && map() && map()->gates().top &&
                                     map()->gates().top->y <= game::gateTopOpenY() + 1; });
  }
  engine::Ref<engine::DisplayObject> door(int id) {
    return engine::findByName(map()->scrollView()->content(), "door" + std::to_string(id));
  }
  // Scrolls the tower so that the door stands mid-screen, as a finger would.
  void bringIntoView(int id) {
    const double y = game::levelPlacements()[id].y;
    map()->scrollView()->scrollToPosition(std::nullopt,
                                          static_cast<float>(-(game::kTowerHeight - y) + 691));
    step();
  }
  int starsOf(int id) {
    int n = 0;
    for (int k = 1; k <= 3; ++k) {
      if (engine::findByName(map()->scrollView()->content(),
                             "star" + std::to_string(id) + "_" + std::to_string(k))) {
        ++n;
      }
    }
    return n;
  }
  // From the door's tap to the start overlay taking taps: the story's pages
  // (a tap each), the gates, the overlay's show phase.
  void reachTheStartOverlay(int id) {
    bringIntoView(id);
    tapObject(door(id));
    if (const game::InterScene* story = game::storyBeforeLevel(game::textInterscenes(), id)) {
      for (std::size_t page = 0; page < story->pageCount(); ++page) {
        ASSERT_TRUE(map()->storyGroup()) << "page " << page + 1;
        step(10);
        tap(384, 600);
      }
    }
    ASSERT_TRUE(stepUntil([this] { return overlay() == game::kOverlay0StartName; })) << current();
    auto* start = dynamic_cast<game::Overlay0Start*>(rt().scenes().getScene(game::kOverlay0StartName));
    ASSERT_TRUE(stepUntil([start] { return start->stage() == game::Overlay0Start::Stage::Ready; }));
  }
  // ... and on through its Play to a run under way.
  void enterThroughDoor(int id) {
    ASSERT_NO_FATAL_FAILURE(reachTheStartOverlay(id));
    tap(game::kStartPlayButtonX, game::kStartPlayButtonY);
    ASSERT_TRUE(stepUntil([this] { return run()->frameListenerInstalled() && overlay().empty(); }));
  }
  // The bot plays the run to its end. The first play's tutorial freezes the
  // world until the player does what it shows; the bot does that first.
  void playToTheEnd() {
    levelbot::LevelBot bot(*dataControl().levelSettings, run()->world());
    for (int frame = 0; frame < 30 * 240 && !run()->runEnded(); ++frame) {
      levelbot::Touch touch = bot.decide();
      switch (dataControl().tutorialStage) {
        case game::tutorial::kSwipeLeft: touch = levelbot::Touch::SwipeLeft; break;
        case game::tutorial::kSwipeRight: touch = levelbot::Touch::SwipeRight; break;
        case game::tutorial::kTap: touch = levelbot::Touch::Tap; break;
        default: break;
      }
      levelbot::LevelBot::perform(rt().input(), touch);
      step();
    }
    ASSERT_TRUE(run()->runEnded());
  }

  shelltest::TempDir docs_;
  engine::ManualClock clock_{0, kFirstLaunch};
  std::unique_ptr<engine::Runtime> runtime_;
  std::optional<testsupport::PlatformServices> platform_;
  std::unique_ptr<game::Started> started_;
};

TEST_F(Journey, FromTheFirstLaunchThroughARunAndBackAndAgainAfterARestart) {
  engine::log::setEnabled(false);  // the scenes' own lines would drown the output
  launch();
  // First launch: the splash, then the map.
  ASSERT_TRUE(stepUntil([this] { return current() == game::kSplashSceneName; }, 30));
  ASSERT_TRUE(waitForTheMap()) << current();
  EXPECT_EQ(dataControl().getNumberOfLives(), 5);
  EXPECT_EQ(map()->counters().livesShown(), 5);
  EXPECT_FALSE(map()->counters().countdown()->isVisible);
  EXPECT_EQ(map()->counters().nutCount()->text(), "0");
  EXPECT_EQ(starsOf(0), 0);
  EXPECT_FALSE(map()->counters().gear()->isVisible) << "door 1 still shut";

  // Door 1: its story, the start overlay, a run the bot wins.
  ASSERT_NO_FATAL_FAILURE(enterThroughDoor(0));
  EXPECT_EQ(dataControl().getNumberOfLives(), 4) << "the door took a life";
  ASSERT_NO_FATAL_FAILURE(playToTheEnd());
  ASSERT_TRUE(game::playerControl().isPlayerSuccess());
  EXPECT_EQ(dataControl().getNumberOfLives(), 5) << "a won level gives the life back";

  // The end overlay's Continue leads back to the map.
  ASSERT_TRUE(stepUntil([this] {
    auto* end = dynamic_cast<game::Overlay1Death*>(rt().scenes().getScene(game::kOverlay1DeathName));
    return end && end->stage() == game::Overlay1Death::Stage::Shown && end->guiGroup()->alpha > 0;
  }));
  tap(game::controlsToScreenX(game::kDeathButtonX), game::controlsToScreenY(game::kDeathLowerButtonY));
  ASSERT_TRUE(waitForTheMap()) << current();
  const std::optional<double> best = dataControl().getLevelHighscore(0);
  ASSERT_TRUE(best);
  const game::LevelPlacement& door0 = game::levelPlacements()[0];
  const int stars = (*best < door0.star1Time) + (*best < door0.star2Time) + (*best < door0.star3Time);
  EXPECT_GE(stars, 1) << "the bot's time " << *best;
  EXPECT_EQ(starsOf(0), stars);
  EXPECT_EQ(map()->totalStars(), stars);
  EXPECT_TRUE(map()->counters().gear()->isVisible) << "door 1 won";
  const int nuts = dataControl().totalCoins;
  EXPECT_EQ(map()->counters().nutCount()->text(), std::to_string(nuts));

  // Door 2: a life spent, the run left through the pause dialog.
  ASSERT_NO_FATAL_FAILURE(enterThroughDoor(1));
  const auto& g = game::globals();
  tap(static_cast<float>(g.G_screenWidth - 60), static_cast<float>(g.G_displayBottom - 50));
  step(45);
  tap(384, 730);  // back to map
  ASSERT_TRUE(waitForTheMap()) << current();
  EXPECT_EQ(dataControl().getNumberOfLives(), 4);
  EXPECT_EQ(map()->counters().livesShown(), 4);
  ASSERT_TRUE(map()->counters().countdown()->isVisible);
  const std::string shown = map()->counters().countdown()->text();
  EXPECT_TRUE(shown == "10:00" || shown.starts_with("09:")) << shown;

  // The life comes back over fake time on the map's timer.
  clock_.advance(300 * 1000.0);
  step();
  EXPECT_TRUE(map()->counters().countdown()->text().starts_with("0")) << map()->counters().countdown()->text();
  EXPECT_EQ(dataControl().getNumberOfLives(), 4);
  clock_.advance(310 * 1000.0);
  step();
  EXPECT_EQ(dataControl().getNumberOfLives(), 5);
  EXPECT_EQ(map()->counters().livesShown(), 5);
  EXPECT_FALSE(map()->counters().countdown()->isVisible);
  EXPECT_FALSE(map()->counters().spinArmed()) << "door 10 still shut";

  const int tutorialStage = dataControl().tutorialStage;
  EXPECT_GE(tutorialStage, game::tutorial::kPlay) << "the first play's prompts were gone through";

  // The program ends; between the two sessions the player won doors 2 to
  // 10 (recorded as the game records them). A new instance over the same
  // folder, a day later.
  quit();
  {
    game::LocalStorage save(docs_.path());
    for (int i = 1; i < 10; ++i) save.write(game::levelCompletedKey(i), true);
  }
  clock_.advance(86400 * 1000.0);
  launch();
  ASSERT_TRUE(waitForTheMap()) << current();
  EXPECT_EQ(dataControl().getLevelHighscore(0), best);
  EXPECT_EQ(starsOf(0), stars);
  EXPECT_EQ(dataControl().totalCoins, nuts);
  EXPECT_EQ(dataControl().getNumberOfLives(), 5);
  EXPECT_EQ(dataControl().tutorialStage, tutorialStage) << "the tutorial does not start again";
  EXPECT_TRUE(door(10)) << "door 10 open";

  // Door 10 brings the daily spin: its button slides in, the first spin
  // pays three Bolts30.
  ASSERT_TRUE(stepUntil([this] {
    return map()->counters().spinArmed() &&
           map()->counters().spinButton()->y >= game::globals().G_displayTop + game::kSpinButtonShownRise - 0.5;
  }));
  tapObject(map()->counters().spinButton());
  ASSERT_TRUE(game::widget_slotMachine().exists());
  step(30);
  tap(384, 691);  // the lever
  ASSERT_TRUE(stepUntil([] { return !game::widget_slotMachine().exists(); }, 30 * 20));
  EXPECT_EQ(dataControl().totalCoins, nuts + 30);
  EXPECT_EQ(map()->counters().nutCount()->text(), std::to_string(nuts + 30));
  EXPECT_FALSE(map()->counters().spinButton()) << "the button does not come back this visit";

  // The forge, from door 1's start overlay: one step right brings the
  // locked robot 2 to the centre, its box grants it, and choosing it enters
  // the level again through the restart hop, with robot 2.
  ASSERT_NO_FATAL_FAILURE(reachTheStartOverlay(0));
  game::WidgetForge& forge = game::widget_forge();
  tap(game::kStartForgeButtonX, game::kStartForgeButtonY);
  game::spriteSheetController().waitForDecoding();
  step();
  ASSERT_TRUE(forge.isOpen()) << "at the first frame its pages are decoded";
  EXPECT_EQ(forge.SelectedRotot, 1);
  EXPECT_FALSE(game::WidgetForge::isOwned(2));
  tapObject(forge.rightButton);
  ASSERT_EQ(forge.SelectedRotot, 2);
  ASSERT_TRUE(stepUntil([&forge] { return forge.beltDirection() == 0; }));
  tapObject(forge.robot(2).boxPicture);
  EXPECT_TRUE(game::WidgetForge::isOwned(2));
  ASSERT_TRUE(stepUntil([&forge] { return !forge.blocking(); }, 30 * 5)) << "the grant's show";
  tapObject(forge.robot(2).image);
  ASSERT_TRUE(stepUntil([this, &forge] {
    return !forge.isOpen() && current() == game::kScene1MainName && overlay() == game::kOverlay0StartName;
  })) << current() << " " << overlay();
  EXPECT_EQ(dataControl().getSelectedRobot(), 2);

  // And once more after a restart: the spin is spent, the nuts are kept,
  // robot 2 is owned and still chosen.
  launch();
  ASSERT_TRUE(waitForTheMap()) << current();
  EXPECT_EQ(dataControl().totalCoins, nuts + 30);
  EXPECT_TRUE(game::WidgetForge::isOwned(2));
  EXPECT_EQ(dataControl().getSelectedRobot(), 2);
  step(100);
  EXPECT_FALSE(map()->counters().spinArmed()) << "the next spin is a day away";
  engine::log::setEnabled(true);
}

}  // namespace
