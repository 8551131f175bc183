// Where the text faces come from: the faces the game names are found among
// the system's fonts by their names through fontconfig, wherever the
// desktop keeps them, and a name no face has falls back to a common face.
// And text rasterised at the scale it is seen at: the box is measured at
// the text's own size, the glyphs are drawn at the pixel size the scale
// gives, and hinting there may make a line a few pixels wider than its
// box. The whole line still lands in the texture, its last letter too.
#include <gtest/gtest.h>

#include <SDL_ttf.h>  // Required for: the reference renderings of a line
#include <fontconfig/fontconfig.h>  // Required for: pointing fontconfig at a folder of the test's own

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

double inkOf(const engine::Texture& t) {
  double sum = 0;
  for (int y = 0; y < t.pixelHeight(); ++y) {
    for (int x = 0; x < t.pixelWidth(); ++x) sum += t.pixel(x, y).a;
  }
  return sum;
}

double inkOf(SDL_Surface* s) {
  double sum = 0;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) sum += row[x * 4 + 3] / 255.0;
  }
  SDL_FreeSurface(rgba);
  return sum;
}

TEST(RenderedText, TheWholeLineLandsInItsTextureAtEveryScale) {
  struct Case {
    const char* font;
    float size;
    const char* text;
  };
  const Case cases[] = {
      {"Roboto-BoldItalic", 30, "Earned 10 stars"},
      {"Roboto-BoldItalic", 30, "Reach level 100"},
      {"Roboto-BoldItalic", 40, "Fresh from the Factory"},
      {"Roboto-BoldItalic", 25, "x100"},
      {"Roboto-Black", 20, "Your time"},
  };
  int wouldBeCut = 0;
  for (const Case& c : cases) {
    const std::string path = engine::findFontFile(c.font);
    ASSERT_FALSE(path.empty()) << c.font;
    // Scales in the renderer's steps of 1/8, as small and large windows give.
    for (int eighths = 4; eighths <= 16; ++eighths) {
      const float scale = static_cast<float>(eighths) / 8;
      SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(scale));
      const std::shared_ptr<engine::Texture> t =
          engine::renderText(TextStyle{c.font, c.size, TextAlign::Left}, c.text, scale);
      ASSERT_TRUE(t);
      ASSERT_TRUE(t->surface());
      ASSERT_TRUE(TTF_WasInit()) << "the engine keeps the font library open";
      // The line as the font draws it at the largest pixel size that fits
      // the texture: the texture holds every bit of its ink.
      int px = static_cast<int>(std::lround(c.size * scale));
      SDL_Surface* line = nullptr;
      for (int tries = 0; tries <= 3; ++tries, --px) {
        TTF_Font* font = TTF_OpenFont(path.c_str(), px);
        ASSERT_TRUE(font);
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, c.text, SDL_Color{255, 255, 255, 255});
        TTF_CloseFont(font);
        ASSERT_TRUE(drawn);
        if (drawn->w <= t->pixelWidth()) {
          line = drawn;
          break;
        }
        ++wouldBeCut;
        SDL_FreeSurface(drawn);
      }
      ASSERT_TRUE(line) << "no size within 3 pixels fits";
      EXPECT_NEAR(inkOf(*t), inkOf(line), 0.5) << "ink missing from the texture";
      SDL_FreeSurface(line);
    }
  }
  EXPECT_GT(wouldBeCut, 0) << "the table holds lines that come out wider than their box";
}

}  // namespace
}  // namespace engine
