// pushController: the push-message side of the game. Turns an incoming push
// message into a pending notification for the doctor's message panel, keeps
// the device's push token and registers the device with the backend.
//
// Creating it is "loading the module": it registers `notificationListener`
// as the platform's listener for notification events, local and remote
// and, when the player has agreed to push messages (`pushApproved` stored
// as true), asks the platform to register again, as a phone does by itself
// at launch. It writes nothing: a message the player has not read yet stays
// pending.
//
// The platform's push service is engine/device/push_service.h: on the
// desktop a stand-in that answers no registration and delivers a message
// only when one is handed to it (tests). The backend client sends the
// device registrations through the sender start-up installs
// (`setRegistrationSender`); until one is installed `tryRegister` stops
// after finding the stored token. Only "Android" and "iPhone OS" register
// (the sender decides); elsewhere a token is stored and nothing is sent.
//
// Depends on engine/device (local notifications, push service, device
// info), game/scripts/localStorage. Main thread only; the platform services
// must outlive the controller.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/base/lifetime.h"
#include "engine/device/device_info.h"
#include "engine/device/notifications.h"
#include "engine/device/push_service.h"

namespace game {

// The message waiting to be shown, stored as one record under
// `pendingNotification` ({title, message, effect}, fields as the push
// message brought them; a later message replaces an earlier one).
struct PendingNotification {
  // What closing the doctor's message panel does; any other value, or
  // none, is a plain message.
  static constexpr int kEffectClaimNuts = 2;
  static constexpr int kEffectToForge = 3;

  std::optional<std::string> title;
  std::optional<std::string> message;
  std::optional<int> effect;

  // The stored value read as outside input: nothing unless it is a record.
  // `title` and `message` count only as texts; `effect` as a whole number
  // or a text holding one (" 2", "3"); anything else is absent.
  static std::optional<PendingNotification> fromStored(const engine::Json& stored);
};

class PushController {
 public:
  // Builds and sends the device registration for this platform ("Android",
  // "iPhone OS", ...). Installed by the backend client.
  using RegistrationSender = std::function<void(const std::string& platformName)>;

  PushController(engine::device::LocalNotifications& notifications,
                 engine::device::PushService& push, engine::device::DeviceInfo& device);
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

  // Asks the platform to register the device for push messages; the token
  // comes later as a "remoteRegistration" event (never, on the desktop).
  void registerForPushNotifications();

  void setRegistrationSender(RegistrationSender sender) { sender_ = std::move(sender); }

 private:
  engine::device::LocalNotifications& notifications_;
  engine::device::PushService& push_;
  engine::device::DeviceInfo& device_;
  RegistrationSender sender_;
  engine::Lifetime lifetime_;
};

// The program's one push controller, installed by start-up with an
// engine::ServiceGuard. Asking before one is installed aborts, naming it.
PushController& pushController();

}  // namespace game
