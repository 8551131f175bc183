/*
 * Checks the device services without a phone or a network: local notifications, the analytics
 * journal and its file, the device's description, and push delivery. Time comes from a ManualClock
 * that the tests advance by hand, so due times are exact and nothing sleeps. Notifications and
 * pushes share one event type and one pattern: something is queued, and a later update() hands it
 * to the listener. The analytics tests read the written files back, because their content, size
 * and mode are part of what is promised.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>  // Required for: the log file's mode

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/device/analytics.h"
#include "engine/device/device_info.h"
#include "engine/device/notifications.h"
#include "engine/device/push_service.h"
#include "support/temp_dir.h"

namespace {

using engine::device::LocalNotification;
using engine::device::LocalNotifications;
using engine::device::NotificationEvent;

// Collects what is delivered. The clock is declared before the notifications because they are
// built on it and follow it as the tests advance it, and members are constructed in the order of
// their declaration.
class NotificationsTest : public ::testing::Test {
 protected:
  NotificationsTest() {
    notifications.setListener([this](const NotificationEvent& e) { delivered.push_back(e); });
  }
  engine::ManualClock clock;
  LocalNotifications notifications{clock};
  std::vector<NotificationEvent> delivered;
};

TEST_F(NotificationsTest, DeliveredWhenDueNotBefore) {
  struct Case {
    double advanceMs;
    std::size_t deliveredSoFar;
  } steps[] = {{0, 0}, {629'999, 0}, {1, 1}, {100'000, 1}};
  // schedule() counts in seconds and the clock in milliseconds: 630 s are 630'000 ms. The steps
  // reach 629'999, where nothing may come, then exactly 630'000, where it must, and the last step
  // shows that it does not come twice.
  const auto handle = notifications.schedule(630, {"Lives are full", 1, "", {{"kind", "lives"}}});
  ASSERT_TRUE(handle);
  for (const auto& step : steps) {
    clock.advance(step.advanceMs);
    notifications.update();
    EXPECT_EQ(delivered.size(), step.deliveredSoFar) << "after +" << step.advanceMs << " ms";
  }
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].type, "local");
  EXPECT_EQ(delivered[0].alert, "Lives are full");
  EXPECT_EQ(delivered[0].badge, 1);
  EXPECT_EQ(delivered[0].custom["kind"], "lives");
  EXPECT_EQ(delivered[0].handle, handle);
  EXPECT_FALSE(notifications.isPending(handle));
  EXPECT_FALSE(notifications.cancel(handle));  // fired: nothing left to cancel
}

TEST_F(NotificationsTest, CancelOneOrAll) {
  const auto lives = notifications.schedule(10, {"lives"});
  const auto spin = notifications.schedule(20, {"spin"});
  const auto other = notifications.schedule(30, {"other"});
  EXPECT_TRUE(notifications.cancel(lives));
  EXPECT_FALSE(notifications.cancel(lives));
  // At 25 s "lives" would have been due but is cancelled, "spin" (20 s) is due, and "other" (30 s)
  // still waits for cancelAll().
  clock.advance(25'000);
  notifications.update();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].alert, "spin");
  EXPECT_FALSE(notifications.isPending(spin));
  notifications.cancelAll();
  EXPECT_FALSE(notifications.isPending(other));
  clock.advance(100'000);
  notifications.update();
  EXPECT_EQ(delivered.size(), 1u);
  // A default handle stands for no notification, so cancelling it is harmless and answers false.
  EXPECT_FALSE(notifications.cancel(engine::device::NotificationHandle{}));
}

TEST_F(NotificationsTest, SeveralDueInOneUpdateComeInTimeOrder) {
  notifications.schedule(3, {"third"});
  notifications.schedule(1, {"first"});
  notifications.schedule(2, {"second"});
  // A negative delay is accepted and means already due. It is still delivered by update(), ahead
  // of the others although it was scheduled last.
  notifications.schedule(-5, {"now"});
  clock.advance(5'000);
  notifications.update();
  ASSERT_EQ(delivered.size(), 4u);
  EXPECT_EQ(delivered[0].alert, "now");
  EXPECT_EQ(delivered[1].alert, "first");
  EXPECT_EQ(delivered[2].alert, "second");
  EXPECT_EQ(delivered[3].alert, "third");
  EXPECT_EQ(notifications.pendingCount(), 0u);
}

TEST_F(NotificationsTest, ListenerMayScheduleAndCancel) {
  engine::device::NotificationHandle later;
  // Replaces the fixture's listener. Each call clears what is pending and schedules one more, so
  // the second call cancels the "again" of the first: one stays pending, not two, and `later` is
  // the handle of that last one.
  notifications.setListener([this, &later](const NotificationEvent& e) {
    delivered.push_back(e);
    notifications.cancelAll();
    later = notifications.schedule(10, {"again"});
  });
  notifications.schedule(1, {"a"});
  notifications.schedule(1, {"b"});
  clock.advance(1'000);
  notifications.update();
  // Both were due and taken out before the listener ran.
  EXPECT_EQ(delivered.size(), 2u);
  EXPECT_TRUE(notifications.isPending(later));
  EXPECT_EQ(notifications.pendingCount(), 1u);
}

TEST(Analytics, JournalAndLogKeepEventsButNeverTheKeys) {
  engine::log::Capture log;
  shelltest::TempDir dir;
  // Starts at 500 ms, so that the events after the advance of 100 carry 600 and a time counted
  // from zero would be noticed.
  engine::ManualClock clock(500);
  engine::device::Analytics analytics(clock, dir.file("analytics.jsonl"));
  analytics.configure({.systemInfo = true, .averageFpsIntervalS = 30, .criticalFps = 20});
  EXPECT_DOUBLE_EQ(analytics.options().criticalFps, 20);

  // Empty keys are refused, and the refusal leaves no trace in the journal: the three entries
  // counted below are the successful start and the two design events.
  EXPECT_FALSE(analytics.start("1.4", "", ""));
  EXPECT_FALSE(analytics.started());
  const std::string gameKey = "0123456789abcdef0123456789abcdef";
  const std::string secretKey = "fedcba9876543210fedcba9876543210fedcba98";
  EXPECT_TRUE(analytics.start("1.4", gameKey, secretKey));
  clock.advance(100);
  analytics.designEvent("StartedApp", 1);
  analytics.designEvent("vantorel:pressedRATEIT");

  const auto& journal = analytics.journal();
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0].kind, "start");
  EXPECT_EQ(journal[0].id, "1.4");
  EXPECT_EQ(journal[1].kind, "design");
  EXPECT_EQ(journal[1].id, "StartedApp");
  EXPECT_EQ(journal[1].value, std::optional<double>(1));
  EXPECT_DOUBLE_EQ(journal[1].timeMs, 600);
  // An event given no value keeps none, which is different from 0; in the file the "value" field
  // is then left out altogether.
  EXPECT_FALSE(journal[2].value.has_value());

  const std::string file = dir.readFile("analytics.jsonl");
  std::vector<engine::Json> lines;
  std::size_t start = 0, end;
  // Takes only lines that end in a newline and parses each by itself. A count of three thus also
  // shows that every record was finished with its newline.
  while ((end = file.find('\n', start)) != std::string::npos) {
    lines.push_back(engine::Json::parse(file.substr(start, end - start)));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["id"], "StartedApp");
  EXPECT_EQ(lines[1]["value"], 1);
  EXPECT_FALSE(lines[2].contains("value"));
  EXPECT_EQ(file.find(gameKey), std::string::npos);
  EXPECT_EQ(file.find(secretKey), std::string::npos);
  // The capture was set up before start(), so whatever was printed while the keys were handed over
  // is looked through as well.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find(gameKey), std::string::npos);
    EXPECT_EQ(line.find(secretKey), std::string::npos);
  }
}

TEST(Analytics, UnwritableLogKeepsTheJournal) {
  engine::log::Capture log;
  shelltest::TempDir dir;
  engine::ManualClock clock;
  // The parent folder does not exist, so no append can succeed. The failure is logged and the
  // events stay in memory; the caller of designEvent() gets no error to handle.
  engine::device::Analytics analytics(clock, dir.file("missing/folder/analytics.jsonl"));
  analytics.designEvent("a", 1);
  analytics.designEvent("b", 1);
  EXPECT_EQ(analytics.journal().size(), 2u);
  EXPECT_TRUE(log.contains("cannot append"));
}

// What the player did and when is their own: the log is 0600, and a file
// an older version left readable to all is made so at the next event.
TEST(Analytics, TheLogIsReadableByItsOwnerAlone) {
  shelltest::TempDir dir;
  engine::ManualClock clock;
  for (const bool existedBefore : {false, true}) {
    SCOPED_TRACE(existedBefore ? "an older version's file" : "a new file");
    const std::string path = dir.file(existedBefore ? "old.jsonl" : "new.jsonl");
    if (existedBefore) {
      dir.writeFile("old.jsonl", "{\"kind\":\"design\"}\n");
      ::chmod(path.c_str(), 0644);
    }
    // The mode is checked after a single event, for a file that this event creates and for one
    // that was there with mode 0644.
    engine::device::Analytics analytics(clock, path);
    analytics.designEvent("StartedApp", 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also holds the kind of file, so the mask keeps just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

// A line that would take the file past the limit moves it aside first: one
// previous file is kept, no line is split, none is lost but the oldest.
TEST(Analytics, TheLogRollsOverAtItsLimitKeepingOnePreviousFile) {
  shelltest::TempDir dir;
  engine::ManualClock clock;
  // Every line is as long as the first (same clock, ids of one length).
  std::uintmax_t line = 0;
  {
    // Measures the length of one line in a file of its own, so the test does not depend on how a
    // record is spelled.
    engine::device::Analytics probe(clock, dir.file("probe.jsonl"));
    probe.designEvent("e0", 1);
    line = std::filesystem::file_size(dir.file("probe.jsonl"));
  }
  ASSERT_GT(line, 0u);
  const std::string path = dir.file("analytics.jsonl");
  // Room for exactly two lines of length L: e1 makes L and e2 makes 2L, which still fits. With e3
  // it would be 3L, so the file is moved aside and e3 starts a new one.
  engine::device::Analytics analytics(clock, path, 2 * line);
  auto ids = [](const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
      out.push_back(engine::Json::parse(text.substr(start, end - start))["id"]);
      start = end + 1;
    }
    return out;
  };
  using Ids = std::vector<std::string>;
  // What both files should hold after the event. The steps build on each other, so their order
  // matters.
  struct Step {
    const char* id;
    Ids current, previous;
  };
  const Step steps[] = {
      {"e1", {"e1"}, {}},
      {"e2", {"e1", "e2"}, {}},  // exactly at the limit: kept
      {"e3", {"e3"}, {"e1", "e2"}},
      {"e4", {"e3", "e4"}, {"e1", "e2"}},
      {"e5", {"e5"}, {"e3", "e4"}},  // the older previous file is gone
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    analytics.designEvent(s.id, 1);
    EXPECT_EQ(ids(dir.readFile("analytics.jsonl")), s.current);
    // Until the first move there is no ".1" file, and its absence is read as an empty list.
    EXPECT_EQ(ids(std::filesystem::exists(path + ".1") ? dir.readFile("analytics.jsonl.1") : ""), s.previous);
    EXPECT_LE(std::filesystem::file_size(path), 2 * line);
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".2"));
  struct stat st {};
  ASSERT_EQ(::stat((path + ".1").c_str(), &st), 0);
  // The file moved aside holds the same kind of records, so it must stay as private as the current
  // one.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DeviceInfo, RealPlatformAndOverrides) {
  engine::device::DeviceInfo real;
  EXPECT_EQ(real.platformName(), "Linux");
  EXPECT_EQ(real.environment(), "device");
  EXPECT_FALSE(real.language().empty());

  for (const char* platform : {"Android", "iPhone OS"}) {
    // Only the two named fields are overridden, which lets one machine pass for another platform.
    engine::device::DeviceInfo other({.platformName = platform, .language = "sv"});
    EXPECT_EQ(other.platformName(), platform);
    EXPECT_EQ(other.language(), "sv");
  }
}

TEST(DeviceInfo, BadgeNumberIsNeverNegative) {
  engine::device::DeviceInfo device;
  device.setBadgeNumber(3);
  EXPECT_EQ(device.badgeNumber(), 3);
  device.setBadgeNumber(-1);
  // A negative number is stored as 0 rather than ignored: the 3 set before is gone.
  EXPECT_EQ(device.badgeNumber(), 0);
}

TEST(PushService, DeliversOnlyWhatIsHandedToItAtItsNextUpdate) {
  engine::device::PushService push;
  std::vector<std::string> heard;
  // Takes `push` by reference because it delivers again from inside the callback. It does so only
  // for "first"; doing it for each event would queue a new one at every update.
  push.setListener([&heard, &push](const NotificationEvent& e) {
    heard.push_back(e.type + ":" + e.custom.value("title", std::string()));
    // Delivered from inside the listener: waits for the next update.
    if (e.custom.value("title", std::string()) == "first") {
      NotificationEvent again;
      again.type = "remote";
      again.custom = {{"title", "later"}};
      push.deliver(again);
    }
  });

  // A registration request is answered by nothing.
  push.registerForRemoteNotifications();
  push.update();
  EXPECT_EQ(push.registrationRequests(), 1);
  EXPECT_TRUE(heard.empty());

  struct Case {
    const char* type;
    const char* title;
    bool taken;
  };
  // Only the two remote types are taken. The return value tells the caller so, and a refused event
  // is not queued: the update below brings two events, not four.
  for (const Case& c : {Case{"remote", "first", true}, Case{"remoteRegistration", "x", true},
                        Case{"local", "x", false}, Case{"", "x", false}}) {
    NotificationEvent e;
    e.type = c.type;
    e.custom = {{"title", c.title}};
    EXPECT_EQ(push.deliver(e), c.taken) << c.type;
  }
  EXPECT_TRUE(heard.empty()) << "nothing before the update";
  push.update();
  // The event queued by the listener is not among these, so an update hands out only what was
  // waiting when it began, and a listener that delivers cannot keep it running.
  EXPECT_EQ(heard, (std::vector<std::string>{"remote:first", "remoteRegistration:x"}));
  push.update();
  // The second update brings the event that was held back.
  EXPECT_EQ(heard.back(), "remote:later");

  // Without a listener a delivery is dropped, not kept for later.
  push.setListener({});
  push.deliver(NotificationEvent{.type = "remote"});
  push.update();
  EXPECT_EQ(push.pendingCount(), 0u);
}

}  // namespace
