// The text helpers: host names as settings give them.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/strings.h"

namespace {

// A port is the one addition allowed, with digits alone and fewer than six: ":8443" passes, ":80a"
// and ":123456" fail. Each part between dots needs 1 to 63 characters, so 63 letters plus ".com"
// pass and 64 fail, and neither end of a part may be a hyphen.
TEST(IsHostName, TakesPlainHostsAndRefusesAnythingThatChangesTheAddress) {
  struct Case {
    std::string host;
    bool ok;
  } cases[] = {
      {"example.com", true},
      {"share.vantorel-games.example", true},
      {"localhost", true},
      {"10.0.0.7", true},
      {"example.com:8443", true},
      {"x", true},
      {"", false},
      {"https://example.com", false},
      {"example.com/evil", false},
      {"user@example.com", false},
      {"exa mple.com", false},
      {"example..com", false},
      {".example.com", false},
      {"example.com.", false},
      {"-example.com", false},
      {"example-.com", false},
      {"example.com:", false},
      {"example.com:123456", false},
      {"example.com:80a", false},
      {"example.com?x=1", false},
      {"ex\nample.com", false},
      {std::string(64, 'a') + ".com", false},
      {std::string(63, 'a') + ".com", true},
      {std::string(254, 'a'), false},
  };
  // The quotes make an empty host or a stray space visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(engine::isHostName(c.host), c.ok) << '"' << c.host << '"';
}

}  // namespace
