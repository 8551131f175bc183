#include "engine/device/push_service.h"

#include <utility>

namespace engine::device {

bool PushService::deliver(NotificationEvent event) {
  if (event.type != kRemote && event.type != kRemoteRegistration) return false;
  pending_.push_back(std::move(event));
  return true;
}

void PushService::update() {
  if (pending_.empty()) return;
  // Taken out first: what a listener delivers meanwhile waits its turn.
  std::vector<NotificationEvent> due = std::move(pending_);
  pending_.clear();
  for (const NotificationEvent& event : due) {
    // A copy: the listener may replace itself.
    Listener listener = listener_;
    if (listener) listener(event);
  }
}

}  // namespace engine::device
