// Scene changes, overlays and their effects; see scene_manager.h for the
// phase order.
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/runtime.h"

namespace engine {
namespace {
// A modal overlay's touch blocker: far larger than any visible band.
constexpr float kBlockerSize = 40000;
}  // namespace

// Keeps the live scenes and at most one overlay in live_, and changes them only when queued
// requests are applied. The public calls append to queue_; update() first advances a running
// transition, then applies requests until one starts a fade or the queue is empty. Each start
// function sends the "will" phase and stores a Transition, and finishTransition() sends "did",
// either at once or when the fade's time is up. Scene callbacks run inside update(), so what they
// request joins the same queue.
SceneManager& Scene::composer() const { return runtime_->scenes(); }

// One scene object that currently exists, showing or hidden. Held by pointer in live_, so a Live*
// stays valid while other entries are added or erased.
struct SceneManager::Live {
  std::string name;
  std::unique_ptr<Scene> scene;
  bool overlay = false;
  // Set once create() has been called, so a hidden scene that is entered again gets only show().
  bool created = false;
};

// name stays empty for HideOverlay and RemoveHidden, which need no target.
struct SceneManager::Request {
  enum class Kind { Goto, ShowOverlay, HideOverlay, RemoveHidden, RemoveScene } kind;
  std::string name;
  SceneOptions options;
};

// The effect in progress. ShowOverlay fills only to and HideOverlay only from; params are kept
// because show "did" needs them after the request is gone.
struct SceneManager::Transition {
  enum class Kind { Goto, ShowOverlay, HideOverlay } kind;
  std::string from, to;  // Goto: outgoing and incoming scene names
  double time = 0;
  double elapsed = 0;
  SceneParams params;
};

SceneManager::SceneManager(Runtime& runtime, Group& sceneLayer) : runtime_(runtime), layer_(sceneLayer) {}

// Defined here because the unique_ptr members need the complete Live, Request and Transition
// types. It sends no scene callbacks; removeAll() does that.
SceneManager::~SceneManager() = default;

// Registering a name again replaces its factory; a scene already live under that name keeps its
// object.
void SceneManager::registerScene(const std::string& name, SceneFactory factory) {
  factories_[name] = std::move(factory);
}

bool SceneManager::isRegistered(const std::string& name) const { return factories_.count(name) != 0; }

// The name is checked when the request is applied, not here, so an unknown name is logged later
// and the caller gets no result.
void SceneManager::gotoScene(const std::string& name, SceneOptions options) {
  queue_.push_back(std::make_unique<Request>(Request{Request::Kind::Goto, name, std::move(options)}));
}

void SceneManager::showOverlay(const std::string& name, SceneOptions options) {
  queue_.push_back(std::make_unique<Request>(Request{Request::Kind::ShowOverlay, name, std::move(options)}));
}

void SceneManager::hideOverlay(const std::string& effect, double time) {
  SceneOptions o;
  o.effect = effect;
  o.time = time;
  queue_.push_back(std::make_unique<Request>(Request{Request::Kind::HideOverlay, {}, std::move(o)}));
}

void SceneManager::removeHidden() {
  queue_.push_back(std::make_unique<Request>(Request{Request::Kind::RemoveHidden, {}, {}}));
}

void SceneManager::removeScene(const std::string& name) {
  queue_.push_back(std::make_unique<Request>(Request{Request::Kind::RemoveScene, name, {}}));
}

// "previous" may name a scene that has since been removed, in which case getScene() gives nullptr
// for it.
std::string SceneManager::getSceneName(const std::string& which) const {
  if (which == "current") return current_;
  if (which == "previous") return previous_;
  if (which == "overlay") return overlay_;
  return {};
}

// Searches scenes and overlays alike; if both use the name, the one made first is returned.
Scene* SceneManager::getScene(const std::string& name) const {
  for (const auto& l : live_) {
    if (l->name == name) return l->scene.get();
  }
  return nullptr;
}

bool SceneManager::isTransitioning() const { return transition_ != nullptr; }

// Skips overlays, so an overlay sharing a scene's name is never taken for that scene.
SceneManager::Live* SceneManager::find(const std::string& name) const {
  for (const auto& l : live_) {
    if (!l->overlay && l->name == name) return l.get();
  }
  return nullptr;
}

// Builds the object and its empty view but does not call create(); the caller does, after setting
// the view's alpha. Returns nullptr for an unregistered name or a factory that returns null.
SceneManager::Live* SceneManager::make(const std::string& name, bool overlay, Scene* parent,
                                       const SceneParams& params) {
  auto it = factories_.find(name);
  if (it == factories_.end()) return nullptr;
  std::unique_ptr<Scene> scene = it->second();
  if (!scene) {
    log::printParts("scene: factory of ", name, " made nothing");
    return nullptr;
  }
  // A scene's view goes on top of the layer. An overlay goes directly after its parent: with the
  // parent at index 1, it is inserted at 2.
  int index = layer_.numChildren();
  if (overlay && parent && parent->view_) index = layer_.indexOf(parent->view()) + 1;
  scene->view_ = layer_.insert(index, std::make_unique<Group>());
  scene->view_->name = name;
  scene->name_ = name;
  scene->runtime_ = &runtime_;
  scene->parent_ = overlay ? parent : nullptr;
  auto live = std::make_unique<Live>();
  live->name = name;
  live->scene = std::move(scene);
  live->overlay = overlay;
  live_.push_back(std::move(live));
  (void)params;
  return live_.back().get();
}

void SceneManager::update(double frameMs) {
  if (applying_) return;  // never re-entered from a scene callback
  applying_ = true;
  // Advancing comes before the queue, so a fade started below gets its first step in the next
  // update, and requests waiting for a fade that ends now run in this same frame.
  if (transition_) advanceTransition(frameMs);
  while (!transition_ && !queue_.empty()) {
    // Taken off the queue before it runs, since callbacks may append to queue_ meanwhile.
    std::unique_ptr<Request> r = std::move(queue_.front());
    queue_.erase(queue_.begin());
    apply(*r);
  }
  // Set after the loop so that input matches the state this frame ends in: blocked from the frame
  // a fade starts, free again in the frame it ends. Overlay fades block too.
  runtime_.input().setBlocked(transition_ != nullptr);
  applying_ = false;
}

void SceneManager::apply(Request& r) {
  switch (r.kind) {
    case Request::Kind::Goto: startGoto(r); break;
    case Request::Kind::ShowOverlay: startOverlay(r); break;
    case Request::Kind::HideOverlay: startHideOverlay(r); break;
    case Request::Kind::RemoveHidden: {
      // Names are copied first because destroyLive() erases from live_, which would break a loop
      // over it.
      std::vector<std::string> names;
      for (const auto& l : live_) {
        if (!l->overlay && l->name != current_) names.push_back(l->name);
      }
      for (const auto& n : names) destroyLive(n);
      break;
    }
    case Request::Kind::RemoveScene:
      if (r.name == current_) {
        log::printParts("scene: ", r.name, " is showing and is not removed");
      } else {
        // An unknown name or an overlay's name matches nothing in destroyLive() and is ignored.
        destroyLive(r.name);
      }
      break;
  }
}

void SceneManager::startGoto(Request& r) {
  if (r.name == current_) {
    log::printParts("scene: already showing ", r.name);
    return;
  }
  if (!isRegistered(r.name)) {
    log::printParts("scene: no scene named ", r.name);
    return;
  }
  // current_ still names the outgoing scene here, and any overlay is still up.
  if (changeListener_) changeListener_(r.name);
  destroyOverlayNow();
  // Null on the first change, when no scene is current; the later steps then skip the outgoing
  // side.
  Live* outgoing = find(current_);
  if (outgoing) outgoing->scene->hide(ScenePhase::Will);

  Live* incoming = find(r.name);
  if (!incoming) incoming = make(r.name, false, nullptr, r.options.params);
  if (!incoming) return;
  // Updated before create() and show(), so the incoming scene already finds itself as "current" in
  // those callbacks.
  previous_ = current_;
  current_ = r.name;
  Scene& in = *incoming->scene;
  if (in.view_) {
    // A reused view still has its old place in the layer and was made invisible when it was last
    // left.
    in.view_->toFront();
    in.view_->isVisible = true;
  }
  // Any other effect name, or a time of 0 or less, gives an immediate change.
  const bool fade = r.options.effect == "fade" && r.options.time > 0;
  if (in.view_) in.view_->alpha = fade ? 0.0f : 1.0f;
  if (!incoming->created) {
    incoming->created = true;
    in.create(r.options.params);
  }
  in.show(ScenePhase::Will, r.options.params);

  transition_ = std::make_unique<Transition>();
  transition_->kind = Transition::Kind::Goto;
  transition_->from = outgoing ? outgoing->name : std::string();
  transition_->to = r.name;
  transition_->time = fade ? r.options.time : 0;
  transition_->params = r.options.params;
  // Completes within this call, leaving transition_ null, so update() can go on to the next
  // request in the same frame.
  if (!fade) finishTransition();
}

void SceneManager::startOverlay(Request& r) {
  Live* parent = find(current_);
  if (!parent) {
    log::printParts("scene: no scene to show ", r.name, " over");
    return;
  }
  if (!isRegistered(r.name)) {
    log::printParts("scene: no scene named ", r.name);
    return;
  }
  // Keeps the limit of one overlay. Showing the same name again therefore also gives a new object.
  destroyOverlayNow();
  Live* live = make(r.name, true, parent->scene.get(), r.options.params);
  if (!live) return;
  overlay_ = r.name;
  Scene& s = *live->scene;
  const bool fade = r.options.effect == "fade" && r.options.time > 0;
  if (s.view_) s.view_->alpha = fade ? 0.0f : 1.0f;
  if (r.options.isModal && s.view_) {
    // Not drawn, yet still hit-tested, and its handlers report every touch and tap as handled. It
    // is added before create(), ahead of the scene's own objects.
    auto blocker = s.view_->emplace<Rect>(kBlockerSize, kBlockerSize);
    blocker->isVisible = false;
    blocker->isHitTestable = true;
    blocker->onTouch = [](const TouchEvent&) { return true; };
    blocker->onTap = [](const TapEvent&) { return true; };
  }
  live->created = true;
  s.create(r.options.params);
  s.show(ScenePhase::Will, r.options.params);
  transition_ = std::make_unique<Transition>();
  transition_->kind = Transition::Kind::ShowOverlay;
  transition_->to = r.name;
  transition_->time = fade ? r.options.time : 0;
  transition_->params = r.options.params;
  if (!fade) finishTransition();
}

void SceneManager::startHideOverlay(Request& r) {
  Live* live = nullptr;
  for (auto& l : live_) {
    if (l->overlay) live = l.get();
  }
  // With no overlay up the request is dropped without a log line.
  if (!live) return;
  // The overlay stays in live_ during the fade, so getScene() still finds it until
  // finishTransition().
  live->scene->hide(ScenePhase::Will);
  const bool fade = r.options.effect == "fade" && r.options.time > 0;
  transition_ = std::make_unique<Transition>();
  transition_->kind = Transition::Kind::HideOverlay;
  transition_->from = live->name;
  transition_->time = fade ? r.options.time : 0;
  if (!fade) finishTransition();
}

void SceneManager::advanceTransition(double frameMs) {
  Transition& t = *transition_;
  t.elapsed += frameMs;
  const double k = t.time > 0 ? std::min(1.0, t.elapsed / t.time) : 1.0;
  // Matches the overlay flag as well as the name, since both kinds may share one. An empty from
  // gives nullptr.
  auto viewOf = [this](const std::string& name, bool overlay) -> Group* {
    for (auto& l : live_) {
      if (l->overlay == overlay && l->name == name) return l->scene->view_.get();
    }
    return nullptr;
  };
  switch (t.kind) {
    case Transition::Kind::Goto: {
      Group* from = viewOf(t.from, false);
      Group* to = viewOf(t.to, false);
      // With a time of 500, 125 ms gives k = 0.25 and the outgoing alpha 0.5; 375 ms gives k =
      // 0.75 and the incoming alpha 0.5. With no outgoing scene the first half still passes with
      // nothing fading.
      if (k < 0.5) {
        if (from) from->alpha = static_cast<float>(1 - k * 2);
        if (to) to->alpha = 0;
      } else {
        if (from) from->alpha = 0;
        if (to) to->alpha = static_cast<float>((k - 0.5) * 2);
      }
      break;
    }
    case Transition::Kind::ShowOverlay:
      if (Group* v = viewOf(t.to, true)) v->alpha = static_cast<float>(k);
      break;
    case Transition::Kind::HideOverlay:
      if (Group* v = viewOf(t.from, true)) v->alpha = static_cast<float>(1 - k);
      break;
  }
  // The tolerance lets frame times whose sum falls just short of the total still end the fade.
  // finishTransition() frees the object t refers to, so t must not be used afterwards.
  if (t.elapsed + 1e-6 >= t.time) finishTransition();
}

void SceneManager::finishTransition() {
  // Moved out first so that isTransitioning() is already false in the "did" callbacks, while names
  // and params stay alive until the return.
  std::unique_ptr<Transition> t = std::move(transition_);
  switch (t->kind) {
    case Transition::Kind::Goto: {
      if (Live* out = find(t->from)) {
        out->scene->hide(ScenePhase::Did);
        if (out->scene->view_) {
          out->scene->view_->isVisible = false;
          // A hidden view rests at full alpha; isVisible alone hides it.
          out->scene->view_->alpha = 1;
        }
      }
      if (Live* in = find(t->to)) {
        if (in->scene->view_) in->scene->view_->alpha = 1;
        in->scene->show(ScenePhase::Did, t->params);
      }
      break;
    }
    case Transition::Kind::ShowOverlay:
      for (auto& l : live_) {
        if (l->overlay && l->name == t->to) {
          if (l->scene->view_) l->scene->view_->alpha = 1;
          l->scene->show(ScenePhase::Did, t->params);
          break;
        }
      }
      break;
    case Transition::Kind::HideOverlay:
      for (auto it = live_.begin(); it != live_.end(); ++it) {
        if ((*it)->overlay) {
          // Out of live_ and overlay_ before the callbacks, which therefore no longer find the
          // overlay by name. Its view is still in place during destroy() and is removed after it.
          // The erase invalidates the iterator, hence the break.
          std::unique_ptr<Live> live = std::move(*it);
          live_.erase(it);
          overlay_.clear();
          live->scene->hide(ScenePhase::Did);
          live->scene->destroy();
          if (live->scene->view_) live->scene->view_->removeSelf();
          break;
        }
      }
      break;
  }
}

// Runs both hide phases back to back without an effect; does nothing when no overlay is up.
void SceneManager::destroyOverlayNow() {
  for (auto it = live_.begin(); it != live_.end(); ++it) {
    if (!(*it)->overlay) continue;
    std::unique_ptr<Live> live = std::move(*it);
    live_.erase(it);
    overlay_.clear();
    live->scene->hide(ScenePhase::Will);
    live->scene->hide(ScenePhase::Did);
    live->scene->destroy();
    if (live->scene->view_) live->scene->view_->removeSelf();
    return;
  }
}

void SceneManager::destroyLive(const std::string& name) {
  for (auto it = live_.begin(); it != live_.end(); ++it) {
    if ((*it)->overlay || (*it)->name != name) continue;
    Scene* scene = (*it)->scene.get();
    // The overlay holds a raw pointer to its parent, so it has to go first. The break is needed
    // because the call erases from the vector being looped over.
    for (const auto& l : live_) {
      if (l->overlay && l->scene->parent_ == scene) {
        destroyOverlayNow();
        break;
      }
    }
    // destroyOverlayNow may have moved the vector: look the scene up again.
    auto again = std::find_if(live_.begin(), live_.end(),
                              [scene](const auto& l) { return l->scene.get() == scene; });
    std::unique_ptr<Live> live = std::move(*again);
    live_.erase(again);
    live->scene->destroy();
    if (live->scene->view_) live->scene->view_->removeSelf();
    // name may refer to the string inside this Live, as it does from removeAll(), so live must
    // still exist here.
    if (current_ == name) current_.clear();
    return;
  }
}

// Pending requests and a running effect are dropped without their remaining phases. The overlay
// must go before the loop, because destroyLive() skips overlays and the loop would never empty
// live_.
void SceneManager::removeAll() {
  queue_.clear();
  transition_.reset();
  destroyOverlayNow();
  while (!live_.empty()) destroyLive(live_.back()->name);
}

}  // namespace engine
