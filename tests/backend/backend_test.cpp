// The real local backend through the engine's HTTP client: account creation,
// best-time upload and download, device registration, and the replies'
// forms that the game's backend client relies on.
//
// One server serves every test process of a CTest run, so each test makes
// its own accounts and uses a level of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/backend_env.h"
#include "engine/http/client.h"

namespace {

using engine::Json;
using testbackend::callCloud;

class Backend : public testbackend::BackendTest {
 protected:

  // A new account; returns its session token (empty on failure).
  std::string createUser(const std::string& username) {
    const auto r = callCloud(client_, conn_, "CreateUser",
                             {{"username", username}, {"password", "pw" + testbackend::uniqueSuffix()}});
    const Json j = testbackend::body(r);
    if (r.status != 200 || !j.is_object() || !j.contains("result")) return {};
    return j["result"].value("sessionToken", "");
  }

  // Sends a request as it stands and waits for its status (-1: no answer).
  int statusOf(engine::http::Request rq) {
    auto status = std::make_shared<int>(-1);
    client_.send(std::move(rq), [status](const engine::http::Result& res) { *status = res.status; });
    while (*status < 0 && client_.waitForResults(std::chrono::seconds(30))) client_.pump();
    return *status;
  }

  // The levels of this file's tests, 10 to 12: no other test uses them
  // (the game's levels are 0 to 90, and tests in other files keep to
  // levels of their own).
  static int ownLevel(int offset) { return 10 + offset; }

