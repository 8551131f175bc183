// The program's icon, for the desktop's menus and task bars: the hero robot
// in front of the tower's lamp light, on a rounded steel tile with the hazard
// stripe along its foot. Drawn in a 512-unit box and scaled to the size
// asked for; the same size always gives the same pixels.
#include <algorithm>

#include "tools/art/art.h"
#include "tools/art/registry.h"
#include "tools/art/toolkit.h"

namespace art {

using namespace kit;

namespace {

constexpr double kDesign = 512;
// The robot's design box (drawRobot).
constexpr double kRobotW = 336, kRobotH = 532;

void tile(cairo_t* cr) {
  const double inset = 16, r = 96, S = kDesign - 2 * inset;
  roundRect(cr, inset, inset, S, S, r);
  linear(cr, 0, inset, 0, inset + S, {{0, hex(0x3a424a)}, {0.55, pal::wall}, {1, hex(0x111417)}});
  cairo_fill(cr);

  cairo_save(cr);
  roundRect(cr, inset, inset, S, S, r);
  cairo_clip(cr);
  glow(cr, kDesign / 2, 210, 230, pal::lamp, 0.55);
  hazard(cr, inset, 404, S, 40, 26, false);
  cairo_rectangle(cr, inset, 444, S, 8);
  set(cr, pal::ink, 0.6);
  cairo_fill(cr);
  cairo_restore(cr);

  // The robot stands on the stripe.
  const double scale = 0.74;
  cairo_save(cr);
  cairo_translate(cr, (kDesign - kRobotW * scale) / 2, 424 - kRobotH * scale);
  cairo_scale(cr, scale, scale);
  drawRobot(cr, 1);
  cairo_restore(cr);

  glow(cr, 410, 392, 44, pal::gold, 0.5);
  goldBolt(cr, 410, 392, 30);

  roundRect(cr, inset, inset, S, S, r);
  stroke(cr, pal::ink, 10);
}

}  // namespace

void drawAppIcon(cairo_t* cr, int size) {
  cairo_save(cr);
  const double s = std::max(1, size) / kDesign;
  cairo_scale(cr, s, s);
  tile(cr);
  cairo_restore(cr);
}

}  // namespace art
