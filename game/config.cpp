#include "config.h"

#include <algorithm>

namespace game::config {

ContentSettings load(const engine::Settings& settings) {
  ContentSettings content;
  content.androidSenderNumber = settings.getOr(kPushSenderSetting, "");
  return content;
}

double zoomEvenScale(const ContentSettings& content, int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return 1;
  return std::max(static_cast<double>(pixelWidth) / content.width,
                  static_cast<double>(pixelHeight) / content.height);
}

std::string_view imageSuffixForScale(const ContentSettings& content, double pixelsPerUnit) {
  std::string_view chosen;
  double best = -1;
  for (const auto& variant : content.imageSuffix) {
    if (pixelsPerUnit >= variant.minScale && variant.minScale > best) {
      chosen = variant.suffix;
      best = variant.minScale;
    }
  }
  return chosen;
}

AnalyticsKeys analyticsKeysFor(const engine::Settings& settings, std::string_view platformName) {
  const bool android = platformName == "Android";
  return {settings.getOr(android ? kAnalyticsAndroidGameKey : kAnalyticsOtherGameKey, ""),
          settings.getOr(android ? kAnalyticsAndroidSecretKey : kAnalyticsOtherSecretKey, "")};
}

}  // namespace game::config
