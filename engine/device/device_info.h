// Device information and small platform services: platform name,
// environment, preferred language, the application badge. (Opening a link
// is url_opener.h.)
//
// On the desktop the platform name is the machine's own ("Linux"); tests
// and tools override it to try the other platforms' branches ("Android",
// "iPhone OS"). Main thread only.
#pragma once

#include <optional>
#include <string>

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

  int badgeNumber() const { return badge_; }
  void setBadgeNumber(int number) { badge_ = number < 0 ? 0 : number; }

 private:
  DeviceOverrides overrides_;
  int badge_ = 0;
};

}  // namespace engine::device
