// Placeholder until the real drawings land: a neutral plate per frame.
#include "tools/art/art.h"

namespace art {

bool drawFrame(const std::string& family, const std::string& name, cairo_t* cr, int width, int height) {
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_set_source_rgba(cr, 0.45, 0.47, 0.5, 1.0);
  cairo_fill(cr);
  return true;
}

}  // namespace art
