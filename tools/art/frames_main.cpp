// The shell's art ("Main" family): the map tower section and floor strip,
// doors and stars, the gates, the panel halves with their arms and seam
// lights, buttons, toggles, badges, counters and the busy cogs.
//
// Buttons whose caption the program draws itself (the menu plate, the buy
// plate) are left blank so the caption is not doubled; the others carry
// their own label.
#include <cmath>
#include <string>

#include "tools/art/registry.h"
#include "tools/art/toolkit.h"

namespace art {

using namespace kit;

namespace {


// ------------------------------------------------------------ map section

constexpr double kRoom = 1433.0 / 4;  // four floors to a section

// Paints back to front: base wash, then four rooms inside their own clip, then the pillars and
// side shading over the whole height. The rooms start at y = 0, 358.25, 716.5 and 1074.75, so the
// fourth ends exactly at 1433. If H changes, kRoom has to change with it.
void mapSection(cairo_t* cr) {
  const double W = 768, H = 1433;
  cairo_rectangle(cr, 0, 0, W, H);
  linear(cr, 0, 0, W, 0, {{0, hex(0x1d2228)}, {0.5, hex(0x3a434c)}, {1, hex(0x1d2228)}});
  cairo_fill(cr);
  for (int room = 0; room < 4; ++room) {
    double y = room * kRoom;
    // Brick-like steel tiles in the back.
    cairo_save(cr);
    // Holds the whole room to its own band until the restore at the end of the loop body. The six
    // tile rows are 360 high against a room of 358.25, so without the clip the last row would
    // spill 1.75 into the next room.
    cairo_rectangle(cr, 0, y, W, kRoom);
    cairo_clip(cr);
    for (int r = 0; r < 6; ++r) {
      // Odd rows are shifted by half a tile, 48, which leaves a gap at the left edge; starting at
      // c = -1 fills it.
      for (int c = -1; c < 9; ++c) {
        double bx = c * 96 + (r % 2) * 48, by = y + r * 60;
        roundRect(cr, bx + 2, by + 2, 92, 56, 4);
        // The tint comes from the indices and not from a random source, so the wall is the same on
        // every run. For c = 2, r = 1 in room 0 the sum is 17, 17 % 5 is 2, and the mix weight is
        // 2 / 8 = 0.25.
        Rgb b = mix(hex(0x3c454e), hex(0x4a3a34), ((c * 7 + r * 3 + room) % 5) / 8.0);
        linear(cr, 0, by, 0, by + 60, {{0, lighten(b, 0.06)}, {1, darken(b, 0.2)}});
        cairo_fill(cr);
      }
    }
    // The seed moves on by one per room, so the four rooms do not get the same pattern of marks.
    // The band starts 120 below the ceiling.
    rust(cr, 0, y + 120, W, kRoom - 120, 500 + room, 7, 28);
    // Each room gets one feature: a sky window, a big fan, a pipe run or a
    // lit sign, so scrolling the tower does not look like one repeated room.
    if (room == 0 || room == 2) {
      // The window stands left in room 0 (x 160 to 340) and right in room 2 (x 428 to 608), so the
      // two window rooms differ as well.
      double wx = room == 0 ? 250 : 518;
      roundRect(cr, wx - 90, y + 60, 180, 200, 90);
      set(cr, hex(0x14181c));
      cairo_fill(cr);
      roundRect(cr, wx - 80, y + 70, 160, 180, 80);
      linear(cr, 0, y + 70, 0, y + 250, {{0, hex(0x2a4a8a)}, {0.6, hex(0xe88a5a)}, {1, hex(0xffcf7a)}});
      cairo_fill(cr);
      for (int i = 0; i < 6; ++i) {
        // A cheap scatter: i * 37 % 40 gives 0, 37, 34, 31, 28, 25, so the six stars lie between y
        // + 100 and y + 137 at uneven heights, the same each time the art is drawn.
        circle(cr, wx - 60 + i * 23, y + 100 + (i * 37 % 40), 1.6);
        set(cr, pal::white, 0.8);
        cairo_fill(cr);
      }
      polygon(cr, {{wx - 80, y + 250}, {wx - 50, y + 200}, {wx - 20, y + 220}, {wx + 20, y + 180}, {wx + 60, y + 215},
                   {wx + 80, y + 200}, {wx + 80, y + 250}});
      set(cr, hex(0x2a2230));
      cairo_fill(cr);
      // The three uprights and the crossbar are gathered into one path and stroked together below,
      // so their crossings show no seams.
      for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, wx + i * 53, y + 62);
        cairo_line_to(cr, wx + i * 53, y + 258);
      }
      cairo_move_to(cr, wx - 88, y + 160);
      cairo_line_to(cr, wx + 88, y + 160);
      stroke(cr, hex(0x20262c), 8);
      // The frame outline comes after the bars on purpose: they end at 88 from the centre, and
      // this stroke covers 87 to 93, which hides their ends.
      roundRect(cr, wx - 90, y + 60, 180, 200, 90);
      stroke(cr, hex(0x5a646e), 6);
    } else if (room == 1) {
      double fx = 560, fy = y + 160;
      circle(cr, fx, fy, 100);
      set(cr, hex(0x111417));
      cairo_fill(cr);
      for (int i = 0; i < 5; ++i) {
        // One blade is drawn around the origin and turned by 72 degrees per step. The save and
        // restore around it keep the turns from adding up, as i already carries the whole angle.
        cairo_save(cr);
        cairo_translate(cr, fx, fy);
        cairo_rotate(cr, i * 2 * kPi / 5);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, 30, -20, 80, -30, 88, 0);
        cairo_curve_to(cr, 60, 10, 30, 12, 0, 0);
        set(cr, hex(0x4a545e));
        cairo_fill(cr);
        cairo_restore(cr);
      }
      circle(cr, fx, fy, 16);
      steelFill(cr, fx, fy - 16, fx, fy + 16, pal::steel);
      // steelFill leaves the path in place, which suits shapes that are outlined next. The hub has
      // no outline, so its circle is dropped here, or the housing stroke below would trace it too.
      cairo_new_path(cr);
      circle(cr, fx, fy, 100);
      stroke(cr, hex(0x5a646e), 10);
      for (int i = 0; i < 8; ++i) {
        cairo_move_to(cr, fx - 100, fy - 80 + i * 22);
        cairo_line_to(cr, fx + 100, fy - 80 + i * 22);
      }
      cairo_save(cr);
      circle(cr, fx, fy, 100);
      cairo_clip(cr);
      stroke(cr, hex(0x2a3036), 3);
      cairo_restore(cr);
    } else {
      // A pipe run with a gauge.
      for (int i = 0; i < 2; ++i) {
        // The two pipes are centred at y + 90 and y + 124 and are 24 thick, which leaves a gap of
        // 10 between them.
        double py = y + 90 + i * 34;
        cairo_rectangle(cr, 60, py - 12, 420, 24);
        linear(cr, 0, py - 12, 0, py + 12, {{0, hex(0x3c2a1c)}, {0.35, hex(0xa86a3a)}, {1, hex(0x2a1c12)}});
        cairo_fill(cr);
        // Clamps land at x = 100, 210, 320 and 430, all within the pipe, which ends at 480.
        for (double x = 100; x < 480; x += 110) {
          roundRect(cr, x, py - 15, 12, 30, 3);
          steelFill(cr, x, py - 15, x, py + 15, pal::steel);
          cairo_new_path(cr);
        }
      }
      // The gauge is centred at y + 107, midway between the two pipes, and its rim starts at x =
      // 486, just past their ends.
      circle(cr, 520, y + 107, 34);
      steelFill(cr, 520, y + 73, 520, y + 141, pal::steelDark);
      cairo_new_path(cr);
      circle(cr, 520, y + 107, 27);
      set(cr, hex(0xf4efe0));
      cairo_fill(cr);
      cairo_move_to(cr, 520, y + 107);
      cairo_line_to(cr, 538, y + 92);
      stroke(cr, pal::red, 3);
    }
    // Hanging lamp with a warm pool below it.
    double lx = room % 2 ? 200 : 600;
    cairo_move_to(cr, lx, y);
    cairo_line_to(cr, lx, y + 40);
    stroke(cr, pal::ink, 3);
    cairo_save(cr);
    // The light pool is a circle of radius 150 drawn under a 1.4 sideways scale, so it becomes an
    // ellipse reaching 210 to each side. It fades to nothing at its rim, so no edge shows, and it
    // is laid before the shade so that the shade is not washed out.
    cairo_translate(cr, lx, y + 150);
    cairo_scale(cr, 1.4, 1);
    radial(cr, 0, 0, 0, 150, {{0, pal::lamp, 0.25}, {1, pal::lamp, 0}});
    circle(cr, 0, 0, 150);
    cairo_fill(cr);
    cairo_restore(cr);
    polygon(cr, {{lx - 8, y + 40}, {lx + 8, y + 40}, {lx + 26, y + 62}, {lx - 26, y + 62}});
    steelFill(cr, lx, y + 40, lx, y + 62, hex(0x2f5a4a));
    stroke(cr, pal::ink, 2);
    // The bulb overlaps the lower edge of the shade by a few units, so it has to be drawn after
    // the shade.
    ellipse(cr, lx, y + 63, 14, 5);
    set(cr, hex(0xfff0c0));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // Pillars at both sides, continuous through the section.
  for (int s = 0; s < 2; ++s) {
    // Drawn after the room clips are gone, in one piece per side, so the joints between rooms do
    // not show in the pillars. They cover x 0 to 64 and 704 to 768, hiding the ends of the tile
    // rows.
    double x = s ? W - 64 : 0;
    cairo_rectangle(cr, x, 0, 64, H);
    linear(cr, x, 0, x + 64, 0,
           {{0, hex(0x1a1e22)}, {0.2, hex(0x6a5446)}, {0.5, hex(0x4a3a30)}, {0.8, hex(0x6a5446)}, {1, hex(0x1a1e22)}});
    cairo_fill(cr);
    for (double yy = 30; yy < H; yy += 60) {
      rivet(cr, x + 14, yy, 4);
      rivet(cr, x + 50, yy, 4);
    }
  }
  cairo_rectangle(cr, 0, 0, W, H);
  // Darkens both sides: ink at 0.4 fades to nothing over the first 12 percent of the width, about
  // 92 units, and returns over the last 12. It lies over the pillars as well, so it must stay
  // last.
  linear(cr, 0, 0, W, 0, {{0, pal::ink, 0.4}, {0.12, pal::ink, 0}, {0.88, pal::ink, 0}, {1, pal::ink, 0.4}});
  cairo_fill(cr);
}

