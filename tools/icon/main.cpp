// The desktop icon's files: draws the program's icon (art::drawAppIcon) at
// each size asked for into the icon theme's layout,
// <out>/<N>x<N>/apps/<name>.png, the layout the install copies under
// share/icons/hicolor/.
//
// Usage: vantorel_icon --out DIR --name NAME SIZE...   (sizes in pixels)
// Exits non-zero, saying why, on a bad argument or a file it cannot write;
// a file is written under a side name and renamed, so a failed run leaves
// no half icon under the real name.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/art/art.h"

namespace fs = std::filesystem;

namespace {

// Sizes outside these are a slip of the build, not an icon.
constexpr int kMinSize = 16, kMaxSize = 1024;

int usage() {
  std::fprintf(stderr, "usage: vantorel_icon --out DIR --name NAME SIZE...\n");
  return 2;
}

bool writeIcon(const fs::path& out, const std::string& name, int size) {
  const fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "vantorel_icon: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  art::drawAppIcon(cr, size);
  cairo_destroy(cr);
  const fs::path file = dir / (name + ".png");
  const fs::path side = dir / (name + ".png.tmp");
  const cairo_status_t status = cairo_surface_write_to_png(surface, side.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "vantorel_icon: cannot write %s: %s\n", side.c_str(), cairo_status_to_string(status));
    fs::remove(side, ec);
    return false;
  }
  fs::rename(side, file, ec);
  if (ec) {
    std::fprintf(stderr, "vantorel_icon: cannot write %s: %s\n", file.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  std::string name;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else {
      char* end = nullptr;
      const long size = std::strtol(arg.c_str(), &end, 10);
      if (arg.empty() || *end != '\0' || size < kMinSize || size > kMaxSize) {
        std::fprintf(stderr, "vantorel_icon: not an icon size (%d to %d pixels): %s\n", kMinSize, kMaxSize,
                     arg.c_str());
        return usage();
      }
      sizes.push_back(int(size));
    }
  }
  if (out.empty() || name.empty() || name.find('/') != std::string::npos || sizes.empty()) return usage();
  for (int size : sizes) {
    if (!writeIcon(out, name, size)) return 1;
  }
  return 0;
}
