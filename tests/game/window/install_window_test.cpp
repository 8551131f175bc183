// The game as a Linux player installs it: `cmake --install --strip` of this
// build into a fresh prefix lays down the program, its resources, a desktop
// entry the desktop's own checker accepts and the icon it names; the
// installed program, started from there with no resource folder named,
// reads the installed resources (not the build's) and reaches the level map
// in a real window, and takes its settings from the player's config folder.
// The build tree is left as it is.
//
// Screenshot: <build>/screenshots/installed_map.png.
#include <gtest/gtest.h>

#include <fcntl.h>     // Required for: open() of /dev/null for the child's input
#include <spawn.h>     // Required for: posix_spawnp (commands run without a shell)
#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: pipe, getpid

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fault_server.h"
#include "support/prerequisite.h"
#include "support/temp_dir.h"
#include "support/window_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testwindow::Game;
using testwindow::Status;

constexpr const char* kMap = "scenes.scene2_map";
// The icon sizes the build draws (VANTOREL_ICON_SIZES).
constexpr int kIconSizes[] = {32, 48, 64, 128, 256};

struct Outcome {
  int status = -1;  // exit status; -1 when it could not run or died of a signal
  std::string output;  // stdout and stderr together
};

// Runs argv[0] (looked up on PATH) with these arguments, no shell between.
Outcome run(const std::vector<std::string>& argv) {
  Outcome out;
  int fds[2];
  if (::pipe(fds) != 0) return out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned == 0) {
    std::array<char, 4096> buf;
    ssize_t n;
    while ((n = ::read(fds[0], buf.data(), buf.size())) > 0) out.output.append(buf.data(), n);
    int raw = 0;
    if (::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) out.status = WEXITSTATUS(raw);
  } else {
    out.output = argv[0] + ": cannot start it";
  }
  ::close(fds[0]);
  return out;
}

bool onPath(const std::string& name) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(path, dir, ':')) {
    if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The key = value lines of a desktop entry's main group.
std::map<std::string, std::string> desktopEntry(const fs::path& file) {
  std::map<std::string, std::string> keys;
  std::ifstream in(file);
  std::string line;
  bool main = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      main = line == "[Desktop Entry]";
    } else if (main && line.find('=') != std::string::npos) {
      keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
  }
  return keys;
}

// A PNG's size and colour type, from its header chunk; colour type 6 is
// RGBA (the icon's rounded corners are see-through).
struct PngHeader {
  bool ok = false;
  std::uint32_t width = 0, height = 0;
  int colourType = -1;
};
PngHeader pngHeader(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 26> b{};
  PngHeader h;
  if (!in.read(reinterpret_cast<char*>(b.data()), b.size())) return h;
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(std::begin(kSignature), std::end(kSignature), b.begin())) return h;
  if (std::string(reinterpret_cast<const char*>(&b[12]), 4) != "IHDR") return h;
  auto be32 = [&](int at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
  };
  h = {true, be32(16), be32(20), b[25]};
  return h;
}

// Installs this build into a fresh prefix, once for the whole file.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new shelltest::TempDir();
    install_ = new Outcome(run({VANTOREL_CMAKE_COMMAND, "--install", VANTOREL_BINARY_DIR, "--prefix",
                                prefix_->path(), "--strip"}));
  }
  static void TearDownTestSuite() {
    delete install_;
    delete prefix_;
    install_ = nullptr;
    prefix_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install_->status, 0) << install_->output; }

  static fs::path prefix() { return prefix_->path(); }

 private:
  static inline shelltest::TempDir* prefix_ = nullptr;
  static inline Outcome* install_ = nullptr;
};

TEST_F(Installed, LaysDownTheProgramItsResourcesADesktopEntryAndTheIcon) {
  // The program alone goes to bin/: the tools, tests and benchmarks stay.
  std::set<std::string> programs;
  for (const auto& e : fs::directory_iterator(prefix() / "bin")) programs.insert(e.path().filename());
  EXPECT_EQ(programs, std::set<std::string>{"vantorel"});
  EXPECT_EQ(::access((prefix() / "bin" / "vantorel").c_str(), X_OK), 0);

  // The resources, whole: every file of the build's folder is there, and
  // nothing else (no generator's side file).
  const fs::path built = fs::path(VANTOREL_BINARY_DIR) / "resources";
  const fs::path share = prefix() / "share" / "vantorel";
  std::set<std::string> want, have;
  for (const auto& e : fs::recursive_directory_iterator(built)) {
    if (e.is_regular_file() && e.path().extension() != ".tmp") want.insert(fs::relative(e.path(), built));
  }
  for (const auto& e : fs::recursive_directory_iterator(share)) {
    if (e.is_regular_file()) have.insert(fs::relative(e.path(), share));
  }
  EXPECT_EQ(have, want);
  for (const char* file : {"data/texts.csv", "scenes/levels/level0.json", "spritesheets/Splash"}) {
    EXPECT_TRUE(fs::exists(share / file)) << file;
  }

  // The desktop entry starts the installed program by name and shows its
  // icon, at every size drawn.
  const fs::path entry = prefix() / "share" / "applications" / "vantorel.desktop";
  ASSERT_TRUE(fs::is_regular_file(entry));
  const auto keys = desktopEntry(entry);
  ASSERT_EQ(keys.count("Exec"), 1u);
  ASSERT_EQ(keys.count("Icon"), 1u);
  EXPECT_EQ(keys.at("Type"), "Application");
  EXPECT_TRUE(fs::exists(prefix() / "bin" / keys.at("Exec")));
  for (int size : kIconSizes) {
    const std::string n = std::to_string(size);
    const fs::path icon = prefix() / "share/icons/hicolor" / (n + "x" + n) / "apps" / (keys.at("Icon") + ".png");
    SCOPED_TRACE(icon.string());
    const PngHeader h = pngHeader(icon);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.width, std::uint32_t(size));
    EXPECT_EQ(h.height, std::uint32_t(size));
    EXPECT_EQ(h.colourType, 6);
  }
}

