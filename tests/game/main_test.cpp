// Start-up on a headless runtime: the shared objects, the display globals,
// the random seed, the analytics calls in their order, the launch
// notification, the first scene and the resume listener.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/audio/null_backend.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/device/analytics.h"
#include "engine/device/device_info.h"
#include "engine/device/notifications.h"
#include "engine/render/texture.h"
#include "engine/device/push_service.h"
#include "engine/scene/runtime.h"
#include "config.h"
#include "configuration.h"
#include "global.h"
#include "main.h"
#include "scenes/game/waterControl.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "scripts/pushController.h"
#include "scripts/readcsv.h"
#include "scripts/spriteSheetController.h"
#include "support/services.h"
#include "support/temp_dir.h"

namespace {

// The wall time each fixture's clock starts at, in whole seconds. The two seed tests rebuild the
// expected generator from it; it fits in 32 bits, so the cast to the seed's type leaves it
// unchanged.
constexpr std::int64_t kWallSeconds = 1'712'345'678;

// Each test gets its own fixture, with a fresh storage directory and clock, but the game's
// globals, configuration and storage live outside it. That is why the destructor resets them one
// by one. Nothing is launched until a test calls start().
class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() : clock_(0, kWallSeconds) { game::resetLocalStorage(dir_.path()); }
  ~StartUpTest() override {
    // The launch goes first, while storage still points into dir_. The members are destroyed after
    // this body, so storage has been reset by the time the directory goes.
    stop();
    game::resetGlobals();
    game::resetConfiguration();
    game::resetLocalStorage();
    // The log switch outlives the launch, and a launch without verbose turns it off. Left off, it
    // would carry over into the next test.
    engine::log::setEnabled(true);
  }

  // A launch on a fresh headless runtime of that many device pixels; a
  // launch before it is taken down first.
  void start(int pixelWidth, int pixelHeight, game::LaunchArgs launch = {}) {
    stop();
    // The platform services are built on the runtime and the clock, so the runtime has to stand
    // first.
    runtime_ = engine::Runtime::headless(clock_, game::config::content(), pixelWidth, pixelHeight);
    platform_.emplace(*runtime_, clock_);
    // Both keys are written before the hook below and before runMain, so a hook can still replace
    // them and start-up finds them in place.
    platform_->settings().set(game::config::kAnalyticsOtherGameKey, "0123456789abcdef0123456789abcdef");
    platform_->settings().set(game::config::kAnalyticsOtherSecretKey,
                              "0123456789abcdef0123456789abcdef01234567");
    // Most tests set no hook, and calling an empty std::function throws, hence the check.
    if (beforeStart_) beforeStart_();
    // Start-up asks for the splash scene by name, so the scenes are registered before runMain.
    game::registerGameScenes(*runtime_);
    started_ = game::runMain(launch);
  }
  // Scenes and start-up's services, then the platform, then the runtime.
  void stop() {
    // The reverse of the order in start(). Resetting an empty pointer or optional does nothing, so
    // stop() may run before the first launch and again from the destructor.
    started_.reset();
    platform_.reset();
    runtime_.reset();
  }
  // Needs a launch: runtime_ is null before start() and after stop().
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime_->step();
  }
  // Empty when the key has not been written, which the tests use to tell "no entry" from a stored
  // value.
  std::optional<engine::Json> stored(const char* key) { return game::localStorage().read(key); }
  engine::device::Analytics& analytics() { return platform_->analytics(); }
  engine::device::LocalNotifications& notifications() { return platform_->notifications(); }
  engine::device::DeviceInfo& device() { return platform_->device(); }
  engine::device::PushService& push() { return platform_->push(); }

  // The declaration order matters: members are destroyed from the bottom up, so the runtime goes
  // before the clock it was given, and the directory outlives both.
  shelltest::TempDir dir_;
  engine::ManualClock clock_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::optional<testsupport::PlatformServices> platform_;
  // Owns what start-up installed; resetting it uninstalls the game's services while platform and
  // runtime still stand.
  std::unique_ptr<game::Started> started_;
  // Runs once the platform stands, before start-up.
  std::function<void()> beforeStart_;
};

