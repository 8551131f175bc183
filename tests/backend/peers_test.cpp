// The server past one process: two more server processes on the run's test
// database (as an operator runs them behind one front) serve the same
// accounts and best times, and with the run's Redis named they count the
// rate limits together, so a burst spread over both is cut off with 429.
//
// The processes are this test's own: started here, stopped when it ends,
// and named in the fixture's state file so that its stop script ends them
// should the test die first.
#include <gtest/gtest.h>

#include <signal.h>    // Required for: kill
#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: getpid

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "processes.h"
#include "rest.h"
#include "support/backend_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using testbackend::Account;

// The level of this file's tests; no other test uses it.
constexpr int kPeersLevel = 22;
// The limits the two processes are started with, each per window.
constexpr int kLimit = 3;
constexpr const char* kWindowS = "600";

const fs::path kServerDir = fs::path(VANTOREL_TEST_SOURCE_DIR) / ".." / "server";
const fs::path kWaitScript = fs::path(VANTOREL_TEST_SOURCE_DIR) / "backend" / "wait.js";

std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One more server process on the run's database, with the run's keys.
class Peer {
 public:
  Peer(const testbackend::Connection& c, const fs::path& work, const std::string& name)
      : log_(work / (name + ".log")) {
    const std::string node = c.settings.getOr("backend.node", "node");
    const fs::path logs = work / (name + "-logs");
    const int port = testbackend::freePort();
    rootUrl_ = "http://127.0.0.1:" + std::to_string(port) + "/";
    std::vector<std::string> env = {
        "PATH=" + fs::path(node).parent_path().string() + ":/usr/bin:/bin",
        "BACKEND_PORT=" + std::to_string(port),
        "BACKEND_APP_ID=" + c.applicationId,
        "BACKEND_REST_KEY=" + c.restApiKey,
        "BACKEND_MASTER_KEY=" + c.masterKey,
        "BACKEND_DATABASE_URI=" + c.settings.getOr("backend.databaseUri", ""),
        "BACKEND_LOGS_DIR=" + logs.string(),
        "BACKEND_RATE_WINDOW_S=" + std::string(kWindowS),
        "BACKEND_RATE_ACCOUNTS=" + std::to_string(kLimit),
        "BACKEND_RATE_UPLOADS=" + std::to_string(kLimit),
        "BACKEND_RATE_DEVICES=" + std::to_string(kLimit),
        "BACKEND_RATE_REDIS_URL=" + c.settings.getOr("backend.redisUrl", ""),
    };
    pid_ = testbackend::spawn({node, "server.js"}, env, kServerDir, log_);
    if (pid_ > 0) {
      // The fixture's stop script ends what its state file names.
      std::ofstream(fs::path(testbackend::settingsPath()).parent_path() / "backend.pids", std::ios::app)
          << "server_pid=" << pid_ << '\n';
    }
  }
  ~Peer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Waits (bounded, ending as soon as it answers or dies) until it serves.
  bool waitUntilUp(const std::string& node) const {
    if (pid_ <= 0) return false;
    const pid_t waiter = testbackend::spawn({node, kWaitScript.string(), rootUrl_ + "1/health", "60000", std::to_string(pid_)},
                               {"PATH=/usr/bin:/bin"}, kServerDir, log_);
    int raw = 0;
    return waiter > 0 && ::waitpid(waiter, &raw, 0) == waiter && WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
  }
  const std::string& rootUrl() const { return rootUrl_; }
  std::string log() const { return readAll(log_); }

 private:
  fs::path log_;
  std::string rootUrl_;
  pid_t pid_ = -1;
};

class TwoProcesses : public testbackend::BackendTest {
 protected:
  void SetUp() override {
    testbackend::BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (conn_.settings.getOr("backend.databaseUri", "").empty()) GTEST_FAIL() << testbackend::kNotStarted;
    if (conn_.settings.getOr("backend.redisUrl", "").empty()) {
      VANTOREL_MISSING_PREREQUISITE("the test backend has no Redis (install redis-server)");
    }
    // One after the other: two Parse Servers that set up the database's
    // functions at the same moment collide in PostgreSQL ("tuple
    // concurrently updated") and the loser exits, which the service unit
    // answers by starting it again; a test has no such supervisor.
    const std::string node = conn_.settings.getOr("backend.node", "node");
    a_.emplace(conn_, work_.path(), "a");
    ASSERT_TRUE(a_->waitUntilUp(node)) << a_->log();
    b_.emplace(conn_, work_.path(), "b");
    ASSERT_TRUE(b_->waitUntilUp(node)) << b_->log();
  }

