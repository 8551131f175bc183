// The social-network module over a fake client: the login, re-login and post
// sequences, a failed post, a login that fails or is cancelled dropping the
// post, and event logs with the tokens out of sight.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "scripts/facebookController.h"
#include "support/fake_platform.h"
#include "support/scene_fixture.h"

namespace {

using game::facebookController;

// Needs no runtime, so install is given a null one. As with the other fixtures here, the module is
// dropped before the client it uses.
class Facebook : public runtest::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    fresh();
  }
  void TearDown() override {
    game::resetFacebookController();
    platform_.reset();
    StoreFixture::TearDown();
  }
  // Called by SetUp and again for each table row, so that neither pending work nor recorded calls
  // pass from one row to the next. The module goes before the assignment destroys the old
  // Platform.
  void fresh() {
    game::resetFacebookController();
    platform_ = std::make_unique<fakes::Platform>("iPhone OS");
    platform_->settings.set("facebook.appId", "4242");
    platform_->install(nullptr);
  }
  fakes::FakeSocialClient& client() { return platform_->social; }
  std::unique_ptr<fakes::Platform> platform_;
};

// What the player starts and what the network answers, one at a time.
struct Step {
  // The player's "Login", "Share" or "Logout", or what the network
  // answers: a session phase ("login", "loginFailed", ...), "postOk",
  // "postError" or "dialog".
  const char* act;
};

