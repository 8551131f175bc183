// The level end overlay: its stars and buttons by the run's outcome, the
// run-end counters and the rate-me cadence, the closing of the frame and
// the end of the level on the frame clock, leaving once, the rate-me panel
// and the share plate - over a bare scene with callbacks of the test's, and
// on the player's road through the game scene, won and lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "UI/overlay1_death.h"
#include "UI/widget_button.h"
#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/device/analytics.h"
#include "engine/base/service.h"
#include "engine/device/device_info.h"
#include "main.h"
#include "scripts/pushController.h"
#include "support/pictures.h"
#include "support/played_sounds.h"
#include "support/fake_device.h"
#include "support/atlas_pixels.h"
#include "support/scene_fixture.h"

namespace {

using engine::Json;
using game::dataControl;
using game::localStorage;
using game::Overlay1Death;
using game::playerControl;
using onlinetest::FakeTransport;
using Stage = Overlay1Death::Stage;

game::LevelPlacement limits(double star1, double star2, double star3) {
  // The limits are stored as given, without a check of their order; one of the cases below uses
  // rising limits to show that the stars do not depend on each other.
  game::LevelPlacement p;
  p.star1Time = star1;
  p.star2Time = star2;
  p.star3Time = star3;
  return p;
}

// --- the result --------------------------------------------------------------

TEST(EndOverlayStars, EachStarForATimeStrictlyBelowItsLimitInWholeHundredths) {
  struct Case {
    double time;
    std::array<bool, 3> stars;
  };
  const game::LevelPlacement usual = limits(50, 40, 30);
  // Time and limit are compared as whole hundredths, cut and not rounded. 29.999 counts as 2999
  // and beats 3000, while 30.004 counts as 3000 and does not. A time equal to its limit earns
  // nothing, so exactly 50 gives no star.
  const Case cases[] = {
      {29.99, {true, true, true}},   {30, {true, true, false}},   {45, {true, false, false}},
      {50, {false, false, false}},   {29.999, {true, true, true}},  // shown as 29.99
      {30.004, {true, true, false}},  // shown as 30
      {39.999, {true, true, false}}, {0, {true, true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(game::starsEarned(usual, c.time), c.stars) << c.time;
  // Each star is judged by itself.
  EXPECT_EQ(game::starsEarned(limits(30, 40, 50), 45), (std::array<bool, 3>{false, false, true}));
}

TEST(EndOverlayButtons, ByTheOutcomeAndTheLivesLeft) {
  struct Case {
    bool won;
    int lives;
    std::vector<std::string> kinds;
  };
  // A won run offers Continue whatever the lives. After a lost run the lives decide: with at least
  // one left there is Play again above Map, with none there is Map alone.
  const Case cases[] = {
      {true, 0, {"continue"}}, {true, 5, {"continue"}},  {false, 1, {"play", "map"}},
      {false, 5, {"play", "map"}}, {false, 0, {"map"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> kinds;
    for (const game::EndButton& b : game::endButtons(c.won, c.lives)) {
      kinds.push_back(b.kind);
      // Play again stands at 600 and the other two kinds at 730. The tests below tap these same
      // heights.
      EXPECT_FLOAT_EQ(b.y, kinds.back() == "play" ? 600 : 730) << b.kind;
    }
    EXPECT_EQ(kinds, c.kinds) << "won " << c.won << ", lives " << c.lives;
  }
}

// --- the run-end counters ------------------------------------------------------

class RunEndCounters : public runtest::StoreFixture {
 protected:
  // Gives an empty optional for a key that is not stored, which lets the tests tell "never
  // written" from a stored 0.
  std::optional<Json> read(const char* key) { return localStorage().read(key); }
};

TEST_F(RunEndCounters, EachRunRaisesTheFourAndTheCadencesDecide) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, Json>> stored;
    int ad, video, rateMe, push;
    bool rateMePanel;
    std::optional<int> spinNumber;
  };
  // Each run adds one to the four counters before anything is decided. An interstitial is due from
  // a count of 3 (2 + 1, and still at 5 + 1) and raises spinNumber, which begins at 1. The rating
  // needs 20 (19 + 1) and then returns to 0. If an interstitial is due, the rating waits and its
  // counter runs on, 25 to 26. Of the odd values, a text, a negative number and a boolean start
  // from 0, but 2.7 is cut to 2 and becomes 3.
  const std::vector<Case> cases = {
      {"a fresh install", {}, 1, 1, 1, 1, false, std::nullopt},
      {"an interstitial due wins over the rating",
       {{"gamesSinceAd", 2}, {"gamesSinceRateMeShowed", 25}}, 3, 1, 26, 1, false, 1},
      {"the twentieth run since the panel", {{"gamesSinceRateMeShowed", 19}}, 1, 1, 0, 1, true,
       std::nullopt},
      {"rated: never again", {{"gamesSinceRateMeShowed", 40}, {"hasRatedGame", true}}, 1, 1, 41, 1,
       false, std::nullopt},
      {"the spin number goes on", {{"gamesSinceAd", 5}, {"spinNumber", 4}}, 6, 1, 1, 1, false, 5},
      {"a rated flag that is no boolean is not rated",
       {{"gamesSinceRateMeShowed", 19}, {"hasRatedGame", "true"}}, 1, 1, 0, 1, true, std::nullopt},
      {"stored counters that are no whole number from 0 count from 0",
       {{"gamesSinceAd", "two"}, {"gamesSinceVideo", -3}, {"gamesSinceRateMeShowed", 2.7},
        {"gamesSincePushAsked", true}},
       1, 1, 3, 1, false, std::nullopt},
      {"a huge counter stays a number", {{"gamesSinceVideo", 1e300}}, 1, 1000000000, 1, 1, false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A store of its own for each case.
    const std::string dir = docs_.path() + "/case" + std::to_string(&c - cases.data());
    // The directory carries the case's index, which the pointer difference yields because c is a
    // reference into the vector. It is created before the store is pointed at it.
    std::filesystem::create_directories(dir);
    game::resetLocalStorage(dir);
    for (const auto& [key, value] : c.stored) localStorage().write(key, value);
    const game::RunEndCount count = game::countRunEnd(localStorage());
    EXPECT_EQ(count.showRateMe, c.rateMePanel);
    EXPECT_EQ(count.interstitialDue, c.spinNumber.has_value());
    EXPECT_EQ(read("gamesSinceAd"), Json(c.ad));
    EXPECT_EQ(read("gamesSinceVideo"), Json(c.video));
    EXPECT_EQ(read("gamesSinceRateMeShowed"), Json(c.rateMe));
    EXPECT_EQ(read("gamesSincePushAsked"), Json(c.push));
    // The spin number is written only when an interstitial is due. In the other cases the key must
    // be missing altogether, not stand at 0.
    EXPECT_EQ(read("spinNumber"), c.spinNumber ? std::optional<Json>(Json(*c.spinNumber)) : std::nullopt);
  }
}

TEST_F(RunEndCounters, ThePanelComesBackEveryTwentyRunsUntilRated) {
  // The map resets gamesSinceAd once an interstitial was due; here every
  // run goes back to the map, so it never reaches three.
  std::vector<int> panels;
  // The ad counter is put back before each run and so reaches only 1. Left alone, it would be 3 at
  // the third run and an interstitial would hold the rating back from then on.
  for (int run = 1; run <= 45; ++run) {
    localStorage().write("gamesSinceAd", 0);
    if (game::countRunEnd(localStorage()).showRateMe) panels.push_back(run);
  }
  EXPECT_EQ(panels, (std::vector<int>{20, 40}));
  // After run 40 the counter started anew and stands at 5. The 25 further runs take it to 30, well
  // past 20, so only the rated flag can be what keeps the panel away.
  localStorage().write("hasRatedGame", true);
  for (int run = 0; run < 25; ++run) EXPECT_FALSE(game::countRunEnd(localStorage()).showRateMe);
}

// --- the overlay ---------------------------------------------------------------

constexpr const char* kHost = "test.host";

// Adds to the run fixture the platform services that the overlay uses, each replaced by an object
// the test can inspect. Both callbacks write into one log, so a test can check which one ran, how
// often, and that the other did not.
class EndOverlay : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    sounds_.emplace(rt());
    rt().scenes().registerScene(kHost, [] { return std::make_unique<engine::Scene>(); });
    // Start-up's platform, with the test's analytics client, settings,
    // device info (on "Linux" unless a test says otherwise), share sheet,
    // link opener and push controller over the fixture's.
    analyticsGuard_.emplace(analytics_);
    // A guard puts the fixture's object in place as the current service until it is reset, so the
    // code under test finds it by its usual way.
    settingsGuard_.emplace(settings_);
    deviceGuard_.emplace(platformDevice_);
    shareSheetGuard_.emplace(shareSheet_);
    urlOpenerGuard_.emplace(urlOpener_);
    // Built after the base's SetUp, because it works on the push service of the base's services_.
    push_.emplace(std::make_unique<game::PushController>(notifications_, services_->push(), device_));
    // Counts registrations instead of sending them. The lambda holds a copy of the shared pointer
    // and not the fixture.
    game::pushController().setRegistrationSender([sent = registrations_](const std::string&) { ++*sent; });
  }
  void TearDown() override {
    // The scenes go first, while the services are still in place, because an overlay that is being
    // removed may still use them. The guards are then released in the reverse of the order in
    // which they were set, with the base last.
    rt().scenes().removeAll();
    push_.reset();
    urlOpenerGuard_.reset();
    shareSheetGuard_.reset();
    deviceGuard_.reset();
    settingsGuard_.reset();
    analyticsGuard_.reset();
    sounds_.reset();
    RunFixture::TearDown();
  }

  // Shows the overlay over a bare scene; `t0_` is the frame of its show
  // phase "did".
  void showOver(bool won, double lastScore = 31.259) {
    rt().scenes().gotoScene(kHost);
    step();
    // As the run's end left them.
    dataControl().score = lastScore;
    dataControl().lastScore = lastScore;
    game::DeathOverlayParams p;
    p.levelId = 7;
    p.levelData = limits(50, 40, 30);
    p.isSuccess = won;
    p.callbackReset = [log = callbacks_] { log->push_back("reset"); };
    p.goToMap = [log = callbacks_] { log->push_back("map"); };
    rt().scenes().showOverlay(game::kOverlay1DeathName, {.params = p});
    step();
    ASSERT_NE(ov(), nullptr);
    t0_ = rt().timeMs();
  }
  Overlay1Death* ov() { return endOverlay(); }
  void stepTo(double ms) {
    while (rt().timeMs() < t0_ + ms - 1e-6) step();
  }
  std::vector<std::string> namesIn(engine::Group& group) {
    // Direct children in their order in the group, so comparing the list checks the layering as
    // well as the presence of each part.
    std::vector<std::string> names;
    for (int i = 0; i < group.numChildren(); ++i) names.push_back(group.child(i)->name);
    return names;
  }
  std::vector<std::string> layers() { return namesIn(ov()->view()); }
  std::string textOf(const std::string& name) {
    auto t = engine::findByName(ov()->view(), name).as<engine::Text>();
    return t ? t->text() : "<none>";
  }
  int events(const std::string& id) const {
    // Counts over the whole journal since it was last cleared. A test that shows the overlay more
    // than once has to clear it between rounds.
    return static_cast<int>(std::count_if(analytics_.journal().begin(), analytics_.journal().end(),
                                          [&](const engine::device::AnalyticsEvent& e) { return e.id == id; }));
  }
  // Unlike a bare injectTap, this steps a frame as well, so the tap has been handled on return and
  // the clock has moved on by one frame.
  void tapAt(float x, float y) {
    rt().input().injectTap(x, y);
    step();
  }
  // The notice panel's centre on the screen.
  void tapNotice() {
    auto panel = engine::findByName(*ov()->noticeGroup(), "noticePanel");
    ASSERT_TRUE(panel);
    const engine::RectF b = panel->contentBounds();
    // Aims at 70 percent of the height, in the lower part, as the panel hangs down from the top of
    // the screen.
    tapAt(b.x + b.w / 2, b.y + b.h * 0.7f);
  }

  std::optional<soundtest::PlayedSounds> sounds_;
  // The service objects are declared before their guards. Members are destroyed in reverse order,
  // so a guard can never outlive the object it stands for.
  engine::device::Analytics analytics_{clock_};
  engine::Settings settings_;
  engine::device::DeviceInfo device_;
  // Separate from device_, which belongs to the push controller. A test can change the platform
  // here without touching the other.
  engine::device::DeviceInfo platformDevice_{{.platformName = "Linux"}};
  fakes::FakeShareSheet shareSheet_;
  fakes::FakeUrlOpener urlOpener_;
  std::optional<engine::ServiceGuard<engine::device::Analytics>> analyticsGuard_;
  std::optional<engine::ServiceGuard<engine::Settings>> settingsGuard_;
  std::optional<engine::ServiceGuard<engine::device::DeviceInfo>> deviceGuard_;
  std::optional<engine::ServiceGuard<engine::device::ShareSheet>> shareSheetGuard_;
  std::optional<engine::ServiceGuard<engine::device::UrlOpener>> urlOpenerGuard_;
  std::optional<engine::ServiceGuard<game::PushController>> push_;
  std::shared_ptr<int> registrations_ = std::make_shared<int>(0);
  std::shared_ptr<std::vector<std::string>> callbacks_ = std::make_shared<std::vector<std::string>>();
  double t0_ = 0;
};

TEST_F(EndOverlay, AWonRunShowsItsTimeCutToHundredthsItsStarsAndContinue) {
  showOver(true, 31.259);
  // The layers before the end of the level has run: no water and no notice group yet. Both are
  // added later, at kDeathResultShowMs.
  EXPECT_EQ(layers(), (std::vector<std::string>{"alphaLayerBlocker", "topGroup", "rightGroup", "leftGroup",
                                                "resultGroup", "middleLine"}));
  EXPECT_EQ(textOf("time"), "31.25");
  EXPECT_EQ(textOf("congratulation"), "Well done!");
  EXPECT_EQ(textOf("caption"), "Your time");
  auto& gui = *ov()->guiGroup();
  EXPECT_TRUE(engine::findByName(gui, "button_continue"));
  EXPECT_FALSE(engine::findByName(gui, "button_play"));
  EXPECT_FALSE(engine::findByName(gui, "button_map"));
  EXPECT_TRUE(engine::findByName(gui, "button_share"));
  EXPECT_TRUE(engine::findByName(gui, "Menu_Seal_Empty"));
  // 31.25 beats 50 and 40, not 30: the left and the middle star.
  ASSERT_TRUE(ov()->stars()[0]);
  ASSERT_TRUE(ov()->stars()[1]);
  EXPECT_FALSE(ov()->stars()[2]);
  EXPECT_TRUE(engine::findByName(gui, "starSlot3")) << "the right slot stays empty";
  // The star begins 10 units above its place and invisible. It drops to 450 as it fades in, which
  // the test on the frame clock follows.
  const auto& left = ov()->stars()[0];
  EXPECT_FLOAT_EQ(left->y, 440) << "10 above its slot";
  EXPECT_FLOAT_EQ(left->alpha, 0);
}

// The result's words stand where the wings meet, once they have closed:
// the caption, black, on the left wing's light plate; the congratulation
// (gold) and the time (white) on a dark face with no stripe through them.
TEST_F(EndOverlay, TheResultsWordsStandOnACalmFaceAndTheCaptionOnALightPlate) {
  showOver(true, 31.259);
  stepTo(1000);
  // The sampling below reads the wings where the words stand, so it makes sense only when both
  // have arrived. The ASSERT stops the test if they have not.
  ASSERT_FLOAT_EQ(ov()->wings().left->x, 0);
  ASSERT_FLOAT_EQ(ov()->wings().right->x, 0);
  // What the wings show at a canvas point: the left wing lies over the right.
  const auto wingsAt = [this](float x, float y) -> std::optional<engine::Color> {
    // The left wing is asked first because it lies on top, and the first pixel that is more than
    // half opaque wins. A clear pixel lets the right wing answer; if neither covers the point the
    // result is empty and the test fails there.
    for (auto [wing, frame] : {std::pair{ov()->wings().left, "Panel_1_Left"},
                               std::pair{ov()->wings().right, "Panel_1_Right"}}) {
      auto panel = engine::findByName(*wing, frame).as<engine::Image>();
      if (!panel) continue;
      const std::optional<engine::Color> c = atlastest::pixelAt(*panel, x, y);
      if (c && c->a > 0.5f) return c;
    }
    return std::nullopt;
  };
  engine::Group& gui = *ov()->guiGroup();
  auto caption = engine::findByName(gui, "caption").as<engine::Text>();
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->fill, (engine::Color{0, 0, 0, 1}));
  const engine::RectF c = caption->contentBounds();
  // Both ends and the middle of the caption are sampled, so a plate that is too short for the
  // words fails at its edge.
  for (float x : {c.x, c.x + c.w / 2, c.x + c.w}) {
    const std::optional<engine::Color> face = wingsAt(x, c.y + c.h / 2);
    ASSERT_TRUE(face) << x;
    EXPECT_GT(atlastest::luminance(*face), 0.6f) << "a light plate under the caption at x " << x;
  }
  for (const char* name : {"congratulation", "time"}) {
    SCOPED_TRACE(name);
    auto text = engine::findByName(gui, name);
    ASSERT_TRUE(text);
    const engine::RectF b = text->contentBounds();
    // Two rows through the text, at 30 and 70 percent of its height, sampled every 2 units. A
    // light stripe crossing the words would be met by one of these points even if their centre
    // were dark.
    for (float y : {b.y + b.h * 0.3f, b.y + b.h * 0.7f}) {
      for (float x = b.x; x <= b.x + b.w; x += 2) {
        const std::optional<engine::Color> face = wingsAt(x, y);
        ASSERT_TRUE(face) << x << ", " << y;
        EXPECT_LT(atlastest::luminance(*face), 0.3f) << "a dark, calm face at " << x << ", " << y;
      }
    }
  }
}

TEST_F(EndOverlay, TheStarsDropInWithTheirSoundsOnTheFrameClock) {
  // 12 seconds beats all three limits, so the three stars are there to be followed.
  showOver(true, 12);
  sounds_->clear();
  const auto& stars = ov()->stars();
  ASSERT_TRUE(stars[2]);
  stepTo(1200);
  EXPECT_FLOAT_EQ(stars[0]->y, 440);
  stepTo(1700);
  EXPECT_FLOAT_EQ(stars[0]->y, 450);
  // At 1700 ms, 200 of the 500 ms of fading have passed: 200 / 500 = 0.4. The drop started earlier
  // and is already finished at this point.
  EXPECT_NEAR(stars[0]->alpha, 0.4, 1e-5) << "it fades in from 1500 ms";
  stepTo(2000);
  EXPECT_FLOAT_EQ(stars[0]->alpha, 1);
  // The middle star has its slot higher, at 400, and starts dropping at 1600 ms. After 400 of its
  // 500 ms it has covered 8 of the 10 units and stands at 398.
  EXPECT_FLOAT_EQ(stars[1]->y, 400 - 10 + 10 * (2000.0f - 1600) / 500);
  stepTo(2700);
  EXPECT_FLOAT_EQ(stars[2]->y, 450);
  stepTo(3000);
  EXPECT_FLOAT_EQ(stars[2]->alpha, 1);
  std::vector<std::string> starSounds;
  for (const std::string& s : sounds_->played()) {
    // rfind with position 0 matches at the very start only, so this keeps the sounds whose name
    // begins with "star" and drops the others played meanwhile.
    if (s.rfind("star", 0) == 0) starSounds.push_back(s);
  }
  EXPECT_EQ(starSounds, (std::vector<std::string>{"star1.wav", "star2.wav", "star3.wav"}));
}

TEST_F(EndOverlay, ALostRunWithoutLivesOffersOnlyTheMap) {
  // A new player has five lives, so this leaves none.
  dataControl().increaseLives(-5);
  showOver(false);
  // The exact list shows what is missing as well: no time, no caption, no star slots and no Play
  // again button after a lost run without lives.
  EXPECT_EQ(namesIn(*ov()->guiGroup()),
            (std::vector<std::string>{"Menu_Seal_Empty", "Panel_1_ShareStorage", "Menu_Share1", "button_share",
                                      "Menu_Button_1", "label_map", "button_map"}));
  EXPECT_EQ(ov()->stars()[0], engine::Ref<engine::DisplayObject>());
}

TEST_F(EndOverlay, ClosesThenRunsTheEndOfTheLevelOnceAsTheResultFadesIn) {
  // The counts have to be in the store before the data control is reset, because the reset makes
  // it start again from what is stored. The token is there so that endLevel has a device to
  // register.
  localStorage().write("enemiesDefeated", 11);
  localStorage().write("deviceToken", "device-token-1");
  game::resetDataControlModule();
  showOver(false, 20);
  const game::Globals& g = game::globals();
  EXPECT_FLOAT_EQ(ov()->wings().left->x, -537.6f);
  EXPECT_FLOAT_EQ(ov()->topGroup()->y, static_cast<float>(g.G_displayTop - 300));
  const std::vector<std::string> opening = sounds_->played();
  EXPECT_NE(std::find(opening.begin(), opening.end(), "03_Panel1_ClosingAndMerge.mp3"), opening.end());
  EXPECT_NE(std::find(opening.begin(), opening.end(), "PlayMenu_Loop.mp3"), opening.end())
      << "the menu music from the phase \"will\"";

  stepTo(1000);
  EXPECT_FLOAT_EQ(ov()->wings().left->x, 0);
  EXPECT_FLOAT_EQ(ov()->wings().right->x, 0);
  EXPECT_FLOAT_EQ(ov()->topGroup()->y, static_cast<float>(g.G_displayTop + 50));
  stepTo(1200);
  EXPECT_FLOAT_EQ(ov()->middleLine()->alpha, 1);
  // The last frame before the result: nothing of the end of the level may have happened yet. The
  // next stepTo moves one frame on and finds it done.
  stepTo(game::kDeathResultShowMs - game::config::content().frameMs());
  EXPECT_FALSE(ov()->endOfLevelDone());
  EXPECT_EQ(events("game:level7:lost"), 0);
  EXPECT_EQ(ov()->stage(), Stage::Closing);
  // Cleared here so that the stops counted next belong to the end of the level and not to the
  // showing.
  sounds_->clear();

  stepTo(game::kDeathResultShowMs);
  EXPECT_TRUE(ov()->endOfLevelDone());
  EXPECT_EQ(ov()->stage(), Stage::Shown);
  EXPECT_GE(sounds_->stops(), 6) << "the effect channels";
  EXPECT_EQ(events("game:level7:lost"), 1);
  EXPECT_EQ(events("game:level7:won"), 0);
  EXPECT_TRUE(dataControl().isAchievementUnlocked("antisentinel")) << "the 11th enemy";
  // The run was lost, yet its 20 points are added to the total.
  EXPECT_EQ(localStorage().read("TotalScore"), Json(20)) << "endLevel";
  EXPECT_EQ(*registrations_, 1) << "endLevel registers the device";
  EXPECT_EQ(localStorage().read("gamesSinceAd"), Json(1));
  EXPECT_EQ(localStorage().read("gamesSincePushAsked"), Json(1));
  // The water in the overlay, right above the wings; the notice parked.
  EXPECT_EQ(layers(), (std::vector<std::string>{"alphaLayerBlocker", "topGroup", "rightGroup", "leftGroup",
                                                game::waterControl().waterGroup->name, "topNoticeGroup",
                                                "resultGroup", "middleLine"}));
  EXPECT_FALSE(game::waterControl().useWaterInLevel);
  // The notice group is created in any case and waits above the screen. Without a rating due it
  // stays there and has no rate-me text.
  EXPECT_FLOAT_EQ(ov()->noticeGroup()->y, -1100);
  EXPECT_EQ(textOf("rateMeText"), "<none>");

  stepTo(game::kDeathResultShowMs + 500);
  EXPECT_FLOAT_EQ(ov()->guiGroup()->alpha, 1);
  // Runs on for many more frames, since the check is made on the frame clock and the end of the
  // level must not repeat in a later frame.
  stepTo(5000);
  EXPECT_EQ(events("game:level7:lost"), 1) << "once";
  EXPECT_EQ(localStorage().read("gamesSinceAd"), Json(1));
}

TEST_F(EndOverlay, TheEndOfTheLevelRunsInItsOrder) {
  // endLevel registers the device: what had happened by then, and what not.
  localStorage().write("enemiesDefeated", 11);
  localStorage().write("deviceToken", "device-token-1");
  game::resetDataControlModule();
  struct AtEndLevel {
    bool seen = false;
    int stops = 0;
    int lostEvents = 0;
    bool achievementChecked = false;
    bool waterInTheOverlay = false;
    std::optional<Json> gamesSinceAd;
  };
  // Shared with the sender below, which the push controller keeps. The record stays valid even if
  // the sender lives longer than this test's body.
  auto at = std::make_shared<AtEndLevel>();
  // The registration happens in the middle of the end of the level, so the sender serves as a
  // probe: it notes what has been done at that moment. It takes the place of the fixture's
  // counting sender.
  game::pushController().setRegistrationSender([this, at](const std::string&) {
    at->seen = true;
    at->stops = sounds_->stops();
    at->lostEvents = events("game:level7:lost");
    at->achievementChecked = dataControl().isAchievementUnlocked("antisentinel");
    // The water group and the overlay are checked for null before the comparison, as either may be
    // missing at the time of the call.
    at->waterInTheOverlay = game::waterControl().waterGroup && ov() &&
                            game::waterControl().waterGroup->parent() == &ov()->view();
    at->gamesSinceAd = localStorage().read("gamesSinceAd");
  });
  showOver(false, 20);
  stepTo(game::kDeathResultShowMs - game::config::content().frameMs());
  sounds_->clear();
  stepTo(game::kDeathResultShowMs);
  // Has to stop the test. If the probe had not run, its fields would still hold their defaults,
  // and the two negative checks below would pass without having shown anything.
  ASSERT_TRUE(at->seen);
  // 1 to 3 came before endLevel ...
  EXPECT_GE(at->stops, 6) << "every effect channel stopped";
  EXPECT_EQ(at->lostEvents, 1) << "the design event";
  EXPECT_TRUE(at->achievementChecked) << "the achievement check";
  // ... the water and the counters after it.
  EXPECT_FALSE(at->waterInTheOverlay);
  // Empty means that the counter had not been written yet. The value 1 read at the end of the test
  // shows that it was raised afterwards, in the same frame.
  EXPECT_FALSE(at->gamesSinceAd);
  EXPECT_EQ(game::waterControl().waterGroup->parent(), &ov()->view());
  EXPECT_EQ(localStorage().read("gamesSinceAd"), Json(1));
}

TEST_F(EndOverlay, ContinueLeavesOnceAfterTheResultFadesAndTheWingsOpen) {
  showOver(true);
  stepTo(game::kDeathResultShowMs + 100);
  sounds_->clear();
  const double tapped = rt().timeMs();
  // controlsToScreenY turns a height in the layout of the controls into one on the screen. The
  // second tap on the same button comes while the overlay is leaving and must not lead to a second
  // callback.
  tapAt(384, game::controlsToScreenY(730));
  tapAt(384, game::controlsToScreenY(730));
  EXPECT_EQ(ov()->stage(), Stage::Leaving);
  // The share plate takes no tap once the player is leaving.
  tapAt(384, game::controlsToScreenY(1001));
  EXPECT_TRUE(shareSheet_.shares.empty());
  while (rt().timeMs() < tapped + game::kDeathLeaveMs - game::config::content().frameMs() - 1e-6) step();
  EXPECT_TRUE(callbacks_->empty());
  EXPECT_FLOAT_EQ(ov()->guiGroup()->alpha, 0);
  EXPECT_FLOAT_EQ(ov()->topGroup()->y, static_cast<float>(game::globals().G_displayTop - 300));
  // The loop above ended one frame before kDeathLeaveMs with the log still empty. This single step
  // crosses the limit, so the callback is tied to its frame.
  step();
  EXPECT_EQ(*callbacks_, std::vector<std::string>{"map"});
  EXPECT_FLOAT_EQ(ov()->wings().right->x, 537.6f);
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(*callbacks_, std::vector<std::string>{"map"});
  // The callback is what has to take the player elsewhere. Until it does, the overlay stays up in
  // its last state and still answers ov().
  EXPECT_EQ(ov()->stage(), Stage::Leaving) << "the overlay never hides itself";
  std::vector<std::string> played = sounds_->played();
  // The stars may drop in while the player is leaving, so their sounds are taken out before the
  // order of the two panel sounds is checked.
  std::erase_if(played, [](const std::string& s) { return s.rfind("star", 0) == 0; });
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], "06_Panel1_ButtonPress.mp3");
  EXPECT_EQ(played[1], "04_Panel1_OpeningAndSeparate.mp3");
}

