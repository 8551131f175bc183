// The progress store: reset and the per-frame work, results and best times
// (stored, uploaded, fetched), lives with the lives-full notification, the
// wallet, pills, robot, spin, offers, the tutorial's stage machine, the
// achievement flags, and what a fresh store finds on the same file.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/notifications.h"
#include "support/scene_fixture.h"

namespace {

using engine::Json;
using game::dataControl;
using game::DataControl;
using game::localStorage;
namespace tut = game::tutorial;

using runtest::kStartWall;

// Runs the progress store on the platform fixture's storage, clock, notifications and fake
// transport. The tests compare two things throughout: what the store object holds in memory, and
// what stored() finds in local storage. A value can be right in one and not yet, or deliberately
// not, in the other.
class Store : public runtest::PlatformFixture {
 protected:
  // Reads local storage directly, past the store's own memory; no value means that the key is
  // absent.
  std::optional<Json> stored(const std::string& key) { return localStorage().read(key); }
  // Moves the wall and frame clock on and delivers due notifications.
  std::vector<engine::device::NotificationEvent> advance(double seconds) {
    std::vector<engine::device::NotificationEvent> fired;
    // The listener writes into a local vector, so it has to be taken off again before returning,
    // or a later notification would write into a vector that no longer exists.
    notifications_.setListener([&fired](const engine::device::NotificationEvent& e) { fired.push_back(e); });
    clock_.advance(seconds * 1000);
    notifications_.update();
    notifications_.setListener({});
    return fired;
  }
};

// --- reset and the per-frame work ----------------------------------------------

TEST_F(Store, ResetWritesZeroUnderAbsentKeysAndClearsTheRunCounters) {
  // With no stored stage the reset has to fall back on the default stage.
  localStorage().deleteKey("tutorialStage");
  auto& d = dataControl();
  // The run counters get values other than 0, so that the reset has something visible to clear.
  d.score = 12;
  d.timeTaken = 3;
  d.lastFloor = 4;
  d.resetDataControl({});
  EXPECT_EQ(d.score, 0);
  EXPECT_EQ(d.timeTaken, 0);
  EXPECT_EQ(d.lastFloor, 0);
  for (const char* key : {"gold", "collectedGold", "powerpill", "shieldpill", "scubapill",
                          "keypill", "TotalScore", "totalTimePlayed", "highScore"}) {
    auto v = stored(key);
    ASSERT_TRUE(v.has_value()) << key;
    EXPECT_EQ(*v, Json(0)) << key;
  }
  EXPECT_FALSE(stored("tutorialStage").has_value()) << "the stage default is not written";
  EXPECT_EQ(d.tutorialStage, tut::kWaitToSwipeLeft);
}

TEST_F(Store, StoredValuesOutOfRangeOrOfTheWrongKindAreHeldOrLeftAlone) {
  // expected is what the store holds in memory; the stored value itself must stay as it was
  // written.
  struct Case {
    const char* key;
    Json value;
    int expected;  // what the store takes
  };
  // A number too large for an int is held at the maximum and a negative one at 0. Text and
  // booleans count as 0, and 2.75 is rounded to 3.
  const std::vector<Case> cases = {
      {"gold", 12345678901.0, std::numeric_limits<int>::max()},
      {"gold", -9007199254740993.0, 0},
      {"powerpill", -3, 0},
      {"powerpill", 2147483647, 2147483647},
      {"shieldpill", "four", 0},
      {"scubapill", 2.75, 3},
      {"keypill", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    localStorage().write(c.key, c.value);
    auto& d = dataControl();
    d.resetDataControl({});
    // Picks the reader that belongs to the key of the case; the last branch stands for keypill.
    const int got = std::string(c.key) == "gold"         ? d.totalCoins
                    : std::string(c.key) == "powerpill"  ? d.getPowerPill()
                    : std::string(c.key) == "shieldpill" ? d.getShieldPill()
                    : std::string(c.key) == "scubapill"  ? d.getScubaPill()
                                                         : d.getKeyPill();
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(stored(c.key), c.value) << "the stored value is not replaced";
  }
  // Additions saturate instead of wrapping round.
  localStorage().write("gold", std::numeric_limits<int>::max() - 1);
  // One below the maximum plus 10 would overflow an int, so the sum has to stop at the maximum.
  auto& d = dataControl();
  d.resetDataControl({});
  d.coinPrizeCollected(10);
  EXPECT_EQ(d.totalCoins, std::numeric_limits<int>::max());
  // Spending a negative amount adds coins, and the smallest int has no positive counterpart, so
  // negating it as an int would overflow. The total must stay at the maximum.
  d.spendCoins(std::numeric_limits<int>::min());
  EXPECT_EQ(d.totalCoins, std::numeric_limits<int>::max());

  // A robot number outside 1..5 is refused, and the file keeps it.
  localStorage().write("selectedRobot", 9);
  // A new store has to read the robot number from storage again; 9 is outside the range and yields
  // robot 1.
  game::resetDataControlModule();
  EXPECT_EQ(dataControl().getSelectedRobot(), 1);
  EXPECT_EQ(stored("selectedRobot"), Json(9));
  // 0 lies just below the range and leaves the current robot in place.
  dataControl().setSelectedRobot(0);
  EXPECT_EQ(dataControl().getSelectedRobot(), 1);
}

TEST_F(Store, FloorRiseMakesTheFloorSolidOnceAndFallsCallNothing) {
  auto& d = dataControl();
  d.resetDataControl({});
  // The floor rises four times: 0 to 1, 1 to 2, 1 to 2 again after the fall, and 2 to 3. That
  // gives the calls 1, 2, 2, 3. Staying on a floor or falling gives none.
  std::vector<int> floors = {0, 0, 1, 1, 2, 1, 1, 2, 3};
  std::size_t frame = 0;
  std::vector<int> solid;
  d.setRunLinks({.getCurrentFloor = [&] { return floors[frame]; },
                 .jumpedThrough = [&](int n) { solid.push_back(n); }});
  // The loop uses the outer variable on purpose, because getCurrentFloor reads its floor through
  // that same variable.
  for (frame = 0; frame < floors.size(); ++frame) d.update(0, 1000.0 / 30);
  EXPECT_EQ(solid, (std::vector<int>{1, 2, 2, 3}));
}

TEST_F(Store, OneBoltPerFrameTimesTheMultiplierKeptInMemoryUntilTheRunEnds) {
  auto& d = dataControl();
  d.resetDataControl({});
  d.coinMultiplierCollected(3);
  bool flag = true;
  // Asking takes the flag: the first call returns true and leaves false behind. Two updates
  // therefore credit one bolt times 3, which is 3 coins and not 6.
  d.setRunLinks({.takeCoinCollected = [&] { return std::exchange(flag, false); }});
  d.update(0, 33);
  d.update(0, 33);
  EXPECT_EQ(d.totalCoins, 3);
  EXPECT_EQ(d.collectedCoins, 3);
  // Storage still holds the 0 written by the reset, since bolts are not saved while the run goes
  // on.
  EXPECT_EQ(stored("gold"), Json(0));
  // A run left through the pause dialog: the map's reset drops the bolts.
  d.resetDataControl({});
  EXPECT_EQ(d.totalCoins, 0);
  // A new bolt, again times 3, and this time the run ends by death, which is what saves it.
  d.coinCollected();
  d.playerDied();
  EXPECT_EQ(stored("gold"), Json(3));
  EXPECT_EQ(stored("collectedGold"), Json(3));
  EXPECT_EQ(d.multiplier, 3) << "the multiplier is never reset by a run";
}

TEST_F(Store, EndLevelAddsTheRunToTheTotalsAndRegistersTheDevice) {
  auto& d = dataControl();
  d.resetDataControl({});
  // The level time feeds the score total and timeTaken feeds the time played, so the two get
  // different values to keep them apart.
  d.setLevelTime(20);
  d.timeTaken = 1.5;
  d.playerDied();
  d.endLevel();
  EXPECT_EQ(stored("TotalScore"), Json(20));
  EXPECT_EQ(stored("totalTimePlayed"), Json(1.5));
  // The run's time is cleared once it has been added, so it cannot be added a second time.
  EXPECT_EQ(d.timeTaken, 0);
  EXPECT_DOUBLE_EQ(d.lastScore, 20);
  // The device registration goes out through the push controller, which
  // needs a stored device token; the wiring is tested with the controller.
}

// --- best times -----------------------------------------------------------------

TEST_F(Store, WinsKeepTheBestInWholeHundredthsAndUploadItEveryTime) {
  localStorage().write("username", "Robot Ab1234");
  auto& d = dataControl();
  d.resetDataControl({});
  // storedBest is the best after the win and not this win's own time, so a worse win repeats the
  // value before it.
  struct WinCase {
    const char* what;
    double clock;
    double storedBest;  // after the win, also what is uploaded
  };
  // Times are cut, not rounded: 45.678 is kept as 45.67, and 45.671 is then no improvement. 0.29
  // is a trap: times 100 it is slightly less than 29 in binary floating point, so a plain cut
  // would store 0.28.
  const std::vector<WinCase> wins = {
      {"first", 45.678, 45.67},   {"worse", 50.0, 45.67},
      {"equal once cut", 45.671, 45.67}, {"equal", 45.67, 45.67},
      {"better", 45.669, 45.66},  {"already whole hundredths", 0.29, 0.29},
      {"equal to an exact best", 0.29, 0.29},
  };
  for (std::size_t i = 0; i < wins.size(); ++i) {
    const WinCase& w = wins[i];
    SCOPED_TRACE(w.what);
    d.setLevelTime(w.clock);
    d.playerWon(7);
    ASSERT_TRUE(d.getLevelHighscore(7).has_value());
    EXPECT_EQ(*d.getLevelHighscore(7), w.storedBest);
    EXPECT_EQ(stored("levelhighscore7"), Json(w.storedBest));
    // The last score keeps the full clock value; the cut applies to the best time alone.
    EXPECT_DOUBLE_EQ(d.lastScore, w.clock);
    const auto uploads = bodiesOf("uploadHighscore");
    // There is one upload per win, even when the win was worse, and it carries the best time.
    ASSERT_EQ(uploads.size(), i + 1);
    EXPECT_EQ(uploads.back(), (Json{{"level", 7}, {"levelTime", w.storedBest}, {"username", "Robot Ab1234"}}));
  }
  EXPECT_TRUE(d.isLevelCompleted(7));
  EXPECT_TRUE(d.isLevelUnlocked(8));
  EXPECT_FALSE(d.isLevelUnlocked(9)) << "only the level before counts";
}

TEST_F(Store, LevelsAndBestTimesOnAFreshInstall) {
  auto& d = dataControl();
  // The level before the first counts as completed. Unlocking asks about the level before, so this
  // is what opens level 0 on a fresh install.
  EXPECT_TRUE(d.isLevelCompleted(-1));
  EXPECT_TRUE(d.isLevelUnlocked(0));
  EXPECT_FALSE(d.isLevelUnlocked(1));
  EXPECT_FALSE(d.getLevelHighscore(0).has_value());
  // Older saves hold numeric text; anything else is no best time.
  struct Case {
    Json value;
    std::optional<double> best;
  };
  // Text must be a number as a whole: "31.259" is read and cut to 31.25, "31.2x" is refused.
  // Negative numbers and booleans give no best time.
  for (const Case& c : {Case{"31.259", 31.25}, Case{"31.2x", std::nullopt}, Case{-4, std::nullopt},
                        Case{true, std::nullopt}, Case{12, 12.0}}) {
    localStorage().write("levelhighscore3", c.value);
    EXPECT_EQ(d.getLevelHighscore(3), c.best) << c.value.dump();
  }
}

TEST_F(Store, LostRunLeavesTheLevelAloneAndUploadsNothing) {
  auto& d = dataControl();
  d.resetDataControl({});
  d.setLevelTime(12.5);
  d.playerDied();
  EXPECT_FALSE(d.isLevelCompleted(0));
  EXPECT_FALSE(d.getLevelHighscore(0).has_value());
  EXPECT_DOUBLE_EQ(d.lastScore, 12.5);
  // The fake transport records what is sent, so an empty list shows that nothing was uploaded.
  EXPECT_TRUE(fake_.sent->empty());
}

TEST_F(Store, AWinWithoutAUserNameUploadsWithoutOne) {
  auto& d = dataControl();
  d.setLevelTime(3.5);
  d.playerWon(2);
  // The username key is left out of the body altogether and not sent as empty text.
  EXPECT_EQ(bodiesOf("uploadHighscore"), std::vector<Json>{Json({{"level", 2}, {"levelTime", 3.5}})});
}

TEST_F(Store, BestTimeRequestSendsTheOwnBestAndTheSocialVariant) {
  auto& d = dataControl();
  // No callback is given, because this test looks at the outgoing requests alone.
  d.getHighScores(4, nullptr);
  d.setLevelHighscore(4, 21.456);
  d.getHighScores(4, nullptr);
  localStorage().write("facebookId", "fb-77");
  d.getHighScores(4, nullptr);
  // The first request has no best time to send. The second carries 21.456 cut to 21.45. With a
  // facebookId stored, the third goes to the other function and is absent from this list.
  EXPECT_EQ(bodiesOf("downloadHighscore"),
            (std::vector<Json>{Json({{"level", 4}}), Json({{"level", 4}, {"levelTime", 21.45}})}));
  EXPECT_EQ(bodiesOf("downloadHighscoreFB"),
            std::vector<Json>{Json({{"level", 4}, {"levelTime", 21.45}, {"facebookId", "fb-77"}})});
}

TEST_F(Store, OnlyAWellFormedListReachesTheCaller) {
  using onlinetest::FakeTransport;
  // No value in times means that the callback must not run at all; an empty vector means that it
  // runs once with an empty list.
  struct Case {
    const char* what;
    engine::http::Result reply;
    std::optional<std::vector<double>> times;  // nothing: no callback
  };
  // A good reply holds an object with numbered keys, not an array. A time may be a number or
  // numeric text and is cut like the player's own, so "12.349" arrives as 12.34.
  const std::vector<Case> cases = {
      {"a list", FakeTransport::answer(200, R"({"result":{"0":{"levelTime":10.5,"username":"A"},
                                                         "1":{"levelTime":"12.349"}}})"),
       std::vector<double>{10.5, 12.34}},
      {"an empty list", FakeTransport::answer(200, R"({"result":{}})"), std::vector<double>{}},
      {"not JSON", FakeTransport::answer(200, "<html>busy</html>"), std::nullopt},
      {"no result", FakeTransport::answer(200, R"({"code":1})"), std::nullopt},
      {"a time that is not a number", FakeTransport::answer(200, R"({"result":{"0":{"levelTime":"fast"}}})"),
       std::nullopt},
      {"a list as an array", FakeTransport::answer(200, R"({"result":[{"levelTime":3}]})"), std::nullopt},
      {"a JSON text", FakeTransport::answer(200, R"("result")"), std::nullopt},
      {"status 500", FakeTransport::answer(500, R"({"result":{}})"), std::nullopt},
      {"no body", FakeTransport::answer(200, ""), std::nullopt},
      {"no connection", FakeTransport::transportError(), std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    int calls = 0;
    std::vector<double> times;
    dataControl().getHighScores(5, [&](const std::vector<game::LeaderboardEntry>& list) {
      ++calls;
      for (const auto& e : list) times.push_back(e.levelTime);
    });
    // Each case sends exactly one request and the list is not cleared in between, so case i is
    // answered at index i.
    ASSERT_EQ(fake_.sent->size(), i + 1);
    fake_.reply(i, c.reply);
    EXPECT_EQ(calls, c.times ? 1 : 0);
    if (c.times) {
      EXPECT_EQ(times, *c.times);
    }
  }
}

TEST_F(Store, AListForACallerThatIsGoneIsDropped) {
  int calls = 0;
  {
    // The lifetime ends with this block, before the reply comes in. The token tells the store that
    // the caller has gone, so the callback is dropped.
    engine::Lifetime screen;
    dataControl().getHighScores(5, [&calls](const auto&) { ++calls; }, screen.token());
  }
  fake_.reply(0, onlinetest::FakeTransport::answer(200, R"({"result":{}})"));
  EXPECT_EQ(calls, 0);
}

// --- lives ------------------------------------------------------------------------

TEST_F(Store, LivesChangesScheduleTheLivesFullNotificationAndRestartTheClock) {
  // lives is checked both in memory and in storage. notificationSeconds counts from the change.
  struct Case {
    const char* what;
    std::optional<int> storedLives;  // nothing: a fresh install
    int change;
    int lives;                                  // afterwards, also stored
    std::optional<double> notificationSeconds;  // nothing: none pending
    bool clockRestarted;
  };
  // The wait is 600 s for each missing life plus 30: 4 lives give 630, 1 life gives 4 x 600 + 30 =
  // 2430, none gives 3030. The count is held within 0 to 5 before the change as well, so 7 less
  // one is 4. The clock restarts in the cases that end at 4 lives.
  const std::vector<Case> cases = {
      {"a life taken at 5", 5, -1, 4, 630, true},
      {"a life taken on a fresh install", std::nullopt, -1, 4, 630, true},
      {"a life taken at 2", 2, -1, 1, 2430, false},
      {"a win at 3", 3, 1, 4, 630, true},
      {"a win at 4", 4, 1, 5, std::nullopt, false},
      {"one more at 5", 5, 1, 5, std::nullopt, false},
      {"a life taken at 0", 0, -1, 0, 3030, false},
      {"many taken", 4, -9, 0, 3030, false},
      {"many given", 1, 9, 5, std::nullopt, false},
      {"stored above 5", 7, -1, 4, 630, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case with a new store and no pending notification, so nothing remembered from the
    // case before can affect it.
    game::resetDataControlModule();
    notifications_.cancelAll();
    localStorage().deleteKey("LifeTime");
    if (c.storedLives) {
      localStorage().write("NumberOfLives", *c.storedLives);
    } else {
      localStorage().deleteKey("NumberOfLives");
    }
    // A notification from an earlier change of this program run goes.
    auto& d = dataControl();
    // This first change exists just to leave a notification pending, which the change under test
    // then has to cancel.
    d.increaseLives(-1);
    const auto earlier = d.liveNotification();
    ASSERT_TRUE(earlier);
    // The first change altered the stored count. It is put back here, since increaseLives() starts
    // from storage and not from memory.
    if (c.storedLives) localStorage().write("NumberOfLives", *c.storedLives);
    if (!c.storedLives) localStorage().deleteKey("NumberOfLives");
    localStorage().deleteKey("LifeTime");
    d.increaseLives(c.change);

    EXPECT_EQ(d.getNumberOfLives(), c.lives);
    EXPECT_EQ(stored("NumberOfLives"), Json(c.lives));
    EXPECT_FALSE(notifications_.isPending(earlier));
    EXPECT_EQ(notifications_.pendingCount(), c.notificationSeconds ? 1u : 0u);
    // An id of 0 stands for no notification.
    EXPECT_EQ(d.liveNotification().id != 0, c.notificationSeconds.has_value());
    if (c.clockRestarted) {
      EXPECT_EQ(d.getLifeTime(), clock_.wallSeconds());
      EXPECT_EQ(stored("LifeTime"), Json(clock_.wallSeconds()));
    } else {
      // The key was deleted above, so its absence shows that this change left the clock alone.
      EXPECT_FALSE(stored("LifeTime").has_value());
    }
    if (c.notificationSeconds) {
      // Half a second early nothing may fire; the next half second reaches the due time exactly
      // and brings one notification.
      EXPECT_TRUE(advance(*c.notificationSeconds - 0.5).empty());
      const auto fired = advance(0.5);
      ASSERT_EQ(fired.size(), 1u);
      EXPECT_EQ(fired[0].alert, "Your lives are full again. Back to the tower!");
    }
  }
}

TEST_F(Store, LivesAndTheirClockOnFirstUse) {
  auto& d = dataControl();
  EXPECT_FALSE(d.getLifeTime().has_value());
  EXPECT_EQ(d.getNumberOfLives(), 5);
  // Asking for the count on a fresh install also writes the default.
  EXPECT_EQ(stored("NumberOfLives"), Json(5));
  // Read once, then kept: a change under the store's feet is not seen...
  localStorage().write("NumberOfLives", 2);
  EXPECT_EQ(d.getNumberOfLives(), 5);
  // ...but a change always starts from the stored count.
  d.increaseLives(1);
  // 2 in storage plus 1 gives 3; starting from the remembered 5 would have given 5.
  EXPECT_EQ(d.getNumberOfLives(), 3);
  // The out-of-lives dialog sets the clock far back; the map reads it.
  d.setLifeTime(kStartWall - 500000);
  game::resetDataControlModule();
  EXPECT_EQ(dataControl().getLifeTime(), kStartWall - 500000);
  // Text is no valid time: the store reports no value and leaves the entry as it is.
  localStorage().write("LifeTime", "yesterday");
  game::resetDataControlModule();
  EXPECT_FALSE(dataControl().getLifeTime().has_value());
  EXPECT_EQ(stored("LifeTime"), Json("yesterday"));
}

// --- wallet, pills, robot, spin, offers ----------------------------------------------

TEST_F(Store, WalletOperationsSaveAtOnce) {
  auto& d = dataControl();
  d.resetDataControl({});
  d.coinPrizeCollected(30);
  d.buyCoins(1000);
  d.videoCoinCollected();
  d.spendCoins(DataControl::livesCost);
  // The prize and the purchase make 1030. The video reward less livesCost accounts for the
  // remaining -20.
  EXPECT_EQ(d.totalCoins, 1010);
  EXPECT_EQ(stored("gold"), Json(1010));
  // 1010 - 2000 = -990, so a caller that must not overdraw has to compare the balance before
  // spending.
  d.spendCoins(2000);
  EXPECT_EQ(d.totalCoins, -990) << "spending does not test the balance";
}

TEST_F(Store, PillsAreSavedAtOnceAndTheLastOneLeavesZero) {
  auto& d = dataControl();
  d.resetDataControl({});
  d.incrementPowerPill(3);
  d.incrementPowerPill(-1);
  d.incrementShieldPill(20);
  d.incrementScubaPill(10);
  d.incrementKeyPill(1);
  d.incrementKeyPill(-1);
  // The count is already 0 here. It must stay there and not become -1.
  d.incrementKeyPill(-1);
  EXPECT_EQ(stored("powerpill"), Json(2));
  EXPECT_EQ(stored("shieldpill"), Json(20));
  EXPECT_EQ(stored("scubapill"), Json(10));
  EXPECT_EQ(stored("keypill"), Json(0));
}

TEST_F(Store, SpinTimeOffersAndNoAds) {
  auto& d = dataControl();
  EXPECT_EQ(d.getSpinTime(), 0);
  // The clock is moved in milliseconds while spin times are wall seconds, so 5000 adds 5.
  clock_.advance(5000);
  d.updateSpinTime();
  EXPECT_EQ(d.getSpinTime(), kStartWall + 5);
  EXPECT_EQ(stored("lastSpinTime"), Json(kStartWall + 5));

  EXPECT_FALSE(d.isOfferShown("3"));
  // Each offer has its own key, built from its id, so showing offer 3 leaves offer 4 unseen.
  d.offerShown("3");
  EXPECT_TRUE(d.isOfferShown("3"));
  EXPECT_EQ(stored("isOfferShown_3"), Json(true));
  EXPECT_FALSE(d.isOfferShown("4"));

  EXPECT_FALSE(d.isNoAdsPurchased());
  d.noAdsPurchased();
  EXPECT_TRUE(d.isNoAdsPurchased());
  EXPECT_EQ(stored("noAdsBought"), Json(true));
}

TEST_F(Store, FlagsAndBalancesSurviveANewStoreOnTheSameFile) {
  // Kept to prove further down that the reopened storage uses the same file.
  const std::string path = localStorage().databasePath();
  {
    auto& d = dataControl();
    d.resetDataControl({});
    d.coinPrizeCollected(55);
    d.incrementShieldPill(2);
    d.setSelectedRobot(4);
    d.addEnemyDefeated();
    d.addEnemyDefeated();
    d.increaseLives(-2);
    d.setLevelTime(33.333);
    d.playerWon(6);
    d.updateSpinTime();
    d.offerShown("2");
    d.noAdsPurchased();
    d.unlockAchievement("unboxed");
    d.claimAchievement("unboxed");
    d.unlockAchievement("antisentinel");
  }
  // A new program: a new store object on the same database file.
  game::resetDataControlModule();
  // The storage object is renewed as well as the store, so the values checked below come from the
  // file and not from memory.
  game::resetLocalStorage(docs_.path());
  ASSERT_EQ(localStorage().databasePath(), path);
  auto& d = dataControl();
  d.resetDataControl({});
  EXPECT_EQ(d.totalCoins, 55);
  EXPECT_EQ(d.getShieldPill(), 2);
  EXPECT_EQ(d.getSelectedRobot(), 4);
  EXPECT_EQ(d.enemiesDefeated, 2);
  EXPECT_EQ(d.getNumberOfLives(), 4) << "two taken, one given back by the win";
  // The win took the count from 3 to 4, which restarts the lives clock. The test never moves the
  // wall clock, so the time is still the start.
  EXPECT_EQ(d.getLifeTime(), kStartWall);
  EXPECT_TRUE(d.isLevelCompleted(6));
  EXPECT_EQ(d.getLevelHighscore(6), 33.33);
  EXPECT_EQ(d.getSpinTime(), kStartWall);
  EXPECT_TRUE(d.isOfferShown("2"));
  EXPECT_TRUE(d.isNoAdsPurchased());
  EXPECT_TRUE(d.isAchievementUnlocked("unboxed"));
  EXPECT_TRUE(d.isAchievementClaimed("unboxed"));
  EXPECT_TRUE(d.isAchievementUnlocked("antisentinel"));
  EXPECT_FALSE(d.isAchievementClaimed("antisentinel"));
  EXPECT_FALSE(d.isAchievementUnlocked("robobank"));
  EXPECT_EQ(d.multiplier, 1) << "the multiplier is never stored";
}

// --- tutorial ------------------------------------------------------------------------

TEST_F(Store, TutorialStagesStepOnTheirStrictThresholds) {
  // timer and timerAfter are the store's timeTaken, in seconds, while the frame length is in
  // milliseconds.
  struct Case {
    int stage;
    double timer;  // step timer before the frame (s)
    bool underHole;
    double frameMs;
    int next;
    std::optional<int> saved;  // stored stage afterwards; nothing: not written
    double timerAfter;
  };
  // A limit must be passed, not just reached: at exactly 1 s the first stage stays, at 1.001 s it
  // moves on. Being under a hole holds back both waiting stages but is what ends kRunToHole. That
  // stage moves to kTap yet saves kPlay, so the saved stage can differ from the current one. kPlay
  // and kDone hold the timer at 0.
  const std::vector<Case> cases = {
      {tut::kWaitToSwipeLeft, 0, false, 1000, tut::kWaitToSwipeLeft, {}, 1},
      {tut::kWaitToSwipeLeft, 1, false, 1, tut::kSwipeLeft, {}, 1.001},
      {tut::kWaitToSwipeLeft, 1, true, 1, tut::kWaitToSwipeLeft, {}, 1.001},
      {tut::kSwipeLeft, 9, false, 1000, tut::kSwipeLeft, {}, 10},
      {tut::kWaitToSwipeRight, 0, false, 2000, tut::kWaitToSwipeRight, {}, 2},
      {tut::kWaitToSwipeRight, 2, false, 1, tut::kSwipeRight, {}, 2.001},
      {tut::kWaitToSwipeRight, 2, true, 1, tut::kWaitToSwipeRight, {}, 2.001},
      {tut::kRunToHole, 5, false, 33, tut::kRunToHole, {}, 5.033},
      {tut::kRunToHole, 0, true, 33, tut::kTap, tut::kPlay, 0.033},
      {tut::kTap, 9, true, 33, tut::kTap, {}, 9.033},
      {tut::kAfterJump, 0, false, 1000, tut::kAfterJump, {}, 1},
      {tut::kAfterJump, 1, false, 1, tut::kTap2, tut::kTap2, 0},
      {tut::kTap2, 0, false, 3000, tut::kTap2, {}, 3},
      {tut::kTap2, 3, false, 1, tut::kPlay, tut::kPlay, 0},
      {tut::kPlay, 7, false, 33, tut::kPlay, {}, 0},
      {tut::kPowerPill, 0, false, 3000, tut::kPowerPill, {}, 3},
      {tut::kPowerPill, 3, false, 1, tut::kDone, tut::kDone, 3.001},
      {tut::kDone, 7, true, 33, tut::kDone, {}, 0},
  };
  auto& d = dataControl();
  bool under = false;
  // The link reads the local flag by reference, so each case can change it without setting the
  // links again.
  d.setRunLinks({.underHole = [&under] { return under; }});
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " timer " + std::to_string(c.timer));
    // With the key removed, a stage found afterwards must have been written by this one frame.
    localStorage().deleteKey("tutorialStage");
    d.tutorialStage = c.stage;
    d.timeTaken = c.timer;
    under = c.underHole;
    d.update(0, c.frameMs);
    EXPECT_EQ(d.tutorialStage, c.next);
    EXPECT_NEAR(d.timeTaken, c.timerAfter, 1e-9);
    const auto saved = stored("tutorialStage");
    if (c.saved) {
      EXPECT_EQ(saved, Json(*c.saved));
    } else {
      EXPECT_FALSE(saved.has_value());
    }
  }
}

