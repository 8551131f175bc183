// The atlas pages as the packer wrote them into VANTOREL_RESOURCE_DIR: every
// page and its "@4x" twin, their descriptors, and the image files' sizes.
#include "tools/packer/catalogue.h"
#include "engine/render/atlas_descriptor.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One row of the expected page list. Family, format and page together identify a page, with
// numbers counted separately for each family and format. Width and height are those of the base
// page; the twin's are twice as large. The strings are plain pointers, which allows a constexpr
// table.
struct PageSpec {
  const char* family;
  const char* format;
  int page;
  int width;
  int height;
  int frames;
};

// The page list the loader counts on: sizes and frame counts per page.
constexpr PageSpec kPages[] = {
    {"Main", "RGB888", 0, 549, 1024, 1},       {"Main", "RGB888", 1, 770, 83, 2},
    {"Main", "RGBA8888", 0, 1020, 1023, 17},   {"Main", "RGBA8888", 1, 1014, 1013, 18},
    {"Main", "RGBA8888", 2, 955, 1011, 12},    {"Main", "RGBA8888", 3, 935, 886, 4},
    {"Main", "RGBA8888", 4, 975, 997, 5},      {"Main", "RGBA8888", 5, 857, 1024, 4},
    {"Game", "RGB888", 0, 768, 1024, 1},       {"Game", "RGB888", 1, 768, 339, 1},
    {"Game", "RGBA8888", 0, 1024, 1006, 9},    {"Game", "RGBA8888", 1, 1024, 965, 17},
    {"Game", "RGBA8888", 2, 1024, 771, 20},    {"Game", "RGBA8888", 3, 1024, 821, 13},
    {"Forge", "RGB888", 0, 576, 1022, 1},      {"Forge", "RGBA8888", 0, 1024, 1024, 12},
    {"Forge", "RGBA8888", 1, 1024, 1023, 13},  {"Forge", "RGBA8888", 2, 484, 440, 6},
    {"SlotMachine", "RGBA8888", 0, 1005, 955, 8}, {"SlotMachine", "RGBA8888", 1, 855, 987, 17},
    {"Splash", "RGB888", 0, 768, 1024, 1},     {"Notification", "RGBA8888", 0, 512, 363, 1},
};

// Readable failure messages.
void PrintTo(const PageSpec& p, std::ostream* os) { *os << p.family << " " << p.format << " page " << p.page; }

// The generated files, from VANTOREL_RESOURCE_DIR; a test run by hand from
// the build tree falls back to that tree's resource folder.
fs::path resourceDir() {
  // An empty variable is treated like an unset one, so the path never collapses to the current
  // folder.
  const char* dir = std::getenv("VANTOREL_RESOURCE_DIR");
  return dir && *dir ? fs::path(dir) : fs::path(VANTOREL_BINARY_DIR) / "resources";
}

// The stem comes from the packer's own naming function, so the tests look for the same file names
// that the packer writes.
std::string stemOf(const PageSpec& p) { return atlas::pageStem(p.family, p.format, p.page); }

// The base page and its twin differ only in the suffix between stem and extension. The extension
// is passed with its dot.
fs::path file(const PageSpec& p, bool twin, const std::string& ext) {
  return resourceDir() / (stemOf(p) + (twin ? std::string(atlas::kDoubleSuffix) : "") + ext);
}

// On failure the result is empty and the reason is in error, so callers assert on it before they
// dereference.
std::optional<atlas::Descriptor> load(const PageSpec& p, bool twin, std::string* error) {
  return atlas::Descriptor::load(file(p, twin, ".json"), error);
}

