// Contact events and the interface of whoever owns a body.
//
// Every contact between two bodies is reported to both bodies' owners, each
// time with "self" being the owner's own body and "other" the body touched.
//
//   began / ended  (onCollision)     once when two bodies start touching and
//                                    once when they stop (sensors included);
//                                    several fixtures of one pair count as one
//                                    touch.
//   pre-collision  (onPreCollision)  once per step while two solid bodies
//                                    touch, before the step resolves the
//                                    contact; either owner may switch the
//                                    contact off for this step.
//   post-collision (onPostCollision) once per step while a solid, switched-on
//                                    contact lasts, after the step resolved it.
// "Once per step" holds per body pair, however many fixtures touch.
//
// Delivery: "began" and pre-collision arrive inside the step, as the contact
// is found; post-collision and "ended" are gathered and delivered right after
// the step, so positions read then are the step's final ones. Every delivery
// counts as "inside a callback": bodies created, moved, switched or removed
// from one are changed only once the step's deliveries are over (world.h).
// An event is delivered only while both bodies are alive: a body removed from
// a callback hears nothing more, and its partners hear nothing of it either
// (no "ended" for a touch whose other body was removed).
//
// Events refer to the world and to names only for the length of the call;
// keep `other` (a checked handle) or `otherOwner` (a weak one), never the
// event itself.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/physics/body.h"

namespace engine::physics {

class World;

enum class CollisionPhase { Began, Ended };

// "began" or "ended".
const char* phaseName(CollisionPhase phase);

struct ContactEvent {
  World& world;
  BodyId self;
  BodyId other;
  std::string otherCollType;
  std::weak_ptr<BodyOwner> otherOwner;
};

struct Collision : ContactEvent {
  CollisionPhase phase;
};

using PostCollision = ContactEvent;

// The contact may be switched off for the current step only; it is offered
// again on the next step while the bodies still touch. Both owners hear every
// pre-collision, also when the first one has already switched it off.
class PreCollision : public ContactEvent {
 public:
  PreCollision(ContactEvent base, bool& enabled) : ContactEvent(std::move(base)), enabled_(enabled) {}
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }

 private:
  bool& enabled_;
};

// Implemented by whatever holds a body (a display object, a game object).
// All calls come on the engine's one thread, from World::step.
class BodyOwner {
 public:
  virtual ~BodyOwner() = default;
  virtual void onCollision(const Collision& event) {}
  virtual void onPreCollision(PreCollision& event) {}
  virtual void onPostCollision(const PostCollision& event) {}
};

}  // namespace engine::physics
