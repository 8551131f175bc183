// The desktop's advertising clients: never an ad, whatever is asked, and
// nothing of the credentials in the log.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/device/ads.h"

namespace {

TEST(DesktopAds, NothingIsEverCachedLoadedOrReportedAndNoCredentialIsLogged) {
  // Capturing starts before either `init`, so anything logged while the credentials are handed
  // over is caught.
  engine::log::Capture log;
  int events = 0;
  engine::device::DesktopAdService service;
  // Both clients count into the same `events`, so one check at the end covers every callback of
  // either.
  service.init("app-id-4f2a", "signature-9c1e", [&events](const auto&) { ++events; });
  engine::device::DesktopAdNetwork network;
  network.init("unit-0042", [&events](const auto&) { ++events; });

  for (const char* location : {"Level Complete", "Revive", ""}) {
    service.cacheInterstitial(location);
    service.cacheRewardedVideo(location);
    // Asked right after a cache request, the answer is still no, and the empty location name is
    // treated like the others.
    EXPECT_FALSE(service.hasCachedInterstitial(location)) << location;
    EXPECT_FALSE(service.hasCachedRewardedVideo(location)) << location;
    service.showInterstitial(location);
    service.showRewardedVideo(location);
  }
  service.startSession("app-id-4f2a", "signature-9c1e");
  network.loadInterstitial();
  EXPECT_FALSE(network.isInterstitialLoaded());
  network.showInterstitial();

  EXPECT_EQ(events, 0);
  // Finding these messages proves that the capture works, which gives the search for credentials
  // below its meaning.
  EXPECT_TRUE(log.contains("no ad service on the desktop"));
  EXPECT_TRUE(log.contains("no ad network on the desktop"));
  for (const char* secret : {"app-id-4f2a", "signature-9c1e", "unit-0042"}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
}

}  // namespace
