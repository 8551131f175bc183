// One launch of the game up to and past the boot splash, headless: a
// runtime on the null renderer with the program's services
// (support/services.h), the given backend client installed over theirs
// (pumped every frame), the text table, the real splash and a stand-in map.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/null_backend.h"
#include "engine/base/clock.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/scene0_splash.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "scripts/readcsv.h"
#include "scripts/spriteSheetController.h"
#include "support/online_env.h"
#include "support/services.h"

namespace onlinetest {

inline constexpr const char* kSplash = "scenes.scene0_splash";

// What the stand-in map saw.
struct MapVisits {
  int created = 0;
};

class MapStandIn final : public engine::Scene {
 public:
  explicit MapStandIn(std::shared_ptr<MapVisits> visits) : visits_(std::move(visits)) {}
  void create(const engine::SceneParams& params) override {
    ++visits_->created;
    EXPECT_TRUE(params.empty()) << "the map is entered without params";
  }

 private:
  std::shared_ptr<MapVisits> visits_;
};

// A client on a test transport, pointed at a made-up backend.
inline std::shared_ptr<game::Parse> fakeClient(const FakeTransport& fake) {
  return std::make_shared<game::Parse>(game::Parse::Config{"https://backend.example.test/", "app", "key"},
                                       fake.fn());
}
// A client with no backend configured.
inline std::shared_ptr<game::Parse> offlineClient() {
  return std::make_shared<game::Parse>(game::Parse::Config{}, shortTimeouts());
}

class Launch {
 public:
  // `client` gets the stored session token, as start-up's client would.
  Launch(int pixelWidth, int pixelHeight, std::shared_ptr<game::Parse> client)
      : runtime_(engine::Runtime::headless(clock_, game::config::content(), pixelWidth, pixelHeight)),
        services_(*runtime_, clock_),
        client_(std::move(client)),
        clientGuard_(client_) {
    game::setGlobals(game::computeDisplayGlobals(pixelWidth, pixelHeight));
    game::loadStoredSessionToken(*client_, game::localStorage());
    game::installParsePump(*runtime_, *client_);

    engine::SceneManager& scenes = runtime_->scenes();
    scenes.shared().set("texts", std::make_shared<game::Texts>(game::LoadTexts("data/texts.csv")));
    scenes.registerScene(kSplash, [] { return game::makeScene0Splash(); });
    auto visits = visits_;
    scenes.registerScene(game::kMapSceneName, [visits] { return std::make_unique<MapStandIn>(visits); });
    scenes.gotoScene(kSplash);
  }
  ~Launch() {
    // Scenes go before the services they use.
    runtime_->scenes().removeAll();
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;

  void step() { runtime_->step(); }
  engine::Runtime& runtime() { return *runtime_; }
  game::Parse& client() { return *client_; }
  game::AudioController& audio() { return services_.audio(); }
  engine::audio::NullAudioBackend& backend() { return services_.audioBackend(); }
  const MapVisits& map() const { return *visits_; }
  bool onMap() const { return runtime_->scenes().getSceneName("current") == game::kMapSceneName; }

  engine::Ref<engine::DisplayObject> splashPart(const std::string& name) {
    engine::Scene* splash = runtime_->scenes().getScene(kSplash);
    if (!splash) return {};
    for (int i = 0; i < splash->view().numChildren(); ++i) {
      auto child = splash->view().child(i);
      if (child && child->name == name) return child;
    }
    return {};
  }

  // Steps until the map is current; the frame clock then, or -1.
  double runToMap(int maxFrames = 100) {
    for (int i = 0; i < maxFrames && !onMap(); ++i) step();
    return onMap() ? runtime_->timeMs() : -1;
  }

 private:
  engine::ManualClock clock_;
  std::unique_ptr<engine::Runtime> runtime_;
  testsupport::ProgramServices services_;
  std::shared_ptr<game::Parse> client_;
  engine::ServiceGuard<game::Parse> clientGuard_;  // over the services' offline one
  std::shared_ptr<MapVisits> visits_ = std::make_shared<MapVisits>();
};

}  // namespace onlinetest
