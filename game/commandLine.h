// commandLine: what the program does before it opens a window, none of it
// needing a display. It reads the arguments (--help, --version, --verbose;
// anything else is a usage error), checks that the resource folder holds
// every file the build put there, and reads the installation's settings
// from where Linux keeps them. The program entry (entry.cpp) calls these in
// that order and stops with the exit code they give.
//
// Depends on engine/base (paths, settings). Main thread only.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Settings;
}

namespace game {

// Exit codes of a program that stops before the game runs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitResourcesMissing = 1;
inline constexpr int kExitUsage = 2;

// The build's list of the resource folder's files, in that folder.
inline constexpr const char* kResourceManifest = "resources.manifest";

struct CommandLine {
  enum class Action { Play, Help, Version, Usage };
  Action action = Action::Play;
  // Turns the debug log on (G_isDebug 1).
  bool verbose = false;
  // For Action::Usage: the first argument that is not understood.
  std::string unknown;
};

// `args` without the program's own name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// "vantorel 1.4": the name and the version of this build.
std::string versionText();
// What --help prints: the options, and where the settings and the saved game
// are kept.
std::string usageText();

// Answers --help, --version and a usage error on `out` / `err`; the exit code
// when the program is to stop, nothing when it is to play.
std::optional<int> answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

// What is wrong with the resource folder, for a person: the folder missing,
// its list of files missing or damaged, or the first listed file that is
// not there. Nothing when every listed file is there.
std::optional<std::string> resourceFolderProblem(const std::string& dir);

// The installation settings: "settings.conf" of the documents folder (where
// older installs keep it), then that of the config folder
// (engine::paths::configDir), whose values win. Either may be missing.
void loadInstallationSettings(engine::Settings& settings);

}  // namespace game
