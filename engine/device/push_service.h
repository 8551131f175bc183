// Push service: the platform's side of remote (push) notifications - the
// registration of the device for push messages, the device token it hands
// back, and the messages that reach the device.
//
// The desktop has no push service. This stand-in keeps the shape a phone's
// has for the game and nothing more: a registration request is counted and
// answered by nothing (no device token ever comes by itself), and a remote
// message or a token arrives only when someone hands it over with `deliver`
// (tests and tools), to reach the listener at the next update(), as the
// platform delivers its events between frames. It never makes up a message.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/device/notifications.h"

namespace engine::device {

class PushService {
 public:
  using Listener = std::function<void(const NotificationEvent&)>;

  static constexpr const char* kRemote = "remote";
  static constexpr const char* kRemoteRegistration = "remoteRegistration";

  // One listener; an empty function removes it. Deliveries that come due
  // while no listener is set are dropped.
  void setListener(Listener listener) { listener_ = std::move(listener); }

  // Asks the platform to register the device for push messages. Here only
  // counted: no token comes back.
  void registerForRemoteNotifications() { ++registrationRequests_; }
  int registrationRequests() const { return registrationRequests_; }

  // Hands the platform an event to deliver: a push message ("remote") or a
  // device token ("remoteRegistration"). Any other type is no push event
  // and is refused (false).
  bool deliver(NotificationEvent event);

  // Passes every delivered event to the listener, in the order delivered.
  // A listener may deliver again; that event waits for the next update.
  void update();

  std::size_t pendingCount() const { return pending_.size(); }

 private:
  Listener listener_;
  std::vector<NotificationEvent> pending_;
  int registrationRequests_ = 0;
};

}  // namespace engine::device
