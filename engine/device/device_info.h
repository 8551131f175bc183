// Device information and small platform services: platform name,
// environment, preferred language, opening a URL, the application badge.
//
// On the desktop the platform name is the machine's own ("Linux"); tests
// and tools override it to try the other platforms' branches ("Android",
// "iPhone OS"). Opening a URL is a stand-in: the URL is recorded and the
// fact logged (without its query, which may carry ids); nothing is launched.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::device {

struct DeviceOverrides {
  std::optional<std::string> platformName;
  std::optional<std::string> environment;
  std::optional<std::string> language;
};

class DeviceInfo {
 public:
  explicit DeviceInfo(DeviceOverrides overrides = {}) : overrides_(std::move(overrides)) {}

  // "Linux" on this machine (SDL's platform name), unless overridden.
  std::string platformName() const;
  // "device": a real machine, not a simulator.
  std::string environment() const;
  // Two-letter code of the first preferred language ("en" when none is known).
  std::string language() const;

  // Accepts http and https URLs only; false for anything else.
  bool openURL(std::string_view url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

  int badgeNumber() const { return badge_; }
  void setBadgeNumber(int number) { badge_ = number < 0 ? 0 : number; }

 private:
  DeviceOverrides overrides_;
  std::vector<std::string> openedURLs_;
  int badge_ = 0;
};

}  // namespace engine::device
