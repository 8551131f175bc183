#include "scenes/scene1_main.h"

#include <algorithm>
#include <string>

#include "UI/overlay0_start.h"
#include "UI/overlay1_death.h"
#include "configuration.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/base/service.h"
#include "engine/device/analytics.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "main.h"
#include "scenes/game/backgroundControl.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/guiControl.h"
#include "scenes/game/inputControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/runWorld.h"
#include "scenes/game/waterControl.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/map/level_placements.h"
#include "scenes/scene2_map.h"
#include "scenes/scene3_restart.h"
#include "scenes/scene4_achievements.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

// The pan speed decays by this factor per second of frame time.
constexpr double kPanDecayPerSecond = 10;
// Offsets of the gate halves (units; the closed offset scales with
// G_ratioToIpad, the open one does not).
constexpr double kGateClosedOffset = 270;
constexpr double kGateOpenOffset = 1200;
constexpr double kGateTopHeight = 690;
constexpr double kGateBottomHeight = 698;

std::optional<double> robotY() {
  const PlayerControl& player = playerControl();
  if (!player.hasRun()) return std::nullopt;
  return player.y();
}

engine::Ref<engine::DisplayObject> makeGate(engine::Group& view, const char* frame, double height,
                                            double y) {
  const Globals& g = globals();
  const float w = static_cast<float>(g.G_screenWidth * g.G_ratioToIpad);
  const float h = static_cast<float>(height * g.G_ratioToIpad);
  std::unique_ptr<engine::DisplayObject> gate =
      spriteSheetController().getImageFromSpriteSheet("Main", "RGBA8888", frame, w, h);
  if (!gate) {
    // A missing frame still closes the picture: a plain dark plate.
    auto plate = std::make_unique<engine::Rect>(w, h);
    plate->fill = engine::Color::rgb255(40, 40, 46);
    gate = std::move(plate);
  }
  gate->x = static_cast<float>(g.G_screenWidth / 2);
  gate->y = static_cast<float>(y);
  gate->name = frame;
  return view.insert(std::move(gate));
}

}  // namespace

// --- camera and gates -------------------------------------------------------

double cameraPan(double movementY, double y, double s, double displayBottom) {
  const double fastest = configuration().fastestYCameraPan;
  const double mid = kCanvasMidY;
  double pan = movementY - movementY * s * kPanDecayPerSecond;
  if (y < mid) {
    pan = std::min(mid - y, fastest);
  } else if (y > displayBottom - kCameraBottomMargin) {
    pan = std::max(-(y - mid), -fastest);
  }
  return pan;
}

double gateTopClosedY() {
  return globals().G_screenHeight / 2 - kGateClosedOffset * globals().G_ratioToIpad;
}
double gateBottomClosedY() {
  return globals().G_screenHeight / 2 + kGateClosedOffset * globals().G_ratioToIpad;
}
// Open, each half stands 1200 from the canvas's middle; on a screen tall
// enough (a 19.5:9 phone) that this leaves a half's inner edge inside the
// band, where it would cover the HUD and the map's counters, it stands just
// beyond the band's edge instead.
double gateTopOpenY() {
  const Globals& g = globals();
  const double clear = g.G_displayTop - kGateTopHeight * g.G_ratioToIpad / 2;
  return std::min(g.G_screenHeight / 2 - kGateOpenOffset, clear);
}
double gateBottomOpenY() {
  const Globals& g = globals();
  const double clear = g.G_displayBottom + kGateBottomHeight * g.G_ratioToIpad / 2;
  return std::max(g.G_screenHeight / 2 + kGateOpenOffset, clear);
}

Gates makeClosedGates(engine::Group& view) {
  Gates gates;
  gates.top = makeGate(view, "vantorel_Gate_top_opt", kGateTopHeight, gateTopClosedY());
  gates.bottom = makeGate(view, "vantorel_Gate_bottom_opt", kGateBottomHeight, gateBottomClosedY());
  return gates;
}

// --- the scene --------------------------------------------------------------

Scene1Main::Scene1Main() {
  // Loading the scene's module clears the run context.
  dataControl().clearRunContext();
}

Scene1Main::~Scene1Main() {
  dataControl().clearRunLinks();
  waterControl().robotY = {};
}

template <class Fn>
auto Scene1Main::guarded(Fn fn) {
  return engine::whileAlive(viewRef(), this, std::move(fn));
}

