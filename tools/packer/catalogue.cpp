/*
 * Parses the JSON catalogue into pages, tests their geometry and turns a page into a Descriptor.
 * loadCatalogue() tests only that fields are there, have the right type and lie in a broad range.
 * checkCatalogue() then applies the layout rules to the parsed pages and gathers the breaches as
 * text instead of stopping at the first. descriptor() relies on that order and throws if
 * Descriptor::make() refuses the page.
 */
#include "tools/packer/catalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace atlas {

std::string CataloguePage::label() const { return family + " " + format + " page " + std::to_string(page); }

Descriptor CataloguePage::descriptor() const {
  Sheet sheet;
  sheet.sheetContentWidth = width;
  sheet.sheetContentHeight = height;
  FrameIndexMap index;
  for (size_t i = 0; i < frames.size(); ++i) {
    sheet.frames.push_back(frames[i].rect);
    // Indices count from 1 in list order, so frames[0] is index 1. Reordering the catalogue
    // therefore renumbers the frames.
    index[frames[i].name] = static_cast<int>(i + 1);
  }
  std::string error;
  auto d = Descriptor::make(std::move(sheet), std::move(index), &error);
  // checkCatalogue() has vetted the page before anyone asks for this.
  if (!d) throw std::logic_error(label() + ": " + error);
  return *d;
}

int rgbaBottomGap(const std::string& family, int page) {
  return (family == "Forge" && page == 0) ? kRgbaBottomGapForgePage0 : kRgbaEdgeGap;
}

std::optional<std::vector<CataloguePage>> loadCatalogue(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text yields a discarded value, which the test below turns into
  // an ordinary failure.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  auto fail = [&](const std::string& what) {
    if (error) *error = file.string() + ": " + what;
    return std::nullopt;
  };
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("pages") || !doc["pages"].is_array()) {
    return fail("expected an object with a 'pages' list");
  }
  // Accepts integers from 0 to 1048576 only; 12.0 is refused because JSON holds it as a float. The
  // upper bound keeps sums such as x + width, at most 2097152, well inside an int in the checks
  // further down. `out` is left alone on failure.
  auto intOf = [](const nlohmann::json& o, const char* key, int& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < 0 || v > 1 << 20) return false;
    out = static_cast<int>(v);
    return true;
  };
  std::vector<CataloguePage> pages;
  for (const auto& p : doc["pages"]) {
    CataloguePage page;
    // The order matters: each type is tested before the value is used, and intOf() fills page,
    // width and height as a side effect of the test.
    if (!p.is_object() || !p.contains("family") || !p["family"].is_string() || !p.contains("format") ||
        !p["format"].is_string() || !intOf(p, "page", page.page) || !intOf(p, "width", page.width) ||
        !intOf(p, "height", page.height) || !p.contains("frames") || !p["frames"].is_array()) {
      // The page may have no usable label yet, so the message gives its place in the list, counted
      // from 1.
      return fail("page " + std::to_string(pages.size() + 1) + " lacks family, format, page, width, height or frames");
    }
    page.family = p["family"].get<std::string>();
    page.format = p["format"].get<std::string>();
    for (const auto& f : p["frames"]) {
      CatalogueFrame frame;
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !intOf(f, "x", frame.rect.x) ||
          !intOf(f, "y", frame.rect.y) || !intOf(f, "width", frame.rect.width) ||
          !intOf(f, "height", frame.rect.height)) {
        return fail(page.label() + ": a frame lacks name, x, y, width or height");
      }
      frame.name = f["name"].get<std::string>();
      page.frames.push_back(std::move(frame));
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

namespace {

// The gap has to hold on one axis only, so diagonal neighbours pass if either axis separates them.
// With gap 2, a frame at x 1 and 10 wide ends at 11, so one beside it must start at 13 or later.
// With gap 0, touching edges pass.
bool apart(const FrameRect& a, const FrameRect& b, int gap) {
  return a.x + a.width + gap <= b.x || b.x + b.width + gap <= a.x || a.y + a.height + gap <= b.y ||
         b.y + b.height + gap <= a.y;
}

}  // namespace

std::vector<std::string> checkCatalogue(const std::vector<CataloguePage>& pages) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> owner;  // family/format/name -> page label
  std::set<std::string> seenPages;
  for (const CataloguePage& p : pages) {
    const std::string at = p.label() + ": ";
    if (p.format != "RGB888" && p.format != "RGBA8888") problems.push_back(at + "unknown format");
    if (!seenPages.insert(p.stem()).second) problems.push_back(at + "listed twice");
    if (p.width < 1 || p.height < 1 || p.width > kMaxPageSide || p.height > kMaxPageSide) {
      problems.push_back(at + "size " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                         " outside 1..1024");
    }
    if (p.frames.empty()) {
      problems.push_back(at + "no frames");
      // Without frames, right and bottom would stay 0 and the page-end rule would add a misleading
      // second message.
      continue;
    }
    int right = 0, bottom = 0;
    for (size_t i = 0; i < p.frames.size(); ++i) {
      const CatalogueFrame& f = p.frames[i];
      const FrameRect& r = f.rect;
      if (f.name.empty()) problems.push_back(at + "a frame without a name");
      // A strict "less than" against the predecessor catches a swapped pair and a repeated name
      // alike.
      if (i > 0 && !(p.frames[i - 1].name < f.name)) {
        problems.push_back(at + "'" + f.name + "' out of byte order or repeated");
      }
      // emplace() keeps the first owner. A repeat on the same page finds its own label, so only
      // the order test above reports it.
      auto [it, fresh] = owner.emplace(p.family + "/" + p.format + "/" + f.name, p.label());
      if (!fresh && it->second != p.label()) {
        problems.push_back(at + "'" + f.name + "' is also on " + it->second);
      }
      if (r.width < 1 || r.height < 1) problems.push_back(at + "'" + f.name + "' has an empty size");
      if (r.x + r.width > p.width || r.y + r.height > p.height) {
        problems.push_back(at + "'" + f.name + "' reaches outside the page");
      }
      right = std::max(right, r.x + r.width);
      bottom = std::max(bottom, r.y + r.height);
      // An unknown format has already been reported and is still measured by the RGBA rules.
      const bool rgba = p.format != "RGB888";
      if (rgba && (r.x < kRgbaEdgeGap || r.y < kRgbaEdgeGap)) {
        problems.push_back(at + "'" + f.name + "' closer than 1 px to the left or top edge");
      }
      // Looking only at earlier frames reports each close pair once.
      for (size_t j = 0; j < i; ++j) {
        if (!apart(r, p.frames[j].rect, rgba ? kRgbaFrameGap : 0)) {
          problems.push_back(at + "'" + f.name + "' and '" + p.frames[j].name +
                             (rgba ? "' are closer than 2 px" : "' overlap"));
        }
      }
    }
    if (p.format == "RGB888") {
      if (right != p.width || bottom != p.height) {
        problems.push_back(at + "frames end at " + std::to_string(right) + " x " + std::to_string(bottom) +
                           ", not at the page size");
      }
    } else {
      const int gap = rgbaBottomGap(p.family, p.page);
      // Frames ending at 200 x 100 need a page of 201 x 101, or 201 x 105 on "Forge" page 0.
      if (right + kRgbaEdgeGap != p.width || bottom + gap != p.height) {
        problems.push_back(at + "frames end at " + std::to_string(right) + " x " + std::to_string(bottom) +
                           ", page must end 1 px (bottom: " + std::to_string(gap) + " px) beyond");
      }
    }
  }
  return problems;
}

}  // namespace atlas
