/*
 * Drives social-network logins and feed posts as a small state machine fed by the client's events.
 * Public calls only record what is pending and start a client call; `handle` picks the next step
 * from each event's type and phase. The pending actions live in a shared state block, which the
 * client's listener reaches through a weak pointer. Event text goes through the redaction helpers
 * before it is logged.
 */
#include "scripts/facebookController.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/base/strings.h"
#include "engine/base/service.h"

namespace game {

namespace {

constexpr const char* kRedacted = "<redacted>";
const std::vector<std::string> kMorePermissions = {"publish_actions", "user_friends"};
const std::vector<std::string> kPublishPermission = {"publish_actions"};
const std::vector<std::string> kFriendsPermission = {"user_friends"};

std::unique_ptr<FacebookController>& moduleSlot() {
  static std::unique_ptr<FacebookController> module;
  return module;
}

// Matches anywhere in the name, so "accessToken" and "TOKEN_EXPIRY" both count. The lambda takes
// unsigned char because std::tolower is undefined for negative values.
bool namesToken(const std::string& key) {
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("token") != std::string::npos;
}

// Works in place and depth first. A member whose name matches is replaced whole, even when it is
// an object or a number; other strings lose only the part equal to `token`. An empty token leaves
// those strings unchanged.
void redactJson(engine::Json& value, const std::string& token) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (namesToken(key)) {
        member = kRedacted;
      } else {
        redactJson(member, token);
      }
    }
  } else if (value.is_array()) {
    for (engine::Json& element : value) redactJson(element, token);
  } else if (value.is_string() && !token.empty()) {
    value = engine::replaceAll(value.get<std::string>(), token, kRedacted);
  }
}

engine::device::SocialClient& client() { return engine::Service<engine::device::SocialClient>::get(); }

void logEvent(const engine::device::SocialEvent& event) {
  engine::log::printParts("facebook: event ", event.name, " type ", event.type,
                          event.phase.empty() ? "" : " phase ", event.phase, " isError ", event.isError ? "true" : "false",
                          " didComplete ", event.didComplete ? "true" : "false", " response ",
                          redactTokens(event.response, event.token));
}

// A request's answer, member by member.
void logMembers(const engine::device::SocialEvent& event) {
  engine::Json answer = engine::Json::parse(event.response, nullptr, false);
  if (!answer.is_object()) {
    engine::log::print("facebook: the answer is not a JSON object");
    return;
  }
  // The answer was parsed afresh from the raw response, so the redaction done for the event line
  // does not cover it.
  redactJson(answer, event.token);
  for (const auto& [key, value] : answer.items()) {
    engine::log::printParts("facebook: ", key, " = ",
                            value.dump(-1, ' ', false, engine::Json::error_handler_t::replace));
  }
}

}  // namespace

std::string redactTokens(const std::string& text, const std::string& token) {
  engine::Json parsed = engine::Json::parse(text, nullptr, false);
  // A bare JSON scalar such as 12 takes the plain-text path too, and keeps its original spelling.
  if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) {
    return token.empty() ? text : engine::replaceAll(text, token, kRedacted);
  }
  redactJson(parsed, token);
  return parsed.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

FacebookController::FacebookController() {
  state_->appId = engine::Service<engine::Settings>::get().getOr(kFacebookAppIdSetting, "");
  // The listener may outlive the module, so it captures no `this`; `lock` keeps the state alive
  // while one event is handled.
  std::weak_ptr<State> weak = state_;
  client().setListener([weak](const engine::device::SocialEvent& event) {
    if (std::shared_ptr<State> state = weak.lock()) handle(*state, event);
  });
}

void FacebookController::loginWith(const State& state, const std::vector<std::string>& permissions) {
  client().login(state.appId, permissions);
}

void FacebookController::login() {
  // Set before the client call, so the follow-up is already in place whenever the login event
  // arrives.
  state_->relogin = kMorePermissions;
  loginWith(*state_, {});
}

void FacebookController::logout() {
  client().logout();
}

void FacebookController::share(const std::string& message) {
  state_->post = message;
  login();
}

void FacebookController::listener(const engine::device::SocialEvent& event) { handle(*state_, event); }

void FacebookController::handle(State& state, const engine::device::SocialEvent& event) {
  logEvent(event);
  if (event.type == "session") {
    if (event.phase == "login") {
      if (state.relogin) {
        // Taken out before the new login starts, so the next "login" event finds no re-login and
        // moves on to the post.
        const std::vector<std::string> permissions = *std::exchange(state.relogin, std::nullopt);
        loginWith(state, permissions);
      } else if (state.post) {
        const std::string message = *std::exchange(state.post, std::nullopt);
        client().request(kFeedPath, "POST", engine::Json{{"message", message}});
      }
    } else if (event.phase == "loginFailed" || event.phase == "loginCancelled") {
      if (state.post) engine::log::print("facebook: the login did not succeed; the post is dropped");
      state.post.reset();
    }
  } else if (event.type == "request") {
    logMembers(event);
    if (event.isError) {
      state.relogin = kPublishPermission;
      loginWith(state, kFriendsPermission);
    }
  }
  // "dialog": its response was logged with the event.
}

FacebookController& facebookController() {
  std::unique_ptr<FacebookController>& slot = moduleSlot();
  if (!slot) slot = std::make_unique<FacebookController>();
  return *slot;
}

// Destroys the state as well, so later client events are ignored; references from
// `facebookController()` become invalid.
void resetFacebookController() { moduleSlot().reset(); }

}  // namespace game
