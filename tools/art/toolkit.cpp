// Implementation of the shared drawing toolkit (see toolkit.h).
#include "tools/art/toolkit.h"

#include <algorithm>
#include <cmath>  // Required for: sin, cos, atan2, hypot

namespace art::kit {

namespace {

// Cairo drawing helpers that build on one another: gradient setters install a source, path
// builders only add to the current path, and materials and finished parts combine the two. Data
// passes between them through the cairo context, so a caller builds a path and sets a source, in
// either order, before filling. Source, line width, joins and caps stay in force until replaced or
// undone by a restore, but the path is not covered by save and restore. The steel and gold fills
// keep the path, while stroke and fillStroke use it up.
void addStops(cairo_pattern_t* p, std::initializer_list<Stop> stops) {
  for (const Stop& s : stops) cairo_pattern_add_color_stop_rgba(p, s.at, s.c.r, s.c.g, s.c.b, s.a);
}
}  // namespace

// Linear per channel, with t not clamped: 0 gives a and 1 gives b. A channel of 0.4 lightened by
// 0.25 becomes 0.4 + 0.6 * 0.25 = 0.55, and darkened by 0.25 it becomes 0.3.
Rgb mix(Rgb a, Rgb b, double t) {
  return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb lighten(Rgb c, double t) { return mix(c, Rgb{1, 1, 1}, t); }
Rgb darken(Rgb c, double t) { return mix(c, Rgb{0, 0, 0}, t); }

// Each call advances the state, so adding or removing a draw shifts every later value from the
// same seed. A zero state would stay zero for ever, which is why the constructor replaces a zero
// seed.
double Rand::next() {
  s_ ^= s_ << 13;
  s_ ^= s_ >> 17;
  s_ ^= s_ << 5;
  // Only the low 24 bits are used, so the largest result is 16777215 / 16777216, just under 1.
  // Seed 1 steps to 270369, giving about 0.016.
  return (s_ & 0xffffff) / double(0x1000000);
}

void set(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void linear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  addStops(p, stops);
  cairo_set_source(cr, p);
  // cairo_set_source took its own reference, so this drops only the one from creation; the
  // gradient lives on as the source.
  cairo_pattern_destroy(p);
}

void radial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops) {
  radial2(cr, cx, cy, r0, cx, cy, r1, stops);
}

// The start circle may sit off the centre of the end circle, which is how rivet and lamp move
// their highlight towards the upper left.
void radial2(cairo_t* cr, double fx, double fy, double r0, double cx, double cy, double r1,
             std::initializer_list<Stop> stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, r0, cx, cy, r1);
  addStops(p, stops);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Keeps the radius between 0 and half the shorter side, so corner arcs cannot overlap: a 100 by
  // 20 box asked for radius 30 gets 10 and becomes a pill.
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  cairo_new_sub_path(cr);
  // The arcs run clockwise from the top right corner. cairo_arc draws a line from the current
  // point to its own start, and that supplies the straight sides.
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
  // Without a new sub-path, cairo_arc would draw a line from the previous current point to the
  // circle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// Traces a unit circle under a stretched matrix. The restore comes before the caller strokes, so
// the outline has an even width, while the path survives because cairo does not save it. Both
// radii must be non-zero, or the matrix cannot be inverted.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts) {
  bool first = true;
  for (auto [x, y] : pts) {
    if (first) {
      cairo_new_sub_path(cr);
      cairo_move_to(cr, x, y);
      first = false;
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
  // Building the vector by name selects the other overload; passing pts straight on would call
  // this one again.
  polygon(cr, std::vector<std::pair<double, double>>(pts));
}

void regular(cairo_t* cr, double cx, double cy, double r, int sides, double rot) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < sides; ++i) {
    // rot is the angle of the first corner, measured from the +x axis and turning clockwise as y
    // points down. Six sides with rot = pi/6 put corners at 30, 90, 150 degrees and so on, so the
    // hexagon stands on a point.
    double a = rot + 2 * kPi * i / sides;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  polygon(cr, pts);
}

void star(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points, double rot) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < points * 2; ++i) {
    // Tips and notches alternate, giving two corners per point, and the quarter turn back makes
    // the first tip point straight up at rot 0. With 4 points the corners are 45 degrees apart.
    double a = rot - kPi / 2 + kPi * i / points;
    double r = (i % 2 == 0) ? rOut : rIn;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  polygon(cr, pts);
}

