// Canvas-to-device mapping ("zoomEven") and picture variant choice.
#include "engine/render/display_metrics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine {

DisplayMetrics DisplayMetrics::zoomEven(int pixelWidth, int pixelHeight) {
  DisplayMetrics m;
  m.pixelWidth = std::max(1, pixelWidth);
  m.pixelHeight = std::max(1, pixelHeight);
  m.contentScale = std::max(m.pixelWidth / kCanvasWidth, m.pixelHeight / kCanvasHeight);
  m.offsetX = (m.pixelWidth - kCanvasWidth * m.contentScale) / 2;
  m.offsetY = (m.pixelHeight - kCanvasHeight * m.contentScale) / 2;
  return m;
}

RectF DisplayMetrics::visibleCanvas() const {
  const Vec2 tl = deviceToCanvas({0, 0});
  const Vec2 br = deviceToCanvas({static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)});
  return RectF{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}

std::string DisplayMetrics::imageSuffix() const {
  return contentScale >= kHighResScale ? "@4x" : "";
}

void defaultWindowSize(int desktopWidth, int desktopHeight, int* width, int* height) {
  const double maxH = std::max(200.0, desktopHeight * 0.9);
  const double maxW = std::max(100.0, desktopWidth * 0.9);
  // Height first; the width is rounded up so the aspect never gets taller
  // than the canvas.
  double h = maxH;
  double w = std::ceil(h * kCanvasWidth / kCanvasHeight);
  if (w > maxW) {
    w = std::floor(maxW);
    h = std::floor(w * kCanvasHeight / kCanvasWidth);
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(std::floor(h));
}

std::string pickImageVariant(const std::string& path, const std::string& suffix) {
  if (suffix.empty()) return path;
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  std::string candidate;
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    candidate = path + suffix;
  } else {
    candidate = path.substr(0, dot) + suffix + path.substr(dot);
  }
  std::error_code ec;
  return std::filesystem::is_regular_file(candidate, ec) ? candidate : path;
}

}  // namespace engine
