// The platform a game test installs over whatever its fixture installed:
// fakes of the clients the desktop cannot exercise (support/fake_device.h),
// device info on a chosen platform ("Linux", "Android", "iPhone OS"),
// settings the test fills, local notifications and the analytics client's
// journal on a manual clock of their own. install() puts them in as program
// services (the program's game::InstalledPlatform; the clock, the sound and
// the push service stay the fixture's) over the fixture's; uninstall() (or
// the destructor) takes them out again, and must run before the fixture's
// own services go.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/service.h"
#include "engine/base/settings.h"
#include "engine/device/analytics.h"
#include "engine/device/device_info.h"
#include "engine/device/notifications.h"
#include "engine/scene/runtime.h"
#include "main.h"
#include "support/fake_device.h"

namespace fakes {

struct Platform {
  explicit Platform(const std::string& platformName = "Linux")
      : device({.platformName = platformName, .language = "en"}) {}
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  ~Platform() { uninstall(); }

  // Installs everything here, and `runtime` too when it is not null.
  void install(engine::Runtime* runtime) {
    uninstall();
    installed_.emplace(game::PlatformServices{.settings = &settings,
                                              .runtime = runtime,
                                              .analytics = &analytics,
                                              .notifications = &notifications,
                                              .device = &device,
                                              .adService = &adService,
                                              .adNetwork = &adNetwork,
                                              .shareSheet = &shareSheet,
                                              .urlOpener = &urlOpener,
                                              .social = &social});
  }
  void uninstall() { installed_.reset(); }
  // Installs for as long as the answer lives: for a platform made before
  // something that installs its own services (declare the answer after it).
  struct Installed {
    Platform& platform;
    ~Installed() { platform.uninstall(); }
  };
  [[nodiscard]] Installed installFor(engine::Runtime* runtime) {
    install(runtime);
    return Installed{*this};
  }

  // The design events sent so far, as "id" or "id=value".
  std::vector<std::string> designEvents() const {
    std::vector<std::string> out;
    for (const auto& e : analytics.journal()) {
      if (e.kind != "design") continue;
      out.push_back(e.value ? e.id + "=" + std::to_string(static_cast<int>(*e.value)) : e.id);
    }
    return out;
  }

  engine::ManualClock clock;
  engine::Settings settings;
  engine::device::Analytics analytics{clock};
  engine::device::LocalNotifications notifications{clock};
  engine::device::DeviceInfo device;
  FakeAdService adService;
  FakeAdNetwork adNetwork;
  FakeShareSheet shareSheet;
  FakeUrlOpener urlOpener;
  FakeSocialClient social;

 private:
  std::optional<game::InstalledPlatform> installed_;  // last: it goes before what it installs
};

}  // namespace fakes