  engine::http::Result cloud(const Peer& p, const std::string& name, const Json& body,
                             const std::string& token = {}, const std::string& from = {}) {
    return testbackend::cloud(client_, conn_, p.rootUrl(), name, body.dump(), token, from);
  }

  shelltest::TempDir work_;
  std::optional<Peer> a_, b_;
  engine::http::Client client_;
};

TEST_F(TwoProcesses, AnAccountAndABestTimeMadeThroughOneAreSeenThroughTheOther) {
  const Account player = testbackend::createAccount(client_, conn_, a_->rootUrl(), "Robot Pp" + testbackend::uniqueSuffix());
  ASSERT_FALSE(player.token.empty());
  ASSERT_EQ(cloud(*a_, "uploadHighscore", {{"level", kPeersLevel}, {"levelTime", 17.5}}, player.token).status, 200);

  // The other process knows the session and the time.
  const auto me = testbackend::send(client_, conn_, b_->rootUrl(),
                                    {.method = engine::http::Method::Get, .path = "sessions/me", .sessionToken = player.token});
  ASSERT_EQ(me.status, 200) << me.body;
  const auto list = cloud(*b_, "downloadHighscore", {{"level", kPeersLevel}});
  ASSERT_EQ(list.status, 200) << list.body;
  bool found = false;
  const Json reply = testbackend::body(list);
  for (const Json& entry : reply["result"]) {
    if (entry.value("username", "") == player.username) {
      found = true;
      EXPECT_EQ(entry["levelTime"], 17.5);
    }
  }
  EXPECT_TRUE(found) << list.body;
  // A better time through the second replaces the first's.
  ASSERT_EQ(cloud(*b_, "uploadHighscore", {{"level", kPeersLevel}, {"levelTime", 16.25}}, player.token).status, 200);
  const Json rows = testbackend::storedRecord(
      client_, conn_,
      "classes/Highscore?where=" +
          engine::http::escape(Json{{"owner", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", player.objectId}}}}.dump()));
  ASSERT_TRUE(rows.is_object());
  ASSERT_EQ(rows["results"].size(), 1u);
  EXPECT_EQ(rows["results"][0]["levelTime"], 16.25);
}

TEST_F(TwoProcesses, ABurstSpreadOverBothIsCutOffAtTheSharedLimit) {
  // Each limit counts by its own key: a client address for accounts, the
  // user for best times, the session for devices. The addresses are those a
  // front would forward (documentation ranges), one per limit and process.
  const int pid = static_cast<int>(::getpid());
  auto address = [pid](int kind) {
    return "198.18." + std::to_string((pid >> 8) & 255) + "." + std::to_string(((pid & 63) << 2) + kind);
  };
  const Account player = testbackend::createAccount(client_, conn_, a_->rootUrl(), "Robot Pr" + testbackend::uniqueSuffix());
  ASSERT_FALSE(player.token.empty());
  const std::string prefix = "Robot Pb" + testbackend::uniqueSuffix() + "n";
  struct Kind {
    const char* function;
    std::string token;
    std::string from;
  };
  const Kind kinds[] = {{"CreateUser", "", address(0)},
                        {"uploadHighscore", player.token, address(1)},
                        {"registerAndroidDevice", player.token, address(2)}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.function);
    auto body = [&](int i) -> Json {
      if (k.function == std::string("CreateUser")) return {{"username", prefix + std::to_string(i)}, {"password", "pw123456"}};
      if (k.function == std::string("uploadHighscore")) return {{"level", kPeersLevel}, {"levelTime", 30.0 - i}};
      return {{"deviceToken", "device-" + prefix}, {"TotalScore", i}};
    };
    for (int i = 0; i < kLimit; ++i) {
      const Peer& p = i % 2 ? *b_ : *a_;
      const auto r = cloud(p, k.function, body(i), k.token, k.from);
      EXPECT_EQ(r.status, 200) << "call " << i << ": " << r.body;
    }
    const Peer& last = kLimit % 2 ? *b_ : *a_;
    const auto over = cloud(last, k.function, body(kLimit), k.token, k.from);
    EXPECT_EQ(over.status, 429) << over.body;
    EXPECT_TRUE(testbackend::body(over).contains("error")) << over.body;
  }
  // The refused sign-up made no account.
  EXPECT_EQ(testbackend::storedCount(client_, conn_, "_User", {{"username", prefix + std::to_string(kLimit)}}), 0);
  // A local call (the server's own, unforwarded) is not counted.
  EXPECT_EQ(cloud(*a_, "uploadHighscore", {{"level", kPeersLevel}, {"levelTime", 12.0}}, player.token).status, 200);
}

}  // namespace
