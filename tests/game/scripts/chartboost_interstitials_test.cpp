// The advertising module over fake clients: loading (the platform's
// credentials, never logged), the interstitial with its fallback and its one
// event, the rewarded video's callback once with the right flag, the session
// restart at each resume, and the calls the level map makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/device/ads.h"
#include "engine/scene/runtime.h"
#include "scripts/chartboost_interstitials.h"
#include "support/fake_platform.h"
#include "support/scene_fixture.h"

namespace {

using game::chartboost_interstitials;

// The fixture owns the fakes and the runtime so that they can be taken down in a fixed order
// around the module, which lives outside it. A test may call setPlatform again at any point to
// start over with an unloaded module and new call records.
class Advertising : public runtest::StoreFixture {
 protected:
  // The runtime is made before the platform because setPlatform passes it to install. Linux is the
  // default, so a test that names no platform runs with the ads.other settings.
  void SetUp() override {
    StoreFixture::SetUp();
    runtime_ = engine::Runtime::headless(clock_, game::config::content());
    setPlatform("Linux");
  }
  // Undoes SetUp backwards: the module goes while the clients and the runtime still exist, then
  // the platform, then the runtime it was installed with, and the base class last.
  void TearDown() override {
    game::resetChartboostInterstitials();
    platform_.reset();
    runtime_.reset();
    StoreFixture::TearDown();
  }
  // A new platform with the settings of both platforms, the module not yet
  // loaded.
  void setPlatform(const std::string& name) {
    // Must come before the assignment below, which destroys the previous Platform. It also makes
    // the next call of chartboost_interstitials() load anew from the new settings.
    game::resetChartboostInterstitials();
    platform_ = std::make_unique<fakes::Platform>(name);
    engine::Settings& s = platform_->settings;
    // Both groups are present on each platform and share no value, so a wrong credential in a test
    // shows at once that the wrong group was read.
    s.set("ads.android.adUnitId", "net/0000000000000001/1111111111");
    s.set("ads.android.appId", "aaaaaaaaaaaaaaaaaaaaaaaa");
    s.set("ads.android.appSignature", "a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1");
    s.set("ads.other.adUnitId", "net/0000000000000001/2222222222");
    s.set("ads.other.appId", "bbbbbbbbbbbbbbbbbbbbbbbb");
    s.set("ads.other.appSignature", "b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2");
    platform_->install(runtime_.get());
  }
  fakes::FakeAdService& service() { return platform_->adService; }
  fakes::FakeAdNetwork& network() { return platform_->adNetwork; }
  // Design events come back as text in the form "name=value", for example
  // "ShowAdCalled:Chartboost=1".
  std::vector<std::string> events() const { return platform_->designEvents(); }
  // Injects the resume and then steps the runtime once, so that the event has been handled when
  // this returns and a test can check its effects straight away.
  void resume() {
    runtime_->input().injectSystemEvent("applicationResume");
    runtime_->step();
  }