// The case of a word matters: "Login" is the player's call, "login" the network's answer. A word
// that matches none of the branches is sent as a session phase, so a misspelt step is not rejected
// but played as an unknown phase.
void run(fakes::FakeSocialClient& client, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    const std::string act = s.act;
    if (act == "Login") {
      facebookController().login();
    } else if (act == "Share") {
      facebookController().share("Top of the tower!");
    } else if (act == "Logout") {
      facebookController().logout();
    } else if (act == "postOk") {
      // The second argument says whether the answer is an error.
      client.answer(R"({"id":"1_2"})", false);
    } else if (act == "postError") {
      client.answer(R"({"error":{"message":"(#200) permissions","code":200}})", true);
    } else if (act == "dialog") {
      client.emit({"fbconnect", "dialog", "", "dialog closed", "", false, true});
    } else {
      client.session(act);
    }
  }
}

// The post as the fake client records it; its message must match the one that run() shares.
const std::string kPost = R"(request POST me/feed {"message":"Top of the tower!"})";

// A share runs in three stages: a plain login, a second login for more permissions, then the post.
// A failed post leads to two more logins, for user_friends and then publish_actions, but not to a
// second post. When the first login fails the post is dropped while the re-login stays pending, so
// the next successful login still asks for the permissions.
TEST_F(Facebook, LoginRelogAndPostSequences) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> calls;
    bool relogin, post;  // still pending at the end
  } cases[] = {
      {"login asks for more on success", {{"Login"}, {"login"}, {"login"}},
       {"login[]", "login[publish_actions,user_friends]"}, false, false},
      {"share: login, re-login, post", {{"Share"}, {"login"}, {"login"}, {"postOk"}},
       {"login[]", "login[publish_actions,user_friends]", kPost}, false, false},
      {"a failed post asks for friends, then for publishing",
       {{"Share"}, {"login"}, {"login"}, {"postError"}, {"login"}, {"login"}},
       {"login[]", "login[publish_actions,user_friends]", kPost, "login[user_friends]", "login[publish_actions]"},
       false, false},
      {"a failed first login drops the post",
       {{"Share"}, {"loginFailed"}, {"login"}, {"login"}, {"login"}},
       {"login[]", "login[publish_actions,user_friends]"}, false, false},
      {"a cancelled re-login drops the post",
       {{"Share"}, {"login"}, {"loginCancelled"}, {"login"}},
       {"login[]", "login[publish_actions,user_friends]"}, false, false},
      {"a failed login keeps the re-login", {{"Login"}, {"loginFailed"}}, {"login[]"}, true, false},
      {"a post waits while its logins run", {{"Share"}, {"login"}}, {"login[]", "login[publish_actions,user_friends]"},
       false, true},
      {"logout and dialogs change nothing", {{"Logout"}, {"dialog"}, {"Logout"}}, {"logout", "logout"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    run(client(), c.steps);
    EXPECT_EQ(client().calls, c.calls);
    EXPECT_EQ(facebookController().hasPendingRelogin(), c.relogin);
    EXPECT_EQ(facebookController().hasPendingPost(), c.post);
    // The check covers each recorded app id; a row that recorded none passes here.
    for (const std::string& id : client().appIds) EXPECT_EQ(id, "4242");
  }
}

// Tokens arrive in the event's own field, inside a JSON text, in a nested member and in plain
// prose, and none may reach the log.
TEST_F(Facebook, EveryEventIsLoggedWithItsTokensOutOfSight) {
  engine::log::Capture log;
  // Starts the login sequence, so that the two session events below lead to the re-login and the
  // post, and the answer then belongs to that post.
  facebookController().share("hello");
  client().session("login", "EAAGsecretToken");
  engine::device::SocialEvent withToken{"fbconnect", "session", "login",
                                        R"({"token":"EAAGsecretToken2","expiration":99})", "EAAGsecretToken2",
                                        false, true};
  client().emit(withToken);
  client().answer(R"({"id":"7","access_token":"EAAGsecretToken3","nested":{"pageToken":"p4ge"}})", false);
  // No JSON key marks the token in this sentence; it can be recognised by the token field of the
  // same event.
  client().emit({"fbconnect", "dialog", "", "the dialog said EAAGsecretToken2", "EAAGsecretToken2", false, true});

  int eventLines = 0;
  for (const std::string& line : log.lines()) {
    if (line.find("facebook: event fbconnect") != std::string::npos) ++eventLines;
    // The first text is the beginning of the other two long tokens as well, so one search covers
    // all three.
    for (const char* secret : {"EAAGsecretToken", "p4ge"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
  // Two logins, one answer and one dialog make four; the share itself is not an event.
  EXPECT_EQ(eventLines, 4);
  EXPECT_TRUE(log.contains("type session phase login isError false didComplete true"));
  EXPECT_TRUE(log.contains("facebook: id = \"7\"")) << "the answer's members";
}

// Two rules work together: the value under a JSON key such as "access_token" or "Token" is
// replaced at any depth shown, and the event's own token is replaced wherever it stands. Text that
// does not parse as JSON still gets the second rule. An empty token must match nothing, so "plain"
// stays as it is.
TEST(RedactTokens, TokenValuesAndTheEventsTokenGoOutOfSight) {
  struct Case {
    const char* text;
    const char* token;
    const char* expected;
  } cases[] = {
      {"plain", "", "plain"},
      {"has tok123 inside", "tok123", "has <redacted> inside"},
      {R"({"access_token":"abc","id":1})", "", R"({"access_token":"<redacted>","id":1})"},
      {R"({"a":[{"Token":"x"},"tok9"]})", "tok9", R"({"a":[{"Token":"<redacted>"},"<redacted>"]})"},
      {"[1,2]", "", "[1,2]"},
      {"{not json tokX", "tokX", "{not json <redacted>"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::redactTokens(c.text, c.token), c.expected) << c.text;
}

// The copied listener delivers a login after the reset. A live module would have answered it with
// a second login call, so the single "login[]" shows that it was ignored.
TEST_F(Facebook, AModuleThatIsGoneHearsNothing) {
  facebookController().share("later");
  const engine::device::SocialClient::Listener old = client().listener;
  game::resetFacebookController();
  old({"fbconnect", "session", "login", "", "", false, true});
  EXPECT_EQ(client().calls, std::vector<std::string>{"login[]"}) << "no re-login, no post";
}

}  // namespace
