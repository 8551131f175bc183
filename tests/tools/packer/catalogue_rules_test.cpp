// The packer's catalogue check: each layout rule on both sides of its line.
#include "tools/packer/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using atlas::CatalogueFrame;
using atlas::CataloguePage;

// Builds a page in one expression, so that a table row can hold a whole catalogue. The strings and
// frames come by value and are moved into place.
CataloguePage page(std::string family, std::string format, int number, int w, int h,
                   std::vector<CatalogueFrame> frames) {
  CataloguePage p;
  p.family = std::move(family);
  p.format = std::move(format);
  p.page = number;
  p.width = w;
  p.height = h;
  p.frames = std::move(frames);
  return p;
}

// One problem per line for failure messages. No problems give an empty string, which lets a test
// compare with "" and still print what went wrong.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& line : v) s += line + "\n";
  return s;
}

// Each row is a catalogue of its own, and frames read as name, then x, y, width, height. In the
// first row "a" ends at 1 + 10 = 11 and "b" starts at 13, which leaves the 2 px gap; "b" ends at
// 23, and 1 px of margin gives the width of 24. The height is 1 + 10 + 1 = 12.
TEST(AtlasCatalogueRules, EachRuleOnBothSidesOfTheLine) {
  // An unsound row should break just the rule it names, or it would pass for another reason. When
  // "b" moves to x 12 the page shrinks to 12 + 10 + 1 = 23, so the margin still fits and only the
  // gap is wrong. Likewise a frame at x 0 gets a page 0 + 10 + 1 = 11 wide. Keep the page size in
  // step when changing a frame.
  struct Case {
    const char* why;
    std::vector<CataloguePage> pages;
    bool sound;
  } cases[] = {
      // RGBA8888: 1 px from the top-left edges, 2 px apart, 1 px crop.
      {"rgba sound", {page("Main", "RGBA8888", 0, 24, 12, {{"a", {1, 1, 10, 10}}, {"b", {13, 1, 10, 10}}})}, true},
      {"rgba 1 px apart", {page("Main", "RGBA8888", 0, 23, 12, {{"a", {1, 1, 10, 10}}, {"b", {12, 1, 10, 10}}})}, false},
      {"rgba at the left edge", {page("Main", "RGBA8888", 0, 11, 12, {{"a", {0, 1, 10, 10}}})}, false},
      {"rgba at the top edge", {page("Main", "RGBA8888", 0, 12, 11, {{"a", {1, 0, 10, 10}}})}, false},
      {"rgba 2 px right margin", {page("Main", "RGBA8888", 0, 13, 12, {{"a", {1, 1, 10, 10}}})}, false},
      {"rgba no bottom margin", {page("Main", "RGBA8888", 0, 12, 11, {{"a", {1, 1, 10, 10}}})}, false},
      {"rgba spills out", {page("Main", "RGBA8888", 0, 10, 10, {{"a", {1, 1, 10, 10}}})}, false},
      {"rgba diagonal neighbours 2 px apart",
       {page("Main", "RGBA8888", 0, 24, 24, {{"a", {1, 1, 10, 10}}, {"b", {13, 13, 10, 10}}})}, true},
      // The one page with 5 px below its lowest frame.
      {"forge page 0 with 5 px", {page("Forge", "RGBA8888", 0, 12, 16, {{"a", {1, 1, 10, 10}}})}, true},
      {"forge page 0 with 1 px", {page("Forge", "RGBA8888", 0, 12, 12, {{"a", {1, 1, 10, 10}}})}, false},
      {"forge page 1 with 5 px", {page("Forge", "RGBA8888", 1, 12, 16, {{"a", {1, 1, 10, 10}}})}, false},
      // RGB888: edge to edge, page = bounding box.
      {"rgb sound", {page("Main", "RGB888", 1, 12, 10, {{"a", {0, 0, 10, 10}}, {"b", {10, 0, 2, 2}}})}, true},
      {"rgb overlap", {page("Main", "RGB888", 1, 11, 10, {{"a", {0, 0, 10, 10}}, {"b", {9, 0, 2, 2}}})}, false},
      {"rgb larger than its frames", {page("Main", "RGB888", 1, 13, 10, {{"a", {0, 0, 10, 10}}, {"b", {10, 0, 2, 2}}})},
       false},
      // Names and sizes.
      {"out of byte order", {page("Main", "RGB888", 1, 12, 10, {{"b", {0, 0, 10, 10}}, {"a", {10, 0, 2, 2}}})}, false},
      {"upper case before underscore before lower case",
       {page("Main", "RGB888", 0, 4, 1, {{"A", {0, 0, 1, 1}}, {"Z", {1, 0, 1, 1}}, {"_", {2, 0, 1, 1}}, {"a", {3, 0, 1, 1}}})},
       true},
      {"repeated name", {page("Main", "RGB888", 0, 2, 1, {{"a", {0, 0, 1, 1}}, {"a", {1, 0, 1, 1}}})}, false},
      {"page over 1024", {page("Main", "RGB888", 0, 1025, 1, {{"a", {0, 0, 1025, 1}}})}, false},
      {"page of 1024", {page("Main", "RGB888", 0, 1024, 1, {{"a", {0, 0, 1024, 1}}})}, true},
      {"name on two pages of one format",
       {page("Game", "RGB888", 0, 1, 1, {{"a", {0, 0, 1, 1}}}), page("Game", "RGB888", 1, 1, 1, {{"a", {0, 0, 1, 1}}})},
       false},
      {"same name in two families",
       {page("Game", "RGB888", 0, 1, 1, {{"a", {0, 0, 1, 1}}}), page("Main", "RGB888", 0, 1, 1, {{"a", {0, 0, 1, 1}}})},
       true},
      {"unknown format", {page("Main", "RGB565", 0, 1, 1, {{"a", {0, 0, 1, 1}}})}, false},
      {"page without frames", {page("Main", "RGB888", 0, 1, 1, {})}, false},
  };
  for (const Case& c : cases) {
    const auto problems = atlas::checkCatalogue(c.pages);
    // Comparing with the flag catches both a broken rule that goes unnoticed and a sound page that
    // is refused. The problems are printed because a wrongly refused page is explained only by
    // them.
    EXPECT_EQ(problems.empty(), c.sound) << c.why << "\n" << joined(problems);
  }
}

TEST(AtlasCatalogueRules, ShippedCatalogueIsSound) {
  std::string error;
  // The path is fixed at build time. The result must be tested before it is dereferenced, since a
  // failed load holds no pages.
  auto pages = atlas::loadCatalogue(VANTOREL_ATLAS_CATALOGUE, &error);
  ASSERT_TRUE(pages) << error;
  // Comparing the joined text instead of a count puts the broken rules themselves into the failure
  // message.
  EXPECT_EQ(joined(atlas::checkCatalogue(*pages)), "");
}

TEST(AtlasCatalogueRules, UnreadableCatalogueIsReported) {
  // Starts empty, so text found in it afterwards can only come from the failed load.
  std::string error;
  EXPECT_FALSE(atlas::loadCatalogue("/nonexistent/catalogue.json", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
