// The desktop's social-network client: every login fails and every request
// is an error, heard at the next update and never inside the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/social.h"

namespace {

using engine::device::SocialEvent;

TEST(DesktopSocial, LoginsFailAndRequestsErrAtTheNextUpdateInOrder) {
  engine::device::DesktopSocialClient client;
  std::vector<std::string> heard;
  client.setListener([&heard](const SocialEvent& e) {
    heard.push_back(e.type + ":" + e.phase + (e.isError ? ":error" : "") + (e.token.empty() ? "" : ":token"));
  });
  client.login("123", {});
  client.request("me/feed", "POST", {{"message", "hi"}});
  client.logout();
  EXPECT_TRUE(heard.empty()) << "not from inside the calls";
  client.update();
  EXPECT_EQ(heard, (std::vector<std::string>{"session:loginFailed:error", "request::error", "session:logout"}));
  client.update();
  EXPECT_EQ(heard.size(), 3u) << "each event once";
}

TEST(DesktopSocial, WhatTheListenerCausesWaitsForTheNextUpdate) {
  engine::device::DesktopSocialClient client;
  int logins = 0;
  client.setListener([&](const SocialEvent& e) {
    if (e.phase == "loginFailed" && ++logins < 3) client.login("123", {"user_friends"});
  });
  client.login("123", {});
  client.update();
  EXPECT_EQ(logins, 1);
  client.update();
  EXPECT_EQ(logins, 2);
  client.setListener(nullptr);
  client.update();  // no listener: dropped quietly
  EXPECT_EQ(logins, 2);
}

}  // namespace
