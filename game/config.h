// config: the content settings the engine is set up with before start-up
// runs (logical canvas, scaling, frame rate, image variants, notification
// settings), and the per-platform service settings start-up picks from.
// The engine keeps none of these values itself: every runtime the program
// (or a test of the game) makes is given `content()`.
//
// Service numbers and keys are installation settings (engine::Settings),
// never part of the source; none of them is logged.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/base/settings.h"
#include "engine/render/display_metrics.h"

namespace game::config {

// The engine's content settings: the canvas 768 wide and 1382 high,
// "zoomEven" (one factor scales the canvas to cover the whole screen; what
// overflows is cut equally at both ends, the canvas staying centred), 30
// frames per second, the plain picture files from content scale 0.1 up and
// the "@4x" ones from 1.5 up.
const engine::ContentSettings& content();

struct ContentSettings {
  engine::ContentSettings engine = content();
  // Push sender number for Android (setting "push.androidSenderNumber").
  std::string androidSenderNumber;
  std::array<std::string_view, 3> iosNotificationTypes = {"badge", "sound", "alert"};
  bool engineUsageAnalytics = false;
};

// Setting names.
inline constexpr const char* kPushSenderSetting = "push.androidSenderNumber";
inline constexpr const char* kAnalyticsAndroidGameKey = "analytics.android.gameKey";
inline constexpr const char* kAnalyticsAndroidSecretKey = "analytics.android.secretKey";
inline constexpr const char* kAnalyticsOtherGameKey = "analytics.other.gameKey";
inline constexpr const char* kAnalyticsOtherSecretKey = "analytics.other.secretKey";

// The build name the analytics service is started with.
inline constexpr const char* kBuildName = "1.4";

ContentSettings load(const engine::Settings& settings);

// The analytics key pair: one pair on "Android", the other on every other
// platform. Missing settings give empty keys.
struct AnalyticsKeys {
  std::string gameKey;
  std::string secretKey;
};
AnalyticsKeys analyticsKeysFor(const engine::Settings& settings, std::string_view platformName);

}  // namespace game::config
