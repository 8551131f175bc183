// What an atlas image shows where it stands: its frame's pixels read from
// the atlas page it was cut from (the build's own pages), mapped through
// the image's place and size on the canvas. For images that are neither
// turned nor mirrored; the page's pixels are decoded on first use.
//
//   std::optional<engine::RectF> box = atlastest::shownBox(*image);
//   // the canvas box of every pixel of the frame that is not transparent
//   std::optional<engine::Color> c = atlastest::pixelAt(*image, 384, 618);
#pragma once

#include <algorithm>
#include <optional>

#include "engine/render/texture.h"
#include "engine/scene/display_object.h"

namespace atlastest {

// Decoded pixels per nominal page pixel (2 when the "@4x" page was read).
inline float decodedScale(const engine::Texture& page) {
  return page.width() > 0 ? static_cast<float>(page.pixelWidth()) / static_cast<float>(page.width()) : 1.0f;
}

// The canvas box of every pixel of the image's frame with an alpha above 0,
// whole pixels counted (so it is never smaller than what is drawn); nothing
// when the frame shows no pixel or has no page.
inline std::optional<engine::RectF> shownBox(const engine::Image& image) {
  if (!image.texture || !image.texture->surface()) return std::nullopt;
  const engine::Texture& page = *image.texture;
  const float k = decodedScale(page);
  const engine::RectF frame = image.frame.rect.w > 0
                                  ? image.frame.rect
                                  : engine::RectF{0, 0, static_cast<float>(page.width()),
                                                  static_cast<float>(page.height())};
  const int x0 = static_cast<int>(frame.x * k), y0 = static_cast<int>(frame.y * k);
  const int x1 = static_cast<int>((frame.x + frame.w) * k), y1 = static_cast<int>((frame.y + frame.h) * k);
  int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (page.pixel(x, y).a <= 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return std::nullopt;
  const engine::RectF placed = image.contentBounds();
  const float sx = placed.w / static_cast<float>(x1 - x0), sy = placed.h / static_cast<float>(y1 - y0);
  return engine::RectF{placed.x + static_cast<float>(left - x0) * sx, placed.y + static_cast<float>(top - y0) * sy,
                       static_cast<float>(right - left + 1) * sx, static_cast<float>(bottom - top + 1) * sy};
}

// The frame's pixel drawn at canvas point (x, y); nothing outside the image.
inline std::optional<engine::Color> pixelAt(const engine::Image& image, float x, float y) {
  if (!image.texture || !image.texture->surface()) return std::nullopt;
  const engine::RectF placed = image.contentBounds();
  if (x < placed.x || y < placed.y || x >= placed.x + placed.w || y >= placed.y + placed.h) return std::nullopt;
  const float k = decodedScale(*image.texture);
  const engine::RectF frame = image.frame.rect;
  const float u = frame.x + (x - placed.x) / placed.w * frame.w;
  const float v = frame.y + (y - placed.y) / placed.h * frame.h;
  return image.texture->pixel(static_cast<int>(u * k), static_cast<int>(v * k));
}

// The colour's brightness, 0 (black) to 1 (white), as the eye weighs it.
inline float luminance(const engine::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace atlastest
