// The map's counters and side features: the rules as tables (lives coming
// back, when a spin is due, the visit's offer, the interstitial cadence),
// then the same rules on the real map scene with a fake clock - the lives
// counter and its countdown on the map's frame task, the daily-spin button
// on screens of three shapes, the achievements monitor's claim prompt, the
// nut count with its badge, the gear - and what the map stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "UI/widget_buyCoins.h"
#include "UI/widget_settings.h"
#include "UI/widget_slotMachine.h"
#include "engine/base/random.h"
#include "engine/base/service.h"
#include "engine/device/ads.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/map/mapCounters.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "scenes/scene4_achievements.h"
#include "scripts/chartboost_interstitials.h"
#include "scripts/localStorage.h"
#include "support/fake_device.h"
#include "support/map_fixture.h"

namespace {

using game::dataControl;
using game::localStorage;
using Keys = game::LocalStorage::Keys;

// --- the rules ------------------------------------------------------------------

struct LivesCase {
  const char* name;
  int lives;
  std::optional<double> periodStart;  // seconds before "now" (negative: after it)
  int livesToAdd;
  // Whether a new period must begin at now. It is also true when no life is added, for a start
  // that lies after now, which would otherwise stretch the countdown past ten minutes.
  bool restart;
  const char* countdown;  // nullptr: hidden
};

constexpr std::int64_t kNow = 1'700'000'000;

class LifeRegenerationRule : public ::testing::TestWithParam<LivesCase> {};

TEST_P(LifeRegenerationRule, LivesAndCountdown) {
  const LivesCase& c = GetParam();
  std::optional<double> start;
  // Turns an age into a moment: 535 gives a period begun 535 s before kNow, of which 65 s remain;
  // -3600 gives one that begins an hour after kNow, as when the clock was set back.
  if (c.periodStart) start = static_cast<double>(kNow) - *c.periodStart;
  const game::LifeRegeneration r = game::lifeRegeneration(c.lives, start, kNow, 600);
  EXPECT_EQ(r.livesToAdd, c.livesToAdd);
  EXPECT_EQ(r.restartPeriod, c.restart);
  if (c.countdown) {
    ASSERT_TRUE(r.remainingSeconds);
    EXPECT_EQ(game::countdownText(*r.remainingSeconds), c.countdown);
  } else {
    EXPECT_FALSE(r.remainingSeconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifeRegenerationRule,
    ::testing::Values(
        LivesCase{"five lives: nothing", 5, 0.0, 0, false, nullptr},
        LivesCase{"five lives, long ago: nothing", 5, 100000.0, 0, false, nullptr},
        LivesCase{"a period just begun counts from ten minutes", 4, 0.0, 0, false, "10:00"},
        LivesCase{"65 s left", 4, 535.0, 0, false, "01:05"},
        LivesCase{"a fraction of a second is dropped", 4, 599.5, 0, false, "00:00"},
        LivesCase{"exactly 600 s: 00:00 and no life yet", 4, 600.0, 0, false, "00:00"},
        LivesCase{"601 s: the life comes and the next period starts", 4, 601.0, 1, true, nullptr},
        LivesCase{"two lives, 1250 s: two lives, the 50 s beyond lost", 2, 1250.0, 2, true, nullptr},
        LivesCase{"never more than five", 3, 6000.0, 2, true, nullptr},
        LivesCase{"no stored period: every missing life at once", 1, std::nullopt, 4, true, nullptr},
        LivesCase{"no lives, no stored period: five", 0, std::nullopt, 5, true, nullptr},
        LivesCase{"a clock set back: a full countdown, no life", 2, -3600.0, 0, true, "10:00"},
        LivesCase{"a clock set back by one second", 4, -1.0, 0, true, "10:00"}),
    [](const auto& info) {
      // Test names may hold letters, digits and underscores alone, so "65 s left" becomes
      // "65_s_left". Two cases must still differ after this, or the suite would have a duplicate
      // name.
      std::string n = info.param.name;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST(CountdownText, TwoDigitsEachHeldToTheirWidth) {
  EXPECT_EQ(game::countdownText(600), "10:00");
  EXPECT_EQ(game::countdownText(65), "01:05");
  EXPECT_EQ(game::countdownText(9.99), "00:09");
  EXPECT_EQ(game::countdownText(0), "00:00");
  // Input out of range is held to what two digits can show: below zero gives 00:00, far too large
  // gives 99:59, and a NaN counts as zero.
  EXPECT_EQ(game::countdownText(-5), "00:00");
  EXPECT_EQ(game::countdownText(1e12), "99:59");
  EXPECT_EQ(game::countdownText(std::nan("")), "00:00");
}

TEST(DailySpinDue, MoreThanADaySinceTheLastSpinOnceDoorTenIsOpen) {
  struct Case {
    bool door10;
    std::int64_t lastSpin;
    bool due;
  };
  // The gap must be greater than a day: 86400 s is not enough, 86401 s is. A last spin at 0 lies
  // far back and is due; one in the future gives a negative gap and is not. With the door shut no
  // gap helps.
  for (const Case& c : {Case{true, kNow - 86400, false}, Case{true, kNow - 86401, true},
                        Case{true, 0, true}, Case{false, 0, false}, Case{false, kNow - 86401, false},
                        Case{true, kNow, false}, Case{true, kNow + 3600, false}}) {
    EXPECT_EQ(game::dailySpinDue(c.door10, c.lastSpin, kNow, 86400), c.due)
        << "door 10 " << c.door10 << ", last spin " << c.lastSpin - kNow << " s from now";
  }
}

// Visits in a row, each feeding the stored counter of the one before.
struct OfferRun {
  const char* name;
  int doorsOpen;  // doors 0 to doorsOpen - 1 are open
  bool offer1Shown;
  bool noAds;
  std::vector<int> codes;  // the code of each visit (3 to 6 written as 3)
  std::optional<int> counterAfter;
};

class OfferRule : public ::testing::TestWithParam<OfferRun> {};

TEST_P(OfferRule, CodesOverVisits) {
  const OfferRun& run = GetParam();
  // Doors count from 0, so 16 open doors are 0 to 15, the smallest number that opens door 15.
  const auto open = [&run](int door) { return door < run.doorsOpen; };
  const game::OfferFacts facts{.door15Open = open(15),
                               .door30Open = open(30),
                               .door33Open = open(33),
                               .door60Open = open(60),
                               .offer1Shown = run.offer1Shown,
                               .noAds = run.noAds};
  engine::Random random(7);
  std::optional<int> counter;
  std::vector<int> codes;
  for (std::size_t visit = 0; visit < run.codes.size(); ++visit) {
    const game::OfferChoice choice = game::chooseOffer(facts, counter, random);
    // Codes 3 to 6 come from a random draw, so they are folded to 3; the cases then depend on when
    // an offer comes and not on the seed.
    codes.push_back(choice.code >= 3 ? 3 : choice.code);
    // A choice without a counter leaves the stored one untouched, so a run in which no visit
    // counts ends with it still empty.
    if (choice.counter) counter = choice.counter;
  }
  EXPECT_EQ(codes, run.codes);
  // Catches a reset that went wrong after the last offer: in the door 15 run visit 9 offers and
  // sets 0, visit 10 makes it 1.
  EXPECT_EQ(counter, run.counterAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfferRule,
    ::testing::Values(
        OfferRun{"below_door_15_none", 15, false, false, {0, 0, 0, 0, 0, 0}, std::nullopt},
        OfferRun{"door_15_the_fifth_visit_then_every_fourth", 16, false, false,
                 {0, 0, 0, 0, 2, 0, 0, 0, 2, 0}, 1},
        OfferRun{"door_15_with_no_ads_none", 16, false, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
        OfferRun{"door_30_open_door_33_not_none", 31, false, false, {0, 0, 0, 0, 0, 0, 0}, std::nullopt},
        OfferRun{"door_33_the_sixth_visit_then_every_fifth", 34, false, false,
                 {0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3}, 0},
        OfferRun{"door_33_with_no_ads_the_same", 34, false, true, {0, 0, 0, 0, 0, 3}, 0},
        OfferRun{"door_60_offer_1_first_on_every_visit_until_shown", 61, false, false, {1, 1, 1},
                 std::nullopt},
        OfferRun{"door_60_offer_1_shown_falls_to_the_pill_packs", 61, true, false, {0, 0, 0, 0, 0, 3},
                 0},
        OfferRun{"door_60_with_no_ads_offer_1_still", 61, false, true, {1}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OfferRule, ThePillPacksAreDrawnEvenlyFromTheRandomSource) {
  const game::OfferFacts facts{.door15Open = true, .door30Open = true, .door33Open = true};
  int seen[7] = {};
  engine::Random random(11);
  for (int i = 0; i < 4000; ++i) {
    // A stored 4 makes the offer due on this visit, so every turn of the loop draws a pack and
    // sets the counter back to 0.
    const game::OfferChoice choice = game::chooseOffer(facts, 4, random);
    // These two stop the test before a code outside 3 to 6 could index past the end of seen.
    ASSERT_GE(choice.code, 3);
    ASSERT_LE(choice.code, 6);
    EXPECT_EQ(choice.counter, 0);
    ++seen[choice.code];
  }
  // 4000 draws over four codes give 1000 each on average, with a standard deviation of about 27;
  // the margin of 120 is more than four of these. The fixed seed makes the outcome the same on
  // every run.
  for (int code = 3; code <= 6; ++code) EXPECT_NEAR(seen[code], 1000, 120) << "code " << code;
}

TEST(AdCadence, OnEveryArrival) {
  struct Case {
    std::optional<int> stored;
    bool afterGame;
    bool noAds;
    int counter;
    bool showAd;
  };
  for (const Case& c : {
           Case{std::nullopt, true, false, 0, false},  // the first arrival counts nothing
           Case{std::nullopt, false, false, 0, false},
           Case{0, true, false, 1, false},
           Case{1, true, false, 2, false},
           Case{2, true, false, 0, true},   // the third game
           Case{2, false, false, 2, false},  // back from the achievements screen
           Case{3, false, false, 0, true},   // due: shown on any arrival, start-up too
           Case{4, true, false, 0, true},
           Case{2, true, true, 0, false},    // no ads bought: counted back, none shown
           Case{3, false, true, 0, false},
       }) {
    // An arrival from the game adds one, other arrivals add nothing, and a count of 3 or more is
    // due: a stored 2 becomes 3 after a game and goes back to 0 with an ad, but stays 2 otherwise.
    // With no ads bought it goes back to 0 in the same way.
    const game::AdCadence a = game::adCadence(c.stored, c.afterGame, c.noAds);
    EXPECT_EQ(a.counter, c.counter) << c.stored.value_or(-1) << " after game " << c.afterGame;
    EXPECT_EQ(a.showAd, c.showAd) << c.stored.value_or(-1) << " after game " << c.afterGame;
  }
}

// --- on the map -------------------------------------------------------------------

class MapCountersOnTheMap : public uitest::MapFixture {
 protected:
  // A new visit: the old map goes as the next scene's entry drops it.
  void visitAgain() {
    rt().scenes().removeAll();
    step();
    enterMap();
  }
  const game::MapCounters& counters() { return map()->counters(); }
  std::int64_t now() const { return clock_.wallSeconds(); }
  // Lives and a life period stored before the program reads them.
  void storeLives(int lives, std::optional<std::int64_t> secondsAgo) {
    localStorage().write(Keys::NumberOfLives, lives);
    // Leaves LifeTime alone when no age is given, so a test that wants it absent after an earlier
    // case has to delete the key itself. A negative age stores a start in the future.
    if (secondsAgo) localStorage().write(Keys::LifeTime, static_cast<double>(now() - *secondsAgo));
  }
  // The wall clock moves on by `seconds` (the frame clock does not follow
  // it: a device may sleep) and a frame runs.
  void passSeconds(double seconds) {
    clock_.advance(seconds * 1000);
    step();
  }
  bool countdownShows() { return counters().countdown()->isVisible; }
  std::string countdownText() { return counters().countdown()->text(); }
};

TEST_F(MapCountersOnTheMap, TheLivesComeBackOnTheMapsTimer) {
  storeLives(3, 0);
  enterMap();
  EXPECT_EQ(counters().livesShown(), 3);
  ASSERT_TRUE(countdownShows());
  EXPECT_EQ(countdownText(), "10:00");

  passSeconds(65);
  EXPECT_EQ(countdownText(), "08:55");
  passSeconds(535);  // 600 s: the countdown has run out, the life not yet come
  EXPECT_EQ(countdownText(), "00:00");
  EXPECT_EQ(dataControl().getNumberOfLives(), 3);
  // The 601st second passes the end of the period, and the same frame adds the life, stores it and
  // starts the next period at now.
  passSeconds(1);
  EXPECT_EQ(dataControl().getNumberOfLives(), 4);
  EXPECT_EQ(counters().livesShown(), 4);
  EXPECT_EQ(localStorage().read(Keys::NumberOfLives), engine::Json(4));
  EXPECT_EQ(dataControl().getLifeTime(), static_cast<double>(now()));
  // The frame that gave the life had no remaining time to show, so the new countdown needs one
  // more frame to appear.
  step();
  EXPECT_EQ(countdownText(), "10:00") << "the next period";

  passSeconds(601);
  EXPECT_EQ(counters().livesShown(), 5);
  EXPECT_FALSE(countdownShows()) << "full: no countdown";
  passSeconds(5000);
  EXPECT_EQ(dataControl().getNumberOfLives(), 5);
}

TEST_F(MapCountersOnTheMap, WhatTheVisitFindsStored) {
  struct Case {
    const char* name;
    int lives;
    std::optional<std::int64_t> secondsAgo;
    int livesAfter;
    const char* countdown;  // nullptr: hidden
  };
  // 1250 s hold two full periods: 2 + 2 = 4 lives, and the 50 s left over are dropped, so the new
  // countdown starts at 10:00 rather than 09:10.
  for (const Case& c : {Case{"two lives, 1250 s", 2, 1250, 4, "10:00"},
                        Case{"no stored period", 1, std::nullopt, 5, nullptr},
                        Case{"a clock set back an hour", 2, -3600, 2, "10:00"},
                        Case{"five lives", 5, 100000, 5, nullptr}}) {
    SCOPED_TRACE(c.name);
    localStorage().deleteKey(Keys::LifeTime);
    // The data module holds what it read for the case before. After the reset it starts from the
    // store again, so this has to happen before the visit.
    game::resetDataControlModule();
    storeLives(c.lives, c.secondsAgo);
    visitAgain();
    step();  // the period restarted by the first frame shows its countdown on the next
    EXPECT_EQ(dataControl().getNumberOfLives(), c.livesAfter);
    EXPECT_EQ(counters().livesShown(), c.livesAfter);
    EXPECT_EQ(countdownShows(), c.countdown != nullptr);
    if (c.countdown) {
      EXPECT_EQ(countdownText(), c.countdown);
    }
    // Never more than a full period left, whatever the clock did.
    const auto start = dataControl().getLifeTime();
    // At five lives no period runs, so its start does not matter and is not checked. Below five a
    // start after now would show more than ten minutes.
    if (c.livesAfter < 5) {
      ASSERT_TRUE(start);
      EXPECT_LE(*start, static_cast<double>(now()));
    }
  }
}

TEST_F(MapCountersOnTheMap, SpendingALifeAtADoorStartsTheCountdown) {
  enterMap();
  EXPECT_FALSE(countdownShows());
  // The tap takes one of the five lives, and with the first missing life a period begins.
  map()->doorTapped(0);
  step();
  EXPECT_EQ(counters().livesShown(), 4);
  EXPECT_TRUE(countdownShows());
  EXPECT_EQ(countdownText(), "10:00");
}

// The spin button on screens of three shapes: parked wholly above the band
// and deaf to taps unless a spin is due; once due it slides in and a tap
// opens the machine, the button going for the rest of the visit.
struct SpinScreen {
  int pixelWidth, pixelHeight;
};

class MapSpinButton : public MapCountersOnTheMap, public ::testing::WithParamInterface<SpinScreen> {
 protected:
  void SetUp() override {
    MapCountersOnTheMap::SetUp();
    // Done before a test enters the map, which is then laid out for this screen; the band's top
    // edge is read from the same globals.
    game::setGlobals(game::computeDisplayGlobals(GetParam().pixelWidth, GetParam().pixelHeight));
    complete(10);  // door 10 open
  }
  static constexpr float kEdge = 0.01f;  // float rounding of the parked edge
  engine::RectF buttonBounds() { return counters().spinButton()->contentBounds(); }
  float bandTop() { return static_cast<float>(game::globals().G_displayTop); }
  // Taps the part of the button lowest on screen, where a parked one
  // would show first.
  void tapButtonsLowerEdge() {
    // y grows downwards, so y + h is the lower edge; the tap lands 4 units above it, still inside
    // the button.
    const engine::RectF b = buttonBounds();
    tap(b.x + b.w / 2, b.y + b.h - 4);
  }
};

TEST_P(MapSpinButton, NotDueExactlyADayAfterTheLastSpin) {
  localStorage().write(Keys::lastSpinTime, now() - 86400);
  enterMap();
  // Three seconds are longer than the wait and the slide of a due button, which the next test sees
  // finished after 2900 ms, so a button that stays out here was not merely late.
  stepFor(3000);
  EXPECT_FALSE(counters().spinArmed());
  EXPECT_LE(buttonBounds().y + buttonBounds().h, bandTop() + kEdge) << "wholly above the band";
  tapButtonsLowerEdge();
  tap(384, bandTop() + 1);
  stepFor(500);
  EXPECT_FALSE(game::widget_slotMachine().exists()) << "no free spin on every visit";
  EXPECT_FALSE(localStorage().read(Keys::lastSpin));
}

TEST_P(MapSpinButton, DueOneSecondLaterItSlidesInAndATapOpensTheMachine) {
  localStorage().write(Keys::lastSpinTime, now() - 86401);
  enterMap();
  // 100 ms short of the two seconds that the button waits.
  stepFor(1900);
  EXPECT_LE(buttonBounds().y + buttonBounds().h, bandTop() + kEdge) << "it waits two seconds";
  stepFor(1000);
  EXPECT_TRUE(counters().spinArmed());
  EXPECT_FLOAT_EQ(counters().spinButton()->y, bandTop() + game::kSpinButtonShownRise);
  const engine::RectF b = buttonBounds();
  tap(b.x + b.w / 2, b.y + b.h / 2);
  ASSERT_TRUE(game::widget_slotMachine().exists());
  // The spin time stored at the start is what tells this visit from a player's first spin, whose
  // result is fixed; see the test with door ten below.
  EXPECT_EQ(game::widget_slotMachine().resultList, game::SlotSymbols{}) << "a spin was made before: a free draw";
  EXPECT_FALSE(counters().spinButton()) << "gone for the visit";
  // lastSpin is another key than the lastSpinTime written at the start, and the tap records the
  // current second under it.
  EXPECT_EQ(localStorage().read(Keys::lastSpin), engine::Json(now()));
}

INSTANTIATE_TEST_SUITE_P(Screens, MapSpinButton,
                         ::testing::Values(SpinScreen{1080, 1920}, SpinScreen{1536, 2048},
                                           SpinScreen{1080, 2400}),
                         [](const auto& info) {
                           return std::to_string(info.param.pixelWidth) + "x" +
                                  std::to_string(info.param.pixelHeight);
                         });

TEST_F(MapCountersOnTheMap, TheFirstSpinComesWithDoorTenAndPaysThreeBolts30) {
  // Nine levels won open doors 0 to 9, one short of the door that the spin needs. No spin time is
  // stored, so the day since the last spin is not what holds it back.
  complete(9);
  enterMap();
  stepFor(3000);
  EXPECT_FALSE(counters().spinArmed()) << "door 10 still shut";
  complete(10);
  visitAgain();
  stepFor(3000);
  ASSERT_TRUE(counters().spinArmed());
  const engine::RectF b = counters().spinButton()->contentBounds();
  tap(b.x + b.w / 2, b.y + b.h / 2);
  ASSERT_TRUE(game::widget_slotMachine().exists());
  stepFor(800);
  tap(384, 691);  // the lever
  EXPECT_EQ(game::widget_slotMachine().resultList, game::firstSpinResult());
}

TEST_F(MapCountersOnTheMap, ASpinTimeInTheFutureIsHeldAtNowSoTheButtonComesADayLater) {
  complete(10);
  localStorage().write(Keys::lastSpinTime, now() + 10 * 86400);
  enterMap();
  stepFor(3000);
  EXPECT_FALSE(counters().spinArmed());
  // The stored time is pulled back to now. Left in the future it would keep the button away for
  // ten days and then one more.
  EXPECT_EQ(dataControl().getSpinTime(), now());
  // Counted from the held time this is one second more than a day, though still about nine days
  // short of the time first written.
  clock_.setWallSeconds(now() + 86401);
  visitAgain();
  stepFor(3000);
  EXPECT_TRUE(counters().spinArmed()) << "not stuck ten days";
}

TEST_F(MapCountersOnTheMap, TheMonitorShowsAClaimOnlyFromTheVisitAfterTheUnlock) {
  complete(5);  // door 5 open; highest open door 6 unlocks "freshfromthefactory" (3)
  enterMap();
  ASSERT_TRUE(counters().monitor()->isVisible);
  // The unlock happens on this visit, yet the monitor still shows progress; the claim waits until
  // the map is built again.
  EXPECT_FALSE(counters().monitorContent().claim);
  EXPECT_EQ(counters().monitorContent().progress, "0/10");
  EXPECT_TRUE(find(*counters().monitor(), "monitorProgress"));
  visitAgain();
  EXPECT_TRUE(counters().monitorContent().claim);
  EXPECT_TRUE(find(*counters().monitor(), "monitorClaim"));
  EXPECT_FALSE(find(*counters().monitor(), "monitorProgress"));

  // Claimed: back to the next star goal.
  dataControl().claimAchievement("freshfromthefactory");
  visitAgain();
  EXPECT_FALSE(counters().monitorContent().claim);
  EXPECT_EQ(counters().monitorContent().progress, "0/10");
}

TEST_F(MapCountersOnTheMap, TheMonitorStandsFromDoorFiveTheGearFromDoorOne) {
  struct Case {
    int won;
    bool gear, monitor;
  };
  // The numbers of wins rise, since progress adds up within the test. 4 and 5 stand on either side
  // of the monitor's limit, 0 and 1 on either side of the gear's.
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{4, true, false},
                        Case{5, true, true}}) {
    complete(c.won);
    visitAgain();
    EXPECT_EQ(counters().gear()->isVisible, c.gear) << c.won << " won";
    EXPECT_EQ(counters().monitor()->isVisible, c.monitor) << c.won << " won";
  }
}

TEST_F(MapCountersOnTheMap, ATapOnTheMonitorLeadsToTheAchievementsScreen) {
  complete(5);
  enterMap();
  stepFor(1500);
  const engine::RectF b = find(*counters().monitor(), "vantorel_Monitor")->contentBounds();
  tap(b.x + b.w / 2, b.y + b.h * 0.7f);
  stepFor(700);
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene4AchievementsName);
}

TEST_F(MapCountersOnTheMap, TheNutCountAndTheBadgeFollowTheWallet) {
  enterMap();
  EXPECT_EQ(counters().nutCount()->text(), "0");
  EXPECT_FALSE(counters().badge()->isVisible);
  struct Case {
    int multiplier;
    engine::Color colour;
  };
  float lastX = 0;
  for (const Case& c : {Case{2, engine::Color::rgb255(224, 95, 42)},
                        Case{3, engine::Color::rgb255(146, 39, 143)},
                        Case{5, engine::Color::rgb255(17, 134, 57)}}) {
    dataControl().coinMultiplierCollected(c.multiplier);
    dataControl().coinPrizeCollected(c.multiplier * 1000);
    step();
    ASSERT_TRUE(counters().badge()->isVisible) << c.multiplier;
    EXPECT_EQ(counters().badge()->fill, c.colour);
    for (int m : {2, 3, 5}) EXPECT_EQ(counters().badgeImage(m)->isVisible, m == c.multiplier);
    const engine::Ref<engine::Text>& count = counters().nutCount();
    EXPECT_EQ(count->text(), std::to_string(dataControl().totalCoins));
    // The text is as wide as its digits, so the badge is placed from the measured width and has to
    // be moved when the count changes.
    EXPECT_FLOAT_EQ(counters().badge()->x, count->x + count->measuredWidth() + game::kBadgeGap);
    EXPECT_FLOAT_EQ(counters().badgeImage(c.multiplier)->x, counters().badge()->x);
    EXPECT_GE(counters().badge()->x, lastX) << "the badge moves with the number's length";
    lastX = counters().badge()->x;
  }
  // A multiplier of 1 is the plain state: no badge and none of the three pictures.
  dataControl().coinMultiplierCollected(1);
  step();
  EXPECT_FALSE(counters().badge()->isVisible);
  for (int m : {2, 3, 5}) EXPECT_FALSE(counters().badgeImage(m)->isVisible);
}

TEST_F(MapCountersOnTheMap, ATapOnTheGearOpensTheSettingsPanelAndBouncesIt) {
  complete(1);
  enterMap();
  stepFor(1500);
  const float rest = counters().gear()->y;
  const engine::RectF b = counters().gear()->contentBounds();
  tap(b.x + b.w / 2, b.y + b.h / 2);
  const game::PanelDialog& panel = game::widget_settings().frame();
  ASSERT_TRUE(panel.exists());
  EXPECT_TRUE(panel.group->parent() == &map()->view());
  // Seen right after the tap, the gear stands about 10 lower; the tolerance of 1 leaves room for
  // the frames that the tap itself takes.
  EXPECT_NEAR(counters().gear()->y, rest + 10, 1);
  stepFor(600);
  EXPECT_FLOAT_EQ(counters().gear()->y, rest);
  EXPECT_FALSE(map()->busy());
}

TEST_F(MapCountersOnTheMap, ATapOnTheNutIconOpensTheNutShop) {
  enterMap();
  stepFor(1500);
  tap(game::kNutIconX, static_cast<float>(game::globals().G_displayTop) + game::kTopRowDrop);
  const game::ShopPanel& shop = game::widget_buyCoins().panel();
  ASSERT_TRUE(shop.exists());
  EXPECT_TRUE(shop.coinGroup->parent() == &map()->view());
  // Its plus sign, over the icon's corner, leads there too.
  game::widget_buyCoins().destroy();
  tap(game::kNutIconX + 36, static_cast<float>(game::globals().G_displayTop) + game::kTopRowDrop + 30);
  EXPECT_TRUE(game::widget_buyCoins().panel().exists());
}

// The visit's offer and the interstitial cadence, as the map stores them.
TEST_F(MapCountersOnTheMap, TheVisitsOfferIsChosenWhenTheMapIsBuilt) {
  complete(16);  // door 15 open, door 30 not
  std::vector<int> codes;
  for (int visit = 0; visit < 5; ++visit) {
    visitAgain();
    codes.push_back(map()->offerCode());
  }
  EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 0, 2}));
  EXPECT_EQ(localStorage().read(Keys::gamesSinceOffer), engine::Json(0));
  dataControl().noAdsPurchased();
  // A stored 3 would bring the offer on the next visit, so it shows that the flag stops both the
  // offer and the counting.
  localStorage().write(Keys::gamesSinceOffer, 3);
  visitAgain();
  EXPECT_EQ(map()->offerCode(), 0);
  EXPECT_EQ(localStorage().read(Keys::gamesSinceOffer), engine::Json(3)) << "not counted";
}

TEST_F(MapCountersOnTheMap, TheAdCadenceCountsArrivalsFromTheGameOnly) {
  enterMap();
  step(2);
  EXPECT_EQ(localStorage().read(Keys::gamesSinceAd), engine::Json(0)) << "absent: 0";

  // The cadence has to learn where an arrival comes from, so the test walks through the real
  // scenes instead of rebuilding the map with visitAgain.
  rt().scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{0}});
  stepFor(200);
  rt().scenes().gotoScene(game::kScene2MapName);
  step(2);
  EXPECT_EQ(localStorage().read(Keys::gamesSinceAd), engine::Json(1)) << "from the game scene";

  rt().scenes().gotoScene(game::kScene4AchievementsName);
  stepFor(200);
  rt().scenes().gotoScene(game::kScene2MapName);
  step(2);
  EXPECT_EQ(localStorage().read(Keys::gamesSinceAd), engine::Json(1))
      << "back from the achievements screen: not counted";
}

// The advertising module over a fake ad service: an interstitial is cached
// when the map is built and shown when the cadence is due on arrival,
// never with the no-ads flag.
TEST_F(MapCountersOnTheMap, TheMapCachesAnInterstitialAndShowsItWhenTheCadenceIsDue) {
  fakes::FakeAdService ads;
  fakes::FakeAdNetwork network;
  // The guards put the fakes in place of the services until the end of the test. Declared after
  // the fakes, they are destroyed first, so no service refers to a dead fake.
  engine::ServiceGuard<engine::device::AdService> adsGuard(ads);
  engine::ServiceGuard<engine::device::AdNetwork> networkGuard(network);
  game::resetChartboostInterstitials();
  const auto count = [&ads](const std::string& call) {
    return std::count(ads.calls.begin(), ads.calls.end(), call);
  };
  const std::string cache = std::string("cacheInterstitial:") + game::kInterstitialLocation;
  const std::string show = std::string("showInterstitial:") + game::kInterstitialLocation;

  // enterMap does not come from the game, so the 1 stays 1, below the 3 that is due.
  localStorage().write(Keys::gamesSinceAd, 1);
  enterMap();
  EXPECT_EQ(count(cache), 1);
  EXPECT_EQ(count(show), 0) << "not due";

  localStorage().write(Keys::gamesSinceAd, 3);
  visitAgain();
  // The calls add up over the whole test, so this 1 is the first ad, and the 1 further down means
  // that no second one came.
  EXPECT_EQ(count(show), 1) << "due on any arrival";
  EXPECT_EQ(localStorage().read(Keys::gamesSinceAd), engine::Json(0));

  dataControl().noAdsPurchased();
  localStorage().write(Keys::gamesSinceAd, 3);
  visitAgain();
  EXPECT_EQ(count(show), 1) << "no ads bought";
  EXPECT_EQ(localStorage().read(Keys::gamesSinceAd), engine::Json(0));
  // The map is taken down and the module reset while the fakes are still alive; after the test
  // body ends, both would be left with services that are gone.
  rt().scenes().removeAll();
  step();
  game::resetChartboostInterstitials();
}

}  // namespace
