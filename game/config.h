// config: the content settings the engine is set up with before start-up
// runs (logical canvas, scaling, frame rate, image variants, notification
// settings), and the per-platform service settings start-up picks from.
//
// Service numbers and keys are installation settings (engine::Settings),
// never part of the source; none of them is logged.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/base/settings.h"

namespace game::config {

// An image file variant: `suffix` is inserted before the file extension and
// used from `minScale` device pixels per canvas unit up.
struct ImageVariant {
  std::string_view suffix;
  double minScale;
};

struct ContentSettings {
  int width = 768;   // canvas units
  int height = 1382;
  // One factor scales the canvas to cover the whole screen; what overflows
  // is cut equally at both ends, the canvas staying centred.
  std::string_view scale = "zoomEven";
  int fps = 30;
  std::array<ImageVariant, 2> imageSuffix = {{{"", 0.1}, {"@4x", 1.5}}};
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

// Device pixels per canvas unit under "zoomEven" on a screen of this size
// (the larger of the two axis ratios, so the canvas covers the screen).
// A size that is not positive gives 1.
double zoomEvenScale(const ContentSettings& content, int pixelWidth, int pixelHeight);

// The suffix of the largest variant whose minimum the scale reaches; ""
// below every minimum.
std::string_view imageSuffixForScale(const ContentSettings& content, double pixelsPerUnit);

// The analytics key pair: one pair on "Android", the other on every other
// platform. Missing settings give empty keys.
struct AnalyticsKeys {
  std::string gameKey;
  std::string secretKey;
};
AnalyticsKeys analyticsKeysFor(const engine::Settings& settings, std::string_view platformName);

}  // namespace game::config
