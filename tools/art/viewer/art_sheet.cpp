// Contact sheet of the art: draws every frame (or those whose name holds a
// filter text) into one PNG, each in a cell over a checkerboard so that
// transparency shows, with its name underneath.
//
// Usage: art_sheet <out.png> [filter] [cell size in pixels, default 220]
//        art_sheet <out.png> --scene map|run|gates   (frames laid out roughly
//        as the screens place them, at half scale)
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/art/art.h"
#include "tools/art/frames.h"

namespace {

// Renders art frames into a single PNG, either as a grid of labelled cells or as a mock screen
// built from a fixed list of places. main picks the layout from its arguments: scene handles the
// mock screens, and the rest of main filters the frame list and lays out the grid. Both draw each
// frame through art::drawFrame onto a small surface of its own, then paint that on the sheet. In a
// scene the list order is the painting order, so later entries cover earlier ones.
struct Place {
  const char* family;
  const char* name;
  double cx, cy, w, h;  // centre and size in screen units
};

// Positions are on a 768 by 1433 screen with y pointing down. Any name other than map or run gives
// the gates.
int scene(const char* out, const std::string& which) {
  std::vector<Place> items;
  if (which == "map") {
    items.push_back({"Main", "vantorel_Menu_Section_1", 384, 716.5, 768, 1433});
    const double doorX[4] = {190, 560, 300, 620};
    for (int k = 0; k < 4; ++k) {
      // Floors are counted from the bottom, 358 apart: 1433, 1075, 717, 359. The slab is 83 high,
      // so its top is at floorY - 83.
      double floorY = 1433 - 358 * k;
      items.push_back({"Main", k < 2 ? "vantorel_Door_1_Open" : "vantorel_Door_1_Close", doorX[k], floorY - 83 - 100, 162, 213});
      // Three stars, 50 apart, above each door. The lowest floor gets all three filled, the others
      // two filled and an empty third.
      for (int s = -1; s <= 1; ++s)
        items.push_back({"Main", s < 1 || k == 0 ? "vantorel_Stars_1" : "vantorel_Stars_1_empty", doorX[k] + 50 * s,
                         floorY - 83 - 100 - 165 + 27, 56, 54.4});
    }
    // Added after the doors so that the slabs cover the door bottoms, which reach 6.5 units below
    // the slab top.
    for (int k = 0; k < 4; ++k) items.push_back({"Main", "vantorel_Menu_Floor1", 384, 1433 - 358 * k - 41.5, 768, 83});
    items.push_back({"Main", "vantorel_LifeCounter_3", 630, 70, 253, 108});
    items.push_back({"Game", "GoldBolt_Icon", 60, 60, 98, 82});
    items.push_back({"Main", "Button_SETTINGS", 700, 1300, 154, 228});
  } else if (which == "run") {
    items.push_back({"Game", "bk_1_1", 384, 512, 768, 1024});
    // Continues the first background without a gap: that one ends at 512 + 512 = 1024, and this
    // one starts at 1193 - 169 = 1024.
    items.push_back({"Game", "bk_1_2", 384, 1193, 768, 338});
    items.push_back({"Game", "Large_cog_2", 100, 500, 980, 980});
    items.push_back({"Game", "Warning_light_off", 710, 471, 665, 665});
    for (int k = 0; k < 4; ++k) {
      // Pipe rows at 1300, 970, 640 and 310. The exit wall, door and warning light below use 1300
      // - 990, which is the top row.
      double y = 1300 - 330 * k;
      items.push_back({"Game", "02_pipe_segment", 200, y, 400, 51});
      items.push_back({"Game", "02_pipe_joint", 200, y, 18, 51});
      items.push_back({"Game", "02_pipe_end", 16, y, 32, 51});
      items.push_back({"Game", "03_conveyor_belt_top", 600, y - 10, 300, 21});
      items.push_back({"Game", "03_conveyor_belt_below_middle", 600, y + 8, 292, 29});
      items.push_back({"Game", "01_gold_bolt", 150.0 + 60 * k, y - 60, 73, 73});
    }
    items.push_back({"Game", "vantorel_DoorWall_1_exit", 576, 1300 - 990 - 130, 530, 215});
    items.push_back({"Main", "vantorel_Door_1_Close", 576, 1300 - 990 - 120, 152, 200});
    items.push_back({"Game", "vantorel_WarningLight_DoorClosed", 446, 1300 - 990 - 130, 157, 157});
    items.push_back({"Game", "enemy_1", 300, 1300 - 330 - 60, 66, 87});
    items.push_back({"Game", "02_power_Kill", 450, 1300 - 660 - 60, 73, 73});
    items.push_back({"Game", "05_power_DoorKey", 520, 1300 - 660 - 60, 72, 80});
    items.push_back({"Game", "floating_electric_barrier_BackGlare", 100, 1300 - 330 - 100, 206, 130});
    items.push_back({"Game", "floating_electric_barrier_Lightning1", 100, 1300 - 330 - 100, 55, 148});
    items.push_back({"Game", "floating_electric_barrier_Top", 100, 1300 - 330 - 182, 40, 36});
    items.push_back({"Game", "floating_electric_barrier_Bottom", 100, 1300 - 330 - 19, 40, 38});
    // The water's top edge is at 1300 and the rest runs off the sheet. The waves are 125 high and
    // centred 62.5 above that edge, so they stand right on it.
    items.push_back({"Game", "water_level_blue", 384, 1300 + 550, 768, 1100});
    items.push_back({"Game", "water_level_wave_Bubbles_Base_1", 384, 1300 - 62.5, 1024, 125});
    items.push_back({"Game", "water_level_wave_Bubbles_1", 384, 1300 - 62.5, 1024, 125});
    items.push_back({"Game", "Counter_Console", 643, 49, 192, 98});
    items.push_back({"Game", "GoldBolt_Icon", 78, 60, 98, 82});
  } else {
    items.push_back({"Main", "vantorel_Gate_top_opt", 384, 691 - 270, 768, 690});
    // The halves overlap, the top one ending at 766 and the bottom one starting at 612, so the
    // bottom half lies in front.
    items.push_back({"Main", "vantorel_Gate_bottom_opt", 384, 691 + 270, 768, 698});
  }
  const double s = 0.5;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(768 * s), int(1433 * s));
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_paint(cr);
  for (const Place& p : items) {
    // Sizes are cut down to whole pixels, with at least 1 so that the surface is never empty.
    int w = std::max(1, int(p.w * s)), h = std::max(1, int(p.h * s));
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* ic = cairo_create(img);
    art::drawFrame(p.family, p.name, ic, w, h);
    cairo_destroy(ic);
    // rfind with position 0 tests for a prefix. The water body and the wave base are painted
    // see-through, while water_level_wave_Bubbles_1 does not match and stays at full alpha.
    double alpha = std::string(p.name).rfind("water_level_blue", 0) == 0 ||
                           std::string(p.name).rfind("water_level_wave_Bubbles_Base", 0) == 0
                       ? 0.42
                       : 1.0;
    // Turns the centre into a top left corner before halving: a 162 wide door centred at 190
    // starts at (190 - 81) * 0.5 = 54.5.
    cairo_set_source_surface(cr, img, (p.cx - p.w / 2) * s, (p.cy - p.h / 2) * s);
    cairo_paint_with_alpha(cr, alpha);
    cairo_surface_destroy(img);
  }
  cairo_destroy(cr);
  cairo_status_t st = cairo_surface_write_to_png(sheet, out);
  cairo_surface_destroy(sheet);
  return st == CAIRO_STATUS_SUCCESS ? 0 : 1;
}

}  // namespace

