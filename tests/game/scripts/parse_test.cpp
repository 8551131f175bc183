// The backend client on its own: the records that travel over the protocol,
// where the settings point it, the fast failure without a backend, what a
// cloud call puts on the wire, and every transport failure of a local
// server that misbehaves on purpose (each listener once, none crashing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/device/device_info.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "support/fault_server.h"
#include "support/online_env.h"

namespace {

using engine::Json;
using game::CloudCallResult;
using game::LeaderboardEntry;
using game::Parse;

// --- Records ---------------------------------------------------------------

TEST(LeaderboardList, ReadsKeyedObjectsFastestFirstAndRefusesOtherShapes) {
  // Each row gives a reply text and the times it must yield. An absent `times` expects no list at
  // all, which is a different result from the empty vector that `{}` gives.
  struct Case {
    const char* what;
    const char* result;
    std::optional<std::vector<double>> times;  // nothing: not a list
  };
  // A time may be a number or a text, but the text must be numeric to its end: "21.25" reads as
  // 21.25, while "12s" is refused. 23.999 comes out as 23.99 because times are cut to hundredths,
  // not rounded. Keys must run from 0 without a gap, though their order in the text does not
  // matter.
  const Case cases[] = {
      {"empty object", R"({})", std::vector<double>{}},
      {"five entries", R"({"0":{"levelTime":20.5,"username":"Robot Ab1234"},"1":{"levelTime":"21.25"},
                          "2":{"levelTime":22},"3":{"levelTime":23.999},"4":{"levelTime":"30"}})",
       std::vector<double>{20.5, 21.25, 22, 23.99, 30}},
      {"keys out of order in the text", R"({"1":{"levelTime":2},"0":{"levelTime":1}})",
       std::vector<double>{1, 2}},
      {"a gap", R"({"0":{"levelTime":1},"2":{"levelTime":2}})", std::nullopt},
      {"not starting at 0", R"({"1":{"levelTime":1}})", std::nullopt},
      {"an array", R"([{"levelTime":1}])", std::nullopt},
      {"a text", R"("0")", std::nullopt},
      {"null", R"(null)", std::nullopt},
      {"time missing", R"({"0":{"username":"x"}})", std::nullopt},
      {"time not numeric", R"({"0":{"levelTime":"fast"}})", std::nullopt},
      {"time half numeric", R"({"0":{"levelTime":"12s"}})", std::nullopt},
      {"time a bool", R"({"0":{"levelTime":true}})", std::nullopt},
      {"entry not an object", R"({"0":12})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto list = game::readLeaderboard(Json::parse(c.result));
    // An ASSERT, because the lines below look into both optionals. It leaves the whole test, so a
    // mismatch here also skips the remaining rows.
    ASSERT_EQ(list.has_value(), c.times.has_value());
    if (!list) continue;
    // The loop below indexes both vectors by the length of one, so the lengths have to agree
    // first.
    ASSERT_EQ(list->size(), c.times->size());
    for (std::size_t i = 0; i < list->size(); ++i) EXPECT_DOUBLE_EQ((*list)[i].levelTime, (*c.times)[i]);
  }
  // A bad name is treated more mildly than a bad time: the username 7 is dropped and its entry
  // stays in the list, while an unreadable time refuses the list.
  const auto named = game::readLeaderboard(Json::parse(R"({"0":{"levelTime":1,"username":"Robot Xy0001"},
                                                           "1":{"levelTime":2,"username":7}})"));
  ASSERT_TRUE(named);
  EXPECT_EQ((*named)[0].username, "Robot Xy0001");
  EXPECT_FALSE((*named)[1].username) << "a name that is not a text counts as absent";
}

