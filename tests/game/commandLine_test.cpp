// What the program settles before it opens a window: its arguments, whether
// its resource folder is whole, and where its settings come from. (The
// program itself, run without a display, is in tests/game/window.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commandLine.h"
#include "engine/base/paths.h"
#include "engine/base/settings.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::audio::testing::ScopedEnv;
using game::CommandLine;
using Action = CommandLine::Action;

// Writes a file, making the folders on its way.
void writeAt(const std::string& path, const std::string& content) {
  // Folders that already exist are accepted, so several files can be written under one root in any
  // order.
  fs::create_directories(fs::path(path).parent_path());
  // The unnamed stream is closed at the end of this statement, so the content is in the file
  // before the code under test reads it. Binary mode keeps each "\n" as one byte.
  std::ofstream(path, std::ios::binary) << content;
}

TEST(CommandLineArguments, EachArgumentIsKnownOrAUsageError) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    bool verbose;
    std::string unknown;
  };
  // The mixed rows fix the precedence: "--version" then "--help" gives Help, and "--help" then
  // "--bogus" gives Usage, so an unknown argument outranks a request already seen. Options match
  // whole, which is why "--verbose=1" is unknown.
  const Case cases[] = {
      {{}, Action::Play, false, ""},
      {{"--verbose"}, Action::Play, true, ""},
      {{"--help"}, Action::Help, false, ""},
      {{"--version"}, Action::Version, false, ""},
      {{"--verbose", "--version"}, Action::Version, true, ""},
      {{"--version", "--help"}, Action::Help, false, ""},
      {{"--bogus"}, Action::Usage, false, "--bogus"},
      {{"--help", "--bogus"}, Action::Usage, false, "--bogus"},
      {{"-h"}, Action::Usage, false, "-h"},
      {{"level3"}, Action::Usage, false, "level3"},
      {{"--verbose=1"}, Action::Usage, false, "--verbose=1"},
      {{""}, Action::Usage, false, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const CommandLine line = game::parseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    // After a usage error the verbose flag is left open, so the false in those rows is not
    // compared.
    if (c.action != Action::Usage) {
      EXPECT_EQ(line.verbose, c.verbose);
    }
    // This holds for every row. For the empty argument the expected text is empty as well, so only
    // the action tells that row from the one with no arguments.
    EXPECT_EQ(line.unknown, c.unknown);
  }
}

