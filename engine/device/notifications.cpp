#include "engine/device/notifications.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::device {

NotificationHandle LocalNotifications::schedule(double delaySeconds, LocalNotification notification) {
  if (!(delaySeconds > 0)) delaySeconds = 0;  // also catches NaN
  const NotificationHandle handle{nextId_++};
  pending_.emplace(handle.id, Pending{clock_.nowMs() + delaySeconds * 1000.0, std::move(notification)});
  return handle;
}

bool LocalNotifications::cancel(NotificationHandle handle) { return pending_.erase(handle.id) > 0; }

void LocalNotifications::cancelAll() { pending_.clear(); }

bool LocalNotifications::isPending(NotificationHandle handle) const {
  return pending_.count(handle.id) > 0;
}

void LocalNotifications::update() {
  const double now = clock_.nowMs();
  std::vector<std::pair<double, std::uint64_t>> due;
  for (const auto& [id, p] : pending_) {
    if (p.dueMs <= now) due.emplace_back(p.dueMs, id);
  }
  if (due.empty()) return;
  std::sort(due.begin(), due.end());

  // Take them out before anyone hears of them, so that a listener that
  // schedules or cancels works on a settled list.
  std::vector<NotificationEvent> events;
  events.reserve(due.size());
  for (const auto& [dueMs, id] : due) {
    auto it = pending_.find(id);
    LocalNotification& n = it->second.notification;
    events.push_back({"local", std::move(n.alert), n.badge, std::move(n.sound), std::move(n.custom),
                      NotificationHandle{id}});
    pending_.erase(it);
  }
  for (const auto& event : events) {
    const Listener listener = listener_;  // the listener may replace itself
    if (listener) listener(event);
  }
}

}  // namespace engine::device