TEST_F(Store, TutorialStagesFreezeTheWorldOrDropTouches) {
  // Freezing the world and dropping touches are separate answers, and the stages use all four
  // combinations.
  struct Case {
    int stage;
    bool frozen, touchesDropped;
  };
  // The swipe stages and kTap freeze the world but let touches through, because a gesture is what
  // ends them. The stages leading up to them keep the world moving and drop touches. kTap2 and
  // kPowerPill do both, so their timer has to end them.
  const std::vector<Case> cases = {
      {tut::kWaitToSwipeLeft, false, true}, {tut::kSwipeLeft, true, false},
      {tut::kWaitToSwipeRight, false, true}, {tut::kSwipeRight, true, false},
      {tut::kRunToHole, false, true},       {tut::kTap, true, false},
      {tut::kAfterJump, false, false},      {tut::kTap2, true, true},
      {tut::kPlay, false, false},           {tut::kPowerPill, true, true},
      {tut::kDone, false, false},
  };
  auto& d = dataControl();
  for (const Case& c : cases) {
    d.tutorialStage = c.stage;
    EXPECT_EQ(d.isTutPaused(), c.frozen) << c.stage;
    EXPECT_EQ(d.isTutInputPaused(), c.touchesDropped) << c.stage;
  }
}

TEST_F(Store, TutorialEventsMoveOnlyTheirOwnStage) {
  // call points to the member function under test; from and to are equal where the event has to be
  // ignored.
  struct Case {
    const char* event;
    void (DataControl::*call)();
    int from, to;
  };
  const std::vector<Case> cases = {
      {"left", &DataControl::wentLeft, tut::kSwipeLeft, tut::kWaitToSwipeRight},
      {"left", &DataControl::wentLeft, tut::kWaitToSwipeLeft, tut::kWaitToSwipeLeft},
      {"left", &DataControl::wentLeft, tut::kSwipeRight, tut::kSwipeRight},
      {"right", &DataControl::wentRight, tut::kSwipeRight, tut::kRunToHole},
      {"right", &DataControl::wentRight, tut::kSwipeLeft, tut::kSwipeLeft},
      {"jump", &DataControl::jumped, tut::kTap, tut::kAfterJump},
      {"jump", &DataControl::jumped, tut::kRunToHole, tut::kRunToHole},
      {"pill", &DataControl::powerpillCollected, tut::kPlay, tut::kPowerPill},
      {"pill", &DataControl::powerpillCollected, tut::kAfterJump, tut::kAfterJump},
  };
  auto& d = dataControl();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " in stage " + std::to_string(c.from));
    d.tutorialStage = c.from;
    // A value other than 0 shows whether the event restarted the timer.
    d.timeTaken = 5;
    (d.*c.call)();
    EXPECT_EQ(d.tutorialStage, c.to);
    // A move to a waiting stage starts its timer afresh (the pill's stage
    // counts from stage 4's held 0).
    const bool moved = c.to != c.from && c.to != tut::kPowerPill;
    EXPECT_EQ(d.timeTaken, moved ? 0 : 5);
  }
}

