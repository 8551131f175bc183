// Renders atlas pages and the contact sheet through the art library
// (tools/art/art.h). Every frame is drawn on a surface of its own, cleared to
// transparent, at exactly its rectangle's size times `scale`, then copied to
// its place on the page: a drawing can never spill onto a neighbour.
//
// Thread safety: renderPage() touches only surfaces it creates, so different
// pages may be rendered on different threads at once, as long as the art
// library's drawFrame is itself reentrant (it draws with cairo only).
#pragma once

#include "tools/packer/catalogue.h"

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace atlas {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The page at `scale` (1 = base, 2 = "@4x" twin). A frame the art library
// does not know is drawn as a magenta and black placeholder and its name is
// added to `missing`; with `strict` it fails the page instead (nothing,
// `error` naming every such frame).
Surface renderPage(const CataloguePage& page, int scale, bool strict, std::vector<std::string>* missing,
                   std::string* error);

// One picture of every frame of every page, each with its name, page and
// pixel size, on a checkerboard that shows transparency. A frame without a
// drawing shows as a red cell and is named on stderr; only a failure to
// write the file is an error.
bool writeContactSheet(const std::vector<CataloguePage>& pages, const std::filesystem::path& file, std::string* error);

}  // namespace atlas
