// The boot cover ("Splash" family) and the doctor's translation monitor
// ("Notification" family).
#include <cmath>

#include "tools/art/registry.h"
#include "tools/art/toolkit.h"

namespace art {

using namespace kit;

namespace {


void cover(cairo_t* cr) {
  const double W = 768, H = 1024;
  // Dusk sky behind the tower.
  cairo_rectangle(cr, 0, 0, W, H);
  linear(cr, 0, 0, 0, H, {{0, hex(0x141a3a)}, {0.45, hex(0x6a3a6a)}, {0.75, hex(0xe8804a)}, {1, hex(0xffc06a)}});
  cairo_fill(cr);
  Rand rnd(1234);
  for (int i = 0; i < 60; ++i) {
    circle(cr, rnd.range(0, W), rnd.range(0, 380), rnd.range(0.8, 2.2));
    set(cr, pal::white, rnd.range(0.4, 0.9));
    cairo_fill(cr);
  }
  // Distant factory skyline.
  cairo_move_to(cr, 0, H);
  double x = 0;
  while (x < W) {
    double w = rnd.range(40, 90), h = rnd.range(80, 220);
    cairo_line_to(cr, x, H - 200 - h);
    cairo_line_to(cr, x + w, H - 200 - h);
    if (rnd.next() < 0.4) {  // a chimney
      cairo_line_to(cr, x + w, H - 200 - h - 60);
      cairo_line_to(cr, x + w + 14, H - 200 - h - 60);
      cairo_line_to(cr, x + w + 14, H - 200 - h);
      w += 14;
    }
    x += w;
  }
  cairo_line_to(cr, W, H);
  cairo_close_path(cr);
  set(cr, hex(0x3a2240), 0.85);
  cairo_fill(cr);
  // The tower: a tall riveted shaft with lit windows.
  double tx = W / 2 - 170, tw = 340;
  polygon(cr, {{tx + 20, 120}, {tx + tw - 20, 120}, {tx + tw + 30, H}, {tx - 30, H}});
  linear(cr, tx - 30, 0, tx + tw + 30, 0,
         {{0, hex(0x1a1e26)}, {0.3, hex(0x4a5060)}, {0.6, hex(0x3a404c)}, {1, hex(0x141820)}});
  cairo_fill_preserve(cr);
  stroke(cr, pal::ink, 5);
  cairo_save(cr);
  polygon(cr, {{tx + 20, 120}, {tx + tw - 20, 120}, {tx + tw + 30, H}, {tx - 30, H}});
  cairo_clip(cr);
  for (double y = 170; y < H; y += 110) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, W, y);
    stroke(cr, hex(0x101218), 6);
    for (int i = 0; i < 4; ++i) {
      double wx = tx + 40 + i * 72;
      roundRect(cr, wx, y + 24, 44, 56, 8);
      bool lit = ((int(y) / 110 + i) % 3) != 0;
      if (lit) {
        glow(cr, wx + 22, y + 52, 50, pal::lamp, 0.35);
        roundRect(cr, wx, y + 24, 44, 56, 8);
        linear(cr, 0, y + 24, 0, y + 80, {{0, hex(0xfff0b0)}, {1, hex(0xffa03a)}});
      } else {
        set(cr, hex(0x0c0e14));
      }
      cairo_fill(cr);
    }
  }
  rust(cr, tx - 30, 120, tw + 60, H - 120, 99, 20, 30);
  cairo_restore(cr);
  // Big cog on the tower's crown.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  gear(cr, W / 2, 120, 110, 92, 18, 0.1);
  circle(cr, W / 2, 120, 40);
  steelFill(cr, W / 2, 10, W / 2, 230, hex(0xc08a2a));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  stroke(cr, pal::ink, 5);
  // Logo.
  cairo_save(cr);
  cairo_translate(cr, 84, 200);
  drawLogo(cr, 600, 300);
  cairo_restore(cr);
  // The hero waving from a ledge, with a bolt beside him. The ledge's face
  // below is kept calm and dark: the splash writes its loading line there
  // (150 units above the cover's bottom edge, in gold).
  const double ledge = 790;
  cairo_rectangle(cr, 0, ledge, W, H - ledge);
  linear(cr, 0, ledge, 0, H, {{0, hex(0x3a424a)}, {0.18, hex(0x22272d)}, {1, hex(0x111417)}});
  cairo_fill(cr);
  hazard(cr, 0, ledge, W, 22, 20);
  // A shadow line under the stripe, then nothing but the plain face.
  cairo_rectangle(cr, 0, ledge + 22, W, 6);
  set(cr, pal::ink, 0.6);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 230, ledge - 340);
  cairo_scale(cr, 0.68, 0.68);
  drawRobot(cr, 1);
  cairo_restore(cr);
  // The splash scales the cover to the screen's height, so a tall phone
  // (19.5:9) sees only its middle 472 units across (x 148 to 620): the
  // bolts keep inside that.
  glow(cr, 520, ledge - 50, 56, pal::gold, 0.5);
  goldBolt(cr, 520, ledge - 50, 36);
  goldBolt(cr, 578, ledge - 32, 26);
  // Lamp light falling from above onto the ledge.
  polygon(cr, {{W / 2 - 40, ledge - 380}, {W / 2 + 40, ledge - 380}, {W / 2 + 260, ledge}, {W / 2 - 260, ledge}});
  linear(cr, 0, ledge - 380, 0, ledge, {{0, hex(0xffe0a0), 0.18}, {1, hex(0xffe0a0), 0}});
  cairo_fill(cr);
  (void)kPi;
}