TEST_F(StartUpTest, HangsTheTextTableAndInstallsItsServices) {
  start(1080, 1920);
  // Start-up shares one table: the pointer found under "texts" and the one from appTexts() must be
  // the same object, not equal copies.
  auto texts = runtime_->scenes().shared().get<game::Texts>("texts");
  ASSERT_NE(texts, nullptr);
  EXPECT_FALSE(texts->empty());
  EXPECT_TRUE(texts->contains("robot1.name"));
  EXPECT_EQ(game::appTexts(), texts);

  // The controllers as every module reaches them: the audio controller with
  // start-up's state (sound on, music and effects at 0.6), the atlas loader
  // with "Main" loaded.
  game::AudioController& audio = game::audioController();
  audio.loadAllAudio();
  EXPECT_FLOAT_EQ(platform_->audioService().volume(game::AudioController::kMusicChannel), 0.6f);
  EXPECT_FLOAT_EQ(platform_->audioService().volume(game::AudioController::lowestChannel), 0.6f);
  game::SpriteSheetController& sheets = game::spriteSheetController();
  // The atlas and its pages are asked for by pixel format as well as by name: "Main" as RGB888,
  // its page 5 as RGBA8888. The count of 8 covers every loaded page, so another atlas loaded at
  // start-up would fail here.
  EXPECT_TRUE(sheets.isLoaded("Main", "RGB888"));
  EXPECT_TRUE(sheets.isPageLoaded("Main", "RGBA8888", 5));
  EXPECT_EQ(sheets.loadedPageCount(), 8u);
  EXPECT_TRUE(engine::Service<game::PushController>::installed());
  EXPECT_TRUE(engine::Service<game::Parse>::installed());

  // Taking the launch down removes everything start-up installed.
  started_.reset();
  EXPECT_FALSE(engine::Service<game::PushController>::installed());
  EXPECT_FALSE(engine::Service<game::Parse>::installed());
  EXPECT_FALSE(engine::Service<game::AudioController>::installed());
  EXPECT_FALSE(engine::Service<game::SpriteSheetController>::installed());
}

