// The robot forge ("Forge" family): the hall, furnace fire and canopy, the
// belt pieces and back-room boxes, the robots' shop boxes, the token slot,
// the button pole and buttons, the monitor, the exit sign and arm parts.
#include <cmath>
#include <string>

#include "tools/art/registry.h"
#include "tools/art/toolkit.h"

namespace art {

using namespace kit;

namespace {


// Painted back to front in a 768 x 1382 box, so the order of the blocks decides what hides what:
// the floor, drawn late, covers the pillars below y = 1000. Shapes may run past the box because
// drawFrame clips to it.
void hall(cairo_t* cr) {
  const double W = 768, H = 1382;
  cairo_rectangle(cr, 0, 0, W, H);
  linear(cr, 0, 0, 0, H, {{0, hex(0x1a1412)}, {0.35, hex(0x3a2a22)}, {0.7, hex(0x2a2624)}, {1, hex(0x141618)}});
  cairo_fill(cr);
  // Back wall: brick courses lit by the furnace.
  for (int r = 0; r < 30; ++r) {
    for (int c = -1; c < 10; ++c) {
      // Odd rows shift by 42, half the 84-unit pitch. Starting at column -1 fills the gap this
      // opens on the left: in row 1 that brick begins at -84 + 42 = -42 and its right half shows.
      double bx = c * 84 + (r % 2) * 42, by = 40 + r * 30;
      roundRect(cr, bx + 2, by + 2, 80, 26, 3);
      // A fixed formula varies the brick colour without random numbers: column 2 in row 1 gives
      // (10 + 7) % 6 = 5, a mix factor of 5/6. Dividing by 6.0 keeps the fraction that integer
      // division would drop.
      Rgb b = mix(hex(0x5a3a2a), hex(0x3a2a24), ((c * 5 + r * 7) % 6) / 6.0);
      set(cr, b, 0.75);
      cairo_fill(cr);
    }
  }
  radial(cr, W / 2, 420, 20, 600, {{0, hex(0xff8a2a), 0.55}, {0.5, hex(0xb8401a), 0.2}, {1, hex(0x000000), 0}});
  cairo_paint(cr);
  // Furnace: a brick arch with a glowing mouth where the fire burns.
  roundRect(cr, W / 2 - 190, 250, 380, 300, 40);
  steelFill(cr, 0, 250, 0, 550, hex(0x5a4a40));
  stroke(cr, pal::ink, 5);
  cairo_move_to(cr, W / 2 - 130, 500);
  cairo_line_to(cr, W / 2 - 130, 400);
  // With y pointing down, the angles from kPi to 2 * kPi run over the top: from (254, 400) through
  // (384, 270) to (514, 400), where the right side joins.
  cairo_arc(cr, W / 2, 400, 130, kPi, 2 * kPi);
  cairo_line_to(cr, W / 2 + 130, 500);
  cairo_close_path(cr);
  radial(cr, W / 2, 440, 10, 160, {{0, hex(0xfff0a0)}, {0.4, hex(0xff8a1a)}, {1, hex(0x6a1a05)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 5);
  hazard(cr, W / 2 - 190, 520, 380, 30, 18);
  // Chimney pipe going up.
  cairo_rectangle(cr, W / 2 - 50, 0, 100, 250);
  steelFill(cr, W / 2 - 50, 0, W / 2 + 50, 0, hex(0x4a4048));
  // steelFill leaves the path in place for a following stroke, and roundRect adds to the current
  // path. The pipe's rectangle is dropped here so that the first collar is filled on its own.
  cairo_new_path(cr);
  for (double y = 40; y < 250; y += 70) {
    roundRect(cr, W / 2 - 58, y, 116, 16, 4);
    steelFill(cr, 0, y, 0, y + 16, pal::steelDark);
    cairo_new_path(cr);
  }
  // Back-room belts (the boxes ride along them).
  for (int i = 0; i < 2; ++i) {
    double y = i ? 220 + 691 - 466 + 22 : 0;
    (void)y;
  }
  cairo_move_to(cr, 0, 691 - 466 + 22);
  cairo_line_to(cr, W, 691 - 466 + 22);
  stroke(cr, hex(0x1a1c1e), 10);
  cairo_move_to(cr, 0, 691 - 380 + 22);
  cairo_line_to(cr, W * 0.55, 691 - 380 - 0.7 * W * 0.55 + 22);
  stroke(cr, hex(0x1a1c1e), 10);
  // Side belts to the left and right of the main belt.
  cairo_move_to(cr, 384 - 470, 691 - 220 + 60);
  cairo_line_to(cr, 384 - 170, 691 - 220 - 28 + 60);
  cairo_move_to(cr, 384 + 170, 691 - 220 + 60);
  cairo_line_to(cr, 384 + 470, 691 - 220 + 88 + 60);
  stroke(cr, hex(0x22262a), 14);
  // Pillars.
  for (int s = 0; s < 2; ++s) {
    double x = s ? W - 70 : 0;
    cairo_rectangle(cr, x, 0, 70, H);
    linear(cr, x, 0, x + 70, 0, {{0, hex(0x1a1e22)}, {0.3, hex(0x5a646e)}, {0.7, hex(0x3a424a)}, {1, hex(0x14181c)}});
    cairo_fill(cr);
    for (double y = 30; y < H; y += 70) {
      rivet(cr, x + 16, y, 4);
      rivet(cr, x + 54, y, 4);
    }
  }
  // Floor.
  cairo_rectangle(cr, 0, 1000, W, H - 1000);
  linear(cr, 0, 1000, 0, H, {{0, hex(0x3a424a)}, {1, hex(0x14181c)}});
  cairo_fill(cr);
  for (double x = -200; x < W + 200; x += 64) {
    // Floor seams in perspective: at y = 1000 a seam stands at half its bottom distance from the
    // centre, so the one ending at x = -200 starts at 384 - 584 * 0.5 = 92.
    cairo_move_to(cr, W / 2 + (x - W / 2) * 0.5, 1000);
    cairo_line_to(cr, x, H);
  }
  // The gap grows towards the viewer: 1030, 1086, 1153.2 and so on, each step being 50 plus a
  // fifth of the distance below 1000.
  for (double y = 1030; y < H; y += 50 + (y - 1000) * 0.2) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, W, y);
  }
  stroke(cr, hex(0x22282e), 2);
  hazard(cr, 0, 990, W, 20, 18);
  radial(cr, W / 2, 1100, 10, 500, {{0, pal::lamp, 0.15}, {1, pal::lamp, 0}});
  cairo_paint(cr);
}

// Stacks three flame layers, red, orange and pale yellow. The seed depends on the frame number
// alone, so a frame comes out the same at each drawing. Random values are taken in a fixed order;
// an extra draw would reshape the tongues after it.
void fire(cairo_t* cr, int frame) {
  const double W = 225, H = 97;
  Rand rnd(900 + frame);
  glow(cr, W / 2, H * 0.7, 110, hex(0xff8a1a), 0.4);
  for (int layer = 0; layer < 3; ++layer) {
    Rgb c = layer == 0 ? hex(0xd8301a) : layer == 1 ? hex(0xff8a1a) : hex(0xfff0a0);
    double scale = 1.0 - layer * 0.28;
    cairo_move_to(cr, 8, H);
    int tongues = 7;
    for (int i = 0; i < tongues; ++i) {
      double x0 = 8 + (W - 16) * i / tongues, x1 = 8 + (W - 16) * (i + 1) / tongues;
      // A smaller y is a higher tip. With H = 97 the outer layer's tips lie between 97 - 91 = 6
      // and 97 - 91 * 0.55 = 46.95; the inner layers use 0.72 and 0.44 of that height.
      double peak = H - (H - 6) * scale * rnd.range(0.55, 1.0);
      double lean = rnd.range(-10, 10);
      // Two curves make a tongue: up from the current point at (x0, H) to the tip, then down to
      // (x1, H), which is where the next tongue starts, so the outline stays unbroken.
      cairo_curve_to(cr, x0, H - 20, (x0 + x1) / 2 + lean - 8, peak + 20, (x0 + x1) / 2 + lean, peak);
      cairo_curve_to(cr, (x0 + x1) / 2 + lean + 8, peak + 20, x1, H - 20, x1, H);
    }
    cairo_close_path(cr);
    set(cr, c, 0.95);
    cairo_fill(cr);
  }
  // Coals.
  for (int i = 0; i < 9; ++i) {
    ellipse(cr, 20 + i * 23, H - 6, 14, 7);
    set(cr, i % 2 ? hex(0xff5a1a) : hex(0x8a1a05));
    cairo_fill(cr);
  }
}

void canopy(cairo_t* cr) {
  const double W = 220, H = 118;
  polygon(cr, {{50, 4}, {W - 50, 4}, {W - 4, H - 20}, {4, H - 20}});
  steelFill(cr, 0, 4, 0, H - 20, hex(0x6a5a50));
  stroke(cr, pal::ink, 4);
  roundRect(cr, 0, H - 26, W, 22, 6);
  steelFill(cr, 0, H - 26, 0, H - 4, pal::steelDark);
  stroke(cr, pal::ink, 3);
  hazard(cr, 10, H - 21, W - 20, 12, 10, false);
  for (int i = 0; i < 4; ++i) rivet(cr, 70 + i * 27, 20, 4);
  // The furnace glow is laid over the finished plate and its rivets, from clear at y = 50 to 0.35
  // alpha at y = 92. The trapezoid is built again because the earlier stroke used up its path.
  linear(cr, 0, 50, 0, H - 26, {{0, hex(0xff8a2a), 0}, {1, hex(0xff8a2a), 0.35}});
  polygon(cr, {{50, 4}, {W - 50, 4}, {W - 4, H - 20}, {4, H - 20}});
  cairo_fill(cr);
}

void beltBottom(cairo_t* cr) {
  const double W = 220, H = 23;
  roundRect(cr, 0, 2, W, H - 4, 4);
  linear(cr, 0, 2, 0, H - 2, {{0, hex(0x3a3f44)}, {1, hex(0x0e1012)}});
  cairo_fill(cr);
  for (double x = 6; x < W; x += 16) {
    cairo_rectangle(cr, x, H - 8, 8, 4);
    set(cr, hex(0x5c636b));
    cairo_fill(cr);
  }
}

void beltTopSegment(cairo_t* cr) {
  // Mostly open: the belt surface near the bottom, under the robots' feet.
  const double W = 226, H = 226;
  cairo_rectangle(cr, 0, 186, W, 22);
  linear(cr, 0, 186, 0, 208, {{0, hex(0x5a6068)}, {0.3, hex(0x2a2e33)}, {1, hex(0x0e1012)}});
  cairo_fill(cr);
  for (double x = 4; x < W; x += 14) {
    roundRect(cr, x, 186, 8, 6, 2);
    set(cr, hex(0x7a828a));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 0, 208, W, H - 208);
  linear(cr, 0, 208, 0, H, {{0, hex(0x9aa4ae)}, {1, hex(0x3a424a)}});
  cairo_fill(cr);
  hazard(cr, 0, 211, W, 10, 10, false);
  cairo_move_to(cr, 0, 186);
  cairo_line_to(cr, W, 186);
  stroke(cr, pal::ink, 2);
}

// Sizes follow W and H, so one drawing serves boxes from 26 x 38 to 95 x 113. The lower limits
// keep thin lines visible: 26 * 0.03 = 0.78 is raised to 1.5. The seed settles just the badge
// colour.
void smallBox(cairo_t* cr, double W, double H, Rgb c, uint32_t seed) {
  roundRect(cr, 2, 2, W - 4, H - 4, std::min(W, H) * 0.08);
  steelFill(cr, 0, 2, 0, H - 2, c);
  stroke(cr, pal::ink, std::max(1.5, W * 0.03));
  cairo_move_to(cr, 2, H * 0.35);
  cairo_line_to(cr, W - 2, H * 0.35);
  stroke(cr, darken(c, 0.5), std::max(1.0, W * 0.04));
  Rand rnd(seed);
  circle(cr, W / 2, H * 0.65, std::min(W, H) * 0.14);
  set(cr, rnd.next() < 0.5 ? pal::hazard : pal::white, 0.85);
  cairo_fill(cr);
}

void robotBox(cairo_t* cr, const char* code, Rgb c) {
  // A shop crate: clear window on the left (the robot shows through it) and
  // a printed side panel on the right.
  const double W = 642, H = 500;
  shadow(cr, W / 2, H - 8, W * 0.5, 14, 0.45);
  // Frame with the window cut out, so the robot shows through it.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  roundRect(cr, 30, 10, 580, 484, 24);
  // A point inside both outlines has an even count and stays unfilled: that is the window. Both
  // must be in one path when steelFill runs.
  roundRect(cr, 56, 36, 330, 432, 16);
  steelFill(cr, 0, 10, 0, 494, c);
  // The fill rule is context state and would persist: the padlock's keyhole, a circle and a
  // polygon that overlap, would then get a hole where they meet.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  stroke(cr, pal::ink, 6);
  // Glass: a faint tint and diagonal glints.
  roundRect(cr, 56, 36, 330, 432, 16);
  set(cr, hex(0xbfe8ff), 0.12);
  cairo_fill(cr);
  cairo_save(cr);
  roundRect(cr, 56, 36, 330, 432, 16);
  cairo_clip(cr);
  for (int i = 0; i < 3; ++i) {
    // Left edges are 110, 170 and 350, the last moved by an extra 120. The bands lean 160 to the
    // left on their way down, which takes the first to x = -50, hence the clip to the window.
    double x = 110 + i * 60 + (i == 2 ? 120 : 0), w = i == 1 ? 16 : 34;
    polygon(cr, {{x, 36}, {x + w, 36}, {x + w - 160, 468}, {x - 160, 468}});
  }
  set(cr, pal::white, 0.14);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_new_path(cr);
  roundRect(cr, 56, 36, 330, 432, 16);
  stroke(cr, darken(c, 0.6), 6);
  // Side panel.
  roundRect(cr, 404, 36, 184, 432, 14);
  linear(cr, 0, 36, 0, 468, {{0, lighten(c, 0.5)}, {1, lighten(c, 0.2)}});
  cairo_fill_preserve(cr);
  stroke(cr, darken(c, 0.6), 4);
  hazard(cr, 404, 40, 184, 30, 16, false);
  hazard(cr, 404, 434, 184, 30, 16, false);
  TextStyle st;
  st.size = 40;
  st.fill = pal::white;
  st.outline = 3;
  st.outlineColor = darken(c, 0.7);
  st.maxW = 170;
  text(cr, code, 496, 112, st);
  // Padlock.
  double lx = 496, ly = 250;
  // cairo_arc draws a line from an existing current point to the arc's start, so the path is
  // emptied first. Stroking 18 wide in ink and then 10 wide in steel leaves 4 units of ink on both
  // sides.
  cairo_new_path(cr);
  cairo_arc(cr, lx, ly - 20, 34, kPi, 2 * kPi);
  stroke(cr, pal::ink, 18);
  cairo_new_path(cr);
  cairo_arc(cr, lx, ly - 20, 34, kPi, 2 * kPi);
  stroke(cr, pal::steelLight, 10);
  roundRect(cr, lx - 52, ly - 20, 104, 86, 14);
  goldFill(cr, lx - 52, ly - 20, lx + 52, ly + 66);
  stroke(cr, pal::ink, 5);
  circle(cr, lx, ly + 14, 11);
  polygon(cr, {{lx - 6, ly + 16}, {lx + 6, ly + 16}, {lx + 9, ly + 44}, {lx - 9, ly + 44}});
  set(cr, hex(0x3a2205));
  cairo_fill(cr);
  // Barcode.
  for (int i = 0; i < 22; ++i) {
    // i * 7 % 3 cycles through 0, 1, 2, giving bars 1.5, 2.5 and 3.5 wide. At a pitch of 6 the
    // narrowest gap is 2.5, so bars do not merge.
    double w = (i * 7 % 3) + 1.5;
    cairo_rectangle(cr, 430 + i * 6, 352, w, 54);
  }
  set(cr, pal::ink);
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) rivet(cr, i % 2 ? 590 : 46, i / 2 ? 478 : 26, 6);
}

void coinSlot(cairo_t* cr) {
  const double W = 250, H = 505;
  shadow(cr, W / 2, H - 8, W * 0.5, 12, 0.45);
  roundRect(cr, 10, 10, W - 20, H - 20, 24);
  steelFill(cr, 10, 0, W - 10, 0, hex(0xb0561e));
  stroke(cr, pal::ink, 5);
  cairo_save(cr);
  roundRect(cr, 10, 10, W - 20, H - 20, 24);
  cairo_clip(cr);
  rust(cr, 10, 10, W - 20, H - 20, 707, 8, 22);
  cairo_restore(cr);
  // The slot's mouth at the top, glowing.
  roundRect(cr, 40, 40, W - 80, 120, 16);
  linear(cr, 0, 40, 0, 160, {{0, hex(0x3a424a)}, {1, hex(0x1a1e22)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 4);
  glow(cr, W / 2, 100, 70, pal::lamp, 0.4);
  roundRect(cr, W / 2 - 12, 56, 24, 88, 10);
  set(cr, pal::ink);
  cairo_fill_preserve(cr);
  stroke(cr, hex(0xffd27a), 3);
  TextStyle st;
  st.size = 30;
  st.fill = hex(0xffe38d);
  st.outline = 3;
  st.maxW = W - 60;
  text(cr, "INSERT", W / 2, 200, st);
  text(cr, "TOKEN", W / 2, 236, st);
  cairo_save(cr);
  cairo_translate(cr, W / 2 - 50, 270);
  drawToken(cr, 100, 136, 1);
  cairo_restore(cr);
  hazard(cr, 24, 430, W - 48, 40, 18);
  for (int i = 0; i < 4; ++i) screw(cr, i % 2 ? W - 28 : 28, i / 2 ? H - 28 : 28, 6, i);
}

void buttonPole(cairo_t* cr) {
  const double W = 359, H = 502;
  shadow(cr, W / 2, H - 10, W * 0.4, 12, 0.45);
  // The pole is drawn first, from y = 150 to 472, so that the foot (from 462) and the console head
  // (down to 190) cover its two ends.
  roundRect(cr, W / 2 - 26, 150, 52, H - 180, 8);
  steelFill(cr, W / 2 - 26, 0, W / 2 + 26, 0, pal::steel);
  stroke(cr, pal::ink, 4);
  hazard(cr, W / 2 - 26, H - 150, 52, 90, 14);
  roundRect(cr, W / 2 - 100, H - 40, 200, 34, 10);
  steelFill(cr, 0, H - 40, 0, H - 6, pal::steelDark);
  stroke(cr, pal::ink, 4);
  // Console head holding the two buttons (80 left and right of centre).
  roundRect(cr, 10, 20, W - 20, 170, 30);
  steelFill(cr, 0, 20, 0, 190, hex(0x5a646e));
  stroke(cr, pal::ink, 5);
  roundRect(cr, 26, 36, W - 52, 138, 22);
  linear(cr, 0, 36, 0, 174, {{0, hex(0x151a1e)}, {1, hex(0x2a3238)}});
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) screw(cr, i % 2 ? W - 28 : 28, i / 2 ? 172 : 38, 5, i);
}

void arrowButton(cairo_t* cr, bool left) {
  const double W = 142.5, H = 135;
  shadow(cr, W / 2, H - 8, W * 0.45, 10, 0.45);
  circle(cr, W / 2, H / 2 - 4, 60);
  steelFill(cr, 0, 4, 0, H - 8, hex(0x8a949e));
  stroke(cr, pal::ink, 4);
  circle(cr, W / 2, H / 2 - 4, 48);
  radial2(cr, W / 2 - 12, H / 2 - 22, 0, W / 2, H / 2 - 4, 48, {{0, hex(0xfff3a0)}, {0.5, pal::hazard}, {1, hex(0xb87a05)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  // s mirrors the arrow about cx, so one point list serves both buttons: the tip is at 71.25 + 26
  // = 97.25 for right and at 45.25 for left.
  double s = left ? -1 : 1, cx = W / 2, cy = H / 2 - 4;
  polygon(cr, {{cx + s * 26, cy}, {cx - s * 10, cy - 28}, {cx - s * 10, cy - 12}, {cx - s * 26, cy - 12},
               {cx - s * 26, cy + 12}, {cx - s * 10, cy + 12}, {cx - s * 10, cy + 28}});
  set(cr, hex(0x1d1d1f));
  cairo_fill(cr);
  gloss(cr, cx - 40, cy - 48, 80, 40, 0.45);
}

void forgeMonitor(cairo_t* cr) { drawMonitor(cr, 340, 440, 280); }

void exitSign(cairo_t* cr) {
  const double W = 315.5, H = 132;
  for (int s = 0; s < 2; ++s) {
    cairo_move_to(cr, s ? W - 50 : 50, 0);
    cairo_line_to(cr, s ? W - 50 : 50, 24);
    stroke(cr, pal::steelLight, 5);
  }
  roundRect(cr, 6, 20, W - 12, H - 28, 16);
  steelFill(cr, 0, 20, 0, H - 8, hex(0x2a7a4a));
  stroke(cr, pal::ink, 4);
  roundRect(cr, 16, 30, W - 32, H - 48, 10);
  linear(cr, 0, 30, 0, H - 18, {{0, hex(0x3aaa6a)}, {1, hex(0x1a5a34)}});
  cairo_fill(cr);
  // Arrow pointing up and out.
  polygon(cr, {{48, 44}, {74, 74}, {58, 74}, {58, 104}, {38, 104}, {38, 74}, {22, 74}});
  set(cr, pal::white);
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2);
  TextStyle st;
  st.size = 30;
  st.maxW = W - 110;
  st.outline = 2.5;
  st.outlineColor = hex(0x0a2a14);
  // Text is centred 30 right of the middle to clear the arrow: at the width limit of 205.5 its
  // left end is 187.75 - 102.75 = 85, while the arrow ends at 74.
  text(cr, "TO THE", W / 2 + 30, 56, st);
  text(cr, "TOWER", W / 2 + 30, 92, st);
}

void smoke(cairo_t* cr) {
  const double S = 200;
  Rand rnd(303);
  for (int i = 0; i < 10; ++i) {
    // Separate declarators are evaluated left to right, so x, y and r take their random numbers in
    // a fixed order. A puff can reach 150 + 55 = 205, past the box, but fades to zero alpha at its
    // rim.
    double x = rnd.range(50, 150), y = rnd.range(50, 150), r = rnd.range(30, 55);
    radial(cr, x, y, 0, r, {{0, hex(0x2a2624), 0.55}, {1, hex(0x2a2624), 0}});
    circle(cr, x, y, r);
    cairo_fill(cr);
  }
  (void)S;
}

// W and H are the part's own size, so a kind can be drawn in other proportions: kind 1 serves both
// 160 x 90 and 100 x 60. A kind other than 0, 1 or 2 gives the pliers jaw.
void armPart(cairo_t* cr, double W, double H, int kind) {
  switch (kind) {
    case 0: {  // accordion arm: zig-zag links
      for (int i = 0; i < 4; ++i) {
        double y = i * H / 4;
        cairo_move_to(cr, W * 0.2, y);
        cairo_line_to(cr, W * 0.8, y + H / 4);
        cairo_move_to(cr, W * 0.8, y);
        cairo_line_to(cr, W * 0.2, y + H / 4);
      }
      stroke(cr, pal::ink, 12);
      // The links are laid out again because the first stroke used up the path. The narrower
      // second stroke leaves (12 - 6) / 2 = 3 units of ink along both sides.
      for (int i = 0; i < 4; ++i) {
        double y = i * H / 4;
        cairo_move_to(cr, W * 0.2, y);
        cairo_line_to(cr, W * 0.8, y + H / 4);
        cairo_move_to(cr, W * 0.8, y);
        cairo_line_to(cr, W * 0.2, y + H / 4);
      }
      stroke(cr, pal::steelLight, 6);
      // Four link sections have five rows of joints: at H = 300 they sit at 0, 75, 150, 225 and
      // 300, and drawFrame's clip halves the outer two.
      for (int i = 0; i <= 4; ++i) {
        rivet(cr, W * 0.2, i * H / 4, 6);
        rivet(cr, W * 0.8, i * H / 4, 6);
      }
      break;
    }
    case 1:  // carriage
      roundRect(cr, 4, 4, W - 8, H - 8, 12);
      steelFill(cr, 0, 4, 0, H - 4, hex(0x5a646e));
      stroke(cr, pal::ink, 4);
      hazard(cr, 14, H - 26, W - 28, 14, 10);
      for (int i = 0; i < 3; ++i) {
        circle(cr, 30 + i * (W - 60) / 2, 22, 12);
        steelFill(cr, 0, 10, 0, 34, pal::steelLight);
        stroke(cr, pal::ink, 3);
      }
      break;
    case 2:  // rotating arm
      roundRect(cr, 4, H / 2 - 18, W - 8, 36, 18);
      steelFill(cr, 0, H / 2 - 18, 0, H / 2 + 18, hex(0xb0561e));
      stroke(cr, pal::ink, 4);
      rivet(cr, 24, H / 2, 10);
      rivet(cr, W - 24, H / 2, 10);
      break;
    default: {  // pliers jaws
      cairo_move_to(cr, W * 0.5, 0);
      cairo_curve_to(cr, W * 0.1, H * 0.3, W * 0.1, H * 0.7, W * 0.45, H);
      cairo_line_to(cr, W * 0.55, H * 0.85);
      cairo_curve_to(cr, W * 0.35, H * 0.6, W * 0.4, H * 0.3, W * 0.6, H * 0.1);
      cairo_close_path(cr);
      steelFill(cr, 0, 0, W, 0, pal::steel);
      stroke(cr, pal::ink, 4);
      rivet(cr, W * 0.5, H * 0.08, 7);
      break;
    }
  }
}

}  // namespace

// Golden rays fanning out from the centre; the forge's copy is cooler.
void drawLightRays(cairo_t* cr, double W, double H, Rgb c, int rays) {
  // r is half the box's diagonal, enough to reach the corners, but the gradient has faded to
  // nothing at half the shorter side, which makes the rays end softly inside the box.
  double cx = W / 2, cy = H / 2, r = std::hypot(W, H) / 2;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_clip(cr);
  for (int i = 0; i < rays; ++i) {
    // w is half a ray's angle, and a ray fills 55% of its share: with 14 rays the spacing is 25.7
    // degrees and a ray is 14.1 degrees wide.
    double a = 2 * kPi * i / rays, w = kPi / rays * 0.55;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * std::cos(a - w), cy + r * std::sin(a - w));
    cairo_line_to(cr, cx + r * std::cos(a + w), cy + r * std::sin(a + w));
    cairo_close_path(cr);
  }
  radial(cr, cx, cy, 0, std::min(W, H) / 2, {{0, c, 0.85}, {0.5, c, 0.35}, {1, c, 0}});
  cairo_fill(cr);
  glow(cr, cx, cy, std::min(W, H) * 0.3, lighten(c, 0.6), 0.7);
  cairo_restore(cr);
}

void addForgeFrames(std::vector<FrameDef>& out) {
  out.push_back({"Forge", "forge_Background", 768, 1382, true, hall});
  for (int i = 1; i <= 3; ++i) {
    // i is captured by value: the drawing runs after this loop has ended, when a reference would
    // dangle.
    out.push_back({"Forge", "forge_animatedFire_" + std::to_string(i), 225, 97, false, [i](cairo_t* cr) { fire(cr, i); }});
  }
  out.push_back({"Forge", "furnaceCanopy", 220, 118, false, canopy});
  out.push_back({"Forge", "conveyorBelt_bottom_segment", 220, 23, false, beltBottom});
  out.push_back({"Forge", "conveyorBelt_top_segment", 226, 226, false, beltTopSegment});
  out.push_back({"Forge", "Box_BackRoom_AscendBelt", 26, 38, false, [](cairo_t* cr) { smallBox(cr, 26, 38, hex(0x8a6a4a), 1); }});
  out.push_back({"Forge", "Box_BackRoom_HorizBelt", 37, 42, false, [](cairo_t* cr) { smallBox(cr, 37, 42, hex(0x6a747e), 2); }});
  out.push_back({"Forge", "box_backBelts", 95, 113, false, [](cairo_t* cr) { smallBox(cr, 95, 113, hex(0xa8743a), 3); }});
  out.push_back({"Forge", "SlotMachine_SuccessLightRays", 730, 762, false,
                 [](cairo_t* cr) { drawLightRays(cr, 730, 762, hex(0x9ae8ff), 14); }});
  out.push_back({"Forge", "rorotBox_2QT-BOB", 642, 500, false, [](cairo_t* cr) { robotBox(cr, "2QT-BOB", hex(0xd8801a)); }});
  out.push_back({"Forge", "rorotBox_TUF-J4CK", 642, 500, false, [](cairo_t* cr) { robotBox(cr, "TUF-J4CK", hex(0xb8302a)); }});
  out.push_back({"Forge", "rorotBox_FTL-J1LL", 642, 500, false, [](cairo_t* cr) { robotBox(cr, "FTL-J1LL", hex(0x1a9a90)); }});
  out.push_back({"Forge", "rorotBox_B4D-LVS", 642, 500, false, [](cairo_t* cr) { robotBox(cr, "B4D-LVS", hex(0x6a3ab0)); }});
  out.push_back({"Forge", "rorotBox_B1N-J1M", 642, 500, false, [](cairo_t* cr) { robotBox(cr, "B1N-J1M", hex(0x4a8a34)); }});
  out.push_back({"Forge", "coinSlotBox", 250, 505, false, coinSlot});
  out.push_back({"Forge", "conveyorBelt_ButtonPole", 359, 502, false, buttonPole});
  out.push_back({"Forge", "conveyorBelt_Button_Left", 142.5, 135, false, [](cairo_t* cr) { arrowButton(cr, true); }});
  out.push_back({"Forge", "conveyorBelt_Button_Right", 142.5, 135, false, [](cairo_t* cr) { arrowButton(cr, false); }});
  out.push_back({"Forge", "monitor", 340, 440, false, forgeMonitor});
  out.push_back({"Forge", "sign_button_toTheTower", 315.5, 132, false, exitSign});
  out.push_back({"Forge", "smoke2_darker", 200, 200, false, smoke});
  out.push_back({"Forge", "mechanicalArm_accordionArm", 120, 300, false, [](cairo_t* cr) { armPart(cr, 120, 300, 0); }});
  out.push_back({"Forge", "mechanicalArm_carriage", 160, 90, false, [](cairo_t* cr) { armPart(cr, 160, 90, 1); }});
  out.push_back({"Forge", "mechanicalArm_rotatingArm", 180, 60, false, [](cairo_t* cr) { armPart(cr, 180, 60, 2); }});
  out.push_back({"Forge", "mechanicalArm_pliers_part1", 90, 140, false, [](cairo_t* cr) { armPart(cr, 90, 140, 3); }});
  out.push_back({"Forge", "mechanicalArm_pliers_part2", 90, 140, false, [](cairo_t* cr) {
                   // Mirrors the jaw: x becomes 90 - x. Without the translate the flipped drawing
                   // would lie left of the box and be clipped away. drawFrame's cairo_restore
                   // removes the transform.
                   cairo_translate(cr, 90, 0);
                   cairo_scale(cr, -1, 1);
                   armPart(cr, 90, 140, 3);
                 }});
  out.push_back({"Forge", "mechanicalArm_pliers_part3", 90, 140, false, fitted(90, 140, 100, 60, [](cairo_t* cr) { armPart(cr, 100, 60, 1); })});
}

}  // namespace art
