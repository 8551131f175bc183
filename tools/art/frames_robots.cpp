// The characters: the five robot heroes (full figures and their shop boxes),
// the enemy robot, the forge token and the doctor.
//
// The heroes share one body plan (big friendly head, round eyes, short
// limbs) so they read as one family, and differ in colour, silhouette and
// locomotion: legs, treads, a wheel, jets and a bin on wheels.
//
// The heroes and the doctor are drawn as pieces (characters.h): the full
// figure frame is its pieces drawn in order, and the skeletal animations
// move the same pieces.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/art/characters.h"
#include "tools/art/registry.h"
#include "tools/art/toolkit.h"

namespace art {

using namespace kit;

namespace {

// Builders fill this by position, as in Look l{body, trim, eye}, so swapping the fields would
// silently swap colours. The drawing lambdas copy the whole struct, because they run long after
// the builder that made it has returned.
struct Look {
  Rgb body;
  Rgb trim;
  Rgb eye;
};

// A bendy hose limb from (x0,y0) to (x1,y1) with ring segments.
void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double w, Rgb c) {
  // The control points lie at 20% across and 60% along, then 60% across and 90% along, so the limb
  // first runs mostly vertically and then swings sideways to its end. It bends the same way when
  // y1 is above y0, which the raised arms rely on.
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, x0 + (x1 - x0) * 0.2, y0 + (y1 - y0) * 0.6, x0 + (x1 - x0) * 0.6, y0 + (y1 - y0) * 0.9, x1, y1);
  // The first pass is 6 wider than the limb, so 3 units of ink stay visible on each side once the
  // coloured pass covers the middle. The curve is built again before each pass, because a stroke
  // uses up the path.
  stroke(cr, pal::ink, w + 6);
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, x0 + (x1 - x0) * 0.2, y0 + (y1 - y0) * 0.6, x0 + (x1 - x0) * 0.6, y0 + (y1 - y0) * 0.9, x1, y1);
  stroke(cr, darken(c, 0.1), w);
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, x0 + (x1 - x0) * 0.2, y0 + (y1 - y0) * 0.6, x0 + (x1 - x0) * 0.6, y0 + (y1 - y0) * 0.9, x1, y1);
  // Dashes as thick as the limb turn the third pass into crosswise rings. They repeat every half
  // width: at w = 30 a band of 5.4 is followed by a gap of 9.6.
  dash(cr, w * 0.18, w * 0.32);
  stroke(cr, darken(c, 0.45), w);
  // The dash pattern belongs to the cairo state, not to one stroke, so it has to be cleared here
  // or the highlight below would come out broken too.
  dash(cr, 0, 0);
  // The highlight is the same curve moved left by a fifth of the width, which matches the upper
  // left light used on the shells.
  cairo_move_to(cr, x0 - w * 0.2, y0);
  cairo_curve_to(cr, x0 + (x1 - x0) * 0.2 - w * 0.2, y0 + (y1 - y0) * 0.6, x0 + (x1 - x0) * 0.6 - w * 0.2,
                 y0 + (y1 - y0) * 0.9, x1 - w * 0.2, y1);
  stroke(cr, pal::white, w * 0.18, 0.35);
}