  // Members are destroyed in reverse order, so the clock outlives the runtime that was built with
  // it.
  engine::ManualClock clock_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<fakes::Platform> platform_;
};

// Pins the choice of credentials on three platform names: "Android" takes the ads.android group,
// while "iPhone OS" and "Linux" both take ads.other.
TEST_F(Advertising, LoadingStartsBothClientsWithThePlatformsCredentialsAndLogsNone) {
  struct Case {
    const char* platform;
    const char* unit;
    const char* appId;
    const char* signature;
  } cases[] = {
      {"Android", "net/0000000000000001/1111111111", "aaaaaaaaaaaaaaaaaaaaaaaa",
       "a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1"},
      {"iPhone OS", "net/0000000000000001/2222222222", "bbbbbbbbbbbbbbbbbbbbbbbb",
       "b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2"},
      {"Linux", "net/0000000000000001/2222222222", "bbbbbbbbbbbbbbbbbbbbbbbb",
       "b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    setPlatform(c.platform);
    // Starts before the first call of the module, so that lines written during loading are
    // captured too.
    engine::log::Capture log;
    chartboost_interstitials();
    chartboost_interstitials();  // loaded once
    // The comparison is exact: a second load by the repeated call would leave two "init" entries
    // and fail here and at the service below.
    EXPECT_EQ(network().calls, (std::vector<std::string>{"init"}));
    EXPECT_EQ(network().adUnitId, c.unit);
    EXPECT_EQ(service().calls, (std::vector<std::string>{"init"}));
    EXPECT_EQ(service().appId, c.appId);
    EXPECT_EQ(service().appSignature, c.signature);
    EXPECT_FALSE(chartboost_interstitials().videoPending());

    // A failure, a shown ad and a resume give the module further occasions to log before the
    // captured lines are searched.
    network().emit("failed", true, "no fill");
    network().emit("shown", false);
    resume();
    for (const std::string& line : log.lines()) {
      // The search is for a substring, so a credential inside a longer message is found as well.
      for (const char* secret : {c.unit, c.appId, c.signature}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
      }
    }
  }
}

// The service comes first: with "Level Complete" cached there, the network stays untouched
// although it has an ad loaded. The event belongs to the service's show; a show by the network
// sends none, and with neither ready showAd makes no call at all.
TEST_F(Advertising, ShowAdPrefersTheServiceWithOneEventThenTheNetworkThenNothing) {
  struct Case {
    const char* what;
    bool serviceCached;
    bool otherLocationOnly;  // cached, but only at the video's location
    bool networkLoaded;
    std::vector<std::string> serviceCalls;
    std::vector<std::string> networkCalls;
    std::vector<std::string> events;
  } cases[] = {
      {"service cached", true, false, true, {"showInterstitial:Level Complete"}, {}, {"ShowAdCalled:Chartboost=1"}},
      {"network loaded", false, false, true, {}, {"showInterstitial"}, {}},
      {"neither", false, false, false, {}, {}, {}},
      {"only a video cached", false, true, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setPlatform("Linux");
    chartboost_interstitials();
    // Drops the "init" entries of loading, so that the lists hold just what showAd causes.
    service().calls.clear();
    network().calls.clear();
    if (c.serviceCached) service().interstitials.insert("Level Complete");
    // An ad cached at "Revive" must not satisfy showAd, which looks at "Level Complete".
    if (c.otherLocationOnly) service().interstitials.insert("Revive");
    network().loaded = c.networkLoaded;

    chartboost_interstitials().showAd();
    EXPECT_EQ(service().calls, c.serviceCalls);
    EXPECT_EQ(network().calls, c.networkCalls) << "the network is never asked to load one";
    EXPECT_EQ(events(), c.events);
  }
}

// Follows the fake's cache through one cycle: a request fills it, a show empties it, and then a
// new request is due.
TEST_F(Advertising, TheMapsCallsCacheOnceThenShowTheCachedInterstitial) {
  // The level map: cacheAd when it is built, showAd when its count is due.
  chartboost_interstitials().cacheAd();
  chartboost_interstitials().cacheAd();  // one is cached now: not asked again
  EXPECT_EQ(service().calls, (std::vector<std::string>{"init", "cacheInterstitial:Level Complete"}));
  chartboost_interstitials().showAd();
  EXPECT_EQ(events(), (std::vector<std::string>{"ShowAdCalled:Chartboost=1"}));
  chartboost_interstitials().showAd();  // shown: nothing is cached any more
  // The count stays at one, because a show that finds nothing cached records no event.
  EXPECT_EQ(events().size(), 1u);
  chartboost_interstitials().cacheAd();
  // Had the module still believed the shown ad to be cached, the last entry would be the earlier
  // "showInterstitial" instead.
  EXPECT_EQ(service().calls.back(), "cacheInterstitial:Level Complete");

  // A service that cannot fill: nothing is cached, nothing shows, no event.
  setPlatform("Linux");
  // Set before the module is first called: the request is then recorded but leaves no ad behind.
  service().cachesOnRequest = false;
  chartboost_interstitials().cacheAd();
  chartboost_interstitials().showAd();
  EXPECT_EQ(service().calls, (std::vector<std::string>{"init", "cacheInterstitial:Level Complete"}));
  EXPECT_TRUE(events().empty());
}

// A script of what the service reports while videos are shown.
struct Step {
  // Show makes the test call showVideo. Event makes the fake service report the type and response
  // below, which stay empty for a Show.
  enum Kind { Show, Event } kind;
  const char* type = "";
  const char* response = "";
};
// These helpers let the case table read as a script. The latter two differ in the reported type
// alone, which the module has to tell apart.
Step show() { return {Step::Show}; }
Step video(const char* response) { return {Step::Event, "rewardedVideo", response}; }
Step interstitial(const char* response) { return {Step::Event, "interstitial", response}; }

// Each video gets a number when it is shown, and its callback writes that number with the flag, so
// the list tells who was called, how often and with what. The reward is noted first and delivered
// at the close: show, reward, close, show, close gives "1:true" and then "2:false", as the flag
// does not carry over.
TEST_F(Advertising, ARewardedVideosCallbackRunsOnceWhenItClosesWithTheRewardFlag) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> heard;  // "<video number>:<flag>"
  } cases[] = {
      {"closed without a reward", {show(), video("closed")}, {"1:false"}},
      {"rewarded, then closed", {show(), video("reward"), video("closed")}, {"1:true"}},
      {"the next video starts unrewarded",
       {show(), video("reward"), video("closed"), show(), video("closed")},
       {"1:true", "2:false"}},
      {"a second close tells no one", {show(), video("closed"), video("closed")}, {"1:false"}},
      {"a reward after the close is for no one", {show(), video("closed"), video("reward")}, {"1:false"}},
      {"interstitial events do not count",
       {show(), interstitial("reward"), interstitial("closed"), video("closed")},
       {"1:false"}},
      {"nothing waits before a show", {video("reward"), video("closed"), show(), video("closed")}, {"1:false"}},
      {"a second show replaces the first caller",
       {show(), show(), video("reward"), video("closed")},
       {"2:true"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setPlatform("Linux");
    std::vector<std::string> heard;
    int shown = 0;
    for (const Step& step : c.steps) {
      if (step.kind == Step::Show) {
        // Without a cached video the show would answer false at once instead of waiting for the
        // close.
        service().videos.insert("Revive");
        // A separate copy for each show. If the callbacks read the shared counter, a first caller
        // wrongly called after a second show would also report 2 and go unnoticed.
        const int number = ++shown;
        chartboost_interstitials().showVideo([&heard, number](bool rewarded) {
          heard.push_back(std::to_string(number) + (rewarded ? ":true" : ":false"));
        });
      } else {
        service().emit(step.type, step.response, "Revive");
      }
    }
    EXPECT_EQ(heard, c.heard);
    // Each script has a close after its last show, so no callback may be left waiting.
    EXPECT_FALSE(chartboost_interstitials().videoPending());
    // One event for each show, whether or not its callback was heard: two shows in a row expect
    // two events but a single callback.
    const std::vector<std::string> sent(static_cast<std::size_t>(shown), "ShowVideoCalled:Chartboost=1");
    EXPECT_EQ(events(), sent);
  }
}

// The answer comes within the call itself: heard is checked right after it, with no report from
// the service in between.
TEST_F(Advertising, WithoutACachedVideoTheCallbackHearsFalseAtOnceAndNothingIsSent) {
  std::vector<bool> heard;
  chartboost_interstitials().showVideo([&heard](bool rewarded) { heard.push_back(rewarded); });
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_FALSE(chartboost_interstitials().videoPending());
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(service().calls, (std::vector<std::string>{"init"})) << "no show";

  chartboost_interstitials().showVideo(nullptr);  // no callback: nothing to tell
  // The earlier callback is not told again. An empty std::function would throw
  // std::bad_function_call if it were invoked.
  EXPECT_EQ(heard.size(), 1u);
}

// The first callback shows another video from inside its own call. The module has to let go of the
// old callback and its reward before making that call; clearing them afterwards would wipe out the
// second callback.
TEST_F(Advertising, ACallbackThatShowsTheNextVideoKeepsIt) {
  std::vector<std::string> heard;
  std::function<void(bool)> second = [&heard](bool r) { heard.push_back(r ? "2:true" : "2:false"); };
  service().videos.insert("Revive");
  chartboost_interstitials().showVideo([&heard, second, this](bool r) {
    heard.push_back(r ? "1:true" : "1:false");
    // The nested show needs a cached video too, or it would answer false at once and leave nothing
    // pending.
    service().videos.insert("Revive");
    chartboost_interstitials().showVideo(second);
  });
  service().emit("rewardedVideo", "reward", "Revive");
  // Runs the first callback and, within it, the second showVideo.
  service().emit("rewardedVideo", "closed", "Revive");
  EXPECT_TRUE(chartboost_interstitials().videoPending()) << "the second video waits";
  // No reward was reported since the second show, so this close gives false although the first
  // video was rewarded.
  service().emit("rewardedVideo", "closed", "Revive");
  EXPECT_EQ(heard, (std::vector<std::string>{"1:true", "2:false"}));
}

// The fake fills its cache on request, so the second cacheVideo finds the video there and sends
// nothing. Asking whether one is cached leaves no entry in the calls.
TEST_F(Advertising, CacheVideoAndIsVideoCachedAskAtTheVideosLocation) {
  EXPECT_FALSE(chartboost_interstitials().isVideoCached());
  chartboost_interstitials().cacheVideo();
  EXPECT_TRUE(chartboost_interstitials().isVideoCached());
  chartboost_interstitials().cacheVideo();
  EXPECT_EQ(service().calls, (std::vector<std::string>{"init", "cacheRewardedVideo:Revive"}));
}

// Each session start is recorded as "appId|signature". Loading adds no such entry, since the count
// is 1 after the first resume.
TEST_F(Advertising, EveryResumeRestartsTheSessionWithTheSameCredentials) {
  // Loads the module, which has to exist before it can react to a resume.
  chartboost_interstitials();
  for (int i = 1; i <= 3; ++i) {
    resume();
    EXPECT_EQ(service().sessionCredentials.size(), static_cast<std::size_t>(i));
  }
  runtime_->input().injectSystemEvent("applicationSuspend");
  runtime_->step();
  EXPECT_EQ(service().sessionCredentials.size(), 3u) << "only resumes";
  for (const std::string& credentials : service().sessionCredentials) {
    EXPECT_EQ(credentials, "bbbbbbbbbbbbbbbbbbbbbbbb|b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2");
  }

  // A module that is gone restarts nothing, and its video listener tells
  // nobody.
  bool told = false;
  service().videos.insert("Revive");
  chartboost_interstitials().showVideo([&told](bool) { told = true; });
  // A copy taken before the reset plays a report that arrives late. Calling it afterwards must
  // reach neither the destroyed module nor the waiting callback.
  const engine::device::AdService::Listener old = service().listener;
  game::resetChartboostInterstitials();
  resume();
  EXPECT_EQ(service().sessionCredentials.size(), 3u);
  old({"rewardedVideo", "closed", "Revive"});
  EXPECT_FALSE(told);
}

TEST_F(Advertising, TheDesktopClientsShowNothingAndAnswerFalseAtOnce) {
  // Declared before the guards, so that the guards are destroyed first, while the clients they
  // were given still exist.
  engine::device::DesktopAdService desktopService;
  engine::device::DesktopAdNetwork desktopNetwork;
  // Makes the next call load the module against the desktop clients that are put in place below.
  game::resetChartboostInterstitials();
  engine::ServiceGuard<engine::device::AdService> serviceGuard(desktopService);
  engine::ServiceGuard<engine::device::AdNetwork> networkGuard(desktopNetwork);

  chartboost_interstitials().cacheAd();
  chartboost_interstitials().showAd();
  std::vector<bool> heard;
  chartboost_interstitials().showVideo([&heard](bool rewarded) { heard.push_back(rewarded); });
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_TRUE(events().empty());
}

}  // namespace
