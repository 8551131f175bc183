// The program's services for one test, installed with engine::ServiceGuard
// for as long as the object lives and removed in the reverse order.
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
      : clockGuard_(clock),
        settingsGuard_(settings_),
        runtimeGuard_(runtime),
        audioService_(audio ? std::move(audio) : makeBackend(&backend_)),
        audioServiceGuard_(opened(audioService_)),
        analytics_(clock),
        analyticsGuard_(analytics_),
        notifications_(clock),
        notificationsGuard_(notifications_),
        pushGuard_(push_),
        deviceGuard_(device_),
        adServiceGuard_(adService_),
        adNetworkGuard_(adNetwork_),
        shareSheetGuard_(shareSheet_),
        urlOpenerGuard_(urlOpener_),
        socialGuard_(social_) {}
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

  engine::ServiceGuard<engine::Clock> clockGuard_;
  engine::Settings settings_;
  engine::ServiceGuard<engine::Settings> settingsGuard_;
  engine::ServiceGuard<engine::Runtime> runtimeGuard_;
  engine::audio::NullAudioBackend* backend_ = nullptr;
  engine::audio::AudioService audioService_;
  engine::ServiceGuard<engine::audio::AudioService> audioServiceGuard_;
  engine::device::Analytics analytics_;
  engine::ServiceGuard<engine::device::Analytics> analyticsGuard_;
  engine::device::LocalNotifications notifications_;
  engine::ServiceGuard<engine::device::LocalNotifications> notificationsGuard_;
  engine::device::PushService push_;
  engine::ServiceGuard<engine::device::PushService> pushGuard_;
  engine::device::DeviceInfo device_;
  engine::ServiceGuard<engine::device::DeviceInfo> deviceGuard_;
  engine::device::DesktopAdService adService_;
  engine::ServiceGuard<engine::device::AdService> adServiceGuard_;
  engine::device::DesktopAdNetwork adNetwork_;
  engine::ServiceGuard<engine::device::AdNetwork> adNetworkGuard_;
  engine::device::DesktopShareSheet shareSheet_;
  engine::ServiceGuard<engine::device::ShareSheet> shareSheetGuard_;
  engine::device::DesktopUrlOpener urlOpener_;
  engine::ServiceGuard<engine::device::UrlOpener> urlOpenerGuard_;
  engine::device::DesktopSocialClient social_;
  engine::ServiceGuard<engine::device::SocialClient> socialGuard_;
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
