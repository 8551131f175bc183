// Atlas page descriptor: the frame rectangles of one atlas page and the name
// to frame-index map, as the packer writes them beside each page image and
// as the game's atlas loader reads them.
//
// Depends only on the standard library and nlohmann-json (no cairo, no SDL),
// so the build-time packer and the game's loader share this one reader.
//
// On disk a descriptor is a JSON file named like its page image without the
// extension ("spritesheets/Main/Main_RGBA8888_0_.json" describes
// "spritesheets/Main/Main_RGBA8888_0_.png"):
//   { "sheet": { "frames": [ {"x":..,"y":..,"width":..,"height":..}, ... ],
//                "sheetContentWidth": W, "sheetContentHeight": H },
//     "frameIndex": { "<name>": <index from 1>, ... } }
// Frame i of `frames` (counting from 1) is the frame whose index is i.
// Coordinates are pixels of the page the descriptor describes, y downward.
#pragma once

#include <filesystem>
#include <map>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace atlas {

struct FrameRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const FrameRect&) const = default;
};

// For test and log output: "{x, y, width x height}".
std::ostream& operator<<(std::ostream& os, const FrameRect& r);

// The image-sheet options handed unchanged to the display list.
struct Sheet {
  std::vector<FrameRect> frames;  // frame index i is frames[i - 1]
  int sheetContentWidth = 0;
  int sheetContentHeight = 0;
  bool operator==(const Sheet&) const = default;
};

// std::less<> so lookups by string_view need no copy. std::map orders keys
// by byte value, which is the order the frame indices follow.
using FrameIndexMap = std::map<std::string, int, std::less<>>;

class Descriptor {
 public:
  // Checks the structure: every rectangle non-negative with a size of at
  // least 1, content size at least 1, indices 1..N each used once with N the
  // number of rectangles. Layout rules (overlap, spacing) are the packer's
  // and the tests' business, not the reader's. Returns nothing and sets
  // `error` (when given) on any violation.
  static std::optional<Descriptor> make(Sheet sheet, FrameIndexMap frameIndex, std::string* error = nullptr);
  static std::optional<Descriptor> parse(std::string_view jsonText, std::string* error = nullptr);
  static std::optional<Descriptor> load(const std::filesystem::path& file, std::string* error = nullptr);

  const Sheet& getSheet() const { return sheet_; }

  // The frame index (from 1) of `name`, or nothing when the page holds no
  // frame of exactly that name (case included; "" is never a frame).
  std::optional<int> getFrameIndex(std::string_view name) const;

  // The rectangle of `name`, or nothing.
  std::optional<FrameRect> frameRect(std::string_view name) const;

  const FrameIndexMap& frameIndex() const { return frameIndex_; }

  // The double-resolution twin: same indices, every number times two.
  Descriptor doubled() const;

  // Stable text form: the same descriptor always gives the same bytes.
  std::string toJson() const;

 private:
  Descriptor() = default;
  Sheet sheet_;
  FrameIndexMap frameIndex_;
};

// Page naming shared by the packer and the loader. `page` counts from 0.
// pageStem("Main", "RGBA8888", 0) == "spritesheets/Main/Main_RGBA8888_0_".
std::string pageStem(std::string_view family, std::string_view format, int page);
// ".jpg" for "RGB888", ".png" for any other format.
std::string pageImageExtension(std::string_view format);
// The "@4x" twin of a stem: "@4x" goes right after the stem, before the
// extension ("..._0_@4x.png", "..._0_@4x.json").
inline constexpr std::string_view kDoubleSuffix = "@4x";

}  // namespace atlas