void translationMonitor(cairo_t* cr) {
  // A wide monitor with a speaker grille and a lamp; the message is written
  // on its screen by the program.
  const double W = 577, H = 408;
  shadow(cr, W / 2, H - 10, W * 0.45, 12, 0.45);
  roundRect(cr, 6, 30, W - 12, H - 40, 34);
  steelFill(cr, 0, 30, 0, H - 10, hex(0x6a747e));
  stroke(cr, pal::ink, 5);
  cairo_save(cr);
  roundRect(cr, 6, 30, W - 12, H - 40, 34);
  cairo_clip(cr);
  rust(cr, 6, 30, W - 12, H - 40, 1201, 6, 24);
  cairo_restore(cr);
  roundRect(cr, 34, 56, W - 68, H - 140, 22);
  radial(cr, W / 2, 180, 10, W * 0.6, {{0, hex(0x1e4a3a)}, {0.8, hex(0x0c2018)}, {1, hex(0x061008)}});
  cairo_fill(cr);
  cairo_save(cr);
  roundRect(cr, 34, 56, W - 68, H - 140, 22);
  cairo_clip(cr);
  for (double y = 58; y < H - 84; y += 5) {
    cairo_move_to(cr, 34, y);
    cairo_line_to(cr, W - 34, y);
  }
  stroke(cr, pal::ink, 1.2, 0.25);
  gloss(cr, 40, 56, W - 80, 90, 0.1);
  cairo_restore(cr);
  hazard(cr, 34, H - 70, 180, 26, 14);
  for (int i = 0; i < 8; ++i) {
    roundRect(cr, W - 220 + i * 22, H - 72, 12, 30, 6);
    set(cr, pal::ink, 0.8);
    cairo_fill(cr);
  }
  // Antenna with a lamp.
  cairo_move_to(cr, W - 80, 30);
  cairo_line_to(cr, W - 60, 2 + 14);
  stroke(cr, pal::steelLight, 5);
  lamp(cr, W - 58, 14, 10, hex(0x5aff7a), true);
  for (int i = 0; i < 4; ++i) screw(cr, i % 2 ? W - 22 : 22, i / 2 ? H - 26 : 46, 5, i);
}

}  // namespace

void addSplashFrames(std::vector<FrameDef>& out) {
  out.push_back({"Splash", "vantorel_00_Cover", 768, 1024, true, cover});
  out.push_back({"Notification", "TranslationMonitor", 577, 408, false, translationMonitor});
}

}  // namespace art
