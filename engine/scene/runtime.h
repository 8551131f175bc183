// The runtime: owns the renderer, the stage, input, timers, tweens, frame
// listeners, per-frame systems and the scene manager, and runs the frame
// loop at the frame rate of the content settings it was made with (the
// program's; display_metrics.h).
//
// ---------------------------------------------------------------------------
// Usage (what a game module needs):
//
//   // A scene: a class per screen, registered by name once at start-up.
//   class MapScene : public engine::Scene {
//    public:
//     void create(const engine::SceneParams& params) override {
//       const GameParams* p = params.as<GameParams>();   // nullptr if none
//       auto bg = view().emplace<engine::Rect>(768, 1382);  // Ref<Rect>
//       bg->x = 384; bg->y = 691;                      // anchor is the centre
//       bg->fill = engine::Color::rgb255(20, 20, 40);
//       auto label = view().emplace<engine::Text>("Play",
//           engine::TextStyle{"Roboto-Black", 40, engine::TextAlign::Center});
//       engine::Ref<engine::Text> handle = label;       // keep handles, not pointers
//       label->onTap = [handle](const engine::TapEvent& e) {
//         if (!handle) return false;                     // removed meanwhile
//         handle->fill = {1, 0, 0, 1};
//         return true;                                   // handled: stops here
//       };
//       // Timers and tweens keyed by the view die with the scene.
//       runtime().timers().performWithDelay(500, [](const engine::TimerEvent&) {},
//                                           1, owner());
//       runtime().tweens().to(label, {.alpha = 0.5f, .time = 300});
//     }
//     void show(engine::ScenePhase phase, const engine::SceneParams&) override {
//       if (phase == engine::ScenePhase::Did) composer().removeHidden();
//     }
//   };
//   runtime.scenes().registerScene("scenes.scene2_map",
//                                  [] { return std::make_unique<MapScene>(); });
//   runtime.scenes().gotoScene("scenes.scene2_map", {.effect = "fade", .time = 400});
//   runtime.scenes().showOverlay("UI.overlay0_start", {.params = StartParams{...}});
//   runtime.scenes().hideOverlay("fade", 100);      // removes the overlay
//
//   // Touch: return true when handled (delivery stops), false to pass it on
//   // to the object beneath. Focus keeps a finger on the object until it
//   // lifts, wherever it goes. Capture handles and pointers to services that
//   // outlive the object (the Runtime does), never [&].
//   engine::Input* input = &runtime().input();
//   auto button = view().emplace<engine::Rect>(200, 80);
//   button->isVisible = false;          // an invisible hit area...
//   button->isHitTestable = true;       // ...that still takes touches
//   button->onTouch = [input](const engine::TouchEvent& e) {
//     if (e.phase == engine::TouchPhase::Began) input->setFocus(e.target, e.id);
//     return true;
//   };
//
//   // Images: a texture (loadTexture) or one frame of an image sheet, drawn
//   // at the size asked. Detached objects are unique_ptrs until inserted.
//   std::unique_ptr<engine::Image> img = engine::Image::fromSheet(sheet, index, 162, 213);
//   engine::Ref<engine::Image> door = view().insert(std::move(img));
//   runtime().savePicture(viewRef(), documentsDir + "/Default.jpg");
//
//   // Per-frame work and the physics hook:
//   runtime.addFrameListener([](const engine::FrameEvent& e) { ... }, owner());
//   runtime.addSystem([](double dtMs) { world.step(dtMs); });     // physics
//   runtime.addPostStep([](double dtMs) { copyBodiesToSprites(); });
//   runtime.scenes().shared().set("texts", textsPtr);  // get<Texts>("texts")
//
// Tests: Runtime::headless() (null renderer) or Runtime::offscreen(w, h)
// (software pixels), inject input with runtime.input().injectTouch / injectTap
// and advance with runtime.step() (one frame of content().frameMs()).
// ---------------------------------------------------------------------------
//
// One frame (step), in this fixed order:
//   1. input events (touches, taps, keys, system events) queued since the
//      last frame, then the completions of background work finished since
//   2. timers, then tweens, at the new frame clock
//   3. frame listeners ("enterFrame"), in the order added
//   4. systems (physics and other per-frame steps), in the order added
//   5. queued scene requests and effects; removed objects are freed
//   6. post-step hooks (bodies copied into display objects)
//   7. render
// The frame clock starts at 0 and advances by the frame time at the start
// of step 2, so the first frame's stamp is one frame time.
//
// Everything runs on the main thread. Callbacks of one step must not call
// step() or run().
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/worker.h"
#include "engine/render/renderer.h"
#include "engine/scene/display_object.h"
#include "engine/scene/events.h"
#include "engine/scene/input.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/timers.h"