void Scene1Main::create(const engine::SceneParams& params) {
  const engine::Ref<engine::Group> view = viewRef();
  SpriteSheetController& sheets = spriteSheetController();
  sheets.loadBothSpriteSheets("Main");
  // The run's own pages are decoded while the gates are closed (they open
  // 700 ms from now), off the frame; pages a screen before (the map) has
  // loaded are kept as they are.
  sheets.loadBothSpriteSheetsInBackground("Game");

  DataControl& store = dataControl();
  const GameSceneParams* p = params.as<GameSceneParams>();
  store.levelId = p ? p->level : 0;
  LevelLoad load = loadLevelSettings(store.levelId);
  if (!load.ok()) {
    // Only the map and the restart hop enter here, with ids that exist; a
    // broken file still must not take the program down.
    engine::log::printParts("scene1_main: ", load.error);
    load.settings = LevelSettings{};
  }
  store.levelSettings = std::move(load.settings);
  store.levelData = levelPlacement(store.levelId);
  const LevelSettings& level = *store.levelSettings;

  // The level's reward robot, granted and selected on its first entry only.
  if (level.unlockRobot) {
    const LocalStorage::Found owned = localStorage().lookup(robotOwnedKey(*level.unlockRobot));
    // Ownership that could not be read is not taken for none: the grant
    // (and the change of robot) waits for an entry that can read it.
    const bool isOwned = owned.value && owned.value->is_boolean() && owned.value->get<bool>();
    if (!isOwned && owned.state != LocalStorage::Found::State::Failed) store.grantRobot(*level.unlockRobot);
  }

  // Gravity (0, 50) is the world's default.
  world_ = std::make_shared<RunWorld>();
  std::weak_ptr<RunWorld> weakWorld = world_;
  physicsHook_ = runtime().addSystem(
      [weakWorld](double) {
        if (auto w = weakWorld.lock()) w->step();
      },
      owner());

  PlayerControl& player = playerControl();
  PlatformControl& platforms = platformControl();
  player.resetPlayer(runtime(), *view, world_, level, store);
  backgroundControl().resetBackgrounds(view);
  store.resetDataControl(view);
  platforms.resetPlatforms(*view, world_, level, player);
  guiControl().resetGUI(view, guarded([](Scene1Main* s) { s->goToMap(); }),
                        guarded([](Scene1Main* s, bool paused) { s->setPaused(paused); }), level);
  inputControl().resetInputController(*view, runtime().input());
  player.keysNeeded = level.numberKeys;
  waterControl().resetWater(view, &level);

  store.setRunLinks({
      .getCurrentFloor = [] { return platformControl().getCurrentFloor(); },
      .jumpedThrough = [](int floor) { platformControl().jumpedThrough(floor); },
      .takeCoinCollected =
          [] {
            PlayerControl& robot = playerControl();
            const bool touched = robot.coinCollected;
            robot.coinCollected = false;
            return touched;
          },
      .underHole = [] { return platformControl().underHole(); },
  });
  waterControl().robotY = robotY;

  gates_ = makeClosedGates(*view);
  auto& rt = runtime();
  for (auto [gate, y] : {std::pair{gates_.top, gateTopOpenY()},
                         std::pair{gates_.bottom, gateBottomOpenY()}}) {
    rt.tweens().to(gate, {.y = static_cast<float>(y), .time = kGateOpenMs,
                          .delay = kGateOpenDelayMs});
  }
  rt.timers().performWithDelay(
      kGateOpenSoundMs,
      [](const engine::TimerEvent&) {
        audioController().play(audioController().sounds.a04_Panel1_OpeningAndSeparate);
      },
      1, owner());
}

void Scene1Main::show(engine::ScenePhase phase, const engine::SceneParams&) {
  if (phase == engine::ScenePhase::Did) {
    audioController().updateVolume();
    return;
  }
  DataControl& store = dataControl();
  waterControl().resetWater(viewRef(), store.levelSettings ? &*store.levelSettings : nullptr);
  runtime().timers().performWithDelay(
      kStartOverlayDelayMs, guarded([](Scene1Main* s, const engine::TimerEvent&) {
        if (s->leaving_) return;
        DataControl& data = dataControl();
        StartOverlayParams params;
        params.view = s->viewRef();
        params.callback = s->guarded([](Scene1Main* scene) { scene->startRun(); });
        params.levelId = data.levelId;
        params.levelSettings = data.levelSettings;
        s->composer().showOverlay(kOverlay0StartName, {.params = std::move(params)});
      }),
      1, owner());
  // One still frame lays out the robot, the HUD and the draw order for the
  // first picture; it leaves lastTime at "no previous frame".
  gamepaused_ = false;
  frame(0);
  gamepaused_ = true;
  lastTime_ = 0;
}

