// Shared set-up of the run tests: a temporary documents folder with a fresh
// key/value store, fresh module state (progress store, water, door table,
// globals, tuning table), a seeded random source, and a headless runtime on
// a manual clock with the program's services (support/services.h: silent
// audio, atlas loader, offline backend) and the run's scenes registered. The
// text table is hung on the scene manager, the local notifications are the
// fixture's own (`notifications_`, on that clock) and the backend client is
// one whose requests the test answers (`fake_`). Nothing of one test
// survives into the next.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "configuration.h"
#include "engine/base/clock.h"
#include "engine/base/paths.h"
#include "engine/base/service.h"
#include "engine/device/notifications.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/waterControl.h"
#include "scenes/map/level_placements.h"
#include "scripts/robotsdata.h"
#include "scripts/audioController.h"
#include "scripts/chartboost_interstitials.h"
#include "scripts/facebookController.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "scripts/rateit.h"
#include "scripts/readcsv.h"
#include "scripts/spriteSheetController.h"
#include "support/fresh_player.h"
#include "support/level0_pilot.h"
#include "support/online_env.h"
#include "support/services.h"
#include "support/temp_dir.h"

namespace runtest {

inline constexpr std::uint32_t kSeed = 20261227;

using TempDir = shelltest::TempDir;

// Module state only (no runtime).
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::freshPlayerPastTutorial(docs_.path(), kSeed);
  }
  void TearDown() override {
    game::resetProgramModules();
    game::resetLocalStorage();
    engine::paths::setDocumentsDir("");
  }
  TempDir docs_;
};

// The module state with a platform: a headless runtime on a manual clock
// (wall clock from kStartWall) with the program's services, the fixture's
// local notifications on that clock, the text table, and a backend client
// that hands every request to the test (`fake_`).
inline constexpr std::int64_t kStartWall = 1'700'000'000;

class PlatformFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    makeRuntime();
    installPlatform();
  }
  void TearDown() override {
    dropRuntime();
    StoreFixture::TearDown();
  }

  virtual void makeRuntime() { runtime_ = engine::Runtime::headless(clock_, game::config::content()); }
  // The program's services over the runtime, the fixture's notifications
  // and `fake_` as the backend client over theirs, the text table on the
  // runtime's shared objects. Again after a new runtime.
  void installPlatform() {
    runtime_->scenes().shared().set("texts", std::make_shared<game::Texts>(game::LoadTexts("data/texts.csv")));
    services_.emplace(*runtime_, clock_);
    notificationsGuard_.emplace(notifications_);
    clientGuard_.emplace(std::make_shared<game::Parse>(
        game::Parse::Config{"https://backend.example.test/", "app", "key"}, fake_.fn()));
  }
  // Scenes first (they use the services), then the modules (those loaded on
  // first use listen on the services), then the services, then the runtime
  // they sit on.
  void dropRuntime() {
    if (runtime_) runtime_->scenes().removeAll();
    game::resetProgramModules();
    clientGuard_.reset();
    notificationsGuard_.reset();
    services_.reset();
    runtime_.reset();
  }

  // The bodies of the requests sent to cloud function `name`, in order.
  std::vector<engine::Json> bodiesOf(const std::string& name) const {
    std::vector<engine::Json> out;
    for (const auto& sent : *fake_.sent) {
      if (sent.request.url.ends_with("/functions/" + name)) out.push_back(engine::Json::parse(sent.request.body));
    }
    return out;
  }

  engine::ManualClock clock_{0, kStartWall};
  engine::device::LocalNotifications notifications_{clock_};
  std::unique_ptr<engine::Runtime> runtime_;
  std::optional<testsupport::ProgramServices> services_;
  std::optional<engine::ServiceGuard<engine::device::LocalNotifications>> notificationsGuard_;
  std::optional<engine::ServiceGuard<game::Parse>> clientGuard_;
  onlinetest::FakeTransport fake_;
};

}  // namespace runtest

// ---------------------------------------------------------------------------
// A headless runtime with the run's scenes, entering the game scene.

#include "engine/scene/input.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/scene1_main.h"
#include "UI/overlay0_start.h"
#include "UI/overlay1_death.h"

