// Advertising clients: an interstitial and rewarded-video ad service, and a
// banner and interstitial ad network.
//
// Both are outside services on a phone; here they are interfaces with one
// desktop client each. The desktop has no advertising: its clients never
// have an ad cached or loaded, so nothing is ever shown and no event is
// ever reported. Tests drive the callers through fakes of their own that
// cache, show, reward and close.
//
// Credentials (the ad service's app signature, the ad unit and app ids) are
// installation settings handed in by the caller; no client logs them.
//
// Main thread only. Events are delivered on the main thread, never from
// inside the call that caused them.
#pragma once

#include <functional>
#include <string>

namespace engine::device {

// An event of the ad service.
struct AdServiceEvent {
  std::string type;      // "interstitial" or "rewardedVideo"
  std::string response;  // "cached", "failed", "shown", "reward", "closed", "clicked"
  std::string location;  // the location the ad belongs to
};

// The interstitial and rewarded-video ad service. Ads are cached and shown
// at named locations; what it shows and how long it keeps an ad cached is
// its own affair.
class AdService {
 public:
  using Listener = std::function<void(const AdServiceEvent&)>;
  virtual ~AdService() = default;

  // Starts the client; its events go to `listener` from now on.
  virtual void init(const std::string& appId, const std::string& appSignature,
                    Listener listener) = 0;
  // Starts a new session with the same credentials (after a resume).
  virtual void startSession(const std::string& appId, const std::string& appSignature) = 0;

  virtual void cacheInterstitial(const std::string& location) = 0;
  virtual bool hasCachedInterstitial(const std::string& location) const = 0;
  virtual void showInterstitial(const std::string& location) = 0;

  virtual void cacheRewardedVideo(const std::string& location) = 0;
  virtual bool hasCachedRewardedVideo(const std::string& location) const = 0;
  virtual void showRewardedVideo(const std::string& location) = 0;
};

// An event of the ad network.
struct AdNetworkEvent {
  std::string phase;  // "loaded", "shown", "closed", "failed", ...
  bool isError = false;
  std::string response;
};

// The banner and interstitial ad network.
class AdNetwork {
 public:
  using Listener = std::function<void(const AdNetworkEvent&)>;
  virtual ~AdNetwork() = default;

  virtual void init(const std::string& adUnitId, Listener listener) = 0;
  virtual void loadInterstitial() = 0;
  virtual bool isInterstitialLoaded() const = 0;
  virtual void showInterstitial() = 0;
};

// The desktop's ad service: nothing is ever cached, so nothing shows.
class DesktopAdService final : public AdService {
 public:
  void init(const std::string& appId, const std::string& appSignature, Listener listener) override;
  void startSession(const std::string&, const std::string&) override {}
  void cacheInterstitial(const std::string&) override {}
  bool hasCachedInterstitial(const std::string&) const override { return false; }
  void showInterstitial(const std::string&) override {}
  void cacheRewardedVideo(const std::string&) override {}
  bool hasCachedRewardedVideo(const std::string&) const override { return false; }
  void showRewardedVideo(const std::string&) override {}
};

// The desktop's ad network: no interstitial is ever loaded.
class DesktopAdNetwork final : public AdNetwork {
 public:
  void init(const std::string& adUnitId, Listener listener) override;
  void loadInterstitial() override {}
  bool isInterstitialLoaded() const override { return false; }
  void showInterstitial() override {}
};

}  // namespace engine::device
