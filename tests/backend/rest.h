// REST calls of the backend tests beyond the game's own cloud calls: any
// method, path, raw body and extra headers (a forwarded client address, a
// session, the master key), and the master key's look into what is stored.
//
// Header only; used by the tests of tests/backend. Blocking: each call pumps
// the client until its reply is in or 30 s have passed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/http/client.h"
#include "support/backend_env.h"

namespace testbackend {

struct Call {
  engine::http::Method method = engine::http::Method::Post;
  std::string path;  // after "1/": "functions/CreateUser", "users/<id>"
  std::string body;  // sent as it is, so that bytes JSON cannot spell go too
  std::string sessionToken;
  std::string forwardedFor;  // as a front on this machine would add it
  bool master = false;       // the master key instead of the REST key
};

inline engine::http::Result send(engine::http::Client& client, const Connection& c, const std::string& rootUrl,
                                 const Call& call) {
  engine::http::Request rq;
  rq.method = call.method;
  rq.url = rootUrl + "1/" + call.path;
  rq.headers = {{"Content-Type", "application/json"}, {"X-Parse-Application-Id", c.applicationId}};
  if (call.master) {
    rq.headers.emplace_back("X-Parse-Master-Key", c.masterKey);
  } else {
    rq.headers.emplace_back("X-Parse-REST-API-Key", c.restApiKey);
  }
  if (!call.sessionToken.empty()) rq.headers.emplace_back("X-Parse-Session-Token", call.sessionToken);
  if (!call.forwardedFor.empty()) rq.headers.emplace_back("X-Forwarded-For", call.forwardedFor);
  rq.body = call.body;
  auto out = std::make_shared<std::optional<engine::http::Result>>();
  const auto id = client.send(std::move(rq), [out](const engine::http::Result& r) { *out = r; });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!*out && std::chrono::steady_clock::now() < end) {
    client.waitForResults(std::chrono::milliseconds(200));
    client.pump();
  }
  if (*out) return **out;
  client.cancel(id);
  engine::http::Result none;
  none.isError = true;
  none.errorMessage = "no answer within the test's bound";
  return none;
}

// A cloud function's call as the game makes it, with a forwarded address
// when one is given.
inline engine::http::Result cloud(engine::http::Client& client, const Connection& c, const std::string& rootUrl,
                                  const std::string& name, const std::string& body,
                                  const std::string& sessionToken = {}, const std::string& forwardedFor = {}) {
  return send(client, c, rootUrl,
              {.path = "functions/" + name, .body = body, .sessionToken = sessionToken, .forwardedFor = forwardedFor});
}

// How many records of `className` match `where` (a JSON query), read with the
// master key; -1 when the server did not answer with a count.
inline int storedCount(engine::http::Client& client, const Connection& c, const std::string& className,
                       const engine::Json& where) {
  const std::string route = className == "_User"           ? std::string("users")
                            : className == "_Installation" ? std::string("installations")
                                                           : "classes/" + className;
  const std::string path = route +
                           "?count=1&limit=0&where=" + engine::http::escape(where.dump());
  const auto r = send(client, c, c.rootUrl, {.method = engine::http::Method::Get, .path = path, .master = true});
  const engine::Json j = body(r);
  if (r.status != 200 || !j.is_object() || !j.contains("count") || !j["count"].is_number_integer()) return -1;
  return j["count"].get<int>();
}

// A record read with the master key; a discarded value when not found.
inline engine::Json storedRecord(engine::http::Client& client, const Connection& c, const std::string& path) {
  const auto r = send(client, c, c.rootUrl, {.method = engine::http::Method::Get, .path = path, .master = true});
  return r.status == 200 ? body(r) : engine::Json(engine::Json::value_t::discarded);
}

// A new account made by a local call (no forwarded address, so no limit
// counts it).
struct Account {
  std::string token, objectId, username;
};
inline Account createAccount(engine::http::Client& client, const Connection& c, const std::string& rootUrl,
                             const std::string& username) {
  const auto r = cloud(client, c, rootUrl, "CreateUser",
                       engine::Json{{"username", username}, {"password", "pw" + uniqueSuffix()}}.dump());
  const engine::Json j = body(r);
  if (r.status != 200 || !j.is_object() || !j.contains("result")) return {};
  return {j["result"].value("sessionToken", ""), j["result"].value("objectId", ""), username};
}

}  // namespace testbackend
