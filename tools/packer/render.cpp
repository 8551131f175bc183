/*
 * Has the art library draw frames at their exact pixel size and composes them into an atlas page
 * or a labelled contact sheet. Both routes use drawFrame(), which reports through `known` whether
 * a drawing exists, and each handles a gap in its own way. Surface owns the pixel buffers, while
 * the cairo contexts are destroyed by hand. renderPage() hands its surface to the caller;
 * writeContactSheet() passes its own to writePng().
 */
#include "tools/packer/render.h"

#include "tools/art/art.h"
#include "tools/packer/image_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace atlas {

namespace {

// A new ARGB32 surface starts fully transparent. On failure cairo returns a surface in an error
// state, not null, so the status is what tells.
Surface newSurface(int width, int height) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

// Draws one frame at width x height on a fresh transparent surface.
Surface drawFrame(const std::string& family, const std::string& name, int width, int height, bool* known) {
  Surface frame = newSurface(width, height);
  cairo_t* cr = cairo_create(frame.get());
  *known = art::drawFrame(family, name, cr, width, height);
  cairo_destroy(cr);
  cairo_surface_flush(frame.get());
  return frame;
}

// Loud on purpose: a frame nobody has drawn yet must be obvious on screen.
void drawPlaceholder(cairo_surface_t* frame, int width, int height) {
  cairo_t* cr = cairo_create(frame);
  // A quarter of the shorter side, but at least 4: a 100 x 60 frame gets squares of 15. On a 2 x 2
  // frame one square overhangs and cairo cuts it at the surface edge.
  const double square = std::max(4, std::min(width, height) / 4);
  for (int row = 0; row * square < height; ++row) {
    for (int col = 0; col * square < width; ++col) {
      if ((row + col) % 2) {
        cairo_set_source_rgb(cr, 1, 0, 1);
      } else {
        cairo_set_source_rgb(cr, 0, 0, 0);
      }
      cairo_rectangle(cr, col * square, row * square, square, square);
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(frame);
}

}  // namespace

Surface renderPage(const CataloguePage& page, int scale, bool strict, std::vector<std::string>* missing,
                   std::string* error) {
  Surface surface = newSurface(page.width * scale, page.height * scale);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = page.label() + ": cannot create the page surface";
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface.get());
  std::string unknown;
  for (const CatalogueFrame& f : page.frames) {
    bool known = false;
    Surface frame = drawFrame(page.family, f.name, f.rect.width * scale, f.rect.height * scale, &known);
    if (!known) {
      unknown += (unknown.empty() ? "" : ", ") + f.name;
      if (missing) missing->push_back(page.family + "/" + f.name);
      // Going on instead of returning lets the final error name the page's other unknown frames
      // too.
      if (strict) continue;
      // A fresh surface drops whatever the failed call may have left behind.
      frame = newSurface(f.rect.width * scale, f.rect.height * scale);
      drawPlaceholder(frame.get(), f.rect.width * scale, f.rect.height * scale);
    }
    // SOURCE copies the frame's pixels as they are, transparency included.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The offset puts the frame's top-left pixel at its place on the page; at scale 2 a frame at
    // 13, 1 lands at 26, 2. Whole-pixel offsets mean nothing is resampled.
    cairo_set_source_surface(cr, frame.get(), f.rect.x * scale, f.rect.y * scale);
    // The rectangle confines the copy. Painting without it would, under SOURCE, also clear the
    // frames already placed.
    cairo_rectangle(cr, f.rect.x * scale, f.rect.y * scale, f.rect.width * scale, f.rect.height * scale);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  if (strict && !unknown.empty()) {
    if (error) *error = page.label() + ": the art library draws no frame named " + unknown;
    return nullptr;
  }
  return surface;
}

namespace {

constexpr int kSheetColumns = 8;
constexpr int kCellWidth = 256;
// Holds 4 px of padding, the 200 px picture box and two caption lines with baselines at 222 and
// 238.
constexpr int kCellHeight = 250;
constexpr int kPictureBox = 200;  // the largest side a frame is shown at
constexpr int kHeadingHeight = 40;
constexpr int kMargin = 16;

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
  constexpr double kSquare = 8;
  // Squares on the right and bottom edges may overhang, so they are clipped; save and restore keep
  // that clip from affecting later drawing.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int row = 0; row * kSquare < h; ++row) {
    for (int col = 0; col * kSquare < w; ++col) {
      const double shade = ((row + col) % 2) ? 0.8 : 0.6;
      cairo_set_source_rgb(cr, shade, shade, shade);
      cairo_rectangle(cr, x + col * kSquare, y + row * kSquare, kSquare, kSquare);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// `y` is the baseline, not the top of the letters, and the colour is whatever source the caller
// has set.
void text(cairo_t* cr, double x, double y, double size, const std::string& s) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

}  // namespace

bool writeContactSheet(const std::vector<CataloguePage>& pages, const std::filesystem::path& file, std::string* error) {
  // The surface needs its height up front, so this loop adds the same steps by which `top`
  // advances below. Change both together, or the last rows fall off the sheet.
  int height = kMargin;
  for (const CataloguePage& p : pages) {
    // Rounds up: 8 frames need one row, 9 need (9 + 7) / 8 = 2. One page of 9 frames makes the
    // sheet 16 + 40 + 500 + 16 = 572 high.
    const int rows = (static_cast<int>(p.frames.size()) + kSheetColumns - 1) / kSheetColumns;
    height += kHeadingHeight + rows * kCellHeight + kMargin;
  }
  const int width = kMargin * 2 + kSheetColumns * kCellWidth;
  Surface sheet = newSurface(width, height);
  cairo_t* cr = cairo_create(sheet.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  std::string unknown;
  int top = kMargin;
  for (const CataloguePage& p : pages) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, kMargin, top + 28, 22,
         p.label() + "  (" + std::to_string(p.width) + " x " + std::to_string(p.height) + ", " +
             std::to_string(p.frames.size()) + " frames)  " + p.stem() + pageImageExtension(p.format));
    top += kHeadingHeight;
    for (size_t i = 0; i < p.frames.size(); ++i) {
      const CatalogueFrame& f = p.frames[i];
      const double cellX = kMargin + static_cast<double>(i % kSheetColumns) * kCellWidth;
      const double cellY = top + static_cast<double>(i / kSheetColumns) * kCellHeight;
      // Shrinks to fit and never enlarges. A 400 x 100 frame gets min(1, 0.5, 2) = 0.5 and shows
      // at 200 x 50. Both sides must be at least 1, which checkCatalogue() demands.
      const double fit = std::min({1.0, double(kPictureBox) / f.rect.width, double(kPictureBox) / f.rect.height});
      // A thin frame may round to nothing: 1000 x 2 at 0.2 has a height of 0.4, which is raised to
      // 1.
      const int w = std::max(1, static_cast<int>(std::lround(f.rect.width * fit)));
      const int h = std::max(1, static_cast<int>(std::lround(f.rect.height * fit)));
      const double px = cellX + (kCellWidth - w) / 2.0;
      const double py = cellY + 4 + (kPictureBox - h) / 2.0;
      checkerboard(cr, px, py, w, h);
      bool known = false;
      // The art library draws at the reduced size, so this is not a scaled copy of the page's
      // pixels.
      Surface frame = drawFrame(p.family, f.name, w, h, &known);
      if (known) {
        // The default OVER operator lets the checkerboard show through transparent parts, unlike
        // the SOURCE copy in renderPage().
        cairo_set_source_surface(cr, frame.get(), px, py);
        cairo_paint(cr);
      } else {
        unknown += (unknown.empty() ? "" : ", ") + f.name;
        cairo_set_source_rgb(cr, 0.9, 0, 0);
        cairo_rectangle(cr, px, py, w, h);
        cairo_fill(cr);
      }
      cairo_set_source_rgb(cr, 0, 0, 0);
      // The number counts from 1 and so equals the frame's index in the descriptor.
      text(cr, cellX + 6, cellY + kPictureBox + 22, 12, std::to_string(i + 1) + " " + f.name);
      text(cr, cellX + 6, cellY + kPictureBox + 38, 11,
           std::to_string(f.rect.width) + " x " + std::to_string(f.rect.height) + " at " +
               std::to_string(f.rect.x) + ", " + std::to_string(f.rect.y));
    }
    top += static_cast<int>((p.frames.size() + kSheetColumns - 1) / kSheetColumns) * kCellHeight + kMargin;
  }
  cairo_destroy(cr);
  // A sheet with gaps is still worth looking at; the red cells show them.
  if (!unknown.empty()) std::fprintf(stderr, "vantorel_packer: contact sheet: no drawing for %s\n", unknown.c_str());
  return writePng(sheet.get(), file, error);
}

}  // namespace atlas