TEST(LeaderboardList, TruncatesToHundredthsWithoutLosingExactOnes) {
  // 0.29 is the telling row. In doubles 0.29 * 100 is 28.999999999999996, so a bare floor of the
  // product would give 0.28. 0.999 guards the other side, since rounding would lift it to 1.
  const std::pair<double, double> cases[] = {
      {31.259, 31.25}, {31.2, 31.2}, {31, 31}, {0.29, 0.29}, {0.999, 0.99}, {12.345678, 12.34}};
  // EXPECT_EQ compares the doubles exactly. The result must be the very double nearest to the
  // hundredth, not merely one close to it.
  for (const auto& [in, out] : cases) EXPECT_EQ(game::truncateToHundredths(in), out) << in;
  // Every time that is a whole number of hundredths (up to 1000 s) stays as
  // it is, and a hair below it drops to the hundredth before.
  for (int k = 1; k <= 100000; ++k) {
    const double t = k / 100.0;
    // ASSERT stops at the first bad k, where EXPECT could print up to 100000 failures.
    ASSERT_EQ(game::truncateToHundredths(t), t) << k;
    // nextafter gives the largest double below t, so a truncation that adds a tolerance before the
    // floor fails here. For k = 1 the expected result is 0, and for k = 100000 it is 999.99.
    ASSERT_EQ(game::truncateToHundredths(std::nextafter(t, 0.0)), (k - 1) / 100.0) << k;
  }
}

TEST(DeviceRegistrationRecord, TakesStoredFieldsAndNeedsADeviceToken) {
  onlinetest::ProgramState state;
  game::LocalStorage& store = game::localStorage();
  // The language is given explicitly, so the "sv" expected below does not depend on the machine
  // that runs the test.
  engine::device::DeviceInfo device({.language = std::string("sv")});
  EXPECT_FALSE(game::DeviceRegistration::collect(store, device, std::time(nullptr)))
      << "no registration without a token";
  // An empty token must count the same as one that was never stored.
  store.write(game::LocalStorage::Keys::deviceToken, "");
  EXPECT_FALSE(game::DeviceRegistration::collect(store, device, std::time(nullptr)));

  store.write(game::LocalStorage::Keys::deviceToken, "tok-123");
  store.write(game::LocalStorage::Keys::highScore, 42.5);
  store.write(game::LocalStorage::Keys::NumSessions, 7);
  // A text where a number belongs: collecting still succeeds, and only this field falls back to 0.
  store.write(game::LocalStorage::Keys::TotalScore, "not a number");
  const auto r = game::DeviceRegistration::collect(store, device, std::time(nullptr));
  ASSERT_TRUE(r);
  const Json j = r->toJson();
  EXPECT_EQ(j["deviceToken"], "tok-123");
  EXPECT_EQ(j["HighScore"], 42.5);
  EXPECT_EQ(j["NumSessions"], 7);
  EXPECT_EQ(j["TotalScore"], 0) << "an unreadable stored value counts as absent";
  // This key was never written in the test. The record still carries the field, with 0, instead of
  // leaving it out.
  EXPECT_EQ(j["NumberPurchases"], 0);
  EXPECT_EQ(j["Language"], "sv");
  // Only the type is checked, because the value follows the zone of the machine. The next test
  // pins the value with zones of its own.
  EXPECT_TRUE(j["timezone"].is_number());
  // The seven fields are the ones read above. The count makes an added field show up here even
  // though no line names it.
  EXPECT_EQ(j.size(), 7u);
}

TEST(DeviceRegistrationRecord, TimezoneIsStandardTimeEastPositive) {
  // A zone one hour east of UTC in winter and two in summer: standard time
  // is always +3600 s, daylight saving not counted.
  const char* previous = std::getenv("TZ");
  // The text is copied before the first setenv, which may overwrite or free what getenv pointed
  // to. After that `previous` serves only to tell whether the variable was set.
  const std::string saved = previous ? previous : "";
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  const std::time_t winter = 1704067200;  // 2024-01-01 00:00 UTC
  const std::time_t summer = 1719792000;  // 2024-07-01 00:00 UTC
  // The sign turns round here: a POSIX TZ text counts hours west of UTC, so the -1 in "CET-1CEST"
  // means one hour east and must come out as +3600.
  EXPECT_DOUBLE_EQ(game::standardTimeOffsetSeconds(winter), 3600);
  // In July the local clock of this zone stands at +7200, so code that simply took the offset of
  // the given moment would fail on this line.
  EXPECT_DOUBLE_EQ(game::standardTimeOffsetSeconds(summer), 3600);
  ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  ::tzset();
  // The July clock in this zone is at -4 hours, and standard time is -5, so the result is -18000.
  EXPECT_DOUBLE_EQ(game::standardTimeOffsetSeconds(summer), -5 * 3600);
  // An empty TZ is not the same as none, so a variable that was not set before is removed instead
  // of being set to "". The checks above are EXPECT and not ASSERT, so that a failure still gets
  // here and later tests keep their zone.
  if (previous) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
}

