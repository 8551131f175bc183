// The game's online road against the real local backend (the CTest fixture):
// a first launch's splash makes the account and later calls are made as it;
// a second launch asks for no account; a best time goes up and the level's
// list comes back keyed "0", "1", ... fastest first, also through the
// progress store's won run and best-time request. Against a backend that
// refuses, hangs or answers garbage (the fault server) a won run is still
// kept on the device.
//
// The server is shared with other test processes: levels here are 60 to 63
// (no other test uses them), user names are drawn fresh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/backend_env.h"
#include "engine/device/device_info.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "engine/base/service.h"
#include "engine/base/log.h"
#include "scripts/parse.h"
#include "scripts/user.h"
#include "support/fault_server.h"
#include "support/launch.h"
#include "support/online_env.h"

namespace {

using engine::Json;
using game::CloudCallResult;
using game::LocalStorage;
using onlinetest::Launch;
using onlinetest::RecordingTransport;

class RealBackend : public testbackend::BackendTest {
 protected:
  void SetUp() override {
    testbackend::BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Start-up seeds the name generator from the clock; here every test
    // process must draw names of its own on the shared server.
    game::gameRandom().seed(static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
                            static_cast<std::uint32_t>(std::time(nullptr)));
  }

  // A client made from the settings file, as start-up makes one, sending
  // through `transport`.
  std::shared_ptr<game::Parse> clientOver(const RecordingTransport& transport) {
    auto client = std::make_shared<game::Parse>(game::Parse::Config::fromSettings(conn_.settings), transport.fn());
    EXPECT_TRUE(client->configured());
    return client;
  }

  // Runs frames (waiting for the network between them) until `done`.
  static bool runUntil(Launch& launch, RecordingTransport& transport, const std::function<bool()>& done,
                       std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      transport.client->waitForResults(std::chrono::milliseconds(50));
      transport.client->pump();
      launch.step();
    }
    return true;
  }

  // One call made outside the frame loop; its result.
  static CloudCallResult call(game::Parse& client, RecordingTransport& transport, const std::string& name,
                              const Json& params) {
    std::optional<CloudCallResult> got;
    client.callCloudCode(name, params, [&got](const CloudCallResult& r) { got = r; });
    EXPECT_TRUE(onlinetest::pumpUntil(client, [&got] { return got.has_value(); }, transport.client.get()));
    return got.value_or(CloudCallResult{std::nullopt, 0, true});
  }

  // A first launch up to the stored token; the token.
  std::string firstLaunch() {
    RecordingTransport transport(onlinetest::shortTimeouts());
    Launch launch(768, 1382, clientOver(transport));
    launch.step();
    EXPECT_EQ(transport.calls("CreateUser").size(), 1u);
    EXPECT_TRUE(runUntil(launch, transport, [] {
      return game::localStorage().read(LocalStorage::Keys::parseToken).has_value();
    })) << "no account within the bound";
    return game::localStorage().read(LocalStorage::Keys::parseToken).value_or(Json("")).get<std::string>();
  }

  // Tests that only upload share one level; a test that reads a list has a
  // level of its own, whose list must still be empty.
  static constexpr int kSharedLevel = 60;
  static constexpr int kUploadThenDownloadLevel = 61;
  static constexpr int kWonRunLevel = 62;
  int freshLevel(game::Parse& client, RecordingTransport& transport, int level) {
    const auto r = call(client, transport, "downloadHighscore", {{"level", level}});
    EXPECT_EQ(r.status, 200) << r.response.value_or("");
    const auto list = game::readLeaderboard(Json::parse(r.response.value_or(""), nullptr, false).value("result", Json()));
    EXPECT_TRUE(list && list->empty()) << "level " << level << " was played before";
    return level;
  }
  // A signed-in player (a first launch) with a client of its own, on a
  // level whose list holds two other players: one faster (10.5 s), one
  // slower (15 s).
  struct Played {
    std::string token, name;
    RecordingTransport transport{onlinetest::shortTimeouts()};
    std::shared_ptr<game::Parse> client;
    int level = 0;
  };
  void signInOnALevelWithOthers(int level) {
    played_.emplace();
    played_->token = firstLaunch();
    ASSERT_FALSE(played_->token.empty());
    played_->name = storedName();
    played_->client = clientOver(played_->transport);
    game::loadStoredSessionToken(*played_->client, game::localStorage());
    played_->level = freshLevel(*played_->client, played_->transport, level);
    ASSERT_NO_FATAL_FAILURE(otherPlayersOn(played_->level));
  }
  std::optional<Played> played_;
  std::optional<engine::ServiceGuard<game::Parse>> installed_;

