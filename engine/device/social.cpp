/*
 * Answers each call with a fixed event that is only queued, so no listener runs inside `login`,
 * `logout` or `request`. The arguments go unread and no login state is kept.
 */
#include "engine/device/social.h"

#include "engine/base/log.h"

namespace engine::device {

namespace {
constexpr const char* kEventName = "social";
}  // namespace

void DesktopSocialClient::login(const std::string&, const std::vector<std::string>&) {
  log::print("social: there is no social network on the desktop; the login fails");
  queued_.push_back({kEventName, "session", "loginFailed", "no social network on the desktop", "", true, false});
}

void DesktopSocialClient::logout() { queued_.push_back({kEventName, "session", "logout", "", "", false, true}); }

void DesktopSocialClient::request(const std::string&, const std::string&, const Json&) {
  queued_.push_back({kEventName, "request", "", R"({"error":"not logged in"})", "", true, false});
}

void DesktopSocialClient::update() {
  std::deque<SocialEvent> due;
  // The loop walks a private queue: a listener that calls `request` grows `queued_`, which would
  // otherwise invalidate the iteration.
  due.swap(queued_);
  for (const SocialEvent& event : due) {
    const Listener listener = listener_;  // the listener may replace itself
    if (listener) listener(event);
  }
}

}  // namespace engine::device
