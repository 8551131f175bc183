// The anonymous account: which "CreateUser" replies make an account (the
// token stored and carried by later calls) and which store nothing; the
// callback runs once either way; the credentials' forms and sources.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/service.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "scripts/user.h"
#include "support/fault_server.h"
#include "support/online_env.h"

namespace {

using engine::Json;
using game::LocalStorage;
using onlinetest::FakeTransport;

// Follows an account request from the call to the stored token, over a fake transport that keeps
// each request until the test answers it. A reply can leave its mark in three places: the
// callback, the token in local storage and the token held by the client for its later headers. The
// fixture installs its client as the program's own, which is how the user functions reach it.
// Later tests repeat the failures over a real local server and check the form of the drawn names
// and codes.
class CreateAccount : public ::testing::Test {
 protected:
  void SetUp() override {
    client_ = std::make_shared<game::Parse>(game::Parse::Config{"https://backend.example.test/", "app", "key"},
                                            fake_.fn());
    clientGuard_.emplace(client_);
  }
  // Empty when no token is stored, which is how the tests recognise that no account was made.
  std::optional<Json> storedToken() { return game::localStorage().read(LocalStorage::Keys::parseToken); }

  // Members are destroyed in reverse order: the guard takes the client out of service first, then
  // the client goes, then the transport, and the program state last. Keep this order when adding
  // members.
  onlinetest::ProgramState state_;
  FakeTransport fake_;
  std::shared_ptr<game::Parse> client_;
  std::optional<engine::ServiceGuard<game::Parse>> clientGuard_;
};

TEST_F(CreateAccount, OutcomeTable) {
  // Tells what the callback is given. A reply that parses to a JSON object is handed on whatever
  // its status or token; any other reply, or none, gives an empty optional.
  enum class Answer { None, Body };
  struct Case {
    const char* what;
    engine::http::Result reply;
    // Separate from the answer: a 400 reply with a token reaches the callback but makes no
    // account.
    bool account;
    Answer answer;
  };
  const auto ok = [](const char* body) { return FakeTransport::answer(200, body); };
  const Case cases[] = {
      {"plain success", ok(R"({"result":{"sessionToken":"r:t1"}})"), true, Answer::Body},
      {"isError false wins over error", ok(R"({"isError":false,"error":"x","result":{"sessionToken":"r:t2"}})"),
       true, Answer::Body},
      {"error without isError", ok(R"({"error":"taken","result":{"sessionToken":"r:t3"}})"), false, Answer::Body},
      {"isError true", ok(R"({"isError":true,"result":{"sessionToken":"r:t4"}})"), false, Answer::Body},
      {"isError not a boolean", ok(R"({"isError":"false","result":{"sessionToken":"r:t5"}})"), false,
       Answer::Body},
      {"no result", ok(R"({})"), false, Answer::Body},
      {"result not an object", ok(R"({"result":"r:t6"})"), false, Answer::Body},
      {"no token", ok(R"({"result":{}})"), false, Answer::Body},
      {"empty token", ok(R"({"result":{"sessionToken":""}})"), false, Answer::Body},
      {"token a number", ok(R"({"result":{"sessionToken":42}})"), false, Answer::Body},
      {"token null", ok(R"({"result":{"sessionToken":null}})"), false, Answer::Body},
      // A token that no header can carry would fail every later call for
      // good, since the device never asks for another one.
      {"token with a line break", ok(R"({"result":{"sessionToken":"r:a\r\nX-Evil: 1"}})"), false, Answer::Body},
      {"token with a control character", ok(R"({"result":{"sessionToken":"r:a\u0001b"}})"), false,
       Answer::Body},
      {"token with a NUL", ok(R"({"result":{"sessionToken":"r:a\u0000b"}})"), false, Answer::Body},
      {"status 400 with a token", FakeTransport::answer(400, R"({"result":{"sessionToken":"r:t7"}})"), false,
       Answer::Body},
      {"status 201 with a token", FakeTransport::answer(201, R"({"result":{"sessionToken":"r:t8"}})"), false,
       Answer::Body},
      {"status 500 error body", FakeTransport::answer(500, R"({"code":1,"error":"down"})"), false, Answer::Body},
      {"not JSON", ok("<html>oops</html>"), false, Answer::None},
      {"cut JSON", ok(R"({"result":{"sessionTo)"), false, Answer::None},
      {"an array", ok(R"([{"result":{"sessionToken":"r:t9"}}])"), false, Answer::None},
      {"a bare text", ok(R"("r:t10")"), false, Answer::None},
      {"JSON null", ok("null"), false, Answer::None},
      {"empty body", ok(""), false, Answer::None},
      {"no answer at all", FakeTransport::transportError(), false, Answer::None},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // Both places are cleared, or the token of an earlier successful case would make a later
    // refusal look like an account.
    game::localStorage().deleteKey(LocalStorage::Keys::parseToken);
    client_->setSessionToken("");
    int calls = 0;
    std::optional<Json> answer;
    game::user::create({"Robot Ab1234", "pw"}, [&calls, &answer](const std::optional<Json>& a) {
      ++calls;
      answer = a;
    });
    // The fake keeps earlier requests, so case i is answered as request i.
    ASSERT_EQ(fake_.sent->size(), i + 1);
    EXPECT_EQ(calls, 0) << "nothing happens before the answer";
    fake_.reply(i, c.reply);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer.has_value(), c.answer == Answer::Body);
    EXPECT_EQ(storedToken().has_value(), c.account);
    EXPECT_EQ(client_->hasSessionToken(), c.account);
    if (c.account) {
      // The expected token is read from the reply itself, so a case states it just once.
      const std::string token = Json::parse(c.reply.body)["result"]["sessionToken"];
      EXPECT_EQ(*storedToken(), token);
      const auto headers = client_->headers();
      // The session token is the last header in the list; adding one after it would break this
      // check.
      EXPECT_EQ(headers.back(), (std::pair<std::string, std::string>{"X-Parse-Session-Token", token}));
    }
  }
}

TEST_F(CreateAccount, SendsBothCredentialsStoresNeitherAndLaterCallsCarryTheToken) {
  // Capturing starts before the call, so lines logged while the request is made are searched too.
  engine::log::Capture log;
  game::user::create({"Robot Qw0042", "S3cretSecretPw16"});  // no callback: fine
  ASSERT_EQ(fake_.sent->size(), 1u);
  const auto& rq = (*fake_.sent)[0].request;
  EXPECT_EQ(rq.url, "https://backend.example.test/1/functions/CreateUser");
  // Compared as parsed JSON, so the order of the keys in the body does not matter.
  EXPECT_EQ(Json::parse(rq.body), (Json{{"password", "S3cretSecretPw16"}, {"username", "Robot Qw0042"}}));
  fake_.reply(0, FakeTransport::answer(200, R"({"result":{"sessionToken":"r:abc"}})"));

  game::parse().callCloudCode("uploadHighscore", {{"level", 1}, {"levelTime", 9.5}}, {});
  ASSERT_EQ(fake_.sent->size(), 2u);
  bool carried = false;
  // The |= keeps a match found earlier while the loop goes on through the remaining headers.
  for (const auto& [n, v] : (*fake_.sent)[1].request.headers) carried |= n == "X-Parse-Session-Token" && v == "r:abc";
  EXPECT_TRUE(carried);

  // The password is nowhere in the store and in no log line; nor the token.
  for (const char* key : LocalStorage::Keys::all) {
    // Just the password is looked for here, since the token is meant to be in the store.
    const auto value = game::localStorage().read(key);
    if (value) {
      EXPECT_EQ(value->dump().find("S3cretSecretPw16"), std::string::npos) << key;
    }
  }
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("S3cretSecretPw16"), std::string::npos) << line;
    EXPECT_EQ(line.find("r:abc"), std::string::npos) << line;
  }
}