// Each tooth takes one step of the circle, centred on angle a. With 12 teeth the step is 30
// degrees: the top spans 10.2 degrees, and the root between two teeth spans 13.2.
void gear(cairo_t* cr, double cx, double cy, double rOut, double rRoot, int teeth, double rot) {
  cairo_new_sub_path(cr);
  const double step = 2 * kPi / teeth;
  for (int i = 0; i < teeth; ++i) {
    double a = rot + i * step;
    // Root, flank up, flat top, flank down: tops a little narrower than gaps.
    double a0 = a - step * 0.5, a1 = a - step * 0.28, a2 = a - step * 0.17, a3 = a + step * 0.17,
           a4 = a + step * 0.28;
    // Only the first tooth needs a move, because each tooth ends at a + step / 2, exactly where
    // the next one starts.
    if (i == 0) cairo_move_to(cr, cx + rRoot * std::cos(a0), cy + rRoot * std::sin(a0));
    cairo_arc(cr, cx, cy, rRoot, a0, a1);
    cairo_line_to(cr, cx + rOut * std::cos(a2), cy + rOut * std::sin(a2));
    cairo_arc(cr, cx, cy, rOut, a2, a3);
    cairo_line_to(cr, cx + rRoot * std::cos(a4), cy + rRoot * std::sin(a4));
    cairo_arc(cr, cx, cy, rRoot, a4, a + step * 0.5);
  }
  cairo_close_path(cr);
}

void dash(cairo_t* cr, double on, double off) {
  // Any on length of 0 or less means solid, whatever off is. The pattern stays on cr for later
  // strokes until it is reset or restored.
  if (on <= 0) {
    cairo_set_dash(cr, nullptr, 0, 0);
    return;
  }
  const double d[2] = {on, off};
  cairo_set_dash(cr, d, 2, 0);
}

