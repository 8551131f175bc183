/*
 * Turns platform notification events into records in local storage and, for a device token, into a
 * call to the installed registration sender. A remote message is stored as it came, and the types
 * of its fields are checked only when fromStored reads the record back. A token also passes
 * through storage: the listener writes it and tryRegister looks it up again, so the write has to
 * come first. The constructor connects the listener to both services before it may ask for a
 * registration, because the answer arrives as an event.
 */
#include "scripts/pushController.h"

#include <charconv>  // Required for: std::from_chars (an effect stored as text)
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/base/service.h"
#include "scripts/localStorage.h"

namespace game {
namespace {

constexpr const char* kRemote = engine::device::PushService::kRemote;
constexpr const char* kRemoteRegistration = engine::device::PushService::kRemoteRegistration;
// Where a "remoteRegistration" event carries the device token.
constexpr const char* kTokenField = "token";

}  // namespace

namespace {

// A value of another type counts as absent and is not converted, so a title stored as the number 5
// gives no title.
std::optional<std::string> textField(const engine::Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Accepts 3.0 as 3 and rejects 2.5, infinities and NaN.
std::optional<int> wholeNumber(double value) {
  if (!std::isfinite(value) || value != std::floor(value)) return std::nullopt;
  // The range is checked before the cast, because converting a double whose value does not fit in
  // an int is undefined behaviour.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<int> effectField(const engine::Json& record) {
  auto it = record.find("effect");
  if (it == record.end()) return std::nullopt;
  if (it->is_number()) return wholeNumber(it->get<double>());
  if (!it->is_string()) return std::nullopt;
  const std::string text = it->get<std::string>();
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  while (last > first && last[-1] == ' ') --last;
  double value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // The number has to fill the whole trimmed text: " 2" gives 2, while "2x" fails because parsing
  // stops before the x. An empty text fails through ec.
  if (ec != std::errc() || end != last) return std::nullopt;
  return wholeNumber(value);
}

}  // namespace

std::optional<PendingNotification> PendingNotification::fromStored(const engine::Json& stored) {
  if (!stored.is_object()) return std::nullopt;
  PendingNotification n;
  n.title = textField(stored, "title");
  n.message = textField(stored, "message");
  n.effect = effectField(stored);
  return n;
}

PushController::PushController(engine::device::LocalNotifications& notifications,
                               engine::device::PushService& push,
                               engine::device::DeviceInfo& device)
    : notifications_(notifications), push_(push), device_(device) {
  // The listener holds the controller only through its lifetime key, so a
  // notification after the controller is gone does nothing.
  PushController* self = this;
  const engine::LifetimeToken alive = lifetime_.token();
  auto listener = [self, alive](const engine::device::NotificationEvent& event) {
    if (!alive.expired()) self->notificationListener(event);
  };
  notifications_.setListener(listener);
  push_.setListener(listener);

  // Only a stored boolean true counts as consent; a missing value, a text or a number leads to no
  // request.
  const std::optional<engine::Json> approved = localStorage().read(LocalStorage::Keys::pushApproved);
  if (approved && approved->is_boolean() && approved->get<bool>()) registerForPushNotifications();
}

void PushController::notificationListener(const engine::device::NotificationEvent& event) {
  if (event.type == kRemote) {
    // Starting from an empty object means that a message without custom data still writes a record
    // and replaces the earlier one; fromStored then yields a notification with its fields absent.
    engine::Json pending = engine::Json::object();
    const engine::Json& custom = event.custom;
    if (custom.is_object()) {
      if (auto it = custom.find("title"); it != custom.end()) pending["title"] = *it;
      if (auto it = custom.find("message"); it != custom.end()) pending["message"] = *it;
      if (auto it = custom.find("fx"); it != custom.end()) pending["effect"] = *it;
    }
    localStorage().write(LocalStorage::Keys::pendingNotification, pending);
    device_.setBadgeNumber(0);
    notifications_.cancelAll();
  } else if (event.type == kRemoteRegistration) {
    const engine::Json& custom = event.custom;
    if (!custom.is_object()) return;
    auto token = custom.find(kTokenField);
    if (token == custom.end() || !token->is_string() || token->get<std::string>().empty()) return;
    localStorage().write(LocalStorage::Keys::deviceToken, *token);
    tryRegister();
  }
  // "local" and anything else: nothing to do.
}

void PushController::tryRegister() {
  const std::optional<engine::Json> token = localStorage().read(LocalStorage::Keys::deviceToken);
  if (!token) return;
  if (!sender_) {
    engine::log::print("push: device token stored; no backend client to register it with yet");
    return;
  }
  // The sender receives the platform name but not the token, which is read above only to check
  // that one is stored.
  sender_(device_.platformName());
}

void PushController::registerForPushNotifications() { push_.registerForRemoteNotifications(); }

PushController& pushController() { return engine::Service<PushController>::get(); }

}  // namespace game
