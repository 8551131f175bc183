// Where the text faces come from: the faces the game names are found among
// the system's fonts by their names through fontconfig, wherever the
// desktop keeps them, and a name no face has falls back to a common face.
// And text pictures: whole at every scale.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>  // Required for: pointing fontconfig at a folder of the test's own

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(FontLookup, TheFacesTheGameNamesAreFoundByTheirNames) {
  for (const char* name : {"Roboto-Black", "Roboto-BoldItalic", "Roboto-Regular"}) {
    const std::string file = findFontFile(name);
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_EQ(fs::path(file).stem(), name);
  }
  // Not a face of any installed font: one of the stand-ins.
  const std::string standIn = fs::path(findFontFile("Vantorel-NoSuchFace")).stem();
  EXPECT_TRUE(standIn == "Roboto-Regular" || standIn == "Roboto-Black" || standIn == "DejaVuSans") << standIn;
}

// A face only fontconfig knows of (a folder of its configuration, under a
// file name that is not the face's): the lookup asks fontconfig, it does
// not walk folders of its own.
TEST(FontLookup, AFaceIsFoundWhereverFontconfigKnowsIt) {
  const fs::path system = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf";
  ASSERT_TRUE(fs::exists(system)) << "fonts-roboto-unhinted";
  shelltest::TempDir dir;
  fs::create_directories(fs::path(dir.path()) / "faces");
  fs::copy_file(system, fs::path(dir.path()) / "faces" / "face-17.ttf");
  std::ofstream(dir.file("fonts.conf")) << "<?xml version=\"1.0\"?><fontconfig><dir>" << dir.path()
                                       << "/faces</dir><cachedir>" << dir.path() << "/cache</cachedir></fontconfig>";
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  ::setenv("FONTCONFIG_FILE", dir.file("fonts.conf").c_str(), 1);
  ASSERT_TRUE(FcInitReinitialize());
  const std::string found = findFontFile("Roboto-Thin");
  if (before) {
    ::setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  } else {
    ::unsetenv("FONTCONFIG_FILE");
  }
  FcInitReinitialize();
  EXPECT_EQ(found, (fs::path(dir.path()) / "faces" / "face-17.ttf").string());
}

// At a small scale a face's hinted glyphs run wider than the layout that
// was measured at the text's own size: the picture grows so that no glyph
// is cut (it holds as much ink as the same line in a box far wider than it
// needs), and the layout box keeps its place inside it by the alignment.
TEST(TextPicture, GlyphsAreNeverCutAtAnyScale) {
  const std::string words = "Your progress cannot be saved";
  const auto ink = [](const Texture& t) {
    double sum = 0;
    for (int y = 0; y < t.height(); ++y) {
      for (int x = 0; x < t.width(); ++x) sum += t.pixel(x, y).a;
    }
    return sum;
  };
  for (const TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
    for (const float scale : {0.25f, 0.5f, 0.625f, 0.75f, 1.0f, 1.5f}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " align " << static_cast<int>(align));
      const TextStyle style{"Roboto-Black", 30, align};
      const TextLayout layout = layoutText(style, words);
      const RasterText raster = renderText(style, words, scale);
      const RasterText roomy = renderText(TextStyle{"Roboto-Black", 30, align, 4 * layout.width}, words, scale);
      ASSERT_NE(raster.texture, nullptr);
      ASSERT_NE(roomy.texture, nullptr);
      EXPECT_NEAR(ink(*raster.texture), ink(*roomy.texture), 0.5) << "every glyph whole";
      EXPECT_LE(raster.box.x, 0);
      EXPECT_GE(raster.box.x + raster.box.w, layout.boxWidth - 1 / scale) << "the box lies inside the picture";
      if (align == TextAlign::Left) {
        EXPECT_EQ(raster.box.x, 0);
      }
    }
  }
}

}  // namespace
}  // namespace engine
