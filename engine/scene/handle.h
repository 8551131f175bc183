// Checked handles and owner keys.
//
// Ownership rule of the display list: a Group owns its children. Everyone
// else (game modules, callbacks, timers, tweens, listeners) holds a Ref<T>,
// a weak handle that resolves to nothing once the object has been removed
// (removeSelf, its group removed, its scene removed) - even if the memory is
// still held for the rest of the frame. Removed objects are freed at the
// frame's removal point, so a raw pointer taken from a Ref stays valid until
// the current callback returns; never keep one beyond that. Handles and
// owners are used on the main thread only, where display objects are made
// and freed: a handle reads its object without taking a share of it.
//
// An Owner keys timers, tweens and listeners to a lifetime: a display object
// (the scene's view for scene-wide work) or a module's engine::Lifetime
// (engine/base/lifetime.h, the same token type the HTTP client takes). When
// the owner is gone the work is dropped, never run.
#pragma once

#include <memory>
#include <utility>  // Required for: std::forward, std::move

#include "engine/base/lifetime.h"

namespace engine {

class DisplayObject;
bool isRemovedObject(const DisplayObject& object);  // display_object.cpp

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(const std::shared_ptr<T>& object) : object_(object), raw_(object.get()) {}
  template <class U>
  Ref(const Ref<U>& other) : object_(other.weak()), raw_(other.raw_) {}  // upcast

  // The object, or nullptr when it never was or has been removed. Asked
  // hundreds of times a frame: whether the object still lives is read off
  // the handle without taking a share of it (display objects live and die
  // on the main thread only).
  T* get() const {
    if (!raw_ || object_.expired() || isRemovedObject(*raw_)) return nullptr;
    return raw_;
  }
  explicit operator bool() const { return get() != nullptr; }
  // Only on a handle known to be live (check with `if (ref)` first).
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

  // Downcast; empty when the object is not a U.
  template <class U>
  Ref<U> as() const {
    return Ref<U>(std::dynamic_pointer_cast<U>(object_.lock()));
  }
  const std::weak_ptr<T>& weak() const { return object_; }
  // Same object (also after removal).
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return !object_.owner_before(o.weak()) && !o.weak().owner_before(object_);
  }
  void reset() {
    object_.reset();
    raw_ = nullptr;
  }

 private:
  template <class U>
  friend class Ref;
  friend class Owner;
  std::weak_ptr<T> object_;
  T* raw_ = nullptr;  // read only while object_ has not expired
};

// Wraps `fn` so that it runs - with `self` as its first argument, then
// whatever the call brings - only while `alive` resolves. For the deferred
// callbacks of an object whose life ends no later than `alive`'s (a scene
// and its view: the view goes before the scene object does). Calls made
// once `alive` has gone do nothing and return nothing.
template <class Self, class T, class Fn>
auto whileAlive(const Ref<T>& alive, Self* self, Fn fn) {
  return [alive, self, fn = std::move(fn)](auto&&... args) {
    if (!alive) return;
    fn(self, std::forward<decltype(args)>(args)...);
  };
}

class Owner {
 public:
  // No owner: lives until cancelled by id.
  Owner() = default;
  template <class T>
  Owner(const Ref<T>& object) : kind_(Kind::Object), object_(object.weak()), raw_(object.raw_) {}
  Owner(const LifetimeToken& token) : kind_(token.isNone() ? Kind::None : Kind::Token), token_(token) {}
  Owner(const Lifetime& lifetime) : Owner(lifetime.token()) {}

  bool alive() const {
    switch (kind_) {
      case Kind::None: return true;
      case Kind::Token: return token_.alive();
      // As Ref::get: asked of every timer, tween and listener each frame.
      case Kind::Object: return raw_ && !object_.expired() && !isRemovedObject(*raw_);
    }
    return false;
  }
  bool isNone() const { return kind_ == Kind::None; }
  bool sameAs(const Owner& o) const {
    if (kind_ != o.kind_ || kind_ == Kind::None) return false;
    if (kind_ == Kind::Token) return token_.sameAs(o.token_);
    return !object_.owner_before(o.object_) && !o.object_.owner_before(object_);
  }

 private:
  enum class Kind { None, Object, Token };
  Kind kind_ = Kind::None;
  std::weak_ptr<DisplayObject> object_;
  const DisplayObject* raw_ = nullptr;  // read only while object_ has not expired
  LifetimeToken token_;
};

}  // namespace engine
