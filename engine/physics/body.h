// Bodies of the 2D physics world: their handles and how they are described.
//
// Everything here speaks canvas units: positions in units with y growing
// downward, sizes in units, velocities in units per second, angles in degrees
// (positive turns clockwise on the screen, since y points down). The world
// converts to metres with its one pixels-per-metre scale; nothing outside
// engine/physics sees metres, except the two quantities whose unit is the
// engine's own by design: gravity (m/s^2) and impulses (kg*m/s), see world.h.
//
// Depends on nothing but the standard library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine::physics {

class BodyOwner;

struct Vec {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec&, const Vec&) = default;
};

// A checked handle to a body. It resolves to nothing once the body has been
// removed (or its world destroyed): the slot's generation moves on, so an old
// handle never reaches a newer body that reuses the slot.
struct BodyId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a body
  bool valid() const { return generation != 0; }
  friend bool operator==(const BodyId&, const BodyId&) = default;
};

enum class BodyType { Static, Kinematic, Dynamic };

// A rectangle `width` by `height` centred `offset` away from the body's
// origin, turned by `angleDeg` about its own centre.
struct BoxShape {
  float width = 0;
  float height = 0;
  Vec offset;
  float angleDeg = 0;
};

struct CircleShape {
  float radius = 0;
  Vec offset;
};

using Shape = std::variant<BoxShape, CircleShape>;

// Everything a body is made with. One fixture is made per shape; all fixtures
// of a body share its material, its sensor switch, its `collType` and owner.
struct BodyDef {
  BodyType type = BodyType::Dynamic;
  Vec position;          // units, the body's origin
  float angleDeg = 0;
  std::vector<Shape> shapes;  // at least one; a body without shapes touches nothing

  float density = 1.0f;   // kg/m^2; static bodies ignore it
  float friction = 0.2f;
  float bounce = 0.0f;    // restitution, 0 = no bounce
  bool isSensor = false;  // reports touches, stops nothing; switchable later
  bool fixedRotation = false;
  bool isBullet = false;  // continuous collision against dynamic bodies too
  float gravityScale = 1.0f;

  // What the body is, as the other side of a contact sees it ("" = untagged).
  std::string collType;
  // Who hears this body's contacts. Held weakly: an owner that is gone simply
  // hears nothing, and the body stays until it is removed.
  std::weak_ptr<BodyOwner> owner;
};

// What a body looks like after a step, for copying into display objects.
struct BodyState {
  Vec position;               // units
  float angleDeg = 0;
  Vec velocity;               // units/s
  float angularVelocityDeg = 0;  // degrees/s, positive clockwise on screen
};

}  // namespace engine::physics