void fillStroke(cairo_t* cr, Rgb strokeColor, double width) {
  // Fills with whatever source the caller has set, so this must run before the stroke colour
  // replaces it. The path is kept for the stroke, which then clears it.
  cairo_fill_preserve(cr);
  set(cr, strokeColor);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void stroke(cairo_t* cr, Rgb c, double width, double a) {
  set(cr, c, a);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void steelFill(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb base) {
  // The close stops at 0.5 and 0.52 make a faint crease halfway along, like a reflected horizon.
  // The two points set the direction and length of the shading, not the area filled.
  linear(cr, x0, y0, x1, y1,
         {{0, lighten(base, 0.45)},
          {0.18, lighten(base, 0.15)},
          {0.5, base},
          {0.52, darken(base, 0.08)},
          {0.85, darken(base, 0.25)},
          {1, darken(base, 0.45)}});
  cairo_fill_preserve(cr);
}

void goldFill(cairo_t* cr, double x0, double y0, double x1, double y1) {
  linear(cr, x0, y0, x1, y1,
         {{0, pal::goldLight}, {0.35, pal::gold}, {0.7, hex(0xd28a14)}, {1, pal::goldDark}});
  cairo_fill_preserve(cr);
}

void plate(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base, double outlineW) {
  roundRect(cr, x, y, w, h, r);
  steelFill(cr, x, y, x, y + h, base);
  // steelFill keeps its path, so it is dropped here; otherwise it would become part of the clip
  // path built next.
  cairo_new_path(cr);
  // Bevel: a light rim inside the top edge and a dark one inside the bottom.
  double b = std::max(1.5, std::min(w, h) * 0.04);
  cairo_save(cr);
  roundRect(cr, x, y, w, h, r);
  cairo_clip(cr);
  // Inset by half the bevel width, so the outer edge of the stroke meets the plate's edge. A 200
  // by 50 plate has a bevel of 2 and an inset of 1. The middle gradient stop is transparent, so
  // the rim fades out halfway down the sides.
  roundRect(cr, x + b * 0.5, y + b * 0.5, w - b, h - b, std::max(0.0, r - b * 0.5));
  linear(cr, x, y, x, y + h, {{0, lighten(base, 0.7), 0.9}, {0.5, base, 0.0}, {1, darken(base, 0.6), 0.9}});
  cairo_set_line_width(cr, b);
  cairo_stroke(cr);
  // Lifts the clip before the outline is drawn, as the outer half of that stroke lies outside the
  // plate.
  cairo_restore(cr);
  if (outlineW > 0) {
    roundRect(cr, x, y, w, h, r);
    stroke(cr, darken(base, 0.75), outlineW);
  }
}

void brushed(cairo_t* cr, double x, double y, double w, double h, uint32_t seed, double alpha) {
  Rand rnd(seed);
  // About one streak for every 3 units of height plus 4, so a height of 60 gives 24.
  int n = int(h / 3) + 4;
  for (int i = 0; i < n; ++i) {
    double yy = y + rnd.next() * h;
    double len = w * rnd.range(0.2, 0.9);
    // The start is drawn from the width left over after the length, so a streak never runs past
    // the sides.
    double xx = x + rnd.next() * (w - len);
    cairo_move_to(cr, xx, yy);
    cairo_line_to(cr, xx + len, yy);
    set(cr, rnd.next() < 0.5 ? pal::white : pal::ink, alpha * rnd.range(0.3, 1.0));
    cairo_set_line_width(cr, std::max(0.5, h * 0.004));
    cairo_stroke(cr);
  }
}

// Only the blotch centres are kept inside the box. With size 10 a radius runs from 4 to 12 and a
// drip can reach 36 below its centre, hence the need for a clip.
void rust(cairo_t* cr, double x, double y, double w, double h, uint32_t seed, int count, double size) {
  Rand rnd(seed);
  for (int i = 0; i < count; ++i) {
    double cx = x + rnd.next() * w, cy = y + rnd.next() * h;
    double r = size * rnd.range(0.4, 1.2);
    radial(cr, cx, cy, 0, r,
           {{0, pal::rustDark, 0.55}, {0.5, pal::rust, 0.35}, {1, pal::rust, 0.0}});
    ellipse(cr, cx, cy, r, r * rnd.range(0.5, 1.0));
    cairo_fill(cr);
    if (rnd.next() < 0.5) {  // a drip running down from the blotch
      double len = r * rnd.range(1.0, 3.0);
      linear(cr, cx, cy, cx, cy + len, {{0, pal::rust, 0.45}, {1, pal::rust, 0.0}});
      roundRect(cr, cx - r * 0.12, cy, r * 0.24, len, r * 0.12);
      cairo_fill(cr);
    }
  }
}

void hazard(cairo_t* cr, double x, double y, double w, double h, double stripeW, bool outline) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  linear(cr, x, y, x, y + h, {{0, lighten(pal::hazard, 0.25)}, {1, darken(pal::hazard, 0.18)}});
  cairo_paint(cr);
  // Stripes lean at 45 degrees, as the top edge is shifted right by h, and repeat every two stripe
  // widths. Starting left of the box covers its top left corner: with x = 0, h = 20 and stripeW =
  // 10, the stripe at s = -20 has its top from 0 to 10. stripeW must be above 0 for the loop to
  // advance.
  for (double s = x - h - stripeW * 2; s < x + w + h; s += stripeW * 2) {
    polygon(cr, {{s, y + h}, {s + stripeW, y + h}, {s + stripeW + h, y}, {s + h, y}});
  }
  set(cr, hex(0x1d1d1f));
  // All the stripes were gathered in one path and are filled together here.
  cairo_fill(cr);
  // A little wear along the edges.
  linear(cr, x, y, x, y + h, {{0, pal::white, 0.25}, {0.15, pal::white, 0}, {0.85, pal::ink, 0}, {1, pal::ink, 0.35}});
  cairo_paint(cr);
  cairo_restore(cr);
  if (outline) {
    cairo_rectangle(cr, x, y, w, h);
    stroke(cr, pal::ink, std::max(1.0, h * 0.06));
  }
}

void rivet(cairo_t* cr, double x, double y, double r) {
  circle(cr, x + r * 0.15, y + r * 0.25, r * 1.05);
  set(cr, pal::ink, 0.45);
  cairo_fill(cr);
  circle(cr, x, y, r);
  // The light circle sits up and to the left, opposite the shadow drawn first at the lower right,
  // so the head looks domed.
  radial2(cr, x - r * 0.35, y - r * 0.4, r * 0.05, x, y, r,
          {{0, pal::white}, {0.35, pal::steelLight}, {0.8, pal::steel}, {1, pal::steelDark}});
  cairo_fill(cr);
}

void screw(cairo_t* cr, double x, double y, double r, double angle) {
  rivet(cr, x, y, r);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, -r * 0.65, 0);
  cairo_line_to(cr, r * 0.65, 0);
  // Round caps add half the line width at each end, so the slot reaches 0.65r + 0.14r = 0.79r and
  // stays on the head.
  stroke(cr, pal::steelDark, r * 0.28);
  cairo_restore(cr);
}

