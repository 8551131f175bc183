// The packer as a whole: the same sources give the same bytes, and every
// catalogued frame has a drawing in the art library.
#include "tools/art/art.h"
#include "tools/packer/catalogue.h"
#include "tools/packer/image_writer.h"
#include "tools/packer/render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

// LeakSanitizer hook: fontconfig (behind the art library's text) keeps
// allocations it never frees by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Reads through the stream buffer in binary mode. A missing file gives an empty string, so callers
// that compare two files check first that they exist or hold something.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder that lives as long as the object. Two random numbers in the name keep test processes
// that run side by side out of each other's files.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("vantorel_atlas_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The overload with an error code doesn't throw when removal fails, which matters in a
    // destructor that may run while a failed test unwinds.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The first run is the build's own, whose output lies in the resource folder; this test makes the
// second into a temporary folder and compares the two. The resources must therefore have been
// built from the same catalogue and packer.
TEST(AtlasPacker, SecondRunGivesByteIdenticalFiles) {
  // An empty variable counts as unset and falls back to the build tree.
  const char* fromEnv = std::getenv("VANTOREL_RESOURCE_DIR");
  const std::string resources =
      fromEnv && *fromEnv ? std::string(fromEnv) : std::string(VANTOREL_BINARY_DIR) + "/resources";
  TempDir out;
  // The paths are quoted for the shell, so spaces in them do no harm. Error output is dropped,
  // which leaves the exit status as the only sign of failure.
  const std::string command = std::string("\"") + VANTOREL_PACKER_EXE + "\" --catalogue \"" +
                              VANTOREL_ATLAS_CATALOGUE + "\" --out \"" + out.path().string() + "\" 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out.path() / "spritesheets")) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), out.path());
    // A .tmp file here would mean that a written file was never moved to its final name.
    EXPECT_EQ(rel.extension() == ".tmp", false) << rel;
    // Must come before the comparison, because a missing file would read as empty.
    ASSERT_TRUE(fs::exists(fs::path(resources) / rel)) << rel;
    EXPECT_TRUE(slurp(entry.path()) == slurp(fs::path(resources) / rel)) << rel << " differs between two runs";
    ++compared;
  }
  std::string error;
  const auto pages = atlas::loadCatalogue(VANTOREL_ATLAS_CATALOGUE, &error);
  ASSERT_TRUE(pages) << error;
  // The loop sees only files that were written, so a page left out would go unnoticed without this
  // count. Each page gives four files: 22 pages make 88.
  EXPECT_EQ(compared, static_cast<int>(pages->size()) * 4);  // image + descriptor, base + twin
}

TEST(AtlasPacker, RefusesABrokenCatalogueAndBadArguments) {
  TempDir dir;
  // The frame lies at 0, 0 on an RGBA8888 page, where a frame must keep 1 px from the left and top
  // edges. The JSON itself is well formed, so it is the layout check that has to refuse it.
  const fs::path catalogue = dir.path() / "catalogue.json";
  std::ofstream(catalogue) << R"({"pages": [{"family": "Main", "format": "RGBA8888", "page": 0,
      "width": 12, "height": 12, "frames": [{"name": "plus", "x": 0, "y": 0, "width": 10, "height": 10}]}]})";
  const std::string exe = std::string("\"") + VANTOREL_PACKER_EXE + "\"";
  const std::string quiet = " >/dev/null 2>&1";
  EXPECT_NE(std::system((exe + " --catalogue \"" + catalogue.string() + "\" --out \"" + dir.path().string() + "\"" +
                         quiet).c_str()), 0);
  // A refused catalogue must leave no output behind, not even the folder, so the check has to come
  // before the first write.
  EXPECT_FALSE(fs::exists(dir.path() / "spritesheets"));
  // An option without its value, an unknown option and a catalogue that doesn't exist must each
  // end with a nonzero status.
  EXPECT_NE(std::system((exe + " --catalogue" + quiet).c_str()), 0);
  EXPECT_NE(std::system((exe + " --out x --bogus" + quiet).c_str()), 0);
  EXPECT_NE(std::system((exe + " --catalogue /nonexistent.json --out \"" + dir.path().string() + "\"" + quiet).c_str()),
            0);
}

TEST(AtlasPacker, JpegAndPngWritersAreDeterministic) {
  TempDir dir;
  // The half-transparent disc on an empty ground gives both writers smooth edges and partial alpha
  // to encode, and the odd sizes avoid a width or height that divides evenly into blocks.
  atlas::Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 37, 21));
  cairo_t* cr = cairo_create(s.get());
  cairo_set_source_rgba(cr, 0.2, 0.5, 0.9, 0.7);
  cairo_arc(cr, 18, 10, 9, 0, 6.283);
  cairo_fill(cr);
  // The context goes before the surface is written; the surface stays alive in its owner, and
  // get() only lends it.
  cairo_destroy(cr);
  std::string error;
  for (const char* ext : {".png", ".jpg"}) {
    const fs::path a = dir.path() / (std::string("a") + ext), b = dir.path() / (std::string("b") + ext);
    const bool jpeg = std::string(ext) == ".jpg";
    ASSERT_TRUE(jpeg ? atlas::writeJpeg(s.get(), a, &error) : atlas::writePng(s.get(), a, &error)) << error;
    ASSERT_TRUE(jpeg ? atlas::writeJpeg(s.get(), b, &error) : atlas::writePng(s.get(), b, &error)) << error;
    // Two empty files would also be equal, so the comparison below needs this first.
    EXPECT_FALSE(slurp(a).empty());
    EXPECT_TRUE(slurp(a) == slurp(b)) << ext;
    EXPECT_FALSE(fs::exists(a.string() + ".tmp"));
  }
  // The parent folder doesn't exist, and the writer must report that and not create it.
  EXPECT_FALSE(atlas::writePng(s.get(), dir.path() / "missing" / "x.png", &error));
  EXPECT_FALSE(error.empty());
}

// The art library must draw every frame the catalogue lists; until it does,
// the packer fills the gap with a magenta placeholder.
TEST(AtlasPacker, EveryCataloguedFrameHasADrawing) {
  std::string error;
  auto pages = atlas::loadCatalogue(VANTOREL_ATLAS_CATALOGUE, &error);
  ASSERT_TRUE(pages) << error;
  // Names are gathered instead of failing at the first gap, so one run lists all the frames that
  // lack a drawing.
  std::string missing;
  for (const auto& page : *pages) {
    for (const auto& frame : page.frames) {
      atlas::Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.rect.width, frame.rect.height));
      cairo_t* cr = cairo_create(s.get());
      if (!art::drawFrame(page.family, frame.name, cr, frame.rect.width, frame.rect.height)) {
        missing += " " + page.family + "/" + frame.name;
      }
      // A drawing can return true and still leave its context in an error state, for example after
      // an unbalanced restore, so the status is checked apart from the result.
      EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << page.family << "/" << frame.name;
      cairo_destroy(cr);
    }
  }
  EXPECT_EQ(missing, "") << "frames without a drawing";
}

}  // namespace
