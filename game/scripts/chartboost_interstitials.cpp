#include "scripts/chartboost_interstitials.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/base/service.h"
#include "engine/base/settings.h"
#include "engine/device/ads.h"
#include "engine/device/analytics.h"
#include "engine/device/device_info.h"
#include "engine/scene/events.h"
#include "engine/scene/input.h"
#include "engine/scene/runtime.h"

namespace game {

namespace {

constexpr const char* kResumeEvent = "applicationResume";
constexpr const char* kAndroid = "Android";
constexpr const char* kRewardedVideoType = "rewardedVideo";
constexpr const char* kRewardResponse = "reward";
constexpr const char* kClosedResponse = "closed";

std::unique_ptr<ChartboostInterstitials>& moduleSlot() {
  static std::unique_ptr<ChartboostInterstitials> module;
  return module;
}

void sendEvent(const char* id) {
  engine::Service<engine::device::Analytics>::get().designEvent(id, 1);
}

std::string platformName() { return engine::Service<engine::device::DeviceInfo>::get().platformName(); }

engine::device::AdService& adService() { return engine::Service<engine::device::AdService>::get(); }
engine::device::AdNetwork& adNetwork() { return engine::Service<engine::device::AdNetwork>::get(); }

// The ad network's events are only heard of: nothing follows from them.
void logNetworkEvent(const engine::device::AdNetworkEvent& event) {
  if (event.isError) {
    engine::log::printParts("ads: the ad network reports an error (", event.phase, "): ", event.response);
  } else if (event.phase == "shown" || event.phase == "closed") {
    engine::log::printParts("ads: the ad network's ad ", event.phase == "shown" ? "began" : "ended");
  } else {
    engine::log::printParts("ads: the ad network reports ", event.phase);
  }
}

}  // namespace

AdSettings adSettingsFor(const engine::Settings& settings, std::string_view platformName) {
  const std::string prefix = platformName == kAndroid ? kAdsAndroidPrefix : kAdsOtherPrefix;
  return {settings.getOr(prefix + kAdUnitIdSetting, ""), settings.getOr(prefix + kAdAppIdSetting, ""),
          settings.getOr(prefix + kAdAppSignatureSetting, "")};
}

ChartboostInterstitials::ChartboostInterstitials()
    : settings_(adSettingsFor(engine::Service<engine::Settings>::get(), platformName())) {
  // 1.
  adNetwork().init(settings_.adUnitId, logNetworkEvent);

  // 2. (video_ starts idle.)

  // 3. Only a rewarded video's reward and close count, and only while a
  // callback waits. The callback and the flag are taken out before the
  // callback runs, so one that shows the next video keeps it.
  {
    std::weak_ptr<Video> weak = video_;
    adService().init(settings_.appId, settings_.appSignature,
                  [weak](const engine::device::AdServiceEvent& event) {
                    std::shared_ptr<Video> video = weak.lock();
                    if (!video || event.type != kRewardedVideoType || !video->pending) return;
                    if (event.response == kRewardResponse) {
                      video->rewarded = true;
                    } else if (event.response == kClosedResponse) {
                      VideoCallback callback = std::exchange(video->pending, nullptr);
                      const bool rewarded = std::exchange(video->rewarded, false);
                      callback(rewarded);
                    }
                  });
  }

  // 4. Without a runtime (module tests) there is no resume to hear, by
  // design.
  if (engine::Runtime* runtime = engine::Service<engine::Runtime>::find()) {
    const AdSettings credentials = settings_;
    runtime->input().addSystemListener(
        [credentials](const engine::SystemEvent& event) {
          if (event.type != kResumeEvent) return;
          adService().startSession(credentials.appId, credentials.appSignature);
        },
        engine::Owner(lifetime_));
  }
}

void ChartboostInterstitials::cacheAd() {
  engine::device::AdService& service = adService();
  if (!service.hasCachedInterstitial(kInterstitialLocation)) service.cacheInterstitial(kInterstitialLocation);
}

void ChartboostInterstitials::showAd() {
  if (engine::device::AdService& service = adService(); service.hasCachedInterstitial(kInterstitialLocation)) {
    service.showInterstitial(kInterstitialLocation);
    sendEvent(kShowAdEvent);
    return;
  }
  // The network's interstitial is shown only when it has one of its own
  // accord: this module never asks it to load one.
  if (engine::device::AdNetwork& network = adNetwork(); network.isInterstitialLoaded()) network.showInterstitial();
}

void ChartboostInterstitials::showVideo(VideoCallback callback) {
  engine::device::AdService& service = adService();
  if (!service.hasCachedRewardedVideo(kRewardedVideoLocation)) {
    if (callback) callback(false);
    return;
  }
  // Kept before the show, so that a close however soon finds it; a new
  // video has not been rewarded yet.
  video_->pending = callback ? std::move(callback) : [](bool) {};
  video_->rewarded = false;
  service.showRewardedVideo(kRewardedVideoLocation);
  sendEvent(kShowVideoEvent);
}

void ChartboostInterstitials::cacheVideo() {
  engine::device::AdService& service = adService();
  if (!service.hasCachedRewardedVideo(kRewardedVideoLocation)) service.cacheRewardedVideo(kRewardedVideoLocation);
}

bool ChartboostInterstitials::isVideoCached() const {
  return adService().hasCachedRewardedVideo(kRewardedVideoLocation);
}

bool ChartboostInterstitials::videoPending() const { return static_cast<bool>(video_->pending); }

ChartboostInterstitials& chartboost_interstitials() {
  std::unique_ptr<ChartboostInterstitials>& slot = moduleSlot();
  if (!slot) slot = std::make_unique<ChartboostInterstitials>();
  return *slot;
}

void resetChartboostInterstitials() { moduleSlot().reset(); }

}  // namespace game
