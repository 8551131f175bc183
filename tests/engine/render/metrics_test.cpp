// Canvas scaling, window size, picture variants and text measuring.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/display_metrics.h"
#include "engine/render/text.h"

namespace engine {
namespace {

struct ZoomCase {
  int w, h;
  float scale, offsetX, offsetY;
};

class ZoomEvenTable : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomEvenTable, CoversTheWindowCentred) {
  const ZoomCase c = GetParam();
  const DisplayMetrics m = DisplayMetrics::zoomEven(c.w, c.h);
  EXPECT_NEAR(m.contentScale, c.scale, 1e-4);
  EXPECT_NEAR(m.offsetX, c.offsetX, 1e-2);
  EXPECT_NEAR(m.offsetY, c.offsetY, 1e-2);
  // The canvas covers the whole device.
  const RectF v = m.visibleCanvas();
  EXPECT_GE(v.x, -1e-3);
  EXPECT_LE(v.x + v.w, kCanvasWidth + 1e-3);
  EXPECT_GE(v.y, -1e-3);
  EXPECT_LE(v.y + v.h, kCanvasHeight + 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ZoomEvenTable,
    ::testing::Values(ZoomCase{768, 1382, 1, 0, 0},
                      // 1080 x 1920: width decides, the canvas's top and bottom are cut
                      ZoomCase{1080, 1920, 1080.0f / 768, 0, (1920 - 1382 * 1080.0f / 768) / 2},
                      // 3:4 tablet: width decides, a lot cut at top and bottom
                      ZoomCase{1536, 2048, 2, 0, (2048 - 2764) / 2.0f},
                      // taller than the canvas: height decides, the sides are cut
                      ZoomCase{1080, 2340, 2340.0f / 1382, (1080 - 768 * 2340.0f / 1382) / 2, 0}));

TEST(DisplayMetricsTest, VisibleBandMatchesTheDeviceAspect) {
  // 1080 x 1920: the band runs 691 -/+ 384 * 1920/1080.
  const RectF v = DisplayMetrics::zoomEven(1080, 1920).visibleCanvas();
  EXPECT_NEAR(v.y, 691 - 384 * 1920.0 / 1080, 1e-2);
  EXPECT_NEAR(v.y + v.h, 691 + 384 * 1920.0 / 1080, 1e-2);
  EXPECT_NEAR(v.w, 768, 1e-3);
}

struct SuffixCase {
  int w, h;
  const char* suffix;
};
class SuffixTable : public ::testing::TestWithParam<SuffixCase> {};
TEST_P(SuffixTable, HighResFromOneAndAHalf) {
  EXPECT_EQ(DisplayMetrics::zoomEven(GetParam().w, GetParam().h).imageSuffix(), GetParam().suffix);
}
INSTANTIATE_TEST_SUITE_P(Scales, SuffixTable,
                         ::testing::Values(SuffixCase{768, 1382, ""}, SuffixCase{1151, 2071, ""},
                                           SuffixCase{1152, 2073, "@4x"}, SuffixCase{1536, 2764, "@4x"}));

TEST(DisplayMetricsTest, DefaultWindowIsPortraitAndShowsTheCanvas) {
  for (auto [dw, dh] : {std::pair{1920, 1080}, std::pair{1280, 800}, std::pair{3840, 2160}, std::pair{600, 2000}}) {
    int w = 0, h = 0;
    defaultWindowSize(dw, dh, &w, &h);
    EXPECT_LT(w, h);
    EXPECT_LE(h, dh);
    EXPECT_LE(w, dw);
    EXPECT_LE(static_cast<double>(h) / w, kCanvasHeight / kCanvasWidth + 1e-9) << dw << "x" << dh;
  }
}

TEST(DisplayMetricsTest, PicksTheHighResFileOnlyWhenItExists) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vantorel_variant_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string plain = (dir / "Main_RGB888_1_.jpg").string();
  std::ofstream(plain) << "x";
  EXPECT_EQ(pickImageVariant(plain, "@4x"), plain);
  std::ofstream((dir / "Main_RGB888_1_@4x.jpg").string()) << "x";
  EXPECT_EQ(pickImageVariant(plain, "@4x"), (dir / "Main_RGB888_1_@4x.jpg").string());
  EXPECT_EQ(pickImageVariant(plain, ""), plain);
  fs::remove_all(dir);
}

TEST(TextTest, MeasuresHeadlessAndWraps) {
  ASSERT_FALSE(findFontFile("Roboto-Black").empty());
  ASSERT_FALSE(findFontFile("Roboto-BoldItalic").empty());
  const TextLayout one = layoutText({"Roboto-Black", 30}, "Hello world");
  ASSERT_EQ(one.lines.size(), 1u);
  EXPECT_GT(one.width, 100);
  EXPECT_LT(one.width, 250);
  EXPECT_GT(one.height, 30);
  EXPECT_FLOAT_EQ(one.boxWidth, one.width);
  // Twice the size, about twice as wide.
  const TextLayout big = layoutText({"Roboto-Black", 60}, "Hello world");
  EXPECT_NEAR(big.width / one.width, 2, 0.1);

  TextStyle wrapped{"Roboto-BoldItalic", 30, TextAlign::Left, 120};
  const TextLayout w = layoutText(wrapped, "Hello world again\nand more");
  EXPECT_GE(w.lines.size(), 4u);
  EXPECT_FLOAT_EQ(w.boxWidth, 120);
  for (float lw : w.lineWidths) EXPECT_LE(lw, 120.5f);
  EXPECT_NEAR(w.height, w.lineHeight * w.lines.size(), 1e-3);
  // A word longer than the wrap width stands alone rather than vanishing.
  const TextLayout longWord = layoutText({"Roboto-Black", 30, TextAlign::Left, 20}, "Unbreakable");
  ASSERT_EQ(longWord.lines.size(), 1u);
  EXPECT_EQ(longWord.lines[0], "Unbreakable");
  EXPECT_TRUE(layoutText({"Roboto-Black", 30}, "").lines.size() == 1u);
}

}  // namespace
}  // namespace engine