// Stacks four strips from top to bottom: walking surface 0 to 16, hazard lip 16 to 28, girder web
// 28 to 72 and lower flange 72 to 83. The bounds are written out as numbers in several calls, so
// moving one strip means changing its neighbours too.
void mapFloor(cairo_t* cr) {
  const double W = 768, H = 83;
  cairo_rectangle(cr, 0, 0, W, H);
  linear(cr, 0, 0, 0, H, {{0, hex(0x6a747e)}, {0.5, hex(0x3a424a)}, {1, hex(0x181c20)}});
  cairo_fill(cr);
  // Walking surface with a hazard lip.
  cairo_rectangle(cr, 0, 0, W, 16);
  linear(cr, 0, 0, 0, 16, {{0, hex(0xc8d0d8)}, {0.4, hex(0x8a949e)}, {1, hex(0x4a525a)}});
  cairo_fill(cr);
  // Short slanted tread marks, 48 of them at a pitch of 16. The pitch divides 768 exactly, so the
  // rhythm is unbroken where two strips stand side by side.
  for (double x = 0; x < W; x += 16) {
    cairo_move_to(cr, x + 3, 11);
    cairo_line_to(cr, x + 11, 5);
    stroke(cr, hex(0x5a646e), 2.2);
  }
  hazard(cr, 0, 16, W, 12, 12, false);
  // Girder web with lightening holes and rivets.
  cairo_rectangle(cr, 0, 28, W, 44);
  linear(cr, 0, 28, 0, 72, {{0, hex(0x5a4030)}, {0.3, hex(0x8a5e40)}, {1, hex(0x3a2618)}});
  cairo_fill(cr);
  // Twelve holes sit at x = 32, 96 and so on to 736, each 32 wide, with a pair of rivets halfway
  // to the next one.
  for (double x = 32; x < W; x += 64) {
    roundRect(cr, x - 16, 36, 32, 26, 10);
    set(cr, hex(0x1a120c));
    cairo_fill(cr);
    rivet(cr, x + 32, 40, 3.5);
    rivet(cr, x + 32, 60, 3.5);
  }
  // The clip keeps the rust marks on the web, off the hazard lip above and the flange below.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 28, W, 44);
  cairo_clip(cr);
  rust(cr, 0, 28, W, 44, 808, 14, 14);
  cairo_restore(cr);
  cairo_rectangle(cr, 0, 72, W, 11);
  linear(cr, 0, 72, 0, 83, {{0, hex(0x5a646e)}, {1, hex(0x101214)}});
  cairo_fill(cr);
  // The two dark lines cover the joints between web, lip and flange, so they follow after all the
  // fills.
  cairo_move_to(cr, 0, 28);
  cairo_line_to(cr, W, 28);
  cairo_move_to(cr, 0, 72);
  cairo_line_to(cr, W, 72);
  stroke(cr, pal::ink, 2);
}

// ------------------------------------------------------------------ doors

void doorLeaf(cairo_t* cr, bool open) {
  // The frame, number plate and top light are common to both states and only the middle differs,
  // so the door does not shift when one picture replaces the other. The opening and the closed
  // leaf use the same rectangle, 16 in from the sides and from y 22 to 198.
  const double W = 152, H = 200;
  shadow(cr, W / 2, H - 4, W * 0.5, 8, 0.5);
  // Frame.
  roundRect(cr, 2, 2, W - 4, H - 4, 14);
  steelFill(cr, 0, 0, 0, H, hex(0x5a646e));
  stroke(cr, pal::ink, 4);
  if (open) {
    // Leaf slid aside: a bright shaft of light beyond.
    roundRect(cr, 16, 22, W - 32, H - 24, 6);
    radial(cr, W / 2, H * 0.6, 4, H * 0.7, {{0, hex(0xfffbe0)}, {0.4, hex(0xffd27a)}, {1, hex(0xb86a1a)}});
    cairo_fill(cr);
    polygon(cr, {{40, H - 2}, {W - 40, H - 2}, {W - 20, H + 0}, {20, H + 0}});
    set(cr, hex(0xfff0b0), 0.6);
    cairo_fill(cr);
    // Four thin light streaks that fade away from the jamb: their opacity runs 0.3, 0.24, 0.18,
    // 0.12. A fifth and sixth step would bring it to zero, so the formula does not stretch to
    // more.
    for (int i = 0; i < 4; ++i) {
      roundRect(cr, 18 + i * 5, 24, 3, H - 28, 1);
      set(cr, pal::white, 0.3 - i * 0.06);
      cairo_fill(cr);
    }
    // The leaf folded into the left jamb.
    roundRect(cr, 6, 22, 14, H - 24, 3);
    steelFill(cr, 6, 0, 20, 0, hex(0x3a7a5a));
    stroke(cr, pal::ink, 2);
  } else {
    roundRect(cr, 16, 22, W - 32, H - 24, 6);
    linear(cr, 16, 0, W - 16, 0, {{0, hex(0x2e5444)}, {0.35, hex(0x4a806a)}, {0.7, hex(0x3a6a56)}, {1, hex(0x20382e)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 3);
    // Vertical ribs, a cross bar, rivets and a wheel lock.
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, 40 + i * 36, 30);
      cairo_line_to(cr, 40 + i * 36, H - 10);
      stroke(cr, hex(0x1a2a24), 3, 0.7);
    }
    hazard(cr, 16, H - 36, W - 32, 14, 10);
    for (double x = 24; x < W - 16; x += 26) rivet(cr, x, 30, 3);
    circle(cr, W / 2, 130, 20);
    stroke(cr, pal::steelLight, 6);
    // Each pass adds a full diameter, at 0, 60 and 120 degrees, so three lines give six spokes.
    // They are stroked together after the loop, and the rivet then covers the crossing.
    for (int i = 0; i < 3; ++i) {
      double a = i * kPi / 3;
      cairo_move_to(cr, W / 2 + 20 * std::cos(a), 130 + 20 * std::sin(a));
      cairo_line_to(cr, W / 2 - 20 * std::cos(a), 130 - 20 * std::sin(a));
    }
    stroke(cr, pal::steelLight, 4);
    rivet(cr, W / 2, 130, 6);
  }
  // Number plate: a dark lozenge for the level number written over it.
  roundRect(cr, W / 2 - 36, 58, 72, 44, 14);
  // Drawn after the branch, so the plate lies over the lit opening as well as the closed leaf. It
  // ends at y 102, clear of the wheel lock, whose outer edge reaches up to 107.
  linear(cr, 0, 58, 0, 102, {{0, hex(0x151a1e), 0.92}, {1, hex(0x2a3238), 0.92}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x8a949e), 3);
  // Top light.
  roundRect(cr, W / 2 - 26, 6, 52, 12, 5);
  set(cr, open ? hex(0x5aff7a) : hex(0xff4a3a));
  cairo_fill(cr);
  glow(cr, W / 2, 12, 40, open ? hex(0x5aff7a) : hex(0xff4a3a), 0.45);
}

// ------------------------------------------------------------------ stars

void starFrame(cairo_t* cr, bool full) {
  // Both states use the same centre and the same outer radii, 42 and 19, so a star does not jump
  // when it goes from empty to full. The centre lies at 46.98, a little below the middle of the
  // frame at 43.5.
  const double W = 90, H = 87, cx = W / 2, cy = H * 0.54;
  if (full) {
    glow(cr, cx, cy, 45, pal::gold, 0.45);
    // A dark copy set 2 lower peeks out beneath the gold star and gives it thickness, so it must
    // go down first.
    star(cr, cx, cy + 2, 42, 19, 5, 0);
    set(cr, hex(0x5a3508), 0.6);
    cairo_fill(cr);
    star(cr, cx, cy, 42, 19, 5, 0);
    linear(cr, cx - 40, cy - 40, cx + 40, cy + 40, {{0, hex(0xfff6b0)}, {0.4, hex(0xffcf2a)}, {1, hex(0xc0760a)}});
    cairo_fill_preserve(cr);
    stroke(cr, hex(0x5a3508), 3.5);
    // A smaller star on top catches the light; its gradient ends fully transparent, so it melts
    // into the gold below.
    star(cr, cx, cy, 26, 12, 5, 0);
    linear(cr, cx, cy - 26, cx, cy + 20, {{0, hex(0xfffbe0), 0.8}, {1, hex(0xffcf2a), 0}});
    cairo_fill(cr);
    star(cr, cx - 18, cy - 20, 8, 2, 4, 0);
    set(cr, pal::white);
    cairo_fill(cr);
  } else {
    star(cr, cx, cy, 42, 19, 5, 0);
    linear(cr, 0, cy - 40, 0, cy + 40, {{0, hex(0x4a525a)}, {1, hex(0x1c2024)}});
    cairo_fill_preserve(cr);
    stroke(cr, hex(0x0c0e10), 3.5);
    star(cr, cx, cy + 1.5, 33, 15, 5, 0);
    stroke(cr, hex(0x6a747e), 2, 0.8);
  }
}

// ------------------------------------------------------------------ gates

constexpr double kTooth = 96;

// Paints the plain wall shared by both gates between y0 and y1: metal wash, brushed texture, ribs,
// then rust. The seed drives the texture and seed + 1 the rust. Beams, teeth and lock are left to
// the callers, which draw over it.
void gateBody(cairo_t* cr, double y0, double y1, uint32_t seed) {
  const double W = 768;
  cairo_rectangle(cr, 0, y0, W, y1 - y0);
  linear(cr, 0, 0, W, 0,
         {{0, hex(0x2a3036)}, {0.08, hex(0x5a646e)}, {0.3, hex(0x7a848e)}, {0.5, hex(0x6a747e)}, {0.7, hex(0x7a848e)},
          {0.92, hex(0x5a646e)}, {1, hex(0x2a3036)}});
  cairo_fill(cr);
  cairo_save(cr);
  // Keeps the texture and rust inside the body, so nothing is left in the open space beyond it
  // where the teeth stand.
  cairo_rectangle(cr, 0, y0, W, y1 - y0);
  cairo_clip(cr);
  brushed(cr, 0, y0, W, y1 - y0, seed, 0.06);
  // Vertical ribs.
  for (int i = 1; i < 8; ++i) {
    double x = i * 96;
    cairo_rectangle(cr, x - 10, y0, 20, y1 - y0);
    linear(cr, x - 10, 0, x + 10, 0, {{0, hex(0x3a424a)}, {0.4, hex(0xa8b2bc)}, {1, hex(0x2a3036)}});
    cairo_fill(cr);
  }
  rust(cr, 0, y0, W, y1 - y0, seed + 1, 18, 30);
  cairo_restore(cr);
}

// A glass window in the top gate's upper left corner. The screens keep the
// nut icon and count there under the closed gates (the achievements screen
// for good), at gate units x 10 to 290, y 110 to 205 whatever the screen's
// shape (the gate is scaled by the shape, its top edge 103 of its units
// above the screen's); through the glass they show. The glass is frosted
// light: the achievements screen writes its black title across it.
void gateWindow(cairo_t* cr) {
  const double x = 10, y = 100, w = 292, h = 116, r = 20, rim = 6;
  // The rim is this larger rounded plate; the glass is then cut from its middle. It covers x 4 to
  // 308 and y 94 to 222, just below the first cross beam, whose lower edge is at 90.
  roundRect(cr, x - rim, y - rim, w + 2 * rim, h + 2 * rim, r + rim);
  steelFill(cr, x - rim, y - rim, x - rim, y + h + rim, hex(0x5a646e));
  stroke(cr, pal::ink, 3);
  // The glass: cut out, then a faint tint and a streak of light.
  cairo_save(cr);
  roundRect(cr, x, y, w, h, r);
  // CLEAR erases colour and opacity alike, which makes a real hole through everything painted so
  // far. The operator is part of the saved state, so the restore below brings normal painting
  // back; without it all later drawing would erase too.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_save(cr);
  roundRect(cr, x, y, w, h, r);
  // The path is kept for the tint fill that follows. The clip is needed for the streak, whose
  // lower corner at x - 20 falls outside the glass.
  cairo_clip_preserve(cr);
  // Clearer at the top, where the icon and count stand, than lower down,
  // where the title crosses.
  linear(cr, 0, y, 0, y + h, {{0, hex(0xdce6ec), 0.2}, {0.45, hex(0xd4dee6), 0.3}, {1, hex(0xc4d0d8), 0.55}});
  cairo_fill(cr);
  polygon(cr, {{x + 40, y}, {x + 90, y}, {x + 30, y + h}, {x - 20, y + h}});
  set(cr, pal::white, 0.12);
  cairo_fill(cr);
  cairo_restore(cr);
  roundRect(cr, x, y, w, h, r);
  stroke(cr, pal::ink, 3);
  for (double bx : {x + 14.0, x + w - 14}) {
    // These rivets sit on the middle of the rim, at y 96.5 and 219.5, not on the glass.
    rivet(cr, bx, y - rim / 2 - 0.5, 3.5);
    rivet(cr, bx, y + h + rim / 2 + 0.5, 3.5);
  }
}

