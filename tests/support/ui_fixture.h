// Shared set-up of the screen and dialog tests: the store fixture's fresh
// module state, a headless runtime on a manual clock with the program's
// services (support/services.h: the silent audio controller on its timers,
// a fresh atlas loader on the built resources, an offline backend; the
// helpers' touch focus goes through the runtime's input) and the shipped
// text table hung on the scene manager. Nothing of one test survives into
// the next.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "engine/base/service.h"
#include "engine/device/notifications.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "main.h"
#include "scripts/audioController.h"
#include "scripts/readcsv.h"
#include "scripts/spriteSheetController.h"
#include "support/pictures.h"
#include "support/scene_fixture.h"
#include "support/services.h"

namespace uitest {

class UiFixture : public runtest::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    runtime_ = makeRuntime();
    ASSERT_NE(runtime_, nullptr);
    services_.emplace(*runtime_, clock_);
    audio_ = &services_->audio();
    runtime_->scenes().shared().set("texts",
                                    std::make_shared<game::Texts>(game::LoadTexts("data/texts.csv")));
  }
  void TearDown() override {
    runtime_->scenes().removeAll();
    runtime_->stage().removeAllChildren();
    runtime_->step();
    notificationsGuard_.reset();
    notifications_.reset();
    services_.reset();
    runtime_.reset();
    StoreFixture::TearDown();
  }

  // Installs the runtime, the manual clock and local notifications on it as
  // services, as start-up would: the achievement texts, the wall clock and
  // the reminders that the meta screens use are reached there.
  void installPlatform() {
    notifications_ = std::make_unique<engine::device::LocalNotifications>(clock_);
    notificationsGuard_.emplace(*notifications_);
  }
  // Loads every sound handle (as files that need not exist), so that the
  // silent backend's calls name what was played.
  void loadSounds() {
    audio_->loadAllAudio();
    stepFor(2 * game::AudioController::kLoadDelayMs);
    backend().clearCalls();
  }
  engine::audio::NullAudioBackend& backend() {
    return services_->audioBackend();
  }
  // The file names (without folders) of the sounds started since the last
  // clearCalls(), in order.
  std::vector<std::string> played() {
    std::vector<std::string> files;
    for (const std::string& call : backend().calls()) {
      const auto at = call.find(" sound=");
      if (call.rfind("play ", 0) != 0 || at == std::string::npos) continue;
      const std::string& path = backend().soundPath(std::atoi(call.c_str() + at + 7));
      files.push_back(path.substr(path.find_last_of('/') + 1));
    }
    return files;
  }
  // How often a sound whose file name holds `name` was started since the
  // last clearCalls().
  int plays(const std::string& name) {
    int n = 0;
    for (const std::string& file : played()) n += file.find(name) != std::string::npos ? 1 : 0;
    return n;
  }

  // A screen on the stage for a dialog to open over: its whole area takes
  // taps and touches, counted in tapsBeneath_ and touchesBeneath_, so a
  // test sees what gets past the dialog.
  engine::Ref<engine::Group> screenBeneath() {
    engine::Ref<engine::Group> screen = runtime_->stage().emplace<engine::Group>();
    auto area = screen->emplace<engine::Rect>(768, 1382);
    area->x = 384;
    area->y = 691;
    area->name = "screenBeneath";
    area->onTap = [this](const engine::TapEvent&) {
      ++tapsBeneath_;
      return true;
    };
    area->onTouch = [this](const engine::TouchEvent&) {
      ++touchesBeneath_;
      return true;
    };
    return screen;
  }

  // The null renderer; picture tests draw real pixels offscreen instead.
  virtual std::unique_ptr<engine::Runtime> makeRuntime() {
    return engine::Runtime::headless(clock_, game::config::content());
  }

  engine::Runtime& rt() { return *runtime_; }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime_->step();
  }
  // Steps whole frames until the frame clock has advanced by `ms`.
  void stepFor(double ms) {
    const double until = runtime_->timeMs() + ms - 1e-6;
    while (runtime_->timeMs() < until) runtime_->step();
  }
  void tap(float x, float y) {
    runtime_->input().injectTap(x, y);
    runtime_->step();
  }

  // The first object named `name` under `root`, depth first; empty if none.
  static engine::Ref<engine::DisplayObject> find(engine::Group& root, const std::string& name) {
    return engine::findByName(root, name);
  }
  // How many objects under `root` (depth first) satisfy `pred`.
  static int count(engine::Group& root, const std::function<bool(engine::DisplayObject&)>& pred) {
    int n = 0;
    for (int i = 0; i < root.numChildren(); ++i) {
      engine::Ref<engine::DisplayObject> c = root.child(i);
      if (!c) continue;
      if (pred(*c)) ++n;
      if (auto g = c.as<engine::Group>()) n += count(*g, pred);
    }
    return n;
  }

  engine::ManualClock clock_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::optional<testsupport::ProgramServices> services_;
  game::AudioController* audio_ = nullptr;
  std::unique_ptr<engine::device::LocalNotifications> notifications_;
  std::optional<engine::ServiceGuard<engine::device::LocalNotifications>> notificationsGuard_;
  int tapsBeneath_ = 0;
  int touchesBeneath_ = 0;
};

// A group on the stage for a panel to open in, over a full-screen
// rectangle that counts the taps and touches reaching it: what lies behind
// the panel.
class PanelFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    parent = rt().stage().emplace<engine::Group>();
    behind = parent->emplace<engine::Rect>(768, 1382);
    behind->x = 384;
    behind->y = 691;
    behind->onTap = [this](const engine::TapEvent&) {
      ++tapsBehind;
      return true;
    };
    behind->onTouch = [this](const engine::TouchEvent&) {
      ++touchesBehind;
      return true;
    };
  }

  engine::Ref<engine::Group> parent;
  engine::Ref<engine::Rect> behind;
  int tapsBehind = 0, touchesBehind = 0;
};

// Screen pictures for review: an offscreen runtime of a 720 x 1280 (16:9)
// device with that device's display globals, drawn with the real atlases
// and fonts; savePicture writes a PNG of an object into the build folder
// and hands the picture back for the test's probes (support/pictures.h).
class PictureFixture : public UiFixture {
 protected:
  static constexpr int kPixelWidth = 720;
  static constexpr int kPixelHeight = 1280;

  std::unique_ptr<engine::Runtime> makeRuntime() override {
    return engine::Runtime::offscreen(clock_, game::config::content(), kPixelWidth, kPixelHeight);
  }
  void SetUp() override {
    UiFixture::SetUp();
    game::setGlobals(game::computeDisplayGlobals(kPixelWidth, kPixelHeight));
  }
  // <build>/<file>, replaced; a picture that small is no screen.
  testsupport::Picture savePicture(const engine::Ref<engine::DisplayObject>& object, const std::string& file) {
    testsupport::Picture picture = testsupport::savePicture(*runtime_, object, file);
    const std::string path = std::string(VANTOREL_BINARY_DIR) + "/" + file;
    EXPECT_TRUE(std::filesystem::exists(path) && std::filesystem::file_size(path) > 10000u) << path;
    return picture;
  }
};

}  // namespace uitest