void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double a) {
  radial(cr, cx, cy, 0, r, {{0, c, a}, {0.35, c, a * 0.55}, {1, c, 0}});
  circle(cr, cx, cy, r);
  cairo_fill(cr);
}

void shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double a) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  radial(cr, 0, 0, 0, 1, {{0, pal::ink, a}, {0.6, pal::ink, a * 0.6}, {1, pal::ink, 0}});
  // Filled while the scale is still active, so the gradient is squashed along with the circle and
  // fades to nothing right at the ellipse's edge.
  circle(cr, 0, 0, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

void gloss(cairo_t* cr, double x, double y, double w, double h, double a) {
  linear(cr, x, y, x, y + h, {{0, pal::white, a}, {1, pal::white, 0}});
  // Covers from 0.03h to 0.67h, so the fade is cut off at the lower edge with about a third of the
  // alpha left.
  ellipse(cr, x + w / 2, y + h * 0.35, w * 0.42, h * 0.32);
  cairo_fill(cr);
}

void goldBolt(cairo_t* cr, double cx, double cy, double r) {
  // Painted from back to front: shadow, washer, head, top face, hole, shine. Every layer uses up
  // its path before the next begins.
  shadow(cr, cx + r * 0.08, cy + r * 0.18, r * 1.05, r * 1.0, 0.45);
  // Washer.
  circle(cr, cx, cy, r);
  goldFill(cr, cx - r, cy - r, cx + r, cy + r);
  stroke(cr, hex(0x5a3508), r * 0.07);
  circle(cr, cx, cy, r * 0.9);
  linear(cr, cx, cy - r, cx, cy + r, {{0, pal::goldDark, 0.0}, {1, pal::goldDark, 0.6}});
  cairo_fill(cr);
  // Hex head.
  regular(cr, cx, cy, r * 0.78, 6, kPi / 6);
  linear(cr, cx - r, cy - r, cx + r, cy + r,
         {{0, hex(0xfff6c0)}, {0.3, hex(0xffd24a)}, {0.65, hex(0xe09a18)}, {1, hex(0x8a520c)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x5a3508), r * 0.07);
  // Facet: the top face.
  regular(cr, cx, cy, r * 0.52, 6, kPi / 6);
  linear(cr, cx, cy - r * 0.5, cx, cy + r * 0.5, {{0, hex(0xffe680)}, {1, hex(0xd08c16)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0xa86a10), r * 0.04);
  // Threaded hole.
  circle(cr, cx, cy, r * 0.2);
  radial(cr, cx, cy, 0, r * 0.2, {{0, hex(0x3a2205)}, {1, hex(0x8a5a10)}});
  cairo_fill(cr);
  // Shine.
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.35, cy - r * 0.42);
  cairo_rotate(cr, -0.6);
  ellipse(cr, 0, 0, r * 0.28, r * 0.09);
  set(cr, pal::white, 0.85);
  cairo_fill(cr);
  cairo_restore(cr);
  star(cr, cx + r * 0.5, cy - r * 0.55, r * 0.22, r * 0.05, 4, 0);
  set(cr, pal::white, 0.9);
  cairo_fill(cr);
}

void lamp(cairo_t* cr, double cx, double cy, double r, Rgb c, bool lit) {
  // The glow goes first so that the housing and lens cover its bright centre.
  if (lit) glow(cr, cx, cy, r * 2.4, c, 0.55);
  circle(cr, cx, cy, r * 1.12);
  steelFill(cr, cx, cy - r, cx, cy + r, pal::steelDark);
  // Drops the housing ring that steelFill kept, or the lens colours would fill it too.
  cairo_new_path(cr);
  circle(cr, cx, cy, r);
  if (lit) {
    radial2(cr, cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r,
            {{0, pal::white}, {0.3, lighten(c, 0.5)}, {0.8, c}, {1, darken(c, 0.3)}});
  } else {
    radial2(cr, cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r,
            {{0, lighten(darken(c, 0.55), 0.25)}, {0.7, darken(c, 0.65)}, {1, darken(c, 0.8)}});
  }
  cairo_fill(cr);
  gloss(cr, cx - r, cy - r, r * 2, r * 1.1, lit ? 0.7 : 0.35);
  // Cage bars.
  cairo_save(cr);
  // Keeps the bars inside the lens: at 0.55r to the side the circle is only about 0.84r high, but
  // the bars are drawn to the full r.
  circle(cr, cx, cy, r * 1.02);
  cairo_clip(cr);
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, cx + i * r * 0.55, cy - r);
    cairo_line_to(cr, cx + i * r * 0.55, cy + r);
  }
  cairo_move_to(cr, cx - r, cy);
  cairo_line_to(cr, cx + r, cy);
  // One stroke for all the bars, so their translucent crossings do not turn darker.
  stroke(cr, pal::steelDark, r * 0.1, 0.85);
  cairo_restore(cr);
  circle(cr, cx, cy, r * 1.12);
  stroke(cr, pal::ink, r * 0.08);
}