TEST_F(EndOverlay, PlayAgainTakesOneLifeAtTheTapAndResetsOnce) {
  dataControl().increaseLives(-4);  // one left
  showOver(false);
  stepTo(game::kDeathResultShowMs - game::config::content().frameMs());
  // Tapped in the last frame before the result, when the button exists but does not count yet. The
  // life must still be there.
  tapAt(384, game::controlsToScreenY(600));
  EXPECT_EQ(dataControl().getNumberOfLives(), 1) << "no tap before the result fades in";
  stepTo(game::kDeathResultShowMs + 100);
  tapAt(384, game::controlsToScreenY(600));
  // The life goes at the tap and not at the reset, and the stored number changes with it. Quitting
  // during the leaving therefore does not give it back.
  EXPECT_EQ(dataControl().getNumberOfLives(), 0);
  EXPECT_EQ(localStorage().read("NumberOfLives"), Json(0));
  // Neither a second Play again nor a change of mind to Map counts after the first tap. The log
  // must hold a single "reset" and the lives stay at 0, not below.
  tapAt(384, game::controlsToScreenY(600));
  tapAt(384, game::controlsToScreenY(730));
  stepTo(game::kDeathResultShowMs + 100 + game::kDeathLeaveMs + 100);
  EXPECT_EQ(*callbacks_, std::vector<std::string>{"reset"});
  EXPECT_EQ(dataControl().getNumberOfLives(), 0);
}

