// Canvas-to-device mapping by the scale mode, and picture variant choice.
#include "engine/render/display_metrics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine {
namespace {

// Settings start at 0, so both sizes are raised to at least 1 to keep the divisions below from
// dividing by zero.
float canvasWidthOf(const ContentSettings& content) { return std::max(1.0f, content.width); }
float canvasHeightOf(const ContentSettings& content) { return std::max(1.0f, content.height); }

}  // namespace

std::string ContentSettings::imageSuffix(float contentScale) const {
  const ImageVariant* chosen = nullptr;
  for (const ImageVariant& variant : imageVariants) {
    // The strict comparison makes the first listed variant win when two share a minimum. With
    // minimums 1.5 and 2, a scale of 2.5 picks the second and 1.7 the first.
    if (contentScale >= variant.minScale && (!chosen || variant.minScale > chosen->minScale)) chosen = &variant;
  }
  return chosen ? chosen->suffix : std::string();
}

DisplayMetrics DisplayMetrics::fit(const ContentSettings& content, int pixelWidth, int pixelHeight) {
  DisplayMetrics m;
  m.canvasWidth = canvasWidthOf(content);
  m.canvasHeight = canvasHeightOf(content);
  m.pixelWidth = std::max(1, pixelWidth);
  m.pixelHeight = std::max(1, pixelHeight);
  switch (content.scale) {
    case ScaleMode::ZoomEven:
      // The larger ratio covers the device. A 320 x 480 canvas on 640 x 1200 pixels gives 2 and
      // 2.5; at 2.5 the canvas is 800 wide, so offsetX is -80.
      m.contentScale = std::max(m.pixelWidth / m.canvasWidth, m.pixelHeight / m.canvasHeight);
      break;
  }
  m.offsetX = (m.pixelWidth - m.canvasWidth * m.contentScale) / 2;
  m.offsetY = (m.pixelHeight - m.canvasHeight * m.contentScale) / 2;
  m.layoutWidth = m.pixelWidth;
  m.layoutHeight = m.pixelHeight;
  // Must follow the scale and offsets, which deviceToCanvas() reads. In the example the band is x
  // 32, y 0, 256 x 480.
  const Vec2 tl = m.deviceToCanvas({0, 0});
  const Vec2 br = m.deviceToCanvas({static_cast<float>(m.pixelWidth), static_cast<float>(m.pixelHeight)});
  m.band = RectF{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
  return m;
}

// Keeps the full width where fit() may cut the sides: for the same canvas and device the height is
// 1.875 * 320 = 600 and y is 240 - 300 = -60.
RectF DisplayMetrics::layoutBand(const ContentSettings& content, int pixelWidth, int pixelHeight) {
  const double aspect = static_cast<double>(std::max(1, pixelHeight)) / std::max(1, pixelWidth);
  const float width = canvasWidthOf(content);
  const double height = aspect * width;
  return RectF{0, static_cast<float>(canvasHeightOf(content) / 2 - height / 2), width, static_cast<float>(height)};
}

DisplayMetrics DisplayMetrics::fitted(const ContentSettings& content, int pixelWidth, int pixelHeight,
                                      int layoutWidth, int layoutHeight) {
  DisplayMetrics m;
  m.canvasWidth = canvasWidthOf(content);
  m.canvasHeight = canvasHeightOf(content);
  m.pixelWidth = std::max(1, pixelWidth);
  m.pixelHeight = std::max(1, pixelHeight);
  m.layoutWidth = std::max(1, layoutWidth);
  m.layoutHeight = std::max(1, layoutHeight);
  m.band = layoutBand(content, m.layoutWidth, m.layoutHeight);
  // The smaller ratio shows the whole band. That 320 x 600 band in a 640 x 600 window gives 2 and
  // 1, so the scale is 1 with bars of 160 at left and right.
  m.contentScale = std::min(m.pixelWidth / m.band.w, m.pixelHeight / m.band.h);
  m.offsetX = (m.pixelWidth - m.band.w * m.contentScale) / 2 - m.band.x * m.contentScale;
  // The offset belongs to canvas 0, not to the band's corner, so the band's start is taken off:
  // with y = -60 it is 60, which puts the band's top at device 0.
  m.offsetY = (m.pixelHeight - m.band.h * m.contentScale) / 2 - m.band.y * m.contentScale;
  return m;
}

RectF DisplayMetrics::bandInDevice() const {
  const Vec2 tl = canvasToDevice({band.x, band.y});
  return RectF{tl.x, tl.y, band.w * contentScale, band.h * contentScale};
}

void defaultWindowSize(const ContentSettings& content, int desktopWidth, int desktopHeight, int* width,
                       int* height) {
  const double canvasWidth = canvasWidthOf(content);
  const double canvasHeight = canvasHeightOf(content);
  const double maxH = std::max(200.0, desktopHeight * 0.9);
  const double maxW = std::max(100.0, desktopWidth * 0.9);
  // Height first; the width is rounded up so the aspect never gets taller
  // than the canvas.
  double h = maxH;
  double w = std::ceil(h * canvasWidth / canvasHeight);
  // On a narrow desktop the width leads instead. For a 320 x 480 canvas, 600 x 1080 first gives
  // 648 x 972, over the 540 allowed, and ends as 540 x 810.
  if (w > maxW) {
    w = std::floor(maxW);
    h = std::floor(w * canvasHeight / canvasWidth);
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(std::floor(h));
}

std::string pickImageVariant(const std::string& path, const std::string& suffix) {
  if (suffix.empty()) return path;
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  std::string candidate;
  // A dot before the last slash belongs to a folder, so "a.b/pic" gets the suffix at its end.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    candidate = path + suffix;
  } else {
    candidate = path.substr(0, dot) + suffix + path.substr(dot);
  }
  std::error_code ec;
  // The error_code form does not throw when the lookup fails; the plain path is returned then too.
  return std::filesystem::is_regular_file(candidate, ec) ? candidate : path;
}

}  // namespace engine
