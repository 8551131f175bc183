// The drawing interface the display list renders through.
//
// It knows nothing of display objects: it is handed textures, quads, shapes
// and text in canvas units (y down) and maps them to device pixels itself,
// by the content settings it was made with (display_metrics.h).
//
// Backends:
//  - SdlRenderer (sdl_renderer.h): a real window, or an offscreen software
//    target that needs no window, no video driver and no GPU.
//  - NullRenderer (null_renderer.h): draws nothing; keeps the last frame's
//    draw calls as a list that tests assert on. Its pictures (capture) are
//    rasterised on a temporary software target, so saving still works.
//
// Frame protocol: beginFrame -> draw calls -> endFrame. Draw calls outside
// a frame (or inside capture's callback) are allowed only where stated.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/display_metrics.h"
#include "engine/render/geometry.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"

namespace engine {

class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual DisplayMetrics metrics() const = 0;
  virtual const ContentSettings& content() const = 0;
  // True when nothing reaches a screen (null or offscreen backends).
  virtual bool isHeadless() const = 0;

  // Clears the target with `clear` and resets the clip stack.
  virtual void beginFrame(Color clear) = 0;
  // Shows the frame (window) or keeps it for readPixels (offscreen).
  virtual void endFrame() = 0;

  // Draws the `src` pixel rectangle of `texture` into the quad `dst` (canvas
  // units, corners in order TL, TR, BR, BL of the source). `tint` multiplies
  // the texture colour, its alpha is the opacity.
  virtual void drawImage(const std::shared_ptr<Texture>& texture, const RectF& src,
                         const Quad& dst, Color tint) = 0;
  // A convex polygon, corners in order.
  virtual void fillPolygon(const std::vector<Vec2>& points, Color color) = 0;
  // Convenience shapes built on the two calls above.
  void fillQuad(const Quad& q, Color color);
  // A segment of the given width (canvas units), centred on the line.
  void drawLine(Vec2 a, Vec2 b, float width, Color color);
  // Stroke of a closed outline, the stroke centred on the outline.
  void strokePolygon(const std::vector<Vec2>& points, float width, Color color);

  // Text drawn with its box's top-left at the local origin of `transform`
  // (canvas units), in `color`. `layout` is layoutText(style, text), which
  // the caller keeps while the text does not change, so no frame lays out
  // the same text again.
  virtual void drawText(const TextStyle& style, const std::string& text, const TextLayout& layout,
                        const Affine& transform, Color color) = 0;

  // Clip to a rectangle in canvas units, intersected with the current clip;
  // every push is matched by a pop within the frame.
  virtual void pushClip(const RectF& canvasRect) = 0;
  virtual void popClip() = 0;

  // The last finished frame's pixels (device pixels). False when the backend
  // keeps none (null backend).
  virtual bool readPixels(PixelBuffer& out) = 0;

  // Draws `draw` (which issues ordinary draw calls) into a fresh target
  // cleared to `clear` and returns the `region` of it (canvas units) at this
  // renderer's content scale (the null backend: scale 1). Must not be called
  // from inside another capture. Allowed between frames and inside a frame.
  virtual bool capture(const std::function<void(Renderer&)>& draw, const RectF& region,
                       Color clear, PixelBuffer& out) = 0;

  // Makes this renderer's own copy of a picture whose pixels are there,
  // between frames, ahead of the first frame that draws it (which then finds
  // it made); a picture already held, or still being decoded, is left as it
  // is. Backends that hold no copies of their own do nothing.
  virtual void uploadAhead(const std::shared_ptr<Texture>& texture) { (void)texture; }
  // Whether it holds copies of its own, for uploadAhead to make.
  virtual bool holdsCopies() const { return false; }
};

// A circle (or any round shape) as a polygon with enough corners that the
// edges are not seen at the given device scale.
std::vector<Vec2> circlePoints(Vec2 centre, float radius, float pixelScale);

}  // namespace engine
