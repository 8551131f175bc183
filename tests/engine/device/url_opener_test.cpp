// Links: the desktop opens none and names only the scheme; the scheme
// reader takes what RFC 3986 calls a scheme and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/device/url_opener.h"

namespace {

TEST(UrlScheme, OnlyALetterLedSchemeBeforeTheColon) {
  struct Case {
    const char* url;
    const char* scheme;
  } cases[] = {
      {"market://details?id=com.example", "market"},
      {"itms-apps://store.example/x", "itms-apps"},
      {"https://example.com", "https"},
      {"a+b.c-d:x", "a+b.c-d"},
      {"no scheme here", ""},
      {"://nothing", ""},
      {"1http://x", ""},
      {"ht tp://x", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::device::urlScheme(c.url), c.scheme) << c.url;
}

TEST(DesktopUrlOpener, OpensNothingAndLogsNoPathOrQuery) {
  engine::log::Capture log;
  engine::device::DesktopUrlOpener opener;
  EXPECT_FALSE(opener.openURL("market://details?id=com.example.secretapp"));
  EXPECT_FALSE(opener.openURL("https://example.com/page?token=abc"));
  EXPECT_TRUE(log.contains("opens no links (market)"));
  EXPECT_TRUE(log.contains("opens no links (https)"));
  EXPECT_FALSE(log.contains("secretapp"));
  EXPECT_FALSE(log.contains("token=abc"));
}

}  // namespace