void Scene1Main::destroy() { engine::log::print("scene1_main: destroyed"); }

void Scene1Main::startRun() {
  if (runEnded_ || leaving_ || frameListener_ != 0) return;  // one run per visit
  gamepaused_ = false;
  DataControl& store = dataControl();
  engine::Service<engine::device::Analytics>::get().designEvent(
      "game:level" + std::to_string(store.levelId) + ":start", 1);
  guiControl().resetGUI(viewRef(), guarded([](Scene1Main* s) { s->goToMap(); }),
                        guarded([](Scene1Main* s, bool paused) { s->setPaused(paused); }),
                        store.levelSettings ? *store.levelSettings : LevelSettings{});
  // A screen over the start overlay may have switched the water off (the
  // robot forge resets it without a level); a level with water never plays
  // dry, so the run gets its water back.
  if (store.levelSettings && store.levelSettings->hasWater && !waterControl().useWaterInLevel) {
    waterControl().resetWater(viewRef(), &*store.levelSettings);
  }
  composer().removeHidden();
  frameListener_ = runtime().addFrameListener(
      guarded([](Scene1Main* s, const engine::FrameEvent& e) { s->enterFrame(e); }), owner());
}

void Scene1Main::enterFrame(const engine::FrameEvent& event) { frame(event.time); }

void Scene1Main::frame(double stampMs) {
  // Frame time, held to kMaxFrameMs: a stall must not fling the robot or
  // turn the camera's decay around.
  double dt = lastTime_ == 0 ? 0 : stampMs - lastTime_;
  dt = std::clamp(dt, 0.0, kMaxFrameMs);
  lastTime_ = stampMs;
  lastDt_ = dt;
  const double s = dt / 1000.0;

  DataControl& store = dataControl();
  PlayerControl& player = playerControl();
  PlatformControl& platforms = platformControl();
  WaterControl& water = waterControl();
  GuiControl& gui = guiControl();

  levelClock_ += s;
  store.setLevelTime(levelClock_);

  if (!gamepaused_) {
    // The tutorial is asked afresh at each step: the store's update in the
    // middle of the frame may stop or free the world for the steps after it.
    if (!store.isTutPaused()) player.preUpdate(dt, platforms.y);

    const LevelSettings* level = store.levelSettings ? &*store.levelSettings : nullptr;
    if (level && level->hasWater && !player.scubaUped) {
      const auto y = robotY();
      // A robot already dead (blown up, its body gone) does not drown again,
      // so it gets no drowning sound over its explosion.
      if (y && *y > water.getWaterLevel() - kDrowningMargin && !player.isPlayerDead()) {
        audioController().play(audioController().sounds.FX_Robot_DrowningPowerDown);
        player.die(true);
      }
    }

    const double dy = [&] {
      const auto y = robotY();
      if (y) movementY_ = cameraPan(movementY_, *y, s, globals().G_displayBottom);
      return movementY_ * s;
    }();

    if (!store.isTutPaused()) {
      // The pan moves what the floors carry on the screen, not in the
      // physics world (runWorld.h).
      if (world_) world_->scroll(static_cast<float>(dy));
      backgroundControl().update(dy, dt);
      platforms.update(dy, dt, levelClock_, player.poweredUp);
    }
    store.update(dy, dt);
    if (!store.isTutInputPaused()) inputControl().update(dy, dt);
    gui.update(dy, dt);
    if (!store.isTutPaused()) {
      player.update(dy, dt, false);
      water.update(dy, dt, false, player.isPlayerDead());
    }
    platforms.toFront();
    lifts_.clear();
    player.frontObjects(lifts_);
    water.frontObjects(lifts_);
    gui.frontObjects(lifts_);
    if (auto* g = gates_.top.get()) lifts_.push_back(g);
    if (auto* g = gates_.bottom.get()) lifts_.push_back(g);
    engine::DisplayObject::toFrontInOrder(lifts_);
  } else {
    player.update(0, dt, true);
    water.update(0, dt, true, player.isPlayerDead());
    lifts_.clear();
    water.frontObjects(lifts_);
    gui.frontObjects(lifts_);
    engine::DisplayObject::toFrontInOrder(lifts_);
  }

  runEndTest();
}

