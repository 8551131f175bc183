/*
 * Checks the base helpers one by one: random draws, settings, path joining, the resource folder
 * lookup, the log switch and the handling of UTF-8. The tests do not build on each other, but the
 * environment and the log switch belong to the whole process, so the tests that change them put
 * them back. Where a rule has many edges, a table lists input and expected result, and the failure
 * message names the case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/base/random.h"
#include "engine/base/settings.h"
#include "engine/base/strings.h"
#include "support/temp_dir.h"

namespace {

TEST(Random, SameSeedSameDraws) {
  engine::Random a(42), b(42);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(a.range(1, 6), b.range(1, 6));
  }
}

TEST(Random, RangesStayInside) {
  engine::Random r(7);
  for (int i = 0; i < 1000; ++i) {
    // With one argument the range starts at 1 and includes its end, so range(3) gives 1, 2 or 3.
    // uniform() below includes 0 but not 1.
    const int one = r.range(3);
    ASSERT_GE(one, 1);
    ASSERT_LE(one, 3);
    const double u = r.uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  // Both ends are included, so equal ends are a valid range with one possible result.
  EXPECT_EQ(r.range(5, 5), 5);
}

TEST(Random, SecureStringUsesAlphabet) {
  const std::string s = engine::secureRandomString(32, "ab");
  ASSERT_EQ(s.size(), 32u);
  EXPECT_EQ(s.find_first_not_of("ab"), std::string::npos);
}

TEST(Settings, EnvironmentWinsAndValuesStayOutOfDescribe) {
  engine::Settings s;
  s.set("backend.key", "secret-value");
  EXPECT_EQ(s.getOr("backend.key", ""), "secret-value");
  EXPECT_EQ(s.describe().find("secret-value"), std::string::npos);
  ::setenv("VANTOREL_BACKEND_KEY", "from-env", 1);
  // The variable's name comes from the key: the prefix VANTOREL_, capitals, and an underscore for
  // the dot. It wins although the key was set and read before, so the environment is looked up at
  // the time of the call.
  EXPECT_EQ(s.getOr("backend.key", ""), "from-env");
  ::unsetenv("VANTOREL_BACKEND_KEY");
  EXPECT_FALSE(s.get("missing").has_value());
}

TEST(Paths, JoinRefusesEscapes) {
  EXPECT_EQ(engine::paths::join("/r", "data/texts.csv"), "/r/data/texts.csv");
  EXPECT_EQ(engine::paths::join("/r", "../etc/passwd"), "");
  // Going down first does not hide the climb: a, back to /r, then up to /b, which is outside. A
  // refusal is the empty string, so callers must check for it.
  EXPECT_EQ(engine::paths::join("/r", "a/../../b"), "");
  EXPECT_EQ(engine::paths::join("/r", "/etc/passwd"), "");
  EXPECT_EQ(engine::paths::join("/r", ""), "");
}

// The installed program's resources, found from its executable: the
// relative path is the install layout's, never a name from outside.
TEST(Paths, ResourcesBesideTheExecutable) {
  shelltest::TempDir root;
  const std::string prefix = root.path();
  std::filesystem::create_directories(prefix + "/bin");
  std::filesystem::create_directories(prefix + "/share/vantorel/data");
  std::filesystem::create_directories(prefix + "/games");
  // A name that exists is not enough: this one is a plain file, and the lookup has to refuse it.
  root.writeFile("share/plain", "not a folder");
  struct Case {
    std::string executable, relative, expected;
  };
  // The results are compared as text, so they must come back normalised:
  // <prefix>/bin/../share/vantorel becomes <prefix>/share/vantorel, without "..", "." or a slash
  // at the end.
  const Case cases[] = {
      {prefix + "/bin/vantorel", "../share/vantorel", prefix + "/share/vantorel"},
      {prefix + "/bin/./vantorel", "../share/vantorel/", prefix + "/share/vantorel"},
      {prefix + "/games/vantorel", "../share/vantorel", prefix + "/share/vantorel"},
      // Nothing installed there: the caller falls back to the build's folder.
      {prefix + "/bin/vantorel", "../share/other", ""},
      {prefix + "/elsewhere/bin/vantorel", "../share/vantorel", ""},
      {prefix + "/bin/vantorel", "../share/plain", ""},
      {prefix + "/bin/vantorel", "/usr/share/vantorel", ""},
      {prefix + "/bin/vantorel", "", ""},
      {"", "../share/vantorel", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable + " + " + c.relative);
    EXPECT_EQ(engine::paths::resourceDirBeside(c.executable, c.relative), c.expected);
  }
}

TEST(Log, DisabledPrintsNothing) {
  engine::log::Capture capture;
  engine::log::print("one");
  engine::log::setEnabled(false);
  engine::log::print("two");
  // The switch is global, so leaving it off would silence the tests that run later in this
  // process.
  engine::log::setEnabled(true);
  EXPECT_TRUE(capture.contains("one"));
  EXPECT_FALSE(capture.contains("two"));
}

TEST(Strings, Utf8IsCheckedStrictly) {
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  };
  // The limits are tested from both sides: F4 8F BF BF is U+10FFFF, while F4 90 80 80 would be
  // U+110000. "\xC3" "A" is written in two pieces because A is a hex digit and would otherwise be
  // read as part of the escape.
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII", "Robot Ab1234", true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA4\x96", true},
      {"the last code point", "\xF4\x8F\xBF\xBF", true},
      {"a lone continuation byte", "a\x80", false},
      {"a lead byte cut short at the end", "ab\xE2\x82", false},
      {"a lead byte followed by ASCII", "\xC3" "A", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a byte never used", "\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::isValidUtf8(c.text), c.valid) << c.what;
}

TEST(Strings, Utf8PrefixNeverCutsACharacter) {
  // "a", "é" (2 bytes), "€" (3 bytes), "😀" (4 bytes), "z": 11 bytes.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  struct Case {
    std::size_t maxBytes;
    std::size_t kept;
  };
  // A limit inside a character falls back to that character's start: 5 bytes would cut the "€" in
  // bytes 3 to 5, so 3 are kept, while 6 take it whole.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{4, 3}, Case{5, 3},
                        Case{6, 6}, Case{9, 6}, Case{10, 10}, Case{11, 11}, Case{99, 11}}) {
    EXPECT_EQ(engine::utf8Prefix(text, c.maxBytes).size(), c.kept) << c.maxBytes;
  }
  EXPECT_EQ(engine::utf8Prefix("", 3), "");
}

TEST(Strings, Utf8PrefixCoveringTakesTheWholeLastCharacter) {
  // The same 11 bytes: character boundaries at 0, 1, 3, 6, 10 and 11.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  struct Case {
    std::size_t minBytes;
    std::size_t length;
  };
  // This one rounds up instead: 4 lies inside the "€" and gives 6, 7 lies inside the four-byte
  // character and gives 10. A request beyond the text stops at its 11 bytes.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 3}, Case{4, 6}, Case{5, 6},
                        Case{7, 10}, Case{9, 10}, Case{10, 10}, Case{11, 11}, Case{99, 11}}) {
    EXPECT_EQ(engine::utf8PrefixCovering(text, c.minBytes), c.length) << c.minBytes;
  }
  EXPECT_EQ(engine::utf8PrefixCovering("", 3), 0u);
}

}  // namespace