// Reads at most limit bytes. The buffer starts at full size and is cut to what was really read, so
// a short file gives a short vector and a missing one an empty vector.
std::vector<unsigned char> readBytes(const fs::path& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(limit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Width and height from the file itself: a PNG's IHDR chunk, or a JPEG's
// start-of-frame segment.
std::optional<std::pair<int, int>> imageSize(const fs::path& path) {
  // The first 64 KiB are enough here, because the size stands near the start of both formats. No
  // pixels are decoded.
  const auto b = readBytes(path, 1 << 16);
  // Both formats store numbers with the high byte first. There is no bounds check, so each caller
  // must first make sure that i + 1 is inside the buffer.
  auto be16 = [&](size_t i) { return (b[i] << 8) | b[i + 1]; };
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // A PNG starts with 8 signature bytes, then 4 of chunk length and 4 of chunk type, which puts
  // IHDR at 12, the width at 16 and the height at 20. All of that ends at byte 24, hence the size
  // check, which must come first.
  if (b.size() >= 24 && std::equal(std::begin(kPng), std::end(kPng), b.begin()) &&
      std::string(b.begin() + 12, b.begin() + 16) == "IHDR") {
    // Each size is a 32-bit number joined from two halves. A width of 1020 is stored as 00 00 03
    // FC, so the high half is 0 and the low half is 1020.
    return std::make_pair((be16(16) << 16) | be16(18), (be16(20) << 16) | be16(22));
  }
  // FF D8 opens a JPEG. From offset 2 on, the loop steps from segment to segment until it meets a
  // start of frame.
  if (b.size() >= 4 && b[0] == 0xff && b[1] == 0xd8) {
    size_t i = 2;
    // The bound covers the furthest read of a step, be16(i + 7), which touches byte i + 8.
    while (i + 9 < b.size() && b[i] == 0xff) {
      const int marker = b[i + 1];
      // C4, C8 and CC lie in the start-of-frame range but mean something else: Huffman tables, a
      // reserved code and arithmetic coding settings. Taking one for a frame would read a size out
      // of unrelated data.
      const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
      // After the two marker bytes come two of length and one of precision, then height at i + 5
      // and width at i + 7. The height is stored first, so the offsets are swapped to return
      // width, height.
      if (sof) return std::make_pair(be16(i + 7), be16(i + 5));
      // The stored length counts its own two bytes but not the marker's, so the next segment
      // starts 2 + length further on.
      i += 2 + static_cast<size_t>(be16(i + 2));
    }
  }
  return std::nullopt;
}

// True when at least gap pixels separate the rectangles along one axis, which is enough even for
// diagonal neighbours. With a gap of 2, a frame at x 1 and 10 wide needs its right neighbour at 13
// or beyond; at 12 the test fails. A gap of 0 lets edges touch but not overlap.
bool apart(const atlas::FrameRect& a, const atlas::FrameRect& b, int gap) {
  return a.x + a.width + gap <= b.x || b.x + b.width + gap <= a.x || a.y + a.height + gap <= b.y ||
         b.y + b.height + gap <= a.y;
}

// Each TEST_P below runs once for each row of kPages, so the 22 rows and four tests make 88 cases.
// A fatal failure in SetUp keeps the test body from running.
class AtlasPages : public ::testing::TestWithParam<PageSpec> {
 protected:
  void SetUp() override { ASSERT_FALSE(resourceDir().empty()) << "VANTOREL_RESOURCE_DIR is not set"; }
};

TEST_P(AtlasPages, BaseDescriptorKeepsTheLayoutRules) {
  const PageSpec& p = GetParam();
  std::string error;
  auto d = load(p, false, &error);
  ASSERT_TRUE(d) << error;
  const atlas::Sheet& sheet = d->getSheet();
  EXPECT_EQ(sheet.sheetContentWidth, p.width);
  EXPECT_EQ(sheet.sheetContentHeight, p.height);
  // Fatal, because the checks below would say little about a page that holds the wrong number of
  // frames.
  ASSERT_EQ(static_cast<int>(sheet.frames.size()), p.frames);
  EXPECT_LE(p.width, 1024);
  EXPECT_LE(p.height, 1024);

  // Indices 1..N in the byte order of the names (std::map<std::string>
  // iterates in byte order).
  int expected = 1;
  // The map hands out names in order, so the indices must come out as 1, 2, 3 and so on. A gap, a
  // repeat or a start at 0 fails at the first name affected.
  for (const auto& [name, index] : d->frameIndex()) EXPECT_EQ(index, expected++) << name;

  const bool rgba = std::string(p.format) == "RGBA8888";
  int right = 0, bottom = 0;
  for (size_t i = 0; i < sheet.frames.size(); ++i) {
    const atlas::FrameRect& r = sheet.frames[i];
    EXPECT_LE(r.x + r.width, p.width) << "frame " << i + 1;
    EXPECT_LE(r.y + r.height, p.height) << "frame " << i + 1;
    if (rgba) {
      EXPECT_GE(r.x, 1) << "frame " << i + 1;
      EXPECT_GE(r.y, 1) << "frame " << i + 1;
    }
    // Comparing only with earlier frames covers each pair once and never sets a frame against
    // itself.
    for (size_t j = 0; j < i; ++j) {
      EXPECT_TRUE(apart(r, sheet.frames[j], rgba ? 2 : 0)) << "frames " << j + 1 << " and " << i + 1;
    }
    // The furthest right and bottom edges of the frames, from which the page size is checked
    // below.
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  if (rgba) {
    // Forge RGBA8888 page 0 is the one page with 5 px below its lowest frame: at a height of 1024
    // that frame must end at 1019. Its right margin is the usual 1 px. The format needs no test
    // here, as this branch is already RGBA8888 only.
    const bool forge0 = std::string(p.family) == "Forge" && p.page == 0;
    EXPECT_EQ(right + 1, p.width);
    EXPECT_EQ(bottom + (forge0 ? 5 : 1), p.height);
  } else {
    // An RGB888 page is exactly the bounding box of its frames, with no margin.
    EXPECT_EQ(right, p.width);
    EXPECT_EQ(bottom, p.height);
  }
}

TEST_P(AtlasPages, TwinIsExactlyDoubled) {
  const PageSpec& p = GetParam();
  std::string error;
  auto base = load(p, false, &error);
  ASSERT_TRUE(base) << error;
  auto twin = load(p, true, &error);
  ASSERT_TRUE(twin) << error;
  // Names and indices must match, so that an index looked up in one sheet picks the same frame in
  // the other.
  EXPECT_EQ(twin->frameIndex(), base->frameIndex());
  EXPECT_EQ(twin->getSheet().sheetContentWidth, 2 * p.width);
  EXPECT_EQ(twin->getSheet().sheetContentHeight, 2 * p.height);
  for (const auto& [name, index] : base->frameIndex()) {
    // Dereferencing is fine because the name was just taken from this descriptor's own index.
    const auto b = *base->frameRect(name);
    EXPECT_EQ(twin->getFrameIndex(name), index) << name;
    // Position and size both double: a frame at 768, 0 of 2 x 2 becomes one at 1536, 0 of 4 x 4.
    // The twin's gaps and margins are therefore twice the base's as well.
    EXPECT_EQ(*twin->frameRect(name), (atlas::FrameRect{2 * b.x, 2 * b.y, 2 * b.width, 2 * b.height})) << name;
  }
}

TEST_P(AtlasPages, ImageFilesHaveTheContentSize) {
  const PageSpec& p = GetParam();
  const std::string ext = atlas::pageImageExtension(p.format);
  // The extension depends on the format alone: RGB888 has no alpha and goes out as JPEG, while
  // RGBA8888 needs PNG to keep it.
  EXPECT_EQ(ext, std::string(p.format) == "RGB888" ? ".jpg" : ".png");
  for (bool twin : {false, true}) {
    const fs::path image = file(p, twin, ext);
    // The size comes from the image's own header, so a descriptor that agrees with the table can't
    // hide an image of another size.
    auto size = imageSize(image);
    ASSERT_TRUE(size) << image << " is missing or not a " << ext << " file";
    const int k = twin ? 2 : 1;
    EXPECT_EQ(size->first, k * p.width) << image;
    EXPECT_EQ(size->second, k * p.height) << image;
  }
}

TEST_P(AtlasPages, DescriptorMatchesTheCatalogue) {
  const PageSpec& p = GetParam();
  std::string error;
  auto pages = atlas::loadCatalogue(VANTOREL_ATLAS_CATALOGUE, &error);
  ASSERT_TRUE(pages) << error;
  // All three fields are needed, since Main has a page 0 and a page 1 in both formats.
  auto it = std::find_if(pages->begin(), pages->end(), [&](const atlas::CataloguePage& c) {
    return c.family == p.family && c.format == p.format && c.page == p.page;
  });
  // Must stay fatal: the iterator is dereferenced below.
  ASSERT_NE(it, pages->end());
  auto d = load(p, false, &error);
  ASSERT_TRUE(d) << error;
  ASSERT_EQ(d->getSheet().frames.size(), it->frames.size());
  // The catalogue's frame i, counted from 0, has index i + 1 in the descriptor but sits at
  // position i in the frame list. The packer must therefore keep the catalogue's order.
  for (size_t i = 0; i < it->frames.size(); ++i) {
    EXPECT_EQ(d->getFrameIndex(it->frames[i].name), static_cast<int>(i + 1)) << it->frames[i].name;
    EXPECT_EQ(d->getSheet().frames[i], it->frames[i].rect) << it->frames[i].name;
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which family, format and page together give, as in Main_RGB888_0.
std::string pageName(const ::testing::TestParamInfo<PageSpec>& info) {
  return std::string(info.param.family) + "_" + info.param.format + "_" + std::to_string(info.param.page);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, AtlasPages, ::testing::ValuesIn(kPages), pageName);

// The whole catalogue as the written descriptors tell it.
class AtlasCatalogue : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so each one gets freshly loaded descriptors. Only base
  // pages are loaded. A page that fails to load ends the setup at once, and the test body is
  // skipped.
  void SetUp() override {
    ASSERT_FALSE(resourceDir().empty()) << "VANTOREL_RESOURCE_DIR is not set";
    for (const PageSpec& p : kPages) {
      std::string error;
      auto d = load(p, false, &error);
      ASSERT_TRUE(d) << error;
      descriptors.emplace(stemOf(p), *d);
    }
  }
  // Throws when the page isn't in kPages, which fails the test instead of returning an empty
  // descriptor.
  const atlas::Descriptor& page(const char* family, const char* format, int number) const {
    return descriptors.at(atlas::pageStem(family, format, number));
  }
  // Keyed by page stem, so stemOf and pageStem must give the same text for the same page.
  std::map<std::string, atlas::Descriptor> descriptors;
};

TEST_F(AtlasCatalogue, EveryNameIsOnExactlyOnePageOfItsFamilyAndFormat) {
  std::map<std::string, int> pagesHolding;  // family/format/name -> pages
  size_t frames = 0;
  std::set<std::string> names;
  for (const PageSpec& p : kPages) {
    for (const auto& [name, index] : descriptors.at(stemOf(p)).frameIndex()) {
      // The key leaves out the page number, so a name found on two pages of one family and format
      // counts 2 and fails below.
      ++pagesHolding[std::string(p.family) + "/" + p.format + "/" + name];
      names.insert(name);
      ++frames;
    }
  }
  for (const auto& [key, count] : pagesHolding) EXPECT_EQ(count, 1) << key;
  EXPECT_EQ(frames, 183u);
  // One less than the number of frames, because SlotMachine_SuccessLightRays is in both Forge and
  // SlotMachine.
  EXPECT_EQ(names.size(), 182u);
}

TEST_F(AtlasCatalogue, PageCountsPerFamilyAndFormat) {
  std::map<std::string, int> counts;
  // A key that is new to the map starts at 0, so counting needs no setup.
  for (const PageSpec& p : kPages) ++counts[std::string(p.family) + "/" + p.format];
  const std::map<std::string, int> expected = {
      {"Game/RGB888", 2},  {"Game/RGBA8888", 4},       {"Main/RGB888", 2},   {"Main/RGBA8888", 6},
      {"Forge/RGB888", 1}, {"Forge/RGBA8888", 3},      {"Splash/RGB888", 1}, {"SlotMachine/RGBA8888", 2},
      {"Notification/RGBA8888", 1},
  };
  EXPECT_EQ(counts, expected);
  // Page numbers run from 0 without gaps, and nothing lies past them.
  for (const auto& [key, count] : expected) {
    const auto slash = key.find('/');
    const std::string family = key.substr(0, slash), format = key.substr(slash + 1);
    for (int i = 0; i < count; ++i) {
      EXPECT_TRUE(fs::exists(resourceDir() / (atlas::pageStem(family, format, i) + ".json"))) << key << " " << i;
    }
    // The count is also the first number past the end. For Game/RGBA8888, pages 0 to 3 must exist
    // and page 4 must not, which also reveals an old page left in the folder.
    EXPECT_FALSE(fs::exists(resourceDir() / (atlas::pageStem(family, format, count) + ".json"))) << key;
  }
}

// The explosion's seven frames lie on two pages, 1 to 4 on page 3 and 5 to 7 on page 1. Each name
// is looked up on both, so moving a frame to the other page fails twice.
TEST_F(AtlasCatalogue, ExplosionFramesSplitAcrossGamePages) {
  const auto& page3 = page("Game", "RGBA8888", 3);
  const auto& page1 = page("Game", "RGBA8888", 1);
  for (const char* name : {"explosion_anim_1", "explosion_anim_2", "explosion_anim_3", "explosion_anim_4"}) {
    EXPECT_TRUE(page3.getFrameIndex(name)) << name;
    EXPECT_FALSE(page1.getFrameIndex(name)) << name;
  }
  for (const char* name : {"explosion_anim_5", "explosion_anim_6", "explosion_anim_7"}) {
    EXPECT_FALSE(page3.getFrameIndex(name)) << name;
    EXPECT_TRUE(page1.getFrameIndex(name)) << name;
  }
}

TEST_F(AtlasCatalogue, LookupsOfAbsentNamesGiveNothing) {
  // Lookups match the whole name and its case. The first check shows that "arrowL" is really
  // there, so the misses below come from the spelling and not from an empty page.
  const auto& main0 = page("Main", "RGBA8888", 0);
  EXPECT_TRUE(main0.getFrameIndex("arrowL"));
  EXPECT_FALSE(main0.getFrameIndex(""));
  EXPECT_FALSE(main0.getFrameIndex("arrowl"));
  EXPECT_FALSE(main0.getFrameIndex("ARROWL"));
  EXPECT_FALSE(main0.getFrameIndex("Close_X"));  // on page 1
  // A catalogued name under the wrong format.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(page("Game", "RGBA8888", i).getFrameIndex("bk_1_1"));
}

TEST_F(AtlasCatalogue, SharedAndSpecialFrames) {
  // One name in two families, on page 0 of each.
  EXPECT_TRUE(page("Forge", "RGBA8888", 0).getFrameIndex("SlotMachine_SuccessLightRays"));
  // Both families carry the name, so a lookup has to start from the right family's page.
  EXPECT_TRUE(page("SlotMachine", "RGBA8888", 0).getFrameIndex("SlotMachine_SuccessLightRays"));
  // The floor strip and the 2 x 2 "pixel" to its right.
  const auto& strip = page("Main", "RGB888", 1);
  // The strip ends at x 768, where the 2 px wide "pixel" begins, which gives the page width of 770
  // in kPages. RGB888 frames may touch, so there is no gap between them.
  EXPECT_EQ(*strip.frameRect("vantorel_Menu_Floor1"), (atlas::FrameRect{0, 0, 768, 83}));
  EXPECT_EQ(*strip.frameRect("pixel"), (atlas::FrameRect{768, 0, 2, 2}));
  // A single-frame RGB888 page is its frame.
  EXPECT_EQ(*page("Splash", "RGB888", 0).frameRect("vantorel_00_Cover"), (atlas::FrameRect{0, 0, 768, 1024}));
}

}  // namespace