namespace runtest {

// Per-frame record of a run.
struct TraceRow {
  std::int64_t frame;
  double x, y;
  bool operator==(const TraceRow&) const = default;
};

class RunFixture : public PlatformFixture {
 protected:
  void makeRuntime() override {
    runtime_ = offscreen_ ? engine::Runtime::offscreen(clock_, game::config::content(), 768, 1382)
                          : engine::Runtime::headless(clock_, game::config::content());
    ASSERT_NE(runtime_, nullptr);
    game::registerRunScenes(runtime_->scenes());
  }
  // Set by tests that save pictures: the runtime then draws into an
  // offscreen 768 x 1382 target instead of the null renderer.
  bool offscreen_ = false;

  engine::Runtime& rt() { return *runtime_; }
  void step(int frames = 1, double ms = game::config::content().frameMs()) {
    for (int i = 0; i < frames; ++i) runtime_->step(ms);
  }
  game::Scene1Main* scene() {
    return dynamic_cast<game::Scene1Main*>(rt().scenes().getScene(game::kScene1MainName));
  }
  std::string overlay() { return rt().scenes().getSceneName("overlay"); }

  // Enters level `level` and steps until the start overlay is up.
  void enter(int level = 0) {
    rt().scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{level}});
    for (int i = 0; i < 60 && overlay() != game::kOverlay0StartName; ++i) step();
    ASSERT_EQ(overlay(), game::kOverlay0StartName);
  }
  // The start overlay on show, or nullptr.
  game::Overlay0Start* startOverlay() {
    return dynamic_cast<game::Overlay0Start*>(rt().scenes().getScene(game::kOverlay0StartName));
  }
  // Steps until the start overlay's Play takes taps.
  void waitForPlay() {
    for (int i = 0; i < 150 && startOverlay() &&
                    startOverlay()->stage() != game::Overlay0Start::Stage::Ready;
         ++i) {
      step();
    }
    ASSERT_NE(startOverlay(), nullptr);
    ASSERT_EQ(startOverlay()->stage(), game::Overlay0Start::Stage::Ready);
  }
  // Presses Play through the input path once it takes taps and steps until
  // the run starts.
  void pressPlay() {
    waitForPlay();
    rt().input().injectTap(game::kStartPlayButtonX, game::kStartPlayButtonY);
    for (int i = 0; i < 120 && !scene()->frameListenerInstalled(); ++i) step();
    ASSERT_TRUE(scene()->frameListenerInstalled());
  }
  // The end overlay on show, or nullptr.
  game::Overlay1Death* endOverlay() {
    return dynamic_cast<game::Overlay1Death*>(rt().scenes().getScene(game::kOverlay1DeathName));
  }
  // Steps until the end overlay is up and its buttons take taps (the result
  // has begun to fade in).
  void waitForEndButtons() {
    auto ready = [this] {
      game::Overlay1Death* o = endOverlay();
      return o && o->stage() == game::Overlay1Death::Stage::Shown && o->guiGroup()->alpha > 0;
    };
    for (int i = 0; i < 200 && !ready(); ++i) step();
    ASSERT_TRUE(ready());
  }
  // A tap on the end overlay's Play again, or on its Continue / Map.
  void tapPlayAgain() {
    rt().input().injectTap(game::controlsToScreenX(game::kDeathButtonX),
                           game::controlsToScreenY(game::kDeathUpperButtonY));
  }
  void tapContinueOrMap() {
    rt().input().injectTap(game::controlsToScreenX(game::kDeathButtonX),
                           game::controlsToScreenY(game::kDeathLowerButtonY));
  }
  // Steps until the start overlay has faded away (it swallows touches).
  void waitForOverlayGone() {
    for (int i = 0; i < 30 && !overlay().empty(); ++i) step();
    ASSERT_EQ(overlay(), "");
  }
  void enterAndPlay(int level = 0) {
    enter(level);
    pressPlay();
  }
  // A tap on the play field (through the input surface): a jump.
  void tapField() { rt().input().injectTap(testsupport::kFieldTapX, testsupport::kFieldTapY); }

  TraceRow traceRow() {
    auto& p = game::playerControl();
    return {rt().frameCount(), p.x(), p.y()};
  }
};

}  // namespace runtest
