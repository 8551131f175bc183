// The front the operator's guide puts before the server processes
// (server/deploy/nginx-vantorel.conf), run as nginx on loopback with plain
// HTTP in place of its certificate: it forwards the game's calls to every
// process of its upstream, appends the client's address to X-Forwarded-For
// (what the server judges the master key and the rate limits by) and passes
// no X-Real-IP on. The upstream here is a server that keeps what reached it.
#include <gtest/gtest.h>

#include <signal.h>    // Required for: kill
#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: access

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/http/client.h"
#include "processes.h"
#include "support/fault_server.h"
#include "support/prerequisite.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSite = fs::path(VANTOREL_TEST_SOURCE_DIR) / ".." / "server" / "deploy" / "nginx-vantorel.conf";

std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The site as the guide gives it, on loopback ports and without TLS (the
// game's calls on `port`, the redirect on `redirectPort`), its upstream's
// processes all at `upstreamPort`.
std::string siteOnLoopback(const std::string& site, int port, int redirectPort, int upstreamPort) {
  std::string s = site;
  s = std::regex_replace(s, std::regex(R"(listen \[::\]:\d+( ssl)?;)"), "");
  s = std::regex_replace(s, std::regex(R"(listen 443 ssl;)"), "listen 127.0.0.1:" + std::to_string(port) + ";");
  s = std::regex_replace(s, std::regex(R"(listen 80;)"), "listen 127.0.0.1:" + std::to_string(redirectPort) + ";");
  s = std::regex_replace(s, std::regex(R"(ssl_\w+\s+[^;]+;)"), "");
  s = std::regex_replace(s, std::regex(R"(server 127\.0\.0\.1:\d+;)"),
                         "server 127.0.0.1:" + std::to_string(upstreamPort) + ";");
  return s;
}

class Front : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/sbin/nginx", X_OK) != 0) VANTOREL_MISSING_PREREQUISITE("nginx is not installed");
    const std::string site = readAll(kSite);
    ASSERT_NE(site.find("proxy_pass http://vantorel_server;"), std::string::npos) << kSite;
    port_ = testbackend::freePort();
    std::ofstream(dir_.file("site.conf")) << siteOnLoopback(site, port_, testbackend::freePort(), upstream_.port());
    std::ofstream(dir_.file("nginx.conf"))
        << "daemon off;\npid " << dir_.file("nginx.pid") << ";\nerror_log " << dir_.file("error.log")
        << ";\nevents {}\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << dir_.file("body") << ";\n  proxy_temp_path " << dir_.file("proxy")
        << ";\n  include " << dir_.file("site.conf") << ";\n}\n";
    nginx_ = testbackend::spawn({"/usr/sbin/nginx", "-p", dir_.path(), "-c", dir_.file("nginx.conf")}, {},
                                dir_.path(), dir_.file("nginx.out"));
    ASSERT_GT(nginx_, 0);
    // Up once it answers (bounded: it either listens within the bound or
    // has said why not).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (get("/").status == 404) return;
      int raw = 0;
      if (::waitpid(nginx_, &raw, WNOHANG) == nginx_) {
        nginx_ = -1;
        break;
      }
    }
    FAIL() << "nginx did not come up: " << readAll(dir_.file("nginx.out")) << readAll(dir_.file("error.log"));
  }
  void TearDown() override {
    if (nginx_ <= 0) return;
    ::kill(nginx_, SIGTERM);
    int raw = 0;
    ::waitpid(nginx_, &raw, 0);
  }

  engine::http::Result get(const std::string& path, const engine::http::Headers& headers = {}) {
    engine::http::Request rq;
    rq.method = engine::http::Method::Post;
    rq.url = "http://127.0.0.1:" + std::to_string(port_) + path;
    rq.headers = headers;
    rq.headers.emplace_back("Content-Type", "application/json");
    rq.body = "{}";
    auto out = std::make_shared<std::optional<engine::http::Result>>();
    client_.send(std::move(rq), [out](const engine::http::Result& r) { *out = r; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!*out && std::chrono::steady_clock::now() < end) {
      client_.waitForResults(std::chrono::milliseconds(100));
      client_.pump();
    }
    return out->value_or(engine::http::Result{});
  }

  shelltest::TempDir dir_;
  testhttp::FaultServer upstream_;
  engine::http::Client client_;
  pid_t nginx_ = -1;
  int port_ = 0;
};

TEST_F(Front, ForwardsTheGamesCallsWithTheClientsAddressAppendedAndNoXRealIp) {
  struct Case {
    const char* what;
    engine::http::Headers sent;
    std::string forwardedFor;  // as it reaches the server
  };
  const Case cases[] = {
      {"a plain call", {}, "127.0.0.1"},
      {"a client that names an address itself", {{"X-Forwarded-For", "203.0.113.5"}}, "203.0.113.5, 127.0.0.1"},
      {"a client that sends X-Real-IP", {{"X-Real-IP", "203.0.113.6"}}, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = upstream_.received().size();
    get("/1/functions/downloadHighscore", c.sent);
    const auto got = upstream_.received();
    ASSERT_EQ(got.size(), before + 1) << "the call reached the server";
    const testhttp::Received& r = got.back();
    EXPECT_EQ(r.path, "/1/functions/downloadHighscore");
    EXPECT_EQ(r.headers.count("x-forwarded-for") ? r.headers.at("x-forwarded-for") : "", c.forwardedFor);
    EXPECT_EQ(r.headers.count("x-real-ip"), 0u);
    EXPECT_EQ(r.headers.count("x-forwarded-proto") ? r.headers.at("x-forwarded-proto") : "", "https");
  }
  // Nothing but the REST root is forwarded.
  const std::size_t before = upstream_.received().size();
  EXPECT_EQ(get("/dashboard").status, 404);
  EXPECT_EQ(upstream_.received().size(), before);
}

}  // namespace