  void otherPlayersOn(int level) {
    engine::http::Client other;
    for (double time : {10.5, 15.0}) {
      const std::string otherName = "Robot Zq" + testbackend::uniqueSuffix();
      const auto made = testbackend::callCloud(other, conn_, "CreateUser",
                                               {{"username", otherName}, {"password", game::user::drawSecureCode()}});
      const std::string otherToken = testbackend::body(made)["result"].value("sessionToken", "");
      ASSERT_FALSE(otherToken.empty());
      const auto r = testbackend::callCloud(other, conn_, "uploadHighscore",
                                            {{"level", level}, {"levelTime", time}, {"username", otherName}},
                                            otherToken);
      ASSERT_EQ(r.status, 200) << r.body;
    }
  }
  std::string storedName() {
    return game::localStorage().read(LocalStorage::Keys::username).value_or(Json("")).get<std::string>();
  }

  void TearDown() override {
    installed_.reset();
    played_.reset();
    game::resetDataControlModule();
  }

  onlinetest::ProgramState state_;
};

TEST_F(RealBackend, FirstLaunchMakesTheAccountAndLaterCallsAreMadeAsIt) {
  RecordingTransport transport(onlinetest::shortTimeouts());
  auto client = clientOver(transport);
  Launch launch(768, 1382, client);
  launch.step();

  const auto creates = transport.calls("CreateUser");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_FALSE(creates[0].hasHeader("X-Parse-Session-Token")) << "a new install has none";
  EXPECT_TRUE(creates[0].hasHeader("X-Parse-Application-Id", conn_.applicationId));
  EXPECT_TRUE(creates[0].hasHeader("X-Parse-REST-API-Key", conn_.restApiKey));
  const std::string name = storedName();
  EXPECT_TRUE(std::regex_match(name, std::regex("Robot [A-Za-z]{2}[0-9]{4}"))) << name;

  ASSERT_TRUE(runUntil(launch, transport, [] {
    return game::localStorage().read(LocalStorage::Keys::parseToken).has_value();
  }));
  const Json token = *game::localStorage().read(LocalStorage::Keys::parseToken);
  ASSERT_TRUE(token.is_string());
  ASSERT_FALSE(token.get<std::string>().empty());
  EXPECT_TRUE(client->hasSessionToken());
  ASSERT_TRUE(runUntil(launch, transport, [&launch] { return launch.onMap(); }));
  EXPECT_EQ(transport.calls("CreateUser").size(), 1u) << "one request per launch";

  // An upload is accepted only from a signed-in account: the header works.
  const auto up = call(*client, transport, "uploadHighscore",
                       {{"level", kSharedLevel}, {"levelTime", 12.34}, {"username", name}});
  EXPECT_FALSE(up.isError);
  EXPECT_EQ(up.status, 200) << up.response.value_or("");
  const auto uploads = transport.calls("uploadHighscore");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_TRUE(uploads[0].hasHeader("X-Parse-Session-Token", token.get<std::string>()));
}

