// A run without its scene: a headless runtime, the run's physics world, a
// view, the robot, the floor stack, the input and the progress store, driven
// in the game scene's frame order at 1000/30 ms a frame. The audio
// controller is installed over a recording silent backend so that tests can
// count which sounds played.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_service.h"
#include "engine/audio/null_backend.h"
#include "engine/base/clock.h"
#include "engine/scene/runtime.h"
#include "configuration.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/inputControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/runWorld.h"
#include "scenes/levels/levelSettings.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"

namespace runactors {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantorel-actors-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A level of `rows` floor rows; every row solid unless given, contents empty.
inline game::LevelSettings makeLevel(std::vector<game::FloorRow> floors) {
  game::LevelSettings level;
  level.numFloors = static_cast<int>(floors.size());
  level.floors = std::move(floors);
  level.contents.assign(level.floors.size(), game::ContentsRow{});
  return level;
}

inline game::FloorRow solidRow() { return {"s", "s", "s", "s", "s", "s", "s", "s"}; }
// A static row with "h" in the given cells (1-based).
inline game::FloorRow rowWithHoles(std::initializer_list<int> cells) {
  game::FloorRow row = solidRow();
  for (int c : cells) row[c - 1] = "h";
  return row;
}

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    game::resetGlobals();
    game::resetConfiguration();
    game::resetLocalStorage(folder_.path());
    runtime_ = engine::Runtime::headless(clock_);

    auto backend = std::make_unique<engine::audio::NullAudioBackend>();
    backend->acceptMissingFiles = true;
    audioBackend_ = backend.get();
    audioService_ = std::make_unique<engine::audio::AudioService>(std::move(backend));
    audioService_->open();
    audio_ = std::make_shared<game::AudioController>(*audioService_, runtime_->timers());
    game::installAudioController(audio_);
    audio_->loadAllAudio();
    audio_->updateVolume();
    // The sounds load on the controller's 50 ms timer.
    for (int i = 0; i < 3; ++i) runtime_->step();

    view_ = runtime_->sceneLayer().emplace<engine::Group>();
    data_ = std::make_unique<game::DataControl>();
    input_ = std::make_unique<game::InputControl>(
        game::InputControl::Links{&robot_, &platforms_, data_.get()});
  }

  ~RunFixture() override {
    game::RunWorld::setCurrent(nullptr);
    game::installAudioController(nullptr);
    game::resetLocalStorage();
    game::resetGlobals();
    game::resetConfiguration();
  }

  // Builds the run as the game scene does: world, robot, store, floors,
  // input, then the keys the level needs. `gravity` false: a world without
  // gravity, for contact tests that place bodies by hand.
  void startRun(const game::LevelSettings& level, bool gravity = true) {
    level_ = level;
    engine::physics::WorldDef def;
    if (!gravity) def.gravity = {0, 0};
    world_ = std::make_shared<game::RunWorld>(def);
    game::RunWorld::setCurrent(world_);
    robot_.resetPlayer(*runtime_, view(), level_, *data_);
    data_->resetDataControl(view_);
    platforms_.resetPlatforms(view(), level_, robot_);
    input_->resetInputController(view(), runtime_->input());
    robot_.keysNeeded = level_.numberKeys;
    data_->setRunLinks({[this] { return platforms_.getCurrentFloor(); },
                        [this](int n) { platforms_.jumpedThrough(n); },
                        [this] {
                          const bool taken = robot_.coinCollected;
                          robot_.coinCollected = false;
                          return taken;
                        }});
    if (!hooked_) {
      hooked_ = true;
      runtime_->addFrameListener([this](const engine::FrameEvent&) { runFrame(); });
      runtime_->addSystem([this](double) {
        if (world_ && stepWorld_) world_->step();
      });
    }
  }

  // One frame of the game scene's running order, with the camera.
  void runFrame() {
    if (!running_) return;
    const double dt = frameMs_;
    const double s = dt / 1000;
    robot_.preUpdate(dt, platforms_.y);
    double dy = 0;
    if (camera_) {
      const double y = robot_.y();
      const double mid = 691;
      movementY_ -= movementY_ * s * 10;
      if (y < mid) {
        movementY_ = std::min(mid - y, 700.0);
      } else if (y > game::globals().G_displayBottom - 300) {
        movementY_ = std::max(-(y - mid), -700.0);
      }
      dy = movementY_ * s;
    }
    platforms_.update(dy, dt, 0, robot_.poweredUp);
    data_->update(dy, dt);
    robot_.update(dy, dt, false);
    if (robot_.isPlayerDead() || robot_.isPlayerSuccess()) running_ = false;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock_.advance(engine::kFrameMs);
      runtime_->step();
    }
  }

  // Plays of the sound loaded from a file whose name holds `name`.
  int playsOf(const std::string& name) const {
    int count = 0;
    for (const std::string& call : audioBackend_->calls()) {
      const auto at = call.find("sound=");
      if (call.rfind("play ", 0) != 0 || at == std::string::npos) continue;
      const int id = std::atoi(call.c_str() + at + 6);
      if (audioBackend_->soundPath(id).find(name) != std::string::npos) ++count;
    }
    return count;
  }

  // Places the robot at x, y (body and object).
  void putRobot(double x, double y) {
    if (world_->world().isAlive(robot_.playerBody)) {
      world_->setPosition(robot_.playerBody, static_cast<float>(x), static_cast<float>(y));
    } else if (auto* p = robot_.player.get()) {
      p->x = static_cast<float>(x);
      p->y = static_cast<float>(y);
    }
  }

  // A static body with `collType` centred at x, y, owned by `owner`.
  engine::physics::BodyId addStatic(const std::string& collType, double x, double y, float w,
                                    float h, std::weak_ptr<engine::physics::BodyOwner> owner = {}) {
    auto rect = view().emplace<engine::Rect>(w, h);
    rect->x = static_cast<float>(x);
    rect->y = static_cast<float>(y);
    engine::physics::BodyDef def;
    def.type = engine::physics::BodyType::Static;
    engine::physics::BoxShape box;
    box.width = w;
    box.height = h;
    def.shapes = {box};
    def.collType = collType;
    def.owner = std::move(owner);
    return world_->addBody(rect, def);
  }

  engine::Group& view() { return *view_.get(); }

  TempFolder folder_;
  engine::ManualClock clock_;
  std::unique_ptr<engine::Runtime> runtime_;
  engine::audio::NullAudioBackend* audioBackend_ = nullptr;
  std::unique_ptr<engine::audio::AudioService> audioService_;
  std::shared_ptr<game::AudioController> audio_;
  engine::Ref<engine::Group> view_;
  std::shared_ptr<game::RunWorld> world_;
  std::unique_ptr<game::DataControl> data_;
  game::PlayerControl robot_;
  game::PlatformControl platforms_;
  std::unique_ptr<game::InputControl> input_;
  game::LevelSettings level_;
  bool hooked_ = false;
  bool running_ = false;  // frames drive the controllers only when set
  bool stepWorld_ = true;
  bool camera_ = false;
  double movementY_ = 0;
  double frameMs_ = engine::kFrameMs;
};

}  // namespace runactors
