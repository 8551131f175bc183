// The desktop's share sheet: the message and the link on the clipboard,
// message first, the picture only named in the log; a clipboard that
// refuses is reported as a failure.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/device/share_sheet.h"

namespace {

using engine::device::ShareItem;

class DesktopShare : public ::testing::Test {
 protected:
  engine::device::DesktopShareSheet sheet{[this](const std::string& text) {
    clips.push_back(text);
    // The text is recorded before the answer is given, so a refused copy still shows up in clips,
    // as "hello" does in the failure test.
    return clipboardWorks;
  }};
  engine::device::ShareSheet::Listener listener() {
    return [this](const engine::device::ShareEvent& e) { heard.push_back(e.action); };
  }
  std::vector<std::string> clips;
  std::vector<std::string> heard;
  bool clipboardWorks = true;
  engine::log::Capture log;
};

TEST_F(DesktopShare, BothFormsPutMessageThenLinkOnTheClipboardAndNameThePicture) {
  sheet.showPopup("share", "I reached layer 3", {"/home/p/.local/share/vantorel/Default.jpg"},
                  {"https://example.com/sharevantorel"}, listener());
  // The items come in the order picture, link, text, yet the clip expected is the same as from
  // showPopup: the kind of an item decides its place, not its position in the list.
  sheet.showActivity({{ShareItem::Kind::Image, "/home/p/.local/share/vantorel/Default.jpg"},
                      {ShareItem::Kind::Url, "https://example.com/sharevantorel"},
                      {ShareItem::Kind::Text, "I reached layer 3"}},
                     listener());
  ASSERT_EQ(clips.size(), 2u);
  for (const std::string& clip : clips) EXPECT_EQ(clip, "I reached layer 3\nhttps://example.com/sharevantorel");
  EXPECT_EQ(heard, (std::vector<std::string>{"copied", "copied"}));
  EXPECT_TRUE(log.contains("(Default.jpg)"));
  EXPECT_FALSE(log.contains("/home/p")) << "the picture's name, not where the player keeps it";
}

TEST_F(DesktopShare, ARefusingClipboardOrNothingToCopyIsAFailure) {
  clipboardWorks = false;
  sheet.showActivity({{ShareItem::Kind::Text, "hello"}}, listener());
  // The flag is read at each copy, so from here on a failure can no longer come from a refusing
  // clipboard; the picture alone fails because it holds nothing to copy, and it adds no entry to
  // clips.
  clipboardWorks = true;
  sheet.showActivity({{ShareItem::Kind::Image, "/tmp/Default.jpg"}}, listener());
  sheet.showPopup("share", "just the message", {}, {}, nullptr);  // no listener: no call
  EXPECT_EQ(heard, (std::vector<std::string>{"failed", "failed"}));
  EXPECT_EQ(clips, (std::vector<std::string>{"hello", "just the message"}));
}

}  // namespace
