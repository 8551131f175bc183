// facebookController: the social-network module. Logs the player in to the
// social network and posts a message to the player's feed. No screen or
// module reaches it; it stands ready.
//
// It keeps two pending actions, each cleared when it runs: a re-login (a
// login asking for more permissions, run after the next successful login)
// and a post (a POST of {message} to "me/feed", run after a successful login
// when no re-login is pending). So `share` runs: a plain login; on its
// success a login asking for "publish_actions" and "user_friends"; on that
// one's success the post. A failed post starts a login asking for
// "user_friends", followed by one asking for "publish_actions".
//
// A login that fails or is cancelled drops the pending post, so a message
// is never posted later by surprise.
//
// Every event is logged (name, response, error and completion flags, type)
// with access tokens redacted; the login's access token is never stored.
// The social network's application id is the setting "facebook.appId".
//
// The social-network client and the settings are program services
// (engine::Service), reached at each use; the client's listener holds only a weak link to the module. Main thread
// only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/social.h"

namespace game {

inline constexpr const char* kFacebookAppIdSetting = "facebook.appId";
inline constexpr const char* kFeedPath = "me/feed";

// `text` with every occurrence of `token` and the value of every JSON
// member whose name holds "token" (any case, at any depth) put out of
// sight; text that is not JSON only has `token` replaced.
std::string redactTokens(const std::string& text, const std::string& token);

class FacebookController {
 public:
  // Loads the module: reads the application id and listens to the client.
  FacebookController();
  FacebookController(const FacebookController&) = delete;
  FacebookController& operator=(const FacebookController&) = delete;

  void login();
  void logout();
  void share(const std::string& message);

  // The client's events.
  void listener(const engine::device::SocialEvent& event);

  bool hasPendingRelogin() const { return state_->relogin.has_value(); }
  bool hasPendingPost() const { return state_->post.has_value(); }

 private:
  struct State {
    std::string appId;
    std::optional<std::vector<std::string>> relogin;  // the permissions it asks for
    std::optional<std::string> post;                   // the message
  };
  static void handle(State& state, const engine::device::SocialEvent& event);
  static void loginWith(const State& state, const std::vector<std::string>& permissions);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The module, loaded on first use.
FacebookController& facebookController();
// Forgets the module (tests, program end).
void resetFacebookController();

}  // namespace game