TEST_F(CreateAccount, ReplyAfterTheClientWasReplacedStoresTheTokenButTouchesNoDeadClient) {
  game::user::create({"Robot Ab1234", "pw"});
  // The listener is moved out so that it can still be called once the client is gone, as a late
  // network answer would do.
  auto listener = std::move((*fake_.sent)[0].listener);
  // Taken out of service before the test lets go of its own pointer.
  clientGuard_.reset();
  client_.reset();  // the client that made the call is gone
  listener(FakeTransport::answer(200, R"({"result":{"sessionToken":"r:late"}})"));
  EXPECT_EQ(*storedToken(), "r:late") << "the next launch uses it";
}

TEST(CreateAccountOverTheWire, TransportFailuresStoreNothingAndCallBackOnce) {
  testhttp::FaultServer server;
  struct Case {
    const char* what;
    std::string path;  // empty: connection refused
    bool answer;
  };
  // The 500 and /echo cases carry an answer without making an account: their bodies parse as JSON
  // objects but hold no usable token.
  const Case cases[] = {
      {"refused", "", false}, {"cut off", "/cut", false}, {"hang", "/hang", false},
      {"500", "/status/500", true}, {"not JSON", "/notjson", false},
      {"200 without a token", "/echo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new state for each case, declared before the client so that it outlives it.
    onlinetest::ProgramState state;
    auto client = onlinetest::faultClient(server, c.path);
    engine::ServiceGuard<game::Parse> installed(client);
    int calls = 0;
    std::optional<Json> answer;
    game::user::create({"Robot Ab1234", "pw"}, [&calls, &answer](const std::optional<Json>& a) {
      ++calls;
      answer = a;
    });
    ASSERT_TRUE(onlinetest::pumpUntil(*client, [&calls] { return calls > 0; }));
    // One more pump after the first callback, so that a second one would show up in the count.
    client->pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer.has_value(), c.answer);
    EXPECT_FALSE(game::localStorage().read(LocalStorage::Keys::parseToken));
    EXPECT_FALSE(client->hasSessionToken());
  }
}

