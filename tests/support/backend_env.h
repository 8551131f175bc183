// Test-side access to the local test backend that tests/backend/start.sh
// brings up (see require_backend.cmake): where it is and which keys it
// wants, plus a blocking cloud call for tests that have no frame loop.
//
// Header only, so tests of other areas can include "support/backend_env.h".
// The keys are test-only values drawn per run; never print them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/base/settings.h"
#include "engine/http/client.h"
#include "support/prerequisite.h"

namespace testbackend {

struct Connection {
  std::string rootUrl;  // ends in "/"; cloud function N is at rootUrl + "1/functions/" + N
  std::string applicationId;
  std::string restApiKey;
  std::string masterKey;
  engine::Settings settings;  // the whole file, for modules that read Settings
};

// The settings file named by VANTOREL_BACKEND_SETTINGS, else the one that
// start.sh writes into this build's "backend" folder.
inline std::string settingsPath() {
  if (const char* env = std::getenv("VANTOREL_BACKEND_SETTINGS")) return env;
#ifdef VANTOREL_BINARY_DIR
  return std::string(VANTOREL_BINARY_DIR) + "/backend/backend.settings";
#else
  return {};
#endif
}

// How to reach the backend; nothing when the settings file is not readable
// (the backend was not started).
inline std::optional<Connection> connection() {
  const std::string path = settingsPath();
  if (path.empty()) return std::nullopt;
  Connection c;
  if (!c.settings.loadFile(path)) return std::nullopt;
  c.rootUrl = c.settings.getOr("backend.rootUrl", "");
  c.applicationId = c.settings.getOr("backend.applicationId", "");
  c.restApiKey = c.settings.getOr("backend.restApiKey", "");
  c.masterKey = c.settings.getOr("backend.masterKey", "");
  if (c.rootUrl.empty() || c.applicationId.empty() || c.restApiKey.empty()) return std::nullopt;
  return c;
}

// Why the backend could not be had on this machine (start.sh wrote it
// beside the settings file), or nothing when it should be up.
inline std::optional<std::string> unavailableReason() {
  const std::string path = settingsPath();
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  std::ifstream in(path.substr(0, slash) + "/backend.unavailable");
  std::string reason;
  if (!in || !std::getline(in, reason)) return std::nullopt;
  return reason.empty() ? std::string("test backend unavailable") : reason;
}

inline const char* kNotStarted =
    "no test backend: run this test through ctest (fixture vantorel_backend) "
    "or run tests/backend/start.sh <build>/backend first (stop.sh <build>/backend afterwards)";

// Base of the tests that talk to the backend: skipped with the reason where
// the machine cannot run it (failed under CI, see prerequisite.h), failed
// when it should be up and is not.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = unavailableReason()) VANTOREL_MISSING_PREREQUISITE(*why);
    auto c = connection();
    if (!c) GTEST_FAIL() << kNotStarted;
    conn_ = std::move(*c);
  }
  Connection conn_;
};

// A text unlikely to be used by another test process on the same server.
inline std::string uniqueSuffix() {
  static int counter = 0;
  return std::to_string(::getpid()) + "x" + std::to_string(++counter);
}

// Sends one cloud call the way the game does (POST, JSON body, the backend's
// headers) and pumps until it has come back or `bound` has passed.
inline engine::http::Result callCloud(engine::http::Client& client, const Connection& c,
                                      const std::string& name, const engine::Json& params,
                                      const std::string& sessionToken = {},
                                      std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  engine::http::Request rq;
  rq.method = engine::http::Method::Post;
  rq.url = c.rootUrl + "1/functions/" + name;
  rq.headers = {{"Content-Type", "application/json"},
                {"X-Parse-Application-Id", c.applicationId},
                {"X-Parse-REST-API-Key", c.restApiKey}};
  if (!sessionToken.empty()) rq.headers.emplace_back("X-Parse-Session-Token", sessionToken);
  rq.body = params.dump();

  auto out = std::make_shared<std::optional<engine::http::Result>>();
  const auto id = client.send(std::move(rq), [out](const engine::http::Result& r) { *out = r; });
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!*out && std::chrono::steady_clock::now() < end) {
    client.waitForResults(std::chrono::milliseconds(200));
    client.pump();
  }
  if (!*out) {
    client.cancel(id);
    engine::http::Result timedOut;
    timedOut.isError = true;
    timedOut.errorMessage = "no answer within the test's bound";
    return timedOut;
  }
  return **out;
}

// The reply body as JSON; a discarded value when it is not JSON.
inline engine::Json body(const engine::http::Result& r) {
  return engine::Json::parse(r.body, nullptr, false);
}

}  // namespace testbackend
