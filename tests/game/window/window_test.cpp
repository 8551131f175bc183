// The program as a new player meets it, in a real window on a virtual
// display: it starts, a door tap and Play start level 0, and whatever shape
// the window is given, the whole band the layout was computed for shows
// (the HUD and the robot included), with black bars where the shapes
// differ. Without a display it says what is wrong, before anything else.
//
// Screenshots: <build>/screenshots/window_*.png.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <string>

#include "support/prerequisite.h"
#include "support/temp_dir.h"
#include "support/window_harness.h"

namespace {

using testwindow::Game;
using testwindow::Status;

constexpr const char* kSplash = "scenes.scene0_splash";
constexpr const char* kMap = "scenes.scene2_map";
constexpr const char* kRun = "scenes.scene1_main";
constexpr const char* kStartOverlay = "UI.overlay0_start";
// The start overlay's Play button: it takes taps once it shows.
constexpr const char* kPlay = "Button_START";

bool black(const engine::PixelBuffer& p, int x, int y) {
  const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  return c[0] < 8 && c[1] < 8 && c[2] < 8;
}

// Share of pixels in the rectangle that are not black.
double drawnShare(const engine::PixelBuffer& p, int x0, int y0, int x1, int y1) {
  int drawn = 0, all = 0;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
      drawn += !black(p, x, y);
      ++all;
    }
  }
  return all ? static_cast<double>(drawn) / all : 0;
}

// The whole band lies inside the window, centred, touching two opposite
// edges; outside it the bars are black; inside, its top and bottom strips
// (where the HUD and the floors stand) are drawn.
void expectWholeBand(Game& game, const std::string& shot) {
  const Status s = game->status();
  SCOPED_TRACE(shot + " " + std::to_string(s.pixelWidth) + "x" + std::to_string(s.pixelHeight));
  const float left = s.toPixelX(s.bandX), top = s.toPixelY(s.bandY);
  const float right = s.toPixelX(s.bandX + s.bandW), bottom = s.toPixelY(s.bandY + s.bandH);
  EXPECT_GE(left, -0.5f);
  EXPECT_GE(top, -0.5f);
  EXPECT_LE(right, s.pixelWidth + 0.5f);
  EXPECT_LE(bottom, s.pixelHeight + 0.5f);
  EXPECT_NEAR(left, s.pixelWidth - right, 1.0f) << "centred across";
  EXPECT_NEAR(top, s.pixelHeight - bottom, 1.0f) << "centred down";
  EXPECT_TRUE(left < 1 || top < 1) << "fitted: no bars on all four sides";

  engine::PixelBuffer pixels;
  ASSERT_TRUE(game->grab(pixels));
  ASSERT_EQ(pixels.width, s.pixelWidth);
  ASSERT_EQ(pixels.height, s.pixelHeight);
  EXPECT_FALSE(game->screenshot(shot).empty());
  const int l = static_cast<int>(left), t = static_cast<int>(top);
  const int r = static_cast<int>(right), b = static_cast<int>(bottom);
  if (l >= 4) {
    EXPECT_EQ(drawnShare(pixels, 0, 0, l - 2, pixels.height), 0) << "left bar";
    EXPECT_EQ(drawnShare(pixels, r + 2, 0, pixels.width, pixels.height), 0) << "right bar";
  }
  if (t >= 4) {
    EXPECT_EQ(drawnShare(pixels, 0, 0, pixels.width, t - 2), 0) << "top bar";
    EXPECT_EQ(drawnShare(pixels, 0, b + 2, pixels.width, pixels.height), 0) << "bottom bar";
  }
  const int strip = std::max(4, (b - t) / 20);
  EXPECT_GT(drawnShare(pixels, l, t, r, t + strip), 0.5) << "the band's top strip is drawn";
  EXPECT_GT(drawnShare(pixels, l, b - strip, r, b), 0.5) << "the band's bottom strip is drawn";
}

TEST(Window, StartsAndShowsTheWholeBandAtEveryWindowShape) {
  Game game = Game::start({.screenWidth = 1600, .screenHeight = 1440, .watch = {"door0", "storyLayer", kPlay}});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());

  // The window opens at a size that fits the desktop, portrait.
  const Status first = game->status();
  EXPECT_LE(first.pixelHeight, 1440 * 0.9 + 1);
  EXPECT_LE(first.pixelWidth, 1600 * 0.9 + 1);
  EXPECT_GT(first.pixelHeight, first.pixelWidth);
  // The boot splash, once its fade-in is over (it hands over 1 s later).
  ASSERT_TRUE(game->waitForScene(kSplash)) << game->log();
  expectWholeBand(game, "window_splash");

  ASSERT_TRUE(game->waitForScene(kMap)) << game->log();
  expectWholeBand(game, "window_map");

  // A player's road into a run: the first door (once the map's gates have
  // opened), then Play.
  ASSERT_TRUE(game->waitFor([](const Status& s) { return !s.transitioning; }, "the map settled"));
  ASSERT_TRUE(game->tapObject("door0")) << game->log();
  // Level 0's story comes first: a tap turns each page.
  ASSERT_TRUE(testwindow::passTheStory(game, [&game](int page) {
    if (page == 1) game->screenshot("window_story");
  })) << game->log();
  ASSERT_TRUE(game->waitForOverlay(kStartOverlay)) << game->log();
  ASSERT_TRUE(game->tapObject(kPlay)) << game->log();
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.overlay.empty(); }, "the start overlay gone"))
      << game->log();
  ASSERT_TRUE(game->waitFrames(15));
  expectWholeBand(game, "window_run_first_size");

  ASSERT_TRUE(game->resize(700, 700));
  expectWholeBand(game, "window_run_700x700");
  ASSERT_TRUE(game->resize(400, 1300));
  expectWholeBand(game, "window_run_400x1300");

  // The run went on through every resize; the window closes cleanly.
  EXPECT_EQ(game->status().scene, kRun);
  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  EXPECT_EQ(game->stop(), 0) << game->log();
}

