// commandLine: see commandLine.h.
#include "commandLine.h"

#include <filesystem>
#include <fstream>

#include "engine/base/paths.h"
#include "engine/base/settings.h"

// Set by the build (game/CMakeLists.txt) from the project's version.
#ifndef VANTOREL_VERSION
#define VANTOREL_VERSION "unknown"
#endif

namespace game {
namespace {

// Turns the argument list into a single action, answers that action with text and an exit code,
// checks the resource folder against its manifest, and loads the settings files. Parsing only
// records what was asked; printing waits for answerCommandLine, which writes to the streams its
// caller passes in. In both answerCommandLine and resourceFolderProblem an empty optional means
// carry on, and a value means stop. The functions keep no state between calls.
constexpr const char* kProgram = "vantorel";
constexpr const char* kSettingsFile = "settings.conf";

}  // namespace

// The first unknown argument ends the scan and outranks everything before it: "--help --bogus"
// gives Usage with unknown "--bogus". An empty list leaves the default action, Play.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool help = false, version = false;
  for (const std::string& a : args) {
    if (a == "--help") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--verbose") {
      line.verbose = true;
    } else {
      line.action = CommandLine::Action::Usage;
      line.unknown = a;
      return line;
    }
  }
  // Decided after the loop so that the order of the options does not matter: "--version --help"
  // still gives Help.
  if (help) {
    line.action = CommandLine::Action::Help;
  } else if (version) {
    line.action = CommandLine::Action::Version;
  }
  return line;
}

std::string versionText() { return std::string(kProgram) + " " + VANTOREL_VERSION; }

std::string usageText() {
  return std::string("Usage: ") + kProgram +
         " [--verbose]\n"
         "       " + kProgram + " --help | --version\n"
         "\n"
         "Vantorel, a portrait-mode arcade game: guide a small robot up a factory tower.\n"
         "The mouse acts as the finger.\n"
         "\n"
         "  --verbose   write the game's debug log to stderr\n"
         "  --help      show this help and exit\n"
         "  --version   show the name and version and exit\n"
         "\n"
         "Settings: $XDG_CONFIG_HOME/vantorel/settings.conf (~/.config/vantorel/settings.conf).\n"
         "Saved game: $XDG_DATA_HOME/vantorel (~/.local/share/vantorel).\n";
}

std::optional<int> answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
  switch (line.action) {
    case CommandLine::Action::Play:
      return std::nullopt;
    case CommandLine::Action::Help:
      std::fputs(usageText().c_str(), out);
      return kExitOk;
    case CommandLine::Action::Version:
      std::fprintf(out, "%s\n", versionText().c_str());
      return kExitOk;
    case CommandLine::Action::Usage:
      std::fprintf(err, "%s: unknown option '%s'\n%s", kProgram, line.unknown.c_str(), usageText().c_str());
      return kExitUsage;
  }
  // Reached only if action holds a value outside the enumerators.
  return kExitUsage;
}

std::optional<std::string> resourceFolderProblem(const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string fix = "Reinstall the game, or set VANTOREL_RESOURCE_DIR to a complete resource folder.";
  std::error_code ec;
  // The error_code overload does not throw; a folder that cannot be examined gives false and is
  // reported like a missing one.
  if (!fs::is_directory(dir, ec)) {
    return "the resource folder " + dir + " does not exist. " + fix;
  }
  std::ifstream manifest(fs::path(dir) / kResourceManifest);
  if (!manifest) {
    return "the resource folder " + dir + " is not complete: " + kResourceManifest + " is missing. " + fix;
  }
  // The list is a file on disk like any other: a name that would point out
  // of the folder makes the list damaged, it is never looked up.
  std::size_t listed = 0;
  for (std::string name; std::getline(manifest, name);) {
    // Blank lines are not counted, so a manifest made only of them ends in the "lists no file"
    // answer.
    if (name.empty()) continue;
    const std::string path = engine::paths::join(dir, name);
    if (path.empty()) {
      return "the resource folder " + dir + " is not complete: " + kResourceManifest + " is damaged. " + fix;
    }
    ++listed;
    // A directory under a listed name counts as missing too. Contents are not compared.
    if (!fs::is_regular_file(path, ec)) {
      return "the resource folder " + dir + " is not complete: " + name + " is missing. " + fix;
    }
  }
  // Without this check an empty manifest would pass as a complete folder.
  if (listed == 0) {
    return "the resource folder " + dir + " is not complete: " + kResourceManifest + " lists no file. " + fix;
  }
  return std::nullopt;
}

void loadInstallationSettings(engine::Settings& settings) {
  settings.loadFile(engine::paths::join(engine::paths::documentsDir(), kSettingsFile));
  // With no config folder, the values from the documents folder stand.
  if (const std::string config = engine::paths::configDir(); !config.empty()) {
    settings.loadFile(engine::paths::join(config, kSettingsFile));
  }
}

}  // namespace game
