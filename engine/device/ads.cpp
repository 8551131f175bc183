#include "engine/device/ads.h"

#include "engine/base/log.h"

namespace engine::device {

// The credentials are dropped unread: this client reaches no service.
void DesktopAdService::init(const std::string&, const std::string&, Listener) {
  log::print("ads: there is no ad service on the desktop; no ad is cached or shown");
}

void DesktopAdNetwork::init(const std::string&, Listener) {
  log::print("ads: there is no ad network on the desktop; no ad is loaded or shown");
}

}  // namespace engine::device
