// chartboost_interstitials: the advertising module. Wraps the interstitial
// and rewarded-video ad service and the banner and interstitial ad network
// (engine/device/ads.h) behind five operations; the level map decides when
// an interstitial is prepared and shown, this module which client shows it.
//
// Loading it (the first chartboost_interstitials(), made by the boot splash)
// initialises the ad network with the platform's ad unit id and a listener
// that only logs, clears the rewarded-video state, initialises the ad
// service with the platform's app id and app signature, and listens for the
// application's resume, on which it restarts the ad service's session.
//
// Ad locations: interstitials are cached and shown at "Level Complete",
// rewarded videos at "Revive". A rewarded video's callback runs exactly once
// per shown video, when it closes: true when the reward came first.
//
// Settings (per platform: "Android", or every other one) are credentials:
// kept in memory for the session restarts, never logged. On the desktop the
// clients never have an ad, so showAd does nothing and showVideo answers
// false at once.
//
// The clients, the analytics client, the device info and the settings are
// program services (engine::Service), reached at each use and never kept;
// the runtime's input is optional (module tests have none). Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/handle.h"

namespace engine {
class Settings;
}

namespace game {

inline constexpr const char* kInterstitialLocation = "Level Complete";
inline constexpr const char* kRewardedVideoLocation = "Revive";
inline constexpr const char* kShowAdEvent = "ShowAdCalled:Chartboost";
inline constexpr const char* kShowVideoEvent = "ShowVideoCalled:Chartboost";

// Setting names: "ads.android.*" on "Android", "ads.other.*" elsewhere.
inline constexpr const char* kAdsAndroidPrefix = "ads.android.";
inline constexpr const char* kAdsOtherPrefix = "ads.other.";
inline constexpr const char* kAdUnitIdSetting = "adUnitId";
inline constexpr const char* kAdAppIdSetting = "appId";
inline constexpr const char* kAdAppSignatureSetting = "appSignature";

struct AdSettings {
  std::string adUnitId;      // the ad network's
  std::string appId;         // the ad service's
  std::string appSignature;  // the ad service's; a credential
};
// The settings of `platformName`; missing ones are empty.
AdSettings adSettingsFor(const engine::Settings& settings, std::string_view platformName);

class ChartboostInterstitials {
 public:
  using VideoCallback = std::function<void(bool rewarded)>;

  // Loads the module (see the top of this file).
  ChartboostInterstitials();
  ChartboostInterstitials(const ChartboostInterstitials&) = delete;
  ChartboostInterstitials& operator=(const ChartboostInterstitials&) = delete;

  // Asks the ad service to cache an interstitial at "Level Complete" unless
  // one is cached there.
  void cacheAd();
  // Shows the ad service's interstitial at "Level Complete" (and sends
  // "ShowAdCalled:Chartboost"), else the ad network's loaded one (no
  // event), else nothing.
  void showAd();
  // Shows the rewarded video cached at "Revive" (and sends
  // "ShowVideoCalled:Chartboost"), keeping `callback` until it closes;
  // without one calls `callback(false)` at once. A second call while a
  // video runs replaces the callback: the first caller is never told.
  void showVideo(VideoCallback callback);
  // Asks the ad service to cache a rewarded video at "Revive" unless one is.
  void cacheVideo();
  bool isVideoCached() const;

  bool videoPending() const;

 private:
  struct Video {
    VideoCallback pending;
    bool rewarded = false;
  };

  AdSettings settings_;
  // Shared with the ad service's listener, which may outlive the module.
  std::shared_ptr<Video> video_ = std::make_shared<Video>();
  engine::Lifetime lifetime_;  // the resume listener
};

// The program's module, loaded on first use.
ChartboostInterstitials& chartboost_interstitials();
// Forgets the module (tests, program end): the next use loads it anew.
void resetChartboostInterstitials();

}  // namespace game
