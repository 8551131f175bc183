// The logical canvas and how it sits on the device.
//
// The canvas is 768 x 1382 units, scaled "zoomEven": one factor that makes
// the canvas cover the whole window, centred, whatever overflows cut off
// equally at both ends. Content scale = device pixels per canvas unit.
// Pictures come in a plain file and an "@4x" file; the "@4x" one is used from
// content scale 1.5 up.
#pragma once

#include <string>

#include "engine/render/geometry.h"

namespace engine {

inline constexpr float kCanvasWidth = 768;
inline constexpr float kCanvasHeight = 1382;
// Content scale from which the "@4x" picture files are used.
inline constexpr float kHighResScale = 1.5f;

struct DisplayMetrics {
  int pixelWidth = 768;    // device pixels of the window or target
  int pixelHeight = 1382;
  float contentScale = 1;  // device px per canvas unit
  float offsetX = 0;       // device px of canvas x = 0 (<= 0 when cut)
  float offsetY = 0;

  static DisplayMetrics zoomEven(int pixelWidth, int pixelHeight);

  Vec2 canvasToDevice(Vec2 p) const {
    return Vec2{p.x * contentScale + offsetX, p.y * contentScale + offsetY};
  }
  Vec2 deviceToCanvas(Vec2 p) const {
    return Vec2{(p.x - offsetX) / contentScale, (p.y - offsetY) / contentScale};
  }
  // The part of the canvas the device shows, in canvas units.
  RectF visibleCanvas() const;
  // "@4x" from content scale 1.5 up, else "".
  std::string imageSuffix() const;
};

// Default window size in pixels for a desktop of the given usable size:
// portrait, 90% of the desktop height at most, never taller than
// 1382/768 times its width, so the whole canvas shows at start.
void defaultWindowSize(int desktopWidth, int desktopHeight, int* width, int* height);

// "dir/Main_RGB888_1_.jpg" with suffix "@4x" -> "dir/Main_RGB888_1_@4x.jpg"
// when that file exists; otherwise the path unchanged.
std::string pickImageVariant(const std::string& path, const std::string& suffix);

}  // namespace engine
