// What the server refuses, as an attacker holding the game's REST key would
// try it on loopback: implausible best times and levels, player names that
// would spoil everyone's lists (too long, control and direction characters,
// broken text), device calls without a session or on another account's
// record, installations made with the REST key alone. Each is answered with
// a 400-class status and leaves nothing stored. And the session an account
// is given does not expire.
//
// Shares the run's one server with other test processes: the levels here
// (20 and 21) are used by no other test.
#include <gtest/gtest.h>

#include <unistd.h>  // Required for: getpid (an installation id of this process)

#include <string>
#include <vector>

#include "rest.h"
#include "support/backend_env.h"

namespace {

using engine::Json;
using testbackend::Account;

constexpr int kBadInputLevel = 20;
constexpr int kEdgeLevel = 21;

bool refused(const engine::http::Result& r) { return !r.isError && r.status >= 400 && r.status < 500; }

class Refusals : public testbackend::BackendTest {
 protected:
  engine::http::Result cloud(const std::string& name, const std::string& body, const std::string& token = {}) {
    return testbackend::cloud(client_, conn_, conn_.rootUrl, name, body, token);
  }
  Account account(const std::string& prefix) {
    Account a = testbackend::createAccount(client_, conn_, conn_.rootUrl, prefix + testbackend::uniqueSuffix());
    EXPECT_FALSE(a.token.empty()) << prefix;
    return a;
  }
  int count(const std::string& className, const Json& where) {
    return testbackend::storedCount(client_, conn_, className, where);
  }
  static Json pointer(const std::string& className, const std::string& id) {
    return {{"__type", "Pointer"}, {"className", className}, {"objectId", id}};
  }

