// Run tests on the game scene itself. A level record - built by the test, or
// taken from the test tree's levels folder - is entered through the real
// path: the level loader (pointed at a folder of the test run), the scene's
// create with the controllers in its order, its physics world. Until Play
// the scene is built and idle (its world steps, no controller moves), which
// is where module tests place bodies and call operations by hand; `play()`
// presses Play on the start overlay, and from then on every frame is the
// scene's own enterFrame with its camera.
//
// The run's modules are the program's own (playerControl(), platformControl(),
// dataControl(), inputControl()); the scene fixture gives each test fresh
// module state, a temporary store, a manual clock and the program's services
// (support/services.h), whose audio controller stands over a recording
// silent backend so that tests can count which
// sounds played.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_service.h"
#include "engine/audio/null_backend.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/inputControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/runWorld.h"
#include "scenes/levels/levelSettings.h"
#include "scripts/audioController.h"
#include "support/level_files.h"
#include "support/scene_fixture.h"

namespace runactors {

using runtest::makeLevel;
using runtest::rowOf;
using runtest::rowWithHoles;
using runtest::solidRow;

class RunFixture : public runtest::RunFixture {
 protected:
  // The id under which a test's own record is written and entered.
  static constexpr int kLevelId = 0;

  void SetUp() override {
    runtest::RunFixture::SetUp();
    // The program services' silent audio (support/services.h), recording.
    audioBackend_ = &services_->audioBackend();
    audioService_ = &services_->audioService();
    audio_ = &services_->audio();
    audio_->loadAllAudio();
    audio_->updateVolume();
    // The sounds load on the controller's 50 ms timer.
    step(3);
    game::setLevelsDir(levels_.path());
  }

  void TearDown() override {
    if (runtime_) runtime_->scenes().removeAll();
    game::setLevelsDir("");
    runtest::RunFixture::TearDown();
  }

  // Enters the game scene with `level` (written into this test's levels
  // folder): the run is built as the scene builds it and waits for Play.
  // `gravity` false: the world pulls nothing, for tests that place bodies
  // by hand. A scene already there is removed first, as a new program
  // visit would.
  void startRun(const game::LevelSettings& level, bool gravity = true) {
    runtest::writeLevelFile(levels_.path(), kLevelId, level);
    enterLevel(kLevelId, gravity);
  }

  // Enters level `id` of the levels folder in use (see game::setLevelsDir).
  void enterLevel(int id, bool gravity = true) {
    if (scene()) {
      rt().scenes().removeAll();
      step();
    }
    rt().scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{id}});
    step();  // created and shown; its world has not stepped yet
    ASSERT_NE(scene(), nullptr);
    if (!gravity) world().world().setGravity({0, 0});
  }

  // Presses Play and waits until the start overlay has gone: the scene's
  // frame runs from here on.
  void play() {
    for (int i = 0; i < 60 && overlay() != game::kOverlay0StartName; ++i) step();
    ASSERT_EQ(overlay(), game::kOverlay0StartName);
    pressPlay();
    waitForOverlayGone();
  }

  void frames(int n) { step(n); }

  game::PlayerControl& robot() { return game::playerControl(); }
  game::PlatformControl& platforms() { return game::platformControl(); }
  game::DataControl& store() { return game::dataControl(); }
  game::InputControl& input() { return game::inputControl(); }
  // The world and the view of the scene being played; asking for them
  // without a scene fails the test (the scene owns both, so the references
  // hold while it stays).
  const std::shared_ptr<game::RunWorld>& sharedWorld() {
    auto* s = scene();
    if (!s || !s->world()) throw std::runtime_error("no run is on: enter a level first");
    return s->world();
  }
  game::RunWorld& world() { return *sharedWorld(); }
  engine::Group& view() {
    auto* s = scene();
    if (!s || !s->viewRef()) throw std::runtime_error("no game scene: enter a level first");
    return *s->viewRef().get();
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

  // Puts the robot at x, y, at rest (body and object).
  void putRobot(double x, double y) {
    game::PlayerControl& p = robot();
    if (world().world().isAlive(p.playerBody)) {
      world().setPosition(p.playerBody, static_cast<float>(x), static_cast<float>(y));
      world().world().setLinearVelocity(p.playerBody, {0, 0});
    } else if (auto* o = p.player.get()) {
      o->x = static_cast<float>(x);
      o->y = static_cast<float>(y);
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
    return world().addBody(rect, def);
  }

  runtest::TempDir levels_;
  engine::audio::NullAudioBackend* audioBackend_ = nullptr;
  engine::audio::AudioService* audioService_ = nullptr;
  game::AudioController* audio_ = nullptr;
};

}  // namespace runactors
