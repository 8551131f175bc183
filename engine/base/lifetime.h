// Lifetime tokens: the one way deferred work learns that whoever asked for it
// is gone.
//
// A `Lifetime` is held by the owner of some work (a module, a screen, a
// controller's run). Deferred work - timers, tweens, listeners, network
// replies, background results - carries a `LifetimeToken` taken from it, a
// weak view that expires when the Lifetime is destroyed or `reset()`. Work
// whose token has expired is dropped, never run, so a callback tied to a
// token may capture its owner's `this`.
//
// A default-made token is bound to nothing and never expires: the work lives
// until it is cancelled by other means.
//
// Checking a token is cheap (a weak_ptr test). Lifetimes are made, reset and
// destroyed on the main thread; a token may be copied to and tested on any
// thread, but "alive" seen off the main thread may be stale by the time it is
// acted on, so only the main thread acts on it.
#pragma once

#include <memory>

namespace engine {

class LifetimeToken {
 public:
  // Bound to nothing: alive until cancelled by other means.
  LifetimeToken() = default;

  // True while the Lifetime it was taken from lives (always for a token bound
  // to nothing).
  bool alive() const { return !bound_ || !watch_.expired(); }
  bool expired() const { return !alive(); }
  bool isNone() const { return !bound_; }
  // Taken from the same Lifetime (and the same round of it); tokens bound to
  // nothing are never the same as anything.
  bool sameAs(const LifetimeToken& other) const {
    return bound_ && other.bound_ && !watch_.owner_before(other.watch_) &&
           !other.watch_.owner_before(watch_);
  }

 private:
  friend class Lifetime;
  explicit LifetimeToken(std::weak_ptr<const void> watch) : watch_(std::move(watch)), bound_(true) {}
  std::weak_ptr<const void> watch_;
  bool bound_ = false;
};

class Lifetime {
 public:
  Lifetime() : alive_(std::make_shared<const char>(0)) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  // Moving hands the tokens taken so far to the new place; a lifetime moved
  // over ends the tokens of the one it replaces. A moved-from lifetime hands
  // out tokens that are gone until it is reset().
  Lifetime(Lifetime&&) noexcept = default;
  Lifetime& operator=(Lifetime&&) noexcept = default;
  // Ends everything keyed to this lifetime.
  ~Lifetime() = default;

  LifetimeToken token() const { return LifetimeToken(alive_); }
  // Ends everything keyed to the tokens taken so far; tokens taken from now
  // on belong to a new round and live again.
  void reset() { alive_ = std::make_shared<const char>(0); }

 private:
  std::shared_ptr<const void> alive_;
};

}  // namespace engine