  engine::http::Client client_;
};

TEST_F(Refusals, ImplausibleTimesAndLevelsAreRefusedAndNothingIsStored) {
  const Account player = account("Robot Ti");
  ASSERT_FALSE(player.token.empty());
  const std::string level = std::to_string(kBadInputLevel);
  // Raw bodies: NaN and Infinity are not JSON, but a client may send them.
  const std::string bodies[] = {
      R"({"level":)" + level + R"(,"levelTime":0})",
      R"({"level":)" + level + R"(,"levelTime":0.001})",
      R"({"level":)" + level + R"(,"levelTime":0.004})",
      R"({"level":)" + level + R"(,"levelTime":-5})",
      R"({"level":)" + level + R"(,"levelTime":NaN})",
      R"({"level":)" + level + R"(,"levelTime":Infinity})",
      R"({"level":)" + level + R"(,"levelTime":"NaN"})",
      R"({"level":)" + level + R"(,"levelTime":86400.01})",
      R"({"level":)" + level + R"(,"levelTime":"0.01"})",
      R"({"level":)" + level + R"(,"levelTime":null})",
      R"({"level":)" + level + R"(})",
      R"({"level":-1,"levelTime":10})",
      R"({"level":91,"levelTime":10})",
      R"({"level":2.5,"levelTime":10})",
      R"({"level":"3","levelTime":10})",
      R"({"levelTime":10})",
  };
  for (const std::string& b : bodies) {
    const auto r = cloud("uploadHighscore", b, player.token);
    EXPECT_TRUE(refused(r)) << b << " -> " << r.status << " " << r.body;
    EXPECT_TRUE(testbackend::body(r).contains("error")) << b << " -> " << r.body;
  }
  EXPECT_EQ(count("Highscore", {{"owner", pointer("_User", player.objectId)}}), 0);
}

TEST_F(Refusals, TimesAndLevelsAtTheEdgesAreTakenCutToHundredths) {
  struct Case {
    Json level, levelTime;
    double stored;
  };
  const Case cases[] = {{kEdgeLevel, 0.01, 0.01}, {kEdgeLevel, 0.019, 0.01}, {kEdgeLevel, 86400, 86400},
                        {0, 33.339, 33.33},         {90, 12.5, 12.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level.dump() + " " + c.levelTime.dump());
    const Account player = account("Robot Te");
    const auto r = cloud("uploadHighscore", Json{{"level", c.level}, {"levelTime", c.levelTime}}.dump(), player.token);
    ASSERT_EQ(r.status, 200) << r.body;
    const Json rows = testbackend::storedRecord(
        client_, conn_, "classes/Highscore?where=" + engine::http::escape(Json{{"owner", pointer("_User", player.objectId)}}.dump()));
    ASSERT_TRUE(rows.is_object()) << "the master key reads the entry";
    ASSERT_EQ(rows["results"].size(), 1u) << rows.dump();
    EXPECT_DOUBLE_EQ(rows["results"][0]["levelTime"].get<double>(), c.stored);
  }
}

// The names, each sent as raw JSON text (a lone surrogate and invalid UTF-8
// cannot be spelt otherwise).
struct BadName {
  const char* what;
  std::string json;  // the name as a JSON string literal, quotes included
};
std::vector<BadName> badNames(const std::string& prefix) {
  return {
      {"65 characters", "\"" + prefix + std::string(65 - prefix.size(), 'x') + "\""},
      {"a control character", "\"" + prefix + "\\u0007\""},
      {"an escape sequence", "\"" + prefix + "\\u001b[31m\""},
      {"a C1 control", "\"" + prefix + "\\u0085\""},
      {"a bidi override", "\"" + prefix + "\\u202e\""},
      {"a bidi isolate", "\"" + prefix + "\\u2067\""},
      {"a lone surrogate", "\"" + prefix + "\\udc00\""},
      {"invalid UTF-8", "\"" + prefix + "\xff\xfe\""},
      {"a NUL", "\"" + prefix + "\\u0000\""},
      {"no text", "12"},
      {"empty", "\"\""},
  };
}

TEST_F(Refusals, BadNamesAreRefusedOnSignUp) {
  const std::string prefix = "Robot Bn" + testbackend::uniqueSuffix();
  for (const BadName& n : badNames(prefix)) {
    const auto r = cloud("CreateUser", R"({"username":)" + n.json + R"(,"password":"pw123456"})");
    EXPECT_TRUE(refused(r)) << n.what << " -> " << r.status << " " << r.body;
    EXPECT_TRUE(testbackend::body(r).contains("error")) << n.what << " -> " << r.body;
  }
  // The REST sign-up beside the game's function is held to the same rule.
  for (const BadName& n : badNames(prefix)) {
    const auto r = testbackend::send(client_, conn_, conn_.rootUrl,
                                     {.path = "users", .body = R"({"username":)" + n.json + R"(,"password":"pw123456"})"});
    EXPECT_TRUE(refused(r)) << "POST /1/users, " << n.what << " -> " << r.status << " " << r.body;
  }
  EXPECT_EQ(count("_User", {{"username", {{"$regex", "^" + prefix}}}}), 0);
}

TEST_F(Refusals, BadNamesAreRefusedOnAUsersOwnRecord) {
  const Account player = account("Robot Bo");
  ASSERT_FALSE(player.token.empty());
  for (const BadName& n : badNames("Robot Bo")) {
    const auto r = testbackend::send(client_, conn_, conn_.rootUrl,
                                     {.method = engine::http::Method::Put,
                                      .path = "users/" + player.objectId,
                                      .body = R"({"username":)" + n.json + "}",
                                      .sessionToken = player.token});
    EXPECT_TRUE(refused(r)) << n.what << " -> " << r.status << " " << r.body;
  }
  const Json stored = testbackend::storedRecord(client_, conn_, "users/" + player.objectId);
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored.value("username", ""), player.username);
}

TEST_F(Refusals, NamesUpToSixtyFourCharactersOfAnyScriptAreTaken) {
  // Characters, not bytes or UTF-16 units: 64 of these are 256 bytes.
  std::string wide;
  for (int i = 0; i < 62; ++i) wide += "\xF0\x9F\xA4\x96";  // U+1F916
  const std::string names[] = {
      "Robot Ok" + testbackend::uniqueSuffix(),
      "Ro" + wide,
      "Rōbot Ü" + testbackend::uniqueSuffix(),
  };
  for (const std::string& name : names) {
    const Account a = testbackend::createAccount(client_, conn_, conn_.rootUrl, name);
    EXPECT_FALSE(a.token.empty()) << name;
  }
  // A player may still rename themselves.
  const Account player = account("Robot Rn");
  const std::string renamed = "Robot Rr" + testbackend::uniqueSuffix();
  const auto r = testbackend::send(client_, conn_, conn_.rootUrl,
                                   {.method = engine::http::Method::Put,
                                    .path = "users/" + player.objectId,
                                    .body = Json{{"username", renamed}}.dump(),
                                    .sessionToken = player.token});
  EXPECT_EQ(r.status, 200) << r.body;
}