// The body ends at 612, the meeting line is at 615 and the teeth reach down to 688, so they
// overlap the lower gate by 73. When the two seams meet, the bodies stay 6 apart, and the lock
// wheel bridges the gap. The seam, wheel and tooth numbers must agree with gateBottom.
void gateTop(cairo_t* cr) {
  const double W = 768, H = 690, seam = 615, body = 612;
  gateBody(cr, 0, body, 71);
  // Cross beams with rivet rows.
  for (double y : {70.0, 330.0, 560.0}) {
    cairo_rectangle(cr, 0, y - 20, W, 40);
    steelFill(cr, 0, y - 20, 0, y + 20, hex(0x5a646e));
    // The beam's rectangle is dropped so that only its long edges are outlined: it runs the full
    // width, and a stroked rectangle would draw lines down both ends.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, y - 20);
    cairo_line_to(cr, W, y - 20);
    cairo_move_to(cr, 0, y + 20);
    cairo_line_to(cr, W, y + 20);
    stroke(cr, pal::ink, 3);
    for (double x = 24; x < W; x += 48) rivet(cr, x, y, 5.5);
  }
  // Teeth hanging below the body, with hazard stripes.
  for (double x = 0; x < W; x += kTooth) {
    // Leaves out the teeth that would meet the lock wheel, which spans x 234 to 534. The slots at
    // 192, 288, 384 and 480 are skipped and those at 0, 96, 576 and 672 are drawn.
    if (x + kTooth > 384 - 150 && x < 384 + 150) continue;
    cairo_save(cr);
    polygon(cr, {{x + 4, body - 2}, {x + kTooth / 2 - 4, body - 2}, {x + kTooth / 2 - 14, H - 2}, {x + 14, H - 2}});
    cairo_clip_preserve(cr);
    hazard(cr, x, body - 2, kTooth, H - body + 2, 14, false);
    cairo_restore(cr);
    // The tooth is traced a second time after the clip is lifted. Stroked under the clip, the
    // outline would lose its outer half.
    polygon(cr, {{x + 4, body - 2}, {x + kTooth / 2 - 4, body - 2}, {x + kTooth / 2 - 14, H - 2}, {x + 14, H - 2}});
    stroke(cr, pal::ink, 3);
  }
  // Covers y 582 to 612 and so hides the tops of the teeth, which start 2 units up inside the
  // body.
  hazard(cr, 0, body - 30, W, 30, 20);
  // Upper half of the lock wheel, centred on the seam.
  cairo_save(cr);
  // The wheel is drawn as whole circles and cut at the seam. gateBottom draws the same wheel with
  // the same radii, tooth count and phase and keeps the other half, so any change to size or angle
  // has to be made in both.
  cairo_rectangle(cr, 0, 0, W, seam);
  cairo_clip(cr);
  circle(cr, 384, seam, 150);
  steelFill(cr, 234, seam - 150, 234, seam + 150, hex(0x6a747e));
  stroke(cr, pal::ink, 5);
  circle(cr, 384, seam, 120);
  linear(cr, 0, seam - 120, 0, seam, {{0, hex(0x2a3036)}, {1, hex(0x14181c)}});
  cairo_fill(cr);
  gear(cr, 384, seam, 105, 88, 16, 0.1);
  steelFill(cr, 280, seam - 105, 280, seam + 105, hex(0xc08a2a));
  stroke(cr, pal::ink, 3);
  circle(cr, 384, seam, 48);
  steelFill(cr, 336, seam - 48, 336, seam + 48, pal::steelDark);
  stroke(cr, pal::ink, 3);
  for (int i = 0; i < 8; ++i) {
    // Angles from 180 to 360 degrees: y grows downwards, so these give the upper half. At radius
    // 135 the bolts lie in the middle of the ring between 120 and 150.
    double a = kPi + i * kPi / 7;
    rivet(cr, 384 + 135 * std::cos(a), seam + 135 * std::sin(a), 6);
  }
  cairo_restore(cr);
  // Drawn after the clip is lifted, or half the width of the line on the seam would be cut away.
  cairo_move_to(cr, 234, seam);
  cairo_line_to(cr, 534, seam);
  stroke(cr, pal::ink, 3);
  // Side lamps.
  lamp(cr, 60, 460, 18, pal::lamp, true);
  lamp(cr, W - 60, 460, 18, pal::lamp, true);
  // This comes last because it erases what is beneath the glass; anything painted there later
  // would cover the hole again.
  gateWindow(cr);
}

// The counterpart of gateTop: here the seam is at 76, the body begins at 79 and the teeth rise to
// y = 2. The wheel geometry mirrors the top gate around the seam, and the body seed differs so the
// two surfaces are not alike.
void gateBottom(cairo_t* cr) {
  const double W = 768, H = 698, seam = 76, body = 79;
  gateBody(cr, body, H, 72);
  for (double y : {140.0, 400.0, 640.0}) {
    cairo_rectangle(cr, 0, y - 20, W, 40);
    steelFill(cr, 0, y - 20, 0, y + 20, hex(0x5a646e));
    cairo_new_path(cr);
    cairo_move_to(cr, 0, y - 20);
    cairo_line_to(cr, W, y - 20);
    cairo_move_to(cr, 0, y + 20);
    cairo_line_to(cr, W, y + 20);
    stroke(cr, pal::ink, 3);
    for (double x = 24; x < W; x += 48) rivet(cr, x, y, 5.5);
  }
  // Teeth rising above the body, offset to interlock with the top gate's.
  for (double x = kTooth / 2; x < W; x += kTooth) {
    if (x + kTooth / 2 > 384 - 150 && x < 384 + 150) continue;
    double x1 = std::min(W, x + kTooth / 2);
    cairo_save(cr);
    polygon(cr, {{x + 14, 2}, {x1 - 14, 2}, {x1 - 4, body + 2}, {x + 4, body + 2}});
    cairo_clip_preserve(cr);
    hazard(cr, x, 0, kTooth, body + 2, 14, false);
    cairo_restore(cr);
    polygon(cr, {{x + 14, 2}, {x1 - 14, 2}, {x1 - 4, body + 2}, {x + 4, body + 2}});
    stroke(cr, pal::ink, 3);
  }
  // Covers the feet of the teeth, which reach 2 units down into the body.
  hazard(cr, 0, body, W, 30, 20);
  // Lower half of the lock wheel.
  cairo_save(cr);
  cairo_rectangle(cr, 0, seam, W, H - seam);
  cairo_clip(cr);
  circle(cr, 384, seam, 150);
  steelFill(cr, 234, seam - 150, 234, seam + 150, hex(0x6a747e));
  stroke(cr, pal::ink, 5);
  circle(cr, 384, seam, 120);
  linear(cr, 0, seam, 0, seam + 120, {{0, hex(0x14181c)}, {1, hex(0x2a3036)}});
  cairo_fill(cr);
  gear(cr, 384, seam, 105, 88, 16, 0.1);
  steelFill(cr, 280, seam - 105, 280, seam + 105, hex(0xc08a2a));
  stroke(cr, pal::ink, 3);
  circle(cr, 384, seam, 48);
  steelFill(cr, 336, seam - 48, 336, seam + 48, pal::steelDark);
  stroke(cr, pal::ink, 3);
  for (int i = 0; i < 8; ++i) {
    // Angles 0 to 180 degrees, the lower half of the circle; the end bolts fall on the seam, where
    // each gate shows one half of them.
    double a = i * kPi / 7;
    rivet(cr, 384 + 135 * std::cos(a), seam + 135 * std::sin(a), 6);
  }
  cairo_restore(cr);
  cairo_move_to(cr, 234, seam);
  cairo_line_to(cr, 534, seam);
  stroke(cr, pal::ink, 3);
  // Maker's plate.
  roundRect(cr, 284, 300, 200, 60, 8);
  steelFill(cr, 284, 300, 284, 360, hex(0xc08a2a));
  stroke(cr, pal::ink, 3);
  TextStyle st;
  st.size = 34;
  st.fill = hex(0x3a2205);
  st.shadow = false;
  // Text is placed by its centre: 384, 330 is the middle of the plate above.
  text(cr, "VANTOREL", 384, 330, st);
  lamp(cr, 60, 240, 18, pal::lamp, true);
  lamp(cr, W - 60, 240, 18, pal::lamp, true);
}

// ----------------------------------------------------------- panel pieces

// A heavy panel: riveted steel frame, dark inset, hazard edge on one side.
// Seam: the top edge meets the top half of a panel dialog, which it covers
// there; a thin lip only, the face running up to it, so the content that
// stands across the meeting line reads on one calm face.
enum class Edge { Left, Right, Top, Bottom, None, Seam };

// Builds the panel in layers: shadow, steel plate, texture and stripe inside the plate's outline,
// the dark inset with its bevel, and last the rivets. hazardEdge picks both the side of the stripe
// and how far the inset is pulled back for it. The seed makes panels of different wear from the
// same code.
void panel(cairo_t* cr, double W, double H, Edge hazardEdge, uint32_t seed) {
  shadow(cr, W / 2, H / 2 + 8, W * 0.55, H * 0.55, 0.3);
  plate(cr, 4, 4, W - 8, H - 8, 26, hex(0x6a747e), 4);
  cairo_save(cr);
  // The same outline as the plate, so the stripe, texture and rust follow its rounded corners.
  roundRect(cr, 4, 4, W - 8, H - 8, 26);
  cairo_clip(cr);
  brushed(cr, 0, 0, W, H, seed, 0.07);
  // The number grows with the area so that large panels are not barer than small ones: 530 x 470
  // gives 249100 / 30000, cut to 8, plus 3, which is 11.
  rust(cr, 0, 0, W, H, seed + 3, int(W * H / 30000) + 3, 24);
  const double band = 26;
  switch (hazardEdge) {
    case Edge::Left: hazard(cr, 4, 0, band, H, 16, false); break;
    case Edge::Right: hazard(cr, W - 4 - band, 0, band, H, 16, false); break;
    case Edge::Top: hazard(cr, 0, 4, W, band, 16, false); break;
    case Edge::Bottom: hazard(cr, 0, H - 4 - band, W, band, 16, false); break;
    case Edge::None:
    case Edge::Seam: break;
  }
  cairo_restore(cr);
  const bool seam = hazardEdge == Edge::Seam;
  double ix = 40, iy = 40, iw = W - 80, ih = H - 80;
  // For a seam the inset starts at the very top and still leaves 40 at the bottom: a height of 476
  // gives a face from 0 to 436.
  if (seam) iy = 0, ih = H - 40;
  // On a striped side the margin grows from 40 to 56, which keeps the bevel clear of the stripe,
  // whose inner edge lies 30 from the frame's edge. For the left side the origin moves and the
  // width shrinks, so the right edge stays where it was: at W = 330 the face runs from 56 to 290.
  if (hazardEdge == Edge::Left) ix += 16, iw -= 16;
  if (hazardEdge == Edge::Right) iw -= 16;
  if (hazardEdge == Edge::Top) iy += 16, ih -= 16;
  if (hazardEdge == Edge::Bottom) ih -= 16;
  roundRect(cr, ix - 4, iy - 4, iw + 8, ih + 8, 16);
  // Dark at the top and light at the bottom, the reverse of a raised edge, so the inset looks sunk
  // into the plate.
  linear(cr, 0, iy, 0, iy + ih, {{0, hex(0x1a1f24)}, {1, hex(0x8a949e)}});
  cairo_fill(cr);
  roundRect(cr, ix, iy, iw, ih, 13);
  linear(cr, 0, iy, 0, iy + ih, {{0, hex(0x222a32)}, {0.5, hex(0x2c353e)}, {1, hex(0x1c2228)}});
  cairo_fill(cr);
  roundRect(cr, ix, iy, iw, ih, 13);
  cairo_save(cr);
  cairo_clip(cr);
  // A shadow under the upper lip, 30 deep. The paint covers the whole clipped face, but past the
  // gradient's end the colour is fully transparent, so the rest stays as it was. A seam gets a
  // weaker one, because there the face is meant to run on into the top half.
  linear(cr, 0, iy, 0, iy + 30, {{0, pal::ink, seam ? 0.3 : 0.6}, {1, pal::ink, 0}});
  cairo_paint(cr);
  cairo_restore(cr);
  if (seam) {
    // The joint with the top half: a hairline across the face.
    cairo_rectangle(cr, ix, 0, iw, 2);
    set(cr, pal::ink, 0.6);
    cairo_fill(cr);
    cairo_rectangle(cr, ix, 2, iw, 1);
    set(cr, pal::white, 0.12);
    cairo_fill(cr);
  }
  // The spacing is fitted to the side: it is the length divided by a whole number of steps close
  // to 80. W = 530 gives 490 / 80 = 6.125, rounded to 6, so about 81.7 apart. The max with 1
  // avoids a division by zero on very narrow panels.
  for (double x = 20; x <= W - 20; x += (W - 40) / std::max(1.0, std::round((W - 40) / 80))) {
    // No top row on a seam, as the face occupies that edge.
    if (!seam) rivet(cr, x, 20, 5);
    rivet(cr, x, H - 20, 5);
  }
  // The side rows start one step down and stop short of the bottom, because the rows above already
  // hold the corners. With H = 470 the step is 86 and the rivets are at 106, 192, 278 and 364; 450
  // is past the limit of 449.
  for (double y = 20 + (H - 40) / std::max(1.0, std::round((H - 40) / 80)); y < H - 21;
       y += (H - 40) / std::max(1.0, std::round((H - 40) / 80))) {
    rivet(cr, 20, y, 5);
    rivet(cr, W - 20, y, 5);
  }
}

