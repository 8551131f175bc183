// scene1_main: the game scene ("scenes.scene1_main"). It plays one run of
// one level: loads the level and its door-table entry, builds the run's
// controllers in a fixed order, opens the gates, lets the level start
// overlay start the run, drives every controller once a frame in a fixed
// order, moves the camera, drowns the robot in rising water and ends the run
// once - robot destroyed, drowned or through the door - handing the result
// to the progress store and the level end overlay. It leaves to the map or,
// for another attempt, through the restart hop.
//
// Lifetimes: the run's physics world lives as long as the scene, which
// hands it to the controllers it resets (they hold it weakly). Every timer, tween
// and listener the scene starts is keyed to its view, so nothing of it runs
// once the scene has been removed; the callbacks it hands to the HUD and the
// overlays check the view before they touch the scene.
//
// The run's picture ("Default.jpg") is drawn on the main thread and encoded
// and written on the runtime's background worker, so the frame it is taken
// in stays within the frame budget.
//
// Frame time: each frame's dt is the stamp difference, held to at most
// kMaxFrameMs, so a stalled frame moves the robot and the camera no further
// than a short one would.
//
// Depends on the run controllers (playerControl, platformControl,
// inputControl, dataControl, backgroundControl, guiControl, waterControl),
// the level loader and door table, audioController, spriteSheetController,
// the analytics client of start-up, the scene manager. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/display_object.h"
#include "engine/scene/events.h"
#include "engine/scene/input.h"  // ListenerId
#include "engine/scene/handle.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/timers.h"

namespace game {

class RunWorld;

inline constexpr const char* kScene1MainName = "scenes.scene1_main";
inline constexpr const char* kScene2MapName = "scenes.scene2_map";

struct GameSceneParams {
  int level = 0;
};

// A longer frame is taken as this long (ms).
inline constexpr double kMaxFrameMs = 100;
// The camera keeps the robot between the canvas midline and this far above
// the bottom of the visible band (units).
inline constexpr double kCameraBottomMargin = 300;
// The drowning margin above the water level (units).
inline constexpr double kDrowningMargin = 160;

// Timings (ms).
inline constexpr double kStartOverlayDelayMs = 500;
inline constexpr double kGateOpenSoundMs = 500;
inline constexpr double kGateOpenDelayMs = 700;
inline constexpr double kGateOpenMs = 600;
inline constexpr double kGateCloseMs = 400;
inline constexpr double kSceneChangeAfterCloseMs = 600;
inline constexpr double kRunPictureDelayMs = 200;
inline constexpr double kEndOverlayDelayMs = 2000;

// The file the run's picture is saved as, in the documents folder.
inline constexpr const char* kRunPictureName = "Default.jpg";

// One camera step: the new pan speed (units per second, positive moves the
// world down) from the last one, the robot body's y before this frame's
// shift and the frame time s in seconds. Pure.
double cameraPan(double movementY, double robotY, double s, double displayBottom);

// The two gate halves, closed, on top of `view` (top gate first). Their
// closed and open y per the canvas and G_ratioToIpad.
struct Gates {
  engine::Ref<engine::DisplayObject> top;
  engine::Ref<engine::DisplayObject> bottom;
};
Gates makeClosedGates(engine::Group& view);
double gateTopClosedY();
double gateBottomClosedY();
double gateTopOpenY();
double gateBottomOpenY();

class Scene1Main final : public engine::Scene {
 public:
  Scene1Main();
  ~Scene1Main() override;

  void create(const engine::SceneParams& params) override;
  void show(engine::ScenePhase phase, const engine::SceneParams& params) override;
  void hide(engine::ScenePhase phase) override {}
  void destroy() override;

  // Handed to the start overlay as its callback.
  void startRun();
  void setPaused(bool paused) { gamepaused_ = paused; }
  // Handed to the HUD and the end overlay; each leaves once.
  void goToMap();
  void restartLevel();
  // The per-frame function, installed by startRun.
  void enterFrame(const engine::FrameEvent& event);

  // Read-outs for tests and tools.
  bool gamepaused() const { return gamepaused_; }
  double levelClock() const { return levelClock_; }
  double movementY() const { return movementY_; }
  double lastTime() const { return lastTime_; }
  double lastDt() const { return lastDt_; }
  bool runEnded() const { return runEnded_; }
  bool leaving() const { return leaving_; }
  int runEndCount() const { return runEndCount_; }
  bool frameListenerInstalled() const { return frameListener_ != 0; }
  // True once the run's picture has been written (it is written off the
  // frame, so this comes a few frames after the 200 ms timer).
  bool runPictureSaved() const { return runPictureSaved_; }
  const Gates& gates() const { return gates_; }
  // The run's physics world, for tools that watch a run (a bot, a test).
  const std::shared_ptr<RunWorld>& world() const { return world_; }

 private:
  void frame(double stampMs);
  void runEndTest();
  void closeGates();
  void showEndOverlay(bool isSuccess);
  void saveRunPicture();
  void removeFrameListener();
  // Callbacks for the HUD and the overlays: they act only while this scene's
  // view is alive.
  template <class Fn>
  auto guarded(Fn fn);

  std::shared_ptr<RunWorld> world_;
  engine::ListenerId physicsHook_ = 0;
  engine::ListenerId frameListener_ = 0;
  Gates gates_;
  // What the frame lifts over the play field, in order (kept: no allocation
  // per frame).
  std::vector<engine::DisplayObject*> lifts_;
  double lastTime_ = 0;
  double lastDt_ = 0;
  double movementY_ = 0;
  bool gamepaused_ = true;
  double levelClock_ = 0;
  bool runEnded_ = false;
  bool leaving_ = false;
  int runEndCount_ = 0;
  bool runPictureSaved_ = false;
};

std::unique_ptr<engine::Scene> makeScene1Main();

// Registers the game scene, the restart hop, both run overlays and - when
// they are not registered yet - the level map, the run's way back, and the
// achievements screen that the map leads to.
void registerRunScenes(engine::SceneManager& scenes);

}  // namespace game
