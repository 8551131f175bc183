// The share module over a recording share sheet: the items and their order
// per platform, the share link from its setting, and the picture names it
// refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scripts/shareServicesController.h"
#include "support/fake_platform.h"
#include "support/scene_fixture.h"

namespace {

// Drives the share module against a fake platform whose share sheet records each request, so form,
// items and order can be compared as plain strings. Each case calls platform() first, which
// installs a fresh fake with its own settings and empty sheet, then shares a message with a
// picture name. Picture paths are expected under the documents folder that the base fixture
// provides.
class Share : public runtest::StoreFixture {
 protected:
  // The fake goes before the base fixture is torn down, the reverse of the order in which they
  // were set up.
  void TearDown() override {
    platform_.reset();
    StoreFixture::TearDown();
  }
  // The reference is good until the next call, which replaces the fake. A null host leaves the
  // setting absent, while "" stores an empty one.
  fakes::Platform& platform(const std::string& name, const char* host = "share.example.com") {
    platform_ = std::make_unique<fakes::Platform>(name);
    if (host) platform_->settings.set("share.host", host);
    platform_->install(nullptr);
    return *platform_;
  }
  std::string picture() const { return docs_.path() + "/Default.jpg"; }
  std::unique_ptr<fakes::Platform> platform_;
};

TEST_F(Share, AndroidGetsOnePictureAndOneLinkElsewhereTheSheetGetsPictureLinkText) {
  struct Case {
    const char* platform;
    const char* form;
    std::vector<std::string> (*items)(const std::string& picture);
  } cases[] = {
      {"Android", "popup:share",
       [](const std::string& p) {
         return std::vector<std::string>{"text:I reached layer 7", "image:" + p,
                                         "url:https://share.example.com/sharevantorel"};
       }},
      {"iPhone OS", "activity",
       [](const std::string& p) {
         return std::vector<std::string>{"image:" + p, "url:https://share.example.com/sharevantorel",
                                         "text:I reached layer 7"};
       }},
      {"Linux", "activity",
       [](const std::string& p) {
         return std::vector<std::string>{"image:" + p, "url:https://share.example.com/sharevantorel",
                                         "text:I reached layer 7"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    fakes::Platform& p = platform(c.platform);
    game::shareServicesController().showShareIntent("I reached layer 7", "Default.jpg");
    ASSERT_EQ(p.shareSheet.shares.size(), 1u);
    EXPECT_EQ(p.shareSheet.shares[0].form, c.form);
    EXPECT_EQ(p.shareSheet.shares[0].items, c.items(picture()));
  }
}

TEST_F(Share, WithoutAUsableHostTheShareGoesWithoutTheLink) {
  // The cast gives the braced list one element type; a bare nullptr beside string literals would
  // not compile.
  for (const char* host : {static_cast<const char*>(nullptr), "", "https://evil.example", "a.example/x?y"}) {
    SCOPED_TRACE(host ? host : "(unset)");
    fakes::Platform& p = platform("iPhone OS", host);
    EXPECT_EQ(game::shareLink(p.settings), "");
    game::shareServicesController().showShareIntent("hi", "Default.jpg");
    ASSERT_EQ(p.shareSheet.shares.size(), 1u);
    // Only the link entry drops out; picture and text keep their order.
    EXPECT_EQ(p.shareSheet.shares[0].items, (std::vector<std::string>{"image:" + picture(), "text:hi"}));
  }
}

TEST_F(Share, APictureIsTakenOnlyByAPlainNameInsideTheDocumentsFolder) {
  struct Case {
    // A std::string because one case holds a NUL: built with length 3 it keeps all of "a\0b",
    // where a bare pointer would stop at "a" and test another name.
    std::string name;
    bool shared;
  } cases[] = {
      {"Default.jpg", true},  {"run picture.png", true}, {"", false},
      {"../Default.jpg", false}, {"/etc/passwd", false},   {"sub/Default.jpg", false},
      {"..", false},          {".", false},               {"a\\b.jpg", false},
      {"x..jpg", false},      {std::string("a\0b", 3), false}, {"line\nbreak.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The check is asked directly and then through the whole share, so the two cannot drift apart.
    EXPECT_EQ(game::isSharablePictureName(c.name), c.shared);
    fakes::Platform& p = platform("Android");
    game::shareServicesController().showShareIntent("msg", c.name);
    EXPECT_EQ(p.shareSheet.shares.size(), c.shared ? 1u : 0u) << "a refused name shares nothing";
  }
}

}  // namespace