// The left wing of the start and end overlays. Its right edge is where the
// wings meet; the end overlay's congratulation, caption and time stand
// across it (screen y 585 to 656, the wings drawn at 0.8 about y 138.2).
// There the seam runs calm: the dark face reaches the edge without the
// stripe, and the caption, which is black, has a light plate of its own.
void wingLeft(cairo_t* cr) {
  const double W = 314, H = 846;
  const double y0 = 262, y1 = 412;
  // Draws the ordinary striped panel first; the calm band below is then painted over part of its
  // stripe and inset, so this order cannot be turned round.
  panel(cr, W, H, Edge::Right, 401);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_clip(cr);
  // Both rectangles of the band are as wide as the frame but start at 36 and 40, so their right
  // ends fall outside it. The clip cuts them off, which leaves rounded corners on the left and a
  // straight run to the edge on the right.
  roundRect(cr, 36, y0 - 4, W, y1 - y0 + 8, 16);
  linear(cr, 0, y0 - 4, 0, y1 + 4, {{0, hex(0x1a1f24)}, {1, hex(0x8a949e)}});
  cairo_fill(cr);
  roundRect(cr, 40, y0, W, y1 - y0, 13);
  linear(cr, 0, y0, 0, y1, {{0, hex(0x262e36)}, {1, hex(0x2b343d)}});
  cairo_fill(cr);
  cairo_restore(cr);
  // The caption's plate, centred on the screen's middle.
  const double px0 = 184, px1 = W - 2, py0 = 318, py1 = 346;
  // The plate spans x 184 to 312 and y 318 to 346. Stopping 2 short of the frame leaves room for
  // the outline, which reaches 1.25 beyond the plate.
  roundRect(cr, px0, py0, px1 - px0, py1 - py0, 6);
  linear(cr, 0, py0, 0, py1, {{0, hex(0xf4efe0)}, {1, hex(0xd6cfbb)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2.5);
  // Screwed on at both ends: a tag of the wing's, whether or not a
  // caption stands on it (the lost run's overlay writes none).
  screw(cr, px0 + 9, (py0 + py1) / 2, 3.5, 0.4);
  screw(cr, px1 - 9, (py0 + py1) / 2, 3.5, 1.9);
}

// Two equal arms at y 81 and 181, each made of three stages that get thinner to the right: 52, 36
// and 22 high. Each stage starts 10 before the last one ends and is drawn over it, so no gap
// shows. The bracket comes later and covers the rod ends.
void panelArm(cairo_t* cr) {
  // A telescopic hydraulic arm: cylinder off to the left, mount on the right.
  const double H = 262, cy = H / 2;
  for (int i = 0; i < 2; ++i) {
    double y = cy + (i ? 50 : -50);
    roundRect(cr, 0, y - 26, 200, 52, 10);
    steelFill(cr, 0, y - 26, 0, y + 26, hex(0xa8461e));
    stroke(cr, pal::ink, 4);
    roundRect(cr, 190, y - 18, 120, 36, 8);
    steelFill(cr, 190, y - 18, 190, y + 18, hex(0x8a949e));
    stroke(cr, pal::ink, 3);
    roundRect(cr, 300, y - 11, 110, 22, 6);
    steelFill(cr, 300, y - 11, 300, y + 11, hex(0xd8e0e8));
    stroke(cr, pal::ink, 3);
    for (double x = 30; x < 200; x += 50) rivet(cr, x, y - 14, 4);
  }
  // Cross brace between the cylinders.
  roundRect(cr, 150, cy - 60, 30, 120, 6);
  steelFill(cr, 150, 0, 180, 0, pal::steelDark);
  stroke(cr, pal::ink, 3);
  hazard(cr, 20, cy - 14, 130, 28, 14);
  // Mount bracket.
  roundRect(cr, 392, 14, 82, H - 28, 14);
  steelFill(cr, 392, 14, 392, H - 14, hex(0x5a646e));
  stroke(cr, pal::ink, 4);
  // i % 2 picks the column (x 414 or 452) and i / 2 the row (y 40 or 222), giving one screw per
  // corner.
  for (int i = 0; i < 4; ++i) screw(cr, 414 + (i % 2) * 38, 40 + (i / 2) * (H - 80), 7, 0.7 * i);
  circle(cr, 433, cy, 22);
  steelFill(cr, 411, cy - 22, 411, cy + 22, pal::steelLight);
  stroke(cr, pal::ink, 3);
  rivet(cr, 433, cy, 9);
}

// Two layers: a soft bloom filling the frame, then a thin bright line along its long side. The
// flag chooses the direction of the line and has to suit the proportions passed in.
void seamLight(cairo_t* cr, double W, double H, bool vertical) {
  cairo_save(cr);
  // Moves the origin to the middle and scales so that a unit circle becomes an ellipse touching
  // the frame on all sides; for 100 x 862 its radii are 50 and 431. The bloom reaches zero at that
  // rim, so the frame's border cuts off no light.
  cairo_translate(cr, W / 2, H / 2);
  if (vertical) cairo_scale(cr, W / 2, H / 2);
  else cairo_scale(cr, W / 2, H / 2);
  // A hot white core line with a warm bloom.
  radial(cr, 0, 0, 0, 1, {{0, hex(0xfffbe0), 0.9}, {0.4, hex(0xffd27a), 0.45}, {1, hex(0xff9a2a), 0}});
  circle(cr, 0, 0, 1);
  cairo_fill(cr);
  cairo_restore(cr);
  if (vertical) {
    roundRect(cr, W / 2 - 5, 0, 10, H, 5);
    // The ends fade over the first and last 15 percent of the length, so the line does not stop
    // abruptly.
    linear(cr, 0, 0, 0, H, {{0, pal::white, 0}, {0.15, pal::white, 1}, {0.85, pal::white, 1}, {1, pal::white, 0}});
  } else {
    roundRect(cr, 0, H / 2 - 5, W, 10, 5);
    linear(cr, 0, 0, W, 0, {{0, pal::white, 0}, {0.15, pal::white, 1}, {0.85, pal::white, 1}, {1, pal::white, 0}});
  }
  cairo_fill(cr);
}

// A steel surround with a sunk dark well, the space that the shutter art of the same size is made
// to cover. The well is darkest at the top, as if shaded by the rim, and a weak lamp glow rises
// from its floor.
void buttonsStorage(cairo_t* cr) {
  const double W = 420, H = 236;
  roundRect(cr, 4, 4, W - 8, H - 8, 28);
  steelFill(cr, 0, 4, 0, H - 4, hex(0x5a646e));
  stroke(cr, pal::ink, 4);
  roundRect(cr, 22, 22, W - 44, H - 44, 18);
  linear(cr, 0, 22, 0, H - 22, {{0, hex(0x05080a)}, {0.3, hex(0x151b20)}, {1, hex(0x2a3238)}});
  cairo_fill(cr);
  glow(cr, W / 2, H - 30, 160, pal::lamp, 0.2);
  for (int i = 0; i < 4; ++i) screw(cr, i % 2 ? W - 13 : 13, i / 2 ? H - 13 : 13, 5, i);
}

// Same 420 x 236 frame as buttonsStorage, so the two can be laid on each other without an offset.
// The slats and the hazard bar are clipped to a rounded outline 8 inside the frame, leaving the
// storage's outer rim in view.
void shutter(cairo_t* cr) {
  const double W = 420, H = 236;
  cairo_save(cr);
  roundRect(cr, 8, 8, W - 16, H - 16, 22);
  cairo_clip(cr);
  // Nine slats, from y = 8 to 206. The hazard bar starts at 198 and covers the lower part of the
  // last one, so the count need not come out even.
  for (double y = 8; y < H - 30; y += 22) {
    cairo_rectangle(cr, 8, y, W - 16, 22);
    linear(cr, 0, y, 0, y + 22, {{0, hex(0xa8b2bc)}, {0.4, hex(0x7a848e)}, {1, hex(0x3a424a)}});
    cairo_fill(cr);
    cairo_move_to(cr, 8, y + 21);
    cairo_line_to(cr, W - 8, y + 21);
    stroke(cr, pal::ink, 2);
  }
  hazard(cr, 8, H - 38, W - 16, 30, 16, false);
  cairo_restore(cr);
  // The handle rests on the top edge of the hazard bar, y 184 to 198, and is drawn after the clip
  // is lifted.
  roundRect(cr, W / 2 - 40, H - 52, 80, 14, 7);
  steelFill(cr, 0, H - 52, 0, H - 38, pal::steelDark);
  stroke(cr, pal::ink, 2);
}

// The lower sibling of buttonsStorage, with the same layers at a height of 160 and no glow.
void shareStorage(cairo_t* cr) {
  const double W = 420, H = 160;
  roundRect(cr, 4, 4, W - 8, H - 8, 26);
  steelFill(cr, 0, 4, 0, H - 4, hex(0x5a646e));
  stroke(cr, pal::ink, 4);
  roundRect(cr, 18, 18, W - 36, H - 36, 18);
  linear(cr, 0, 18, 0, H - 18, {{0, hex(0x05080a)}, {1, hex(0x2a3238)}});
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) screw(cr, i % 2 ? W - 12 : 12, i / 2 ? H - 12 : 12, 4.5, i);
}

// The tubes are drawn first and the panel over them. The panel takes the height left below y =
// 140, so H must be well above that; at 806 it is 666 high.
void telescopicArm(cairo_t* cr, double W, double H, bool withScreen) {
  // The notice panel on its telescopic arm (drawn hanging down; the program
  // turns it as it needs).
  for (int i = 0; i < 3; ++i) {
    // Each section is 16 narrower than the one above: 70, 54, 38. They start 50 apart but are 60
    // long, so they overlap by 10, and the last one ends at 160, with 20 of it tucked behind the
    // panel.
    double w = 70 - i * 16;
    roundRect(cr, W / 2 - w / 2, i * 50, w, 60, 6);
    steelFill(cr, W / 2 - w / 2, 0, W / 2 + w / 2, 0, i % 2 ? pal::steelLight : hex(0x8a949e));
    stroke(cr, pal::ink, 3);
  }
  cairo_save(cr);
  cairo_translate(cr, 0, 140);
  panel(cr, W, H - 140, Edge::Bottom, 333);
  cairo_restore(cr);
  if (!withScreen) return;
}

// ----------------------------------------------------------------- buttons

void roundButton(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  // All measures are fractions of r, so the button scales as a whole: bezel at r, dark recess at
  // 0.82, coloured cap at 0.8. The recess sits 0.06 r lower than the cap and shows as a shadow
  // under it.
  shadow(cr, cx, cy + r * 0.12, r * 1.1, r * 1.08, 0.5);
  circle(cr, cx, cy, r);
  steelFill(cr, cx, cy - r, cx, cy + r, hex(0x6a747e));
  stroke(cr, pal::ink, r * 0.04);
  circle(cr, cx, cy + r * 0.06, r * 0.82);
  set(cr, darken(c, 0.65));
  cairo_fill(cr);
  circle(cr, cx, cy, r * 0.8);
  // The bright spot starts up and to the left of the centre while the outer circle stays centred,
  // which makes the flat disc look domed.
  radial2(cr, cx - r * 0.25, cy - r * 0.35, 0, cx, cy, r * 0.8,
          {{0, lighten(c, 0.55)}, {0.45, c}, {1, darken(c, 0.4)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, r * 0.035);
  cairo_save(cr);
  // The gloss is wider than the cap is at that height, so it is held inside the cap by a clip.
  circle(cr, cx, cy, r * 0.8);
  cairo_clip(cr);
  gloss(cr, cx - r * 0.7, cy - r * 0.8, r * 1.4, r * 0.8, 0.55);
  cairo_restore(cr);
  for (int i = 0; i < 8; ++i) {
    // Eight rivets in steps of 45 degrees, started at 22.5 so that none falls straight up, down or
    // to the side. At 0.9 r they sit midway between cap and bezel edge.
    double a = kPi / 8 + i * kPi / 4;
    rivet(cr, cx + std::cos(a) * r * 0.9, cy + std::sin(a) * r * 0.9, r * 0.035);
  }
}

// The glow goes under the button, so only what reaches past the bezel shows. The play triangle and
// the word share the cap, the triangle between y 52 and 100 and the word centred at 138.
void buttonStart(cairo_t* cr) {
  const double S = 212;
  glow(cr, S / 2, S / 2, S / 2, hex(0x6aff7a), 0.3);
  roundButton(cr, S / 2, S / 2, 98, hex(0x2fb84a));
  polygon(cr, {{S / 2 - 22, 52}, {S / 2 + 34, 76}, {S / 2 - 22, 100}});
  set(cr, pal::white);
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x0a3a14), 4);
  TextStyle st;
  st.size = 40;
  st.outline = 3.5;
  st.outlineColor = hex(0x0a3a14);
  st.maxW = 150;
  text(cr, "START", S / 2, 138, st);
}

// A tall wall box: label plate under a round push button with an icon.
void tallButton(cairo_t* cr, Rgb c, const char* label, void (*icon)(cairo_t*, double, double, double)) {
  const double W = 154, H = 228;
  shadow(cr, W / 2, H - 8, W * 0.5, 10, 0.45);
  roundRect(cr, 6, 10, W - 12, H - 18, 24);
  steelFill(cr, 0, 10, 0, H - 8, hex(0x5a646e));
  stroke(cr, pal::ink, 4);
  hazard(cr, 18, H - 34, W - 36, 14, 10);
  // The button reaches down to y = 148, leaving 8 before the label plate at 156.
  roundButton(cr, W / 2, 84, 64, c);
  // The caller's icon function gets a centre and a size, and paints over the finished cap, gloss
  // included. With a radius of 64 the cap is 51.2, so 34 leaves a margin.
  icon(cr, W / 2, 84, 34);
  roundRect(cr, 16, 156, W - 32, 40, 8);
  linear(cr, 0, 156, 0, 196, {{0, hex(0x151a1e)}, {1, hex(0x2a3238)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x8a949e), 2.5);
  TextStyle st;
  st.size = 27;
  st.fill = hex(0xffe38d);
  // Limits the caption to 110 on a plate 122 wide, which keeps long labels off the border.
  st.maxW = W - 44;
  st.shadow = false;
  text(cr, label, W / 2, 176, st);
  for (int i = 0; i < 2; ++i) screw(cr, i ? W - 20 : 20, 24, 4.5, i);
}

// Draws the hammer upright around the origin, with s as the unit of size, and lets the rotation
// tilt it by about 34 degrees. The handle comes first because the head overlaps its top end.
void iconHammer(cairo_t* cr, double cx, double cy, double s) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -0.6);
  roundRect(cr, -s * 0.1, -s * 0.3, s * 0.2, s * 1.1, s * 0.08);
  linear(cr, -s * 0.1, 0, s * 0.1, 0, {{0, hex(0x7a4a22)}, {0.5, hex(0xc0804a)}, {1, hex(0x5a3212)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  roundRect(cr, -s * 0.55, -s * 0.7, s * 1.1, s * 0.45, s * 0.08);
  steelFill(cr, 0, -s * 0.7, 0, -s * 0.25, pal::steelLight);
  stroke(cr, pal::ink, 3);
  cairo_restore(cr);
  // Sparks.
  for (int i = 0; i < 3; ++i) {
    // The sparks follow the restore, so they are placed in plain button coordinates and do not
    // tilt with the hammer. The three climb outwards from 0.3 s below the centre to 0.4 s above
    // it.
    star(cr, cx + s * (0.5 + i * 0.15), cy + s * (0.3 - i * 0.35), s * 0.14, s * 0.04, 4, 0);
    set(cr, hex(0xfff0a0));
    cairo_fill(cr);
  }
}

// The gear and the inner circle are one path. Under the even-odd rule the circle lies inside two
// shapes and stays empty, so the cap's colour shows through the hub.
void iconGear(cairo_t* cr, double cx, double cy, double s) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  gear(cr, cx, cy, s * 0.85, s * 0.65, 8, 0.2);
  circle(cr, cx, cy, s * 0.28);
  set(cr, pal::white);
  cairo_fill_preserve(cr);
  // The fill rule is a setting that stays on the context, so it is put back at once; left on,
  // later overlapping shapes would come out with holes.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  stroke(cr, pal::ink, 3);
}

// The settings (and in a run the pause) button. Both screens centre its
// 154 x 228 frame so low at the bottom right that only the frame's top left
// 137 x 154 units lie inside the screen (the run's places the frame 17
// units past the right edge and 64 past the bottom, the map's 74 past the
// bottom; a tap dips it 10 more): everything shown is drawn there.
constexpr double kSettingsShownW = 134, kSettingsShownH = 150;

// Everything has to fit in the corner set by the two constants above; the rest of the 154 x 228
// frame stays transparent. The button spans y 12 to 112 and the label plate 116 to 138, so there
// is little room to enlarge either.
void settingsButton(cairo_t* cr) {
  const double cx = 68;
  cairo_save(cr);
  // A guard as well as a layout aid: anything that grows past the shown corner is cut here.
  cairo_rectangle(cr, 0, 0, kSettingsShownW, kSettingsShownH);
  cairo_clip(cr);
  shadow(cr, cx, 142, 60, 6, 0.45);
  roundRect(cr, 6, 6, 124, 138, 22);
  steelFill(cr, 0, 6, 0, 144, hex(0x5a646e));
  stroke(cr, pal::ink, 4);
  roundButton(cr, cx, 62, 50, hex(0x2a7fd0));
  iconGear(cr, cx, 62, 27);
  roundRect(cr, 16, 116, 104, 22, 6);
  linear(cr, 0, 116, 0, 138, {{0, hex(0x151a1e)}, {1, hex(0x2a3238)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x8a949e), 2);
  TextStyle st;
  st.size = 17;
  st.fill = hex(0xffe38d);
  st.maxW = 94;
  st.shadow = false;
  text(cr, "SETTINGS", cx, 127, st);
  cairo_restore(cr);
}

// A steel surround with a yellow face set into it. The face runs from y 12 to 84, so its centre is
// at 48, above the middle of the frame, because the bottom is kept for the shadow.
void menuButton(cairo_t* cr) {
  // Blank plate: the caption (dark brown) is written over it by the program.
  const double W = 288, H = 102;
  shadow(cr, W / 2, H - 6, W * 0.5, 10, 0.45);
  roundRect(cr, 4, 4, W - 8, H - 12, 30);
  steelFill(cr, 0, 4, 0, H - 8, hex(0x7a848e));
  stroke(cr, pal::ink, 4);
  roundRect(cr, 14, 12, W - 28, H - 30, 22);
  linear(cr, 0, 12, 0, H - 18, {{0, hex(0xffe88a)}, {0.45, hex(0xf5c21b)}, {1, hex(0xc88a0a)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x6a4a05), 2.5);
  cairo_save(cr);
  // The same rounded face again, now as a clip, so the gloss cannot run onto the steel.
  roundRect(cr, 14, 12, W - 28, H - 30, 22);
  cairo_clip(cr);
  gloss(cr, 20, 10, W - 40, 44, 0.45);
  cairo_restore(cr);
  rivet(cr, 24, H / 2 - 4, 4);
  rivet(cr, W - 24, H / 2 - 4, 4);
}

// Built like menuButton in smaller measures. The face stays light in the upper half so that the
// black caption has contrast.
void buyButton(cairo_t* cr) {
  // Blank green plate for the black "BUY" caption the shop writes on it.
  const double W = 156, H = 74;
  shadow(cr, W / 2, H - 4, W * 0.5, 8, 0.45);
  roundRect(cr, 3, 3, W - 6, H - 9, 22);
  steelFill(cr, 0, 3, 0, H - 6, hex(0x7a848e));
  stroke(cr, pal::ink, 3);
  roundRect(cr, 10, 9, W - 20, H - 22, 16);
  linear(cr, 0, 9, 0, H - 13, {{0, hex(0xb8ff9a)}, {0.5, hex(0x5ad24a)}, {1, hex(0x2a8a22)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x14400f), 2);
  cairo_save(cr);
  roundRect(cr, 10, 9, W - 20, H - 22, 16);
  cairo_clip(cr);
  gloss(cr, 14, 6, W - 28, 30, 0.5);
  cairo_restore(cr);
}

// Steel ring, red dome, cross and gloss, in that order, the gloss lying over the cross as well.
void closeX(cairo_t* cr) {
  const double S = 56, c = S / 2;
  shadow(cr, c, c + 3, 26, 25, 0.5);
  circle(cr, c, c, 25);
  steelFill(cr, c, 3, c, 53, hex(0x8a949e));
  stroke(cr, pal::ink, 2.5);
  circle(cr, c, c, 19.5);
  radial2(cr, c - 5, c - 7, 0, c, c, 19.5, {{0, hex(0xff8a7a)}, {0.5, pal::red}, {1, hex(0x7a120c)}});
  cairo_fill(cr);
  // s = -1 and s = 1 give the two diagonals. The same cross is stroked twice, dark at 8 and then
  // white at 4.5, which leaves a dark border of 1.75 on both sides.
  for (int s = -1; s <= 1; s += 2) {
    cairo_move_to(cr, c - 9, c - 9 * s);
    cairo_line_to(cr, c + 9, c + 9 * s);
  }
  stroke(cr, hex(0x4a0805), 8);
  for (int s = -1; s <= 1; s += 2) {
    cairo_move_to(cr, c - 9, c - 9 * s);
    cairo_line_to(cr, c + 9, c + 9 * s);
  }
  stroke(cr, pal::white, 4.5);
  gloss(cr, c - 16, c - 19, 32, 16, 0.45);
}

// --------------------------------------------------------- toggles, icons

void iconNote(cairo_t* cr, double cx, double cy, double s) {
  // Adds the two heads, the stems and the beam to the current path and paints nothing: the caller
  // sets the colour and fills. That lets toggle use one shape for both states.
  ellipse(cr, cx - s * 0.35, cy + s * 0.55, s * 0.28, s * 0.2);
  ellipse(cr, cx + s * 0.45, cy + s * 0.4, s * 0.28, s * 0.2);
  polygon(cr, {{cx - 0.12 * s, cy + s * 0.55}, {cx - 0.12 * s, cy - s * 0.55}, {cx + s * 0.7, cy - s * 0.75},
               {cx + s * 0.7, cy + s * 0.4}, {cx + s * 0.58, cy + s * 0.4}, {cx + s * 0.58, cy - s * 0.42},
               {cx + 0.0 * s, cy - s * 0.3}, {cx, cy + s * 0.55}});
}

// Like iconNote, only adds a path and leaves colour and fill to the caller. The outline reaches
// from 0.75 s left of the centre to 0.05 s right of it, which leaves the right side for waves or a
// cross.
void iconSpeaker(cairo_t* cr, double cx, double cy, double s) {
  polygon(cr, {{cx - s * 0.75, cy - s * 0.25}, {cx - s * 0.4, cy - s * 0.25}, {cx + s * 0.05, cy - s * 0.65},
               {cx + s * 0.05, cy + s * 0.65}, {cx - s * 0.4, cy + s * 0.25}, {cx - s * 0.75, cy + s * 0.25}});
}

// A sound switch's face, 70 x 90, seen on the settings panel at about 50
// pixels wide: the kind by its picture (a pair of notes for the music, a
// speaker for the effects), the state by the whole screen - lit green with
// a dark picture while on, dark with a grey picture struck out in red while
// off (the speaker's waves give way to a cross).
void toggle(cairo_t* cr, bool music, bool on) {
  const double W = 70, H = 90, cx = W / 2, cy = 38;
  shadow(cr, cx, H - 6, 30, 5, 0.45);
  roundRect(cr, 3, 3, W - 6, H - 8, 14);
  steelFill(cr, 0, 3, 0, H - 5, hex(0x6a747e));
  stroke(cr, pal::ink, 2.5);
  const double sx = 7, sy = 7, sw = W - 14, sh = 62;
  roundRect(cr, sx, sy, sw, sh, 9);
  if (on) {
    radial(cr, cx, cy, 4, 40, {{0, hex(0xb8ffc4)}, {0.55, hex(0x4ed86a)}, {1, hex(0x1f8a38)}});
  } else {
    linear(cr, 0, sy, 0, sy + sh, {{0, hex(0x0c1014)}, {1, hex(0x262e36)}});
  }
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2);
  const Rgb picture = on ? hex(0x10301a) : hex(0x9aa4ae);
  if (music) {
    iconNote(cr, cx - 3, cy - 1, 26);
  } else {
    // Shifted left to make room for what follows on the right, and 3 further while off, because
    // the cross needs more space than the waves.
    iconSpeaker(cr, on ? cx - 6 : cx - 9, cy, 27);
  }
  set(cr, picture);
  cairo_fill(cr);
  if (!music && on) {
    for (int i = 1; i <= 2; ++i) {
      // cairo_arc joins its start to the current point with a line, so the path is emptied before
      // each wave.
      cairo_new_path(cr);
      // Radii 13 and 20, opened about 49 degrees up and down. The outer wave reaches cx + 16, and
      // the lit screen ends at cx + 28.
      cairo_arc(cr, cx - 4, cy, 6 + i * 7, -0.85, 0.85);
      stroke(cr, picture, 4);
    }
  }
  if (!on && !music) {
    // The muted speaker: a cross where its waves would be.
    for (double d : {1.0, -1.0}) {
      // d = 1 and d = -1 give the two strokes of the cross. As in closeX, it goes down dark and
      // wide first and then red and narrow, so it stands out from the dark screen.
      cairo_move_to(cr, cx + 10, cy - 8 * d);
      cairo_line_to(cr, cx + 24, cy + 8 * d);
    }
    stroke(cr, hex(0x4a0805), 8);
    for (double d : {1.0, -1.0}) {
      cairo_move_to(cr, cx + 10, cy - 8 * d);
      cairo_line_to(cr, cx + 24, cy + 8 * d);
    }
    stroke(cr, pal::red, 4.5);
  }
  if (!on && music) {
    // The notes fill the middle of the screen, so they are struck through with one long slash
    // where the speaker gets a cross beside it.
    cairo_move_to(cr, cx - 21, cy + 23);
    cairo_line_to(cr, cx + 21, cy - 23);
    stroke(cr, hex(0x4a0805), 9);
    cairo_move_to(cr, cx - 21, cy + 23);
    cairo_line_to(cr, cx + 21, cy - 23);
    stroke(cr, pal::red, 5);
  }
  if (on) {
    cairo_save(cr);
    // Only a lit screen gets the gloss, laid over the picture and clipped to the screen's corners.
    roundRect(cr, sx, sy, sw, sh, 9);
    cairo_clip(cr);
    gloss(cr, sx, sy, sw, sh * 0.6, 0.35);
    cairo_restore(cr);
  }
  // Status lamp under the screen.
  circle(cr, cx, 78, 4.5);
  set(cr, on ? pal::green : hex(0xd8342c));
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 1.5);
}

// One outline of twelve corners, so the border does not cross the middle as it would with two
// bars. The arms are 14 wide around the centre at 25, and the margin of 4 leaves room for the
// border.
void plusSign(cairo_t* cr) {
  polygon(cr, {{18, 4}, {32, 4}, {32, 18}, {46, 18}, {46, 32}, {32, 32}, {32, 46}, {18, 46}, {18, 32}, {4, 32}, {4, 18},
               {18, 18}});
  set(cr, pal::white);
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x5a646e), 2.5);
}

void arrowLeft(cairo_t* cr) {
  const double W = 100, H = 128;
  glow(cr, W / 2, H / 2, 60, pal::hazard, 0.3);
  // Two chevrons, the second moved 34 to the right. Fill and outline both drop to 0.55 opacity
  // there, so it looks like a fading trail behind the first.
  for (int k = 0; k < 2; ++k) {
    double off = k * 34;
    polygon(cr, {{18 + off, H / 2}, {56 + off, 22}, {74 + off, 22}, {36 + off, H / 2}, {74 + off, H - 22},
                 {56 + off, H - 22}});
    linear(cr, 0, 22, 0, H - 22, {{0, hex(0xfff3a0), 1.0 - k * 0.45}, {1, hex(0xe8a010), 1.0 - k * 0.45}});
    cairo_fill_preserve(cr);
    stroke(cr, hex(0x4a2a05), 3, 1.0 - k * 0.45);
  }
}

// Shared by the three multiplier frames. The centre 39, 25 is half of their 78 x 50 size, and maxW
// leaves 1 unit at each side.
void multiplier(cairo_t* cr, const char* label) {
  TextStyle st;
  st.size = 42;
  st.outline = 3.5;
  st.maxW = 76;
  text(cr, label, 39, 25, st);
}

// The count is shown twice, as a digit and as lit pips, and zero turns the digit and its glow red.
// There are five pips, so a count above 5 would still be written as a digit but could light no
// more than those five.
void lifeCounter(cairo_t* cr, int lives) {
  const double W = 253, H = 108;
  shadow(cr, W / 2, H - 6, W * 0.5, 10, 0.45);
  plate(cr, 4, 4, W - 8, H - 12, 20, hex(0x5a646e), 3.5);
  // Heart-shaped battery icon.
  cairo_save(cr);
  cairo_translate(cr, 56, 48);
  // The heart starts at its lower tip, curves up the left side to the notch at 0, -12 and comes
  // back down the right. Its coordinates are relative to the translated origin, as are those of
  // the lightning bolt over it.
  cairo_move_to(cr, 0, 30);
  cairo_curve_to(cr, -46, 2, -30, -34, 0, -12);
  cairo_curve_to(cr, 30, -34, 46, 2, 0, 30);
  cairo_close_path(cr);
  radial2(cr, -10, -10, 0, 0, 0, 40, {{0, hex(0xff9a8a)}, {0.5, pal::red}, {1, hex(0x6a0a05)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  polygon(cr, {{4, -16}, {-8, 4}, {0, 4}, {-4, 18}, {10, -2}, {2, -2}});
  set(cr, hex(0xffe38d));
  cairo_fill(cr);
  cairo_restore(cr);
  // Digit window.
  roundRect(cr, 104, 14, 62, 68, 10);
  linear(cr, 0, 14, 0, 82, {{0, hex(0x05080a)}, {1, hex(0x1a2228)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x8a949e), 2.5);
  glow(cr, 135, 48, 34, lives > 0 ? pal::lamp : pal::red, 0.3);
  TextStyle st;
  st.size = 54;
  st.fill = lives > 0 ? hex(0xffd27a) : hex(0xff5a4a);
  st.outline = 1.5;
  st.outlineColor = hex(0x3a1a05);
  text(cr, std::to_string(lives), 135, 49, st);
  // Five charge pips, as many lit as there are lives.
  for (int i = 0; i < 5; ++i) {
    double y = 20 + i * 13.5;
    roundRect(cr, 180, y, 54, 10, 4);
    // Fills from the bottom up, since i = 0 is the topmost pip. With 2 lives the test is i >= 3,
    // so the two lowest are lit; with 0 it is i >= 5 and none are.
    if (i >= 5 - lives) {
      linear(cr, 0, y, 0, y + 10, {{0, hex(0xb8ff9a)}, {1, hex(0x2a9a2a)}});
    } else {
      set(cr, hex(0x1a2228));
    }
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 1.5);
  }
}

// All radii are fractions of S, so the three sizes differ in tooth count and colour but not in
// shape. The gear and the bore are centred on the frame, so the cog can be turned about its middle
// without wobbling.
void loadingCog(cairo_t* cr, double S, int teeth, Rgb c) {
  double cx = S / 2;
  // The same even-odd hole as in iconGear, here for the bore, and the rule is likewise put back
  // before the outline.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  gear(cr, cx, cx, S * 0.49, S * 0.39, teeth, 0);
  circle(cr, cx, cx, S * 0.14);
  radial2(cr, cx - S * 0.15, cx - S * 0.18, 0, cx, cx, S * 0.5, {{0, lighten(c, 0.5)}, {0.6, c}, {1, darken(c, 0.5)}});
  cairo_fill_preserve(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  stroke(cr, pal::ink, S * 0.025);
  circle(cr, cx, cx, S * 0.27);
  stroke(cr, darken(c, 0.4), S * 0.03, 0.8);
}

// The cog and dial are the same in both versions, and best only adds the glow, ribbon and star on
// top. The empty one leaves its dial free.
void seal(cairo_t* cr, bool best) {
  const double S = 174, c = S / 2;
  shadow(cr, c, c + 6, c * 0.95, c * 0.9, 0.45);
  gear(cr, c, c, 84, 72, 20, 0);
  steelFill(cr, c - 84, c - 84, c + 84, c + 84, hex(0x8a949e));
  stroke(cr, pal::ink, 3.5);
  circle(cr, c, c, 64);
  radial2(cr, c - 10, c - 18, 0, c, c, 64, {{0, hex(0x3a4550)}, {1, hex(0x10151a)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0xc08a2a), 4);
  circle(cr, c, c, 56);
  stroke(cr, hex(0xc08a2a), 1.5, 0.7);
  if (best) {
    glow(cr, c, c, 70, pal::gold, 0.35);
    // A ribbon from x 8 to 166, centred on 87 like the cog, with its ends notched 14 deep. It
    // starts at y 104, below the star, which reaches no lower than 100.
    polygon(cr, {{8, 104}, {166, 104}, {152, 122}, {166, 140}, {8, 140}, {22, 122}});
    linear(cr, 0, 104, 0, 140, {{0, hex(0xff6a5a)}, {1, hex(0x9a140c)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 3);
    TextStyle st;
    st.size = 22;
    st.maxW = 130;
    text(cr, "NEW BEST", c, 122, st);
    star(cr, c, 70, 30, 13, 5, 0);
    goldFill(cr, c - 30, 40, c + 30, 100);
    stroke(cr, hex(0x5a3508), 3);
  }
}

// Order hides the joins: the stem covers the top of the base, and the cup covers the top of the
// stem and the inner parts of the handles.
void trophy(cairo_t* cr) {
  const double S = 100, c = S / 2;
  glow(cr, c, c, 50, pal::gold, 0.3);
  roundRect(cr, 28, 80, 44, 14, 3);
  steelFill(cr, 28, 80, 28, 94, hex(0x5a3a2a));
  stroke(cr, pal::ink, 2.5);
  polygon(cr, {{44, 62}, {56, 62}, {60, 82}, {40, 82}});
  goldFill(cr, 40, 62, 60, 82);
  stroke(cr, pal::ink, 2.5);
  for (int s = -1; s <= 1; s += 2) {
    // The new path stops cairo_arc from drawing a line from the previous shape to the ring. Each
    // ring is stroked in ink at 8 and in gold at 4, which leaves an outline of 2 on either side.
    cairo_new_path(cr);
    cairo_arc(cr, c + s * 28, 32, 12, 0, 2 * kPi);
    stroke(cr, pal::ink, 8);
    cairo_new_path(cr);
    cairo_arc(cr, c + s * 28, 32, 12, 0, 2 * kPi);
    stroke(cr, pal::gold, 4);
  }
  cairo_move_to(cr, 22, 14);
  cairo_line_to(cr, 78, 14);
  cairo_curve_to(cr, 78, 50, 64, 64, c, 64);
  cairo_curve_to(cr, 36, 64, 22, 50, 22, 14);
  cairo_close_path(cr);
  goldFill(cr, 22, 14, 78, 64);
  stroke(cr, pal::ink, 3);
  star(cr, c, 36, 12, 5, 5, 0);
  set(cr, pal::white, 0.9);
  cairo_fill(cr);
}

// The crown ends at y = 18, exactly where the case begins (56 - 38), so moving either one opens a
// gap or buries the crown.
void stopwatch(cairo_t* cr) {
  const double S = 100, c = S / 2;
  roundRect(cr, c - 8, 4, 16, 14, 3);
  steelFill(cr, c - 8, 4, c - 8, 18, pal::steelLight);
  stroke(cr, pal::ink, 2.5);
  circle(cr, c, 56, 38);
  steelFill(cr, c, 18, c, 94, pal::steelLight);
  stroke(cr, pal::ink, 3);
  circle(cr, c, 56, 30);
  set(cr, hex(0xf4efe0));
  cairo_fill(cr);
  // Twelve marks 30 degrees apart, from radius 24 to 28 on a face of 30. They are collected first
  // and stroked once. The hand is about 21 long and so stops short of them.
  for (int i = 0; i < 12; ++i) {
    double a = i * kPi / 6;
    cairo_move_to(cr, c + 24 * std::cos(a), 56 + 24 * std::sin(a));
    cairo_line_to(cr, c + 28 * std::cos(a), 56 + 28 * std::sin(a));
  }
  stroke(cr, pal::ink, 2);
  cairo_move_to(cr, c, 56);
  cairo_line_to(cr, c + 14, 40);
  stroke(cr, pal::red, 3.5);
  circle(cr, c, 56, 4);
  set(cr, pal::ink);
  cairo_fill(cr);
}

// The upper bolt is drawn last and slightly larger, so it lies on top of the other two.
void boltPile(cairo_t* cr) {
  const double S = 82;
  goldBolt(cr, 28, 52, 20);
  goldBolt(cr, 56, 54, 20);
  goldBolt(cr, 41, 30, 22);
  (void)S;
}

// A gold tag (design 180 x 60, drawn across the middle of its 120 x 60
// frame) that the nut shop lays under each pack's amount: the amount is
// black, and reads on its light face. The string hole sits in the point, so
// the face to the right of it is free for the number.
void priceTag(cairo_t* cr) {
  const double W = 180, H = 60, point = 15;
  // The left side comes to a point at x = 4, and the straight part starts at 15. The hole, centred
  // at 11 with radius 3.5, ends at 14.5 and stays within the point.
  polygon(cr, {{point, 4}, {W - 4, 4}, {W - 4, H - 4}, {point, H - 4}, {4, H / 2}});
  linear(cr, 0, 4, 0, H - 4, {{0, hex(0xfff0a8)}, {1, hex(0xe0a82a)}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x5a3508), 3.5);
  circle(cr, 11, H / 2, 3.5);
  set(cr, hex(0x5a3508));
  cairo_fill(cr);
  cairo_move_to(cr, point + 8, 11);
  cairo_line_to(cr, W - 12, 11);
  stroke(cr, pal::white, 2.5, 0.6);
}

// The burst is a star with 16 points and close radii, 66 and 52, which gives a jagged disc. It is
// designed on a 140 square and brought to its frame size where it is registered.
void discountBalloon(cairo_t* cr) {
  const double S = 140, c = S / 2;
  star(cr, c, c, 66, 52, 16, 0);
  linear(cr, 0, 4, 0, S - 4, {{0, hex(0xff7a5a)}, {1, hex(0xb8140c)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  TextStyle st;
  st.size = 44;
  st.outline = 3;
  text(cr, "%", c, c, st);
}

// Drawn from the back: post, foot, case, screen. screenH is the height of the case and H that of
// the whole, so H has to exceed screenH by more than 20 for the post to have any length. With 483
// and 330 the post runs from 320 to 453, its ends hidden by the case and the foot.
void monitorFrame(cairo_t* cr, double W, double H, double screenH, uint32_t seed) {
  // A riveted monitor on a stand: screen top, stand bottom.
  shadow(cr, W / 2, H - 8, W * 0.4, 10, 0.45);
  double sw = W - 8, stTop = screenH;
  roundRect(cr, W / 2 - 30, stTop - 10, 60, H - stTop - 20, 6);
  steelFill(cr, W / 2 - 30, 0, W / 2 + 30, 0, pal::steelDark);
  stroke(cr, pal::ink, 3);
  roundRect(cr, W / 2 - 90, H - 34, 180, 28, 10);
  steelFill(cr, 0, H - 34, 0, H - 6, hex(0x5a646e));
  stroke(cr, pal::ink, 3);
  hazard(cr, W / 2 - 80, H - 26, 160, 10, 8, false);
  roundRect(cr, 4, 4, sw, screenH, 28);
  steelFill(cr, 0, 4, 0, screenH + 4, hex(0x6a747e));
  stroke(cr, pal::ink, 4);
  cairo_save(cr);
  // Holds the rust to the case; the screen fill that follows covers any of it that falls in the
  // middle.
  roundRect(cr, 4, 4, sw, screenH, 28);
  cairo_clip(cr);
  rust(cr, 4, 4, sw, screenH, seed, 5, 20);
  cairo_restore(cr);
  roundRect(cr, 26, 26, sw - 44, screenH - 44, 18);
  radial(cr, W / 2, screenH / 2, 10, W * 0.6, {{0, hex(0x1e4a3a)}, {0.8, hex(0x0c2018)}, {1, hex(0x061008)}});
  cairo_fill(cr);
  cairo_save(cr);
  roundRect(cr, 26, 26, sw - 44, screenH - 44, 18);
  cairo_clip(cr);
  for (double y = 28; y < screenH; y += 5) {
    cairo_move_to(cr, 26, y);
    cairo_line_to(cr, sw - 18, y);
  }
  stroke(cr, pal::ink, 1.2, 0.25);
  gloss(cr, 30, 26, sw - 52, screenH * 0.35, 0.12);
  cairo_restore(cr);
  for (int i = 0; i < 4; ++i) screw(cr, i % 2 ? sw - 10 : 14, i / 2 ? screenH - 10 : 14, 5, i);
}

void freeSpin(cairo_t* cr) {
  // Hangs from chains above the screen: a sign with a little slot machine.
  const double W = 332, H = 517;
  for (int s = -1; s <= 1; s += 2) {
    double x = W / 2 + s * 110;
    // Ten links per chain. The last ones reach below y = 190, where the sign, drawn afterwards,
    // hides them, so the sign appears to hang from the chain.
    for (double y = 0; y < 200; y += 22) {
      ellipse(cr, x, y + 11, 7, 12);
      stroke(cr, pal::steelLight, 4);
    }
  }
  roundRect(cr, 16, 190, W - 32, H - 200, 30);
  steelFill(cr, 0, 190, 0, H - 10, hex(0x8a2a8a));
  stroke(cr, pal::ink, 5);
  roundRect(cr, 30, 204, W - 60, H - 228, 22);
  linear(cr, 0, 204, 0, H - 24, {{0, hex(0x3a1240)}, {1, hex(0x1a0820)}});
  cairo_fill(cr);
  // Bulbs round the edge.
  for (int i = 0; i < 12; ++i) {
    // Twelve bulbs have eleven gaps, hence the 11: they run from x = 40 to 292, evenly about the
    // middle. The upper and lower rows share each x.
    double x = 40 + i * (W - 80) / 11.0;
    glow(cr, x, 198, 10, pal::lamp, 0.6);
    circle(cr, x, 198, 4.5);
    set(cr, hex(0xfff0b0));
    cairo_fill(cr);
    glow(cr, x, H - 16, 10, pal::lamp, 0.6);
    circle(cr, x, H - 16, 4.5);
    set(cr, hex(0xfff0b0));
    cairo_fill(cr);
  }
  // Three little reels.
  for (int i = 0; i < 3; ++i) {
    // Reels at x = 60, 136 and 212, each 60 wide, so 60 is left free at both sides of the 332
    // frame.
    double x = 60 + i * 76;
    roundRect(cr, x, 250, 60, 90, 8);
    linear(cr, 0, 250, 0, 340, {{0, hex(0x9aa4ae)}, {0.5, hex(0xffffff)}, {1, hex(0x9aa4ae)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 3);
    goldBolt(cr, x + 30, 295, 20);
  }
  TextStyle st;
  st.size = 50;
  st.fill = hex(0xffd24a);
  st.outline = 4;
  st.outlineColor = hex(0x3a0a20);
  st.maxW = W - 70;
  text(cr, "FREE", W / 2, 388, st);
  text(cr, "SPIN", W / 2, 446, st);
}

void shareLabel(cairo_t* cr) {
  const double W = 402, H = 166;
  // Share glyph: three linked dots.
  double cx = 90, cy = H / 2;
  // The links go down before the dots, which then cover their ends. The same line is stroked dark
  // at 12 and white at 6, leaving a border of 3.
  cairo_move_to(cr, cx + 26, cy - 30);
  cairo_line_to(cr, cx - 24, cy);
  cairo_line_to(cr, cx + 26, cy + 30);
  stroke(cr, pal::ink, 12);
  cairo_move_to(cr, cx + 26, cy - 30);
  cairo_line_to(cr, cx - 24, cy);
  cairo_line_to(cr, cx + 26, cy + 30);
  stroke(cr, pal::white, 6);
  for (auto [x, y] : {std::pair{cx + 26, cy - 30}, std::pair{cx - 24, cy}, std::pair{cx + 26, cy + 30}}) {
    circle(cr, x, y, 16);
    radial2(cr, x - 4, y - 5, 0, x, y, 16, {{0, hex(0xaee4ff)}, {1, hex(0x1a6ab0)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 3);
  }
  TextStyle st;
  st.size = 60;
  st.fill = hex(0xffe38d);
  st.outline = 4;
  st.maxW = 230;
  // Centred at 262 and limited to 230, so the word keeps between x 147 and 377, clear of the dots,
  // which end at 132.
  text(cr, "SHARE", 262, H / 2, st);
  (void)W;
}

// The sizes follow H, while the side margins of the bars are fixed numbers, so other proportions
// change the look. At 600 x 300 the cog has a radius of 144, the striped bar runs from y 90 to 210
// and the dark plate from 102 to 198.
void logo(cairo_t* cr, double W, double H) {
  double cx = W / 2, cy = H / 2;
  // Cog behind the word.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  gear(cr, cx, cy, H * 0.48, H * 0.4, 18, 0);
  circle(cr, cx, cy, H * 0.22);
  steelFill(cr, cx, cy - H * 0.48, cx, cy + H * 0.48, hex(0x6a747e));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  stroke(cr, pal::ink, 4);
  roundRect(cr, 10, cy - H * 0.2, W - 20, H * 0.4, H * 0.08);
  hazard(cr, 10, cy - H * 0.2, W - 20, H * 0.4, H * 0.09);
  roundRect(cr, 24, cy - H * 0.16, W - 48, H * 0.32, H * 0.06);
  linear(cr, 0, cy - H * 0.16, 0, cy + H * 0.16, {{0, hex(0x2a3036)}, {1, hex(0x101316)}});
  cairo_fill(cr);
  TextStyle st;
  st.size = H * 0.28;
  st.fill = hex(0xffd24a);
  st.outline = H * 0.02;
  st.outlineColor = hex(0x3a1a05);
  st.maxW = W - 70;
  text(cr, "VANTOREL", cx, cy, st);
}

// The scaffold is laid first, then the board and barrier, then the sign, which covers the poles
// and braces behind it. Poles stand at x = 40, 215, 390, 565 and 740, and the four braces each run
// from the foot of one pitch to the next.
void underConstruction(cairo_t* cr) {
  const double W = 778, H = 266;
  // Scaffold poles and boards, a barrier and a sign.
  for (int i = 0; i < 5; ++i) {
    double x = 40 + i * 175;
    roundRect(cr, x - 8, 0, 16, H, 4);
    steelFill(cr, x - 8, 0, x + 8, 0, pal::steel);
    stroke(cr, pal::ink, 2.5);
  }
  for (int i = 0; i < 4; ++i) {
    double x0 = 40 + i * 175;
    cairo_move_to(cr, x0, 40);
    cairo_line_to(cr, x0 + 175, 200);
    stroke(cr, pal::steelDark, 8);
  }
  roundRect(cr, 0, 200, W, 26, 4);
  linear(cr, 0, 200, 0, 226, {{0, hex(0xc89a5a)}, {1, hex(0x7a5a2a)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  hazard(cr, 0, 226, W, 40, 26);
  roundRect(cr, W / 2 - 220, 50, 440, 120, 14);
  linear(cr, 0, 50, 0, 170, {{0, hex(0xffd24a)}, {1, hex(0xe8a010)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 5);
  TextStyle st;
  st.size = 46;
  st.fill = hex(0x1d1d1f);
  st.shadow = false;
  st.maxW = 400;
  text(cr, "UNDER", W / 2, 88, st);
  text(cr, "CONSTRUCTION", W / 2, 136, st);
  lamp(cr, W / 2 - 250, 60, 16, pal::lamp, true);
  lamp(cr, W / 2 + 250, 60, 16, pal::lamp, true);
}

}  // namespace

// Adds one entry per picture to the end of out and leaves what is already there. Nothing is drawn
// here: an entry holds family, name, size, a flag and the function to call later. Where a drawing
// function has its own W and H, they repeat the size given here, so change both together or go
// through fitted. The three entries with the flag set paint their frame from edge to edge.
void addMainFrames(std::vector<FrameDef>& out) {
  out.push_back({"Main", "vantorel_Menu_Section_1", 768, 1433, true, mapSection});
  out.push_back({"Main", "vantorel_Menu_Floor1", 768, 83, true, mapFloor});
  out.push_back({"Main", "pixel", 2, 2, true, [](cairo_t* cr) {
                   set(cr, pal::white);
                   cairo_paint(cr);
                 }});

  // The lambdas fix the extra arguments, because a stored drawing function takes the context
  // alone.
  out.push_back({"Main", "vantorel_Door_1_Close", 152, 200, false, [](cairo_t* cr) { doorLeaf(cr, false); }});
  out.push_back({"Main", "vantorel_Door_1_Open", 152, 200, false, [](cairo_t* cr) { doorLeaf(cr, true); }});
  out.push_back({"Main", "vantorel_Stars_1", 90, 87, false, [](cairo_t* cr) { starFrame(cr, true); }});
  out.push_back({"Main", "vantorel_Stars_1_empty", 90, 87, false, [](cairo_t* cr) { starFrame(cr, false); }});
  out.push_back({"Main", "vantorel_Gate_top_opt", 768, 690, false, gateTop});
  out.push_back({"Main", "vantorel_Gate_bottom_opt", 768, 698, false, gateBottom});

  out.push_back({"Main", "Panel_1_Left", 314, 846, false, wingLeft});
  // The right wing has its stripe on the left, the side where it meets the left wing. The seeds
  // 401 to 406 differ so that no two panels carry the same wear.
  out.push_back({"Main", "Panel_1_Right", 330, 846, false, [](cairo_t* cr) { panel(cr, 330, 846, Edge::Left, 402); }});
  out.push_back({"Main", "Panel_1_Top", 530, 470, false, [](cairo_t* cr) { panel(cr, 530, 470, Edge::None, 403); }});
  // The lower half of the dialog is the one given the seam; the top half at 403 is a plain panel
  // with no stripe.
  out.push_back({"Main", "Panel_1_Bottom", 530, 476, false, [](cairo_t* cr) { panel(cr, 530, 476, Edge::Seam, 404); }});
  out.push_back({"Main", "Panel_1_Arm", 480, 262, false, panelArm});
  out.push_back({"Main", "Panel_1_LeftRight_CollisionLight", 100, 862, false,
                 [](cairo_t* cr) { seamLight(cr, 100, 862, true); }});
  out.push_back({"Main", "Panel_1_TopBottom_CollisionLight", 530, 100, false,
                 [](cairo_t* cr) { seamLight(cr, 530, 100, false); }});
  out.push_back({"Main", "Panel_1_ButtonsStorage", 420, 236, false, buttonsStorage});
  out.push_back({"Main", "Panel_1_ButtonsStorageShutter_TopDownMovement", 420, 236, false, shutter});
  out.push_back({"Main", "Panel_1_ShareStorage", 420, 160, false, shareStorage});
  // fitted takes the frame size and then the size the art is designed in. The arm is drawn at 260
  // x 806, which keeps the panel's fixed margins and rivets in proportion, and is reduced from
  // there.
  out.push_back({"Main", "Panel_2_TelescopicArm_1", 124, 395, false,
                 fitted(124, 395, 260, 806, [](cairo_t* cr) { telescopicArm(cr, 260, 806, true); })});
  out.push_back({"Main", "Panel_2_TelescopicArm_2_Empty", 528, 666, false,
                 [](cairo_t* cr) { panel(cr, 528, 666, Edge::Top, 405); }});

  out.push_back({"Main", "Button_START", 212, 212, false, buttonStart});
  out.push_back({"Main", "Button_FORGE", 154, 228, false,
                 [](cairo_t* cr) { tallButton(cr, hex(0xe0601a), "FORGE", iconHammer); }});
  out.push_back({"Main", "Button_SETTINGS", 154, 228, false, settingsButton});
  out.push_back({"Main", "Menu_Button_1", 288, 102, false, menuButton});
  out.push_back({"Main", "INP_Button_Buy", 156, 74, false, buyButton});
  out.push_back({"Main", "Close_X", 56, 56, false, closeX});
  out.push_back({"Main", "nf_Music_ON", 70, 90, false, [](cairo_t* cr) { toggle(cr, true, true); }});
  out.push_back({"Main", "nf_Music_OFF", 70, 90, false, [](cairo_t* cr) { toggle(cr, true, false); }});
  out.push_back({"Main", "nf_Sounds_ON", 70, 90, false, [](cairo_t* cr) { toggle(cr, false, true); }});
  out.push_back({"Main", "nf_Sounds_OFF", 70, 90, false, [](cairo_t* cr) { toggle(cr, false, false); }});
  out.push_back({"Main", "plus", 50, 50, false, plusSign});
  out.push_back({"Main", "arrowL", 100, 128, false, arrowLeft});
  out.push_back({"Main", "Multiplier2X", 78, 50, false, [](cairo_t* cr) { multiplier(cr, "2X"); }});
  out.push_back({"Main", "Multiplier3X", 78, 50, false, [](cairo_t* cr) { multiplier(cr, "3X"); }});
  out.push_back({"Main", "Multiplier5X", 78, 50, false, [](cairo_t* cr) { multiplier(cr, "5X"); }});
  // Both ends count, so there are six pictures, with zero among them. n is captured by value: the
  // lambda is kept after the loop has ended, and a reference would point at a variable that no
  // longer exists.
  for (int n = 0; n <= 5; ++n) {
    out.push_back({"Main", "vantorel_LifeCounter_" + std::to_string(n), 253, 108, false,
                   [n](cairo_t* cr) { lifeCounter(cr, n); }});
  }
  out.push_back({"Main", "loading_small", 70, 70, false, [](cairo_t* cr) { loadingCog(cr, 70, 8, pal::gold); }});
  out.push_back({"Main", "loading_medium", 100, 100, false, [](cairo_t* cr) { loadingCog(cr, 100, 10, pal::steel); }});
  out.push_back({"Main", "loading_large", 120, 120, false, [](cairo_t* cr) { loadingCog(cr, 120, 12, hex(0xc06a2a)); }});
  out.push_back({"Main", "Menu_Seal_Empty", 174, 174, false, [](cairo_t* cr) { seal(cr, false); }});
  out.push_back({"Main", "Menu_Seal_NewHighScore", 174, 174, false, [](cairo_t* cr) { seal(cr, true); }});
  out.push_back({"Main", "Menu_Achievements_Icon", 100, 100, false, trophy});
  out.push_back({"Main", "Menu_HighScore_Icon", 100, 100, false, stopwatch});
  out.push_back({"Main", "INP_Icon_Bolts", 82, 82, false, boltPile});
  out.push_back({"Main", "INP_PriceTag", 120, 60, false, fitted(120, 60, 180, 60, priceTag)});
  out.push_back({"Main", "INP_DiscountBalloon", 120, 96, false, fitted(120, 96, 140, 140, discountBalloon)});
  out.push_back({"Main", "vantorel_Monitor", 340, 483, false, [](cairo_t* cr) { monitorFrame(cr, 340, 483, 330, 51); }});
  out.push_back({"Main", "Menu_SlotMachine_FreeSpin", 332, 517, false, freeSpin});
  out.push_back({"Main", "Menu_Share1", 402, 166, false, shareLabel});
  out.push_back({"Main", "Vantorel_ScreenLogo", 594, 198, false, fitted(594, 198, 600, 300, [](cairo_t* cr) { logo(cr, 600, 300); })});
  out.push_back({"Main", "underconstruction", 778, 266, false, underConstruction});
}

// Shared with the splash family.
void drawLogo(cairo_t* cr, double w, double h) { logo(cr, w, h); }
// These wrappers exist because the drawing functions sit in an unnamed namespace and cannot be
// called from another source file. The seed 52 differs from the 51 of the registered monitor, so
// the rust is not the same on both.
void drawMonitor(cairo_t* cr, double w, double h, double screenH) { monitorFrame(cr, w, h, screenH, 52); }
// A plain panel of any size without a stripe. The inset takes 80 off both measures, so w and h
// must be larger than that.
void drawPanel(cairo_t* cr, double w, double h) { panel(cr, w, h, Edge::None, 406); }

}  // namespace art
