// Checks the art library against the atlas catalogue: every catalogued frame
// draws at its base and double size, paints something, covers every pixel
// when it goes on an opaque page, and draws the same pixels every time; and
// the desktop icon likewise.
#include <cairo.h>
#include <fontconfig/fontconfig.h>  // Required for: FcFini
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "tools/art/art.h"
#include "tools/art/frames.h"

namespace {

// Cairo and fontconfig keep font caches for the life of the process; giving
// them back at the end keeps the leak checker's report about our own code.
class FontCacheRelease : public testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};
const testing::Environment* const kFontCacheRelease = testing::AddGlobalTestEnvironment(new FontCacheRelease);

struct Catalogued {
  std::string family;
  std::string format;
  std::string name;
  int width;
  int height;
};

std::vector<Catalogued> readCatalogue() {
  std::ifstream in(std::string(VANTOREL_TEST_SOURCE_DIR) + "/../assets/atlas/catalogue.json");
  EXPECT_TRUE(in.good()) << "assets/atlas/catalogue.json is missing";
  std::vector<Catalogued> out;
  if (!in.good()) return out;
  engine::Json doc = engine::Json::parse(in);
  for (const auto& page : doc.at("pages")) {
    for (const auto& f : page.at("frames")) {
      out.push_back({page.at("family").get<std::string>(), page.at("format").get<std::string>(),
                     f.at("name").get<std::string>(), f.at("width").get<int>(), f.at("height").get<int>()});
    }
  }
  return out;
}

// A drawn frame as raw premultiplied ARGB pixels.
struct Picture {
  bool drawn = false;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  size_t countAlpha(uint32_t minAlpha) const {
    size_t n = 0;
    for (uint32_t p : pixels) n += (p >> 24) >= minAlpha;
    return n;
  }
};

// `paint` draws into a cleared w x h surface and says whether it drew.
template <typename Paint>
Picture render(int w, int h, Paint paint) {
  Picture pic;
  pic.width = w;
  pic.height = h;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  pic.drawn = paint(cr);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  pic.pixels.reserve(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    pic.pixels.insert(pic.pixels.end(), row, row + w);
  }
  cairo_surface_destroy(s);
  return pic;
}

Picture draw(const std::string& family, const std::string& name, int w, int h) {
  SCOPED_TRACE(family + "/" + name);
  return render(w, h, [&](cairo_t* cr) { return art::drawFrame(family, name, cr, w, h); });
}

TEST(ArtCatalogue, HoldsTheWholeAtlas) {
  auto frames = readCatalogue();
  EXPECT_EQ(frames.size(), 183u);
  std::set<std::pair<std::string, std::string>> catalogued, known;
  for (const auto& f : frames) catalogued.insert({f.family, f.name});
  for (const auto& f : art::frameList()) known.insert({f.family, f.name});
  EXPECT_EQ(catalogued, known) << "the art and the catalogue list different frames";
}

TEST(ArtCatalogue, EveryFrameDrawsAtBaseAndDoubleSize) {
  for (const auto& f : readCatalogue()) {
    for (int scale : {1, 2}) {
      int w = f.width * scale, h = f.height * scale;
      Picture pic = draw(f.family, f.name, w, h);
      ASSERT_TRUE(pic.drawn) << f.family << "/" << f.name;
      size_t total = size_t(w) * h;
      if (f.format == "RGB888") {
        EXPECT_EQ(pic.countAlpha(255), total) << f.name << " leaves pixels open on an opaque page";
      } else {
        EXPECT_GT(pic.countAlpha(16), 0u) << f.name << " paints nothing at " << w << "x" << h;
      }
    }
  }
}

TEST(ArtCatalogue, DrawingIsRepeatable) {
  for (const auto& f : readCatalogue()) {
    Picture a = draw(f.family, f.name, f.width, f.height);
    Picture b = draw(f.family, f.name, f.width, f.height);
    EXPECT_EQ(a.pixels, b.pixels) << f.family << "/" << f.name << " is not deterministic";
  }
}

TEST(ArtCatalogue, TheTwoLightRaysDiffer) {
  Picture forge = draw("Forge", "SlotMachine_SuccessLightRays", 120, 125);
  Picture slot = draw("SlotMachine", "SlotMachine_SuccessLightRays", 120, 125);
  ASSERT_TRUE(forge.drawn);
  ASSERT_TRUE(slot.drawn);
  EXPECT_NE(forge.pixels, slot.pixels);
}

