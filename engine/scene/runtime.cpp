// The frame loop and the SDL event pump.
#include "engine/scene/runtime.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/memory.h"
#include "engine/render/null_renderer.h"
#include "engine/render/sdl_renderer.h"

namespace engine {
namespace {

// Falling further behind than this skips frames instead of catching up.
constexpr double kMaxLagMs = 250;

// Drives the program frame by frame: run() pumps SDL events, waits until a frame is due and calls
// step(). SDL events become canvas-space input in handleSdlEvent() and sit in the input queue
// until the next step() delivers them. step() then moves one frame clock on and passes it to
// timers, tweens and hooks, updates the scenes, and draws. The hook lists share one id counter and
// one removal scheme: a removed hook is emptied at once and erased after its list's pass.
std::string keyName(SDL_Keycode key) {
  // SDL's own name for this key would come out as "ac back".
  if (key == SDLK_AC_BACK) return "back";
  std::string name = SDL_GetKeyName(key);
  // The unsigned char matters: tolower() is undefined for negative values, which bytes of a
  // non-ASCII key name could be.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// Hooks removed during a pass, or whose owner has gone, leave after it.
template <class Hooks>
void dropDead(Hooks& hooks) {
  std::erase_if(hooks, [](const auto& h) { return !h.fn || !h.owner.alive(); });
}

}  // namespace

Runtime::Runtime(std::unique_ptr<Renderer> renderer, const Clock& clock)
    : renderer_(std::move(renderer)), clock_(clock), stage_(std::make_shared<Stage>()) {
  // Pages freed after their upload go back to the system (memory.h).
  memory::returnLargeBlocksToTheSystem();
  stage_->name = "stage";
  // Set before anything is inserted, so the tree has its runtime from the first child on. The
  // scene layer goes in first and so lies beneath whatever is put on the stage later.
  stage_->runtime_ = this;
  sceneLayer_ = stage_->insert(std::make_unique<Group>());
  sceneLayer_->name = "scenes";
  // Made in the body, when the members that scenes reach through the runtime are constructed.
  scenes_ = std::make_unique<SceneManager>(*this, *sceneLayer_.get());
}

Runtime::~Runtime() {
  // Scenes go first, while the stage still points to this runtime and its services exist. Only
  // then is the link cut and the rest of the tree removed and freed.
  scenes_->removeAll();
  stage_->runtime_ = nullptr;
  stage_->removeAllChildren();
  stage_->releaseRemoved();
  scenes_.reset();
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Runtime> Runtime::headless(const Clock& clock, const ContentSettings& content,
                                           int pixelWidth, int pixelHeight) {
  // One missing size replaces both, so the shape stays that of the content. Fractions round up: a
  // width of 767.5 gives 768 pixels.
  if (pixelWidth <= 0 || pixelHeight <= 0) {
    pixelWidth = static_cast<int>(std::ceil(content.width));
    pixelHeight = static_cast<int>(std::ceil(content.height));
  }
  return std::make_unique<Runtime>(std::make_unique<NullRenderer>(content, pixelWidth, pixelHeight), clock);
}

std::unique_ptr<Runtime> Runtime::offscreen(const Clock& clock, const ContentSettings& content,
                                            int pixelWidth, int pixelHeight) {
  auto r = SdlRenderer::createOffscreen(content, pixelWidth, pixelHeight);
  if (!r) return nullptr;
  return std::make_unique<Runtime>(std::move(r), clock);
}

std::unique_ptr<Runtime> Runtime::windowed(const Clock& clock, const ContentSettings& content,
                                           const std::string& title, int pixelWidth, int pixelHeight) {
  // Real touch screens send finger events; no mouse events made up from them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::printParts("runtime: no video: ", SDL_GetError());
    return nullptr;
  }
  auto r = SdlRenderer::createWindow(content, title, pixelWidth, pixelHeight);
  if (!r) {
    // No Runtime exists yet whose destructor would balance the init above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto rt = std::make_unique<Runtime>(std::move(r), clock);
  // Lets pumpSdlEvents() poll, and has the destructor give the video subsystem back.
  rt->sdlVideo_ = true;
  return rt;
}

ListenerId Runtime::addFrameListener(std::function<void(const FrameEvent&)> fn, Owner owner) {
  const ListenerId id = nextId_++;
  frameListeners_.push_back({id, std::move(fn), std::move(owner)});
  return id;
}

void Runtime::removeFrameListener(ListenerId id) {
  for (auto& h : frameListeners_) {
    // Emptied rather than erased because this may be called from inside the pass, which walks by
    // index: erasing would shift the later hooks and one would be skipped. A hook emptied before
    // its turn no longer runs.
    if (h.id == id) h.fn = nullptr;  // erased after the current pass
  }
}

ListenerId Runtime::addSystem(std::function<void(double)> step, Owner owner) {
  const ListenerId id = nextId_++;
  systems_.push_back({id, std::move(step), std::move(owner)});
  return id;
}

ListenerId Runtime::addPostStep(std::function<void(double)> step, Owner owner) {
  const ListenerId id = nextId_++;
  postSteps_.push_back({id, std::move(step), std::move(owner)});
  return id;
}

void Runtime::removeSystem(ListenerId id) {
  // Systems and post-steps take ids from the same counter, so both lists can be searched without
  // removing the wrong hook.
  for (auto& h : systems_) {
    if (h.id == id) h.fn = nullptr;
  }
  for (auto& h : postSteps_) {
    if (h.id == id) h.fn = nullptr;
  }
}

void Runtime::step(double frameMs) {
  using Steady = std::chrono::steady_clock;
  const Steady::time_point begin = Steady::now();
  // A negative time counts as zero, so the frame clock never runs backwards. Input just below is
  // stamped with the clock before it advances, that is, with the last frame's time.
  frameMs = std::max(0.0, frameMs);
  // 1. input, then finished background work
  input_.deliver(*stage_, timeMs_);
  background_->pump();
  // 2. timers and tweens at the new clock
  timeMs_ += frameMs;
  ++frame_;
  // Timers and tweens get the absolute clock, while systems and post-steps get the length of the
  // frame.
  timers_.advance(timeMs_);
  tweens_.advance(timeMs_);
  // 3. frame listeners: those added during the pass start next frame
  {
    FrameEvent ev{timeMs_, frameMs, frame_};
    // The count is fixed before the pass: if the second of three listeners adds one, it lands at
    // index 3 and waits. Walking by index also survives the vector reallocating when that happens.
    const std::size_t n = frameListeners_.size();
    for (std::size_t i = 0; i < n && i < frameListeners_.size(); ++i) {
      auto hook = frameListeners_[i];  // copy: the listener may remove itself
      if (hook.fn && hook.owner.alive()) hook.fn(ev);
    }
    dropDead(frameListeners_);
  }
  // 4. systems (physics)
  {
    // Same scheme as for the listeners: fixed count, a copy of each hook, dead ones dropped at the
    // end.
    const std::size_t n = systems_.size();
    for (std::size_t i = 0; i < n && i < systems_.size(); ++i) {
      auto hook = systems_[i];
      if (hook.fn && hook.owner.alive()) hook.fn(frameMs);
    }
    dropDead(systems_);
  }
  // 5. scene requests and effects, then removed objects are freed
  scenes_->update(frameMs);
  stage_->releaseRemoved();
  // 6. post-step hooks
  {
    const std::size_t n = postSteps_.size();
    for (std::size_t i = 0; i < n && i < postSteps_.size(); ++i) {
      auto hook = postSteps_[i];
      if (hook.fn && hook.owner.alive()) hook.fn(frameMs);
    }
    dropDead(postSteps_);
  }
  // 7. render
  const Steady::time_point updated = Steady::now();
  // Drawing comes before the uploads, so textures made ahead do not delay this frame's picture.
  // The budget is counted from `begin`, so the update and the drawing use it up too.
  drawFrame();
  uploadQueued(begin);
  const Steady::time_point drawn = Steady::now();
  lastCost_.updateMs = std::chrono::duration<double, std::milli>(updated - begin).count();
  lastCost_.drawMs = std::chrono::duration<double, std::milli>(drawn - updated).count();
}

void Runtime::uploadAhead(const std::vector<std::shared_ptr<Texture>>& textures) {
  for (const std::shared_ptr<Texture>& texture : textures) {
    if (!texture) continue;
    // Decoding is asked for even when the renderer keeps no copies; only the queueing depends on
    // that.
    texture->want();
    if (renderer_->holdsCopies()) uploadQueue_.push_back(texture);
  }
}

void Runtime::uploadQueued(std::chrono::steady_clock::time_point frameBegin) {
  using Steady = std::chrono::steady_clock;
  auto spent = [frameBegin] { return std::chrono::duration<double, std::milli>(Steady::now() - frameBegin).count(); };
  bool madeOne = false;
  for (auto it = uploadQueue_.begin(); it != uploadQueue_.end();) {
    // Holds the texture for this round, so it cannot vanish between the check and the upload.
    std::shared_ptr<Texture> texture = it->lock();
    if (!texture) {
      it = uploadQueue_.erase(it);
      continue;
    }
    if (!texture->decoded()) {
      ++it;  // its pixels are not there yet: the next one may be
      continue;
    }
    // The budget is not checked until one has been made. With 16 ms, a frame already at 20 makes
    // one and stops; a frame at 10 with uploads of 4 ms makes two, ending at 18. What remains
    // keeps its order for the next frame.
    if (madeOne && spent() >= uploadAheadBudgetMs_) return;
    renderer_->uploadAhead(texture);
    madeOne = true;
    it = uploadQueue_.erase(it);
  }
}

void Runtime::drawFrame() {
  renderer_->beginFrame(clear_);
  // The stage starts from the identity transform and full opacity.
  stage_->draw(*renderer_, Affine{}, 1.0f);
  renderer_->endFrame();
}

void Runtime::run() {
  running_ = true;
  // `next` is the time at which the coming frame is due.
  double next = clock_.nowMs();
  while (running_) {
    pumpSdlEvents();
    // A quit event leaves here without another step; quit() called from within a step takes effect
    // once that step is done.
    if (!running_) break;
    const double now = clock_.nowMs();
    if (now + 0.5 < next) {
      // Wakes slightly early and never sleeps less than 1 ms: 10 ms ahead of time gives a delay of
      // 9. The loop then pumps events again, so input arriving during the wait is queued before
      // the frame.
      SDL_Delay(static_cast<Uint32>(std::max(1.0, next - now - 0.5)));
      continue;
    }
    const double frame = frameMs();
    step(frame);
    // Advancing from the due time, not from `now`, keeps small delays from adding up. Being up to
    // 250 ms late is made good by running frames without a wait; beyond that the backlog is
    // dropped. With `now` at 1000 and `next` at 733, the lag of 267 sets `next` to 1000.
    next += frame;
    if (now - next > kMaxLagMs) next = now;  // fell behind: skip ahead
  }
}

bool Runtime::savePicture(const Ref<DisplayObject>& object, const std::string& path) {
  DisplayObject* o = object.get();
  if (!o) {
    log::printParts("runtime: no object to save as ", path);
    return false;
  }
  // Drawn within the bounds of the visible canvas.
  return saveObjectPicture(*renderer_, *o, renderer_->metrics().visibleCanvas(), path);
}

bool Runtime::savePictureInBackground(const Ref<DisplayObject>& object, const std::string& path,
                                      std::function<void(bool)> done, Owner owner) {
  DisplayObject* o = object.get();
  if (!o) {
    log::printParts("runtime: no object to save as ", path);
    return false;
  }
  // Shared, so the buffer outlives this call and stays until the worker has written it.
  auto pixels = std::make_shared<PixelBuffer>();
  // A failed capture posts nothing, so `done` is not called and the result is the caller's only
  // notice.
  if (!captureObjectPicture(*renderer_, *o, renderer_->metrics().visibleCanvas(), path, *pixels)) return false;
  // The worker gets the pixels and the path by value; the completion checks
  // the owner itself (an Owner may be a display object, which the worker
  // does not know).
  background_->post([pixels, path] { return writePixels(*pixels, path); },
                    [path, done = std::move(done), owner](std::string error) {
                      // An empty string means the write succeeded. A failure is logged even when
                      // the owner is gone; only `done` depends on the owner.
                      if (!error.empty()) log::printParts("runtime: ", error);
                      if (done && owner.alive()) done(error.empty());
                    });
  // True means the picture was captured and its writing queued, not that the file exists.
  return true;
}

void Runtime::pumpSdlEvents() {
  // Runtimes not made by windowed() leave the SDL event queue alone.
  if (!sdlVideo_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleSdlEvent(e);
}

void Runtime::handleSdlEvent(const SDL_Event& e) {
  const DisplayMetrics m = renderer_->metrics();
  // Mouse positions come in window points; the metrics are in drawable
  // pixels (they differ on high-DPI screens).
  float pointScale = 1;
  if (auto* sdl = dynamic_cast<SdlRenderer*>(renderer_.get()); sdl && sdl->window()) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl->window(), &ww, &wh);
    // A window 375 points wide on 750 pixels gives 2, so a click at x 100 lands on pixel 200. The
    // width's ratio serves both axes, and a window reporting no width keeps the scale at 1.
    if (ww > 0) pointScale = static_cast<float>(m.pixelWidth) / static_cast<float>(ww);
  }
  auto toCanvas = [&](float px, float py) { return m.deviceToCanvas({px * pointScale, py * pointScale}); };
  switch (e.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events that SDL makes up from fingers are left out, or one touch would arrive twice
      // under two ids.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        const Vec2 p = toCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        // A press in the bars beside the band touches nothing: what is not
        // shown cannot be pressed. A touch that began inside goes on there.
        if (e.type == SDL_MOUSEBUTTONDOWN && !m.band.contains(p)) break;
        input_.injectTouch(e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended, p.x,
                           p.y, kMouseTouchId);
      }
      break;
    case SDL_MOUSEMOTION:
      // Movement counts only with the left button held. After a press in the bars these moves are
      // still queued, but Input drops them because it has no touch for that id.
      if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
        const Vec2 p = toCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        input_.injectTouch(TouchPhase::Moved, p.x, p.y, kMouseTouchId);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Finger positions are 0..1 of the window.
      const Vec2 p = m.deviceToCanvas({e.tfinger.x * m.pixelWidth, e.tfinger.y * m.pixelHeight});
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      if (phase == TouchPhase::Began && !m.band.contains(p)) break;
      // Finger ids start at 1 so they never meet the mouse's 0.
      input_.injectTouch(phase, p.x, p.y, static_cast<TouchId>(e.tfinger.fingerId) + 1);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) break;
      input_.injectKey(keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          // The flag pairs the two events: one suspend per minimising, however often it is
          // reported.
          if (!minimised_) {
            minimised_ = true;
            // Queued ahead of the suspend event, so handlers see their touches cancelled before
            // listeners hear of the suspension.
            input_.cancelAllTouches();
            input_.injectSystemEvent("applicationSuspend");
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_SHOWN:
          // Several of these events can follow one restore, and focus also comes back without any
          // minimising. Only the first one after a suspend sends the resume.
          if (minimised_) {
            minimised_ = false;
            input_.injectSystemEvent("applicationResume");
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace engine