void lightning(cairo_t* cr, double x0, double y0, double x1, double y1, int segments, double jitter, uint32_t seed) {
  Rand rnd(seed);
  double dx = x1 - x0, dy = y1 - y0;
  double len = std::hypot(dx, dy);
  // Unit normal of the line, along which the inner points are pushed by up to jitter either way.
  // The two ends must differ, since len is the divisor. Both ends stay exact, and a segment count
  // of 1 gives a straight line.
  double nx = -dy / len, ny = dx / len;
  cairo_move_to(cr, x0, y0);
  for (int i = 1; i < segments; ++i) {
    double t = double(i) / segments;
    double off = rnd.range(-jitter, jitter);
    cairo_line_to(cr, x0 + dx * t + nx * off, y0 + dy * t + ny * off);
  }
  cairo_line_to(cr, x1, y1);
}

void text(cairo_t* cr, const std::string& s, double cx, double cy, const TextStyle& st) {
  cairo_save(cr);
  std::string family = "Roboto";
  cairo_font_weight_t weight = CAIRO_FONT_WEIGHT_NORMAL;
  std::string w = st.weight;
  if (w == "Bold") {
    weight = CAIRO_FONT_WEIGHT_BOLD;
  } else if (w != "Regular") {
    // Cairo's simple font call knows only normal and bold, so other weights are asked for as
    // families of their own, such as "Roboto Black".
    family += " " + w;
  }
  cairo_select_font_face(cr, family.c_str(), st.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         weight);
  cairo_set_font_size(cr, st.size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  double scale = 1.0;
  double outer = ext.width + st.outline * 2;
  // Only ever shrinks, and by width alone. A 190 wide text with outline 5 measures 200, so maxW
  // 150 scales it by 0.75, outline and shadow included.
  if (st.maxW > 0 && outer > st.maxW) scale = st.maxW / outer;
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  // Centres the inked box rather than the baseline, so the bearings have to be taken off.
  double x = -(ext.x_bearing + ext.width / 2), y = -(ext.y_bearing + ext.height / 2);
  if (st.shadow) {
    cairo_move_to(cr, x + st.size * 0.03, y + st.size * 0.06);
    cairo_text_path(cr, s.c_str());
    set(cr, pal::ink, 0.45);
    if (st.outline > 0) {
      cairo_set_line_width(cr, st.outline * 2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
  }
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, s.c_str());
  if (st.outline > 0) {
    set(cr, st.outlineColor);
    // Doubled because a stroke straddles the path: the inner half is covered by the fill that
    // follows, leaving the asked width outside the letters.
    cairo_set_line_width(cr, st.outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  linear(cr, 0, y + ext.y_bearing, 0, y + ext.y_bearing + ext.height,
         {{0, lighten(st.fill, 0.25)}, {0.55, st.fill}, {1, darken(st.fill, 0.18)}});
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace art::kit
