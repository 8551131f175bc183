// The logical canvas and how it sits on the device.
//
// The program's content settings (its canvas size, scale mode, frame rate
// and picture variants) are handed to the runtime by the program - a game
// reads them from its own config - and the engine keeps no values of its
// own. Scale mode "zoomEven": one factor that makes the canvas cover the
// whole device, centred, whatever overflows cut off equally at both ends.
// Content scale = device pixels per canvas unit. A desktop window is the
// device only for its first size: the band the layout was computed for then
// stays, and a resized window shows all of it, fitted inside with bars where
// the shapes differ (`fitted`). Pictures come in a plain file and variants
// whose file name carries a suffix ("@4x"), each used from a content scale
// up.
#pragma once

#include <string>
#include <vector>

#include "engine/render/geometry.h"

namespace engine {

enum class ScaleMode { ZoomEven };

// A picture file variant: `suffix` is inserted before the file extension and
// the variant is used from `minScale` device pixels per canvas unit up.
struct ImageVariant {
  std::string suffix;
  float minScale = 0;
};

struct ContentSettings {
  float width = 0;  // canvas units
  float height = 0;
  ScaleMode scale = ScaleMode::ZoomEven;
  int fps = 0;  // frames per second of the frame loop
  std::vector<ImageVariant> imageVariants;

  // One frame of the frame loop, in ms.
  double frameMs() const { return fps > 0 ? 1000.0 / fps : 0; }
  // The suffix of the variant with the highest minimum that the scale
  // reaches; "" when it reaches none.
  std::string imageSuffix(float contentScale) const;
};

struct DisplayMetrics {
  float canvasWidth = 0;  // canvas units
  float canvasHeight = 0;
  int pixelWidth = 1;      // device pixels of the window or target
  int pixelHeight = 1;
  float contentScale = 1;  // device px per canvas unit
  float offsetX = 0;       // device px of canvas x = 0 (<= 0 when cut)
  float offsetY = 0;
  // The part of the canvas that is shown (canvas units). Under zoomEven it
  // is what the device's shape leaves of the canvas; in a window it stays
  // the band the layout was computed for, whatever the window's shape.
  RectF band;
  // The device size the band was computed from (the window's first size);
  // the layout's display values come from it.
  int layoutWidth = 1;
  int layoutHeight = 1;

  // The canvas of `content` on a device of that many pixels, by its scale
  // mode.
  static DisplayMetrics fit(const ContentSettings& content, int pixelWidth, int pixelHeight);
  // The band a device of this shape shows under zoomEven when the whole
  // canvas width fits: the full canvas width, centred on the canvas midline,
  // as tall as the shape makes it (taller than the canvas on devices taller
  // than the canvas's own shape).
  static RectF layoutBand(const ContentSettings& content, int pixelWidth, int pixelHeight);
  // A window: the band (computed for a layoutWidth x layoutHeight device)
  // scaled by one factor to fit inside pixelWidth x pixelHeight whole,
  // centred; where the shapes differ, bars are left at two sides.
  static DisplayMetrics fitted(const ContentSettings& content, int pixelWidth, int pixelHeight,
                               int layoutWidth, int layoutHeight);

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
};

// Default window size in pixels for a desktop of the given usable size:
// portrait, 90% of the desktop height at most, never taller than the
// canvas's height-to-width ratio, so the whole canvas shows at start.
void defaultWindowSize(const ContentSettings& content, int desktopWidth, int desktopHeight, int* width,
                       int* height);

// "dir/Main_RGB888_1_.jpg" with suffix "@4x" -> "dir/Main_RGB888_1_@4x.jpg"
// when that file exists; otherwise the path unchanged.
std::string pickImageVariant(const std::string& path, const std::string& suffix);

}  // namespace engine
