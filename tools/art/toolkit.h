// Drawing toolkit shared by every frame: colours, paths, materials (steel,
// rust, gold, glass), rivets and screws, hazard stripes, glows and labels.
//
// Depends on cairo only. Everything here is deterministic: the one source of
// variation is `Rand`, which each caller seeds with a fixed number, so the
// same frame always gives the same pixels. Coordinates are the caller's
// design units (the frame table scales them to pixels before drawing).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace art::kit {

inline constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

constexpr Rgb hex(uint32_t v) {
  return Rgb{((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);  // towards white by t (0..1)
Rgb darken(Rgb c, double t);   // towards black by t (0..1)

// The house palette: the tower's steel, rust and lamp light.
namespace pal {
constexpr Rgb steel = hex(0x8a939c);
constexpr Rgb steelLight = hex(0xc9d1d8);
constexpr Rgb steelDark = hex(0x3c434a);
constexpr Rgb ink = hex(0x16191d);
constexpr Rgb rust = hex(0x9a4a22);
constexpr Rgb rustDark = hex(0x5e2a12);
constexpr Rgb hazard = hex(0xf5c21b);
constexpr Rgb gold = hex(0xf2b627);
constexpr Rgb goldLight = hex(0xfff0a0);
constexpr Rgb goldDark = hex(0x9a6210);
constexpr Rgb lamp = hex(0xffb347);
constexpr Rgb red = hex(0xd8342c);
constexpr Rgb green = hex(0x3fc14a);
constexpr Rgb blue = hex(0x2f8fd8);
constexpr Rgb water = hex(0x1f7fc4);
constexpr Rgb electric = hex(0x7fe6ff);
constexpr Rgb white = hex(0xffffff);
constexpr Rgb wall = hex(0x2c3238);
}  // namespace pal

// Small seeded generator (xorshift): fixed seeds keep frames reproducible.
class Rand {
 public:
  explicit Rand(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
  double next();                          // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }

 private:
  uint32_t s_;
};

struct Stop {
  double at;
  Rgb c;
  double a = 1.0;
};

void set(cairo_t* cr, Rgb c, double a = 1.0);
// Sets a linear or radial gradient as the source; the pattern is owned by cr.
void linear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
void radial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops);
void radial2(cairo_t* cr, double fx, double fy, double r0, double cx, double cy, double r1,
             std::initializer_list<Stop> stops);

// Paths (they start a new sub-path; the caller fills or strokes).
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts);
void polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);
void regular(cairo_t* cr, double cx, double cy, double r, int sides, double rot);
void star(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points, double rot);
// A cog outline with trapezoid teeth; the hub hole is added with even-odd.
void gear(cairo_t* cr, double cx, double cy, double rOut, double rRoot, int teeth, double rot);

// Dashed strokes from here on; dash(cr, 0, 0) switches back to solid.
void dash(cairo_t* cr, double on, double off);

// Fill then stroke the current path.
void fillStroke(cairo_t* cr, Rgb stroke, double width);
void stroke(cairo_t* cr, Rgb c, double width, double a = 1.0);

// Materials: fill the current path (kept) with a shaded look.
void steelFill(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb base);
void goldFill(cairo_t* cr, double x0, double y0, double x1, double y1);
// A bevelled metal plate: body, light top edge, dark bottom edge, outline.
void plate(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base, double outlineW = 3);
// Brushed streaks inside the current clip.
void brushed(cairo_t* cr, double x, double y, double w, double h, uint32_t seed, double alpha);
// Rust blotches and drips inside the box (clip to a path first).
void rust(cairo_t* cr, double x, double y, double w, double h, uint32_t seed, int count, double size);
// Diagonal yellow and black stripes filling the box.
void hazard(cairo_t* cr, double x, double y, double w, double h, double stripe, bool outline = true);

void rivet(cairo_t* cr, double x, double y, double r);
void screw(cairo_t* cr, double x, double y, double r, double angle);
// Soft round light, alpha fades to 0 at r.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double a);
void shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double a);
// A glossy highlight band over the top part of a shape (clip first).
void gloss(cairo_t* cr, double x, double y, double w, double h, double a);

// A gold hex bolt head with a washer and shine, seen from the front.
void goldBolt(cairo_t* cr, double cx, double cy, double r);
// A lamp in a cage: lit or dark, in the given colour.
void lamp(cairo_t* cr, double cx, double cy, double r, Rgb c, bool lit);
// A jagged lightning path from (x0,y0) to (x1,y1).
void lightning(cairo_t* cr, double x0, double y0, double x1, double y1, int segments, double jitter, uint32_t seed);

// Labels: Roboto by weight name ("Black", "Bold", "Medium", "Regular"),
// centred on (cx, cy) with an optional dark outline, fitted to maxW.
struct TextStyle {
  const char* weight = "Black";
  bool italic = false;
  double size = 30;
  Rgb fill = pal::white;
  double outline = 0;
  Rgb outlineColor = pal::ink;
  double maxW = 0;  // 0: no fitting
  bool shadow = true;
};
void text(cairo_t* cr, const std::string& s, double cx, double cy, const TextStyle& st);

}  // namespace art::kit
