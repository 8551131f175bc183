// The daily slot machine ("SlotMachine" family): back plate, cabinet front
// with its reel windows, reel backdrop, symbols, prize drops and tokens, the
// eye, the lever in three poses and the light rays.
//
// The cabinet front (768 x 1226, centred on the machine's origin) leaves
// open the three reel windows at (-260 + 185 (r - 1), -270), 170 x 372, the
// cog window above them (500 x 76, its middle at -325, where the program
// turns its cogs; the eye sits over the crown just above it, at -438) and
// the prize tray below them; both lie within the
// back plate (768 x 845, centred on the same origin), so nothing behind the
// machine shows through them.
#include <cmath>
#include <string>

#include "tools/art/registry.h"
#include "tools/art/toolkit.h"

namespace art {

using namespace kit;



namespace {


// Machine origin inside the 768 x 1226 front.
constexpr double kOx = 384, kOy = 613;

// Draws in its own 768 x 845 space, top left at 0,0, not in the front's coordinates. The plate
// sits 20 in from the sides and 10 in from top and bottom, which leaves a clear border for its
// outline.
void backPlate(cairo_t* cr) {
  const double W = 768, H = 845;
  roundRect(cr, 20, 10, W - 40, H - 20, 40);
  steelFill(cr, 0, 10, 0, H - 10, hex(0x3a2a4a));
  stroke(cr, pal::ink, 5);
  cairo_save(cr);
  // The same outline is laid again as a clip, because the seams below run down to H = 845 while
  // the plate ends at 835. Without the clip they would stick out at the bottom and across the
  // rounded corners.
  roundRect(cr, 20, 10, W - 40, H - 20, 40);
  cairo_clip(cr);
  for (int i = 0; i < 12; ++i) {
    cairo_move_to(cr, 20 + i * 64, 10);
    cairo_line_to(cr, 20 + i * 64, H);
    stroke(cr, pal::ink, 2, 0.4);
  }
  cairo_restore(cr);
  // Rows run from y = 40 in steps of 60 while below 825, so the last pair lands at 820, still on
  // the plate.
  for (double y = 40; y < H - 20; y += 60) {
    rivet(cr, 40, y, 5);
    rivet(cr, W - 40, y, 5);
  }
}

// Paints three strips, dark at top and bottom and white in the middle, so that each looks like a
// drum. The gaps between them stay transparent. Pitch 185 and size 170 x 372 repeat the reel
// windows of mask(), so a change in one place needs the same change in the other.
void reelBackdrop(cairo_t* cr) {
  const double W = 540, H = 372;
  for (int r = 0; r < 3; ++r) {
    // Strips start at 0, 185 and 370, and the last ends at 370 + 170 = 540, the full frame width.
    double x = r * 185;
    cairo_rectangle(cr, x, 0, 170, H);
    linear(cr, 0, 0, 0, H,
           {{0, hex(0x6a6470)}, {0.18, hex(0xd8d4dc)}, {0.5, hex(0xffffff)}, {0.82, hex(0xd8d4dc)}, {1, hex(0x6a6470)}});
    cairo_fill(cr);
  }
  (void)W;
}

// Builds the front in layers: the body with its holes first, then rims, reel shading, markers,
// bulbs, plate and base trim over it. Openings are placed relative to kOx, kOy, while the outline,
// crown and base use plain frame coordinates, so moving the origin alone would shift the windows
// but not the cabinet.
void mask(cairo_t* cr) {
  const double W = 768, H = 1226;
  cairo_save(cr);
  // With the even-odd rule, a point inside the outline and one opening is crossed twice and stays
  // unpainted, which is how the holes are made. Outline and openings must therefore form one path,
  // and the openings must not overlap, since a point inside two of them would be filled again.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Cabinet outline: a crowned top, the body, a wider base.
  cairo_move_to(cr, 70, 250);
  cairo_curve_to(cr, 70, 60, 250, 20, W / 2, 20);
  cairo_curve_to(cr, W - 250, 20, W - 70, 60, W - 70, 250);
  cairo_line_to(cr, W - 60, 1100);
  cairo_line_to(cr, W - 20, 1120);
  cairo_line_to(cr, W - 20, H - 10);
  cairo_line_to(cr, 20, H - 10);
  cairo_line_to(cr, 20, 1120);
  cairo_line_to(cr, 60, 1100);
  cairo_close_path(cr);
  // Reel windows.
  for (int r = 0; r < 3; ++r) roundRect(cr, kOx - 260 + 185 * r, kOy - 270, 170, 372, 12);
  // Cog window above the reels and the prize tray below.
  roundRect(cr, kOx - 250, kOy - 363, 500, 76, 36);
  // The tray spans y = 803 to 1028, below the reel windows, which end at 715. The name plate fits
  // between them.
  roundRect(cr, kOx - 170, kOy + 190, 340, 225, 30);
  linear(cr, 0, 0, W, 0,
         {{0, hex(0x4a0a30)}, {0.15, hex(0xc8286a)}, {0.35, hex(0xff5a8a)}, {0.5, hex(0xd8307a)}, {0.85, hex(0x9a1450)},
          {1, hex(0x3a0824)}});
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 6);
  set(cr, pal::ink);
  // The path kept by the fill still holds the outline and all five openings, so this one stroke
  // inks every edge.
  cairo_stroke(cr);
  // Returns to the earlier fill rule, so the shapes that follow are not filled as even-odd.
  cairo_restore(cr);
  // Chrome rims round the openings.
  for (int r = 0; r < 3; ++r) {
    roundRect(cr, kOx - 266 + 185 * r, kOy - 276, 182, 384, 16);
    stroke(cr, pal::steelLight, 9);
    roundRect(cr, kOx - 266 + 185 * r, kOy - 276, 182, 384, 16);
    stroke(cr, pal::ink, 2);
  }
  // Inner shadow on the reels so they look curved behind glass.
  for (int r = 0; r < 3; ++r) {
    double x = kOx - 260 + 185 * r, y = kOy - 270;
    cairo_rectangle(cr, x, y, 170, 372);
    // This is painted into the open windows, so it has to stay translucent for the reels behind to
    // show. It fades from 0.55 to nothing over the first fifth, about 74 pixels, and mirrors that
    // at the bottom.
    linear(cr, 0, y, 0, y + 372, {{0, pal::ink, 0.55}, {0.2, pal::ink, 0}, {0.8, pal::ink, 0}, {1, pal::ink, 0.55}});
    cairo_fill(cr);
    cairo_rectangle(cr, x + 14, y, 20, 372);
    set(cr, pal::white, 0.18);
    cairo_fill(cr);
  }
  // Pay line markers.
  for (int s = 0; s < 2; ++s) {
    // The first marker sits left of the reels at x = 108, the second right of them at x = 674,
    // both at y = 558. The sign of the 18 offset turns each tip inwards, to 126 and 656, just over
    // the edge of the outer windows.
    double x = s ? kOx + 290 : kOx - 276, y = kOy - 270 + 215;
    polygon(cr, {{x, y - 16}, {x + (s ? -18 : 18), y}, {x, y + 16}});
    set(cr, pal::hazard);
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 2);
  }
  roundRect(cr, kOx - 250, kOy - 363, 500, 76, 36);
  stroke(cr, pal::steelLight, 9);
  // Same shape as the cog opening, filled at 0.08 so it reads as glass while what lies behind
  // still shows.
  roundRect(cr, kOx - 250, kOy - 363, 500, 76, 36);
  set(cr, hex(0xbfe8ff), 0.08);
  cairo_fill(cr);
  roundRect(cr, kOx - 170, kOy + 190, 340, 225, 30);
  stroke(cr, pal::steelLight, 9);
  // Marquee bulbs on the crown.
  for (int i = 0; i < 15; ++i) {
    // Angles run from pi to two pi, where the sine is negative and so lifts the bulbs above y =
    // 250. The half step keeps the row symmetrical: bulb 7 is at exactly 1.5 pi, the top of the
    // crown at (384, 50).
    double a = kPi + kPi * (i + 0.5) / 15;
    double x = W / 2 + std::cos(a) * 300, y = 250 + std::sin(a) * 200;
    glow(cr, x, y, 14, pal::lamp, 0.6);
    circle(cr, x, y, 6);
    set(cr, hex(0xfff0b0));
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 1.5);
  }
  // Name plate between the reels and the tray.
  roundRect(cr, kOx - 200, kOy + 122, 400, 56, 14);
  linear(cr, 0, kOy + 122, 0, kOy + 178, {{0, hex(0xffe88a)}, {1, hex(0xd89a12)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  TextStyle st;
  st.size = 34;
  st.fill = hex(0x3a0a20);
  st.shadow = false;
  st.maxW = 380;
  text(cr, "DAILY SPIN", kOx, kOy + 150, st);
  hazard(cr, 30, 1130, W - 60, 30, 20);
  for (double x = 60; x < W - 40; x += 72) rivet(cr, x, 1190, 6);
}

// Shows a pile of bolts that grows with the amount, with the number written over its lower part.
void boltSymbol(cairo_t* cr, int amount) {
  const double S = 158, c = S / 2;
  // Amounts 10, 20, 30, 50 and 100 give 1, 2, 3, 4 and 5 bolts. An amount in between takes the
  // step below it, so 40 would show 3. The result must not exceed the five entries of pos.
  int n = amount >= 100 ? 5 : amount >= 50 ? 4 : amount >= 30 ? 3 : amount >= 20 ? 2 : 1;
  const double pos[5][2] = {{0, 0}, {-22, 8}, {22, 8}, {-30, -16}, {30, -16}};
  glow(cr, c, c - 10, 70, pal::gold, 0.3);
  // Counts down so that the centre bolt, entry 0, is drawn last and lies on top. A lone bolt is
  // drawn larger, 44 against 34.
  for (int i = n - 1; i >= 0; --i) goldBolt(cr, c + pos[i][0], c - 24 + pos[i][1], n == 1 ? 44 : 34);
  TextStyle st;
  st.size = 46;
  st.fill = hex(0xffd24a);
  st.outline = 4;
  st.outlineColor = hex(0x3a1a05);
  st.maxW = 140;
  text(cr, std::to_string(amount), c, 124, st);
}

// Here c is the colour and m the centre, unlike boltSymbol(), where c is the centre. All shades
// are derived from c, so one colour sets the whole badge.
void multSymbol(cairo_t* cr, const char* label, Rgb c) {
  const double S = 158, m = S / 2;
  star(cr, m, m, 74, 60, 14, 0);
  radial2(cr, m - 16, m - 22, 0, m, m, 74, {{0, lighten(c, 0.5)}, {0.55, c}, {1, darken(c, 0.5)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 4);
  circle(cr, m, m, 52);
  stroke(cr, lighten(c, 0.6), 3, 0.8);
  TextStyle st;
  st.size = 60;
  st.outline = 4.5;
  st.maxW = 120;
  text(cr, label, m, m, st);
  // Drawn after the label so that the shine lies over the text as well.
  gloss(cr, m - 50, m - 60, 100, 50, 0.4);
}

void robotSymbol(cairo_t* cr) {
  const double S = 158;
  glow(cr, S / 2, S / 2, 76, pal::gold, 0.3);
  cairo_save(cr);
  // Centres the 130 x 150 token in the 158 square: 14 + 130 + 14 and 4 + 150 + 4.
  cairo_translate(cr, 14, 4);
  drawToken(cr, 130, 150, 1);
  cairo_restore(cr);
}

void prizeBolt(cairo_t* cr, int variant) {
  const double S = 108;
  cairo_save(cr);
  cairo_translate(cr, S / 2, S / 2);
  // Variants 1, 2 and 3 turn the bolt by -0.45, 0 and 0.45 radians, about 26 degrees either way.
  // Moving to the middle first makes it turn about its own centre.
  cairo_rotate(cr, (variant - 2) * 0.45);
  goldBolt(cr, 0, 0, 42);
  cairo_restore(cr);
}

void multToken(cairo_t* cr, const char* label, Rgb c) {
  const double W = 192, H = 135;
  shadow(cr, W / 2, H - 8, W * 0.45, 10, 0.45);
  // The dark ellipse lies 12 lower than the face drawn next, and the part left showing looks like
  // the thickness of the token. Label and inner ring use the centre of the face, H / 2 - 4.
  ellipse(cr, W / 2, H / 2 + 8, 88, 56);
  set(cr, darken(c, 0.55));
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 4);
  ellipse(cr, W / 2, H / 2 - 4, 88, 56);
  radial2(cr, W / 2 - 24, H / 2 - 30, 0, W / 2, H / 2, 90, {{0, lighten(c, 0.55)}, {0.55, c}, {1, darken(c, 0.4)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 4);
  ellipse(cr, W / 2, H / 2 - 4, 72, 44);
  stroke(cr, lighten(c, 0.6), 3, 0.8);
  TextStyle st;
  st.size = 62;
  st.outline = 4.5;
  st.maxW = 140;
  text(cr, label, W / 2, H / 2 - 4, st);
}

// The shut frame carries the housing and rivets, the open one only the eyeball. The open frame
// thus needs the shut one beneath it, and both must keep the same size, centre and 66 x 50 ellipse
// to line up.
void eye(cairo_t* cr, bool open) {
  const double W = 177, H = 145, cx = W / 2, cy = H / 2;
  if (!open) {
    // The housing with the lid shut.
    ellipse(cr, cx, cy, 84, 68);
    steelFill(cr, 0, cy - 68, 0, cy + 68, hex(0x8a949e));
    stroke(cr, pal::ink, 5);
    ellipse(cr, cx, cy, 66, 50);
    linear(cr, 0, cy - 50, 0, cy + 50, {{0, hex(0xc8286a)}, {1, hex(0x5a0a30)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 3);
    cairo_move_to(cr, cx - 66, cy);
    cairo_curve_to(cr, cx - 30, cy + 22, cx + 30, cy + 22, cx + 66, cy);
    stroke(cr, pal::ink, 5);
    for (int i = -2; i <= 2; ++i) {
      // Lashes fan out, from 20 apart at the root to 24 at the tip, and the outer ones start up to
      // 6 higher to follow the curve of the lid.
      cairo_move_to(cr, cx + i * 20, cy + 15 - std::abs(i) * 3);
      cairo_line_to(cr, cx + i * 24, cy + 30 - std::abs(i) * 3);
    }
    stroke(cr, pal::ink, 4);
    for (int i = 0; i < 8; ++i) {
      double a = i * kPi / 4;
      // An ellipse of 76 x 60 puts the rivets midway between the lid (66 x 50) and the housing
      // edge (84 x 68).
      rivet(cr, cx + std::cos(a) * 76, cy + std::sin(a) * 60, 4);
    }
    return;
  }
  // The open eye, laid over the shut one.
  ellipse(cr, cx, cy, 66, 50);
  set(cr, hex(0xf4f6f8));
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  glow(cr, cx, cy, 44, hex(0x5affc8), 0.4);
  circle(cr, cx, cy, 32);
  radial2(cr, cx - 8, cy - 8, 0, cx, cy, 32, {{0, hex(0xaaffe0)}, {0.5, hex(0x1ac08a)}, {1, hex(0x0a4a34)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 3);
  circle(cr, cx, cy, 13);
  set(cr, pal::ink);
  cairo_fill(cr);
  circle(cr, cx - 9, cy - 10, 6);
  set(cr, pal::white);
  cairo_fill(cr);
  ellipse(cr, cx, cy, 66, 50);
  cairo_save(cr);
  // The paint below covers the whole surface and the gradient carries on past its ends, so without
  // this clip the area above the eye would be darkened too.
  cairo_clip(cr);
  linear(cr, 0, cy - 50, 0, cy - 20, {{0, pal::ink, 0.5}, {1, pal::ink, 0}});
  cairo_paint(cr);
  cairo_restore(cr);
}

// Expects pose 1, 2 or 3, since it indexes the tables without a check. The drawing order matters:
// the pivot cap and the ball hide the two ends of the arm.
void lever(cairo_t* cr, int pose) {
  // The arm swings towards the viewer: the ball drops from above the pivot
  // (still) past it (mid) to below it (end), the arm foreshortened between.
  const double px = 90, py = 230;
  // Relative to the pivot at y = 230 the ball is 182 above, 70 above and 92 below. Its radius
  // grows from 34 to 42 as it comes nearer the viewer.
  const double bx[3] = {88, 98, 104}, by[3] = {48, 160, 322}, br[3] = {34, 38, 42};
  int i = pose - 1;
  roundRect(cr, 40, 190, 100, 84, 20);
  steelFill(cr, 40, 0, 140, 0, hex(0x8a949e));
  stroke(cr, pal::ink, 4);
  cairo_move_to(cr, px, py);
  cairo_line_to(cr, bx[i], by[i]);
  stroke(cr, pal::ink, 24);
  cairo_move_to(cr, px, py);
  cairo_line_to(cr, bx[i], by[i]);
  // Laid over the 24 wide ink line, this leaves 4 pixels of outline on each side.
  stroke(cr, hex(0xd0d8e0), 16);
  cairo_move_to(cr, px - 4, py);
  cairo_line_to(cr, bx[i] - 4, by[i]);
  stroke(cr, pal::white, 4, 0.7);
  circle(cr, px, py, 22);
  steelFill(cr, px, py - 22, px, py + 22, pal::steelDark);
  stroke(cr, pal::ink, 3);
  rivet(cr, px, py, 8);
  double r = br[i];
  circle(cr, bx[i], by[i], r);
  radial2(cr, bx[i] - r * 0.3, by[i] - r * 0.35, 0, bx[i], by[i], r,
          {{0, hex(0xffb0a0)}, {0.45, pal::red}, {1, hex(0x6a0a05)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 4);
  ellipse(cr, bx[i] - r * 0.3, by[i] - r * 0.4, r * 0.35, r * 0.2);
  set(cr, pal::white, 0.8);
  cairo_fill(cr);
}

}  // namespace

// Only appends to out. The sizes given here must agree with the constants inside the drawing
// functions, which do not receive them.
void addSlotFrames(std::vector<FrameDef>& out) {
  out.push_back({"SlotMachine", "SlotMachine_Back_2", 768, 845, false, backPlate});
  out.push_back({"SlotMachine", "SlotMachine_BelowSymbols_3", 540, 372, false, reelBackdrop});
  out.push_back({"SlotMachine", "SlotMachine_Mask", 768, 1226, false, mask});
  for (int amount : {10, 20, 30, 50, 100}) {
    // The amount is captured by value, because the stored function can run after the loop variable
    // is gone.
    out.push_back({"SlotMachine", "SlotMachine_Symbol_Bolts" + std::to_string(amount), 158, 158, false,
                   [amount](cairo_t* cr) { boltSymbol(cr, amount); }});
  }
  out.push_back({"SlotMachine", "SlotMachine_Symbol_Multiplier2X", 158, 158, false,
                 [](cairo_t* cr) { multSymbol(cr, "2X", hex(0xe05f2a)); }});
  out.push_back({"SlotMachine", "SlotMachine_Symbol_Multiplier3X", 158, 158, false,
                 [](cairo_t* cr) { multSymbol(cr, "3X", hex(0x92278f)); }});
  out.push_back({"SlotMachine", "SlotMachine_Symbol_Multiplier5X", 158, 158, false,
                 [](cairo_t* cr) { multSymbol(cr, "5X", hex(0x118639)); }});
  out.push_back({"SlotMachine", "SlotMachine_Symbol_Rotot", 158, 158, false, robotSymbol});
  for (int i = 1; i <= 3; ++i) {
    out.push_back({"SlotMachine", "SlotMachine_PrizeDrop_Bolt" + std::to_string(i), 108, 108, false,
                   [i](cairo_t* cr) { prizeBolt(cr, i); }});
  }
  // Each token has the same label and colour as its reel symbol above, so change them in pairs.
  out.push_back({"SlotMachine", "SlotMachine_PrizeDrop_Multiplier2XToken", 192, 135, false,
                 [](cairo_t* cr) { multToken(cr, "2X", hex(0xe05f2a)); }});
  out.push_back({"SlotMachine", "SlotMachine_PrizeDrop_Multiplier3XToken", 192, 135, false,
                 [](cairo_t* cr) { multToken(cr, "3X", hex(0x92278f)); }});
  out.push_back({"SlotMachine", "SlotMachine_PrizeDrop_Multiplier5XToken", 192, 135, false,
                 [](cairo_t* cr) { multToken(cr, "5X", hex(0x118639)); }});
  // The token is drawn at 119 x 164, taller than this 135 high frame, so it goes through fitted()
  // with both sizes instead of being drawn directly.
  out.push_back({"SlotMachine", "SlotMachine_PrizeDrop_RorotForgeToken", 192, 135, false,
                 fitted(192, 135, 119, 164, [](cairo_t* cr) { drawToken(cr, 119, 164, 1); })});
  out.push_back({"SlotMachine", "SlotMachine_TheEye_Close", 177, 145, false, [](cairo_t* cr) { eye(cr, false); }});
  out.push_back({"SlotMachine", "SlotMachine_TheEye_Open", 177, 145, false, [](cairo_t* cr) { eye(cr, true); }});
  out.push_back({"SlotMachine", "SlotMachine_Level_1_still", 180, 383, false, [](cairo_t* cr) { lever(cr, 1); }});
  out.push_back({"SlotMachine", "SlotMachine_Level_2_mid", 180, 383, false, [](cairo_t* cr) { lever(cr, 2); }});
  out.push_back({"SlotMachine", "SlotMachine_Level_3_end", 180, 383, false, [](cairo_t* cr) { lever(cr, 3); }});
  out.push_back({"SlotMachine", "SlotMachine_SuccessLightRays", 730, 762, false,
                 [](cairo_t* cr) { drawLightRays(cr, 730, 762, hex(0xffd24a), 18); }});
}

}  // namespace art