union SDL_Event;

namespace engine {

class Runtime {
 public:
  // Takes the renderer (and its content settings); the clock must outlive
  // the runtime (used by run()).
  Runtime(std::unique_ptr<Renderer> renderer, const Clock& clock);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // A runtime on the null renderer (no window, no pixels), on a device of
  // that many pixels (the canvas size itself when not given).
  static std::unique_ptr<Runtime> headless(const Clock& clock, const ContentSettings& content,
                                           int pixelWidth = 0, int pixelHeight = 0);
  // A runtime on an offscreen software target of that many device pixels.
  static std::unique_ptr<Runtime> offscreen(const Clock& clock, const ContentSettings& content,
                                            int pixelWidth, int pixelHeight);
  // A runtime in a window; initialises SDL video. nullptr on failure. The
  // window opens at that many pixels, or fitted to the desktop when a size
  // is not given; the layout keeps the shape it opens at.
  static std::unique_ptr<Runtime> windowed(const Clock& clock, const ContentSettings& content,
                                           const std::string& title, int pixelWidth = 0,
                                           int pixelHeight = 0);

  Renderer& renderer() { return *renderer_; }
  // The clock the runtime was made with (frame pacing and wall-clock time).
  const Clock& clock() const { return clock_; }
  DisplayMetrics metrics() const { return renderer_->metrics(); }
  const ContentSettings& content() const { return renderer_->content(); }
  // One frame of the frame loop (ms).
  double frameMs() const { return renderer_->content().frameMs(); }
  // The root of the display list. Scenes live in sceneLayer() at its
  // bottom; objects put on the stage itself are drawn over every scene.
  Stage& stage() { return *stage_; }
  Group& sceneLayer() { return *sceneLayer_.get(); }
  Input& input() { return input_; }
  Timers& timers() { return timers_; }
  Tweens& tweens() { return tweens_; }
  SceneManager& scenes() { return *scenes_; }

  ListenerId addFrameListener(std::function<void(const FrameEvent&)> fn, Owner owner = {});
  void removeFrameListener(ListenerId id);
  ListenerId addSystem(std::function<void(double frameMs)> step, Owner owner = {});
  ListenerId addPostStep(std::function<void(double frameMs)> step, Owner owner = {});
  void removeSystem(ListenerId id);  // either kind

  // Background of every frame (default black).
  void setClearColor(Color c) { clear_ = c; }

  // One frame (see the order above) of frameMs(), or of the time given.
  void step() { step(frameMs()); }
  void step(double frameMs);
  // Frames at the content's frame rate by the clock until quit() or the
  // window closes; when the program falls behind it skips ahead rather than
  // catching up.
  void run();
  void quit() { running_ = false; }
  bool running() const { return running_; }
  // Frame clock in ms (the stamp of the last frame) and frames done.
  double timeMs() const { return timeMs_; }
  std::int64_t frameCount() const { return frame_; }

