// Small value types shared by the renderer and the display list: points,
// axis-aligned rectangles, colours and 2D affine transforms.
//
// Units: whatever space the caller works in; the renderer takes canvas
// (logical) units, y growing downward. Angles are degrees,
// clockwise on screen (y down), as the game's rotation property is.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;
};

struct RectF {
  float x = 0;  // left
  float y = 0;  // top
  float w = 0;
  float h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
  RectF intersect(const RectF& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
    return RectF{l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
  }
};

// Colour with components 0..1 (alpha included).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static Color rgb255(int r, int g, int b, int a = 255) {
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  bool operator==(const Color&) const = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine translate(float x, float y) { return Affine{1, 0, 0, 1, x, y}; }
  static Affine scale(float sx, float sy) { return Affine{sx, 0, 0, sy, 0, 0}; }
  static Affine rotate(float degrees) {
    const float r = degrees * 3.14159265358979323846f / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    return Affine{cs, sn, -sn, cs, 0, 0};
  }
  // (*this) * o : apply o first, then this.
  Affine operator*(const Affine& o) const {
    return Affine{a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                  b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 apply(Vec2 p) const { return Vec2{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  float determinant() const { return a * d - b * c; }
  // The identity when the transform is singular (zero scale): callers that
  // map points back treat such an object as unhittable anyway.
  Affine inverse() const {
    const float det = determinant();
    if (std::fabs(det) < 1e-12f) return Affine{};
    const float id = 1.0f / det;
    return Affine{d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
  }
};

// Four corners in drawing order: top-left, top-right, bottom-right,
// bottom-left of the source, wherever the transform put them.
struct Quad {
  Vec2 p[4];
  static Quad fromRect(const Affine& t, const RectF& r) {
    return Quad{{t.apply({r.x, r.y}), t.apply({r.x + r.w, r.y}), t.apply({r.x + r.w, r.y + r.h}),
                 t.apply({r.x, r.y + r.h})}};
  }
  RectF bounds() const {
    float l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
    for (const Vec2& v : p) {
      l = std::min(l, v.x), r = std::max(r, v.x), t = std::min(t, v.y), b = std::max(b, v.y);
    }
    return RectF{l, t, r - l, b - t};
  }
};

}  // namespace engine