// --- Settings and the fast failure -----------------------------------------

TEST(ParseConfig, ComesFromSettingsAndNeedsRootAndBothKeys) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> values;
    std::string root;  // empty: not configured
  };
  // With only a host the address becomes https plus a closing slash. A given root goes ahead of
  // the host, and gets the slash if it lacks one, because call paths such as "1/functions/..." are
  // appended to it directly. The file: row has both keys, so its scheme alone refuses it.
  const Case cases[] = {
      {"host only becomes https",
       {{"backend.host", "api.example.test"}, {"backend.applicationId", "a"}, {"backend.restApiKey", "k"}},
       "https://api.example.test/"},
      {"root wins and gets its slash",
       {{"backend.rootUrl", "http://127.0.0.1:9/parse"}, {"backend.host", "x"}, {"backend.applicationId", "a"},
        {"backend.restApiKey", "k"}},
       "http://127.0.0.1:9/parse/"},
      {"no key", {{"backend.host", "api.example.test"}, {"backend.applicationId", "a"}}, ""},
      {"no host", {{"backend.applicationId", "a"}, {"backend.restApiKey", "k"}}, ""},
      {"not http", {{"backend.rootUrl", "file:///etc/"}, {"backend.applicationId", "a"}, {"backend.restApiKey", "k"}}, ""},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New settings for each row, so that a key set by one row cannot complete the next.
    engine::Settings s;
    for (const auto& [k, v] : c.values) s.set(k, v);
    const Parse::Config config = Parse::Config::fromSettings(s);
    EXPECT_EQ(config.configured(), !c.root.empty());
    // A refused row says only that the client is not configured. What rootUrl then holds is left
    // open.
    if (!c.root.empty()) {
      EXPECT_EQ(config.rootUrl, c.root);
    }
  }
}