  // What the last step() cost in wall time (ms, measured on the machine's
  // steady clock, never the frame clock): steps 1 to 6, and the drawing.
  // For benchmarks and frame-rate reports; game rules never read it.
  struct FrameCost {
    double updateMs = 0;
    double drawMs = 0;
  };
  FrameCost lastFrameCost() const { return lastCost_; }
  // Draws the stage as it stands (step 7 of step()).
  void drawFrame();

  // Saves a picture of the object's visible part (PNG or JPEG by
  // extension). Draws at once, outside the frame.
  bool savePicture(const Ref<DisplayObject>& object, const std::string& path);
  // The same without holding up the frame: the picture is drawn now, then
  // encoded and written on the background worker (the file is replaced only
  // once the new one is whole). `done(saved)` runs on the main thread at a
  // later frame's step 1, only while `owner` is alive. False (and no call of
  // `done`) when there was nothing to draw.
  bool savePictureInBackground(const Ref<DisplayObject>& object, const std::string& path,
                               std::function<void(bool saved)> done = {}, Owner owner = {});
  // Slow work off the frame (worker.h); its completions are delivered at
  // step 1 of each frame.
  Worker& background() { return *background_; }

  // Pictures a coming screen shows (pages decoded in the background while
  // a splash or closed gates show): after step 7 of each frame the renderer
  // makes its copy of the next one whose pixels are there
  // (Renderer::uploadAhead), and of more while the frame's work so far is
  // under the budget (kUploadAheadBudgetMs), in the order given, so the
  // frame that first shows them does not make them all at once. One a
  // frame at least: on a machine whose frames all take longer, what waits
  // for them (the forge's opening) still comes. Their decoding is asked
  // for now. Held weakly: one dropped before its turn is skipped. A
  // renderer that holds no copies (the null one) queues nothing. The
  // budget is read on the machine's steady clock, as lastFrameCost is: it
  // moves work between frames, never what a frame shows. The time it takes
  // counts in the frame's drawMs.
  void uploadAhead(const std::vector<std::shared_ptr<Texture>>& textures);
  // Whether every picture handed to uploadAhead is made (or gone).
  bool uploadedAhead() const { return uploadQueue_.empty(); }
  // The frame's work (ms) after which no picture is made ahead in it: half
  // a frame at 30 fps, so a frame that makes one stays well inside it.
  static constexpr double kUploadAheadBudgetMs = 16;
  void setUploadAheadBudget(double ms) { uploadAheadBudgetMs_ = ms; }

  // Turns one SDL event into queued input (window backends; tests may call
  // it with made-up events).
  void handleSdlEvent(const SDL_Event& event);
  void pumpSdlEvents();

 private:
  // The pictures of uploadAhead due in a frame that began at `frameBegin`.
  void uploadQueued(std::chrono::steady_clock::time_point frameBegin);
  template <class Fn>
  struct Hook {
    ListenerId id;
    Fn fn;
    Owner owner;
  };
  std::unique_ptr<Renderer> renderer_;
  const Clock& clock_;
  std::shared_ptr<Stage> stage_;
  Ref<Group> sceneLayer_;
  Input input_;
  Timers timers_;
  Tweens tweens_;
  std::unique_ptr<SceneManager> scenes_;
  // Writes pictures among other work: SDL's state for its thread goes with it.
  std::unique_ptr<Worker> background_ = std::make_unique<Worker>(forgetPictureThreadState);
  std::vector<Hook<std::function<void(const FrameEvent&)>>> frameListeners_;
  std::vector<Hook<std::function<void(double)>>> systems_;
  std::vector<Hook<std::function<void(double)>>> postSteps_;
  std::vector<std::weak_ptr<Texture>> uploadQueue_;
  double uploadAheadBudgetMs_ = kUploadAheadBudgetMs;
  ListenerId nextId_ = 1;
  Color clear_{0, 0, 0, 1};
  double timeMs_ = 0;
  std::int64_t frame_ = 0;
  FrameCost lastCost_;
  bool running_ = false;
  bool minimised_ = false;
  bool sdlVideo_ = false;
};

}  // namespace engine
