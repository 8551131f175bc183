// A social-network client: login with permissions, logout, requests to the
// network's paths, and the session, request and dialog events they bring.
//
// The desktop client reaches no network: every login is reported as failed
// and every request as an error, so nothing is ever posted. Its events wait
// for `update()` (once a frame), as a phone's arrive after the call.
//
// An event's `token` is the access token of a login: a credential, never to
// be logged or stored. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace engine::device {

struct SocialEvent {
  std::string name;      // the client's event name
  std::string type;      // "session", "request" or "dialog"
  std::string phase;     // session: "login", "loginFailed", "loginCancelled", "logout"
  std::string response;  // the answer's text (a request's JSON answer)
  std::string token;     // session "login": the access token
  bool isError = false;
  bool didComplete = false;
};

class SocialClient {
 public:
  using Listener = std::function<void(const SocialEvent&)>;
  virtual ~SocialClient() = default;

  // One listener for every event; an empty function removes it.
  virtual void setListener(Listener listener) = 0;
  // Logs in to the network's application `appId`, asking for `permissions`
  // (none: the basic ones).
  virtual void login(const std::string& appId, const std::vector<std::string>& permissions) = 0;
  virtual void logout() = 0;
  // A request to one of the network's paths ("me/feed") with a method
  // ("GET", "POST") and parameters.
  virtual void request(const std::string& path, const std::string& method, const Json& params) = 0;
};

class DesktopSocialClient final : public SocialClient {
 public:
  void setListener(Listener listener) override { listener_ = std::move(listener); }
  void login(const std::string& appId, const std::vector<std::string>& permissions) override;
  void logout() override;
  void request(const std::string& path, const std::string& method, const Json& params) override;

  // Delivers the events queued so far, in order (not those their listener
  // causes, which wait for the next update).
  void update();

 private:
  Listener listener_;
  std::deque<SocialEvent> queued_;
};

}  // namespace engine::device