// Exits with 2 when the output path is missing, 1 when no frame matches or the PNG cannot be
// written, and 0 on success.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s out.png [filter] [cell]\n", argv[0]);
    return 2;
  }
  std::string filter = argc > 2 ? argv[2] : "";
  // Tested before the cell size is read, because here the third argument is the scene name.
  if (filter == "--scene") return scene(argv[1], argc > 3 ? argv[3] : "gates");
  int cell = argc > 3 ? std::atoi(argv[3]) : 220;
  std::vector<art::FrameInfo> frames;
  for (const auto& f : art::frameList()) {
    // Matches anywhere in "family/name" and minds upper and lower case, so "Main/" can select by
    // family.
    if (filter.empty() || (f.family + "/" + f.name).find(filter) != std::string::npos) frames.push_back(f);
  }
  // Must come before the grid sums, where zero frames would mean zero columns and a division by
  // zero.
  if (frames.empty()) {
    std::fprintf(stderr, "no frame matches\n");
    return 1;
  }
  const int cols = std::min<int>(6, frames.size());
  // Rounds up so that a part-filled row still counts: 8 frames in 6 columns give (8 + 5) / 6 = 2
  // rows.
  const int rows = (frames.size() + cols - 1) / cols;
  const int label = 18;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cell, rows * (cell + label));
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.22);
  cairo_paint(cr);
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& f = frames[i];
    int cx = (i % cols) * cell, cy = (i / cols) * (cell + label);
    // The smaller ratio keeps the frame's proportions and leaves at least 4 pixels on each side.
    // In a 220 cell, a 212 by 106 frame is drawn at full size, 4 from the left and 57 from the
    // top.
    double s = std::min((cell - 8) / f.designWidth, (cell - 8) / f.designHeight);
    int w = std::max(1, int(f.designWidth * s)), h = std::max(1, int(f.designHeight * s));
    int ox = cx + (cell - w) / 2, oy = cy + (cell - h) / 2;
    for (int y = 0; y < h; y += 10) {
      for (int x = 0; x < w; x += 10) {
        bool dark = ((x / 10) + (y / 10)) % 2;
        cairo_set_source_rgb(cr, dark ? 0.55 : 0.7, dark ? 0.55 : 0.7, dark ? 0.58 : 0.72);
        // Tiles at the right and bottom are trimmed to the frame, so a width of 25 ends in a tile
        // 5 wide and the checkerboard shows the frame's exact bounds.
        cairo_rectangle(cr, ox + x, oy + y, std::min(10, w - x), std::min(10, h - y));
        cairo_fill(cr);
      }
    }
    // With its own transparent surface a frame draws from (0, 0), and whatever it does to its
    // context cannot affect the sheet.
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
    // The baseline lies 12 pixels into the 18 pixel label strip, which leaves 6 below it for
    // descenders.
    cairo_move_to(cr, cx + 4, cy + cell + 12);
    cairo_show_text(cr, f.name.c_str());
  }
  cairo_destroy(cr);
  cairo_status_t st = cairo_surface_write_to_png(sheet, argv[1]);
  cairo_surface_destroy(sheet);
  return st == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
