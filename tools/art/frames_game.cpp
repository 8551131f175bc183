// The run's art ("Game" family): the tower wall tiles, floors (pipes, belts,
// moving tape), pickups and pills, the exit door, barriers, water, cogs,
// warning lights, explosions and the HUD counter.
//
// Pieces that are laid next to each other in the game are drawn from one
// continuous pattern: the two wall tiles share a 1362-unit vertical period
// and the three wave strips a 2596-unit horizontal one, so seams never show.
#include <cmath>
#include <string>

#include "tools/art/registry.h"
#include "tools/art/toolkit.h"

namespace art {

using namespace kit;

namespace {


// ---------------------------------------------------------------- wall tiles

constexpr double kWallPeriod = 1362;  // bk_1_1 (1024) + bk_1_2 (338) stacked
// One of the four plate rows in a period: 1362 / 4 = 340.5 units. The wall repeats after four
// rows, so whatever is chosen by row number must have a cycle that divides four, or the tiles stop
// matching.
constexpr double kWallRow = kWallPeriod / 4;

// Draws the wall between global heights y0 and y1 into a box starting at 0.
void wall(cairo_t* cr, double y0, double h) {
  // The drawing works in global heights. The clip is set first, in box coordinates, and then the
  // shift by -y0 brings height y0 to the box's top edge. For bk_1_2, y0 = 1024 and h = 339, so
  // heights 1024 to 1363 appear at 0 to 339. W has to equal the 768 that both wall frames are
  // registered with.
  const double W = 768;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, W, h);
  cairo_clip(cr);
  cairo_translate(cr, 0, -y0);
  // Base: dark blue steel, lit warmly from the middle.
  cairo_rectangle(cr, 0, y0, W, h);
  // The gradient runs across the wall only, so the base colour does not depend on height and
  // continues unbroken from one tile to the other.
  linear(cr, 0, 0, W, 0,
         {{0, hex(0x1a1f25)}, {0.2, hex(0x2b333b)}, {0.5, hex(0x353e47)}, {0.8, hex(0x2b333b)}, {1, hex(0x1a1f25)}});
  cairo_fill(cr);
  // Plates: rows of panels with seams, rivets and some rust.
  for (int k = -1; k <= 5; ++k) {
    double ry = k * kWallRow;
    // Skips rows that cannot touch the box. For y0 = 1024 and h = 339, row 2 ends at 1021.5 and
    // row 5 starts at 1702.5, so rows 3 and 4 remain.
    if (ry > y0 + h || ry + kWallRow < y0) continue;
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: row -1 gives 3, the same plate as row 3, and row 4 gives 0.
    int cell = ((k % 4) + 4) % 4;  // the same plate every period
    for (int c = 0; c < 4; ++c) {
      // Lays the plates like bricks: even cells start at 24 and odd cells at 96, half a plate
      // further right, so the upright joints of neighbouring rows do not line up.
      double px = 96 + c * 144 + ((cell % 2) ? 72 : 0) - 72;
      double pw = 144;
      cairo_save(cr);
      cairo_rectangle(cr, px + 3, ry + 3, pw - 6, kWallRow - 6);
      // The path is kept so that the fill below can use it again. The clip then holds the brushing
      // and rust inside this plate until the restore.
      cairo_clip_preserve(cr);
      // The remainder is 0, 1 or 2, which gives a mix of 0, 0.5 or 1 between the two greys, so
      // plates side by side differ in tone.
      Rgb base = mix(hex(0x3a444e), hex(0x303941), ((c + cell) % 3) / 2.0);
      linear(cr, 0, ry, 0, ry + kWallRow, {{0, lighten(base, 0.08)}, {1, darken(base, 0.25)}});
      cairo_fill(cr);
      // The seeds here and for the rust come from the cell and the column, not from k. Seeding
      // from k would give row 4 other marks than row 0 and break the repeat. Multiplying by 7 and
      // 11 keeps the seeds of different plates apart, as c stays below 4.
      brushed(cr, px, ry, pw, kWallRow, 1000 + cell * 7 + c, 0.05);
      rust(cr, px, ry + kWallRow * 0.55, pw, kWallRow * 0.45, 300 + cell * 11 + c, 2, 22);
      cairo_restore(cr);
      // The fill used up the path, so the outline is built again. It is drawn after the restore
      // because the plate's clip would cut away the outer half of the line.
      cairo_rectangle(cr, px + 3, ry + 3, pw - 6, kWallRow - 6);
      stroke(cr, hex(0x161a1f), 3);
      cairo_move_to(cr, px + 5, ry + 5);
      cairo_line_to(cr, px + pw - 5, ry + 5);
      stroke(cr, hex(0x5a6672), 1.5, 0.7);
      // Places five rivets, at 14, 43, 72, 101 and 130 from the plate's left edge. The first and
      // last are both 14 units from their side, so the row is symmetrical.
      for (double rx = px + 14; rx < px + pw - 8; rx += 29) {
        rivet(cr, rx, ry + 12, 3.5);
        rivet(cr, rx, ry + kWallRow - 12, 3.5);
      }
    }
  }
  // Vertical pipes on the left and cable runs on the right.
  for (int i = 0; i < 2; ++i) {
    double x = 110 + i * 26;
    cairo_rectangle(cr, x - 9, y0, 18, h);
    linear(cr, x - 9, 0, x + 9, 0, {{0, hex(0x3c2a1c)}, {0.35, hex(0x8a5a34)}, {0.6, hex(0x6a4226)}, {1, hex(0x2a1c12)}});
    cairo_fill(cr);
    for (int k = -1; k <= 8; ++k) {
      // Collars are 1362 / 6 = 227 units apart, a whole number to the period, so they repeat with
      // the wall. The second pipe's collars sit 40 units lower than the first one's.
      double cy = k * (kWallPeriod / 6) + 60 + i * 40;
      roundRect(cr, x - 12, cy, 24, 12, 3);
      steelFill(cr, x - 12, cy, x - 12, cy + 12, hex(0x6a4a30));
      // Drops the outline instead of stroking it as the other steel parts do, so that these
      // collars get no ink edge and nothing is carried into the next shape.
      cairo_new_path(cr);
    }
  }
  for (int i = 0; i < 3; ++i) {
    double x = 630 + i * 12;
    cairo_rectangle(cr, x - 4, y0, 8, h);
    set(cr, i == 1 ? hex(0x5a2a22) : hex(0x1e2226));
    cairo_fill(cr);
  }
  // Columns: I-beams near both edges with hazard bands at their feet.
  for (int s = 0; s < 2; ++s) {
    double x = s ? W - 56 : 0;
    cairo_rectangle(cr, x, y0, 56, h);
    linear(cr, x, 0, x + 56, 0,
           {{0, hex(0x22282e)}, {0.15, hex(0x56616c)}, {0.5, hex(0x404a54)}, {0.85, hex(0x56616c)}, {1, hex(0x1a1e22)}});
    cairo_fill(cr);
    cairo_rectangle(cr, x + 18, y0, 20, h);
    linear(cr, x + 18, 0, x + 38, 0, {{0, hex(0x1c2126)}, {0.5, hex(0x2e363e)}, {1, hex(0x1c2126)}});
    cairo_fill(cr);
    for (int k = -1; k <= 8; ++k) {
      double ry = k * kWallRow;
      // The margin of 40 covers the bracket's reach of 16 units above and below its row line. Row
      // 3 lies at 1021.5, so its bracket spans 1005.5 to 1037.5 and crosses the tile border at
      // 1024. Both tiles must draw it for the halves to meet.
      if (ry < y0 - 40 || ry > y0 + h + 40) continue;
      roundRect(cr, x + 2, ry - 16, 52, 32, 4);
      steelFill(cr, x, ry - 16, x, ry + 16, hex(0x4a545e));
      stroke(cr, hex(0x14181c), 2);
      rivet(cr, x + 12, ry, 4);
      rivet(cr, x + 44, ry, 4);
    }
  }
  // Warm lamp pools at the top of each row to give the shaft some depth.
  for (int k = -1; k <= 5; ++k) {
    double ry = k * kWallRow;
    // A pool reaches from 110 above its row line to 230 below, so the limits are wider than for
    // the plates. Row 4 at 1362 still lights bk_1_2 from 1252 down, matching what row 0 does above
    // the top of bk_1_1.
    if (ry > y0 + h + 200 || ry < y0 - 400) continue;
    // Lamps alternate between right and left. Odd negative rows leave a remainder of -1, which
    // also counts as true, so row -1 falls on the same side as row 3.
    double lx = (k % 2) ? 250 : 520;
    cairo_save(cr);
    cairo_translate(cr, lx, ry + 60);
    // Stretches the round pool to 272 units either side while its height stays at 170. The scale
    // is undone before the lamp housing is drawn, which therefore keeps its true shape.
    cairo_scale(cr, 1.6, 1);
    radial(cr, 0, 0, 0, 170, {{0, pal::lamp, 0.22}, {1, pal::lamp, 0}});
    circle(cr, 0, 0, 170);
    cairo_fill(cr);
    cairo_restore(cr);
    roundRect(cr, lx - 26, ry + 26, 52, 16, 6);
    steelFill(cr, lx, ry + 26, lx, ry + 42, hex(0x2a3036));
    stroke(cr, pal::ink, 2);
    roundRect(cr, lx - 18, ry + 40, 36, 8, 4);
    set(cr, hex(0xffe0a0));
    cairo_fill(cr);
  }
  // Vignette towards the edges.
  cairo_rectangle(cr, 0, y0, W, h);
  linear(cr, 0, 0, W, 0, {{0, pal::ink, 0.45}, {0.15, pal::ink, 0}, {0.85, pal::ink, 0}, {1, pal::ink, 0.45}});
  cairo_fill(cr);
  cairo_restore(cr);
}

// --------------------------------------------------------------------- pipes

const Rgb kPipe = hex(0x2f7f86);

// Fills a straight run of pipe between heights top and bot and inks only those two edges. The left
// and right ends stay open, so pieces laid end to end show no dividing line.
void pipeBody(cairo_t* cr, double x, double w, double top, double bot) {
  cairo_rectangle(cr, x, top, w, bot - top);
  linear(cr, 0, top, 0, bot,
         {{0, hex(0x0e2a2e)}, {0.12, lighten(kPipe, 0.35)}, {0.3, lighten(kPipe, 0.55)}, {0.5, kPipe},
          {0.85, darken(kPipe, 0.45)}, {1, hex(0x0a1a1c)}});
  cairo_fill(cr);
  cairo_move_to(cr, x, top);
  cairo_line_to(cr, x + w, top);
  cairo_move_to(cr, x, bot);
  cairo_line_to(cr, x + w, bot);
  stroke(cr, pal::ink, 2.5);
}

void pipeSegment(cairo_t* cr) {
  // Starts one unit before the box and ends one unit after it. drawFrame clips the excess, so the
  // pipe has full colour right up to both side edges and no soft seam between segments.
  pipeBody(cr, -1, 102, 7, 44);
  cairo_save(cr);
  // Limits the rust to the pipe's own body, heights 7 to 44, so that no stain lands on the
  // transparent area around it.
  cairo_rectangle(cr, 0, 7, 100, 37);
  cairo_clip(cr);
  rust(cr, 0, 20, 100, 24, 41, 3, 8);
  cairo_restore(cr);
}

void pipeJoint(cairo_t* cr) {
  // The collar reaches from 0.5 to 50.5 and so stands proud of the pipe's 7 to 44 on both sides,
  // hiding the place where two segments meet.
  roundRect(cr, 1, 0.5, 16, 50, 3);
  linear(cr, 0, 0, 0, 51,
         {{0, hex(0x4a5560)}, {0.2, hex(0xd0d8de)}, {0.45, hex(0x8a96a0)}, {0.8, hex(0x3a434c)}, {1, hex(0x22282e)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2);
  rivet(cr, 9, 6, 2.6);
  rivet(cr, 9, 45, 2.6);
  cairo_move_to(cr, 4, 10);
  cairo_line_to(cr, 4, 41);
  stroke(cr, pal::white, 1.2, 0.4);
}

// The parts are layered: pipe first, then the cap over its left end, then the flange from 14 to 23
// over the join between them at 16 to 18. The pipe runs to 33 in a box 32 wide, so the right edge
// is cut clean for the next segment.
void pipeEnd(cairo_t* cr) {
  // Closes the pipe on the left: a domed cap, a flange, then pipe to the right.
  pipeBody(cr, 16, 17, 7, 44);
  cairo_move_to(cr, 18, 5);
  cairo_curve_to(cr, 2, 5, 1, 46, 18, 46);
  cairo_close_path(cr);
  linear(cr, 0, 5, 0, 46, {{0, hex(0x0e2a2e)}, {0.25, lighten(kPipe, 0.5)}, {0.55, kPipe}, {1, hex(0x0a1a1c)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2.5);
  roundRect(cr, 14, 0.5, 9, 50, 2);
  linear(cr, 0, 0, 0, 51, {{0, hex(0x4a5560)}, {0.2, hex(0xd0d8de)}, {0.5, hex(0x8a96a0)}, {1, hex(0x22282e)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2);
  ellipse(cr, 8, 16, 4, 6);
  set(cr, pal::white, 0.35);
  cairo_fill(cr);
}

void pipeElbow(cairo_t* cr) {
  // A quarter bend from the left edge down to the bottom edge.
  cairo_save(cr);
  // Draws the same arc twice, ink 38 wide and then colour 33 wide, which leaves an outline of (38
  // - 33) / 2 = 2.5 units on each side, the line width pipeBody uses.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_new_path(cr);
    // The bend is centred on the box's bottom left corner with a radius of 25.5, so its middle
    // line meets the left and bottom edges at their midpoints. That is also the middle of a
    // straight pipe, (7 + 44) / 2, so the pieces line up.
    cairo_arc(cr, 0, 51, 25.5, -kPi / 2, 0);
    stroke(cr, pass ? kPipe : pal::ink, pass ? 33 : 38);
  }
  cairo_arc(cr, 0, 51, 20, -kPi / 2, 0);
  stroke(cr, lighten(kPipe, 0.5), 6, 0.7);
  cairo_restore(cr);
  roundRect(cr, 0, 2, 10, 48, 2);
  steelFill(cr, 0, 2, 0, 50, pal::steel);
  stroke(cr, pal::ink, 1.5);
}

// ------------------------------------------------------------ conveyor parts

void beltTop(cairo_t* cr) {
  // Rubber belt with cleats; stretches freely sideways.
  roundRect(cr, 0, 2, 200, 17, 2);
  linear(cr, 0, 2, 0, 19, {{0, hex(0x4a4f55)}, {0.3, hex(0x2a2e33)}, {1, hex(0x101214)}});
  cairo_fill(cr);
  // Cleats start at 4, 16 and so on up to 196. The last one would end at 202 and is cut by the
  // frame's clip at 200.
  for (double x = 4; x < 200; x += 12) {
    roundRect(cr, x, 2, 6, 5, 1);
    set(cr, hex(0x5c636b));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 0, 13, 200, 3);
  set(cr, pal::hazard, 0.85);
  cairo_fill(cr);
  // Only the long edges are inked. Lines across the ends would show up as bars wherever two
  // lengths of belt meet.
  cairo_move_to(cr, 0, 2);
  cairo_line_to(cr, 200, 2);
  cairo_move_to(cr, 0, 19);
  cairo_line_to(cr, 200, 19);
  stroke(cr, pal::ink, 1.5);
}

void beltTopEnd(cairo_t* cr) {
  // The belt's right end turning round its drum.
  cairo_move_to(cr, 0, 2);
  cairo_line_to(cr, 1, 2);
  // The half circle runs from the belt's upper edge at 2 to its lower edge at 19, so the radius is
  // 17 / 2 = 8.5 around height 10.5. Changing the belt's thickness in beltTop means changing this
  // arc and the gradient with it.
  cairo_arc(cr, 1, 10.5, 8.5, -kPi / 2, kPi / 2);
  cairo_line_to(cr, 0, 19);
  cairo_close_path(cr);
  linear(cr, 0, 2, 0, 19, {{0, hex(0x4a4f55)}, {0.3, hex(0x2a2e33)}, {1, hex(0x101214)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 1.5);
}

void beltTopJoint(cairo_t* cr) {
  cairo_rectangle(cr, 0, 2, 10, 17);
  linear(cr, 0, 2, 0, 19, {{0, hex(0x4a4f55)}, {1, hex(0x101214)}});
  cairo_fill(cr);
  cairo_rectangle(cr, 3, 1, 4, 19);
  steelFill(cr, 3, 0, 7, 0, pal::steel);
  stroke(cr, pal::ink, 1);
}

void beltBelowMiddle(cairo_t* cr) {
  // The frame under the belt: a steel channel with a hazard strip.
  cairo_rectangle(cr, 0, 0, 200, 29);
  linear(cr, 0, 0, 0, 29, {{0, hex(0x6a747e)}, {0.2, hex(0x9aa4ae)}, {0.5, hex(0x56606a)}, {1, hex(0x22282e)}});
  cairo_fill(cr);
  hazard(cr, 0, 9, 200, 11, 8, false);
  cairo_move_to(cr, 0, 0.75);
  cairo_line_to(cr, 200, 0.75);
  cairo_move_to(cr, 0, 28.25);
  cairo_line_to(cr, 200, 28.25);
  stroke(cr, pal::ink, 1.5);
}

void beltBelowEnd(cairo_t* cr) {
  // Left end of the frame: rounded nose.
  cairo_move_to(cr, 12, 0);
  cairo_line_to(cr, 6, 0);
  // Both control points lie at x = 0, but the curve itself comes no closer than x = 1.5, which
  // leaves room for the outline. The gradient below repeats the one in beltBelowMiddle, so the
  // shading runs on across the join.
  cairo_curve_to(cr, 0, 0, 0, 29, 6, 29);
  cairo_line_to(cr, 12, 29);
  cairo_close_path(cr);
  linear(cr, 0, 0, 0, 29, {{0, hex(0x6a747e)}, {0.2, hex(0x9aa4ae)}, {0.5, hex(0x56606a)}, {1, hex(0x22282e)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 1.5);
  rivet(cr, 6, 14.5, 2.5);
}

// Tooth depth, hub and line widths are all fractions of r, so the cog looks the same at any
// radius.
void smallCog(cairo_t* cr, double cx, double cy, double r, int teeth, Rgb c) {
  gear(cr, cx, cy, r, r * 0.78, teeth, 0);
  steelFill(cr, cx - r, cy - r, cx + r, cy + r, c);
  stroke(cr, pal::ink, r * 0.08);
  circle(cr, cx, cy, r * 0.32);
  set(cr, pal::steelDark);
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, r * 0.06);
}

void animatedTape(cairo_t* cr) {
  // The tape frame is the belt top itself, so the two can be shown in each other's place without a
  // visible change.
  beltTop(cr);
}

void movingTape(cairo_t* cr) {
  // One link of the moving floor: a tread plate on a roller.
  roundRect(cr, 2, 6, 49, 26, 7);
  linear(cr, 0, 6, 0, 32, {{0, hex(0x9aa4ae)}, {0.25, hex(0xd8dee4)}, {0.55, hex(0x6a747e)}, {1, hex(0x2a3036)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2);
  for (int i = 0; i < 4; ++i) {
    double x = 10 + i * 11;
    // Each tread mark is a slanted bar whose lower edge is shifted 3 units left. The four start at
    // 10, 21, 32 and 43, so the last ends at 49, inside the plate's right edge at 51.
    polygon(cr, {{x, 11}, {x + 6, 11}, {x + 3, 17}, {x - 3, 17}});
    set(cr, hex(0x3a4148), 0.8);
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 4, 21, 45, 5);
  set(cr, pal::hazard);
  cairo_fill(cr);
  rivet(cr, 8, 28.5, 2);
  rivet(cr, 45, 28.5, 2);
}

// ------------------------------------------------------------- big cogs

void bigCog(cairo_t* cr, double S, int teeth, int spokes, uint32_t seed, Rgb base) {
  // Every measure is a fraction of S, so the three cogs share one design. The outer radius of
  // 0.495 S leaves a thin margin inside the square for the ink line.
  double c = S / 2, rOut = S * 0.495, rRoot = S * 0.43;
  cairo_save(cr);
  // With the even-odd rule, the cut-outs and axle hole inside the gear outline become real
  // openings, whichever way their arcs run. The clip for rust and brushing follows the same rule,
  // so those marks stay off the holes.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  gear(cr, c, c, rOut, rRoot, teeth, 0);
  // Cut-outs between spokes and the axle hole.
  double rim = S * 0.34, hub = S * 0.12;
  for (int i = 0; i < spokes; ++i) {
    // The angles leave 0.16 radians free either side of a spoke at the rim and 0.42 near the hub.
    // In length that is about 0.054 S and 0.081 S, so the spokes widen towards the hub.
    double a0 = 2 * kPi * i / spokes + 0.16, a1 = 2 * kPi * (i + 1) / spokes - 0.16;
    double b0 = 2 * kPi * i / spokes + 0.42, b1 = 2 * kPi * (i + 1) / spokes - 0.42;
    cairo_new_sub_path(cr);
    cairo_arc(cr, c, c, rim, a0, a1);
    // Runs back along the inner edge, so b1 has to be greater than b0. That needs 2 pi / spokes
    // above 0.84, which holds up to 7 spokes. With 8 the sector is only 0.785, and cairo would
    // sweep almost a full circle instead.
    cairo_arc_negative(cr, c, c, hub * 1.6, b1, b0);
    cairo_close_path(cr);
  }
  circle(cr, c, c, S * 0.04);
  radial2(cr, c - S * 0.15, c - S * 0.2, 0, c, c, rOut,
          {{0, lighten(base, 0.35)}, {0.5, base}, {0.9, darken(base, 0.35)}, {1, darken(base, 0.6)}});
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  rust(cr, 0, 0, S, S, seed, 8, S * 0.08);
  brushed(cr, 0, 0, S, S, seed + 1, 0.05);
  cairo_restore(cr);
  stroke(cr, pal::ink, S * 0.01);
  cairo_restore(cr);
  // Rim ring and hub.
  circle(cr, c, c, rim + S * 0.025);
  stroke(cr, darken(base, 0.5), S * 0.012, 0.8);
  circle(cr, c, c, rRoot - S * 0.02);
  stroke(cr, lighten(base, 0.3), S * 0.006, 0.5);
  circle(cr, c, c, hub * 1.3);
  stroke(cr, darken(base, 0.5), S * 0.012, 0.8);
  for (int i = 0; i < spokes; ++i) {
    // The half step puts each rivet at the middle angle of a cut-out. At 0.126 S from the centre
    // it still sits on the hub, since the openings begin at 0.192 S.
    double a = 2 * kPi * (i + 0.5) / spokes;
    rivet(cr, c + std::cos(a) * hub * 1.05, c + std::sin(a) * hub * 1.05, S * 0.014);
  }
}

// ------------------------------------------------------------- pickups, pills

void boltPickup(cairo_t* cr) {
  glow(cr, 36.5, 36.5, 36, pal::gold, 0.35);
  goldBolt(cr, 36.5, 36.5, 27);
}

void boltIconHud(cairo_t* cr) {
  // A chunky hex nut in three-quarter view.
  const double cx = 49, cy = 36, r = 38, sq = 0.55, depth = 16;
  shadow(cr, cx + 3, cy + depth + 10, r * 1.0, r * 0.4, 0.45);
  std::vector<std::pair<double, double>> top, bot;
  for (int i = 0; i < 6; ++i) {
    double a = kPi / 6 + i * kPi / 3;
    top.push_back({cx + r * std::cos(a), cy + r * sq * std::sin(a)});
    bot.push_back({cx + r * std::cos(a), cy + depth + r * sq * std::sin(a)});
  }
  // Side faces that face the viewer (lower half).
  for (int i = 0; i < 6; ++i) {
    int j = (i + 1) % 6;
    // The sine of a face's middle angle tells whether it points down the screen, towards the
    // viewer. Faces 0 and 1, at 60 and 120 degrees, do; those at 180 and 360 are seen edge on and
    // have no width.
    double mid = std::sin(kPi / 6 + (i + 0.5) * kPi / 3);
    if (mid <= 0) continue;
    polygon(cr, {top[i], top[j], bot[j], bot[i]});
    // The cosine lights the nut from the right: the face at 60 degrees gets 0.375 and the one at
    // 120 degrees gets 0.125, nearer the darker gold.
    double shade = 0.25 + 0.25 * std::cos(kPi / 6 + (i + 0.5) * kPi / 3);
    linear(cr, 0, cy, 0, cy + depth + r * sq,
           {{0, mix(hex(0xe09a18), hex(0xffd24a), shade)}, {1, mix(hex(0x8a520c), hex(0xc07a14), shade)}});
    cairo_fill_preserve(cr);
    stroke(cr, hex(0x4a2a05), 2.5);
  }
  polygon(cr, top);
  linear(cr, cx - r, cy - r * sq, cx + r, cy + r * sq, {{0, hex(0xfff3b0)}, {0.4, hex(0xffd24a)}, {1, hex(0xd08c16)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x4a2a05), 2.5);
  ellipse(cr, cx, cy, r * 0.42, r * 0.42 * sq);
  radial(cr, cx, cy, 0, r * 0.42, {{0, hex(0x3a2205)}, {0.8, hex(0x7a4a0a)}, {1, hex(0xb07818)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x4a2a05), 2);
  ellipse(cr, cx - r * 0.5, cy - r * 0.2, r * 0.2, r * 0.06);
  set(cr, pal::white, 0.8);
  cairo_fill(cr);
  star(cr, cx + r * 0.62, cy - r * 0.38, 9, 2, 4, 0);
  set(cr, pal::white, 0.95);
  cairo_fill(cr);
}

using IconFn = void (*)(cairo_t*, double cx, double cy, double s);

// Like the other icon functions, this only adds a path around (cx, cy), with s as roughly half the
// icon's height. It must not paint or set colours, because pill fills and outlines the path
// afterwards.
void iconBolt(cairo_t* cr, double cx, double cy, double s) {
  polygon(cr, {{cx + s * 0.12, cy - s}, {cx - s * 0.55, cy + s * 0.12}, {cx - s * 0.02, cy + s * 0.12},
               {cx - s * 0.2, cy + s}, {cx + s * 0.55, cy - s * 0.18}, {cx + s * 0.02, cy - s * 0.18}});
}

void iconMask(cairo_t* cr, double cx, double cy, double s) {
  // Diving mask with a snorkel.
  roundRect(cr, cx - s * 0.85, cy - s * 0.45, s * 1.5, s * 0.9, s * 0.4);
  roundRect(cr, cx + s * 0.55, cy - s * 1.0, s * 0.28, s * 1.2, s * 0.14);
  circle(cr, cx + s * 0.69, cy - s * 1.0, s * 0.2);
}

void iconShield(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy - s);
  cairo_curve_to(cr, cx + s * 0.4, cy - s * 0.75, cx + s * 0.7, cy - s * 0.75, cx + s * 0.85, cy - s * 0.8);
  cairo_curve_to(cr, cx + s * 0.9, cy + s * 0.1, cx + s * 0.5, cy + s * 0.7, cx, cy + s);
  cairo_curve_to(cr, cx - s * 0.5, cy + s * 0.7, cx - s * 0.9, cy + s * 0.1, cx - s * 0.85, cy - s * 0.8);
  cairo_curve_to(cr, cx - s * 0.7, cy - s * 0.75, cx - s * 0.4, cy - s * 0.75, cx, cy - s);
  cairo_close_path(cr);
}

void iconKey(cairo_t* cr, double cx, double cy, double s) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // Turns the key so that its shaft points to the upper right. cairo transforms points as they are
  // added and restore leaves the path alone, so the shape stays turned when pill paints it later.
  cairo_rotate(cr, -kPi / 4);
  cairo_new_sub_path(cr);
  cairo_arc(cr, -s * 0.55, 0, s * 0.45, 0, 2 * kPi);
  cairo_new_sub_path(cr);
  // The inner circle starts a sub-path of its own, so no line joins it to the outer one. Running
  // the opposite way, it leaves the ring open under either fill rule.
  cairo_arc_negative(cr, -s * 0.55, 0, s * 0.18, 2 * kPi, 0);
  cairo_new_sub_path(cr);
  cairo_rectangle(cr, -s * 0.15, -s * 0.13, s * 1.25, s * 0.26);
  cairo_rectangle(cr, s * 0.6, 0, s * 0.18, s * 0.42);
  cairo_rectangle(cr, s * 0.88, 0, s * 0.2, s * 0.32);
  cairo_restore(cr);
}

void iconBattery(cairo_t* cr, double cx, double cy, double s) {
  roundRect(cr, cx - s * 0.45, cy - s * 0.8, s * 0.9, s * 1.7, s * 0.15);
  cairo_rectangle(cr, cx - s * 0.2, cy - s * 1.0, s * 0.4, s * 0.22);
}

void iconBall(cairo_t* cr, double cx, double cy, double s) {
  circle(cr, cx, cy + s * 0.1, s * 0.8);
}

void iconDrop(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy - s);
  cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.4, cx + s * 0.75, cy, cx + s * 0.75, cy + s * 0.35);
  // The arc starts at (cx + 0.75 s, cy + 0.35 s), exactly where the curve before it ended, and
  // passes through the bottom to the left side. Moving one without the other would add a straight
  // edge to the drop.
  cairo_arc(cr, cx, cy + s * 0.35, s * 0.75, 0, kPi);
  cairo_curve_to(cr, cx - s * 0.75, cy, cx - s * 0.3, cy - s * 0.4, cx, cy - s);
  cairo_close_path(cr);
}

// A capsule standing upright: coloured cap, pale lower half, icon in front.
// A pill capsule with its kind's icon. The run's pill buttons and the start
// overlay's icons centre the frame 50 above the screen's bottom edge, so
// its lowest 14 of 128 units (10.5 of the 96 drawn here) lie off the
// screen: the pill keeps above them.
constexpr double kPillShownH = 84;

void pill(cairo_t* cr, Rgb c, IconFn icon) {
  const double W = 87, cx = W / 2, cy = 41;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, W, kPillShownH);
  cairo_clip(cr);
  shadow(cr, cx, 78, 26, 4, 0.45);
  glow(cr, cx, cy, 40, c, 0.35);
  // The capsule spans heights 5 to 77 upright. Tilted by 0.32 radians and with its outline it
  // reaches down to about 78, so the clip at kPillShownH does not touch it.
  const double w = 46, h = 72, x = cx - w / 2, y = cy - h / 2;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, 0.32);
  cairo_translate(cr, -cx, -cy);
  roundRect(cr, x, y, w, h, w / 2);
  // Saving does not affect the path, so the capsule outline built above is what becomes the clip.
  // Inside it both halves can be plain rectangles, and their corners are trimmed to the round
  // ends.
  cairo_save(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, x, y, w, h / 2);
  linear(cr, x, 0, x + w, 0, {{0, darken(c, 0.45)}, {0.3, lighten(c, 0.35)}, {0.6, c}, {1, darken(c, 0.55)}});
  cairo_fill(cr);
  cairo_rectangle(cr, x, y + h / 2, w, h / 2);
  linear(cr, x, 0, x + w, 0,
         {{0, hex(0x8a96a0)}, {0.3, hex(0xffffff)}, {0.6, hex(0xe4eaee)}, {1, hex(0x76828c)}});
  cairo_fill(cr);
  cairo_rectangle(cr, x, y + h / 2 - 3, w, 6);
  set(cr, darken(c, 0.6));
  cairo_fill(cr);
  roundRect(cr, x + w * 0.18, y + 6, w * 0.2, h - 12, w * 0.1);
  set(cr, pal::white, 0.45);
  cairo_fill(cr);
  cairo_restore(cr);
  // The capsule's clip is gone but the tilt still applies, so the outline lands on the same shape
  // and keeps its full width. The next restore takes the tilt away for the upright badge.
  roundRect(cr, x, y, w, h, w / 2);
  stroke(cr, pal::ink, 3.5);
  cairo_restore(cr);
  // Icon badge, upright, over the middle.
  circle(cr, cx, cy, 24);
  radial2(cr, cx - 6, cy - 8, 0, cx, cy, 24, {{0, lighten(c, 0.3)}, {0.7, darken(c, 0.2)}, {1, darken(c, 0.5)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  circle(cr, cx, cy, 20.5);
  stroke(cr, lighten(c, 0.6), 1.5, 0.8);
  // Lets icons with inner outlines, such as the key's ring, show the badge through their holes.
  // The normal rule is set again after the icon is filled, so the gloss is drawn under it.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  icon(cr, cx, cy, 13.5);
  set(cr, pal::white);
  cairo_fill_preserve(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  stroke(cr, pal::ink, 2);
  gloss(cr, cx - 20, cy - 23, 40, 22, 0.5);
  cairo_restore(cr);
}

// -------------------------------------------------------------- door parts

void doorWall(cairo_t* cr, const char* sign, Rgb signColor) {
  // Paints from back to front: plates across the whole width, then the door frame over their
  // middle, then the dark opening and the sign. The frame spans 176 to 354 and so is centred on
  // 265, half of W, as are the sign box and its text.
  const double W = 530, H = 215;
  // Side walls: riveted plates either side of the door frame.
  roundRect(cr, 8, 24, W - 16, H - 24, 10);
  linear(cr, 0, 24, 0, H, {{0, hex(0x4e5862)}, {1, hex(0x2a3036)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 4);
  cairo_save(cr);
  // The outline is built a second time because the stroke used up the first. As a clip it keeps
  // brushing, rust and seams inside the rounded corners.
  roundRect(cr, 8, 24, W - 16, H - 24, 10);
  cairo_clip(cr);
  brushed(cr, 8, 24, W - 16, H - 24, 91, 0.06);
  rust(cr, 8, 120, W - 16, 95, 92, 6, 18);
  for (int i = 0; i < 6; ++i) {
    double x = 8 + i * 86;
    cairo_move_to(cr, x, 24);
    cairo_line_to(cr, x, H);
    stroke(cr, pal::ink, 2.5, 0.7);
  }
  cairo_restore(cr);
  for (double x = 24; x < W - 16; x += 43) {
    rivet(cr, x, 36, 4);
    rivet(cr, x, H - 12, 4);
  }
  // Door frame: hazard-striped posts and a lintel with the sign.
  const double dx0 = 176, dx1 = 354;
  roundRect(cr, dx0, 4, dx1 - dx0, H - 4, 8);
  steelFill(cr, dx0, 0, dx0, H, hex(0x6a747e));
  stroke(cr, pal::ink, 4);
  hazard(cr, dx0 + 4, 40, 10, H - 44, 8);
  hazard(cr, dx1 - 14, 40, 10, H - 44, 8);
  roundRect(cr, dx0 + 14, 16, dx1 - dx0 - 28, H - 16, 4);
  linear(cr, 0, 16, 0, H, {{0, hex(0x0c0f12)}, {1, hex(0x1e2328)}});
  cairo_fill(cr);
  // Sign box over the door.
  roundRect(cr, 215, 0, 100, 26, 6);
  linear(cr, 0, 0, 0, 26, {{0, hex(0x202830)}, {1, hex(0x0c1014)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  glow(cr, 265, 13, 50, signColor, 0.35);
  TextStyle st;
  st.size = 20;
  st.fill = signColor;
  st.shadow = false;
  text(cr, sign, 265, 13.5, st);
  // Conduit from the warning lamp mount into the frame.
  cairo_move_to(cr, 135, 60);
  cairo_line_to(cr, 135, 30);
  cairo_line_to(cr, 176, 30);
  stroke(cr, pal::ink, 7);
  cairo_move_to(cr, 135, 60);
  cairo_line_to(cr, 135, 30);
  cairo_line_to(cr, 176, 30);
  stroke(cr, hex(0xb0452a), 3.5);
  roundRect(cr, 104, 76, 62, 62, 10);  // lamp mount plate
  steelFill(cr, 104, 76, 104, 138, hex(0x5a646e));
  stroke(cr, pal::ink, 3);
  // The remainder picks the column and the division the row, giving (110, 82), (160, 82), (110,
  // 132) and (160, 132), each 6 units in from a corner of the mount plate. The angle differs per
  // screw.
  for (int i = 0; i < 4; ++i) screw(cr, 110 + (i % 2) * 50, 82 + (i / 2) * 50, 3.5, 0.6 * i);
}

void doorLight(cairo_t* cr, Rgb c) {
  const double S = 157, m = S / 2;
  // The halo's radius is half the frame, so it fades out at the edges. The lamp is drawn lit in
  // both door frames, which differ in colour alone.
  glow(cr, m, m, m, c, 0.6);
  lamp(cr, m, m, 22, c, true);
}

void openDoorButton(cairo_t* cr) {
  shadow(cr, 40, 70, 36, 8, 0.4);
  roundRect(cr, 6, 40, 68, 30, 8);
  steelFill(cr, 6, 40, 6, 70, pal::steelDark);
  stroke(cr, pal::ink, 3);
  hazard(cr, 10, 58, 60, 8, 6, false);
  ellipse(cr, 40, 38, 26, 12);
  set(cr, darken(pal::green, 0.5));
  cairo_fill(cr);
  // The same ellipse as the dark one beneath it, 6 units higher. The strip of dark green left
  // showing reads as the thickness of the button.
  ellipse(cr, 40, 32, 26, 12);
  radial2(cr, 32, 26, 0, 40, 32, 26, {{0, lighten(pal::green, 0.6)}, {0.6, pal::green}, {1, darken(pal::green, 0.4)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
}

void openDoorStand(cairo_t* cr) {
  shadow(cr, 30, 156, 28, 6, 0.4);
  roundRect(cr, 6, 140, 48, 18, 4);
  steelFill(cr, 6, 140, 6, 158, pal::steelDark);
  stroke(cr, pal::ink, 3);
  roundRect(cr, 20, 20, 20, 122, 4);
  steelFill(cr, 20, 0, 40, 0, pal::steel);
  stroke(cr, pal::ink, 3);
  hazard(cr, 20, 100, 20, 30, 6);
  roundRect(cr, 10, 4, 40, 22, 6);
  steelFill(cr, 10, 4, 10, 26, pal::steelDark);
  stroke(cr, pal::ink, 3);
}

// ---------------------------------------------------------- electric barrier

void emitter(cairo_t* cr) {
  // Drawn pointing up; the top float is the same part flipped.
  const double W = 40, H = 38;
  (void)H;
  cairo_save(cr);
  // Base block with hazard band.
  roundRect(cr, 2, 22, W - 4, 15, 4);
  steelFill(cr, 2, 22, 2, 37, pal::steelDark);
  stroke(cr, pal::ink, 2);
  hazard(cr, 5, 29, W - 10, 5, 4, false);
  // Coil.
  roundRect(cr, 11, 8, 18, 16, 3);
  linear(cr, 11, 0, 29, 0, {{0, hex(0x6a3a10)}, {0.4, hex(0xe08a3a)}, {1, hex(0x5a2a08)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 1.5);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 11, 10 + i * 4);
    cairo_line_to(cr, 29, 11.5 + i * 4);
    stroke(cr, hex(0x3a1a05), 1, 0.8);
  }
  // Electrode ball.
  glow(cr, W / 2, 6, 10, pal::electric, 0.7);
  circle(cr, W / 2, 6, 5);
  radial2(cr, W / 2 - 1.5, 4.5, 0, W / 2, 6, 5, {{0, pal::white}, {0.5, pal::electric}, {1, hex(0x2a8ab0)}});
  cairo_fill(cr);
  cairo_restore(cr);
}

void emitterTop(cairo_t* cr) {
  // 40 x 36, electrode pointing down.
  cairo_save(cr);
  cairo_translate(cr, 0, 36);
  // Flips the emitter and squeezes its 38 units into 36: a height y goes to 36 - y * 36 / 38. The
  // base edge at 38 lands on 0 and the electrode at 6 lands near 30.3, pointing down.
  cairo_scale(cr, 1, -36.0 / 38.0);
  emitter(cr);
  cairo_restore(cr);
}

void emitterBottom(cairo_t* cr) { emitter(cr); }

void lightningBolt(cairo_t* cr, uint32_t seed) {
  const double W = 55, H = 148;
  for (int pass = 0; pass < 3; ++pass) {
    // Starting the generator afresh in each pass gives the same end points, and lightning gets the
    // same seeds too. The wide halo, the bright band and the white core therefore follow one line;
    // a generator kept across passes would pull them apart.
    Rand rnd(seed + 10);
    for (int b = 0; b < 2; ++b) {
      lightning(cr, W / 2 + rnd.range(-4, 4), 0, W / 2 + rnd.range(-4, 4), H, 10, 12, seed * 3 + b);
      if (pass == 0) stroke(cr, pal::electric, 10, 0.25);
      if (pass == 1) stroke(cr, hex(0x9ff0ff), 4, 0.85);
      if (pass == 2) stroke(cr, pal::white, 1.6, 1.0);
    }
  }
  // A stray spark.
  Rand rnd(seed);
  double y = rnd.range(40, 100);
  // Odd seeds throw the spark to the right and even ones to the left. The frames use 17, 34 and
  // 51, so the second goes the other way.
  lightning(cr, W / 2, y, W / 2 + (seed % 2 ? 22 : -22), y + 18, 3, 5, seed + 99);
  stroke(cr, hex(0x9ff0ff), 2, 0.8);
}

void backGlare(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 103, 65);
  // Scales a circle of radius 1 to 103 by 65 units, so gradient and outline both become an ellipse
  // that just fills the 206 x 130 frame.
  cairo_scale(cr, 103, 65);
  radial(cr, 0, 0, 0, 1, {{0, hex(0xcffaff), 0.75}, {0.25, pal::electric, 0.45}, {0.6, hex(0x2a8ad8), 0.15}, {1, hex(0x2a8ad8), 0}});
  circle(cr, 0, 0, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

// ------------------------------------------------------------------- water

constexpr double kWavePeriod = 2596;  // the three strips laid end to end

// Gives the crest height at a position along all three strips. The factors 8, 19 and 3 are whole
// numbers, so each sine completes whole turns in 2596 units and the third strip's end meets the
// first one's start. A fractional factor would leave a step there. The amplitudes add up to 18, so
// the crest stays between 24 and 60.
double waveY(double gx) {
  double t = 2 * kPi * gx / kWavePeriod;
  return 42 + 10 * std::sin(t * 8) + 5 * std::sin(t * 19 + 1.3) + 3 * std::sin(t * 3 + 0.4);
}

void waveBase(cairo_t* cr, double x0, double w) {
  cairo_move_to(cr, 0, 125);
  // Samples the crest every 4 units. The widths 1024 and 548 are multiples of 4, so the last
  // sample falls on the strip's edge; with another width the outline would slope down from the
  // last sample before reaching it.
  for (double x = 0; x <= w + 0.01; x += 4) cairo_line_to(cr, x, waveY(x0 + x));
  cairo_line_to(cr, w, 125);
  cairo_close_path(cr);
  linear(cr, 0, 25, 0, 125, {{0, hex(0x7fd4ff)}, {0.3, hex(0x3aa0e0)}, {1, pal::water}});
  cairo_fill(cr);
}

void waveFoam(cairo_t* cr, double x0, double w, uint32_t seed) {
  // The crest line and its highlight.
  for (double x = 0; x <= w + 0.01; x += 4) {
    double y = waveY(x0 + x);
    if (x == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  stroke(cr, hex(0xe8f8ff), 5);
  for (double x = 0; x <= w + 0.01; x += 4) {
    double y = waveY(x0 + x) + 9;
    if (x == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  stroke(cr, hex(0xbfeaff), 2, 0.7);
  // Bubbles riding under the crest, kept clear of the strip's ends.
  Rand rnd(seed);
  // Gives about one bubble per 22 units of width: 46 on the long strips and 24 on the short one,
  // so they look equally dense.
  int n = int(w / 22);
  for (int i = 0; i < n; ++i) {
    // A bubble is at most 5 units in radius plus 0.6 of line, so a centre 8 units from the end
    // leaves it whole. A bubble cut at the edge would have no other half on the next strip.
    double x = rnd.range(8, w - 8);
    double y = waveY(x0 + x) + rnd.range(10, 60);
    double r = rnd.range(1.5, 5);
    circle(cr, x, y, r);
    stroke(cr, hex(0xe8f8ff), 1.2, 0.9);
    circle(cr, x - r * 0.35, y - r * 0.35, r * 0.3);
    set(cr, pal::white, 0.9);
    cairo_fill(cr);
  }
}

void waterBody(cairo_t* cr) {
  cairo_rectangle(cr, 0, 0, 768, 1100);
  linear(cr, 0, 0, 0, 1100, {{0, hex(0x2a9ae0)}, {0.3, pal::water}, {1, hex(0x0a2a5a)}});
  cairo_fill(cr);
  // Light shafts from the surface.
  Rand rnd(5);
  for (int i = 0; i < 7; ++i) {
    double x = rnd.range(0, 768), w = rnd.range(30, 90);
    // The shaft leans right and widens on the way down. Its gradient reaches zero opacity at 700,
    // the height of the polygon's lower edge, so that edge does not show.
    polygon(cr, {{x, 0}, {x + w, 0}, {x + w * 1.6 + 60, 700}, {x + 60, 700}});
    linear(cr, 0, 0, 0, 700, {{0, pal::white, 0.18}, {1, pal::white, 0}});
    cairo_fill(cr);
  }
}

// Draws a bubble filling a square of side S, with a scaling the opacity of all its colours. The
// gradient's inner circle is moved up and left, towards the highlight.
void bubble(cairo_t* cr, double S, double a) {
  double c = S / 2;
  circle(cr, c, c, S * 0.44);
  radial2(cr, c - S * 0.15, c - S * 0.15, 0, c, c, S * 0.44,
          {{0, pal::white, 0.2 * a}, {0.7, hex(0xbfeaff), 0.25 * a}, {1, pal::white, 0.9 * a}});
  cairo_fill(cr);
  circle(cr, c - S * 0.14, c - S * 0.14, S * 0.12);
  set(cr, pal::white, a);
  cairo_fill(cr);
}

// -------------------------------------------------------------- explosions

void explosion(cairo_t* cr, int step) {
  const double W = 167, H = 146, cx = W / 2, cy = H / 2;
  // Expects step from 1 to 7. Below 1, t turns negative and the square root that sets R has no
  // value.
  double t = (step - 1) / 6.0;  // 0 .. 1
  Rand rnd(200 + step);
  // The fire holds full strength through step 5, drops to 1/3 at step 6 and to 0 at step 7, where
  // the fireball is left out and smoke remains.
  double fire = step <= 5 ? 1.0 : (7 - step) / 3.0;
  // The root makes the blast grow fast and then slow down: R is 20 at step 1, about 57 at step 4
  // and 72 at step 7.
  double R = 20 + 52 * std::sqrt(t);
  // Smoke puffs, growing and greying as the fire dies.
  if (step >= 3) {
    // The seed does not depend on the step, so each puff keeps its direction and its share of R
    // from frame to frame and simply drifts outwards. The flames use rnd, seeded per step, and so
    // change shape in each frame.
    Rand sr(31);
    for (int i = 0; i < 9; ++i) {
      double a = sr.range(0, 2 * kPi), d = R * sr.range(0.3, 0.9);
      double r = R * sr.range(0.35, 0.55);
      // Opacity is 0.75 up to step 5, then 0.75 * 2 / 2.5 = 0.6 at step 6 and 0.3 at step 7.
      double alpha = 0.75 * (step >= 6 ? (8 - step) / 2.5 : 1.0);
      radial(cr, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.8 - t * 10, 0, r,
             {{0, hex(0x5a5552), alpha}, {0.7, hex(0x3a3634), alpha * 0.7}, {1, hex(0x3a3634), 0}});
      circle(cr, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.8 - t * 10, r);
      cairo_fill(cr);
    }
  }
  if (fire > 0) {
    // Fireball: lumpy flame ring.
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 18; ++i) {
      double a = 2 * kPi * i / 18;
      // Even points lie at the full radius and odd ones at 0.72 of it, which makes the spiky edge.
      // The last factor shrinks the ball as it dies, to about 0.73 at step 6.
      double r = R * (i % 2 ? 0.72 : 1.0) * rnd.range(0.85, 1.05) * (0.6 + 0.4 * fire);
      pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r * 0.85});
    }
    polygon(cr, pts);
    radial(cr, cx, cy, 0, R, {{0, hex(0xffffe0), fire}, {0.3, hex(0xffd23a), fire}, {0.65, hex(0xff7a1a), fire * 0.95},
                              {1, hex(0xb8200a), fire * 0.8}});
    cairo_fill(cr);
    glow(cr, cx, cy, R * 1.2, hex(0xffb03a), 0.45 * fire);
  }
  if (step <= 2) {
    star(cr, cx, cy, 30 + step * 18, 8 + step * 4, 8, step * 0.3);
    set(cr, pal::white, 0.95);
    cairo_fill(cr);
  }
  // Flying debris and sparks.
  if (step >= 2 && step <= 6) {
    // Also a fixed seed, so the ten pieces fly along steady paths. Each piece takes two numbers,
    // whichever kind it is; an extra draw in one branch would move all the pieces after it.
    Rand dr(77);
    for (int i = 0; i < 10; ++i) {
      double a = dr.range(0, 2 * kPi), d = R * (0.9 + 0.5 * t) * dr.range(0.8, 1.2);
      double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d * 0.85;
      if (i % 2) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Adding the step turns each scrap by one radian per frame, so it tumbles as it flies.
        cairo_rotate(cr, a + step);
        cairo_rectangle(cr, -4, -2.5, 8, 5);
        set(cr, pal::steelDark);
        cairo_fill_preserve(cr);
        stroke(cr, pal::ink, 1);
        cairo_restore(cr);
      } else {
        circle(cr, x, y, 2.5);
        set(cr, hex(0xffe07a));
        cairo_fill(cr);
      }
    }
  }
}

// ------------------------------------------------------------- lights, HUD

void warningLight(cairo_t* cr, bool on) {
  const double S = 665, c = S / 2;
  if (on) {
    // Beacon beams sweeping out and a broad warm halo.
    glow(cr, c, c, c, pal::lamp, 0.35);
    for (int i = 0; i < 2; ++i) {
      cairo_save(cr);
      cairo_translate(cr, c, c);
      cairo_rotate(cr, i * kPi + 0.35);
      // The beam opens from 18 to about 106 units either side of its axis. Its gradient is fully
      // transparent at distance c, so the wide end has no visible edge.
      polygon(cr, {{0, -18}, {c, -c * 0.32}, {c, c * 0.32}, {0, 18}});
      linear(cr, 0, 0, c, 0, {{0, hex(0xffd27a), 0.55}, {1, hex(0xffd27a), 0}});
      cairo_fill(cr);
      cairo_restore(cr);
    }
    glow(cr, c, c, 150, hex(0xffc060), 0.7);
  }
  // Housing: a cage lamp on a bracket.
  roundRect(cr, c - 60, c + 52, 120, 30, 6);
  steelFill(cr, c, c + 52, c, c + 82, pal::steelDark);
  stroke(cr, pal::ink, 4);
  lamp(cr, c, c, 56, on ? hex(0xff9a1a) : hex(0xc8601a), on);
}

void counterConsole(cairo_t* cr) {
  const double W = 192, H = 98;
  shadow(cr, W / 2, H - 4, W * 0.5, 8, 0.4);
  plate(cr, 3, 3, W - 6, H - 8, 14, hex(0x4e5862), 3);
  cairo_save(cr);
  // Clips the hazard strip to the plate's rounded outline; without it the strip's square ends
  // would stick out at the lower corners.
  roundRect(cr, 3, 3, W - 6, H - 8, 14);
  cairo_clip(cr);
  hazard(cr, 3, H - 17, W - 6, 12, 8, false);
  cairo_restore(cr);
  for (int i = 0; i < 4; ++i) {
    // The four windows start at 29, 63, 97 and 131 and are 32 wide, so the last ends at 163 and
    // leaves 29 on the right as on the left. Their 32 x 56 size goes with the digit strip drawn by
    // scrollingDigits, so the two must change together.
    double x = 29 + i * 34;
    roundRect(cr, x - 2, 22, 36, 60, 5);
    set(cr, pal::ink);
    cairo_fill(cr);
    roundRect(cr, x, 24, 32, 56, 4);
    linear(cr, 0, 24, 0, 80, {{0, hex(0x05080a)}, {0.5, hex(0x1a2228)}, {1, hex(0x05080a)}});
    cairo_fill(cr);
  }
  screw(cr, 14, 16, 4, 0.5);
  screw(cr, W - 14, 16, 4, 2.0);
  screw(cr, 14, 74, 4, 1.1);
  screw(cr, W - 14, 74, 4, 0.2);
  TextStyle st;
  st.size = 12;
  st.weight = "Bold";
  st.fill = hex(0xffe38d);
  st.shadow = false;
  text(cr, "TIME", W / 2, 12, st);
}

void scrollingDigits(cairo_t* cr) {
  // Digit d is centred at 60 d + 38: the counter scrolls the strip by
  // 60 d + 10 to fill its 56-unit window with it.
  TextStyle st;
  st.size = 46;
  st.fill = hex(0xffd27a);
  st.outline = 1.5;
  st.outlineColor = hex(0x3a1a05);
  for (int d = 0; d <= 9; ++d) {
    // The halo of radius 22 ends 60 d + 60 down the strip, before the next digit's window begins
    // at 60 d + 70, so no light from a neighbour shows when a digit is at rest.
    glow(cr, 16, 60 * d + 38, 22, pal::lamp, 0.25);
    text(cr, std::to_string(d), 16, 60 * d + 38, st);
  }
}

void shieldBubble(cairo_t* cr) {
  const double S = 190, c = S / 2, r = S * 0.47;
  circle(cr, c, c, r);
  radial(cr, c, c, 0, r, {{0, pal::electric, 0.05}, {0.75, pal::electric, 0.15}, {0.95, hex(0x9ff0ff), 0.6}, {1, pal::white, 0.9}});
  cairo_fill(cr);
  // Hex weave, faint.
  cairo_save(cr);
  circle(cr, c, c, r);
  cairo_clip(cr);
  for (int row = -6; row <= 6; ++row) {
    for (int col = -6; col <= 6; ++col) {
      // Odd rows move half a step sideways to interlock. Negative odd rows leave -1, which also
      // counts as true. Six rows of 21 reach 126 units from the centre, beyond the bubble's radius
      // of about 89, so the weave fills it and the clip trims the rest.
      double hx = c + col * 24 + (row % 2 ? 12 : 0), hy = c + row * 21;
      regular(cr, hx, hy, 13, 6, kPi / 6);
    }
  }
  // One stroke covers the whole gathered weave, so places where hexagons overlap do not become
  // denser, as they would with a separate translucent stroke for each.
  stroke(cr, pal::electric, 1.2, 0.22);
  cairo_restore(cr);
  circle(cr, c, c, r);
  stroke(cr, hex(0xcffaff), 3, 0.9);
  cairo_save(cr);
  cairo_translate(cr, c - r * 0.4, c - r * 0.45);
  cairo_rotate(cr, -0.7);
  ellipse(cr, 0, 0, r * 0.35, r * 0.12);
  set(cr, pal::white, 0.6);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

// Adds this family's frames to the table in art.cpp. An entry's size must be the box its drawing
// was composed in, because drawFrame scales by requested size over design size: a pill asked for
// at 174 x 192 is drawn at twice its 87 x 96. A name must be unique within the family, since the
// index keeps the later of two equal entries.
void addGameFrames(std::vector<FrameDef>& out) {
  out.push_back({"Game", "bk_1_1", 768, 1024, true, [](cairo_t* cr) { wall(cr, 0, 1024); }});
  // Begins where bk_1_1 ends. It reaches height 1363, one unit past the period, so its last unit
  // repeats the top unit of bk_1_1.
  out.push_back({"Game", "bk_1_2", 768, 339, true, [](cairo_t* cr) { wall(cr, 1024, 339); }});

  out.push_back({"Game", "02_pipe_segment", 100, 51, false, pipeSegment});
  out.push_back({"Game", "02_pipe_joint", 18, 51, false, pipeJoint});
  out.push_back({"Game", "02_pipe_end", 32, 51, false, pipeEnd});
  out.push_back({"Game", "02_pipe_elbow", 51, 51, false, pipeElbow});

  out.push_back({"Game", "03_conveyor_belt_top", 200, 21, false, beltTop});
  out.push_back({"Game", "03_conveyor_belt_top_segment", 40, 21, false, [](cairo_t* cr) {
                   // Squeezes the belt's 200 units into this frame's 40, cleats included, so the
                   // short piece carries the whole pattern.
                   cairo_scale(cr, 0.2, 1);
                   beltTop(cr);
                 }});
  out.push_back({"Game", "03_conveyor_belt_animated_tape", 200, 21, false, animatedTape});
  out.push_back({"Game", "03_conveyor_belt_top_end", 9, 21, false, beltTopEnd});
  out.push_back({"Game", "03_conveyor_belt_top_joint", 10, 21, false, beltTopJoint});
  out.push_back({"Game", "03_conveyor_belt_below_middle", 200, 29, false, beltBelowMiddle});
  out.push_back({"Game", "03_conveyor_belt_below_end", 12, 29, false, beltBelowEnd});
  out.push_back({"Game", "03_conveyor_belt_cog", 30, 30, false,
                 [](cairo_t* cr) { smallCog(cr, 15, 15, 14.5, 8, pal::steelLight); }});
  out.push_back({"Game", "01_moving_tape", 53, 37, false, movingTape});

  out.push_back({"Game", "Large_cog_2", 980, 980, false, [](cairo_t* cr) { bigCog(cr, 980, 28, 6, 11, hex(0x3e464f)); }});
  out.push_back({"Game", "Medium_cog_2", 570, 570, false, [](cairo_t* cr) { bigCog(cr, 570, 18, 5, 12, hex(0x56606b)); }});
  out.push_back({"Game", "Small_cog_2", 500, 500, false, [](cairo_t* cr) { bigCog(cr, 500, 14, 4, 13, hex(0x68727c)); }});

  out.push_back({"Game", "01_gold_bolt", 73, 73, false, boltPickup});
  out.push_back({"Game", "GoldBolt_Icon", 98, 82, false, boltIconHud});
  out.push_back({"Game", "02_power_Kill", 87, 96, false, [](cairo_t* cr) { pill(cr, hex(0xe0342a), iconBolt); }});
  out.push_back({"Game", "03_power_Scuba", 87, 96, false, [](cairo_t* cr) { pill(cr, hex(0x2a7fe0), iconMask); }});
  out.push_back({"Game", "04_power_Teleport", 87, 96, false, [](cairo_t* cr) { pill(cr, hex(0x22b07a), iconShield); }});
  out.push_back({"Game", "05_power_DoorKey", 87, 96, false, [](cairo_t* cr) { pill(cr, hex(0xf0a81a), iconKey); }});
  out.push_back({"Game", "05_power_Energy", 87, 96, false, [](cairo_t* cr) { pill(cr, hex(0xf06a1a), iconBattery); }});
  out.push_back({"Game", "05_power_Rubber", 87, 96, false, [](cairo_t* cr) { pill(cr, hex(0xe04aa0), iconBall); }});
  out.push_back({"Game", "06_power_OilReserve", 87, 96, false, [](cairo_t* cr) { pill(cr, hex(0x5a4a3a), iconDrop); }});

  out.push_back({"Game", "vantorel_DoorWall_1_exit", 530, 215, false, [](cairo_t* cr) { doorWall(cr, "EXIT", hex(0x6aff7a)); }});
  out.push_back({"Game", "vantorel_DoorWall_2_entrance", 530, 215, false, [](cairo_t* cr) { doorWall(cr, "IN", hex(0xffc04a)); }});
  out.push_back({"Game", "vantorel_WarningLight_DoorClosed", 157, 157, false, [](cairo_t* cr) { doorLight(cr, hex(0xff3a2a)); }});
  out.push_back({"Game", "vantorel_WarningLight_DoorOpen", 157, 157, false, [](cairo_t* cr) { doorLight(cr, hex(0x3aff5a)); }});
  out.push_back({"Game", "vantorel_OpenDoor_Button", 60, 40, false, fitted(60, 40, 80, 76, openDoorButton)});
  out.push_back({"Game", "vantorel_OpenDoor_Stand", 100, 60, false, [](cairo_t* cr) {
                   // Lays the upright 60 x 100 stand on its side: a point (x, y) goes to (y, 60 -
                   // x). The head ends up at the left edge and the foot at the right, and the
                   // shift by 60 brings the turned drawing back into the box.
                   cairo_translate(cr, 0, 60);
                   cairo_rotate(cr, -1.5707963267948966);
                   fitted(60, 100, 60, 160, openDoorStand)(cr);
                 }});

  out.push_back({"Game", "floating_electric_barrier_Top", 40, 36, false, emitterTop});
  out.push_back({"Game", "floating_electric_barrier_Bottom", 40, 38, false, emitterBottom});
  out.push_back({"Game", "floating_electric_barrier_BackGlare", 206, 130, false, backGlare});
  for (int i = 1; i <= 3; ++i) {
    // The loop variable is captured by value because the table keeps these functions long after
    // the loop has ended.
    out.push_back({"Game", "floating_electric_barrier_Lightning" + std::to_string(i), 55, 148, false,
                   [i](cairo_t* cr) { lightningBolt(cr, 17 * i); }});
  }

  out.push_back({"Game", "water_level_blue", 768, 1100, false, waterBody});
  out.push_back({"Game", "water_level_bubble", 8, 8, false, [](cairo_t* cr) { bubble(cr, 8, 1.0); }});
  out.push_back({"Game", "water_level_bubble_2", 16, 16, false, [](cairo_t* cr) { bubble(cr, 16, 0.8); }});
  // Each start is the sum of the widths before it, and 2048 + 548 = 2596 closes the period.
  // Changing a width means changing the starts after it and kWavePeriod as well.
  const double starts[3] = {0, 1024, 2048}, widths[3] = {1024, 1024, 548};
  for (int i = 0; i < 3; ++i) {
    double x0 = starts[i], w = widths[i];
    out.push_back({"Game", "water_level_wave_Bubbles_Base_" + std::to_string(i + 1), w, 125, false,
                   [x0, w](cairo_t* cr) { waveBase(cr, x0, w); }});
    // Takes the same start and width as the base strip of the same number, so the foam follows
    // that strip's crest. The seed varies by strip so that the bubbles are not repeated.
    out.push_back({"Game", "water_level_wave_Bubbles_" + std::to_string(i + 1), w, 125, false,
                   [x0, w, i](cairo_t* cr) { waveFoam(cr, x0, w, 61 + i); }});
  }

  for (int i = 1; i <= 7; ++i) {
    out.push_back({"Game", "explosion_anim_" + std::to_string(i), 167, 146, false, [i](cairo_t* cr) { explosion(cr, i); }});
  }
  out.push_back({"Game", "Warning_light_on", 665, 665, false, [](cairo_t* cr) { warningLight(cr, true); }});
  out.push_back({"Game", "Warning_light_off", 665, 665, false, [](cairo_t* cr) { warningLight(cr, false); }});
  out.push_back({"Game", "Counter_Console", 192, 98, false, counterConsole});
  out.push_back({"Game", "scrollingScore", 32, 600, false, scrollingDigits});
  out.push_back({"Game", "shield", 190, 190, false, shieldBubble});
}

}  // namespace art