TEST_F(EndOverlay, TheRateMePanelsTapOpensTheReviewPageOnPhonesOnly) {
  settings_.set("rateit.storeHost", "store.example.com");
  settings_.set("rateit.storeNumber", "123456789");
  settings_.set("rateit.packageId", "com.example.vantorel");
  struct Case {
    const char* platform;
    std::vector<std::string> opened;
  } cases[] = {
      {"Linux", {}},
      {"Android", {"market://details?id=com.example.vantorel"}},
      {"iPhone OS",
       {"itms-apps://store.example.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&"
        "id=123456789"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    // Assigned into the object that the guard already stands for, so the new platform applies
    // without setting the guard again.
    platformDevice_ = engine::device::DeviceInfo({.platformName = c.platform});
    urlOpener_.opened.clear();
    localStorage().write("gamesSinceRateMeShowed", 19);
    // Without this the three rounds would bring the ad counter to 1, 2 and 3. In the third, an
    // interstitial would be due and the panel would not appear.
    localStorage().write("gamesSinceAd", 0);  // no interstitial due
    // The tap of the round before has marked the game as rated, which would keep the panel from
    // showing again.
    localStorage().deleteKey("hasRatedGame");
    showOver(true);
    stepTo(game::kDeathResultShowMs + 800);
    tapNotice();
    EXPECT_EQ(urlOpener_.opened, c.opened);
    EXPECT_EQ(events("vantorel:pressedRATEIT"), 1);
    EXPECT_EQ(localStorage().read("hasRatedGame"), Json(true)) << "whether or not a page opened";
    rt().scenes().hideOverlay();
    step();
    // Each round expects exactly one event, so the journal has to start empty.
    analytics_.clearJournal();
  }
}

TEST_F(EndOverlay, TheRateMePanelHangsDownAndATapCountsTheGameAsRated) {
  localStorage().write("gamesSinceRateMeShowed", 19);
  showOver(true);
  stepTo(game::kDeathResultShowMs);
  EXPECT_EQ(textOf("rateMeText"), "Enjoying the climb? Tap here and give us a rating!");
  // The counter returns to 0 when the panel is shown, whether or not the player taps it.
  EXPECT_EQ(localStorage().read("gamesSinceRateMeShowed"), Json(0));
  stepTo(game::kDeathResultShowMs + 800);
  // Within 800 ms the group has come down from its parked place at -1100 to -500, where the panel
  // can be tapped.
  EXPECT_FLOAT_EQ(ov()->noticeGroup()->y, -500);
  tapNotice();
  EXPECT_TRUE(urlOpener_.opened.empty()) << "no review page on this platform";
  EXPECT_EQ(localStorage().read("hasRatedGame"), Json(true));
  EXPECT_EQ(events("Touched:RateNow"), 1);
  EXPECT_FALSE(ov()->noticeGroup()) << "the panel goes";
  EXPECT_EQ(textOf("rateMeText"), "<none>");
  // Leaving goes on without it.
  tapAt(384, game::controlsToScreenY(730));
  stepTo(game::kDeathResultShowMs + 800 + game::kDeathLeaveMs + 100);
  EXPECT_EQ(*callbacks_, std::vector<std::string>{"map"});
}

TEST_F(EndOverlay, TheRateMePanelTakesNoTapOnceThePlayerIsLeaving) {
  // A count already past 20 still brings the panel, as after a run in which an interstitial came
  // first.
  localStorage().write("gamesSinceRateMeShowed", 30);
  showOver(false);
  stepTo(game::kDeathResultShowMs + 800);
  tapAt(384, game::controlsToScreenY(730));  // Map
  // The panel is still there to be hit just after the leaving has begun. Had the tap counted, it
  // would have marked the game as rated and logged an event.
  tapNotice();
  EXPECT_FALSE(localStorage().read("hasRatedGame"));
  EXPECT_EQ(events("Touched:RateNow"), 0);
  stepTo(game::kDeathResultShowMs + 800 + 900);
  EXPECT_FLOAT_EQ(ov()->noticeGroup()->y, -1500) << "slid away with the leaving";
}

TEST_F(EndOverlay, OnATallScreenTheParkedPanelIsOutOfSightAndTakesNoTap) {
  // Set before the overlay is shown, because the tall screen's top edge lies higher and the parked
  // position has to clear it.
  game::setGlobals(game::computeDisplayGlobals(720, 1600));  // 20:9
  showOver(true);
  stepTo(game::kDeathResultShowMs + 100);
  const float top = static_cast<float>(game::globals().G_displayTop);
  auto panel = engine::findByName(*ov()->noticeGroup(), "noticePanel");
  EXPECT_LE(panel->contentBounds().y + panel->contentBounds().h, top + 0.01f);
  // Five units under the top edge, where a panel parked too low would show its lower rim and catch
  // the tap.
  tapAt(406, top + 5);
  EXPECT_FALSE(localStorage().read("hasRatedGame"));
  EXPECT_EQ(events("Touched:RateNow"), 0);
}

TEST_F(EndOverlay, TheSharePlateSharesTheRunsPicture) {
  showOver(true);
  stepTo(game::kDeathResultShowMs + 600);
  tapAt(384, game::controlsToScreenY(1001));
  EXPECT_EQ(events("Touched:Share"), 1);
  ASSERT_EQ(shareSheet_.shares.size(), 1u);
  // Two items in this order: the picture as a path in the documents folder, then the text.
  EXPECT_EQ(shareSheet_.shares[0].items,
            (std::vector<std::string>{"image:" + docs_.path() + "/Default.jpg", "text:" + game::shareMessage(0)}));
  EXPECT_EQ(ov()->stage(), Stage::Shown) << "sharing does not leave";
}

TEST_F(EndOverlay, TheRunBeneathTakesNoTouchWhileItIsUp) {
  showOver(false);
  int taps = 0;
  auto field = rt().scenes().getScene(kHost)->view().emplace<engine::Rect>(768, 1382);
  field->x = 384;
  field->y = 691;
  field->onTap = [&taps](const engine::TapEvent&) {
    ++taps;
    return true;
  };
  // Once during the closing and once with the result shown, because the blocker has to hold in
  // both stages.
  for (double at : {100.0, 3000.0}) {
    stepTo(at);
    tapAt(708, static_cast<float>(game::globals().G_displayBottom) - 50);  // the HUD's pause button
  }
  EXPECT_EQ(taps, 0);
}

// --- on the player's road: the game scene, won and lost --------------------------

using EndOverlayOnTheRoad = EndOverlay;

TEST_F(EndOverlayOnTheRoad, AWonRunGoesOnToTheMapWithItsBestTimeInTheStrip) {
  enterAndPlay(0);
  step(10);
  playerControl().playerSuccess();
  step();
  // Read after the win has been recorded, so the optional holds a value. The time comes from the
  // run itself, which is why the checks below compare with it and not with a fixed number.
  const double best = *dataControl().getLevelHighscore(0);
  waitForEndButtons();
  EXPECT_EQ(events("game:level0:won"), 1);
  EXPECT_EQ(textOf("time"), game::numberText(best));
  // The list asked for 2000 ms after the upload; the answer puts ME first.
  const std::vector<Json> asked = bodiesOf("downloadHighscore");
  ASSERT_EQ(asked.size(), 2u) << "the start overlay's and the end overlay's";
  EXPECT_EQ(asked.back(), Json({{"level", 0}, {"levelTime", best}}));
  for (std::size_t i = 0; i < fake_.sent->size(); ++i) {
    // Only a request that still has its listener is answered. The start overlay has gone by now,
    // and its request is in the same list.
    if ((*fake_.sent)[i].listener && (*fake_.sent)[i].request.url.ends_with("/functions/downloadHighscore")) {
      fake_.reply(i, FakeTransport::answer(200, R"({"result":{"0":{"levelTime":99,"username":"Robot Zz9999"}}})"));
    }
  }
  // The single entry of 99 seconds is slower than this short run, so ME takes slot 0 and the strip
  // moves by 300 to show it fourth from the left.
  EXPECT_EQ(textOf("bestTimeName0"), "ME");
  EXPECT_FLOAT_EQ(ov()->strip()->getContentPosition().x, 300);

  tapContinueOrMap();
  // Waits at most 60 frames and stops as soon as the map is current. If the limit is reached, the
  // check after the loop fails instead of the test hanging.
  for (int i = 0; i < 60 && rt().scenes().getSceneName("current") != game::kScene2MapName; ++i) step();
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene2MapName);
}

TEST_F(EndOverlayOnTheRoad, ALostRunPlaysAgainThroughTheRestartHop) {
  enterAndPlay(0);
  step(10);
  playerControl().die(false);
  step();
  waitForEndButtons();
  EXPECT_EQ(events("game:level0:lost"), 1);
  // Read before the tap, so the life taken for playing again shows as a difference and the test
  // does not depend on the number at the start.
  const int lives = dataControl().getNumberOfLives();
  tapPlayAgain();
  step();
  EXPECT_EQ(dataControl().getNumberOfLives(), lives - 1);
  for (int i = 0; i < 90 && !startOverlay(); ++i) step();
  ASSERT_NE(startOverlay(), nullptr) << "a fresh run of the same level";
  // A count of 0 shows that the scene has been set up afresh. The old run had already ended once.
  EXPECT_EQ(scene()->runEndCount(), 0);
  EXPECT_EQ(dataControl().getNumberOfLives(), lives - 1) << "no life on the hop";
}

TEST_F(EndOverlayOnTheRoad, AListArrivingAfterTheOverlayHasGoneIsDropped) {
  enterAndPlay(0);
  step(10);
  playerControl().die(false);
  step();
  waitForEndButtons();
  // The end overlay's list is the latest request at this point. The ASSERT that follows makes sure
  // of that before the reply is sent to this index.
  const std::size_t request = fake_.sent->size() - 1;
  ASSERT_TRUE((*fake_.sent)[request].request.url.ends_with("/functions/downloadHighscore"));
  tapContinueOrMap();
  for (int i = 0; i < 90 && rt().scenes().getSceneName("current") != game::kScene2MapName; ++i) step();
  step(3);
  ASSERT_EQ(endOverlay(), nullptr);
  fake_.reply(request, FakeTransport::answer(200, R"({"result":{"0":{"levelTime":9}}})"));
  step();
  // The whole stage is searched, not just the overlay, so a strip filled anywhere by the late
  // answer would be found.
  EXPECT_FALSE(engine::findByName(rt().stage(), "bestTime0"));
}

// Pictures of the overlay over the game scene, won (with stars and the
// rate-me panel) and lost, for a person to look at: build folder,
// end_overlay_won.png and end_overlay_lost.png; each probed for its stars,
// its texts and its buttons.
class EndOverlayPicture : public EndOverlay {
 protected:
  // Has to be set before SetUp, hence in the constructor.
  EndOverlayPicture() { offscreen_ = true; }
  testsupport::Picture save(const std::string& file) {
    return testsupport::savePicture(rt(), engine::Ref<engine::DisplayObject>(rt().sceneLayer().shared_from_this()),
                                    file);
  }
  engine::Ref<engine::DisplayObject> part(const std::string& name) { return engine::findByName(rt().stage(), name); }
  void answerLists() {
    // Answers the lists that are still being waited for and passes over those whose overlay has
    // gone. The third entry has its time as a text and no name, so the picture shows that form
    // too.
    for (std::size_t i = 0; i < fake_.sent->size(); ++i) {
      if ((*fake_.sent)[i].listener && (*fake_.sent)[i].request.url.ends_with("/functions/downloadHighscore")) {
        fake_.reply(i, FakeTransport::answer(200, R"({"result":{
            "0":{"levelTime":9.87,"username":"Robot Ab1234"},
            "1":{"levelTime":12.3,"username":"Robot Qr0042"},
            "2":{"levelTime":"15.5"},
            "3":{"levelTime":40,"username":"Robot Xy0001"}}})"));
      }
    }
  }
};