TEST(Credentials, UserNameForm) {
  engine::Random random(1234);
  const std::regex form("Robot [A-Za-z]{2}[0-9]{4}");
  std::set<std::string> names;
  bool upper = false, lower = false;
  for (int i = 0; i < 200; ++i) {
    const std::string name = game::user::drawUserName(random);
    ASSERT_TRUE(std::regex_match(name, form)) << name;
    names.insert(name);
    // "Robot " takes six characters, so index 6 is the first drawn letter.
    upper |= std::isupper(static_cast<unsigned char>(name[6])) != 0;
    lower |= std::islower(static_cast<unsigned char>(name[6])) != 0;
  }
  // There are 52 * 52 * 10000 = 27,040,000 possible names, so repeats among 200 are rare; the
  // bound still allows a few.
  EXPECT_GT(names.size(), 190u);
  EXPECT_TRUE(upper && lower) << "letters come in both cases";
  engine::Random a(1234), b(1234);
  EXPECT_EQ(game::user::drawUserName(a), game::user::drawUserName(b)) << "a seeded generator replays";
}

TEST(Credentials, SecureCodesAreSixteenSymbolsAndNotFromTheGameGenerator) {
  const std::regex form("[0-9A-Za-z]{16}");
  std::set<std::string> codes;
  int letters = 0, uppers = 0;
  for (int i = 0; i < 200; ++i) {
    // Seeding the gameplay generator the same way each time must not
    // repeat a code.
    game::gameRandom().seed(7);
    // If codes came from the generator just seeded, all 200 would be equal and the set would hold
    // one entry.
    const std::string code = game::user::drawSecureCode();
    ASSERT_TRUE(std::regex_match(code, form)) << code;
    codes.insert(code);
    for (char ch : code) {
      // The character functions are undefined for negative values, which a plain char may hold,
      // hence the cast.
      const auto c = static_cast<unsigned char>(ch);
      if (std::isalpha(c)) ++letters;
      if (std::isupper(c)) ++uppers;
    }
  }
  EXPECT_EQ(codes.size(), 200u);
  // 26 of 36 symbols are letters, half of them upper case: loose bounds.
  EXPECT_GT(letters, 200 * 16 * 26 / 36 * 8 / 10);
  // Of 200 * 16 = 3200 symbols about 2311 should be letters, and about 1155 of those upper case.
  // With 2311 letters the bounds come to 924 and 1386.
  EXPECT_GT(uppers, letters * 4 / 10);
  EXPECT_LT(uppers, letters * 6 / 10);
}

}  // namespace
