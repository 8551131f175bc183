// pushController: the push-message side of the game. Turns an incoming push
// message into a pending notification for the doctor's message panel, keeps
// the device's push token and registers the device with the backend.
//
// Creating it is "loading the module": it registers `notificationListener`
// as the platform's listener for notification events and, when the player
// has agreed to push messages (`pushApproved` stored as true), asks the
// platform to register again, as a phone does by itself at launch. It writes
// nothing: a message the player has not read yet stays pending.
//
// Seam: the backend client is not part of this file. Until a sender is
// installed with `setRegistrationSender`, `tryRegister` stops after finding
// the stored token; the backend client plugs in there. Likewise the
// platform's push registration is a hook (`setPushRegistrationRequest`):
// the desktop has no push service, so by default the request is only noted.
//
// Depends on engine/device (local notifications, device info),
// game/scripts/localStorage. Main thread only; the notification service and
// device info must outlive the controller.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/json.h"
#include "engine/base/lifetime.h"
#include "engine/device/device_info.h"
#include "engine/device/notifications.h"

namespace game {

class PushController {
 public:
  // Builds and sends the device registration for this platform ("Android",
  // "iPhone OS", ...). Installed by the backend client.
  using RegistrationSender = std::function<void(const std::string& platformName)>;
  // Asks the platform to register for remote notifications.
  using PushRegistrationRequest = std::function<void()>;

  PushController(engine::device::LocalNotifications& notifications,
                 engine::device::DeviceInfo& device,
                 PushRegistrationRequest pushRegistration = {});
  PushController(const PushController&) = delete;
  PushController& operator=(const PushController&) = delete;

  // "remote": stores {title, message, effect <- fx} of the event's custom
  // data under `pendingNotification` (absent fields stay absent; the
  // tutorial flag is left alone whatever the effect); badge to 0; cancels
  // every scheduled local notification. "remoteRegistration": stores the token
  // (custom field "token") under `deviceToken`, then tryRegister. "local"
  // and anything else: nothing.
  void notificationListener(const engine::device::NotificationEvent& event);

  // Returns at once unless a device token is stored; otherwise hands the
  // registration to the installed sender (none yet: nothing is sent).
  void tryRegister();

  // Asks the platform to register the device for push messages.
  void registerForPushNotifications();

  void setRegistrationSender(RegistrationSender sender) { sender_ = std::move(sender); }

 private:
  engine::device::LocalNotifications& notifications_;
  engine::device::DeviceInfo& device_;
  PushRegistrationRequest pushRegistration_;
  RegistrationSender sender_;
  engine::Lifetime lifetime_;
};

// The program's one push controller, installed by start-up with an
// engine::ServiceGuard. Asking before one is installed aborts, naming it.
PushController& pushController();

}  // namespace game
