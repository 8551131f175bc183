// The window-test harness: the real program (this build's `vantorel`) in a
// real window on a virtual display, driven by injected mouse events and
// watched through screenshots. Every screen's window tests use this one.
//
//   #include "support/window_harness.h"
//
//   TEST(MapWindow, DoorOpensTheLevel) {
//     auto game = testwindow::Game::start({.settings = {"some.key = value"}});
//     if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());  // no Xvfb here
//     ASSERT_TRUE(game->waitForScene("scenes.scene2_map"));
//     game->tap(384, 900);                        // canvas units, 768 x 1382
//     ASSERT_TRUE(game->tapObject("door0"));      // or an object by its name
//     ASSERT_TRUE(game->waitForScene("scenes.scene1_main"));
//     game->drag(200, 700, 600, 700);             // press, moves, release
//     ASSERT_TRUE(game->resize(700, 700));        // waits for frames at that size
//     EXPECT_TRUE(game->screenshot("map_square"));  // <build>/screenshots/map_square.png
//     EXPECT_EQ(game->stop(), 0);                 // clean exit, no sanitizer report
//   }
//
// What it does:
// - Starts Xvfb on a display number Xvfb picks itself (-displayfd), with
//   the screen size asked for, private to the test.
// - Starts the program with a fresh temporary documents folder
//   (VANTOREL_DOCUMENTS_DIR) holding the given settings.conf lines, a fixed
//   random seed (VANTOREL_RANDOM_SEED), no sound card (SDL's dummy audio)
//   (in the sanitizer build without its leak check: see the .cpp) and a
//   status report (VANTOREL_TEST_REPORT, see game/entry.cpp): after
//   every frame the program writes its frame count, window size, canvas
//   mapping, shown band, scene, overlay, window id and sound channels.
// - Input goes in at logical canvas coordinates and is turned into window
//   pixels through the mapping the program itself reported, so it lands
//   where it means whatever the window's size and bars. Events are XTest
//   fakes: the program sees ordinary mouse events from the X server.
// - Waits are bounded and event-driven, never sleeps: each wait blocks on
//   the next report (inotify) or the program's exit (pidfd) until its
//   condition holds or its time is up. A program that dies fails the wait
//   at once; its output is in log().
// - Screenshots read the window back from the X server (what a person
//   would see, bars included) into PNG files in <build>/screenshots/.
//
// Determinism, as far as a real window allows: the seed is fixed and
// every step waits for the frames it needs; frame timing itself is real
// time, so assert on states (scenes, overlays, pixels), not on frame counts.
//
// One Game at a time per test; it stops the program and the display when
// it goes. Main thread only. Needs Xvfb and the X11/XTest libraries (the
// [tests] part of scripts/apt-packages.txt).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace testwindow {

