/*
 * Supplies the engine's fixed content settings and maps stored installation settings to push and
 * analytics values.
 */
#include "config.h"

namespace game::config {

const engine::ContentSettings& content() {
  static const engine::ContentSettings settings{
      .width = 768,
      .height = 1382,
      .scale = engine::ScaleMode::ZoomEven,
      .fps = 30,
      .imageVariants = {{"", 0.1f}, {"@4x", 1.5f}},
  };
  return settings;
}

ContentSettings load(const engine::Settings& settings) {
  // Its engine member already holds a copy of content(), so only the sender number is read here.
  ContentSettings content;
  content.androidSenderNumber = settings.getOr(kPushSenderSetting, "");
  return content;
}

AnalyticsKeys analyticsKeysFor(const engine::Settings& settings, std::string_view platformName) {
  // The match is exact, so "android" gets the other pair.
  const bool android = platformName == "Android";
  return {settings.getOr(android ? kAnalyticsAndroidGameKey : kAnalyticsOtherGameKey, ""),
          settings.getOr(android ? kAnalyticsAndroidSecretKey : kAnalyticsOtherSecretKey, "")};
}

}  // namespace game::config
