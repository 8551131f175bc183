// The program's services for one test, installed (the platform through the
// program's own game::InstalledPlatform) for as long as the object lives and
// removed in the reverse order.
//
// PlatformServices: what entry.cpp makes before start-up - the clock, empty
// installation settings, the runtime, a silent audio service (a recording
// null backend that accepts missing files; or the backend given, such as the
// real mixer for a benchmark that decodes the sounds), analytics keeping a
// journal only,
// local notifications, the push stand-in, device info and the desktop's ad,
// share, link and social-network clients (no ad, the clipboard, no link, no
// login).
//
// ProgramServices: the platform plus what start-up would install - the
// audio controller over the runtime's timers, an atlas loader on the build's
// resources and an unconfigured backend client (every call fails fast,
// nothing leaves the machine). The push controller is start-up's alone.
//
// Declare it after the runtime and the clock it is given, so it goes first;
// remove the runtime's scenes before it goes (scenes use the services).
#pragma once

#include <memory>

#include "engine/audio/audio_service.h"
#include "engine/audio/null_backend.h"
#include "engine/base/clock.h"
#include "engine/base/service.h"
#include "engine/base/settings.h"
#include "engine/device/ads.h"
#include "engine/device/analytics.h"
#include "engine/device/device_info.h"
#include "engine/device/notifications.h"
#include "engine/device/push_service.h"
#include "engine/device/share_sheet.h"
#include "engine/device/social.h"
#include "engine/device/url_opener.h"
#include "engine/scene/runtime.h"
#include "main.h"
#include "scripts/audioController.h"
#include "scripts/parse.h"
#include "scripts/spriteSheetController.h"

namespace testsupport {

class PlatformServices {
 public:
  // `audio`: the backend the audio service plays through; none: the
  // recording null backend (audioBackend()).
  PlatformServices(engine::Runtime& runtime, engine::Clock& clock,
                   std::unique_ptr<engine::audio::AudioBackend> audio = nullptr)
      : audioService_(audio ? std::move(audio) : makeBackend(&backend_)),
        analytics_(clock),
        notifications_(clock),
        installed_({.clock = &clock,
                    .settings = &settings_,
                    .runtime = &runtime,
                    .audio = &opened(audioService_),
                    .analytics = &analytics_,
                    .notifications = &notifications_,
                    .push = &push_,
                    .device = &device_,
                    .adService = &adService_,
                    .adNetwork = &adNetwork_,
                    .shareSheet = &shareSheet_,
                    .urlOpener = &urlOpener_,
                    .social = &social_}) {}
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  engine::Settings& settings() { return settings_; }
  // Only over the null backend.
  engine::audio::NullAudioBackend& audioBackend() { return *backend_; }
  engine::audio::AudioService& audioService() { return audioService_; }
  engine::device::Analytics& analytics() { return analytics_; }
  engine::device::LocalNotifications& notifications() { return notifications_; }
  engine::device::PushService& push() { return push_; }
  engine::device::DeviceInfo& device() { return device_; }

 private:
  static engine::audio::AudioService& opened(engine::audio::AudioService& service) {
    service.open();
    return service;
  }
  static std::unique_ptr<engine::audio::AudioBackend> makeBackend(engine::audio::NullAudioBackend** out) {
    auto backend = std::make_unique<engine::audio::NullAudioBackend>();
    backend->acceptMissingFiles = true;
    *out = backend.get();
    return backend;
  }

  engine::Settings settings_;
  engine::audio::NullAudioBackend* backend_ = nullptr;
  engine::audio::AudioService audioService_;
  engine::device::Analytics analytics_;
  engine::device::LocalNotifications notifications_;
  engine::device::PushService push_;
  engine::device::DeviceInfo device_;
  engine::device::DesktopAdService adService_;
  engine::device::DesktopAdNetwork adNetwork_;
  engine::device::DesktopShareSheet shareSheet_;
  engine::device::DesktopUrlOpener urlOpener_;
  engine::device::DesktopSocialClient social_;
  // Last: it goes before the services it installs.
  game::InstalledPlatform installed_;
};

class ProgramServices : public PlatformServices {
 public:
  // `sheets`: an atlas loader to install, which may outlive these services
  // and the runtime (its pages hold no renderer's state); none: a new one.
  ProgramServices(engine::Runtime& runtime, engine::Clock& clock,
                  std::shared_ptr<game::SpriteSheetController> sheets = nullptr)
      : PlatformServices(runtime, clock),
        audio_(std::make_shared<game::AudioController>(audioService(), runtime.timers())),
        audioGuard_(audio_),
        sheetsGuard_(sheets ? std::move(sheets) : std::make_shared<game::SpriteSheetController>()),
        parseGuard_(std::make_unique<game::Parse>(
            game::Parse::Config{}, [](engine::http::Request, engine::http::Listener, engine::LifetimeToken) {})) {}

  game::AudioController& audio() { return *audio_; }

 private:
  std::shared_ptr<game::AudioController> audio_;
  engine::ServiceGuard<game::AudioController> audioGuard_;
  engine::ServiceGuard<game::SpriteSheetController> sheetsGuard_;
  engine::ServiceGuard<game::Parse> parseGuard_;
};

}  // namespace testsupport