using Ms = std::chrono::milliseconds;
// Bound of each wait unless one is given; generous for the sanitizer build.
inline constexpr Ms kDefaultWait{60'000};

struct Options {
  int screenWidth = 1280;  // the virtual display
  int screenHeight = 1024;
  // The program's window, in pixels: the device shape its layout is
  // computed for (it must fit the display). 0 x 0: fitted to the display,
  // in the canvas's own shape, as a player's desktop opens it.
  int windowWidth = 0;
  int windowHeight = 0;
  // Lines of settings.conf in the documents folder ("key = value").
  std::vector<std::string> settings;
  // Extra environment for the program (wins over the harness's own; an
  // empty value is as good as unset for the program's own variables).
  std::map<std::string, std::string> env;
  // The program to start; empty: this build's (<build>/game/vantorel).
  std::string program;
  std::uint32_t randomSeed = 1;
  // Names of display objects whose place the program reports every frame
  // (for tapObject and objectBounds).
  std::vector<std::string> watch;
  // Called with the documents folder before the program starts, to lay
  // down what a returning player's program would find there (a save file).
  std::function<void(const std::string& documentsDir)> prepareDocuments;
  // The program runs without root's override of file modes, as a player's
  // program does, so that a read-only folder binds it even when the tests
  // run as root. Changes nothing for a plain user.
  bool fileModesBind = false;
};

// Where a watched object is (canvas units); visible when it and every
// group above it is shown.
struct ObjectPlace {
  float x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
  std::string text;  // what a text object says ("" for any other object)
};

// One sound channel of the program (channels count from 1).
struct ChannelState {
  float volume = 0;
  bool playing = false;
};

// The program's report of one frame.
struct Status {
  std::int64_t frame = -1;
  int pixelWidth = 0, pixelHeight = 0;  // the window's drawable size
  float contentScale = 1, offsetX = 0, offsetY = 0;
  float bandX = 0, bandY = 0, bandW = 0, bandH = 0;  // canvas units
  std::string scene, overlay;
  std::string resourceDir;  // the resource folder the program reads
  bool transitioning = false;
  unsigned long window = 0;
  std::map<std::string, ObjectPlace> objects;  // the watched ones that exist
  std::vector<ChannelState> channels;          // [0] is channel 1
  // Channel `c` (from 1); silent and stopped for one the program lacks.
  ChannelState channel(int c) const {
    return c >= 1 && c <= static_cast<int>(channels.size()) ? channels[c - 1] : ChannelState{};
  }
  // Canvas point -> window pixel, as the program maps it.
  float toPixelX(float x) const { return x * contentScale + offsetX; }
  float toPixelY(float y) const { return y * contentScale + offsetY; }
};

class Game {
 public:
  // Starts display and program and waits for the first report with a
  // window. On failure ok() is false and whyNot() says why; a missing
  // prerequisite (no Xvfb, no program built) says so in those words.
  static Game start(const Options& options = {});

  Game(Game&&) noexcept;
  Game& operator=(Game&&) noexcept;
  ~Game();

  bool ok() const;
  const std::string& whyNot() const;
  Game* operator->() { return this; }

  // The newest report.
  Status status() const;
  // Waits until `condition` holds for a report; false (with the reason
  // added to failures()) when `bound` passes or the program ends first.
  bool waitFor(const std::function<bool(const Status&)>& condition, const std::string& what,
               Ms bound = kDefaultWait);
  // `n` more frames drawn after this call.
  bool waitFrames(int n, Ms bound = kDefaultWait);
  // The scene is current, no scene change under way, and a frame drawn so.
  bool waitForScene(const std::string& scene, Ms bound = kDefaultWait);
  bool waitForOverlay(const std::string& overlay, Ms bound = kDefaultWait);

  // Mouse input at canvas coordinates; each waits until the program has
  // drawn two frames after it, so the event has been taken in.
  void press(float x, float y);
  void move(float x, float y);  // with the button held: a drag step
  void release(float x, float y);
  void tap(float x, float y);
  void drag(float x0, float y0, float x1, float y1, int steps = 8);
  // Waits until the watched object exists and is visible, then taps its
  // centre; false when it never shows within `bound`.
  bool tapObject(const std::string& name, Ms bound = kDefaultWait);
  std::optional<ObjectPlace> objectPlace(const std::string& name) const;

  // Resizes the window and waits for frames drawn at that size.
  bool resize(int width, int height, Ms bound = kDefaultWait);
  // The window as shown, bars included.
  bool grab(engine::PixelBuffer& out);
  // grab() saved as <build>/screenshots/<name>.png; the path, or "" on failure.
  std::string screenshot(const std::string& name);

  // Asks the program to quit (as closing the window does) and waits for it;
  // its exit status, or -1 when it had to be killed or died of a signal.
  int stop(Ms bound = kDefaultWait);

  const std::string& documentsDir() const;
  // Everything the program wrote to stdout and stderr so far.
  std::string log() const;
  // Every wait that failed, and why.
  const std::vector<std::string>& failures() const;

  struct Impl;

 private:
  explicit Game(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Where screenshots go: <build>/screenshots (made on first use).
std::string screenshotDir();

// After a door tap: taps through the level's story pages, if it has any
// (the program must watch "storyLayer"), until the game scene is current.
// `onPage`, when given, runs with the page's number before its tap. False,
// with the reason in failures(), when the run never comes.
bool passTheStory(Game& game, const std::function<void(int page)>& onPage = {});

}  // namespace testwindow
