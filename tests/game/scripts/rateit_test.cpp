// The store review link: the links each platform gets, a link set twice,
// values that cannot make a link, and what openURL opens where.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scripts/rateit.h"
#include "support/fake_platform.h"
#include "support/scene_fixture.h"

namespace {

namespace rateit = game::rateit;

// Each test installs a fake platform under a chosen name, sets the links, and then reads what the
// fake recorded: the URLs opened and the design events sent. The links live outside the fixture,
// so they have to be forgotten between platforms and at the end.
class RateIt : public runtest::StoreFixture {
 protected:
  // The fake goes before the base fixture is torn down, the reverse of the order in which they
  // were set up.
  void TearDown() override {
    rateit::forgetLinks();
    platform_.reset();
    StoreFixture::TearDown();
  }
  // Assigning platform_ destroys the previous fake before the new one is installed, so a reference
  // from an earlier call is dead after this one. The store host is set here because the iOS link
  // needs it.
  fakes::Platform& platform(const std::string& name) {
    rateit::forgetLinks();
    platform_ = std::make_unique<fakes::Platform>(name);
    platform_->settings.set("rateit.storeHost", "store.example.com");
    platform_->install(nullptr);
    return *platform_;
  }
  std::unique_ptr<fakes::Platform> platform_;
};

constexpr const char* kIosLink =
    "itms-apps://store.example.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=";

TEST_F(RateIt, OpenURLSendsTheEventThenOpensThePlatformsLinkOnPhonesOnly) {
  struct Case {
    const char* platform;
    std::vector<std::string> opened;
  } cases[] = {
      {"iPhone OS", {std::string(kIosLink) + "123456789"}},
      {"Android", {"market://details?id=com.example.vantorel"}},
      {"Linux", {}},
      {"Windows", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    fakes::Platform& p = platform(c.platform);
    // Both links are set on every platform, so what opens depends on the platform name alone and
    // not on which link happens to exist.
    rateit::setiTunesURL("123456789");
    rateit::setAndroidURL("com.example.vantorel");
    rateit::openURL();
    EXPECT_EQ(p.urlOpener.opened, c.opened);
    EXPECT_EQ(p.designEvents(), std::vector<std::string>{"vantorel:pressedRATEIT"}) << "sent without a value";
  }
}

TEST_F(RateIt, ALinkSetTwiceKeepsTheSecond) {
  fakes::Platform& p = platform("iPhone OS");
  rateit::setiTunesURL("111");
  rateit::setiTunesURL("222");
  rateit::setAndroidURL("com.example.first");
  rateit::setAndroidURL("com.example.second");
  EXPECT_EQ(rateit::iTunesURL(), std::string(kIosLink) + "222");
  EXPECT_EQ(rateit::androidURL(), "market://details?id=com.example.second");
  rateit::openURL();
  EXPECT_EQ(p.urlOpener.opened, std::vector<std::string>{std::string(kIosLink) + "222"});
}

// A store number must be all digits, which rules out "12a4" and anything that would add a query
// parameter. A package name needs non-empty parts between its dots, and a part may not start with
// a digit, as in "1com.example".
TEST_F(RateIt, ALinkNeverSetOrNotUsableOpensNothing) {
  struct Case {
    const char* platform;
    const char* storeNumber;  // nullptr: never set
    const char* packageId;
  } cases[] = {
      {"iPhone OS", nullptr, nullptr},
      {"Android", nullptr, nullptr},
      {"iPhone OS", "", ""},
      {"iPhone OS", "12a4", "com.example.x"},
      {"iPhone OS", "123&id=666", "com.example.x"},
      {"Android", "123", "com.example.x&referrer=evil"},
      {"Android", "123", "com..example"},
      {"Android", "123", "1com.example"},
      {"Android", "123", "com.example."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + (c.storeNumber ? c.storeNumber : "-") + " " +
                 (c.packageId ? c.packageId : "-"));
    fakes::Platform& p = platform(c.platform);
    // A null entry skips the setter, which differs from the empty string: that one does call it,
    // with a value it must refuse.
    if (c.storeNumber) rateit::setiTunesURL(c.storeNumber);
    if (c.packageId) rateit::setAndroidURL(c.packageId);
    rateit::openURL();
    EXPECT_TRUE(p.urlOpener.opened.empty());
    EXPECT_EQ(p.designEvents().size(), 1u) << "the press is counted all the same";
  }

  // A usable link, then one that is not: the second call wins, so none.
  platform("Android");
  rateit::setAndroidURL("com.example.ok");
  rateit::setAndroidURL("not a package");
  // The refused value also clears the link set before it, so a stale package is never opened.
  EXPECT_EQ(rateit::androidURL(), "");

  // Without a store host there is no iOS link.
  fakes::Platform& hostless = platform("iPhone OS");
  // The host is emptied before the number is set, so even the valid number "123" gives no link.
  hostless.settings.set("rateit.storeHost", "");
  rateit::setiTunesURL("123");
  rateit::openURL();
  EXPECT_TRUE(hostless.urlOpener.opened.empty());
}

}  // namespace