TEST_F(RealBackend, SecondLaunchWithAStoredTokenAsksForNoAccount) {
  const std::string token = firstLaunch();
  ASSERT_FALSE(token.empty());
  const std::string name = storedName();

  RecordingTransport transport(onlinetest::shortTimeouts());
  auto client = clientOver(transport);
  Launch launch(768, 1382, client);
  ASSERT_TRUE(runUntil(launch, transport, [&launch] { return launch.onMap(); }));
  EXPECT_TRUE(transport.calls("CreateUser").empty());
  EXPECT_EQ(storedName(), name);
  EXPECT_TRUE(client->hasSessionToken());

  // The stored token is good with the server, for the device registration
  // as for best times.
  game::localStorage().write(LocalStorage::Keys::deviceToken, "device-" + testbackend::uniqueSuffix());
  engine::device::DeviceInfo device;
  game::sendDeviceRegistration("Android", device);
  ASSERT_TRUE(runUntil(launch, transport, [&client] { return client->pending() == 0; }));
  const auto registrations = transport.calls("registerAndroidDevice");
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_TRUE(registrations[0].hasHeader("X-Parse-Session-Token", token));
  const Json sent = Json::parse(registrations[0].body);
  for (const char* field : {"deviceToken", "timezone", "HighScore", "NumSessions", "TotalScore",
                            "NumberPurchases", "Language"}) {
    EXPECT_TRUE(sent.contains(field)) << field;
  }
  game::sendDeviceRegistration("Linux", device);
  EXPECT_EQ(client->pending(), 0u) << "nothing is registered on other platforms";

  const auto up = call(*client, transport, "uploadHighscore",
                       {{"level", kSharedLevel}, {"levelTime", 40.5}, {"username", name}});
  EXPECT_EQ(up.status, 200) << up.response.value_or("");
}

TEST_F(RealBackend, UploadThenDownloadGivesTheListFastestFirst) {
  ASSERT_NO_FATAL_FAILURE(signInOnALevelWithOthers(kUploadThenDownloadLevel));
  game::Parse& client = *played_->client;
  RecordingTransport& transport = played_->transport;
  const int level = played_->level;
  const std::string& name = played_->name;

  const auto up = call(client, transport, "uploadHighscore", {{"level", level}, {"levelTime", 12.349}, {"username", name}});
  ASSERT_EQ(up.status, 200) << up.response.value_or("");
  const auto down = call(client, transport, "downloadHighscore", {{"level", level}, {"levelTime", 12.34}});
  ASSERT_EQ(down.status, 200);
  ASSERT_TRUE(down.response);
  const Json reply = Json::parse(*down.response, nullptr, false);
  ASSERT_TRUE(reply.is_object());
  const Json& result = reply["result"];
  ASSERT_TRUE(result.is_object()) << "the list is an object, never an array";
  EXPECT_EQ(result.size(), 3u);
  for (const char* key : {"0", "1", "2"}) EXPECT_TRUE(result.contains(key)) << key;

  const auto list = game::readLeaderboard(result);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_DOUBLE_EQ((*list)[0].levelTime, 10.5);
  EXPECT_DOUBLE_EQ((*list)[1].levelTime, 12.34);
  EXPECT_DOUBLE_EQ((*list)[2].levelTime, 15);
  EXPECT_EQ((*list)[1].username, name);

  // (freshLevel has already read an empty object as an empty list.)
}

