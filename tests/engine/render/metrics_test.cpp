// Canvas scaling, window size, picture variants and text measuring.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/render/display_metrics.h"
#include "engine/render/text.h"
#include "support/canvas.h"

namespace engine {
namespace {

struct ZoomCase {
  int w, h;
  float scale, offsetX, offsetY;
};

class ZoomEvenTable : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomEvenTable, CoversTheWindowCentred) {
  const ZoomCase c = GetParam();
  const DisplayMetrics m = DisplayMetrics::fit(testsupport::canvas(), c.w, c.h);
  EXPECT_NEAR(m.contentScale, c.scale, 1e-4);
  EXPECT_NEAR(m.offsetX, c.offsetX, 1e-2);
  EXPECT_NEAR(m.offsetY, c.offsetY, 1e-2);
  // The canvas covers the whole device.
  const RectF v = m.visibleCanvas();
  EXPECT_GE(v.x, -1e-3);
  EXPECT_LE(v.x + v.w, testsupport::canvas().width + 1e-3);
  EXPECT_GE(v.y, -1e-3);
  EXPECT_LE(v.y + v.h, testsupport::canvas().height + 1e-3);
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
  const RectF v = DisplayMetrics::fit(testsupport::canvas(), 1080, 1920).visibleCanvas();
  EXPECT_NEAR(v.y, 691 - 384 * 1920.0 / 1080, 1e-2);
  EXPECT_NEAR(v.y + v.h, 691 + 384 * 1920.0 / 1080, 1e-2);
  EXPECT_NEAR(v.w, 768, 1e-3);
}

// A window keeps the band of its first size, whole, whatever its shape:
// one factor, centred, bars on two sides where the shapes differ.
struct FitCase {
  const char* name;
  int layoutW, layoutH;  // the window's first size
  int w, h;              // its size now
  float bandTop, bandHeight;
  bool barsLeftRight;    // else top and bottom (or none)
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FittedWindow : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedWindow, ShowsTheWholeBandCentredWithBars) {
  const FitCase& c = GetParam();
  const DisplayMetrics m = DisplayMetrics::fitted(testsupport::canvas(), c.w, c.h, c.layoutW, c.layoutH);
  EXPECT_NEAR(m.band.x, 0, 1e-3);
  EXPECT_NEAR(m.band.w, 768, 1e-3);
  EXPECT_NEAR(m.band.y, c.bandTop, 1e-2);
  EXPECT_NEAR(m.band.h, c.bandHeight, 1e-2);
  EXPECT_EQ(m.layoutWidth, c.layoutW);
  EXPECT_EQ(m.layoutHeight, c.layoutH);
  const RectF d = m.bandInDevice();
  // Whole band inside the window, touching two opposite edges...
  EXPECT_GE(d.x, -1e-2);
  EXPECT_GE(d.y, -1e-2);
  EXPECT_LE(d.x + d.w, c.w + 1e-2);
  EXPECT_LE(d.y + d.h, c.h + 1e-2);
  const bool fillsWidth = std::fabs(d.w - c.w) < 0.01f;
  const bool fillsHeight = std::fabs(d.h - c.h) < 0.01f;
  EXPECT_TRUE(fillsWidth || fillsHeight);
  // ...centred, the bars equal on both sides.
  EXPECT_NEAR(d.x, c.w - (d.x + d.w), 1e-2);
  EXPECT_NEAR(d.y, c.h - (d.y + d.h), 1e-2);
  EXPECT_EQ(c.barsLeftRight, !fillsWidth);
  // The band's corners map to the device rectangle and back.
  const Vec2 back = m.deviceToCanvas({d.x + d.w, d.y + d.h});
  EXPECT_NEAR(back.x, 768, 1e-2);
  EXPECT_NEAR(back.y, c.bandTop + c.bandHeight, 1e-2);
  // The layout's band is what zoomEven shows at the first size whenever
  // the whole canvas width fits there.
  if (c.layoutH * 768 <= c.layoutW * 1382) {
    const RectF z = DisplayMetrics::fit(testsupport::canvas(), c.layoutW, c.layoutH).visibleCanvas();
    EXPECT_NEAR(z.y, m.band.y, 1e-2);
    EXPECT_NEAR(z.h, m.band.h, 1e-2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FittedWindow,
    ::testing::Values(
        // The window opened at 540 x 972: band 768 x 1382.4 from y -0.2.
        FitCase{"Unchanged", 540, 972, 540, 972, 691 - 691.2f, 1382.4f, false},
        FitCase{"Square", 540, 972, 700, 700, 691 - 691.2f, 1382.4f, true},
        FitCase{"TallAndThin", 540, 972, 400, 1300, 691 - 691.2f, 1382.4f, false},
        FitCase{"Wide", 540, 972, 1600, 600, 691 - 691.2f, 1382.4f, true},
        // A 3:4 first window: band 768 x 1024 from y 179.
        FitCase{"TabletShapeMadeTall", 768, 1024, 700, 1400, 179, 1024, false},
        // Taller than the canvas: the band runs past it, still shown whole.
        FitCase{"TallerThanTheCanvas", 1080, 2340, 1080, 2340, 691 - 1664.0f / 2, 1664, false},
        FitCase{"TallerThanTheCanvasMadeSquare", 1080, 2340, 900, 900, 691 - 1664.0f / 2, 1664, true}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

struct SuffixCase {
  int w, h;
  const char* suffix;
};
class SuffixTable : public ::testing::TestWithParam<SuffixCase> {};
TEST_P(SuffixTable, HighResFromOneAndAHalf) {
  const DisplayMetrics m = DisplayMetrics::fit(testsupport::canvas(), GetParam().w, GetParam().h);
  EXPECT_EQ(testsupport::canvas().imageSuffix(m.contentScale), GetParam().suffix);
}
INSTANTIATE_TEST_SUITE_P(Scales, SuffixTable,
                         ::testing::Values(SuffixCase{768, 1382, ""}, SuffixCase{1151, 2071, ""},
                                           SuffixCase{1152, 2073, "@4x"}, SuffixCase{1536, 2764, "@4x"}));

TEST(DisplayMetricsTest, DefaultWindowIsPortraitAndShowsTheCanvas) {
  for (auto [dw, dh] : {std::pair{1920, 1080}, std::pair{1280, 800}, std::pair{3840, 2160}, std::pair{600, 2000}}) {
    int w = 0, h = 0;
    defaultWindowSize(testsupport::canvas(), dw, dh, &w, &h);
    EXPECT_LT(w, h);
    EXPECT_LE(h, dh);
    EXPECT_LE(w, dw);
    EXPECT_LE(static_cast<double>(h) / w, testsupport::canvas().height / testsupport::canvas().width + 1e-9) << dw << "x" << dh;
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