  engine::http::Client client_;
};

TEST_F(Backend, CreateUserReturnsASessionToken) {
  const std::string name = "Robot Ab" + testbackend::uniqueSuffix();
  const auto r = callCloud(client_, conn_, "CreateUser", {{"username", name}, {"password", "s3cretPassw0rd16"}});
  ASSERT_FALSE(r.isError) << r.errorMessage;
  ASSERT_EQ(r.status, 200) << r.body;
  const Json j = testbackend::body(r);
  ASSERT_TRUE(j.is_object());
  EXPECT_FALSE(j.contains("error"));
  ASSERT_TRUE(j["result"].is_object());
  const std::string token = j["result"].value("sessionToken", "");
  EXPECT_FALSE(token.empty());

  // The same name again is refused with an `error` member, as the account
  // module's success test expects.
  const auto again = callCloud(client_, conn_, "CreateUser", {{"username", name}, {"password", "other"}});
  EXPECT_FALSE(again.isError);
  EXPECT_NE(again.status, 200);
  EXPECT_TRUE(testbackend::body(again).contains("error")) << again.body;
}

TEST_F(Backend, CreateUserRefusesIncompleteRequests) {
  const Json bodies[] = {Json::object(),
                         {{"username", "Robot Cd" + testbackend::uniqueSuffix()}},
                         {{"password", "abc"}},
                         {{"username", ""}, {"password", "abc"}}};
  for (const Json& b : bodies) {
    const auto r = callCloud(client_, conn_, "CreateUser", b);
    EXPECT_NE(r.status, 200) << b.dump();
    EXPECT_TRUE(testbackend::body(r).contains("error")) << b.dump();
  }
}

TEST_F(Backend, BestTimesComeBackFastestFirst) {
  const int level = ownLevel(0);
  struct Upload {
    std::string name;
    Json levelTime;  // seconds, cut to hundredths by the server
  };
  const std::vector<Upload> uploads = {{"Robot Aa" + testbackend::uniqueSuffix(), 30.5},
                                       {"Robot Bb" + testbackend::uniqueSuffix(), 12.25},
                                       {"Robot Cc" + testbackend::uniqueSuffix(), 20.999}};
  std::vector<std::string> tokens;
  for (const auto& u : uploads) {
    tokens.push_back(createUser(u.name));
    ASSERT_FALSE(tokens.back().empty()) << u.name;
    const auto r = callCloud(client_, conn_, "uploadHighscore",
                             {{"level", level}, {"levelTime", u.levelTime}, {"username", u.name}}, tokens.back());
    ASSERT_EQ(r.status, 200) << r.body;
  }
  // A slower run of the first player keeps that player's better time.
  ASSERT_EQ(callCloud(client_, conn_, "uploadHighscore",
                      {{"level", level}, {"levelTime", 40}, {"username", uploads[0].name}}, tokens[0])
                .status,
            200);

  const Json requests[] = {{{"level", level}}, {{"level", level}, {"levelTime", 30.5}}};
  for (const Json& rq : requests) {
    SCOPED_TRACE(rq.dump());
    const auto r = callCloud(client_, conn_, "downloadHighscore", rq, tokens[0]);
    ASSERT_EQ(r.status, 200) << r.body;
    const Json list = testbackend::body(r)["result"];
    ASSERT_TRUE(list.is_object()) << "the list is keyed \"0\", \"1\", ..., never an array";
    ASSERT_EQ(list.size(), 3u) << list.dump();
    const double want[] = {12.25, 20.99, 30.5};
    const std::string who[] = {uploads[1].name, uploads[2].name, uploads[0].name};
    for (int i = 0; i < 3; ++i) {
      const Json& e = list[std::to_string(i)];
      EXPECT_DOUBLE_EQ(e["levelTime"].get<double>(), want[i]);
      EXPECT_EQ(e.value("username", ""), who[i]);
    }
  }

  // The social-network variant answers in the same form.
  const auto fb = callCloud(client_, conn_, "downloadHighscoreFB",
                            {{"level", level}, {"levelTime", 30.5}, {"facebookId", "12345"}});
  ASSERT_EQ(fb.status, 200) << fb.body;
  EXPECT_EQ(testbackend::body(fb)["result"]["0"]["levelTime"], 12.25);
}

TEST_F(Backend, LevelWithoutTimesGivesAnEmptyObject) {
  const auto r = callCloud(client_, conn_, "downloadHighscore", {{"level", ownLevel(1)}});
  ASSERT_EQ(r.status, 200) << r.body;
  const Json result = testbackend::body(r)["result"];
  EXPECT_TRUE(result.is_object());
  EXPECT_TRUE(result.empty());
}

TEST_F(Backend, UploadNeedsAnAccountAndAPlausibleTime) {
  const int level = ownLevel(2);
  const std::string token = createUser("Robot Dd" + testbackend::uniqueSuffix());
  ASSERT_FALSE(token.empty());
  struct Case {
    Json body;
    std::string token;
    bool accepted;
  };
  const Case cases[] = {
      {{{"level", level}, {"levelTime", 10}}, "", false},          // no session
      {{{"level", level}, {"levelTime", 10}}, "r:forged", false},  // unknown session
      {{{"level", level}, {"levelTime", -3}}, token, false},
      {{{"level", level}, {"levelTime", "fast"}}, token, false},
      {{{"level", level}, {"levelTime", "10"}}, token, false},  // a time is a number
      {{{"level", -1}, {"levelTime", 10}}, token, false},
      {{{"level", 2.5}, {"levelTime", 10}}, token, false},
      {{{"levelTime", 10}}, token, false},
      {{{"level", level}, {"levelTime", 10}}, token, true},
  };
  for (const auto& c : cases) {
    const auto r = callCloud(client_, conn_, "uploadHighscore", c.body, c.token);
    EXPECT_EQ(r.status == 200, c.accepted) << c.body.dump() << " -> " << r.body;
  }
  const auto list = callCloud(client_, conn_, "downloadHighscore", {{"level", level}});
  EXPECT_EQ(testbackend::body(list)["result"].size(), 1u) << list.body;
}

TEST_F(Backend, DevicesRegisterOnBothPlatforms) {
  const std::string token = createUser("Robot Ee" + testbackend::uniqueSuffix());
  const Json device = {{"deviceToken", "device-" + testbackend::uniqueSuffix()},
                       {"timezone", 3600},
                       {"HighScore", 0},
                       {"NumSessions", 4},
                       {"TotalScore", 123.45},
                       {"NumberPurchases", 0},
                       {"Language", "en"}};
  for (const char* fn : {"registerAndroidDevice", "registerIOSDevice"}) {
    for (int twice = 0; twice < 2; ++twice) {
      const auto r = callCloud(client_, conn_, fn, device, token);
      EXPECT_EQ(r.status, 200) << fn << ": " << r.body;
      EXPECT_TRUE(testbackend::body(r).contains("result"));
    }
  }
  const auto missing = callCloud(client_, conn_, "registerAndroidDevice", {{"timezone", 0}}, token);
  EXPECT_NE(missing.status, 200);
}

TEST_F(Backend, WrongKeysAndDirectClassAccessAreRefused) {
  testbackend::Connection wrong = conn_;
  wrong.restApiKey = "not-the-key";
  const auto r = callCloud(client_, wrong, "downloadHighscore", {{"level", 0}});
  EXPECT_FALSE(r.isError);
  EXPECT_NE(r.status, 200);

  // Best times are written only through the cloud functions.
  engine::http::Request rq;
  rq.method = engine::http::Method::Post;
  rq.url = conn_.rootUrl + "1/classes/Highscore";
  rq.headers = {{"Content-Type", "application/json"},
                {"X-Parse-Application-Id", conn_.applicationId},
                {"X-Parse-REST-API-Key", conn_.restApiKey}};
  rq.body = R"({"level":0,"levelTime":0.01,"username":"cheat"})";
  const int status = statusOf(std::move(rq));
  EXPECT_NE(status, 200);
  EXPECT_NE(status, 201);
}

// The master key is taken from this machine only. Behind an HTTPS front on
// the same machine every request comes from 127.0.0.1, so the server judges
// a forwarded one by the client address the front adds: the key from
// outside is refused even though the front's connection is local.
TEST_F(Backend, TheMasterKeyIsRefusedFromBeyondALocalFront) {
  ASSERT_FALSE(conn_.masterKey.empty());
  struct Case {
    const char* forwardedFor;  // nullptr: a direct request from this machine
    bool accepted;
  };
  const Case cases[] = {{nullptr, true}, {"127.0.0.1", true}, {"203.0.113.7", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forwardedFor ? c.forwardedFor : "direct");
    engine::http::Request rq;
    rq.method = engine::http::Method::Get;
    rq.url = conn_.rootUrl + "1/classes/Highscore?limit=1";
    rq.headers = {{"X-Parse-Application-Id", conn_.applicationId}, {"X-Parse-Master-Key", conn_.masterKey}};
    if (c.forwardedFor) rq.headers.emplace_back("X-Forwarded-For", c.forwardedFor);
    const int status = statusOf(std::move(rq));
    if (c.accepted) {
      EXPECT_EQ(status, 200);
    } else {
      EXPECT_NE(status, 200);
      EXPECT_GE(status, 400);
    }
  }
}

}  // namespace