TEST_F(Installed, TheDesktopEntryPassesTheDesktopsChecker) {
  if (!onPath("desktop-file-validate")) {
    VANTOREL_MISSING_PREREQUISITE("desktop-file-validate is not installed (desktop-file-utils)");
  }
  const Outcome check =
      run({"desktop-file-validate", (prefix() / "share" / "applications" / "vantorel.desktop").string()});
  EXPECT_EQ(check.status, 0) << check.output;
  // It exits 0 on warnings and hints too; the entry has none.
  EXPECT_EQ(check.output, "");
}

TEST_F(Installed, TheInstalledProgramReadsTheInstalledResources) {
  // No resource folder named: the program finds its own beside it.
  Game game = Game::start({.env = {{"VANTOREL_RESOURCE_DIR", ""}},
                           .program = (prefix() / "bin" / "vantorel").string()});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  ASSERT_TRUE(game->waitForScene(kMap)) << game->log();
  // Its gates open 1.4 s after it shows: 120 frames at the program's 60 a
  // second at most.
  ASSERT_TRUE(game->waitFrames(120));
  const fs::path used = game->status().resourceDir;
  EXPECT_EQ(fs::weakly_canonical(used), fs::weakly_canonical(prefix() / "share" / "vantorel"));
  EXPECT_FALSE(game->screenshot("installed_map").empty());
  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  EXPECT_EQ(game->stop(), 0) << game->log();
}

// Settings where Linux keeps them: $XDG_CONFIG_HOME/vantorel/settings.conf,
// read after the documents folder's and winning over it. The backend the
// config folder names is the one the installed game's splash asks for an
// account, with the config folder's keys.
TEST_F(Installed, TheInstalledProgramReadsItsSettingsFromTheConfigFolder) {
  testhttp::FaultServer backend;
  shelltest::TempDir config;
  fs::create_directories(fs::path(config.path()) / "vantorel");
  std::ofstream(fs::path(config.path()) / "vantorel" / "settings.conf")
      << "# the player's own\n"
      << "backend.rootUrl = " << backend.url("/status/404?to=") << "\n"
      << "backend.applicationId = from-the-config-folder\n"
      << "backend.restApiKey = key-from-the-config-folder\n";
  Game game = Game::start({.settings = {"backend.applicationId = from-the-documents-folder"},
                           .env = {{"VANTOREL_RESOURCE_DIR", ""}, {"XDG_CONFIG_HOME", config.path()}},
                           .program = (prefix() / "bin" / "vantorel").string()});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  ASSERT_TRUE(game->waitFor([&backend](const Status&) { return !backend.received().empty(); },
                            "the account request at the backend"))
      << game->log();
  const testhttp::Received asked = backend.received().front();
  EXPECT_NE(asked.path.find("1/functions/CreateUser"), std::string::npos) << asked.path;
  EXPECT_EQ(asked.headers.count("x-parse-application-id") ? asked.headers.at("x-parse-application-id") : "",
            "from-the-config-folder");
  EXPECT_EQ(asked.headers.count("x-parse-rest-api-key") ? asked.headers.at("x-parse-rest-api-key") : "",
            "key-from-the-config-folder");
  // A refused account is no reason to stop: the map comes all the same.
  ASSERT_TRUE(game->waitForScene(kMap)) << game->log();
  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  EXPECT_EQ(game->stop(), 0) << game->log();
}

// An install whose share folder was removed: the program names that folder
// (not the build's, which an installed program never falls back to) and
// stops at once, before it looks for a display.
TEST_F(Installed, AnInstallWithoutItsResourcesNamesTheFolderAndStops) {
  shelltest::TempDir other;
  fs::create_directories(fs::path(other.path()) / "bin");
  const fs::path program = fs::path(other.path()) / "bin" / "vantorel";
  fs::copy_file(prefix() / "bin" / "vantorel", program);
  const Outcome out = run({"env", "-i", "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0", program.string()});
  EXPECT_EQ(out.status, 1) << out.output;
  const std::string says =
      "vantorel: the resource folder " + (fs::path(other.path()) / "share" / "vantorel").string() + " does not exist.";
  EXPECT_EQ(out.output.rfind(says, 0), 0u) << out.output;
}

}  // namespace
