// main: start-up. Runs once per launch: loads the shared services in a
// fixed order, hangs the text table ("texts") on the scene manager, fixes
// the display globals from the device's pixel size, configures and starts
// analytics, enters the boot splash scene, hands a notification from the
// launch arguments to the push controller and installs the resume listener.
// Afterwards only the resume listener and `beginapp` remain of it.
//
// The platform services (PlatformServices below) are made by the caller
// (entry.cpp, or a test with fakes) and installed with InstalledPlatform
// before start-up runs; every module reaches them as
// engine::Service<T>::get(). Start-up installs the services it makes (push
// controller, backend client, audio controller, atlas loader) and hands them
// back in a `Started`, which the caller keeps until the program ends. When
// it goes, the scenes go first, then every module's program-long state
// (resetProgramModules), then start-up's services.
//
// Depends on engine (runtime, audio, device, base), game/global,
// game/config, game/scripts (localStorage, readcsv, audioController,
// spriteSheetController, pushController) and, for resetProgramModules,
// every module that keeps program-long state. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/base/lifetime.h"
#include "engine/base/service.h"

namespace engine {
class Clock;
class Runtime;
class Settings;
namespace audio {
class AudioService;
}  // namespace audio
namespace device {
class AdNetwork;
class AdService;
class Analytics;
class DeviceInfo;
class LocalNotifications;
class PushService;
class ShareSheet;
class SocialClient;
class UrlOpener;
struct NotificationEvent;
}  // namespace device
}  // namespace engine

namespace game {

class Texts;
class AudioController;
class SpriteSheetController;
class Parse;
class PushController;

// The record "state": the title and the sound settings, kept by the audio
// controller.
struct StateMain {
  std::string title = "Vantorel";
  // While false the audio controller plays no effect; nothing sets it false.
  bool soundOn = true;
  // Channel volumes the audio controller gives on reservation (0..1).
  double musicVolume = 0.6;  // music and loop channels
  double soundVolume = 0.6;  // effect channels
};
struct State {
  StateMain main;
};

// What the program was launched with; a launch from a notification carries
// it under `notification`.
struct LaunchArgs {
  std::optional<engine::Json> notification;  // {"type": ..., "custom": {...}, ...}
  // Seeds the random generator instead of the clock (a repeatable run for
  // the window tests); unset on a player's launch.
  std::optional<std::uint32_t> randomSeed;
  // Sets the debug switch G_isDebug to 1, so that the game's log is written
  // (the program's --verbose); off, start-up silences it.
  bool verbose = false;
};

// The platform services every module reaches, real ones (entry.cpp) or a
// test's fakes. They are owned by the caller and must outlive the
// InstalledPlatform made of them. A service left null is not installed: the
// one installed beneath it stays in force (a test's fakes over its
// fixture's).
struct PlatformServices {
  engine::Clock* clock = nullptr;
  engine::Settings* settings = nullptr;
  engine::Runtime* runtime = nullptr;
  engine::audio::AudioService* audio = nullptr;
  engine::device::Analytics* analytics = nullptr;
  engine::device::LocalNotifications* notifications = nullptr;
  engine::device::PushService* push = nullptr;
  engine::device::DeviceInfo* device = nullptr;
  engine::device::AdService* adService = nullptr;
  engine::device::AdNetwork* adNetwork = nullptr;
  engine::device::ShareSheet* shareSheet = nullptr;
  engine::device::UrlOpener* urlOpener = nullptr;
  engine::device::SocialClient* social = nullptr;
};

// The services of a PlatformServices installed (engine::ServiceGuard) in the
// order of its fields for as long as this lives; they come out in the
// reverse order.
class InstalledPlatform {
 public:
  explicit InstalledPlatform(const PlatformServices& services);
  ~InstalledPlatform();
  InstalledPlatform(const InstalledPlatform&) = delete;
  InstalledPlatform& operator=(const InstalledPlatform&) = delete;

 private:
  template <class T>
  using Guard = std::optional<engine::ServiceGuard<T>>;
  Guard<engine::Clock> clock_;
  Guard<engine::Settings> settings_;
  Guard<engine::Runtime> runtime_;
  Guard<engine::audio::AudioService> audio_;
  Guard<engine::device::Analytics> analytics_;
  Guard<engine::device::LocalNotifications> notifications_;
  Guard<engine::device::PushService> push_;
  Guard<engine::device::DeviceInfo> device_;
  Guard<engine::device::AdService> adService_;
  Guard<engine::device::AdNetwork> adNetwork_;
  Guard<engine::device::ShareSheet> shareSheet_;
  Guard<engine::device::UrlOpener> urlOpener_;
  Guard<engine::device::SocialClient> social_;
};

// What a new process starts from: every module that keeps state for the
// program's lifetime forgets it - the progress store, the water, the slot
// machine, the tables loaded on first use (door table, map backgrounds,
// story pages), the tuning table, the robot catalogue, the display globals,
// the store links and the advertising and social-network modules (which let
// go of their runtime and device listeners here). Not the key/value store,
// whose folder the caller names (resetLocalStorage), nor the random source,
// which start-up seeds; the run controllers start afresh at every run by
// their own resets. Call it with no scene left, while the platform services
// are still installed or before any was. `Started` calls it when it goes;
// tests and benchmarks call it between their programs.
void resetProgramModules();

// The scene start-up enters first.
inline constexpr const char* kSplashSceneName = "scenes.scene0_splash";
// The scene manager's fade into the splash, in ms.
inline constexpr double kBeginFadeMs = 500;

// The services start-up installs, kept by the caller until the program
// ends. Destroying it removes every scene first (scenes use these services),
// then resets every module (resetProgramModules), then removes the services,
// in the reverse order they were installed, and the resume listener.
class Started {
 public:
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

 private:
  friend std::unique_ptr<Started> runMain(const LaunchArgs& launch);
  explicit Started(engine::Runtime& runtime);

  engine::Runtime& runtime_;
  std::optional<engine::ServiceGuard<PushController>> push_;
  std::optional<engine::ServiceGuard<Parse>> parse_;
  std::optional<engine::ServiceGuard<AudioController>> audio_;
  std::optional<engine::ServiceGuard<SpriteSheetController>> sheets_;
  engine::Lifetime listeners_;  // the resume listener
};

// Runs the start-up steps in their order. Every platform service listed at
// the top must be installed (a missing one aborts, naming it). Registers no
// scene: scenes are registered before (registerGameScenes).
[[nodiscard]] std::unique_ptr<Started> runMain(const LaunchArgs& launch = {});

// Goes to the splash scene with the scene manager's "fade".
void beginapp();

// Registers every scene the game has with the runtime's scene manager.
void registerGameScenes(engine::Runtime& runtime);

// The text table start-up hung on the scene manager ("texts"); null while
// there is no runtime or no table.
std::shared_ptr<Texts> appTexts();

// The resume listener's work, exposed for tests: counts a session under
// `NumSessions` and cancels every scheduled local notification.
void onApplicationResume();

// A launch notification as the platform delivers it.
engine::device::NotificationEvent notificationFromLaunch(const engine::Json& notification);

}  // namespace game