// The keys and the session token travel with every call: a plain http
// root is taken only when it is this machine, and a refusal is said on
// stderr whatever the debug switch says.
TEST(ParseConfig, PlainHttpRootOnlyToThisMachine) {
  struct Case {
    const char* root;
    bool taken;
  };
  const Case cases[] = {
      {"https://api.example.test/", true},
      {"https://10.0.0.7:8443/parse/", true},
      {"http://127.0.0.1:1337/parse/", true},
      {"http://127.9.9.9/", true},
      {"http://localhost:8080/", true},
      {"http://[::1]:8080/", true},
      {"http://api.example.test/", false},
      {"http://10.0.0.7/", false},
      {"http://127.0.0.1.example.test/", false},
      {"http://localhost@api.example.test/", false},
      {"http://localhost.example.test/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    engine::log::Capture log;
    engine::log::setEnabled(false);
    engine::Settings s;
    s.set("backend.rootUrl", c.root);
    // Both keys are present in every row, so the root alone decides whether the client is
    // configured.
    s.set("backend.applicationId", "a");
    s.set("backend.restApiKey", "k");
    const Parse::Config config = Parse::Config::fromSettings(s);
    EXPECT_EQ(config.configured(), c.taken);
    // This checks both directions: a refused root must be reported even with the log switched off,
    // and an accepted one must not produce the message.
    EXPECT_EQ(log.contains("is plain http to another machine; refused"), !c.taken);
    if (c.taken) {
      EXPECT_EQ(config.rootUrl, c.root);
    }
  }
}

TEST(ParseOffline, EveryCallFailsOnceFromPumpNeverInsideTheCall) {
  // The empty Config has neither a root nor keys, which is the state of a game without a backend.
  Parse client(Parse::Config{}, onlinetest::shortTimeouts());
  ASSERT_FALSE(client.configured());
  std::vector<CloudCallResult> seen;
  auto listener = [&seen](const CloudCallResult& r) { seen.push_back(r); };
  // One call for each kind of operation, eight in all, sharing one listener. The counts of 8 below
  // rely on that.
  client.callCloudCode("downloadHighscore", {{"level", 3}}, listener);
  client.get("classes/Thing", {{"limit", 1}}, listener);
  client.getWhere("classes/Thing", {{"a", 1}}, listener);
  client.post("classes/Thing", {{"a", 1}}, listener);
  client.put("classes/Thing/x", {{"a", 1}}, listener);
  client.deleteObject("classes/Thing/x", listener);
  client.uploadfile("a.jpg", "/tmp", "a.jpg", "image/jpeg", listener);
  client.downloadFile("https://example.test/a.jpg", "a.jpg", "/tmp", listener);
  EXPECT_TRUE(seen.empty()) << "listeners run later, not from inside the call";
  // A failure that is waiting for its listener counts as pending, so code that waits for pending()
  // to reach 0 also waits for these.
  EXPECT_EQ(client.pending(), 8u);
  // pump returns how many listeners it served: 8 here, and 0 on the second round below.
  EXPECT_EQ(client.pump(), 8u);
  ASSERT_EQ(seen.size(), 8u);
  for (const auto& r : seen) {
    EXPECT_TRUE(r.isError);
    // Status 0 stands for no HTTP reply at all. The transport failures further down report the
    // same, so a listener needs no special case for being offline.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.response);
  }
  EXPECT_EQ(client.pump(), 0u) << "once only";
}

// A screen that asked while offline and went away before the next frame
// must not hear the failure: its listener may point into the screen.
TEST(ParseOffline, FastFailureToAnOwnerThatIsGoneIsDropped) {
  enum class OwnerState { None, Alive, GoneBeforePump, ResetBeforePump };
  struct Case {
    const char* what;
    OwnerState owner;
    int calls;
  };
  const Case cases[] = {
      {"no owner", OwnerState::None, 1},
      {"owner still there", OwnerState::Alive, 1},
      {"owner gone before the pump", OwnerState::GoneBeforePump, 0},
      {"owner reset before the pump", OwnerState::ResetBeforePump, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse client(Parse::Config{}, onlinetest::shortTimeouts());
    // The owner sits behind a pointer so that a row can destroy it between the call and the pump.
    auto owner = std::make_unique<engine::Lifetime>();
    // The listener shares ownership of the counter, so its copy stays valid for as long as the
    // client keeps the listener.
    auto calls = std::make_shared<int>(0);
    // A default LifetimeToken means that nobody owns the call, and its failure is then delivered.
    // Only a token whose owner has ended causes a drop.
    client.callCloudCode("downloadHighscore", {{"level", 2}}, [calls](const CloudCallResult&) { ++*calls; },
                         c.owner == OwnerState::None ? engine::LifetimeToken{} : owner->token());
    // The two resets differ: `owner.reset()` destroys the Lifetime, while `owner->reset()` keeps
    // the object and ends the tokens it gave out so far. Both must silence the listener.
    if (c.owner == OwnerState::GoneBeforePump) owner.reset();
    if (c.owner == OwnerState::ResetBeforePump) owner->reset();
    client.pump();
    // The second pump shows that a delivered failure does not come again and that a dropped one
    // does not turn up late.
    client.pump();
    EXPECT_EQ(*calls, c.calls);
    // A dropped failure must leave the queue too, or pending() would never get back to 0.
    EXPECT_EQ(client.pending(), 0u);
  }
}

TEST(ParseOffline, TheProgramClientWithoutSettingsPlaysOffline) {
  onlinetest::ProgramState state;
  // Empty settings are not enough for this test: each key also has an environment variable, and
  // one that is set could name a backend.
  for (const char* key : {"backend.rootUrl", "backend.host", "backend.applicationId", "backend.restApiKey"}) {
    ASSERT_EQ(std::getenv(engine::Settings::environmentName(key).c_str()), nullptr)
        << "this test needs an environment without a backend";
  }
  // This has to be written before makeProgramClient, which reads the token while it makes the
  // client.
  game::localStorage().write(game::LocalStorage::Keys::parseToken, "r:stored");
  const engine::Settings none;
  std::unique_ptr<Parse> client = game::makeProgramClient(none, game::localStorage());
  EXPECT_FALSE(client->configured());
  EXPECT_TRUE(client->hasSessionToken()) << "the stored token is read when the client is made";
  int calls = 0;
  client->callCloudCode("uploadHighscore", {{"level", 1}}, [&calls](const CloudCallResult& r) {
    ++calls;
    EXPECT_TRUE(r.isError);
  });
  client->pump();
  client->pump();
  EXPECT_EQ(calls, 1);
}

// --- On the wire ------------------------------------------------------------

class ParseWire : public ::testing::Test {
 protected:
  // The fault server answers by exact path and ignores the query, so the
  // client's "1/functions/<name>" is made to follow a "?".
  Parse::Config configFor(const std::string& path) const {
    // The Config is filled in directly and not through fromSettings, which would put a slash after
    // "?to=" and change the paths the tests expect.
    return Parse::Config{server_.url(path + "?to="), "app-id-0123456789", "rest-key-9876543210"};
  }
  // gtest makes a new fixture for each test, so every TEST_F has a server of its own. The server
  // also outlives the clients, which are locals of the test body.
  testhttp::FaultServer server_;
};

TEST_F(ParseWire, CloudCallIsAJsonPostWithTheHeaderSetOfThatMoment) {
  Parse client(configFor("/echo"), onlinetest::shortTimeouts());
  std::vector<CloudCallResult> seen;
  auto keep = [&seen](const CloudCallResult& r) { seen.push_back(r); };

  // This call is made before the token is set. Its headers must be fixed at the time of the call,
  // so the request goes out without a token even if it is sent after the next line has run.
  client.callCloudCode("uploadHighscore", {{"level", 4}, {"levelTime", 12.5}, {"username", "Robot Ab1234"}}, keep);
  client.setSessionToken("r:session-token-value");
  client.callCloudCode("downloadHighscore", {{"level", 4}}, keep);
  ASSERT_TRUE(onlinetest::pumpUntil(client, [&seen] { return seen.size() == 2; }));

  std::vector<Json> echoed;
  for (const auto& r : seen) {
    ASSERT_FALSE(r.isError);
    ASSERT_EQ(r.status, 200);
    ASSERT_TRUE(r.response);
    // The /echo path answers with the request it received, as JSON with its method, path, headers
    // and body. That is how the test sees what went over the wire.
    echoed.push_back(Json::parse(*r.response));
  }
  // Replies come in completion order: find each by its body.
  std::sort(echoed.begin(), echoed.end(), [](const Json& a, const Json& b) {
    // The order is descending by path, so "uploadHighscore" comes before "downloadHighscore" and
    // the upload is element 0.
    return a["path"].get<std::string>() > b["path"].get<std::string>();
  });
  const Json& upload = echoed[0];
  const Json& download = echoed[1];
  EXPECT_EQ(upload["method"], "POST");
  EXPECT_EQ(upload["path"], "/echo?to=1/functions/uploadHighscore");
  // The body is compared as parsed JSON, so the order of its keys and its spacing are free to
  // change.
  EXPECT_EQ(Json::parse(upload["body"].get<std::string>()),
            (Json{{"level", 4}, {"levelTime", 12.5}, {"username", "Robot Ab1234"}}));
  EXPECT_EQ(upload["headers"]["content-type"], "application/json");
  EXPECT_EQ(upload["headers"]["x-parse-application-id"], "app-id-0123456789");
  EXPECT_EQ(upload["headers"]["x-parse-rest-api-key"], "rest-key-9876543210");
  EXPECT_FALSE(upload["headers"].contains("x-parse-session-token")) << "no token yet";
  EXPECT_EQ(download["path"], "/echo?to=1/functions/downloadHighscore");
  EXPECT_EQ(download["headers"]["x-parse-session-token"], "r:session-token-value");
}

TEST_F(ParseWire, TransportFailuresReachTheListenerOnceAndNothingLeaks) {
  struct Case {
    const char* what;
    std::string path;  // empty: a port nobody listens on
    bool isError;
    int status;
    bool hasBody;
  };
  // isError means that no complete reply arrived. A 500 or a body that is not JSON is still a
  // reply, so callers must look at status and body themselves. The 204 row shows that a reply
  // without a body leaves `response` absent instead of holding an empty text.
  const Case cases[] = {
      {"connection refused", "", true, 0, false},
      {"cut-off reply", "/cut", true, 0, false},
      {"hang past the time-out", "/hang", true, 0, false},
      {"status 500", "/status/500", false, 500, true},
      {"not JSON", "/notjson", false, 200, true},
      {"no body", "/empty", false, 204, false},
  };
  // One capture spans all the rows, so the search at the end covers the log of every kind of
  // failure.
  engine::log::Capture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse::Config config =
        c.path.empty()
            ? Parse::Config{"http://127.0.0.1:" + std::to_string(testhttp::FaultServer::closedPort()) + "/",
                            "app-id-0123456789", "rest-key-9876543210"}
            : configFor(c.path);
    // Only the hanging path gets the small limit of 300, as that row has to wait it out. The
    // others get 10000, so a slow machine does not turn their result into a time-out.
    Parse client(config, onlinetest::shortTimeouts(c.path == "/hang" ? 300 : 10000));
    client.setSessionToken("r:secret-session");
    int calls = 0;
    CloudCallResult got;
    client.callCloudCode("CreateUser", {{"username", "Robot Zz9999"}, {"password", "pAgCy6sxaIkAu1vw"}},
                         [&calls, &got](const CloudCallResult& r) {
                           ++calls;
                           got = r;
                         });
    ASSERT_TRUE(onlinetest::pumpUntil(client, [&calls] { return calls > 0; }));
    // One more pump after the first delivery would bring out a listener that is called twice.
    client.pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.isError, c.isError);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.response.has_value(), c.hasBody);
    EXPECT_EQ(client.pending(), 0u);
  }
  // The texts searched for are the beginnings of the values used above, so a value that is logged
  // in shortened form is found as well.
  for (const auto& line : log.lines()) {
    for (const char* secret : {"r:secret-session", "pAsSw0rd", "app-id-0123", "rest-key-9876"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

TEST_F(ParseWire, RestOperationsBuildTheirAddresses) {
  Parse client(Parse::Config{server_.url("/echo?to="), "app", "key"}, onlinetest::shortTimeouts());
  std::vector<Json> echoed;
  // A reply without a body is not kept. The list then stays too short, and the pumpUntil that
  // follows reports the failure.
  auto keep = [&echoed](const CloudCallResult& r) {
    if (r.response) echoed.push_back(Json::parse(*r.response));
  };
  client.get("classes/Score", {{"limit", 2}, {"order", "-time"}}, keep);
  // Each reply is awaited before the next call, so the index in `echoed` is the order of the calls
  // and no sorting is needed here.
  ASSERT_TRUE(onlinetest::pumpUntil(client, [&echoed] { return echoed.size() == 1; }));
  client.getWhere("classes/Score", {{"level", 3}}, keep, {{"limit", 5}});
  ASSERT_TRUE(onlinetest::pumpUntil(client, [&echoed] { return echoed.size() == 2; }));
  client.put("classes/Score/abc", {{"time", 3}}, keep);
  ASSERT_TRUE(onlinetest::pumpUntil(client, [&echoed] { return echoed.size() == 3; }));
  client.deleteObject("classes/Score/abc", keep);
  ASSERT_TRUE(onlinetest::pumpUntil(client, [&echoed] { return echoed.size() == 4; }));

  EXPECT_EQ(echoed[0]["method"], "GET");
  EXPECT_EQ(echoed[0]["path"], "/echo?to=1/classes/Score?limit=2&order=-time");
  // The query object travels as percent-encoded JSON: %7B%22level%22%3A3%7D is {"level":3}. The
  // extra parameters follow after it.
  EXPECT_EQ(echoed[1]["path"], "/echo?to=1/classes/Score?where=%7B%22level%22%3A3%7D&limit=5");
  EXPECT_EQ(echoed[2]["method"], "PUT");
  EXPECT_EQ(Json::parse(echoed[2]["body"].get<std::string>()), (Json{{"time", 3}}));
  EXPECT_EQ(echoed[3]["method"], "DELETE");
  EXPECT_EQ(echoed[3]["body"], "");
}

TEST(ParseFiles, KeysGoOnlyToTheBackendAndNamesStayInTheirFolder) {
  // The fake transport records each request in `sent` and answers only when told to, so nothing
  // here touches the network or the disk.
  onlinetest::FakeTransport fake;
  Parse client(Parse::Config{"https://backend.example.test/", "app", "key"}, fake.fn());
  client.setSessionToken("r:tok");
  int failures = 0;
  auto count = [&failures](const CloudCallResult& r) { failures += r.isError ? 1 : 0; };

  client.downloadFile("https://backend.example.test/1/files/pic.jpg", "pic.jpg", "/tmp/x", count);
  client.downloadFile("https://elsewhere.example.test/pic.jpg", "pic.jpg", "/tmp/x", count);
  client.uploadfile("Default.jpg", "/tmp/x", "shot one.jpg", "image/jpeg", count);
  client.uploadfile("../secret", "/tmp/x", "s", "text/plain", count);
  client.downloadFile("https://backend.example.test/a", "/etc/passwd", "/tmp/x", count);

  // Five calls were made but only three were handed over. "../secret" and "/etc/passwd" are
  // refused before the transport sees them.
  ASSERT_EQ(fake.sent->size(), 3u);
  // Names are compared exactly, case included, as the client wrote them. The echo server in the
  // tests above reports them in lower case.
  const auto has = [](const engine::http::Request& rq, const std::string& name) {
    for (const auto& [n, v] : rq.headers) if (n == name) return true;
    return false;
  };
  EXPECT_TRUE(has((*fake.sent)[0].request, "X-Parse-Session-Token"));
  EXPECT_EQ((*fake.sent)[0].request.downloadPath, "/tmp/x/pic.jpg");
  EXPECT_TRUE((*fake.sent)[1].request.headers.empty()) << "no keys for another host";
  const auto& upload = (*fake.sent)[2].request;
  // The name on the server and the local file are separate arguments. The server name is encoded
  // for the address, its space becoming %20, while uploadPath joins the folder and the local name
  // unchanged.
  EXPECT_EQ(upload.url, "https://backend.example.test/1/files/shot%20one.jpg");
  EXPECT_EQ(upload.uploadPath, "/tmp/x/Default.jpg");
  // An upload carries the type of the file, not the application/json of the other calls.
  EXPECT_EQ(upload.headers.front(), (std::pair<std::string, std::string>{"Content-Type", "image/jpeg"}));
  EXPECT_TRUE(has(upload, "X-Parse-REST-API-Key"));
  client.pump();
  // The three requests that were sent never get an answer in this test, so only the two refusals
  // can count.
  EXPECT_EQ(failures, 2) << "the two names that leave the folder fail at once";
}

// --- A session the backend no longer knows --------------------------------

int refusalNotices(const engine::log::Capture& log) {
  // Counts log lines, not occurrences: the comparison adds 1 for a line that holds the text and 0
  // for any other.
  int n = 0;
  for (const auto& line : log.lines()) n += line.find("no longer accepts this install's session") != std::string::npos;
  return n;
}

TEST(ParseSession, OnlyACode209ToACallWithTheTokenTurnsTheLaunchOffline) {
  using onlinetest::FakeTransport;
  struct Case {
    const char* what;
    bool withToken;
    engine::http::Result reply;
    bool offline;
  };
  // Only the first row meets every condition: the call carried a token, the status is 400, and the
  // body is JSON with the number 209 as its code. Each other row breaks one of these, for instance
  // with a 209 under status 500 or as a text, and must leave the client online.
  const Case cases[] = {
      {"code 209", true, FakeTransport::answer(400, R"({"code":209,"error":"Invalid session token"})"), true},
      {"code 209 before the account exists", false, FakeTransport::answer(400, R"({"code":209,"error":"x"})"), false},
      {"another error", true, FakeTransport::answer(400, R"({"code":141,"error":"x"})"), false},
      {"code as text", true, FakeTransport::answer(400, R"({"code":"209"})"), false},
      {"a server fault", true, FakeTransport::answer(500, R"({"code":209})"), false},
      {"a success", true, FakeTransport::answer(200, R"({"code":209,"result":{}})"), false},
      {"not JSON", true, FakeTransport::answer(400, "209"), false},
      {"no answer", true, FakeTransport::transportError(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::log::Capture log;
    FakeTransport fake;
    Parse client(Parse::Config{"https://backend.example.test/", "app", "key"}, fake.fn());
    if (c.withToken) client.setSessionToken("r:gone");
    std::optional<CloudCallResult> first;
    client.callCloudCode("uploadHighscore", {{"level", 1}, {"levelTime", 9.5}},
                         [&first](const CloudCallResult& r) { first = r; });
    ASSERT_EQ(fake.sent->size(), 1u);
    // The fake delivers the reply within this call, so `first` is filled without a pump.
    fake.reply(0, c.reply);
    ASSERT_TRUE(first);
    // A transport error has no HTTP status, so the listener must see 0 for it.
    EXPECT_EQ(first->status, c.reply.isError ? 0 : c.reply.status) << "the caller sees the reply as it came";
    EXPECT_EQ(client.sessionRefused(), c.offline);
    EXPECT_EQ(refusalNotices(log), c.offline ? 1 : 0);

    // The next calls: not sent at all while offline, each failing once from
    // the next pump.
    int failed = 0;
    for (const char* fn : {"downloadHighscore", "registerAndroidDevice"}) {
      client.callCloudCode(fn, {{"level", 1}}, [&failed](const CloudCallResult& r) { failed += r.isError; });
    }
    // The first call is already in the list. While offline it stays the only one, otherwise the
    // two new calls make it 3.
    EXPECT_EQ(fake.sent->size(), c.offline ? 1u : 3u);
    client.pump();
    client.pump();
    // A client that is still online has sent both calls, and the fake leaves them unanswered, so
    // neither counts as failed.
    EXPECT_EQ(failed, c.offline ? 2 : 0);
    EXPECT_EQ(refusalNotices(log), c.offline ? 1 : 0) << "said once";
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("r:gone"), std::string::npos) << line;
  }
}

TEST(ParseSession, CallsAlreadyUnderWayWhenTheSessionIsRefusedSayItOnce) {
  using onlinetest::FakeTransport;
  engine::log::Capture log;
  FakeTransport fake;
  Parse client(Parse::Config{"https://backend.example.test/", "app", "key"}, fake.fn());
  client.setSessionToken("r:gone");
  int answered = 0;
  // All three calls go out while the session still counts as good, so each of them gets its own
  // 209.
  for (int i = 0; i < 3; ++i) {
    client.callCloudCode("uploadHighscore", {{"level", i}}, [&answered](const CloudCallResult&) { ++answered; });
  }
  for (std::size_t i = 0; i < 3; ++i) fake.reply(i, FakeTransport::answer(400, R"({"code":209,"error":"x"})"));
  // The first reply turns the client offline, but the other two listeners must still get their
  // answers.
  EXPECT_EQ(answered, 3);
  EXPECT_TRUE(client.sessionRefused());
  EXPECT_EQ(refusalNotices(log), 1);
  EXPECT_EQ(client.pending(), 0u);
}

}  // namespace