// --- Without a display -----------------------------------------------------

struct Outcome {
  int status = -1;
  std::string output;
  double seconds = 0;
};

Outcome runCommand(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  Outcome out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) out.output += buf;
  const int raw = ::pclose(pipe);
  out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The program's two streams apart (stderr through a file), its status and
// how long it took.
struct Streams {
  int status = -1;
  std::string out, err;
  double seconds = 0;
};
Streams runStreams(const std::string& command) {
  shelltest::TempDir dir;
  // The inner redirection wins over the one runCommand adds to the group.
  const Outcome o = runCommand("{ " + command + " 2>" + dir.file("stderr") + "; }");
  return {o.status, o.output, dir.readFile("stderr"), o.seconds};
}

TEST(NoDisplay, TheProgramAndRunShSayWhatIsWrongFirst) {
  const std::string program = std::string(VANTOREL_BINARY_DIR) + "/game/vantorel";
  const std::string runSh = std::string(VANTOREL_TEST_SOURCE_DIR) + "/../run.sh";
  // A display number nothing listens on.
  const std::string unreachable = ":" + std::to_string(900 + ::getpid() % 90);
  struct Case {
    std::string command;
    int status;
    std::string firstLineHas;
  };
  // No leak check for the sanitizer build's program here: the session-bus
  // library SDL loads keeps its allocations (see window_harness.cpp).
  const std::string env = "env -i PATH=/usr/bin:/bin ASAN_OPTIONS=detect_leaks=0 ";
  const Case cases[] = {
      {env + program, 2, "vantorel: DISPLAY is not set"},
      {env + "DISPLAY=" + unreachable + " " + program, 2,
       "vantorel: DISPLAY=" + unreachable + " is set, but that display cannot be reached"},
      // run.sh looks before it installs or builds anything.
      {"env -i PATH=/usr/bin:/bin bash " + runSh, 1, "run.sh: the game needs a display to open its window on: DISPLAY is not set"},
      {"env -i PATH=/usr/bin:/bin DISPLAY=" + unreachable + " bash " + runSh, 1,
       "DISPLAY=" + unreachable + " is set, but no X server answers there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Outcome out = runCommand(c.command);
    EXPECT_EQ(out.status, c.status) << out.output;
    EXPECT_NE(firstLine(out.output).find(c.firstLineHas), std::string::npos) << out.output;
    EXPECT_LT(out.seconds, 10.0);
    EXPECT_EQ(out.output.find("Build"), std::string::npos) << "nothing is built first";
  }
}

// What the program answers before it opens anything: its options and a
// resource folder that is missing or incomplete, each at once and without a
// display.
TEST(NoDisplay, TheProgramAnswersItsOptionsAndChecksItsResourcesFirst) {
  const std::string program = std::string(VANTOREL_BINARY_DIR) + "/game/vantorel";
  shelltest::TempDir dir;
  // An install whose share folder lost a file: its list names more than it holds.
  std::filesystem::create_directories(dir.path() + "/share/data");
  dir.writeFile("share/resources.manifest", "data/texts.csv\nscenes/levels/level0.json\n");
  dir.writeFile("share/data/texts.csv", "key,en\n");
  const std::string env = "env -i PATH=/usr/bin:/bin ASAN_OPTIONS=detect_leaks=0 ";
  struct Case {
    std::string args;
    int status;
    std::string stdoutHas, stderrHas;  // empty: nothing on that stream
  };
  const Case cases[] = {
      {"--help", 0, "Usage: vantorel [--verbose]", ""},
      {"--version", 0, "vantorel 1.4\n", ""},
      {"--bogus", 2, "", "vantorel: unknown option '--bogus'\nUsage: vantorel"},
      {"--verbose --help", 0, "Usage: vantorel", ""},
      // Known, so the game would start: it is the display that is missing.
      {"--verbose", 2, "", "vantorel: DISPLAY is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Streams out = runStreams(env + program + " " + c.args);
    EXPECT_EQ(out.status, c.status) << out.out << out.err;
    if (c.stdoutHas.empty()) {
      EXPECT_EQ(out.out, "");
    } else {
      EXPECT_EQ(out.out.rfind(c.stdoutHas, 0), 0u) << out.out;
    }
    if (c.stderrHas.empty()) {
      EXPECT_EQ(out.err, "");
    } else {
      EXPECT_EQ(out.err.rfind(c.stderrHas, 0), 0u) << out.err;
    }
    EXPECT_LT(out.seconds, 1.0);
  }
  struct Missing {
    std::string folder;
    std::string says;
  };
  const Missing missing[] = {
      {dir.path() + "/nowhere", "vantorel: the resource folder " + dir.path() + "/nowhere does not exist."},
      {dir.path() + "/share",
       "vantorel: the resource folder " + dir.path() + "/share is not complete: scenes/levels/level0.json is missing."},
  };
  for (const Missing& m : missing) {
    SCOPED_TRACE(m.folder);
    const Streams out = runStreams(env + "VANTOREL_RESOURCE_DIR=" + m.folder + " " + program);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(out.err.rfind(m.says, 0), 0u) << out.err;
    EXPECT_EQ(std::count(out.err.begin(), out.err.end(), '\n'), 1) << "one line: " << out.err;
    EXPECT_LT(out.seconds, 1.0);
  }
}

}  // namespace