TEST_F(StartUpTest, DisplayGlobalsComeFromTheDevice) {
  struct Case {
    int w, h;
    double top, bottom, height, ratioToIpad;
  };
  // The canvas is fitted by width. For 1080x1920 the scale is 1080 / 768 = 1.40625, so 1920 /
  // 1.40625 = 1365.33 units show; the top is (1382 - 1365.33) / 2 = 8.33 and the bottom 1373.67.
  // The height is cut to 1365, while the ratio keeps the fraction: 1365.33 / 1024 = 4/3. On
  // 1080x2340, 1664 units show, more than the canvas has, so the top is negative: (1382 - 1664) /
  // 2 = -141.
  for (const Case& c : {Case{1080, 1920, 8.333333333333314, 1373.6666666666667, 1365, 4.0 / 3.0},
                        Case{1536, 2048, 179, 1203, 1024, 1},
                        Case{640, 960, 115, 1267, 1152, 1.125},
                        Case{1080, 2340, -141, 1523, 1664, 1.625}}) {
    start(c.w, c.h);
    const game::Globals& g = game::globals();
    EXPECT_NEAR(g.G_displayTop, c.top, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(g.G_displayBottom, c.bottom, 1e-9) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(g.G_displayHeight, c.height) << c.w << "x" << c.h;
    EXPECT_NEAR(g.G_ratioToIpad, c.ratioToIpad, 1e-12) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(g.G_screenWidth, 768);
    EXPECT_DOUBLE_EQ(g.G_screenHeight, 1382);
    EXPECT_DOUBLE_EQ(g.G_displayWidth, 768);
    EXPECT_EQ(g.G_isDebug, 0);
    EXPECT_EQ(g.fonts.defaultFont, "Roboto-Black");
  }
}

// The tuning table takes the robot's start from the visible band, so nothing
// of start-up may build it before the display globals are set.
TEST_F(StartUpTest, TuningTableIsFirstBuiltFromThisDevicesBand) {
  struct Case {
    int w, h;
    double playerStartY;
  };
  // Both expected values are the band's bottom less 90: 1203 - 90 = 1113 and 1373.67 - 90 =
  // 1283.67.
  for (const Case& c : {Case{1536, 2048, 1113}, Case{1080, 1920, 1283.6666666666667}}) {
    // The table is kept once built. Without this the second device would be checked against the
    // first one's numbers.
    game::resetConfiguration();
    start(c.w, c.h);
    frames(2);  // into the splash, whose modules are the table's first users
    EXPECT_NEAR(game::configuration().playerStartY, c.playerStartY, 1e-9) << c.w << "x" << c.h;
  }
}

TEST_F(StartUpTest, DebugOffSilencesLogging) {
  start(768, 1382);
  EXPECT_FALSE(engine::log::enabled());
  EXPECT_EQ(game::globals().G_isDebug, 0);
}

// The program's --verbose: the debug switch on, the log written.
TEST_F(StartUpTest, AVerboseLaunchTurnsTheDebugSwitchOn) {
  game::LaunchArgs launch;
  launch.verbose = true;
  start(768, 1382, launch);
  EXPECT_TRUE(engine::log::enabled());
  EXPECT_EQ(game::globals().G_isDebug, 1);
}

TEST_F(StartUpTest, RandomIsSeededFromTheClockInWholeSeconds) {
  clock_.advance(750);  // part of a second: not part of the seed
  start(768, 1382);
  engine::Random expected(static_cast<std::uint32_t>(kWallSeconds));
  // Comparing from the first draw on also shows that start-up takes no number from the generator
  // after seeding it.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game::gameRandom().range(1000), expected.range(1000));
}

TEST_F(StartUpTest, EveryWaterResetReseedsFromStartUpsClock) {
  // The water module outlives a launch, so it is dropped here to have its bubbles made under this
  // runtime and clock.
  game::resetWaterControlModule();
  start(768, 1382);
  // 5300 ms is 5 whole seconds and a rest that does not count, hence the seed kWallSeconds + 5
  // below.
  clock_.advance(5300);
  game::waterControl().resetWater();
  // The first bubble's scale and x are the first two draws of the new seed.
  engine::Random expected(static_cast<std::uint32_t>(kWallSeconds + 5));
  const auto& bubble = game::waterControl().bubbles.at(0);
  // The order of these two checks is part of the test: each takes the next draw, scale first and
  // then x.
  EXPECT_FLOAT_EQ(bubble.image->xScale, static_cast<float>(expected.uniform() * 2));
  EXPECT_FLOAT_EQ(bubble.image->x, static_cast<float>(expected.uniform() * 768));
  // Lets go of the bubbles while the runtime they were made under still stands; the fixture takes
  // it down only later.
  game::resetWaterControlModule();
}

TEST_F(StartUpTest, AnalyticsIsConfiguredStartedThenToldOfTheStart) {
  start(768, 1382);
  const engine::device::AnalyticsOptions& o = analytics().options();
  EXPECT_TRUE(o.systemInfo);
  EXPECT_TRUE(o.scriptErrors);
  EXPECT_TRUE(o.memoryWarnings);
  EXPECT_DOUBLE_EQ(o.averageFpsIntervalS, 30);
  EXPECT_DOUBLE_EQ(o.criticalFps, 20);
  EXPECT_TRUE(o.sceneChanges);
  EXPECT_FALSE(o.debug);
  EXPECT_TRUE(o.reportInSimulator);
  EXPECT_TRUE(analytics().started());

  const auto& journal = analytics().journal();
  // Exactly two entries, so an extra event at start-up fails too. It is an ASSERT because the
  // lines below index the journal.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].kind, "start");
  EXPECT_EQ(journal[0].id, "1.4");
  EXPECT_EQ(journal[1].kind, "design");
  EXPECT_EQ(journal[1].id, "StartedApp");
  EXPECT_EQ(journal[1].value, 1.0);
}

TEST_F(StartUpTest, EntersTheSplashWithAFadeShowingTheCover) {
  start(1080, 1920);
  EXPECT_EQ(runtime_->scenes().getSceneName("current"), "");  // asked for, not yet entered
  frames(1);
  EXPECT_EQ(runtime_->scenes().getSceneName("current"), game::kSplashSceneName);
  frames(20);  // the fade has run out
  EXPECT_FALSE(runtime_->scenes().isTransitioning());
  engine::Scene* splash = runtime_->scenes().getScene(game::kSplashSceneName);
  ASSERT_NE(splash, nullptr);
  engine::Ref<engine::Image> cover;
  // The cover is found by its name, so its place among the splash's children is free to change.
  for (int i = 0; i < splash->view().numChildren(); ++i) {
    auto image = splash->view().child(i).as<engine::Image>();
    if (image && image->name == "cover") cover = image;
  }
  ASSERT_TRUE(cover);
  // The canvas centre, 768 / 2 and 1382 / 2. The 1024 high picture is scaled by 1365.33 / 1024 =
  // 4/3 to fill the visible height of this device.
  EXPECT_FLOAT_EQ(cover->x, 384);
  EXPECT_FLOAT_EQ(cover->y, 691);
  EXPECT_FLOAT_EQ(cover->width, 768);
  EXPECT_FLOAT_EQ(cover->height, 1024);
  EXPECT_NEAR(cover->xScale, 1365.3333f / 1024, 1e-4);
  EXPECT_FLOAT_EQ(cover->alpha, 1);
  EXPECT_TRUE(game::spriteSheetController().isLoaded("Splash", "RGB888"));

  // Leaving the splash gives its atlas back; "Main" stays.
  runtime_->scenes().registerScene("next", [] { return std::make_unique<engine::Scene>(); });
  runtime_->scenes().gotoScene("next");
  frames(2);
  ASSERT_EQ(runtime_->scenes().getSceneName("current"), "next");
  EXPECT_FALSE(game::spriteSheetController().isLoaded("Splash", "RGB888"));
  EXPECT_TRUE(game::spriteSheetController().isLoaded("Main", "RGB888"));
}

TEST_F(StartUpTest, PagesFollowTheContentScale) {
  start(1536, 2048);  // 2 device pixels per canvas unit
  const engine::Texture& page = *game::spriteSheetController().pageSheet("Main", "RGB888", 1)->texture;
  ASSERT_NE(page.surface(), nullptr);
  // The page has 1540 pixels but counts as 770 units wide: 770 * 2 = 1540. Frames are therefore
  // laid out the same whatever the pixel density.
  EXPECT_EQ(page.pixelWidth(), 1540);
  EXPECT_EQ(page.width(), 770) << "mapped by the base size";
}

TEST_F(StartUpTest, LaunchNotificationGoesToThePushController) {
  // Badge and reminder have to exist before runMain, as the test shows that a launch from a
  // notification clears both.
  beforeStart_ = [this] {
    device().setBadgeNumber(5);
    notifications().schedule(600, {"lives"});
  };
  game::LaunchArgs launch;
  // The payload's "fx" is stored under "effect", and the outer "type" is not stored.
  launch.notification = engine::Json{
      {"type", "remote"}, {"custom", {{"title", "Hello"}, {"message", "Body"}, {"fx", 3}}}};
  start(768, 1382, launch);
  EXPECT_EQ(*stored("pendingNotification"),
            (engine::Json{{"title", "Hello"}, {"message", "Body"}, {"effect", 3}}));
  EXPECT_EQ(device().badgeNumber(), 0);
  EXPECT_EQ(notifications().pendingCount(), 0u);
}

TEST_F(StartUpTest, APushMessageReachesThePushControllerThroughThePlatform) {
  start(768, 1382);
  // Nothing approved: start-up asks the platform for no registration.
  EXPECT_EQ(push().registrationRequests(), 0);
  engine::device::NotificationEvent message;
  message.type = "remote";
  // The same renaming as for a launch notification: "fx" 2 goes in and "effect" 2 is stored.
  message.custom = {{"title", "Doctor"}, {"message", "Nuts!"}, {"fx", 2}};
  ASSERT_TRUE(push().deliver(message));
  push().update();
  EXPECT_EQ(*stored("pendingNotification"),
            (engine::Json{{"title", "Doctor"}, {"message", "Nuts!"}, {"effect", 2}}));
}

TEST_F(StartUpTest, PlainLaunchLeavesMessagesAndRemindersAlone) {
  // The counterpart of the launch with a notification: here the reminder set before start-up must
  // survive it.
  beforeStart_ = [this] { notifications().schedule(600, {"lives"}); };
  start(768, 1382);
  EXPECT_FALSE(stored("pendingNotification"));
  EXPECT_EQ(notifications().pendingCount(), 1u);
}

TEST_F(StartUpTest, ResumeCountsSessionsAndCancelsReminders) {
  start(768, 1382);
  frames(1);
  EXPECT_FALSE(stored("NumSessions"));  // a cold start is no session

  notifications().schedule(600, {"lives"});
  notifications().schedule(86400, {"spin"});
  // The event is injected and then a frame is run before anything is checked. A missing count is
  // taken as 0, so the first resume stores 1.
  runtime_->input().injectSystemEvent("applicationResume");
  frames(1);
  EXPECT_EQ(stored("NumSessions"), engine::Json(1));
  EXPECT_EQ(notifications().pendingCount(), 0u);

  // A new reminder, so that a listener reacting to suspend or exit would show twice: in the count
  // and in the reminder being gone.
  notifications().schedule(600, {"lives"});
  for (const char* other : {"applicationSuspend", "applicationExit"}) {
    runtime_->input().injectSystemEvent(other);
  }
  frames(1);
  EXPECT_EQ(stored("NumSessions"), engine::Json(1));
  EXPECT_EQ(notifications().pendingCount(), 1u);

  runtime_->input().injectSystemEvent("applicationResume");
  frames(1);
  EXPECT_EQ(stored("NumSessions"), engine::Json(2));
}

}  // namespace
