// The push controller's listener: what a push message, a device token and a
// delivered local notification leave in the store and in the platform; push
// events come through the platform's push service as they would on a phone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/device/push_service.h"
#include "scripts/localStorage.h"
#include "scripts/pushController.h"
#include "support/temp_dir.h"

namespace {

using engine::device::NotificationEvent;
using game::PushController;

// The fixture builds the real local notification queue and push service on a hand-driven clock.
// Events reach a controller either by a direct call to notificationListener or through the
// update() of one of the two services. Member order matters: clock_ has to be declared before
// notifications_, which is constructed from it.
class PushControllerTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so dir_ already has a path, and each test starts on a
  // store kept in its own directory.
  PushControllerTest() : notifications_(clock_) { game::resetLocalStorage(dir_.path()); }
  // A destructor body runs before the members are destroyed, so the store is reset while the
  // directory of dir_ still exists.
  ~PushControllerTest() override { game::resetLocalStorage(); }

  // Builds a controller with a registration sender that records the platform name of each send in
  // sent_. The lambda captures the fixture, so the controller must not outlive it; the tests keep
  // it in a local variable.
  std::unique_ptr<PushController> make() {
    auto push = std::make_unique<PushController>(notifications_, platformPush_, device_);
    push->setRegistrationSender([this](const std::string& platform) { sent_.push_back(platform); });
    return push;
  }
  static NotificationEvent remote(engine::Json custom) {
    NotificationEvent e;
    e.type = "remote";
    e.custom = std::move(custom);
    return e;
  }
  static NotificationEvent token(const std::string& value) {
    NotificationEvent e;
    e.type = "remoteRegistration";
    e.custom = {{"token", value}};
    return e;
  }
  std::optional<engine::Json> stored(const char* key) { return game::localStorage().read(key); }

  shelltest::TempDir dir_;
  engine::ManualClock clock_;
  engine::device::LocalNotifications notifications_;
  engine::device::PushService platformPush_;
  engine::device::DeviceInfo device_;
  std::vector<std::string> sent_;
};

TEST_F(PushControllerTest, LoadingKeepsAnUnreadMessageAndListens) {
  // This is the stored form, which uses the key "effect"; an incoming message carries the same
  // number under "fx".
  const engine::Json unread{{"title", "Hi"}, {"message", "Unread"}, {"effect", 2}};
  game::localStorage().write("pendingNotification", unread);
  auto push = make();
  EXPECT_EQ(stored("pendingNotification"), unread);
  EXPECT_EQ(platformPush_.registrationRequests(), 0);

  // A local notification that falls due reaches the listener and changes
  // nothing.
  game::localStorage().deleteKey("pendingNotification");
  // Nothing fires by the clock alone: the time has to pass first, and then update() hands out what
  // has fallen due.
  notifications_.schedule(1, engine::device::LocalNotification{"hello"});
  clock_.advance(2000);
  notifications_.update();
  EXPECT_FALSE(stored("pendingNotification"));
}

TEST_F(PushControllerTest, PushApprovedAsksThePlatformToRegister) {
  struct Case {
    std::optional<engine::Json> approved;
    int requests;
  };
  // Only the JSON boolean true counts as approval. The string "true" gives no request, just like
  // false or an absent key.
  for (const Case& c : {Case{std::nullopt, 0}, Case{false, 0}, Case{engine::Json("true"), 0},
                        Case{true, 1}}) {
    // The service is shared by all the cases and its counter keeps growing, so each case compares
    // with the count taken just before it.
    const int before = platformPush_.registrationRequests();
    // The store also carries over from case to case, so an absent value has to be deleted
    // explicitly.
    if (c.approved) game::localStorage().write("pushApproved", *c.approved);
    else game::localStorage().deleteKey("pushApproved");
    auto push = make();
    EXPECT_EQ(platformPush_.registrationRequests() - before, c.requests) << (c.approved ? c.approved->dump() : "absent");
  }
}

