// Local notifications: alerts scheduled a number of seconds ahead, with a
// badge number and custom data, delivered while the program runs as
// notification events of type "local".
//
// Nothing runs by itself: `update()` (once a frame, from the main loop)
// delivers every notification whose time has come on the given Clock, in
// the order they fall due. Scheduling or cancelling from inside the
// listener is allowed. Main thread only; the Clock must outlive this object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/json.h"

namespace engine::device {

struct LocalNotification {
  std::string alert;
  int badge = 0;
  std::string sound;
  Json custom = Json::object();
};

// Names one scheduled notification; a default handle names none.
struct NotificationHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(NotificationHandle, NotificationHandle) = default;
};

struct NotificationEvent {
  std::string type;  // "local" here; the push service delivers "remote" ones
  std::string alert;
  int badge = 0;
  std::string sound;
  Json custom = Json::object();
  NotificationHandle handle;
};

class LocalNotifications {
 public:
  using Listener = std::function<void(const NotificationEvent&)>;

  explicit LocalNotifications(const Clock& clock) : clock_(clock) {}

  // Fires `delaySeconds` from now (a negative or not-a-number delay: at
  // the next update).
  NotificationHandle schedule(double delaySeconds, LocalNotification notification);
  // False when the handle names nothing pending (fired, cancelled, never).
  bool cancel(NotificationHandle handle);
  void cancelAll();

  // One listener; an empty function removes it. Due notifications are
  // consumed by update() even while no listener is set.
  void setListener(Listener listener) { listener_ = std::move(listener); }

  void update();

  bool isPending(NotificationHandle handle) const;
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  struct Pending {
    double dueMs;
    LocalNotification notification;
  };

  const Clock& clock_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, Pending> pending_;
  Listener listener_;
};

}  // namespace engine::device