void Scene1Main::runEndTest() {
  if (gamepaused_ || runEnded_) return;
  PlayerControl& player = playerControl();
  if (!player.isPlayerDead() && !player.isPlayerSuccess()) return;
  runEnded_ = true;
  ++runEndCount_;
  gamepaused_ = true;
  movementY_ = 0;
  DataControl& store = dataControl();
  // The door wins even when the robot also died in the same frame.
  const bool success = player.isPlayerSuccess();
  if (success) {
    store.playerWon(store.levelId);
  } else {
    store.playerDied();
  }
  auto& rt = runtime();
  rt.timers().performWithDelay(
      kEndOverlayDelayMs,
      guarded([success](Scene1Main* s, const engine::TimerEvent&) { s->showEndOverlay(success); }),
      1, owner());
  rt.timers().performWithDelay(
      kRunPictureDelayMs,
      guarded([](Scene1Main* s, const engine::TimerEvent&) { s->saveRunPicture(); }), 1, owner());
  removeFrameListener();
}

void Scene1Main::showEndOverlay(bool isSuccess) {
  // Leaving already: the gates are closing, no overlay on the way out.
  if (leaving_) return;
  DataControl& store = dataControl();
  DeathOverlayParams params;
  params.view = viewRef();
  params.levelId = store.levelId;
  params.levelData = store.levelData;
  params.isSuccess = isSuccess;
  params.callbackReset = guarded([](Scene1Main* s) { s->restartLevel(); });
  params.goToMap = guarded([](Scene1Main* s) { s->goToMap(); });
  composer().showOverlay(kOverlay1DeathName, {.params = std::move(params)});
}

void Scene1Main::saveRunPicture() {
  const engine::Ref<engine::Group>& group = dataControl().displayGroup;
  if (!group) return;
  const std::string path = engine::paths::join(engine::paths::documentsDir(), kRunPictureName);
  // Drawn now, encoded and written off the frame; the answer comes back at
  // a later frame only while this scene's view is alive.
  Scene1Main* self = this;
  runtime().savePictureInBackground(
      group, path, [self](bool saved) { self->runPictureSaved_ = saved; }, owner());
}

void Scene1Main::removeFrameListener() {
  if (frameListener_ != 0) runtime().removeFrameListener(frameListener_);
  frameListener_ = 0;
}

void Scene1Main::closeGates() {
  audioController().play(audioController().sounds.a03_Panel1_ClosingAndMerge);
  auto& rt = runtime();
  if (gates_.top) {
    rt.tweens().cancelAll(gates_.top);
    rt.tweens().to(gates_.top, {.y = static_cast<float>(gateTopClosedY()), .time = kGateCloseMs});
  }
  if (gates_.bottom) {
    rt.tweens().cancelAll(gates_.bottom);
    rt.tweens().to(gates_.bottom,
                   {.y = static_cast<float>(gateBottomClosedY()), .time = kGateCloseMs});
  }
}

void Scene1Main::goToMap() {
  if (leaving_) return;
  leaving_ = true;
  removeFrameListener();
  audioController().ElectricStop();
  audioController().WaterStop();
  closeGates();
  runtime().timers().performWithDelay(
      kSceneChangeAfterCloseMs,
      guarded([](Scene1Main* s, const engine::TimerEvent&) {
        s->composer().gotoScene(kScene2MapName, {});
      }),
      1, owner());
}

void Scene1Main::restartLevel() {
  if (leaving_) return;
  leaving_ = true;
  closeGates();
  const int levelId = dataControl().levelId;
  runtime().timers().performWithDelay(
      kSceneChangeAfterCloseMs,
      guarded([levelId](Scene1Main* s, const engine::TimerEvent&) {
        s->composer().gotoScene(kScene3RestartName, {.params = RestartSceneParams{levelId}});
      }),
      1, owner());
}

std::unique_ptr<engine::Scene> makeScene1Main() { return std::make_unique<Scene1Main>(); }

void registerRunScenes(engine::SceneManager& scenes) {
  // Between two screens a held save file may be waited for once more, and
  // what could not be saved meanwhile is saved if it can be.
  scenes.setChangeListener([](const std::string&) { dataControl().sceneChanging(); });
  scenes.registerScene(kScene1MainName, makeScene1Main);
  scenes.registerScene(kScene3RestartName, makeScene3Restart);
  scenes.registerScene(kOverlay0StartName, makeOverlay0Start);
  scenes.registerScene(kOverlay1DeathName, makeOverlay1Death);
  if (!scenes.isRegistered(kScene2MapName)) {
    scenes.registerScene(kScene2MapName, makeScene2Map);
  }
  if (!scenes.isRegistered(kScene4AchievementsName)) {
    scenes.registerScene(kScene4AchievementsName, makeScene4Achievements);
  }
}

}  // namespace game