TEST_F(PushControllerTest, RemoteMessageIsKeptAndRemindersGo) {
  auto push = make();
  device_.setBadgeNumber(4);
  const auto lives = notifications_.schedule(600, {"lives"});
  const auto spin = notifications_.schedule(86400, {"spin"});
  push->notificationListener(remote({{"title", "Hi"}, {"message", "Come back"}, {"fx", 2}}));

  const engine::Json pending = *stored("pendingNotification");
  // The record is rebuilt rather than copied: "fx": 2 comes in and "effect": 2 is stored.
  EXPECT_EQ(pending, (engine::Json{{"title", "Hi"}, {"message", "Come back"}, {"effect", 2}}));
  EXPECT_EQ(device_.badgeNumber(), 0);
  // The message cancels both reminders, however far off they are: the one at 600 as well as the
  // one at 86400.
  EXPECT_FALSE(notifications_.isPending(lives));
  EXPECT_FALSE(notifications_.isPending(spin));
  EXPECT_FALSE(stored("tutorialShown"));

  // A second message replaces the first.
  push->notificationListener(remote({{"title", "Again"}, {"fx", 3}}));
  // The whole record is replaced, not merged: "message" from the first push is gone because the
  // second push had none.
  EXPECT_EQ(*stored("pendingNotification"), (engine::Json{{"title", "Again"}, {"effect", 3}}));
}

TEST_F(PushControllerTest, AMessageLeavesTheTutorialAlone) {
  auto push = make();
  game::localStorage().write("tutorialShown", true);
  push->notificationListener(remote({{"title", "T"}, {"message", "M"}, {"fx", 1}}));
  EXPECT_EQ(stored("tutorialShown"), engine::Json(true));
}

TEST_F(PushControllerTest, RemoteMessageWithoutDataStillClearsTheBadge) {
  auto push = make();
  device_.setBadgeNumber(2);
  notifications_.schedule(10, {"x"});
  NotificationEvent bare;
  bare.type = "remote";
  // A null payload is not a JSON object, so the listener has to cope with having no fields to look
  // up.
  bare.custom = nullptr;
  push->notificationListener(bare);
  // An empty object is stored rather than nothing, so the key exists even though it has no title,
  // message or effect.
  EXPECT_EQ(*stored("pendingNotification"), engine::Json::object());
  EXPECT_EQ(device_.badgeNumber(), 0);
  EXPECT_EQ(notifications_.pendingCount(), 0u);
}

TEST_F(PushControllerTest, TokensAreStoredAndEachOneRegisters) {
  auto push = make();
  push->tryRegister();
  EXPECT_TRUE(sent_.empty());  // no token yet

  push->notificationListener(token("first"));
  EXPECT_EQ(stored("deviceToken"), engine::Json("first"));
  push->notificationListener(token("second"));
  EXPECT_EQ(stored("deviceToken"), engine::Json("second"));
  // Each token triggers its own send, with no check for an earlier registration. What the sender
  // receives is the platform name, not the token.
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0], device_.platformName());

  push->tryRegister();
  // The token is now in the store, so calling tryRegister again sends once more: two sends from
  // the tokens plus this one make three.
  EXPECT_EQ(sent_.size(), 3u);
}

TEST_F(PushControllerTest, WithoutABackendClientNothingIsSent) {
  // Constructed directly instead of through make(), so no registration sender is set; the listener
  // must still store the token.
  PushController push(notifications_, platformPush_, device_);
  game::localStorage().write("deviceToken", "abc");
  push.tryRegister();  // logs only; nothing to observe but that it returns
  push.notificationListener(token("def"));
  EXPECT_EQ(stored("deviceToken"), engine::Json("def"));
}

TEST_F(PushControllerTest, LocalAndUnknownEventsChangeNothing) {
  auto push = make();
  game::localStorage().deleteKey("pendingNotification");
  device_.setBadgeNumber(3);
  notifications_.schedule(10, {"x"});
  for (const char* type : {"local", "", "somethingElse"}) {
    NotificationEvent e;
    e.type = type;
    // The payload holds both a title and a token, so an event wrongly handled as either push type
    // would leave a key behind in the store.
    e.custom = {{"title", "x"}, {"token", "t"}};
    push->notificationListener(e);
  }
  EXPECT_FALSE(stored("pendingNotification"));
  EXPECT_FALSE(stored("deviceToken"));
  EXPECT_EQ(device_.badgeNumber(), 3);
  EXPECT_EQ(notifications_.pendingCount(), 1u);
}