// What each answer writes where, and the exit code it asks for.
TEST(CommandLineArguments, AnswersGoToStdoutAndUsageErrorsToStderr) {
  struct Case {
    std::vector<std::string> args;
    // nullopt means that no exit is asked for, as with "--verbose" alone, which parses to Play.
    std::optional<int> exit;
    std::string outHas, errHas;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: vantorel", ""},
      {{"--version"}, 0, "vantorel 1.4", ""},
      {{"--bogus"}, 2, "", "vantorel: unknown option '--bogus'\nUsage: vantorel"},
      {{"--verbose"}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    const std::optional<int> exit = game::answerCommandLine(game::parseCommandLine(c.args), out, err);
    // Reads a stream from its start and closes it, so it can be called once per stream. The int
    // keeps EOF distinct from every byte value.
    auto text = [](std::FILE* f) {
      std::string s;
      std::rewind(f);
      for (int ch; (ch = std::fgetc(f)) != EOF;) s += static_cast<char>(ch);
      std::fclose(f);
      return s;
    };
    const std::string o = text(out), e = text(err);
    EXPECT_EQ(exit, c.exit);
    // An empty expectation means that nothing may be written. It needs its own branch, because
    // find("") succeeds on any text.
    if (c.outHas.empty()) {
      EXPECT_EQ(o, "");
    } else {
      EXPECT_NE(o.find(c.outHas), std::string::npos) << o;
    }
    if (c.errHas.empty()) {
      EXPECT_EQ(e, "");
    } else {
      // rfind with position 0 matches only at the start, so the error line must come first with
      // the usage text right after it. The stdout check accepts its text anywhere.
      EXPECT_EQ(e.rfind(c.errHas, 0), 0u) << e;
    }
  }
  EXPECT_NE(game::usageText().find("--verbose"), std::string::npos);
  EXPECT_NE(game::usageText().find(".config/vantorel/settings.conf"), std::string::npos);
}

TEST(ResourceFolder, AMissingFolderOrFileIsNamed) {
  shelltest::TempDir dir;
  const std::string root = dir.path() + "/share";
  fs::create_directories(root + "/data");
  struct Case {
    const char* what;
    std::optional<std::string> manifest;  // nothing: no list at all
    std::vector<std::string> present;
    std::optional<std::string> problemHas;  // nothing: the folder is whole
  };
  const Case cases[] = {
      {"whole", "data/texts.csv\nlevel0.json\n", {"data/texts.csv", "level0.json"}, std::nullopt},
      {"the first missing file", "data/texts.csv\nlevel0.json\nlevel1.json\n", {"data/texts.csv"},
       "level0.json is missing"},
      {"no list", std::nullopt, {"data/texts.csv"}, "resources.manifest is missing"},
      {"an empty list", "\n", {"data/texts.csv"}, "lists no file"},
      {"a name out of the folder", "data/texts.csv\n../../etc/passwd\n", {"data/texts.csv"}, "damaged"},
      {"an absolute name", "/etc/passwd\n", {}, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from an empty folder. Otherwise level0.json from the "whole" row would still
    // be there in the next one, and level1.json would be the first missing file instead.
    fs::remove_all(root);
    fs::create_directories(root + "/data");
    for (const auto& f : c.present) writeAt(root + "/" + f, "x");
    if (c.manifest) writeAt(root + "/resources.manifest", *c.manifest);
    const auto problem = game::resourceFolderProblem(root);
    // Both optionals must agree before going on, since the block below dereferences problemHas
    // after testing only problem.
    ASSERT_EQ(problem.has_value(), c.problemHas.has_value()) << problem.value_or("");
    if (problem) {
      EXPECT_NE(problem->find(root), std::string::npos) << *problem;
      EXPECT_NE(problem->find(*c.problemHas), std::string::npos) << *problem;
    }
  }
  const auto gone = game::resourceFolderProblem(dir.path() + "/removed");
  ASSERT_TRUE(gone);
  EXPECT_NE(gone->find(dir.path() + "/removed does not exist"), std::string::npos) << *gone;
}

// The build's own folder passes: its list names every file it holds.
TEST(ResourceFolder, TheBuildsFolderIsWhole) {
  EXPECT_EQ(game::resourceFolderProblem(engine::paths::resourceDir()), std::nullopt);
}

TEST(InstallationSettings, TheConfigFolderComesAfterTheDocumentsFolderAndWins) {
  shelltest::TempDir dir;
  const std::string docs = dir.path() + "/docs";
  fs::create_directories(docs);
  engine::paths::setDocumentsDir(docs);
  writeAt(docs + "/settings.conf", "backend.host = old.example\nshare.host = share.example\n");
  writeAt(dir.path() + "/xdg/vantorel/settings.conf", "backend.host = new.example\n");
  writeAt(dir.path() + "/home/.config/vantorel/settings.conf", "backend.host = home.example\n");
  struct Case {
    const char* xdgConfigHome;  // nullptr: unset
    const char* host;
  };
  // The "/nowhere" row has no settings file under it, and the one in the home folder is not used
  // instead: the host stays old.example from the documents folder.
  const Case cases[] = {{"/xdg", "new.example"}, {nullptr, "home.example"}, {"/nowhere", "old.example"}};
  const char* before = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because the pointer from getenv may no longer be valid once the loop
  // changes the environment.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgConfigHome ? c.xdgConfigHome : "unset");
    ScopedEnv home("HOME", (dir.path() + "/home").c_str());
    // Declared outside the if so that the override lasts until the row's settings are loaded and
    // checked.
    std::optional<ScopedEnv> xdg;
    if (c.xdgConfigHome) xdg.emplace("XDG_CONFIG_HOME", (dir.path() + c.xdgConfigHome).c_str());
    else ::unsetenv("XDG_CONFIG_HOME");
    engine::Settings settings;
    game::loadInstallationSettings(settings);
    EXPECT_EQ(settings.getOr("backend.host", ""), c.host);
    EXPECT_EQ(settings.getOr("share.host", ""), "share.example") << "the documents' file is still read";
  }
  engine::paths::setDocumentsDir("");
  // The unset row removes the variable outright, so a value present before the test is put back
  // here.
  if (saved) ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
}

}  // namespace
