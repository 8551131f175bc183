// Program entry: makes the platform services (clock, settings, window,
// sound, analytics, local notifications, push service, device info, the
// desktop's ad, share, link and social-network clients), runs start-up and the
// frame loop, and takes everything down in order when the window closes.
//
// Before anything is opened it answers --help, --version and unknown
// options, and checks the resource folder (commandLine.h); none of that
// needs a display. Installation settings come from "settings.conf" in the
// config folder and the documents folder (and the environment,
// engine/base/settings.h). Without a display the program says so and exits
// with a non-zero status instead of waiting.
//
// Three switches exist for the window tests (tests/support/window_harness.h)
// and change nothing else:
//   VANTOREL_TEST_REPORT=<file>  after every frame the file is replaced by a
//       one-line JSON status: frame count, window size and canvas mapping,
//       the shown band, the current scene and overlay, whether a scene
//       change is under way, the native window id, the resource folder
//       in use, and the canvas bounds (and a text's words) of the display
//       objects named in VANTOREL_TEST_OBJECTS (comma separated; the first object of each
//       name, depth first; visible when it and every group above it is
//       shown), and the sound channels with their volume and whether
//       something plays there.
//   VANTOREL_RANDOM_SEED=<n>     the game's random generator is seeded with
//       n instead of the clock, so that a run can be repeated.
//   VANTOREL_TEST_WINDOW=<w>x<h> the window opens at w x h pixels instead of
//       fitted to the desktop, so that the layout is computed for a device
//       of that shape (a phone's 19.5:9, a tablet's 4:3).
#include <SDL.h>  // Required for: SDL_GetCurrentVideoDriver (which display we got)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/base/clock.h"
#include "engine/base/paths.h"
#include "engine/base/service.h"
#include "engine/base/settings.h"
#include "engine/base/json.h"
#include "engine/device/ads.h"
#include "engine/device/analytics.h"
#include "engine/device/device_info.h"
#include "engine/device/notifications.h"
#include "engine/device/push_service.h"
#include "engine/device/share_sheet.h"
#include "engine/device/social.h"
#include "engine/device/url_opener.h"
#include "engine/render/sdl_renderer.h"
#include "engine/scene/runtime.h"
#include "commandLine.h"
#include "config.h"
#include "main.h"

// Last: it brings the X11 headers and their macros (None, Status, ...).
#include <SDL_syswm.h>  // Required for: SDL_GetWindowWMInfo (the test report's window id)

