// The logical canvas and how it sits on the device.
//
// The canvas is 768 x 1382 units, scaled "zoomEven": one factor that makes
// the canvas cover the whole device, centred, whatever overflows cut off
// equally at both ends. Content scale = device pixels per canvas unit.
// A desktop window is the device only for its first size: the band the
// layout was computed for then stays, and a resized window shows all of it,
// fitted inside with bars where the shapes differ (`fitted`).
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
  // The part of the canvas that is shown (canvas units). Under zoomEven it
  // is what the device's shape leaves of the canvas; in a window it stays
  // the band the layout was computed for, whatever the window's shape.
  RectF band{0, 0, kCanvasWidth, kCanvasHeight};
  // The device size the band was computed from (the window's first size);
  // the layout's display values come from it.
  int layoutWidth = 768;
  int layoutHeight = 1382;

  static DisplayMetrics zoomEven(int pixelWidth, int pixelHeight);
  // The band a device of this shape shows under zoomEven when the whole
  // canvas width fits: the full 768 units wide, centred on the canvas
  // midline, as tall as the shape makes it (taller than the canvas on
  // devices taller than 1382/768).
  static RectF layoutBand(int pixelWidth, int pixelHeight);
  // A window: `band` (computed for a layoutWidth x layoutHeight device)
  // scaled by one factor to fit inside pixelWidth x pixelHeight whole,
  // centred; where the shapes differ, bars are left at two sides.
  static DisplayMetrics fitted(int pixelWidth, int pixelHeight, int layoutWidth, int layoutHeight);

  Vec2 canvasToDevice(Vec2 p) const {
    return Vec2{p.x * contentScale + offsetX, p.y * contentScale + offsetY};
  }
  Vec2 deviceToCanvas(Vec2 p) const {
    return Vec2{(p.x - offsetX) / contentScale, (p.y - offsetY) / contentScale};
  }
  // The part of the canvas the device shows, in canvas units (`band`).
  RectF visibleCanvas() const { return band; }
  // The band's rectangle in device pixels (inside it the picture, outside
  // it the bars).
  RectF bandInDevice() const;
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
