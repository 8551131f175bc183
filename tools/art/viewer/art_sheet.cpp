// Contact sheet of the art: draws every frame (or those whose name holds a
// filter text) into one PNG, each in a cell over a checkerboard so that
// transparency shows, with its name underneath.
//
// Usage: art_sheet <out.png> [filter] [cell size in pixels, default 220]
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/art/art.h"
#include "tools/art/frames.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s out.png [filter] [cell]\n", argv[0]);
    return 2;
  }
  std::string filter = argc > 2 ? argv[2] : "";
  int cell = argc > 3 ? std::atoi(argv[3]) : 220;
  std::vector<art::FrameInfo> frames;
  for (const auto& f : art::frameList()) {
    if (filter.empty() || (f.family + "/" + f.name).find(filter) != std::string::npos) frames.push_back(f);
  }
  if (frames.empty()) {
    std::fprintf(stderr, "no frame matches\n");
    return 1;
  }
  const int cols = std::min<int>(6, frames.size());
  const int rows = (frames.size() + cols - 1) / cols;
  const int label = 18;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cell, rows * (cell + label));
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.22);
  cairo_paint(cr);
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& f = frames[i];
    int cx = (i % cols) * cell, cy = (i / cols) * (cell + label);
    double s = std::min((cell - 8) / f.designWidth, (cell - 8) / f.designHeight);
    int w = std::max(1, int(f.designWidth * s)), h = std::max(1, int(f.designHeight * s));
    int ox = cx + (cell - w) / 2, oy = cy + (cell - h) / 2;
    for (int y = 0; y < h; y += 10) {
      for (int x = 0; x < w; x += 10) {
        bool dark = ((x / 10) + (y / 10)) % 2;
        cairo_set_source_rgb(cr, dark ? 0.55 : 0.7, dark ? 0.55 : 0.7, dark ? 0.58 : 0.72);
        cairo_rectangle(cr, ox + x, oy + y, std::min(10, w - x), std::min(10, h - y));
        cairo_fill(cr);
      }
    }
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* ic = cairo_create(img);
    art::drawFrame(f.family, f.name, ic, w, h);
    cairo_destroy(ic);
    cairo_set_source_surface(cr, img, ox, oy);
    cairo_paint(cr);
    cairo_surface_destroy(img);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "Roboto", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, cx + 4, cy + cell + 12);
    cairo_show_text(cr, f.name.c_str());
  }
  cairo_destroy(cr);
  cairo_status_t st = cairo_surface_write_to_png(sheet, argv[1]);
  cairo_surface_destroy(sheet);
  return st == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
