// main: start-up. Runs once per launch: loads the shared services in a
// fixed order, hangs the four shared objects ("state", "texts",
// "audioController", "spriteSheetController") on the scene manager, fixes
// the display globals from the device's pixel size, configures and starts
// analytics, enters the boot splash scene, hands a notification from the
// launch arguments to the push controller and installs the resume listener.
// Afterwards only the resume listener and `beginapp` remain of it.
//
// The platform services (runtime, audio, analytics, local notifications,
// device info, settings, clock) are made by the caller (entry.cpp or a test)
// and must outlive everything start-up hands them to; start-up keeps
// pointers to them in `app()` for the modules that need the platform.
//
// Depends on engine (runtime, audio, device, base), game/global,
// game/config, game/scripts (localStorage, readcsv, audioController,
// spriteSheetController, pushController). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/json.h"

namespace engine {
class Runtime;
class Scene;
class Clock;
class Settings;
namespace audio {
class AudioService;
}
namespace device {
class Analytics;
class LocalNotifications;
class DeviceInfo;
struct NotificationEvent;
}  // namespace device
}  // namespace engine

namespace game {

class Texts;

// The shared record "state": the title and the sound settings.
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

// The platform as start-up and the modules after it reach it.
struct App {
  engine::Runtime* runtime = nullptr;
  engine::audio::AudioService* audio = nullptr;
  engine::device::Analytics* analytics = nullptr;
  engine::device::LocalNotifications* notifications = nullptr;
  engine::device::DeviceInfo* device = nullptr;
  const engine::Settings* settings = nullptr;
  const engine::Clock* clock = nullptr;
  // Seeds the random generator instead of the clock (a repeatable run for
  // the window tests); unset on a player's launch.
  std::optional<std::uint32_t> randomSeed;
};

// What the program was launched with; a launch from a notification carries
// it under `notification`.
struct LaunchArgs {
  std::optional<engine::Json> notification;  // {"type": ..., "custom": {...}, ...}
};

// The scene start-up enters first.
inline constexpr const char* kSplashSceneName = "scenes.scene0_splash";
// The scene manager's fade into the splash, in ms.
inline constexpr double kBeginFadeMs = 500;

// Runs the start-up steps in their order. `app` must have every member set.
// Registers no scene: scenes are registered before (registerGameScenes).
void runMain(const App& app, const LaunchArgs& launch = {});

// Goes to the splash scene with the scene manager's "fade".
void beginapp();

// Registers every scene the game has with the runtime's scene manager.
void registerGameScenes(engine::Runtime& runtime);

// The platform handed to start-up (all members null before runMain).
const App& app();
// Forgets the platform (tests, program end): app() is empty again.
void resetApp();
// Installs the platform without start-up's steps, for tests that need some
// of its services (a clock, the notification service, the shared objects)
// but not start-up itself. Members left null stay unavailable.
void installApp(const App& platform);

// The text table start-up hung on the scene manager ("texts"); null while
// there is no runtime or no table.
std::shared_ptr<Texts> appTexts();

// The resume listener's work, exposed for tests: counts a session under
// `NumSessions` and cancels every scheduled local notification.
void onApplicationResume();

// A launch notification as the platform delivers it.
engine::device::NotificationEvent notificationFromLaunch(const engine::Json& notification);

}  // namespace game