namespace {

constexpr const char* kWindowTitle = "Vantorel";
constexpr int kExitNoDisplay = 2;

// SDL falls back to drivers that open no window anyone can see when there
// is no display; the game would then run unseen forever.
bool isRealDisplayDriver(const char* driver) {
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

std::string envOr(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string(fallback);
}

// Opens the video system on the display the environment names. Says what
// is wrong (and nothing else first) when there is none: DISPLAY not set, or
// set but not reachable.
bool openDisplay() {
  const std::string x11 = envOr("DISPLAY");
  const bool chosen = !envOr("SDL_VIDEODRIVER").empty();
  if (!chosen && envOr("WAYLAND_DISPLAY").empty()) {
    if (x11.empty()) {
      std::fprintf(stderr,
                   "vantorel: DISPLAY is not set, so there is no display to open the game's window on. "
                   "Start it on a desktop, or under a virtual display (xvfb-run).\n");
      return false;
    }
    // Only X is tried: the other drivers' own complaints would come first.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && isRealDisplayDriver(SDL_GetCurrentVideoDriver())) {
    return true;
  }
  const std::string why = SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!x11.empty()) {
    std::fprintf(stderr,
                 "vantorel: DISPLAY=%s is set, but that display cannot be reached (%s). Is its X server "
                 "running, and may this user use it?\n",
                 x11.c_str(), why.empty() ? "no answer" : why.c_str());
  } else {
    std::fprintf(stderr, "vantorel: no display to open the game's window on (%s).\n",
                 why.empty() ? "no video driver" : why.c_str());
  }
  return false;
}

// Shown to a person: the object and every group above it visible, with an
// alpha above 0.
bool shownOnScreen(const engine::DisplayObject& object) {
  for (const engine::DisplayObject* o = &object; o; o = o->parent()) {
    if (!o->isVisible || o->alpha <= 0) return false;
  }
  return true;
}

// The frame's status for the window tests, written whole (to a side file,
// then renamed) so that a reader never sees half of it.
void writeTestReport(engine::Runtime& runtime, const engine::audio::AudioService& audio,
                     const std::string& path, unsigned long windowId,
                     const std::vector<std::string>& watched) {
  const engine::DisplayMetrics m = runtime.metrics();
  engine::SceneManager& scenes = runtime.scenes();
  engine::Json report = {
      {"frame", runtime.frameCount()},
      {"pixelWidth", m.pixelWidth},
      {"pixelHeight", m.pixelHeight},
      {"contentScale", m.contentScale},
      {"offsetX", m.offsetX},
      {"offsetY", m.offsetY},
      {"band", {m.band.x, m.band.y, m.band.w, m.band.h}},
      {"scene", scenes.getSceneName("current")},
      {"overlay", scenes.getSceneName("overlay")},
      {"transitioning", scenes.isTransitioning()},
      {"window", windowId},
      {"resourceDir", engine::paths::resourceDir()},
      {"objects", engine::Json::object()}};
  engine::Json& objects = report["objects"];
  for (const std::string& name : watched) {
    if (auto o = engine::findByName(runtime.stage(), name)) {
      const engine::RectF b = o->contentBounds();
      objects[name] = {{"bounds", {b.x, b.y, b.w, b.h}}, {"visible", shownOnScreen(*o)}};
      if (const auto text = o.as<engine::Text>()) objects[name]["text"] = text->text();
    }
  }
  engine::Json channels = engine::Json::array();
  for (engine::audio::Channel c = 1; c <= audio.channelCount(); ++c) {
    channels.push_back({{"volume", audio.volume(c)}, {"playing", audio.isPlaying(c)}});
  }
  report["channels"] = std::move(channels);
  const std::string side = path + ".part";
  {
    std::ofstream out(side, std::ios::trunc);
    out << report.dump() << '\n';
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(side, path, ec);
}

// "<w>x<h>" with both in 1..16384; 0 x 0 (the desktop's fit) otherwise.
void windowSizeOf(const std::string& text, int* width, int* height) {
  *width = *height = 0;
  constexpr long kLargest = 16384;
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != 'x') return;
  const char* rest = end + 1;
  const long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0') return;
  if (w < 1 || h < 1 || w > kLargest || h > kLargest) return;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
}

unsigned long nativeWindowId(engine::Runtime& runtime) {
  auto* sdl = dynamic_cast<engine::SdlRenderer*>(&runtime.renderer());
  if (!sdl || !sdl->window()) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl->window(), &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const game::CommandLine commandLine =
      game::parseCommandLine(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>());
  if (const std::optional<int> done = game::answerCommandLine(commandLine, stdout, stderr)) return *done;
  if (const auto problem = game::resourceFolderProblem(engine::paths::resourceDir())) {
    std::fprintf(stderr, "vantorel: %s\n", problem->c_str());
    return game::kExitResourcesMissing;
  }

  engine::SystemClock clock;
  engine::Settings settings;
  game::loadInstallationSettings(settings);
  // The engine is set up from the game's config before start-up runs.
  const game::config::ContentSettings config = game::config::load(settings);

  // Held for the program's run so the window's video system is the one
  // checked here.
  if (!openDisplay()) return kExitNoDisplay;
  int windowWidth = 0, windowHeight = 0;
  if (const std::string size = envOr("VANTOREL_TEST_WINDOW"); !size.empty()) {
    windowSizeOf(size, &windowWidth, &windowHeight);
    if (windowWidth == 0) std::fprintf(stderr, "vantorel: VANTOREL_TEST_WINDOW=%s is no <w>x<h>; ignored\n", size.c_str());
  }
  std::unique_ptr<engine::Runtime> runtime =
      engine::Runtime::windowed(clock, config.engine, kWindowTitle, windowWidth, windowHeight);
  if (!runtime) {
    std::fprintf(stderr, "vantorel: the display was found, but the game's window could not be opened (%s).\n",
                 SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return kExitNoDisplay;
  }

  // No sound device is no reason to stop: the service goes on silently.
  engine::audio::AudioService audio(std::make_unique<engine::audio::SdlMixerBackend>());
  audio.open();
  engine::device::Analytics analytics(clock, engine::device::Analytics::defaultLogPath());
  engine::device::LocalNotifications notifications(clock);
  // The desktop's stand-in: no push message ever arrives by itself.
  engine::device::PushService push;
  engine::device::DeviceInfo device;
  engine::device::DesktopAdService adService;
  engine::device::DesktopAdNetwork adNetwork;
  engine::device::DesktopShareSheet shareSheet;
  engine::device::DesktopUrlOpener urlOpener;
  engine::device::DesktopSocialClient social;

  // The platform's own per-frame work: ended sounds, due notifications,
  // the social network's answers.
  runtime->addSystem([&audio](double) { audio.update(); });
  runtime->addSystem([&notifications](double) { notifications.update(); });
  runtime->addSystem([&push](double) { push.update(); });
  runtime->addSystem([&social](double) { social.update(); });

  if (const std::string report = envOr("VANTOREL_TEST_REPORT"); !report.empty()) {
    engine::Runtime* rt = runtime.get();
    const unsigned long windowId = nativeWindowId(*rt);
    std::vector<std::string> watched;
    std::stringstream names(envOr("VANTOREL_TEST_OBJECTS"));
    for (std::string name; std::getline(names, name, ',');) {
      if (!name.empty()) watched.push_back(name);
    }
    runtime->addPostStep([rt, &audio, report, windowId, watched](double) {
      writeTestReport(*rt, audio, report, windowId, watched);
    });
  }

  {
    // The platform as every module reaches it; it comes down after
    // start-up's own services.
    const game::InstalledPlatform platform({.clock = &clock,
                                            .settings = &settings,
                                            .runtime = runtime.get(),
                                            .audio = &audio,
                                            .analytics = &analytics,
                                            .notifications = &notifications,
                                            .push = &push,
                                            .device = &device,
                                            .adService = &adService,
                                            .adNetwork = &adNetwork,
                                            .shareSheet = &shareSheet,
                                            .urlOpener = &urlOpener,
                                            .social = &social});

    game::registerGameScenes(*runtime);
    // A desktop launch carries no notification.
    game::LaunchArgs launch;
    launch.verbose = commandLine.verbose;
    if (const std::string seed = envOr("VANTOREL_RANDOM_SEED"); !seed.empty()) {
      launch.randomSeed = static_cast<std::uint32_t>(std::strtoul(seed.c_str(), nullptr, 10));
    }
    std::unique_ptr<game::Started> started = game::runMain(launch);
    runtime->run();
    // Scenes, then start-up's services (the backend client's network thread
    // is joined here, while the program is still whole), then the platform.
  }
  runtime.reset();
  audio.close();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return 0;
}