TEST_F(EndOverlayPicture, AWonRunWithItsStarsAndTheRateMePanel) {
  localStorage().write("gamesSinceRateMeShowed", 19);
  enterAndPlay(0);
  step(10);
  playerControl().playerSuccess();
  step();
  // Replaces the time of the short run before the result is built, so the picture has a known time
  // and exactly two stars.
  dataControl().lastScore = 31.259;
  waitForEndButtons();
  answerLists();
  step(60);  // the stars are in, the panel hangs
  const testsupport::Picture picture = save("end_overlay_won.png");
  // 31.25 s earns the first two stars of 50, 40 and 30 s; the time in
  // white, the rate-me text on its panel, the golden Continue.
  EXPECT_GT(picture.shareOver(part("star1"), testsupport::golden, 0.4f), 0.6);
  EXPECT_GT(picture.shareOver(part("star2"), testsupport::golden, 0.4f), 0.6);
  EXPECT_FALSE(part("star3"));
  // The empty slot must show almost no gold, under 0.05 against more than 0.6 for an earned star.
  // The wide gap keeps the check steady against small changes in the drawing.
  EXPECT_LT(picture.shareOver(part("starSlot3"), testsupport::golden, 0.4f), 0.05);
  EXPECT_GT(picture.shareOver(part("time"), testsupport::nearWhite), 0.05);
  EXPECT_GT(picture.shareOver(part("rateMeText"), [](const engine::Color& c) { return testsupport::brightness(c) > 0.6f; }),
            0.03);
  EXPECT_GT(picture.shareOver(part("button_continue"), testsupport::golden), 0.2);
}

TEST_F(EndOverlayPicture, ALostRunWithPlayAgain) {
  enterAndPlay(0);
  step(10);
  playerControl().die(false);
  step();
  waitForEndButtons();
  answerLists();
  step(20);
  const testsupport::Picture picture = save("end_overlay_lost.png");
  // No star, the golden Play again and Map, the best times above.
  EXPECT_FALSE(part("star1"));
  // A lost run with lives left has both buttons, and each is probed for its own gold, so one
  // hidden or drawn under another part would fail.
  EXPECT_GT(picture.shareOver(part("button_play"), testsupport::golden), 0.2);
  EXPECT_GT(picture.shareOver(part("button_map"), testsupport::golden), 0.2);
  EXPECT_GT(picture.shareOver(part("bestTimeName0"), testsupport::nearWhite), 0.05);
}

}  // namespace