// A glossy body shell: rounded box with shading from the upper left.
void shell(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c) {
  roundRect(cr, x, y, w, h, r);
  radial2(cr, x + w * 0.3, y + h * 0.25, 0, x + w * 0.5, y + h * 0.5, std::max(w, h) * 0.8,
          {{0, lighten(c, 0.45)}, {0.45, c}, {1, darken(c, 0.5)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 6);
  // The gloss is clipped to the box so that it cannot spill past the rounded corners. The box path
  // has to be built again for the clip, since the outline stroke used it up, and the restore lifts
  // the clip for whatever is drawn next.
  cairo_save(cr);
  roundRect(cr, x, y, w, h, r);
  cairo_clip(cr);
  gloss(cr, x + w * 0.05, y + h * 0.02, w * 0.9, h * 0.45, 0.45);
  cairo_restore(cr);
}

// Builds the eye from the back forwards: ink socket, glow, iris, pupil, two highlights. lookX
// moves the gaze as a fraction of r, positive to the right: r = 22 with the default 0.15 shifts
// the pupil by 3.3. Beyond about 0.55 the pupil, whose radius is 0.45 r, would leave the iris.
void eye(cairo_t* cr, double cx, double cy, double r, Rgb c, double lookX = 0.15) {
  circle(cr, cx, cy, r * 1.18);
  set(cr, pal::ink);
  cairo_fill(cr);
  glow(cr, cx, cy, r * 1.6, c, 0.35);
  circle(cr, cx, cy, r);
  radial2(cr, cx - r * 0.2, cy - r * 0.25, 0, cx, cy, r, {{0, lighten(c, 0.8)}, {0.5, c}, {1, darken(c, 0.45)}});
  cairo_fill(cr);
  circle(cr, cx + r * lookX, cy + r * 0.05, r * 0.45);
  set(cr, darken(c, 0.8));
  cairo_fill(cr);
  // Both highlights move along with lookX, so they keep their place on the pupil. Shifting the
  // pupil alone would make the glints slide off it.
  circle(cr, cx - r * 0.25 + r * lookX, cy - r * 0.3, r * 0.2);
  set(cr, pal::white, 0.95);
  cairo_fill(cr);
  circle(cr, cx + r * 0.3 + r * lookX, cy + r * 0.28, r * 0.08);
  set(cr, pal::white, 0.8);
  cairo_fill(cr);
}

void smile(cairo_t* cr, double cx, double cy, double w, Rgb c) {
  cairo_move_to(cr, cx - w / 2, cy);
  cairo_curve_to(cr, cx - w / 4, cy + w * 0.35, cx + w / 4, cy + w * 0.35, cx + w / 2, cy);
  stroke(cr, pal::ink, w * 0.16);
  cairo_move_to(cr, cx - w / 2, cy);
  cairo_curve_to(cr, cx - w / 4, cy + w * 0.35, cx + w / 4, cy + w * 0.35, cx + w / 2, cy);
  stroke(cr, c, w * 0.07);
}

// y0 is the foot and y1 the tip, and since y grows downwards the tip has the smaller value. The
// ball is centred on the tip and drawn last, so it hides the end of the rod.
void antenna(cairo_t* cr, double x, double y0, double y1, Rgb ball) {
  cairo_move_to(cr, x, y0);
  cairo_line_to(cr, x, y1);
  stroke(cr, pal::ink, 12);
  cairo_move_to(cr, x, y0);
  cairo_line_to(cr, x, y1);
  stroke(cr, pal::steelLight, 5);
  glow(cr, x, y1, 40, ball, 0.5);
  circle(cr, x, y1, 16);
  radial2(cr, x - 5, y1 - 5, 0, x, y1, 16, {{0, pal::white}, {0.4, lighten(ball, 0.3)}, {1, darken(ball, 0.3)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 4);
}

void foot(cairo_t* cr, double cx, double y, double w, Rgb c) {
  roundRect(cr, cx - w / 2, y - w * 0.32, w, w * 0.38, w * 0.16);
  steelFill(cr, cx, y - w * 0.3, cx, y + w * 0.06, c);
  stroke(cr, pal::ink, 5);
}

// cx, cy is the centre of the palm, and the fingers point down in local coordinates. A raised arm
// therefore moves the origin to its wrist, turns by about half a circle and calls this with 0, 0.
void hand(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  // A two-finger claw.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  for (int s = -1; s <= 1; s += 2) {
    // Each finger gets its own save and restore, otherwise the second rotation would add to the
    // first and the claw would not be symmetric. The angle of 0.45 is about 26 degrees to either
    // side.
    cairo_save(cr);
    cairo_rotate(cr, s * 0.45);
    roundRect(cr, -r * 0.25, 0, r * 0.5, r * 1.3, r * 0.25);
    steelFill(cr, -r * 0.25, 0, r * 0.25, 0, pal::steel);
    stroke(cr, pal::ink, 4);
    cairo_restore(cr);
  }
  // The palm comes after the fingers so that it covers their roots, where the two bars cross.
  circle(cr, 0, 0, r * 0.62);
  radial2(cr, -r * 0.2, -r * 0.2, 0, 0, 0, r * 0.62, {{0, lighten(c, 0.5)}, {1, darken(c, 0.35)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 4);
  cairo_restore(cr);
}

// The steel housing is 1.35 times the lamp's radius, and the glow goes between the two, so it
// lights the housing without washing out the lamp itself.
void chestLight(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  circle(cr, cx, cy, r * 1.35);
  steelFill(cr, cx, cy - r, cx, cy + r, pal::steelDark);
  stroke(cr, pal::ink, 4);
  glow(cr, cx, cy, r * 2.2, c, 0.5);
  circle(cr, cx, cy, r);
  radial2(cr, cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r, {{0, pal::white}, {0.4, lighten(c, 0.3)}, {1, darken(c, 0.3)}});
  cairo_fill(cr);
}

// --- Extras that only the animations show ---

// Eyes squeezed shut in fright: a ">" and a "<" over the eye sockets.
void frightenedEyes(cairo_t* cr, double lx, double rx, double cy, double r, Rgb c) {
  // Multiplying the x offsets by s mirrors one zigzag into the other. With Bob's eyes at 135 and
  // 201 and r = 22, the points of the chevrons land at 147.1 and 188.9, both towards the nose.
  for (int s = -1; s <= 1; s += 2) {
    const double cx = s < 0 ? lx : rx;
    // The left eye points right (">"), the right one left ("<"): the pair
    // reads the same mirrored.
    cairo_move_to(cr, cx + s * r * 0.75, cy - r * 0.6);
    cairo_line_to(cr, cx - s * r * 0.55, cy);
    cairo_line_to(cr, cx + s * r * 0.75, cy + r * 0.6);
    stroke(cr, pal::ink, r * 0.5);
    cairo_move_to(cr, cx + s * r * 0.75, cy - r * 0.6);
    cairo_line_to(cr, cx - s * r * 0.55, cy);
    cairo_line_to(cr, cx + s * r * 0.75, cy + r * 0.6);
    stroke(cr, c, r * 0.24);
  }
}

// A mouth gasping for air: a dark oval with a rim of the eyes' light.
void gaspMouth(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb rim) {
  ellipse(cr, cx, cy, rx, ry);
  radial2(cr, cx, cy - ry * 0.3, 0, cx, cy, std::max(rx, ry), {{0, hex(0x3a0c10)}, {1, hex(0x0a0204)}});
  cairo_fill_preserve(cr);
  // Both line widths have a floor so that a small mouth keeps a visible edge. Jill's rx of 9 would
  // give 2.52 and 1.08 and is raised to 3 and 1.5, while Bob's 13 gives 3.64 and 1.56 and stays as
  // computed.
  stroke(cr, pal::ink, std::max(3.0, rx * 0.28));
  ellipse(cr, cx, cy, rx, ry);
  stroke(cr, rim, std::max(1.5, rx * 0.12));
}

// A drop of sweat (or water) running down.
void drop(cairo_t* cr, double cx, double cy, double r) {
  // The tip sits 2 r above cy and the round bottom ends 1.2 r below it, so cy is not the middle of
  // the drop. With cy = 196 and r = 7 it spans 182 to 204.4.
  cairo_move_to(cr, cx, cy - r * 2);
  cairo_curve_to(cr, cx + r * 0.4, cy - r * 0.9, cx + r, cy - r * 0.2, cx + r, cy + r * 0.2);
  // With y pointing down, cairo's arc from 0 to pi runs through the bottom, which continues the
  // right flank into the left one without a break.
  cairo_arc(cr, cx, cy + r * 0.2, r, 0, kPi);
  cairo_curve_to(cr, cx - r, cy - r * 0.2, cx - r * 0.4, cy - r * 0.9, cx, cy - r * 2);
  cairo_close_path(cr);
  radial2(cr, cx - r * 0.3, cy, 0, cx, cy, r * 1.4, {{0, pal::white}, {0.4, hex(0x9fe0ff)}, {1, pal::blue}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, r * 0.25);
}

// An air bubble rising through water, drawn in its own 48 x 48 box.
void bubble(cairo_t* cr) {
  // Radius 18 plus half of the 3.5 line reaches 19.75 from the centre, leaving a little over 4
  // units free inside the box. A larger radius or thicker rim has to stay under 24 in total.
  const double cx = 24, cy = 24, r = 18;
  circle(cr, cx, cy, r);
  radial2(cr, cx - r * 0.35, cy - r * 0.4, 0, cx, cy, r,
          {{0, pal::white, 0.55}, {0.55, hex(0x9fe0ff), 0.25}, {1, pal::water, 0.5}});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0xd8f4ff), 3.5);
  // The arc from 1.1 pi to 1.45 pi lies in the upper left quarter, because cairo's angles turn
  // clockwise on screen. It is the glint on the bubble.
  cairo_arc(cr, cx, cy, r * 0.62, kPi * 1.1, kPi * 1.45);
  stroke(cr, pal::white, 3.5, 0.9);
}

// The pieces of one character, back to front.
struct Piece {
  // Identifies the piece within its character. drawCharacterPiece takes the first match, so a
  // second piece of the same name could not be reached there.
  std::string name;
  // Given in the same coordinates the piece is drawn in, usually at the joint where it hangs on
  // its neighbour. Nothing here applies it: it is only passed on through characterList, so moving
  // artwork means moving its pivot by hand.
  double px, py;  // pivot
  // False for the extras: drawFigure leaves them out, while characterList still reports them and
  // drawCharacterPiece can still draw them.
  bool inFigure;
  // Kept for the life of the program inside figures(), so a lambda stored here must capture by
  // value. A reference to a builder's local would dangle as soon as the builder returned.
  DrawFn draw;
};

// Makes a piece that belongs to the standing figure. Its place in the builder's list is its depth,
// since later pieces paint over earlier ones.
Piece piece(std::string name, double px, double py, DrawFn draw) {
  return Piece{std::move(name), px, py, true, std::move(draw)};
}
// Makes a piece left out of the full figure, such as a drowning face. Its place in the list still
// matters, as it has to come after what it paints over and before what should overlap it.
Piece extra(std::string name, double px, double py, DrawFn draw) {
  return Piece{std::move(name), px, py, false, std::move(draw)};
}

// Robot 1: the classic hero, warm orange with a round head and one antenna.
std::vector<Piece> robotBob() {
  // The figures are laid out around x = 168, the middle of the 336 wide frame, so a left and right
  // pair of x values adds up to 336, like the legs at 125 and 211.
  const Look l{hex(0xf29b26), hex(0x2f6fb0), hex(0x6ff3ff)};
  // Shared by the head and the drowning face. Painting the same plate again in the same place
  // wipes out the normal eyes and smile, so a change to its size carries over to both.
  auto facePlate = [l](cairo_t* cr) {
    roundRect(cr, 94, 110, 148, 100, 42);
    linear(cr, 0, 110, 0, 210, {{0, hex(0x24313c)}, {1, hex(0x0d141a)}});
    cairo_fill_preserve(cr);
    stroke(cr, l.trim, 6);
  };
  return {
      piece("shadow", 168, 505, [](cairo_t* cr) { shadow(cr, 168, 505, 120, 22, 0.5); }),
      piece("legL", 125, 362, [](cairo_t* cr) { limb(cr, 125, 360, 112, 470, 30, pal::steel); }),
      piece("legR", 211, 362, [](cairo_t* cr) { limb(cr, 211, 360, 224, 470, 30, pal::steel); }),
      piece("footL", 112, 470, [l](cairo_t* cr) { foot(cr, 106, 505, 88, l.trim); }),
      piece("footR", 224, 470, [l](cairo_t* cr) { foot(cr, 230, 505, 88, l.trim); }),
      piece("armL", 82, 272,
            [l](cairo_t* cr) {
              // The limbs come before the body in the list, so their upper ends vanish behind the
              // shell. The hand follows its limb and covers the wrist.
              limb(cr, 80, 270, 40, 370, 26, pal::steel);
              hand(cr, 40, 378, 26, l.trim);
            }),
      piece("armR", 254, 272,
            [l](cairo_t* cr) {
              limb(cr, 256, 270, 296, 370, 26, pal::steel);
              hand(cr, 296, 378, 26, l.trim);
            }),
      piece("body", 168, 384,
            [l](cairo_t* cr) {
              shell(cr, 70, 240, 196, 150, 40, l.body);
              roundRect(cr, 110, 268, 116, 86, 18);
              steelFill(cr, 110, 268, 110, 354, pal::steelLight);
              stroke(cr, pal::ink, 4);
              chestLight(cr, 168, 311, 20, hex(0xff5a3c));
              for (int i = 0; i < 3; ++i) rivet(cr, 128 + i * 40, 372, 5);
            }),
      piece("head", 168, 246,
            [l, facePlate](cairo_t* cr) {
              // The neck goes first, so that the head's circle hides its top. It reaches down to
              // 248, 8 units past the upper edge of the body at 240, which leaves no gap between
              // the two.
              roundRect(cr, 146, 212, 44, 36, 8);
              steelFill(cr, 146, 212, 190, 212, pal::steel);
              stroke(cr, pal::ink, 4);
              // The foot of the antenna at y = 80 lies inside the head, whose top edge is at 54.
              // Drawing it before the head makes it seem to grow out of the shell.
              antenna(cr, 168, 80, 34, hex(0xff4a3a));
              circle(cr, 168, 150, 96);
              radial2(cr, 135, 105, 0, 168, 150, 120,
                      {{0, lighten(l.body, 0.5)}, {0.45, l.body}, {1, darken(l.body, 0.5)}});
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 6);
              facePlate(cr);
              eye(cr, 135, 150, 22, l.eye);
              eye(cr, 201, 150, 22, l.eye);
              smile(cr, 168, 184, 40, l.eye);
              gloss(cr, 90, 58, 150, 70, 0.5);
              // Ear bolts.
              for (int s = -1; s <= 1; s += 2) {
                circle(cr, 168 + s * 96, 150, 18);
                steelFill(cr, 0, 132, 0, 168, l.trim);
                stroke(cr, pal::ink, 4);
                rivet(cr, 168 + s * 96, 150, 7);
              }
            }),
      extra("face_drown", 168, 246,
            [l, facePlate](cairo_t* cr) {
              // It shares the head's pivot and coordinates, so the same movement applied to both
              // keeps the face in place. It has to stay after the head in the list.
              facePlate(cr);
              frightenedEyes(cr, 135, 201, 148, 22, l.eye);
              gaspMouth(cr, 168, 188, 13, 12, l.eye);
            }),
  };
}

// Robot 2: the tough one, red armour, square head and treads.
std::vector<Piece> robotJack() {
  const Look l{hex(0xc83a2e), hex(0x4b5158), hex(0xffd84a)};
  std::vector<Piece> out{
      piece("shadow", 168, 508, [](cairo_t* cr) { shadow(cr, 168, 508, 140, 22, 0.5); }),
      piece("tread", 168, 464,
            [](cairo_t* cr) {
              roundRect(cr, 40, 420, 256, 88, 44);
              linear(cr, 0, 420, 0, 508, {{0, hex(0x444b52)}, {1, hex(0x15191c)}});
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 6);
              roundRect(cr, 40, 420, 256, 88, 44);
              // A dashed stroke along the edge of the same shape makes the links of the tread. The
              // dash is cleared right after, before anything else is stroked.
              dash(cr, 10, 12);
              stroke(cr, hex(0x8a939c), 5);
              dash(cr, 0, 0);
            }),
  };
  // Road wheels, each with three bolts so that its turning shows.
  for (int i = 0; i < 4; ++i) {
    // Gives centres at 86, 141, 196 and 251, inside a tread that spans 40 to 296. The pieces are
    // named wheel1 to wheel4, and each lambda takes its own copy of the centre because the loop
    // variables are gone when it runs.
    const double cx = 86 + i * 55, cy = 464;
    out.push_back(piece("wheel" + std::to_string(i + 1), cx, cy, [cx, cy](cairo_t* cr) {
      circle(cr, cx, cy, 24);
      steelFill(cr, 0, 440, 0, 488, pal::steel);
      stroke(cr, pal::ink, 4);
      rivet(cr, cx, cy, 7);
      for (int k = 0; k < 3; ++k) {
        // The bolts sit 120 degrees apart, and the quarter turn subtracted puts the first one at
        // the top.
        const double a = k * 2 * kPi / 3 - kPi / 2;
        circle(cr, cx + 15 * std::cos(a), cy + 15 * std::sin(a), 3);
        set(cr, pal::steelDark);
        cairo_fill(cr);
      }
    }));
  }
  // Arms with big fists.
  for (int s = 0; s < 2; ++s) {
    // x is the middle of the fist and shoulder the start of the limb: 30 and 60 on the left,
    // mirrored to 306 and 276 on the right. The fists are 60 wide, so they already reach from 0 to
    // 336, the full width of the frame.
    const double x = s ? 306 : 30;
    const double shoulder = s ? 276 : 60;
    out.push_back(piece(s ? "armR" : "armL", s ? 274 : 62, 272, [l, x, shoulder](cairo_t* cr) {
      limb(cr, shoulder, 270, x, 360, 34, pal::steel);
      roundRect(cr, x - 30, 350, 60, 56, 14);
      steelFill(cr, x - 30, 350, x - 30, 406, l.body);
      stroke(cr, pal::ink, 5);
      for (int k = 0; k < 3; ++k) {
        cairo_move_to(cr, x - 20 + k * 20, 352);
        cairo_line_to(cr, x - 20 + k * 20, 370);
        stroke(cr, darken(l.body, 0.5), 3);
      }
    }));
  }
  // Body: wide trapezoid.
  out.push_back(piece("body", 168, 410, [l](cairo_t* cr) {
    // The lower edge at 420 meets the top of the tread. The body comes after the tread and the
    // arms, so it covers both where they join.
    polygon(cr, {{56, 236}, {280, 236}, {250, 420}, {86, 420}});
    radial2(cr, 130, 270, 0, 168, 320, 220, {{0, lighten(l.body, 0.4)}, {0.5, l.body}, {1, darken(l.body, 0.55)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 6);
    hazard(cr, 96, 380, 144, 26, 14);
    roundRect(cr, 112, 266, 112, 90, 10);
    steelFill(cr, 112, 266, 112, 356, l.trim);
    stroke(cr, pal::ink, 4);
    for (int i = 0; i < 4; ++i) {
      cairo_move_to(cr, 126, 282 + i * 20);
      cairo_line_to(cr, 210, 282 + i * 20);
      stroke(cr, pal::ink, 6);
    }
  }));
  // Shoulder pads over the arms' tops.
  for (int s = 0; s < 2; ++s) {
    // x is the left edge of a 56 wide pad, not its centre: 18 and 262 give the mirrored spans 18
    // to 74 and 262 to 318. The pivot at x + 28 is the middle, where the rivet sits.
    const double x = s ? 262 : 18;
    out.push_back(piece(s ? "padR" : "padL", x + 28, 250, [l, x](cairo_t* cr) {
      roundRect(cr, x, 222, 56, 70, 24);
      steelFill(cr, x, 222, x, 292, l.body);
      stroke(cr, pal::ink, 5);
      rivet(cr, x + 28, 250, 8);
    }));
  }
  // Used by the head and by the drowning face, which repaints it to clear the eyes and most of the
  // brows before drawing new ones.
  auto visor = [](cairo_t* cr) {
    roundRect(cr, 92, 104, 152, 60, 20);
    linear(cr, 0, 104, 0, 164, {{0, hex(0x26303a)}, {1, hex(0x0b1015)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::steelLight, 4);
  };
  // Square head with a visor.
  out.push_back(piece("head", 168, 240, [l, visor](cairo_t* cr) {
    roundRect(cr, 150, 206, 36, 34, 6);
    steelFill(cr, 150, 206, 186, 206, pal::steel);
    stroke(cr, pal::ink, 4);
    // The rod starts at y = 80, below the top of the head at 70, so the head drawn afterwards
    // hides its lower end.
    cairo_move_to(cr, 112, 80);
    cairo_line_to(cr, 100, 40);
    stroke(cr, pal::ink, 10);
    circle(cr, 100, 38, 10);
    set(cr, hex(0xffd84a));
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 3);
    roundRect(cr, 76, 70, 184, 144, 26);
    radial2(cr, 130, 95, 0, 168, 140, 170, {{0, lighten(l.body, 0.45)}, {0.5, l.body}, {1, darken(l.body, 0.55)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 6);
    visor(cr);
    eye(cr, 134, 134, 19, l.eye, 0.2);
    eye(cr, 202, 134, 19, l.eye, 0.2);
    // Determined brows and a grille jaw.
    cairo_move_to(cr, 112, 104);
    cairo_line_to(cr, 152, 114);
    cairo_move_to(cr, 224, 104);
    cairo_line_to(cr, 184, 114);
    stroke(cr, pal::ink, 8);
    roundRect(cr, 122, 174, 92, 28, 8);
    steelFill(cr, 122, 174, 122, 202, pal::steelLight);
    stroke(cr, pal::ink, 4);
    // Four bars split the 92 wide jaw into five equal parts of 18.4. Starting at 1 and stopping
    // before 5 keeps bars off the two side edges.
    for (int i = 1; i < 5; ++i) {
      cairo_move_to(cr, 122 + i * 18.4, 176);
      cairo_line_to(cr, 122 + i * 18.4, 200);
      stroke(cr, pal::steelDark, 3);
    }
    rivet(cr, 90, 86, 6);
    rivet(cr, 246, 86, 6);
  }));
  out.push_back(extra("face_drown", 168, 240, [l, visor](cairo_t* cr) {
    visor(cr);
    frightenedEyes(cr, 134, 202, 134, 19, l.eye);
    // Brows thrown up in alarm, and the jaw dropped open.
    cairo_move_to(cr, 112, 104);
    cairo_line_to(cr, 150, 92);
    cairo_move_to(cr, 224, 104);
    cairo_line_to(cr, 186, 92);
    stroke(cr, pal::ink, 8);
    // The open jaw is 2 units larger than the grille on the left, right and top and 8 longer
    // below, so that it covers the grille completely. If the grille grows, this box has to grow
    // with it.
    roundRect(cr, 120, 172, 96, 38, 10);
    set(cr, hex(0x0b0f12));
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 4);
    roundRect(cr, 124, 174, 88, 9, 3);
    steelFill(cr, 124, 174, 124, 183, pal::steelLight);
    stroke(cr, pal::ink, 2);
  }));
  return out;
}

// Robot 3: the quick one, teal and white, egg head with fins, one wheel.
std::vector<Piece> robotJill() {
  const Look l{hex(0x1fb5a8), hex(0xf2f5f7), hex(0xff7ad9)};
  auto visor = [l](cairo_t* cr) {
    ellipse(cr, 168, 142, 70, 44);
    linear(cr, 0, 98, 0, 186, {{0, hex(0x2a2038)}, {1, hex(0x0e0a16)}});
    cairo_fill_preserve(cr);
    stroke(cr, l.trim, 5);
  };
  // The centres come out at 140 and 196 and must match the eyes drawn by the head and the drowning
  // face. Each lash starts 10 apart and ends 14 apart, so the three fan outwards.
  auto lashes = [](cairo_t* cr) {
    for (int s = -1; s <= 1; s += 2) {
      double ex = 168 + s * 28;
      for (int k = -1; k <= 1; ++k) {
        cairo_move_to(cr, ex + k * 10, 116);
        cairo_line_to(cr, ex + k * 14, 106);
      }
      stroke(cr, pal::ink, 4);
    }
  };
  return {
      piece("shadow", 168, 510, [](cairo_t* cr) { shadow(cr, 168, 510, 90, 18, 0.5); }),
      piece("speed", 66, 462,
            [l](cairo_t* cr) {
              for (int i = 0; i < 3; ++i) {
                // Each line starts 10 further right and ends 6 further left than the one above: 30
                // to 100, 40 to 94, 50 to 88. Their middles stay near 66, the pivot.
                cairo_move_to(cr, 30 + i * 10, 440 + i * 22);
                cairo_line_to(cr, 100 - i * 6, 440 + i * 22);
                stroke(cr, l.body, 6, 0.6);
              }
            }),
      piece("wheel", 168, 460,
            [](cairo_t* cr) {
              circle(cr, 168, 460, 50);
              linear(cr, 0, 410, 0, 510, {{0, hex(0x3a4148)}, {1, hex(0x101316)}});
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 6);
              circle(cr, 168, 460, 28);
              steelFill(cr, 0, 432, 0, 488, pal::steelLight);
              stroke(cr, pal::ink, 4);
              for (int i = 0; i < 5; ++i) {
                double a = i * 2 * kPi / 5;
                // Five rivets on a circle of radius 16 break the symmetry of the plain hub, so a
                // rotation about the pivot can be seen.
                rivet(cr, 168 + 16 * std::cos(a), 460 + 16 * std::sin(a), 4);
              }
            }),
      piece("fork", 168, 400,
            [](cairo_t* cr) {
              // Listed between wheel and body: it overlaps the wheel's hub, and its top at 380
              // disappears behind the body, which ends at 392.
              polygon(cr, {{140, 380}, {196, 380}, {180, 450}, {156, 450}});
              steelFill(cr, 140, 0, 196, 0, pal::steel);
              stroke(cr, pal::ink, 5);
            }),
      // Slim arms: one down, one waving up.
      piece("armL", 104, 272,
            [l](cairo_t* cr) {
              limb(cr, 104, 270, 50, 330, 20, l.trim);
              hand(cr, 46, 338, 22, l.body);
            }),
      piece("armR", 232, 272,
            [l](cairo_t* cr) {
              limb(cr, 232, 270, 290, 230, 20, l.trim);
              cairo_save(cr);
              // The origin is moved to the raised wrist before the half turn, so the claw turns
              // about its own palm and its fingers point up. Turning first would throw it to the
              // other side of the canvas.
              cairo_translate(cr, 294, 222);
              cairo_rotate(cr, kPi);
              hand(cr, 0, 0, 22, l.body);
              cairo_restore(cr);
            }),
      // Teardrop body.
      piece("body", 168, 392,
            [l](cairo_t* cr) {
              // Two mirrored curves meet at the top point, 168, 236, and a flat bottom edge from
              // 196 to 140 joins them, wide enough to cover the top of the fork.
              cairo_move_to(cr, 168, 236);
              cairo_curve_to(cr, 250, 236, 250, 330, 196, 392);
              cairo_line_to(cr, 140, 392);
              cairo_curve_to(cr, 86, 330, 86, 236, 168, 236);
              cairo_close_path(cr);
              radial2(cr, 140, 270, 0, 168, 300, 150, {{0, pal::white}, {0.5, l.trim}, {1, hex(0x9aa6ad)}});
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 6);
              cairo_move_to(cr, 120, 300);
              cairo_curve_to(cr, 150, 330, 186, 330, 216, 300);
              stroke(cr, l.body, 14);
              chestLight(cr, 168, 350, 14, l.eye);
            }),
      // Head: an egg with two swept fins.
      piece("head", 168, 236,
            [l, visor, lashes](cairo_t* cr) {
              for (int s = -1; s <= 1; s += 2) {
                // The fins start 70 from the middle, well inside the egg's half width of 88, and
                // are drawn before it, so the egg hides their roots. Multiplying the offsets by s
                // makes one outline serve both sides.
                cairo_move_to(cr, 168 + s * 70, 120);
                cairo_curve_to(cr, 168 + s * 120, 90, 168 + s * 140, 60, 168 + s * 150, 40);
                cairo_curve_to(cr, 168 + s * 130, 100, 168 + s * 110, 150, 168 + s * 80, 170);
                cairo_close_path(cr);
                linear(cr, 168 + s * 70, 0, 168 + s * 150, 0, {{0, l.body}, {1, darken(l.body, 0.4)}});
                cairo_fill_preserve(cr);
                stroke(cr, pal::ink, 5);
              }
              roundRect(cr, 150, 200, 36, 40, 8);
              steelFill(cr, 150, 200, 186, 200, pal::steel);
              stroke(cr, pal::ink, 4);
              ellipse(cr, 168, 135, 88, 82);
              radial2(cr, 135, 95, 0, 168, 135, 110,
                      {{0, lighten(l.body, 0.55)}, {0.5, l.body}, {1, darken(l.body, 0.5)}});
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 6);
              visor(cr);
              eye(cr, 140, 140, 20, l.eye, 0.3);
              eye(cr, 196, 140, 20, l.eye, 0.3);
              // Lashes: a wink of style.
              lashes(cr);
              smile(cr, 168, 166, 28, l.eye);
              gloss(cr, 100, 56, 136, 60, 0.55);
            }),
      extra("face_drown", 168, 236,
            [l, visor, lashes](cairo_t* cr) {
              visor(cr);
              frightenedEyes(cr, 140, 196, 138, 20, l.eye);
              // The repainted visor covers most of the lashes, which lie at 106 to 116 while its
              // top is at 98. They have to be drawn again or the frightened face would lose them.
              lashes(cr);
              gaspMouth(cr, 168, 168, 9, 8, l.eye);
            }),
  };
}

// Robot 4: the cool one, chrome purple with a quiff and shades, jet boots.
std::vector<Piece> robotLvs() {
  const Look l{hex(0x7c3fc4), hex(0x1c1c24), hex(0x56e0ff)};
  // Sets only the paint and leaves the shape to the caller. The gradient is fixed in figure
  // coordinates, so a patch drawn later at any spot on the head gets exactly the shade around it.
  auto headFill = [](cairo_t* cr) {
    radial2(cr, 130, 110, 0, 168, 150, 150, {{0, pal::white}, {0.35, pal::steelLight}, {1, pal::steelDark}});
  };
  std::vector<Piece> out{
      piece("shadow", 168, 510, [](cairo_t* cr) { shadow(cr, 168, 510, 110, 20, 0.45); }),
  };
  // Jet flames under the boots.
  for (int s = -1; s <= 1; s += 2) {
    const double x = 168 + s * 52;
    out.push_back(piece(s < 0 ? "flameL" : "flameR", x, 470, [x](cairo_t* cr) {
      // The flame begins at 470, just above the lower edge of the boot at 474, and comes earlier
      // in the list, so the boot covers the seam.
      cairo_move_to(cr, x - 24, 470);
      cairo_curve_to(cr, x - 20, 500, x - 6, 515, x, 528);
      cairo_curve_to(cr, x + 6, 515, x + 20, 500, x + 24, 470);
      cairo_close_path(cr);
      // The last stop has no opacity, so the tip fades away before the lower edge of the frame
      // instead of ending in a hard point. No outline is drawn, as it would undo the fade.
      linear(cr, 0, 470, 0, 528, {{0, hex(0xfff3a0)}, {0.5, hex(0xff9a2a)}, {1, hex(0xff3a1a), 0.0}});
      cairo_fill(cr);
    }));
  }
  for (int s = -1; s <= 1; s += 2) {
    const double x = 168 + s * 52;
    // The hips are 30 from the middle but the boots 52, so the legs spread outwards. The pivot is
    // at the hip, not at the boot, and s and x are copied because each lambda needs its own side.
    out.push_back(piece(s < 0 ? "legL" : "legR", 168 + s * 30, 382, [l, s, x](cairo_t* cr) {
      limb(cr, 168 + s * 30, 380, x, 430, 28, pal::steelLight);
      polygon(cr, {{x - 34, 420}, {x + 34, 420}, {x + 26, 474}, {x - 26, 474}});
      steelFill(cr, x - 34, 420, x + 34, 420, l.trim);
      stroke(cr, pal::ink, 5);
      cairo_move_to(cr, x - 28, 436);
      cairo_line_to(cr, x + 28, 436);
      stroke(cr, l.body, 6);
    }));
  }
  // Arms: one raised in a point.
  out.push_back(piece("armL", 88, 282, [l](cairo_t* cr) {
    limb(cr, 86, 280, 40, 360, 24, pal::steelLight);
    hand(cr, 36, 370, 24, l.body);
  }));
  out.push_back(piece("armR", 250, 282, [l](cairo_t* cr) {
    limb(cr, 250, 280, 300, 190, 24, pal::steelLight);
    cairo_save(cr);
    cairo_translate(cr, 304, 180);
    cairo_rotate(cr, kPi);
    hand(cr, 0, 0, 24, l.body);
    cairo_restore(cr);
  }));
  // Body: a jacket shape with a wide collar.
  out.push_back(piece("body", 168, 392, [l](cairo_t* cr) {
    polygon(cr, {{80, 246}, {256, 246}, {240, 392}, {96, 392}});
    radial2(cr, 130, 280, 0, 168, 320, 200, {{0, lighten(l.body, 0.5)}, {0.5, l.body}, {1, darken(l.body, 0.55)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 6);
    // The inner V at 290 sits 30 above the outer one at 320, and the top ends are 26 wide. The six
    // points thus form one folded band for the collar rather than a filled triangle.
    polygon(cr, {{110, 246}, {168, 320}, {226, 246}, {200, 246}, {168, 290}, {136, 246}});
    steelFill(cr, 110, 246, 110, 320, pal::steelLight);
    stroke(cr, pal::ink, 4);
    star(cr, 168, 350, 22, 10, 5, 0);
    // The gradient's corners are the star's centre plus and minus its outer radius of 22, so the
    // gold runs across the whole star. Moving the star means moving these numbers too.
    goldFill(cr, 146, 328, 190, 372);
    stroke(cr, pal::ink, 3);
  }));
  // Head with a quiff.
  out.push_back(piece("head", 168, 250, [l, headFill](cairo_t* cr) {
    roundRect(cr, 150, 212, 36, 40, 8);
    steelFill(cr, 150, 212, 186, 212, pal::steel);
    stroke(cr, pal::ink, 4);
    roundRect(cr, 88, 88, 160, 134, 50);
    headFill(cr);
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 6);
    // The quiff comes after the head and overlaps its top edge. The last curve returns to the
    // first point at 90, 128 and forms the hairline above the shades.
    cairo_move_to(cr, 90, 128);
    cairo_curve_to(cr, 70, 60, 150, 20, 250, 36);
    cairo_curve_to(cr, 210, 50, 240, 70, 270, 62);
    cairo_curve_to(cr, 250, 100, 220, 110, 246, 128);
    cairo_curve_to(cr, 200, 96, 140, 96, 90, 128);
    cairo_close_path(cr);
    radial2(cr, 140, 50, 0, 168, 80, 140,
            {{0, lighten(l.body, 0.35)}, {0.6, darken(l.body, 0.3)}, {1, darken(l.body, 0.7)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 5);
    cairo_move_to(cr, 120, 70);
    cairo_curve_to(cr, 150, 50, 190, 44, 230, 48);
    stroke(cr, pal::white, 5, 0.5);
    // Shades.
    cairo_move_to(cr, 92, 140);
    cairo_line_to(cr, 244, 140);
    cairo_line_to(cr, 236, 172);
    cairo_curve_to(cr, 220, 186, 190, 186, 178, 166);
    cairo_line_to(cr, 158, 166);
    cairo_curve_to(cr, 146, 186, 116, 186, 100, 172);
    cairo_close_path(cr);
    linear(cr, 0, 140, 0, 186, {{0, hex(0x3a2a5a)}, {0.5, hex(0x121018)}, {1, hex(0x2a2040)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 5);
    cairo_move_to(cr, 110, 150);
    cairo_line_to(cr, 128, 150);
    cairo_move_to(cr, 192, 150);
    cairo_line_to(cr, 210, 150);
    stroke(cr, l.eye, 6, 0.9);
    // A sly half smile.
    cairo_move_to(cr, 140, 200);
    cairo_curve_to(cr, 160, 208, 186, 206, 200, 194);
    stroke(cr, pal::ink, 6);
  }));
  // Even the coolest shades cannot hide a gasp: the smile goes under a
  // patch of the head's own chrome, and a drop of sweat runs down.
  out.push_back(extra("face_drown", 168, 250, [l, headFill](cairo_t* cr) {
    // The patch spans 132 to 208 across, wider than the smile's 140 to 200, and ends at 214, above
    // the chin at 222. It has no outline, because a line would give it away as a patch.
    ellipse(cr, 170, 201, 38, 13);
    headFill(cr);
    cairo_fill(cr);
    gaspMouth(cr, 170, 203, 12, 11, l.eye);
    drop(cr, 236, 196, 7);
  }));
  return out;
}

// Robot 5: the bin on wheels, green with a lid that lifts over peeking eyes.
std::vector<Piece> robotJim() {
  const Look l{hex(0x4f9a3a), hex(0x2f3a44), hex(0xfff06a)};
  // The lower edge at 204 has the width of the bin's rim and overlaps it by 4, so no background
  // shows between the rim and the dark opening. Both faces begin by painting this.
  auto gap = [](cairo_t* cr) {
    polygon(cr, {{70, 160}, {266, 160}, {274, 204}, {62, 204}});
    set(cr, hex(0x0b0f12));
    cairo_fill(cr);
  };
  std::vector<Piece> out{
      piece("shadow", 168, 508, [](cairo_t* cr) { shadow(cr, 168, 508, 130, 20, 0.5); }),
  };
  // Wheels, with tread marks so that their turning shows.
  for (int s = -1; s <= 1; s += 2) {
    const double cx = 168 + s * 78, cy = 470;
    out.push_back(piece(s < 0 ? "wheelL" : "wheelR", cx, cy, [cx, cy](cairo_t* cr) {
      circle(cr, cx, cy, 36);
      linear(cr, 0, 434, 0, 506, {{0, hex(0x3a4148)}, {1, hex(0x101316)}});
      cairo_fill_preserve(cr);
      stroke(cr, pal::ink, 5);
      for (int k = 0; k < 6; ++k) {
        // Six marks, 60 degrees apart, run from radius 22 to 31, between the hub at 16 and the
        // edge of the tyre at 36.
        const double a = k * kPi / 3;
        cairo_move_to(cr, cx + 22 * std::cos(a), cy + 22 * std::sin(a));
        cairo_line_to(cr, cx + 31 * std::cos(a), cy + 31 * std::sin(a));
        stroke(cr, hex(0x5a636c), 4);
      }
      circle(cr, cx, cy, 16);
      steelFill(cr, 0, 454, 0, 486, pal::steelLight);
      stroke(cr, pal::ink, 3);
    }));
  }
  // Arms out of the sides.
  out.push_back(piece("armL", 72, 300, [l](cairo_t* cr) {
    limb(cr, 70, 300, 24, 250, 22, pal::steel);
    cairo_save(cr);
    cairo_translate(cr, 22, 242);
    // A turn of 0.9 pi is 162 degrees, not quite a half circle, so the raised claw tips slightly
    // to the side instead of pointing straight up.
    cairo_rotate(cr, kPi * 0.9);
    hand(cr, 0, 0, 22, l.body);
    cairo_restore(cr);
  }));
  out.push_back(piece("armR", 264, 300, [l](cairo_t* cr) {
    limb(cr, 266, 300, 312, 360, 22, pal::steel);
    hand(cr, 314, 368, 22, l.body);
  }));
  // The bin: a tapered ribbed cylinder.
  out.push_back(piece("bin", 168, 460, [l](cairo_t* cr) {
    polygon(cr, {{62, 200}, {274, 200}, {254, 460}, {82, 460}});
    linear(cr, 62, 0, 274, 0,
           {{0, darken(l.body, 0.5)}, {0.25, lighten(l.body, 0.3)}, {0.45, l.body}, {1, darken(l.body, 0.6)}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 6);
    // The ribs and the rust are clipped to the bin. The rust box starts at x = 70 while the
    // slanted side is already near 76 at that height, so without the clip it could stain the
    // background.
    cairo_save(cr);
    polygon(cr, {{62, 200}, {274, 200}, {254, 460}, {82, 460}});
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
      double x = 96 + i * 29;
      cairo_move_to(cr, x, 300);
      cairo_line_to(cr, x + (x - 168) * 0.05, 440);
      stroke(cr, darken(l.body, 0.45), 8);
      cairo_move_to(cr, x + 4, 300);
      cairo_line_to(cr, x + 4 + (x - 168) * 0.05, 440);
      stroke(cr, lighten(l.body, 0.3), 2, 0.6);
    }
    rust(cr, 70, 380, 190, 80, 55, 5, 16);
    // The clip ends here, so the badge and anything added below it are no longer held to the
    // outline of the bin.
    cairo_restore(cr);
    // Recycling-style badge.
    circle(cr, 168, 270, 30);
    set(cr, hex(0xf2f5f7));
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 4);
    // One bent arrow is drawn three times, 120 degrees apart, about the badge's centre. The save
    // and restore inside the loop let each pass turn from the upright position rather than from
    // the previous arrow.
    for (int i = 0; i < 3; ++i) {
      cairo_save(cr);
      cairo_translate(cr, 168, 270);
      cairo_rotate(cr, i * 2 * kPi / 3);
      cairo_move_to(cr, -4, -18);
      cairo_line_to(cr, 10, -4);
      stroke(cr, l.body, 6);
      polygon(cr, {{12, -12}, {14, 4}, {0, 0}});
      set(cr, l.body);
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }));
  // Eyes peeking from the dark gap under the lid.
  out.push_back(piece("face", 168, 200, [l, gap](cairo_t* cr) {
    gap(cr);
    eye(cr, 130, 184, 22, l.eye, 0.25);
    eye(cr, 206, 184, 22, l.eye, 0.25);
  }));
  out.push_back(extra("face_drown", 168, 200, [l, gap](cairo_t* cr) {
    // Takes the same place and pivot as the normal face and also comes before the lid, so the lid
    // overlaps either face in the same way.
    gap(cr);
    frightenedEyes(cr, 130, 206, 184, 20, l.eye);
  }));
  // The lid, tilted up, hinged at its left end.
  out.push_back(piece("lid", 50, 168, [l](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 168, 150);
    // The lid is drawn level around its own centre and then tilted by about 7 degrees, right end
    // up. That brings its left end to roughly 45, 165, close to the pivot at 50, 168. A different
    // tilt or centre needs a new pivot.
    cairo_rotate(cr, -0.12);
    ellipse(cr, 0, 0, 124, 30);
    steelFill(cr, 0, -30, 0, 30, lighten(l.body, 0.1));
    stroke(cr, pal::ink, 6);
    roundRect(cr, -30, -52, 60, 26, 12);
    steelFill(cr, 0, -52, 0, -26, pal::steel);
    stroke(cr, pal::ink, 5);
    gloss(cr, -100, -28, 200, 30, 0.45);
    cairo_restore(cr);
  }));
  // Placed in figure coordinates, not in the lid's tilted ones, and listed last so that it stands
  // in front of the lid. If the lid is moved, this does not follow by itself.
  out.push_back(piece("antenna", 196, 110, [](cairo_t* cr) { antenna(cr, 196, 110, 70, hex(0x4aff6a)); }));
  return out;
}

// The doctor: wild white hair, round glasses, moustache, lab coat, wrench.
std::vector<Piece> doctorPieces() {
  // Only the glass and its frame: the caller draws the eye on top and finishes with lensShine, so
  // that the reflection lies over the eye. The normal and the laughing eyes share both helpers to
  // keep the glasses in one place.
  auto lens = [](cairo_t* cr, double ex) {
    circle(cr, ex, 128, 24);
    set(cr, pal::white, 0.85);
    cairo_fill_preserve(cr);
    stroke(cr, hex(0x3a2a1a), 5);
  };
  auto lensShine = [](cairo_t* cr, double ex) {
    cairo_move_to(cr, ex - 14, 114);
    cairo_line_to(cr, ex - 6, 110);
    stroke(cr, pal::white, 4, 0.8);
  };
  // A coat sleeve along a curve: the outline, then the cloth.
  using Point = std::pair<double, double>;
  auto sleeve = [](cairo_t* cr, Point a, Point b, Point c, Point d) {
    // Ink at 44 under cloth at 36 leaves a 4 wide outline on each side. Both pairs need the same
    // type for the list to compile, which is why the widths are written as 44.0 and 36.0.
    for (const auto& [colour, width] : {std::pair{pal::ink, 44.0}, std::pair{hex(0xeef3f6), 36.0}}) {
      cairo_move_to(cr, a.first, a.second);
      cairo_curve_to(cr, b.first, b.second, c.first, c.second, d.first, d.second);
      stroke(cr, colour, width);
    }
  };
  // Open mouths: a dark opening under the moustache, with teeth and tongue
  // as it widens.
  auto openMouth = [](cairo_t* cr, double halfW, double top, double bottom, bool teeth) {
    cairo_move_to(cr, 168 - halfW, top);
    cairo_curve_to(cr, 168 - halfW * 0.6, top - 3, 168 + halfW * 0.6, top - 3, 168 + halfW, top);
    cairo_curve_to(cr, 168 + halfW * 0.9, bottom, 168 - halfW * 0.9, bottom, 168 - halfW, top);
    cairo_close_path(cr);
    set(cr, hex(0x4a1410));
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 4);
    cairo_save(cr);
    // The outline is traced a second time as a clip, so the tongue and the teeth can be plain
    // shapes that overshoot the lips. It must stay identical to the path above or they would show
    // outside the mouth.
    cairo_move_to(cr, 168 - halfW, top);
    cairo_curve_to(cr, 168 - halfW * 0.6, top - 3, 168 + halfW * 0.6, top - 3, 168 + halfW, top);
    cairo_curve_to(cr, 168 + halfW * 0.9, bottom, 168 - halfW * 0.9, bottom, 168 - halfW, top);
    cairo_close_path(cr);
    cairo_clip(cr);
    // The tongue's centre lies below the real lower lip, so only its upper edge shows. In the
    // laugh it appears from about 212 down to the lip at 218.5.
    ellipse(cr, 168, bottom - 2, halfW * 0.6, (bottom - top) * 0.35);
    set(cr, hex(0xd8606a));
    cairo_fill(cr);
    if (teeth) {
      // The teeth start 4 above top because the upper lip arches a little over that line. Their
      // lower edge is at 28% of the opening, which for the laugh is about 197.
      cairo_rectangle(cr, 168 - halfW, top - 4, halfW * 2, (bottom - top) * 0.28 + 4);
      set(cr, pal::white);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  };
  return {
      piece("shadow", 168, 510, [](cairo_t* cr) { shadow(cr, 168, 510, 120, 18, 0.45); }),
      // Legs and shoes.
      piece("legs", 168, 420,
            [](cairo_t* cr) {
              for (int s = -1; s <= 1; s += 2) {
                roundRect(cr, 168 + s * 36 - 22, 400, 44, 100, 10);
                linear(cr, 0, 400, 0, 500, {{0, hex(0x3a3f55)}, {1, hex(0x1c1f2c)}});
                cairo_fill_preserve(cr);
                stroke(cr, pal::ink, 5);
                ellipse(cr, 168 + s * 44, 500, 40, 16);
                linear(cr, 0, 484, 0, 516, {{0, hex(0x6a3b1c)}, {1, hex(0x2a1408)}});
                cairo_fill_preserve(cr);
                stroke(cr, pal::ink, 4);
              }
            }),
      // Coat, shirt, tie, lapels and a pocket with pens.
      piece("coat", 168, 440,
            [](cairo_t* cr) {
              // The coat reaches down to 450 and follows the legs, which begin at 400, so it hides
              // their upper ends. Within the piece, shirt, tie and lapels each overlap the layer
              // before.
              cairo_move_to(cr, 96, 220);
              cairo_curve_to(cr, 60, 260, 56, 380, 70, 450);
              cairo_line_to(cr, 266, 450);
              cairo_curve_to(cr, 280, 380, 276, 260, 240, 220);
              cairo_close_path(cr);
              linear(cr, 60, 0, 280, 0,
                     {{0, hex(0xc8d2da)}, {0.35, hex(0xffffff)}, {0.7, hex(0xe8eef2)}, {1, hex(0x9aa6b0)}});
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 6);
              polygon(cr, {{136, 222}, {200, 222}, {188, 330}, {148, 330}});
              set(cr, hex(0x9fd0f0));
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 3);
              polygon(cr, {{160, 230}, {176, 230}, {182, 300}, {168, 318}, {154, 300}});
              set(cr, hex(0xd8342c));
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 3);
              // Both lapels go into one path and share a single fill and outline. The second is
              // the first mirrored about 168, for example 120 against 216.
              polygon(cr, {{120, 220}, {150, 222}, {160, 330}, {128, 270}});
              polygon(cr, {{216, 220}, {186, 222}, {176, 330}, {208, 270}});
              set(cr, hex(0xdfe6eb));
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 4);
              cairo_move_to(cr, 168, 330);
              cairo_line_to(cr, 168, 450);
              stroke(cr, pal::ink, 3, 0.6);
              roundRect(cr, 196, 300, 40, 36, 4);
              stroke(cr, hex(0x8a96a0), 3);
              for (int i = 0; i < 2; ++i) {
                roundRect(cr, 204 + i * 12, 286, 7, 22, 3);
                set(cr, i ? hex(0x2f8fd8) : hex(0xd8342c));
                cairo_fill(cr);
              }
            }),
      piece("armL", 92, 244,
            [sleeve](cairo_t* cr) {
              sleeve(cr, {92, 240}, {60, 300}, {60, 360}, {80, 400});
              circle(cr, 82, 410, 18);
              set(cr, hex(0xf3c9a4));
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 4);
            }),
      // The other arm holds a big wrench up.
      piece("armR", 244, 244,
            [sleeve](cairo_t* cr) {
              sleeve(cr, {244, 240}, {280, 230}, {296, 200}, {292, 160});
              cairo_save(cr);
              // The wrench is drawn in its own upright frame and then leaned to the right by 0.25,
              // about 14 degrees. The handle comes before the head, which covers its upper end.
              cairo_translate(cr, 292, 120);
              cairo_rotate(cr, 0.25);
              roundRect(cr, -9, -10, 18, 110, 8);
              steelFill(cr, -9, 0, 9, 0, pal::steelLight);
              stroke(cr, pal::ink, 4);
              cairo_new_sub_path(cr);
              cairo_arc(cr, 0, -24, 24, 0, 2 * kPi);
              cairo_new_sub_path(cr);
              cairo_rectangle(cr, -8, -52, 16, 26);
              // Under the even-odd rule the overlap of circle and rectangle becomes a hole, which
              // opens the jaw. Under cairo's default winding rule it would be filled, because both
              // outlines run in the same direction.
              cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
              steelFill(cr, -24, 0, 24, 0, pal::steelLight);
              cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
              stroke(cr, pal::ink, 4);
              cairo_restore(cr);
              // The hand is drawn after the restore, in figure coordinates, and last, so that it
              // lies over both the sleeve's end and the handle and seems to grip it.
              circle(cr, 290, 156, 18);
              set(cr, hex(0xf3c9a4));
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 4);
            }),
      // Head: neck, wild hair, face, ears, brows, glasses and nose.
      piece("head", 168, 216,
            [lens, lensShine](cairo_t* cr) {
              roundRect(cr, 148, 186, 40, 40, 10);
              set(cr, hex(0xe8b48e));
              cairo_fill(cr);
              // The generator is created afresh with a fixed seed on each call, so the hair comes
              // out the same in the full figure and in the separate head piece. More or fewer
              // draws in the loop would change the tufts that follow.
              Rand rnd(77);
              for (int i = 0; i < 14; ++i) {
                // Spreads 14 tufts from 0.95 pi to 2.05 pi. With y pointing down that is the arc
                // over the top of the head, ending slightly below the ears' side of the circle at
                // both ends.
                double a = kPi * (0.95 + i * 1.1 / 13);
                // r is drawn in a statement of its own because both coordinates need the same
                // value, and because C++ does not fix the order in which the arguments of a call
                // are worked out.
                double r = rnd.range(86, 110);
                circle(cr, 168 + std::cos(a) * r * 0.9, 128 + std::sin(a) * r * 0.75, rnd.range(22, 32));
              }
              set(cr, hex(0xf4f6f8));
              // The circles are filled together and then outlined one by one, so their edges also
              // show where they overlap and look like curls. The face drawn next covers the lower
              // parts.
              cairo_fill_preserve(cr);
              stroke(cr, hex(0x9aa6b0), 4);
              ellipse(cr, 168, 132, 72, 82);
              radial2(cr, 150, 110, 0, 168, 132, 90, {{0, hex(0xffdcbc)}, {0.7, hex(0xf0b894)}, {1, hex(0xc88a66)}});
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 5);
              for (int s = -1; s <= 1; s += 2) {
                ellipse(cr, 168 + s * 72, 140, 12, 18);
                set(cr, hex(0xf0b894));
                cairo_fill_preserve(cr);
                stroke(cr, pal::ink, 4);
              }
              ellipse(cr, 150, 82, 28, 12);
              set(cr, pal::white, 0.45);
              cairo_fill(cr);
              for (int s = -1; s <= 1; s += 2) {
                cairo_move_to(cr, 168 + s * 14, 104);
                cairo_curve_to(cr, 168 + s * 26, 96, 168 + s * 44, 96, 168 + s * 54, 106);
                stroke(cr, hex(0xf4f6f8), 10);
              }
              // Round glasses with big eyes.
              for (int s = -1; s <= 1; s += 2) {
                double ex = 168 + s * 30;
                lens(cr, ex);
                // Pupil and glint are both offset to the same side for the two eyes, not mirrored,
                // so the doctor looks slightly to the right instead of squinting.
                circle(cr, ex + 4, 130, 8);
                set(cr, hex(0x2a4a6a));
                cairo_fill(cr);
                circle(cr, ex + 2, 127, 3);
                set(cr, pal::white);
                cairo_fill(cr);
                lensShine(cr, ex);
              }
              // The lenses are centred at 138 and 198 with radius 24, which leaves exactly the gap
              // from 162 to 174 for the bridge.
              cairo_move_to(cr, 162, 126);
              cairo_line_to(cr, 174, 126);
              stroke(cr, hex(0x3a2a1a), 4);
              ellipse(cr, 168, 156, 12, 10);
              set(cr, hex(0xe09a78));
              cairo_fill_preserve(cr);
              stroke(cr, pal::ink, 3);
            }),
      // Laughing eyes: screwed up into happy arcs behind the glasses.
      extra("eyes_laugh", 168, 216,
            [lens, lensShine](cairo_t* cr) {
              for (int s = -1; s <= 1; s += 2) {
                const double ex = 168 + s * 30;
                lens(cr, ex);
                cairo_move_to(cr, ex - 11, 134);
                cairo_curve_to(cr, ex - 6, 120, ex + 6, 120, ex + 11, 134);
                stroke(cr, hex(0x2a4a6a), 5);
                lensShine(cr, ex);
              }
            }),
      piece("mouth_closed", 168, 216,
            [](cairo_t* cr) {
              cairo_move_to(cr, 150, 192);
              cairo_curve_to(cr, 160, 200, 176, 200, 186, 192);
              stroke(cr, pal::ink, 4);
            }),
      extra("mouth_open", 168, 216, [openMouth](cairo_t* cr) { openMouth(cr, 16, 188, 208, false); }),
      extra("mouth_wide", 168, 216, [openMouth](cairo_t* cr) { openMouth(cr, 20, 186, 218, true); }),
      extra("mouth_laugh", 168, 216, [openMouth](cairo_t* cr) { openMouth(cr, 28, 184, 230, true); }),
      piece("moustache", 168, 216,
            [](cairo_t* cr) {
              cairo_move_to(cr, 168, 166);
              cairo_curve_to(cr, 150, 160, 130, 168, 118, 184);
              cairo_curve_to(cr, 140, 180, 156, 180, 168, 172);
              cairo_curve_to(cr, 180, 180, 196, 180, 218, 184);
              cairo_curve_to(cr, 206, 168, 186, 160, 168, 166);
              cairo_close_path(cr);
              set(cr, hex(0xf4f6f8));
              cairo_fill_preserve(cr);
              stroke(cr, hex(0x9aa6b0), 3);
            }),
  };
}