TEST_F(Refusals, DeviceCallsNeedASessionAndTouchOnlyTheCallersOwnRecord) {
  const Account owner = account("Robot Do");
  const Account other = account("Robot Dx");
  const std::string token = "device-" + testbackend::uniqueSuffix();
  auto record = [&token](double totalScore) {
    return Json{{"deviceToken", token}, {"timezone", 0},        {"HighScore", 0}, {"NumSessions", 1},
                {"TotalScore", totalScore}, {"NumberPurchases", 0}, {"Language", "en"}}
        .dump();
  };
  struct Platform {
    const char* function;
    const char* stored;
  };
  for (const Platform& p : {Platform{"registerAndroidDevice", "android"}, Platform{"registerIOSDevice", "ios"}}) {
    const std::string fn = p.function;
    SCOPED_TRACE(fn);
    // Without a session nothing is made.
    EXPECT_TRUE(refused(cloud(fn, record(1))));
    EXPECT_TRUE(refused(cloud(fn, record(1), "r:forged")));
    EXPECT_EQ(count("Device", {{"deviceToken", token}, {"platform", p.stored}}), 0);

    ASSERT_EQ(cloud(fn, record(100), owner.token).status, 200);
    // Another account that knows the token can neither change nor take it.
    const auto taken = cloud(fn, record(5), other.token);
    EXPECT_TRUE(refused(taken)) << taken.status << " " << taken.body;
    // A device field that cannot be stored is refused, not a server fault.
    const auto nul = cloud(fn, R"({"deviceToken":")" + token + R"(\u0000"})", owner.token);
    EXPECT_TRUE(refused(nul)) << nul.status << " " << nul.body;
  }
  const Json rows = testbackend::storedRecord(
      client_, conn_, "classes/Device?where=" + engine::http::escape(Json{{"deviceToken", token}}.dump()));
  ASSERT_TRUE(rows.is_object());
  ASSERT_EQ(rows["results"].size(), 2u) << "one record per platform";
  for (const Json& row : rows["results"]) {
    EXPECT_EQ(row["owner"]["objectId"], owner.objectId);
    EXPECT_EQ(row["TotalScore"], 100);
  }
}

TEST_F(Refusals, InstallationsCannotBeMadeWithTheRestKeyAlone) {
  const std::string id = "a1b2c3d4-0000-4000-8000-" + std::to_string(100000000000LL + ::getpid());
  const auto r = testbackend::send(
      client_, conn_, conn_.rootUrl,
      {.path = "installations", .body = Json{{"deviceType", "android"}, {"installationId", id}, {"deviceToken", id}}.dump()});
  EXPECT_TRUE(refused(r)) << r.status << " " << r.body;
  EXPECT_EQ(count("_Installation", {{"installationId", id}}), 0);
  const auto listed = testbackend::send(client_, conn_, conn_.rootUrl,
                                        {.method = engine::http::Method::Get, .path = "installations"});
  EXPECT_TRUE(refused(listed)) << listed.status << " " << listed.body;
}

// The game keeps its one session for the life of the install and never
// signs in again: the server must not end it.
TEST_F(Refusals, TheSessionThatCreateUserMakesDoesNotExpire) {
  const Account player = account("Robot Se");
  ASSERT_FALSE(player.token.empty());
  const auto r = testbackend::send(client_, conn_, conn_.rootUrl,
                                   {.method = engine::http::Method::Get, .path = "sessions/me", .sessionToken = player.token});
  ASSERT_EQ(r.status, 200) << r.body;
  const Json session = testbackend::body(r);
  ASSERT_TRUE(session.is_object());
  EXPECT_EQ(session.value("sessionToken", ""), player.token);
  EXPECT_FALSE(session.contains("expiresAt")) << session.dump();
}

}  // namespace