// A session the server no longer knows (here: signed out behind the game's
// back): the first call made with it is refused with code 209, which the
// client says once; the launch then plays offline and sends nothing more.
TEST_F(RealBackend, ASessionTheServerNoLongerKnowsTurnsTheLaunchOfflineOnce) {
  const std::string token = firstLaunch();
  ASSERT_FALSE(token.empty());
  {
    engine::http::Client http;
    engine::http::Request rq;
    rq.method = engine::http::Method::Post;
    rq.url = conn_.rootUrl + "1/logout";
    rq.headers = {{"X-Parse-Application-Id", conn_.applicationId},
                  {"X-Parse-REST-API-Key", conn_.restApiKey},
                  {"X-Parse-Session-Token", token}};
    int status = -1;
    http.send(std::move(rq), [&status](const engine::http::Result& r) { status = r.status; });
    while (status < 0 && http.waitForResults(std::chrono::seconds(30))) http.pump();
    ASSERT_EQ(status, 200) << "the session is ended on the server";
  }

  engine::log::Capture log;
  RecordingTransport transport(onlinetest::shortTimeouts());
  auto client = clientOver(transport);
  Launch launch(768, 1382, client);
  ASSERT_TRUE(runUntil(launch, transport, [&launch] { return launch.onMap(); }));
  EXPECT_TRUE(transport.calls("CreateUser").empty()) << "a stored token is kept, never replaced";

  const auto refused = call(*client, transport, "uploadHighscore", {{"level", kSharedLevel}, {"levelTime", 20.5}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(Json::parse(refused.response.value_or("{}"), nullptr, false).value("code", 0), 209);
  EXPECT_TRUE(client->sessionRefused());
  for (const char* fn : {"downloadHighscore", "uploadHighscore"}) {
    const auto r = call(*client, transport, fn, {{"level", kSharedLevel}, {"levelTime", 20.5}});
    EXPECT_TRUE(r.isError) << fn;
  }
  EXPECT_EQ(transport.records->size(), 1u) << "nothing more leaves this launch";
  int said = 0;
  for (const auto& line : log.lines()) said += line.find("code 209") != std::string::npos;
  EXPECT_EQ(said, 1);
  EXPECT_EQ(game::localStorage().read(LocalStorage::Keys::parseToken).value_or(Json("")), token);
}

// The same road as the player takes it: the progress store's won run sends
// the best time, and its best-time request brings the list back.
TEST_F(RealBackend, AWonRunsBestGoesUpAndComesBackInTheLevelsList) {
  ASSERT_NO_FATAL_FAILURE(signInOnALevelWithOthers(kWonRunLevel));
  std::shared_ptr<game::Parse> client = played_->client;
  RecordingTransport& transport = played_->transport;
  const int level = played_->level;
  const std::string& name = played_->name;
  const std::string& token = played_->token;
  installed_.emplace(client);
  game::resetDataControlModule();
  auto& d = game::dataControl();
  d.resetDataControl({});

  d.setLevelTime(12.349);
  d.playerWon(level);
  ASSERT_TRUE(onlinetest::pumpUntil(*client, [&client] { return client->pending() == 0; }, transport.client.get()));
  // A slower win sends the stored best again; the list keeps it.
  d.setLevelTime(14.2);
  d.playerWon(level);
  ASSERT_TRUE(onlinetest::pumpUntil(*client, [&client] { return client->pending() == 0; }, transport.client.get()));
  const auto uploads = transport.calls("uploadHighscore");
  ASSERT_EQ(uploads.size(), 2u);
  for (const auto& up : uploads) {
    EXPECT_EQ(Json::parse(up.body), (Json{{"level", level}, {"levelTime", 12.34}, {"username", name}}));
    EXPECT_TRUE(up.hasHeader("X-Parse-Session-Token", token));
  }

  std::optional<std::vector<game::LeaderboardEntry>> list;
  d.getHighScores(level, [&list](const std::vector<game::LeaderboardEntry>& got) { list = got; });
  ASSERT_TRUE(onlinetest::pumpUntil(*client, [&list] { return list.has_value(); }, transport.client.get()));
  const auto asked = transport.calls("downloadHighscore");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(Json::parse(asked.back().body), (Json{{"level", level}, {"levelTime", 12.34}}));
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].levelTime, 10.5);
  EXPECT_EQ((*list)[1].levelTime, 12.34);
  EXPECT_EQ((*list)[1].username, name);
  EXPECT_EQ((*list)[2].levelTime, 15);
}

// A backend that refuses, hangs, fails or answers garbage: the won run is
// kept on the device all the same, the list request calls nothing back and
// nothing is left under way.
TEST(UnreachableBackend, AWonRunIsKeptWhateverTheBackendDoes) {
  testhttp::FaultServer server;
  struct Case {
    const char* what;
    std::string path;  // empty: a port nobody listens on
  };
  const Case cases[] = {
      {"connection refused", ""},     {"hang past the time-out", "/hang"}, {"cut-off reply", "/cut"},
      {"status 500", "/status/500"}, {"not JSON", "/notjson"},           {"no body", "/empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    onlinetest::ProgramState state;
    game::resetDataControlModule();
    auto client = onlinetest::faultClient(server, c.path);
    engine::ServiceGuard<game::Parse> installed(client);
    auto& d = game::dataControl();
    d.resetDataControl({});
    d.increaseLives(-1);
    d.setLevelTime(20.5);
    d.playerWon(3);
    int lists = 0;
    d.getHighScores(3, [&lists](const auto&) { ++lists; });
    ASSERT_TRUE(onlinetest::pumpUntil(*client, [&client] { return client->pending() == 0; }));
    EXPECT_EQ(lists, 0);
    EXPECT_TRUE(d.isLevelCompleted(3));
    EXPECT_EQ(d.getLevelHighscore(3), 20.5);
    EXPECT_EQ(d.getNumberOfLives(), 5);
    game::resetDataControlModule();
  }
}

}  // namespace