TEST_F(PushControllerTest, ListenerOfAGoneControllerDoesNothing) {
  auto push = make();
  // Both services outlive the controller here. The updates below would call into a destroyed
  // object if its listeners were still attached.
  push.reset();
  game::localStorage().deleteKey("pendingNotification");
  notifications_.schedule(0, {"late"});
  clock_.advance(10);
  notifications_.update();
  platformPush_.deliver(remote({{"title", "late"}}));
  platformPush_.update();
  EXPECT_FALSE(stored("pendingNotification"));
}

TEST_F(PushControllerTest, ThePlatformDeliversMessagesAndTokensBetweenFrames) {
  auto push = make();
  // Asking to register brings no token by itself on this platform.
  push->registerForPushNotifications();
  EXPECT_EQ(platformPush_.registrationRequests(), 1);
  // A round with nothing delivered shows that the request alone produces neither a token nor a
  // send.
  platformPush_.update();
  EXPECT_FALSE(stored("deviceToken"));
  EXPECT_TRUE(sent_.empty());

  // Handed over, a message and a token wait for the platform's next round.
  EXPECT_TRUE(platformPush_.deliver(remote({{"title", "Hi"}, {"message", "M"}, {"fx", 2}})));
  // True means only that the event was queued; the store stays untouched until update() runs.
  EXPECT_TRUE(platformPush_.deliver(token("tok")));
  NotificationEvent local;
  local.type = "local";
  EXPECT_FALSE(platformPush_.deliver(local)) << "not a push event";
  EXPECT_FALSE(stored("pendingNotification"));
  platformPush_.update();
  EXPECT_EQ(*stored("pendingNotification"),
            (engine::Json{{"title", "Hi"}, {"message", "M"}, {"effect", 2}}));
  EXPECT_EQ(stored("deviceToken"), engine::Json("tok"));
  // Two events were delivered but there is one send: the token causes it, the message does not.
  EXPECT_EQ(sent_, (std::vector<std::string>{device_.platformName()}));
  EXPECT_EQ(platformPush_.pendingCount(), 0u);
}

TEST(PendingNotification, TheStoredRecordIsReadAsOutsideInput) {
  using game::PendingNotification;
  struct Case {
    engine::Json stored;
    std::optional<int> effect;
  };
  // Whole numbers are accepted as integers, as floats such as 3.0, or as text with spaces around
  // it, so " 3 " gives 3. Fractions, trailing letters, booleans, arrays and values too large for
  // an int such as 1e300 give no effect. A negative such as -7 passes, so code that uses the
  // effect must check its range itself.
  for (const Case& c : {Case{{{"effect", 2}}, 2}, Case{{{"effect", 3.0}}, 3},
                        Case{{{"effect", "2"}}, 2}, Case{{{"effect", " 3 "}}, 3},
                        Case{{{"effect", "2x"}}, std::nullopt}, Case{{{"effect", ""}}, std::nullopt},
                        Case{{{"effect", 2.5}}, std::nullopt}, Case{{{"effect", true}}, std::nullopt},
                        Case{{{"effect", 1e300}}, std::nullopt}, Case{{{"effect", "nan"}}, std::nullopt},
                        Case{{{"effect", nullptr}}, std::nullopt}, Case{{{"effect", {1, 2}}}, std::nullopt},
                        Case{{{"effect", -7}}, -7}, Case{engine::Json::object(), std::nullopt}}) {
    const auto read = PendingNotification::fromStored(c.stored);
    // A bad effect drops only that field; the record itself is still returned.
    ASSERT_TRUE(read) << c.stored.dump();
    EXPECT_EQ(read->effect, c.effect) << c.stored.dump();
  }

  const auto full = PendingNotification::fromStored({{"title", "T"}, {"message", "M"}, {"effect", 3}});
  EXPECT_EQ(full->title, "T");
  EXPECT_EQ(full->message, "M");
  // Title and message have to be strings: the number 5 and a nested object are dropped, not
  // converted to text.
  const auto odd = PendingNotification::fromStored({{"title", 5}, {"message", {{"a", 1}}}});
  EXPECT_FALSE(odd->title);
  EXPECT_FALSE(odd->message);
  // Anything but a JSON object gives no record at all, unlike an empty object, which gives a
  // record with no fields set.
  for (const engine::Json& notARecord : {engine::Json("text"), engine::Json(2), engine::Json::array(),
                                         engine::Json(nullptr)}) {
    EXPECT_FALSE(PendingNotification::fromStored(notARecord)) << notARecord.dump();
  }
}

}  // namespace