// Bubbles belong to every robot that can drown.
std::vector<Piece> withBubble(std::vector<Piece> pieces) {
  pieces.push_back(extra("bubble", 24, 24, bubble));
  return pieces;
}

// name is the key that findFigure compares, so it must match the strings built by drawRobot and
// used by addRobotFrames. The order of pieces is the painting order.
struct Figure {
  std::string name;
  std::vector<Piece> pieces;
};

// The table is built on the first call and never changed afterwards. That is why findFigure can
// hand out plain pointers into it, and why the drawing lambdas must own what they use.
const std::vector<Figure>& figures() {
  static const std::vector<Figure> all = {
      {"robot1", withBubble(robotBob())},  {"robot2", withBubble(robotJack())},
      {"robot3", withBubble(robotJill())}, {"robot4", withBubble(robotLvs())},
      {"robot5", withBubble(robotJim())},  {"doktor", doctorPieces()},
  };
  return all;
}

// A linear search over a handful of figures. An unknown name gives a null pointer, which both
// callers check before use.
const Figure* findFigure(const std::string& name) {
  for (const Figure& f : figures()) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Paints the standing figure; an unknown name draws nothing and reports nothing. Line joins and
// caps stay as the caller set them, whereas drawCharacterPiece sets them to round itself.
void drawFigure(cairo_t* cr, const std::string& name) {
  const Figure* f = findFigure(name);
  if (!f) return;
  for (const Piece& p : f->pieces) {
    if (!p.inFigure) continue;
    // Keeps a piece's transforms, clips and dashes from leaking into the next one. The current
    // path is not part of what cairo saves, so a piece should leave none behind.
    cairo_save(cr);
    p.draw(cr);
    cairo_restore(cr);
  }
}

// The enemy: a squat spiked red bot with one angry eye on a wheel.
void enemy(cairo_t* cr) {
  // Uses its own 66 by 87 frame, centred on x = 33. The wheel and the spikes come first so that
  // the body, from 20 to 66, covers the wheel's top and the spikes' bases at 24.
  shadow(cr, 33, 84, 26, 4, 0.5);
  circle(cr, 33, 72, 13);
  linear(cr, 0, 59, 0, 85, {{0, hex(0x3a4148)}, {1, hex(0x101316)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2);
  circle(cr, 33, 72, 5);
  set(cr, pal::steelLight);
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {  // spikes
    // The spikes stand at 12, 22.5, 33, 43.5 and 54, and the odd ones are 5 shorter, with tips at
    // 11 instead of 6.
    double x = 12 + i * 10.5;
    polygon(cr, {{x - 5, 24}, {x, 6 + (i % 2) * 5}, {x + 5, 24}});
    steelFill(cr, x - 5, 0, x + 5, 0, pal::steelLight);
    stroke(cr, pal::ink, 1.5);
  }
  roundRect(cr, 6, 20, 54, 46, 16);
  radial2(cr, 22, 30, 0, 33, 43, 44, {{0, hex(0xff7a5a)}, {0.5, hex(0xb8231c)}, {1, hex(0x4a0c08)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 2.5);
  circle(cr, 33, 40, 13);
  set(cr, pal::ink);
  cairo_fill(cr);
  glow(cr, 33, 40, 18, hex(0xff2a1a), 0.5);
  circle(cr, 33, 40, 9);
  radial2(cr, 30, 37, 0, 33, 40, 9, {{0, hex(0xfff0a0)}, {0.4, hex(0xff4a2a)}, {1, hex(0x8a0c05)}});
  cairo_fill(cr);
  polygon(cr, {{18, 26}, {46, 26}, {44, 32}, {20, 32}});  // angry brow
  set(cr, pal::ink);
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) {
    // Four teeth of width 9 sit edge to edge from 16 to 52, pointing down.
    polygon(cr, {{16 + i * 9.0, 56}, {20.5 + i * 9.0, 62}, {25 + i * 9.0, 56}});
    set(cr, pal::white);
    cairo_fill(cr);
  }
  gloss(cr, 8, 20, 50, 18, 0.35);
}

// The robot token: a gold coin with a robot face, seen front-on (1), at a
// slant (2) and edge-on (3) as it turns into the slot.
void token(cairo_t* cr, double w, double h, double face) {
  // Drawn as a unit coin stretched to the box: the narrower the box, the
  // further the coin has turned; face (0..1) says how much of it shows.
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  // One unit becomes 47% of the box in each direction, so the coin fills 94% of it. In the 119 by
  // 164 box that is about 55.9 across and 77.1 down, and shapes below are given in fractions of
  // the coin.
  cairo_scale(cr, w * 0.47, h * 0.47);
  const double r = 1;
  // Rim seen from the side when turned.
  if (face < 0.9) {
    // Shifted by 0.12 with a half width of 0.95, the darker ellipse ends at 1.07, so a sliver of
    // the rim shows on the right of the coin drawn over it.
    ellipse(cr, 0.12, 0, 0.95, 1.0);
    set(cr, hex(0x8a520c));
    cairo_fill(cr);
  }
  circle(cr, 0, 0, r);
  linear(cr, -r, -r, r, r, {{0, pal::goldLight}, {0.4, pal::gold}, {1, pal::goldDark}});
  cairo_fill_preserve(cr);
  // The path survives the restore because cairo does not keep it in the saved state. Stroking
  // after the scale is gone gives an even 2.5 wide outline; under the stretch it would be thicker
  // one way than the other.
  cairo_restore(cr);
  cairo_set_line_width(cr, 2.5);
  set(cr, hex(0x5a3508));
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_scale(cr, w * 0.47, h * 0.47);
  // Above 0.5 the robot face is drawn, otherwise ribs. Together with the 0.9 limit above, 0.95
  // gives a face without a rim, 0.4 and 0.2 give a rim with ribs, and a value such as 0.7 would
  // show both rim and face.
  if (face > 0.5) {
    circle(cr, 0, 0, r * 0.8);
    // Same order as for the outer edge: path under the stretch, restore, stroke in plain units,
    // then set the stretch up again. The final restore of the function relies on the save made
    // here.
    cairo_restore(cr);
    cairo_set_line_width(cr, 2);
    set(cr, hex(0xa86a10));
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w * 0.47, h * 0.47);
    roundRect(cr, -r * 0.42, -r * 0.32, r * 0.84, r * 0.62, r * 0.2);
    set(cr, hex(0x8a520c));
    cairo_fill(cr);
    circle(cr, -r * 0.18, -r * 0.04, r * 0.1);
    circle(cr, r * 0.18, -r * 0.04, r * 0.1);
    set(cr, pal::goldLight);
    cairo_fill(cr);
    roundRect(cr, -r * 0.03, -r * 0.58, r * 0.06, r * 0.28, r * 0.03);
    circle(cr, 0, -r * 0.6, r * 0.08);
    roundRect(cr, -r * 0.2, r * 0.12, r * 0.4, r * 0.06, r * 0.03);
    set(cr, hex(0x8a520c));
    cairo_fill(cr);
  } else {
    // Nine thin bars at heights from -0.8 to 0.8 in steps of 0.2, collected into one path and
    // filled once, so the 0.7 opacity applies evenly.
    for (int i = -4; i <= 4; ++i) {
      roundRect(cr, -r * 0.9, i * r * 0.2 - 0.015, r * 1.8, 0.03, 0.01);
    }
    set(cr, hex(0xa86a10), 0.7);
    cairo_fill(cr);
  }
  ellipse(cr, -r * 0.35, -r * 0.5, r * 0.25, r * 0.1);
  set(cr, pal::white, 0.7);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

// Numbers 1 to 4 choose their own robot and any other value falls back to robot 5, so 0 or 9 still
// draws a figure instead of nothing.
void drawRobot(cairo_t* cr, int n) { drawFigure(cr, "robot" + std::to_string(n >= 1 && n <= 4 ? n : 5)); }

// squeeze is passed on as the face value: 1 means turned fully to the viewer, and smaller values
// mean turned further away. It does not narrow the coin by itself; that comes from w and h.
void drawToken(cairo_t* cr, double w, double h, double squeeze) { token(cr, w, h, squeeze); }

// Copies names, pivots and flags without the drawing functions. Pieces keep their back to front
// order and the extras are included, so a caller has to look at the flag to tell which belong to
// the standing figure.
std::vector<CharacterInfo> characterList() {
  std::vector<CharacterInfo> out;
  for (const Figure& f : figures()) {
    CharacterInfo info;
    info.name = f.name;
    for (const Piece& p : f.pieces) info.pieces.push_back({p.name, p.px, p.py, p.inFigure});
    out.push_back(std::move(info));
  }
  return out;
}

// Draws one piece, extras included, in the figure's own coordinates and without applying the
// pivot. It returns false and leaves the canvas untouched when the character or the piece is
// unknown.
bool drawCharacterPiece(const std::string& character, const std::string& name, cairo_t* cr) {
  const Figure* f = findFigure(character);
  if (!f) return false;
  for (const Piece& p : f->pieces) {
    if (p.name != name) continue;
    cairo_save(cr);
    // Set inside the save, so the round ends and corners apply to this piece only and the caller's
    // settings come back afterwards.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.draw(cr);
    cairo_restore(cr);
    return true;
  }
  return false;
}

// Appends to out and keeps what is already there. The sizes have to fit the drawing code, which
// uses fixed coordinates: 336 by 532 for the figures and 66 by 87 for the enemy.
void addRobotFrames(std::vector<FrameDef>& out) {
  for (int n = 1; n <= 5; ++n) {
    // n is captured by value because the drawing function is stored and runs after the loop has
    // moved on.
    out.push_back({"Main", "FULL_robot" + std::to_string(n), 336, 532, false, [n](cairo_t* cr) { drawRobot(cr, n); }});
  }
  out.push_back({"Main", "FULL_doktor", 336, 532, false, [](cairo_t* cr) { drawFigure(cr, "doktor"); }});
  out.push_back({"Game", "enemy_1", 66, 87, false, enemy});
  // The size appears twice, once for the frame and once for the coin, and the two must agree or
  // the coin will not fill its frame. From frame to frame the width falls from 119 to 40 to 25
  // while the face value drops from 0.95 to 0.2.
  out.push_back({"Forge", "rorot_token_animation_1", 119, 164, false, [](cairo_t* cr) { token(cr, 119, 164, 0.95); }});
  out.push_back({"Forge", "rorot_token_animation_2", 40, 149, false, [](cairo_t* cr) { token(cr, 40, 149, 0.4); }});
  out.push_back({"Forge", "rorot_token_animation_3", 25, 120, false, [](cairo_t* cr) { token(cr, 25, 120, 0.2); }});
}

}  // namespace art