TEST_F(Store, TheStoredStageIsWhereTheNextRunStarts) {
  struct Case {
    Json stored;
    int loaded;
  };
  auto& d = dataControl();
  // Stored numbers are the saved form of a stage: 4 loads as kPlay, 22 as kTap2 and 6 as kDone. An
  // unknown number or text starts the tutorial from its first stage.
  for (const Case& c : {Case{4, tut::kPlay}, Case{22, tut::kTap2}, Case{6, tut::kDone},
                        Case{7, tut::kWaitToSwipeLeft}, Case{"six", tut::kWaitToSwipeLeft}}) {
    localStorage().write("tutorialStage", c.stored);
    d.resetDataControl({});
    EXPECT_EQ(d.tutorialStage, c.loaded) << c.stored.dump();
    EXPECT_EQ(stored("tutorialStage"), c.stored) << "the reset writes no stage";
  }
}

// --- achievement flags -------------------------------------------------------------------

TEST_F(Store, AchievementFlagsAreWrittenOnceAndKeepTheUnclaimedMark) {
  auto& d = dataControl();
  EXPECT_FALSE(d.isAchievementUnlocked("unboxed"));
  d.unlockAchievement("unboxed");
  EXPECT_TRUE(d.isAchievementUnlocked("unboxed"));
  EXPECT_EQ(stored("Achievement_unboxed_unlocked"), Json(true));
  // Besides the flag for its own id, an unlock raises one mark shared by all ids, which says that
  // something waits to be claimed.
  EXPECT_EQ(stored("Achievement_unclaimed"), Json(true));

  d.claimAchievement("unboxed");
  EXPECT_TRUE(d.isAchievementClaimed("unboxed"));
  EXPECT_EQ(stored("Achievement_unboxed_claimed"), Json(true));
  // Claiming lowers the shared mark again.
  EXPECT_EQ(stored("Achievement_unclaimed"), Json(false));

  // Once per program run and id: a second unlock writes nothing.
  localStorage().deleteKey("Achievement_unboxed_unlocked");
  d.unlockAchievement("unboxed");
  // The deleted key stays away, which shows that the second unlock was stopped by memory before it
  // reached storage.
  EXPECT_FALSE(stored("Achievement_unboxed_unlocked").has_value());
  EXPECT_TRUE(d.isAchievementUnlocked("unboxed")) << "remembered";
  // A claim recorded in memory is not written again.
  localStorage().deleteKey("Achievement_unboxed_claimed");
  d.claimAchievement("unboxed");
  EXPECT_FALSE(stored("Achievement_unboxed_claimed").has_value());

  // Unlocking an id that is already claimed leaves the unclaimed mark.
  localStorage().write("Achievement_robobank_claimed", true);
  d.unlockAchievement("robobank");
  EXPECT_EQ(stored("Achievement_unclaimed"), Json(false));
}

}  // namespace
