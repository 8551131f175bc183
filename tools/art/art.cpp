// The frame table and the one entry point, drawFrame.
//
// A frame is looked up by family and name (one name, the slot machine's
// light rays, is drawn differently for two families), then drawn in its
// design box scaled to the requested pixel size.
#include "tools/art/art.h"

#include <map>
#include <utility>

#include "tools/art/frames.h"
#include "tools/art/registry.h"
#include "tools/art/toolkit.h"

namespace art {

namespace {

const std::vector<FrameDef>& table() {
  static const std::vector<FrameDef> defs = [] {
    std::vector<FrameDef> v;
    addMainFrames(v);
    addRobotFrames(v);
    addGameFrames(v);
    addForgeFrames(v);
    addSlotFrames(v);
    addSplashFrames(v);
    return v;
  }();
  return defs;
}

const std::map<std::pair<std::string, std::string>, const FrameDef*>& index() {
  static const auto idx = [] {
    std::map<std::pair<std::string, std::string>, const FrameDef*> m;
    for (const FrameDef& d : table()) m[{d.family, d.name}] = &d;
    return m;
  }();
  return idx;
}

}  // namespace

std::vector<FrameInfo> frameList() {
  std::vector<FrameInfo> out;
  for (const FrameDef& d : table()) out.push_back({d.family, d.name, d.w, d.h, d.opaque});
  return out;
}

bool drawFrame(const std::string& family, const std::string& name, cairo_t* cr, int width, int height) {
  auto it = index().find({family, name});
  if (it == index().end() || width <= 0 || height <= 0) return false;
  const FrameDef& d = *it->second;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  if (d.opaque) {
    // A floor under the drawing so no pixel of an opaque page is left open.
    kit::set(cr, kit::pal::ink);
    cairo_paint(cr);
  }
  cairo_scale(cr, width / d.w, height / d.h);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  d.draw(cr);
  cairo_restore(cr);
  return true;
}

}  // namespace art
