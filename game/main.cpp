#include "main.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/audio/audio_service.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/saturate.h"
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
#include "UI/overlay2_characterselect.h"
#include "UI/widget_noticebanner.h"
#include "UI/widget_slotMachine.h"
#include "config.h"
#include "configuration.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/waterControl.h"
#include "scenes/map/level_placements.h"
#include "scenes/map/map_backgrounds.h"
#include "scenes/map/text_interscenes.h"
#include "scenes/scene0_splash.h"
#include "scenes/scene1_main.h"
#include "scripts/audioController.h"
#include "scripts/chartboost_interstitials.h"
#include "scripts/facebookController.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "scripts/pushController.h"
#include "scripts/rateit.h"
#include "scripts/readcsv.h"
#include "scripts/robotsdata.h"
#include "scripts/spriteSheetController.h"

namespace game {
namespace {

constexpr const char* kTextsFile = "data/texts.csv";
// The shared object the text table hangs under.
constexpr const char* kTextsObject = "texts";
constexpr const char* kResumeEvent = "applicationResume";
constexpr const char* kStartedAppEvent = "StartedApp";
constexpr double kAnalyticsFpsIntervalS = 30;
constexpr double kAnalyticsCriticalFps = 20;

template <class T>
T& platform() {
  return engine::Service<T>::get();
}

template <class T>
void installIfGiven(std::optional<engine::ServiceGuard<T>>& guard, T* service) {
  if (service) guard.emplace(*service);
}

}  // namespace

InstalledPlatform::InstalledPlatform(const PlatformServices& s) {
  installIfGiven(clock_, s.clock);
  installIfGiven(settings_, s.settings);
  installIfGiven(runtime_, s.runtime);
  installIfGiven(audio_, s.audio);
  installIfGiven(analytics_, s.analytics);
  installIfGiven(notifications_, s.notifications);
  installIfGiven(push_, s.push);
  installIfGiven(device_, s.device);
  installIfGiven(adService_, s.adService);
  installIfGiven(adNetwork_, s.adNetwork);
  installIfGiven(shareSheet_, s.shareSheet);
  installIfGiven(urlOpener_, s.urlOpener);
  installIfGiven(social_, s.social);
}

// Out of line, where the services' types are complete; the guards come
// down in the reverse order of the fields.
InstalledPlatform::~InstalledPlatform() = default;

void resetProgramModules() {
  // The modules loaded on first use first: they hold listeners on the
  // runtime and the device services.
  resetChartboostInterstitials();
  resetFacebookController();
  rateit::forgetLinks();
  resetSlotMachineModule();
  resetDataControlModule();
  resetWaterControlModule();
  resetLevelPlacements();
  resetMapBackgrounds();
  resetTextInterscenes();
  resetRobotsdata();
  resetConfiguration();
  resetGlobals();
}

std::shared_ptr<Texts> appTexts() {
  // Without a runtime there is no table, by design (module tests).
  engine::Runtime* runtime = engine::Service<engine::Runtime>::find();
  if (!runtime) return nullptr;
  return runtime->scenes().shared().get<Texts>(kTextsObject);
}

engine::device::NotificationEvent notificationFromLaunch(const engine::Json& notification) {
  engine::device::NotificationEvent event;
  if (!notification.is_object()) return event;
  if (auto it = notification.find("type"); it != notification.end() && it->is_string()) {
    event.type = it->get<std::string>();
  }
  if (auto it = notification.find("alert"); it != notification.end() && it->is_string()) {
    event.alert = it->get<std::string>();
  }
  if (auto it = notification.find("custom"); it != notification.end() && it->is_object()) {
    event.custom = *it;
  }
  return event;
}

void beginapp() {
  platform<engine::Runtime>().scenes().gotoScene(kSplashSceneName,
                                                 {.effect = "fade", .time = kBeginFadeMs});
}

void onApplicationResume() {
  LocalStorage& store = localStorage();
  // Counted on from what is stored; a count that cannot be read is left
  // alone rather than restarted at 1.
  const LocalStorage::Found stored = store.lookup(LocalStorage::Keys::NumSessions);
  std::optional<int> sessions;
  if (stored.absent()) sessions = 0;
  if (stored.value) sessions = storedInt(*stored.value, 0, std::numeric_limits<int>::max());
  if (sessions) store.write(LocalStorage::Keys::NumSessions, engine::saturatingAdd(*sessions, 1));
  platform<engine::device::LocalNotifications>().cancelAll();
}

void registerGameScenes(engine::Runtime& runtime) {
  engine::SceneManager& scenes = runtime.scenes();
  if (!scenes.isRegistered(kSplashSceneName)) {
    scenes.registerScene(kSplashSceneName, [] { return makeScene0Splash(); });
  }
  // Shown by no screen; registered so that it can be.
  if (!scenes.isRegistered(kOverlay2CharacterSelectName)) {
    scenes.registerScene(kOverlay2CharacterSelectName, makeOverlay2CharacterSelect);
  }
  registerRunScenes(scenes);
}

Started::Started(engine::Runtime& runtime) : runtime_(runtime) {}

Started::~Started() {
  // Scenes use the services below: they go first, then every module's
  // program-long state, while the services are still there.
  runtime_.scenes().removeAll();
  // The last chance for what could not be saved while the program ran (the
  // file held by another program): one more wait, then it is given up,
  // before the modules forget it.
  dataControl().sceneChanging();
  resetProgramModules();
}

std::unique_ptr<Started> runMain(const LaunchArgs& launch) {
  engine::Runtime& runtime = platform<engine::Runtime>();
  engine::device::DeviceInfo& device = platform<engine::device::DeviceInfo>();
  engine::device::Analytics& analyticsClient = platform<engine::device::Analytics>();
  const engine::Settings& settings = platform<engine::Settings>();
  std::unique_ptr<Started> started(new Started(runtime));
  engine::SharedObjects& shared = runtime.scenes().shared();

  // 1. The modules every screen needs. The text loader, the store, the JSON
  // reader and the notification service are ready as soon as they are
  // reached; loading the push controller registers its notification
  // listener (and, once the backend client exists, loads it too); the
  // global helpers give touch focus through the runtime's input.
  started->push_.emplace(std::make_unique<PushController>(
      platform<engine::device::LocalNotifications>(), platform<engine::device::PushService>(), device));
  // The backend client: made now (it reads the stored session token), its
  // replies delivered once a frame, and the push controller's registrations
  // sent through it.
  started->parse_.emplace(makeProgramClient(settings, localStorage()));
  installParsePump(runtime, started->parse_->get());
  engine::device::DeviceInfo* devicePtr = &device;
  pushController().setRegistrationSender(
      [devicePtr](const std::string& platformName) { sendDeviceRegistration(platformName, *devicePtr); });

  // 2.
  runtime.input().setMultitouch(true);

  // 3.
  engine::device::AnalyticsOptions analytics;
  analytics.systemInfo = true;
  analytics.scriptErrors = true;
  analytics.memoryWarnings = true;
  analytics.averageFpsIntervalS = kAnalyticsFpsIntervalS;
  analytics.criticalFps = kAnalyticsCriticalFps;
  analytics.sceneChanges = true;
  analytics.debug = false;
  analytics.useVendorId = device.platformName() == "iPhone OS";
  analytics.reportInSimulator = true;
  analyticsClient.configure(analytics);

  // 4. The title and the sound settings, which the audio controller keeps.
  auto state = std::make_shared<State>();

  // 5. Every module reaches the two controllers as services, the way it
  // reaches the platform. The atlas loader picks its page files by the
  // window's content scale at the moment it loads them, and decodes a page
  // only once an image of it is made.
  auto audio = std::make_shared<AudioController>(platform<engine::audio::AudioService>(),
                                                 runtime.timers(), state);
  started->audio_.emplace(audio);
  engine::Runtime* runtimePtr = &runtime;
  auto sheets = std::make_shared<SpriteSheetController>(
      std::string(), [runtimePtr] { return runtimePtr->metrics().contentScale; });
  started->sheets_.emplace(sheets);
  sheets->loadBothSpriteSheets("Main");

  // 6.
  const LaunchArgs launchArgs = launch;

  // 7.
  gameRandom().seed(launchArgs.randomSeed ? *launchArgs.randomSeed
                                          : static_cast<std::uint32_t>(platform<engine::Clock>().wallSeconds()));

  // 8.
  Globals values = globals();
  values.G_screenWidth = config::content().width;
  values.G_screenHeight = config::content().height;
  values.G_isDebug = launchArgs.verbose ? 1 : 0;
  values.fonts = Fonts{};
  setGlobals(values);
  engine::log::setEnabled(values.G_isDebug != 0);

  // 9. A missing file gives an empty table; start-up goes on.
  shared.set(kTextsObject, std::make_shared<Texts>(LoadTexts(kTextsFile)));

  // 10.
  const engine::DisplayMetrics metrics = runtime.metrics();
  // The device size the shown band was computed from: a window keeps
  // showing that band, whatever it is resized to later.
  Globals display = computeDisplayGlobals(metrics.layoutWidth, metrics.layoutHeight);
  display.G_isDebug = values.G_isDebug;
  display.fonts = values.fonts;
  setGlobals(display);

  // 11. The desktop window has no status bar to hide.

  // 12.
  beginapp();

  // 13.
  const config::AnalyticsKeys keys = config::analyticsKeysFor(settings, device.platformName());
  analyticsClient.start(config::kBuildName, keys.gameKey, keys.secretKey);

  // 14.
  if (launchArgs.notification) {
    pushController().notificationListener(notificationFromLaunch(*launchArgs.notification));
  }

  // 15.
  analyticsClient.designEvent(kStartedAppEvent, 1);

  // 16.
  runtime.input().addSystemListener(
      [](const engine::SystemEvent& event) {
        if (event.type == kResumeEvent) onApplicationResume();
      },
      started->listeners_);

  // The player hears, once per launch and over whatever screen shows then,
  // that progress cannot be kept (the save found read only, set aside or
  // failing); the path goes to stderr.
  auto notices = runtime.stage().emplace<engine::Group>();
  notices->name = "storeNotices";
  const engine::Ref<engine::Group> noticeLayer = notices;
  runtime.addSystem(
      [noticeLayer](double) {
        if (noticeLayer && localStorage().takeTroubleNotice()) {
          noticeLayer->toFront();
          widget_noticebanner().showProgressNotice(*noticeLayer);
        }
      },
      engine::Owner(notices));
  return started;
}

}  // namespace game
