// Named scenes, scene changes with an optional fade, overlays and the
// shared-object registry.
//
// A scene is a class derived from Scene, registered by name with a factory
// ("scenes.scene1_main"). A new Scene object is made the first time the scene
// is entered after it was removed (or never made), so its state is fresh;
// a scene that is only hidden keeps its object and view until it is removed
// (removeHidden, removeScene).
//
// All requests (gotoScene, showOverlay, hideOverlay, removeHidden,
// removeScene) are queued and carried out at the frame's scene-change point,
// in the order asked; a request made while a transition runs waits for it.
//
// Phase order of gotoScene(B) while A is current:
//   1. an overlay still shown over A: hide "will", hide "did", destroy, its
//      view removed (no effect)
//   2. A.hide("will")
//   3. B made if needed: new object, view created, B.create(params)
//   4. B.show("will", params)
//   5. effect "fade": A's view fades 1 -> 0 in time/2, then B's 0 -> 1 in
//      time/2 (frame time); no effect: nothing waits
//   6. A.hide("did"); A's view is hidden (kept)
//   7. B.show("did", params)
// Touches are blocked from 2 to 7 while a fade runs. Going to the scene that
// is already current is ignored (logged).
//
// Overlays: showOverlay(name) over the current scene: (an overlay already
// shown is first hidden and removed) new object, create, show "will", effect
// (alpha 0 -> 1 in time), show "did". hideOverlay: hide "will", effect (1 -> 0
// in time), hide "did", destroy, view removed. An overlay's view sits right
// above its parent scene's view. Removing a scene removes its overlay first.
//
// Removal: destroy() is called, then the view is removed with everything in
// it (which cancels timers, tweens and listeners keyed to it or its
// contents), then the Scene object is deleted.
//
// Main thread only.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace engine {

class Runtime;
class SceneManager;

enum class ScenePhase { Will, Did };
inline const char* scenePhaseName(ScenePhase p) { return p == ScenePhase::Will ? "will" : "did"; }

// Whatever record a scene is entered with: the scene reads its own type
// back with `as<T>()` (nullptr when absent or another type).
class SceneParams {
 public:
  SceneParams() = default;
  template <class T>
    requires(!std::is_same_v<std::decay_t<T>, SceneParams>)
  SceneParams(T value) : value_(std::move(value)) {}
  template <class T>
  const T* as() const {
    return std::any_cast<T>(&value_);
  }
  bool empty() const { return !value_.has_value(); }

 private:
  std::any value_;
};

class Scene {
 public:
  virtual ~Scene() = default;
  virtual void create(const SceneParams& params) {}
  virtual void show(ScenePhase phase, const SceneParams& params) {}
  virtual void hide(ScenePhase phase) {}
  virtual void destroy() {}

  // The scene's view: everything the scene shows goes in here. The manager
  // owns it and removes it with the scene; never remove it yourself.
  Group& view() const { return *view_.get(); }
  const Ref<Group>& viewRef() const { return view_; }
  // Owner key for the scene's timers, tweens and listeners.
  Owner owner() const { return Owner(view_); }
  const std::string& sceneName() const { return name_; }
  Runtime& runtime() const { return *runtime_; }
  SceneManager& composer() const;
  // For an overlay, the scene it was shown over (alive as long as the
  // overlay is: an overlay is removed with its parent).
  Scene* parentScene() const { return parent_; }

 private:
  friend class SceneManager;
  Ref<Group> view_;
  std::string name_;
  Runtime* runtime_ = nullptr;
  Scene* parent_ = nullptr;
};

using SceneFactory = std::function<std::unique_ptr<Scene>()>;

struct SceneOptions {
  std::string effect;  // "fade" or "" (none)
  double time = 500;   // ms, used only with an effect
  SceneParams params;
  bool isModal = false;  // overlays: touches never reach the scene below
};

// Objects shared by every screen, by key (a text table under "texts", say).
// get<T> gives nullptr when nothing is stored under the key or it holds
// another type.
class SharedObjects {
 public:
  template <class T>
  void set(const std::string& key, std::shared_ptr<T> object) {
    items_.insert_or_assign(key, Item{std::type_index(typeid(T)), std::move(object)});
  }
  template <class T>
  std::shared_ptr<T> get(const std::string& key) const {
    auto it = items_.find(key);
    if (it == items_.end() || it->second.type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(it->second.object);
  }
  bool has(const std::string& key) const { return items_.count(key) != 0; }
  void erase(const std::string& key) { items_.erase(key); }

 private:
  struct Item {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  std::map<std::string, Item> items_;
};

class SceneManager {
 public:
  SceneManager(Runtime& runtime, Group& sceneLayer);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void registerScene(const std::string& name, SceneFactory factory);
  bool isRegistered(const std::string& name) const;

  void gotoScene(const std::string& name, SceneOptions options = {});
  void showOverlay(const std::string& name, SceneOptions options = {});
  void hideOverlay(const std::string& effect = "", double time = 500);
  void removeHidden();
  void removeScene(const std::string& name);

  // "current", "previous" or "overlay"; empty when there is none.
  std::string getSceneName(const std::string& which) const;
  // The live scene object of that name (current, hidden or overlay).
  Scene* getScene(const std::string& name) const;
  bool isTransitioning() const;

  SharedObjects& shared() { return shared_; }

  // Called with the incoming scene's name as each scene change begins,
  // before the current scene hears of it (step 1 above): the program's one
  // place for work that belongs between two screens. One listener; an empty
  // function removes it.
  using ChangeListener = std::function<void(const std::string& incoming)>;
  void setChangeListener(ChangeListener listener) { changeListener_ = std::move(listener); }

  // The runtime's side: carries out queued requests and advances effects.
  void update(double frameMs);
  // Removes every scene and overlay (runtime shutdown).
  void removeAll();

 private:
  struct Live;
  struct Request;
  struct Transition;
  void apply(Request& request);
  void startGoto(Request& request);
  void startOverlay(Request& request);
  void startHideOverlay(Request& request);
  void advanceTransition(double frameMs);
  void finishTransition();
  void destroyLive(const std::string& name);
  void destroyOverlayNow();
  Live* find(const std::string& name) const;
  Live* make(const std::string& name, bool overlay, Scene* parent, const SceneParams& params);

  Runtime& runtime_;
  Group& layer_;
  std::map<std::string, SceneFactory> factories_;
  std::vector<std::unique_ptr<Live>> live_;
  std::vector<std::unique_ptr<Request>> queue_;
  std::unique_ptr<Transition> transition_;
  std::string current_, previous_, overlay_;
  SharedObjects shared_;
  ChangeListener changeListener_;
  bool applying_ = false;
};

}  // namespace engine
