// The list of every frame the art library can draw, with its design size.
//
// The design size is the box (in units) the drawing was composed in; any
// pixel size may be asked of drawFrame and the drawing is stretched to it.
// Tools (the contact-sheet viewer, tests) walk this list; the atlas packer
// takes its sizes from the catalogue, not from here.
#pragma once

#include <string>
#include <vector>

namespace art {

struct FrameInfo {
  std::string family;
  std::string name;
  double designWidth;
  double designHeight;
  bool opaque;  // drawn for an "RGB888" page: every pixel covered
};

std::vector<FrameInfo> frameList();

}  // namespace art
