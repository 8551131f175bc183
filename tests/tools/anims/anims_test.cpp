// The skeleton tool: all twelve files and their part images, every region
// with a picture of its size, the robots' slot "FULL" showing the whole
// figure, and byte-identical output from run to run.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/skeleton/skeleton_data.h"
#include "support/temp_dir.h"
#include "tools/anims/rigs.h"
#include "tools/anims/writer.h"

namespace {

namespace fs = std::filesystem;

// Cairo keeps static data such as font caches for the life of the process, which a leak checker
// would report. The reset belongs in a global TearDown because Cairo asks for it only once its
// objects are gone, so a test must destroy its surfaces before it ends.
class CairoRelease : public testing::Environment {
 public:
  void TearDown() override { cairo_debug_reset_static_data(); }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. The variable
// exists for its initializer, which registers the environment before main starts the tests.
const testing::Environment* const kCairoRelease = testing::AddGlobalTestEnvironment(new CairoRelease);

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string, not as an error.
std::string bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Relative path -> contents of everything under `root`.
std::map<std::string, std::string> tree(const fs::path& root) {
  // Keys are relative to the root, so trees written under two different temporary folders can be
  // compared name by name.
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) out[fs::relative(entry.path(), root).string()] = bytes(entry.path());
  }
  return out;
}

TEST(SkeletonTool, WritesTwelveFilesWithAPictureForEveryRegionTheSameEveryRun) {
  shelltest::TempDir first, second;
  std::vector<fs::path> written;
  std::string error;
  ASSERT_TRUE(anims::writeAll(anims::allRigs(), first.path(), &written, &error)) << error;
  std::vector<fs::path> again;
  ASSERT_TRUE(anims::writeAll(anims::allRigs(), second.path(), &again, &error)) << error;
  const auto a = tree(first.path()), b = tree(second.path());
  // The tool's own list must be as long as what lies on disk, so a leftover file or an unlisted
  // one shows up here.
  EXPECT_EQ(a.size(), written.size());
  ASSERT_EQ(a.size(), b.size());
  // With the sizes already equal, finding each name of the first tree in the second proves that
  // both hold the same names.
  for (const auto& [name, content] : a) EXPECT_TRUE(b.count(name) && b.at(name) == content) << name;

  std::set<std::string> skeletons;
  for (const auto& [name, content] : a) {
    if (fs::path(name).extension() == ".json") skeletons.insert(name);
  }
  // Two doktor files plus two for each of five robots make the twelve: 2 + 5 * 2.
  std::set<std::string> expected{"scenes/anims/doktor/laugh.json", "scenes/anims/doktor/talk.json"};
  for (int n = 1; n <= 5; ++n) {
    expected.insert("scenes/anims/robot" + std::to_string(n) + "/run.json");
    expected.insert("scenes/anims/robot" + std::to_string(n) + "/drowning.json");
  }
  EXPECT_EQ(skeletons, expected);

  for (const std::string& name : skeletons) {
    SCOPED_TRACE(name);
    const auto read = engine::skeleton::SkeletonReader().readText(a.at(name), name);
    ASSERT_TRUE(read) << read.error;
    ASSERT_NE(read.data->findAnimation("animation"), nullptr);
    const bool robot = name.find("robot") != std::string::npos;
    const int full = read.data->findSlot("FULL");
    // The slot must be there for a robot and absent for a doktor; a found slot has an index of 0
    // or more.
    EXPECT_EQ(full >= 0, robot);
    if (robot) {
      ASSERT_GE(read.data->slots[full].attachment, 0);
      EXPECT_EQ(read.data->slots[full].regions[0].name, anims::kFullFigure);
    }
    // Pictures lie beside the skeleton: scenes/anims/robot1/run.json looks in
    // scenes/anims/robot1/images, the same folder that drowning.json uses.
    const fs::path folder = fs::path(first.path()) / fs::path(name).parent_path() / "images";
    for (const auto& slot : read.data->slots) {
      for (const auto& region : slot.regions) {
        const fs::path png = folder / (region.name + ".png");
        cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
        // Cairo hands back an error surface instead of null when the file is missing or
        // unreadable, so the status has to be checked before the sizes mean anything.
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << png;
        EXPECT_EQ(cairo_image_surface_get_width(picture), region.width) << png;
        EXPECT_EQ(cairo_image_surface_get_height(picture), region.height) << png;
        cairo_surface_destroy(picture);
      }
    }
  }
}

TEST(SkeletonTool, ARigNamingAPieceTheArtLacksFailsWithItsName) {
  auto rigs = anims::allRigs();
  // Only the first rig stays, so the piece named in the error must come from robot1.
  rigs.resize(1);
  rigs[0].skeletons[0].slots[1].regions = {"tail"};
  shelltest::TempDir out;
  std::vector<fs::path> written;
  std::string error;
  EXPECT_FALSE(anims::writeAll(rigs, out.path(), &written, &error));
  EXPECT_NE(error.find("robot1/tail"), std::string::npos) << error;
}

}  // namespace
