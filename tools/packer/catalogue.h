// The atlas catalogue (assets/atlas/catalogue.json): every page of every
// family and format with its base size and the base rectangle of each frame,
// frames in frame-index order. The packer renders what it lists; nothing
// else decides where a frame lies.
//
// Layout rules checked here (and again on the written files by tests/tools/packer):
//   "RGBA8888": every frame >= 1 px from the left and top edges and >= 2 px
//     from every other frame; the page ends 1 px past its right-most and
//     lowest frames, except "Forge" page 0: 5 px below its lowest frame.
//   "RGB888": frames packed edge to edge, page = bounding box of its frames.
//   No page wider or taller than 1024; names in byte order within a page and
//   unique within a family and format.
#pragma once

#include "engine/render/atlas_descriptor.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace atlas {

struct CatalogueFrame {
  std::string name;
  FrameRect rect;  // base-page pixels
};

struct CataloguePage {
  std::string family;
  std::string format;
  int page = 0;
  int width = 0;
  int height = 0;
  std::vector<CatalogueFrame> frames;  // frame-index order

  std::string stem() const { return pageStem(family, format, page); }
  std::string label() const;  // "Main RGBA8888 page 0", for messages
  Descriptor descriptor() const;
};

inline constexpr int kMaxPageSide = 1024;
inline constexpr int kRgbaEdgeGap = 1;
inline constexpr int kRgbaFrameGap = 2;
inline constexpr int kRgbaBottomGapForgePage0 = 5;

// Reads the catalogue; nothing (with `error` set) when the file cannot be
// read or is not in the expected form.
std::optional<std::vector<CataloguePage>> loadCatalogue(const std::filesystem::path& file, std::string* error);

// Every rule the catalogue breaks, one line each; empty when it is sound.
std::vector<std::string> checkCatalogue(const std::vector<CataloguePage>& pages);

// The 1-px (or 5-px) allowance below the lowest frame of an RGBA8888 page.
int rgbaBottomGap(const std::string& family, int page);

}  // namespace atlas
