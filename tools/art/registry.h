// Internal frame table: each family file contributes its frames here.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace art {

// A frame's drawing, in design units: the box (0,0)-(w,h) of its FrameDef.
using DrawFn = std::function<void(cairo_t*)>;

struct FrameDef {
  std::string family;
  std::string name;
  double w;
  double h;
  bool opaque;
  DrawFn draw;
};

// Draws `draw` (composed in a w0 x h0 box) uniformly scaled and centred in
// a W x H box: for frames whose page slot has another shape than the drawing.
inline DrawFn fitted(double W, double H, double w0, double h0, DrawFn draw) {
  return [=](cairo_t* cr) {
    double s = std::min(W / w0, H / h0);
    cairo_save(cr);
    cairo_translate(cr, (W - w0 * s) / 2, (H - h0 * s) / 2);
    cairo_scale(cr, s, s);
    draw(cr);
    cairo_restore(cr);
  };
}

void addGameFrames(std::vector<FrameDef>& out);
void addMainFrames(std::vector<FrameDef>& out);
void addRobotFrames(std::vector<FrameDef>& out);
void addForgeFrames(std::vector<FrameDef>& out);
void addSlotFrames(std::vector<FrameDef>& out);
void addSplashFrames(std::vector<FrameDef>& out);

}  // namespace art

namespace art {
// Shared character drawings (design box 336 x 532 for a robot).
void drawRobot(cairo_t* cr, int robotNumber);
void drawToken(cairo_t* cr, double w, double h, double face);
}  // namespace art

namespace art {
// Shared shell drawings.
void drawLogo(cairo_t* cr, double w, double h);
void drawMonitor(cairo_t* cr, double w, double h, double screenH);
void drawPanel(cairo_t* cr, double w, double h);
}  // namespace art

namespace art {
namespace kit {
struct Rgb;
}
// Rays fanning out from the box's centre (slot machine and forge).
void drawLightRays(cairo_t* cr, double w, double h, kit::Rgb c, int rays);
}  // namespace art