// The settings panel's switch faces, seen about 50 pixels wide: on and off
// told apart by the screen (lit or dark), music and sound by the picture.
TEST(ArtCatalogue, TheSoundSwitchFacesAreToldApartAtAGlance) {
  constexpr int W = 70, H = 90;
  // Brightness of a pixel of the face's screen (x 10..60, y 10..66).
  const auto luminance = [](uint32_t p) {
    return (0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff)) / 255;
  };
  const auto screen = [&](const Picture& pic) {
    std::vector<double> out;
    for (int y = 10; y < 66; ++y) {
      for (int x = 10; x < 60; ++x) out.push_back(luminance(pic.pixels[size_t(y) * W + x]));
    }
    return out;
  };
  const auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double l : v) sum += l;
    return sum / static_cast<double>(v.size());
  };
  // Share of the screen's pixels whose brightness differs by a quarter.
  const auto differ = [](const std::vector<double>& a, const std::vector<double>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += std::abs(a[i] - b[i]) > 0.25;
    return static_cast<double>(n) / static_cast<double>(a.size());
  };
  const std::vector<double> musicOn = screen(draw("Main", "nf_Music_ON", W, H));
  const std::vector<double> musicOff = screen(draw("Main", "nf_Music_OFF", W, H));
  const std::vector<double> soundOn = screen(draw("Main", "nf_Sounds_ON", W, H));
  const std::vector<double> soundOff = screen(draw("Main", "nf_Sounds_OFF", W, H));
  for (const auto* on : {&musicOn, &soundOn}) EXPECT_GT(mean(*on), 0.45) << "an on face's screen is lit";
  for (const auto* off : {&musicOff, &soundOff}) EXPECT_LT(mean(*off), 0.25) << "an off face's screen is dark";
  EXPECT_GT(differ(musicOn, soundOn), 0.1) << "the note and the speaker, lit";
  EXPECT_GT(differ(musicOff, soundOff), 0.05) << "the note and the speaker, dark";
}

TEST(ArtCatalogue, RejectsWhatItDoesNotKnow) {
  struct Case {
    const char* family;
    const char* name;
    int w, h;
  };
  const Case cases[] = {
      {"Main", "no_such_frame", 10, 10},
      {"Main", "", 10, 10},
      {"Main", "button_start", 10, 10},     // case matters
      {"Game", "Button_START", 10, 10},     // right name, wrong family
      {"Other", "pixel", 10, 10},
      {"Main", "pixel", 0, 10},              // nothing to draw into
      {"Main", "pixel", 10, -1},
  };
  for (const Case& c : cases) {
    int w = c.w > 0 ? c.w : 1, h = c.h > 0 ? c.h : 1;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    EXPECT_FALSE(art::drawFrame(c.family, c.name, cr, c.w, c.h)) << c.family << "/" << c.name;
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    bool blank = true;
    for (int i = 0; i < cairo_image_surface_get_stride(s) * h; ++i) blank = blank && data[i] == 0;
    EXPECT_TRUE(blank) << c.family << "/" << c.name << " drew something";
    cairo_surface_destroy(s);
  }
}

// The desktop icon at the sizes the build draws: a tile with see-through
// rounded corners, solid inside, within its box, the same every time.
TEST(AppIcon, FillsItsSquareWithRoundedCornersTheSameEveryTime) {
  for (int size : {32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    // Drawn into a surface twice its size: nothing may fall outside its box.
    auto paint = [size](cairo_t* cr) {
      art::drawAppIcon(cr, size);
      return true;
    };
    const Picture p = render(2 * size, 2 * size, paint);
    auto alpha = [&](int x, int y) { return p.pixels[size_t(y) * p.width + x] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0u) << "corner";
    EXPECT_EQ(alpha(size - 1, 0), 0u) << "corner";
    EXPECT_EQ(alpha(0, size - 1), 0u) << "corner";
    EXPECT_EQ(alpha(size - 1, size - 1), 0u) << "corner";
    EXPECT_EQ(alpha(size / 2, size / 2), 255u) << "centre";
    EXPECT_EQ(alpha(size / 2, size / 8), 255u) << "top edge, inside";
    size_t outside = 0, solid = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (x >= size || y >= size) outside += alpha(x, y) != 0;
        else solid += alpha(x, y) == 255;
      }
    }
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(solid, size_t(size) * size * 8 / 10);
    EXPECT_EQ(render(2 * size, 2 * size, paint).pixels, p.pixels);
  }
}

TEST(ArtCatalogue, PixelIsSolidWhite) {
  Picture p = draw("Main", "pixel", 2, 2);
  ASSERT_TRUE(p.drawn);
  for (uint32_t px : p.pixels) EXPECT_EQ(px, 0xffffffffu);
}

}  // namespace
