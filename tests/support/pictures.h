// The pictures screen tests write into the build folder for a person to
// look at, kept in memory too so that the test can look at them first:
// probes at known places, in canvas units, of what the picture must show
// (a lit star, a panel's text, a figure on its side). A blank or black
// picture fails them.
//
// The picture is the one Runtime::savePicture writes: `object` drawn alone,
// cut to its part inside the visible band.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/texture.h"
#include "engine/scene/display_object.h"
#include "engine/scene/runtime.h"

namespace testsupport {

struct Picture {
  engine::PixelBuffer pixels;
  engine::RectF area;  // the canvas units it shows

  // The colour at canvas point (x, y); transparent black outside.
  engine::Color at(float x, float y) const {
    if (pixels.empty() || area.w <= 0 || area.h <= 0) return engine::Color{0, 0, 0, 0};
    const int px = static_cast<int>((x - area.x) * static_cast<float>(pixels.width) / area.w);
    const int py = static_cast<int>((y - area.y) * static_cast<float>(pixels.height) / area.h);
    return pixels.at(px, py);
  }
  // The share (0 to 1) of the picture's pixels inside canvas rectangle `r`
  // whose colour satisfies `pred`; 0 for a rectangle outside the picture.
  double share(const engine::RectF& r, const std::function<bool(const engine::Color&)>& pred) const {
    if (pixels.empty() || area.w <= 0 || area.h <= 0) return 0;
    const float sx = static_cast<float>(pixels.width) / area.w, sy = static_cast<float>(pixels.height) / area.h;
    const int x0 = std::max(0, static_cast<int>((r.x - area.x) * sx));
    const int y0 = std::max(0, static_cast<int>((r.y - area.y) * sy));
    const int x1 = std::min(pixels.width, static_cast<int>((r.x + r.w - area.x) * sx));
    const int y1 = std::min(pixels.height, static_cast<int>((r.y + r.h - area.y) * sy));
    int all = 0, hits = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        ++all;
        hits += pred(pixels.at(x, y)) ? 1 : 0;
      }
    }
    return all ? static_cast<double>(hits) / all : 0;
  }
  // The share inside the bounds of `object` on the canvas, or (`part`
  // below 1) inside that part of them around their middle.
  double shareOver(const engine::Ref<engine::DisplayObject>& object,
                   const std::function<bool(const engine::Color&)>& pred, float part = 1) const {
    if (!object) return 0;
    const engine::RectF b = object->contentBounds();
    return share({b.x + b.w * (1 - part) / 2, b.y + b.h * (1 - part) / 2, b.w * part, b.h * part}, pred);
  }
};

// Colour tests for the probes (0 to 1 channels).
inline float brightness(const engine::Color& c) { return (c.r + c.g + c.b) / 3; }
inline bool nearWhite(const engine::Color& c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
// The lit stars' and the gold plates' yellow: red and green high, blue well below.
inline bool golden(const engine::Color& c) { return c.r > 0.7f && c.g > 0.5f && c.b < 0.5f * c.r; }
inline bool notDark(const engine::Color& c) { return brightness(c) > 0.25f; }

// Draws `object` as Runtime::savePicture does, writes it to <build>/<file>
// (replaced) and hands it back. A failed draw or write fails the test.
inline Picture savePicture(engine::Runtime& runtime, const engine::Ref<engine::DisplayObject>& object,
                           const std::string& file) {
  Picture picture;
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/" + file;
  std::filesystem::remove(path);
  auto* o = object.get();
  EXPECT_NE(o, nullptr) << file;
  if (!o) return picture;
  const engine::RectF visible = runtime.renderer().metrics().visibleCanvas();
  EXPECT_TRUE(engine::captureObjectPicture(runtime.renderer(), *o, visible, path, picture.pixels)) << file;
  EXPECT_TRUE(engine::savePixels(picture.pixels, path)) << path;
  picture.area = o->contentBounds().intersect(visible);
  return picture;
}

}  // namespace testsupport
