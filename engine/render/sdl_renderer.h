// The SDL2 renderer: a resizable window (SDL_Renderer, accelerated when
// available, software otherwise) or an offscreen software target of a fixed
// pixel size that needs no window, no video driver and no GPU.
//
// Textures are uploaded on first draw (a texture still being decoded is
// skipped until its pixels are there, except one to be drawn whole and in
// a capture, which wait for them; a picture to be drawn whole that ends up
// wholly hidden is not waited for) and their GPU copies dropped once the
// Texture itself is gone (checked every frame); one handed over ahead
// (uploadAhead) is uploaded, its alpha blocks read, between frames
// instead. Once uploaded, a texture read from a file lets its own pixels
// go, so each page is held once: in the renderer. Clips are axis-aligned
// in device pixels.
//
// Only what can show is drawn. A draw wholly outside the target (or its
// clip) is dropped when it is asked for, before its texture is uploaded or
// its text rasterised. An opaque upright picture scaled onto the software
// renderer that leaves the target is cut to the pixels that land on it
// (SDL would scale all of it into a scratch picture first). On the
// software renderer a large turned picture is drawn as a grid of small
// cells: a cell whose pixels are all clear is left out, one whose pixels
// are all opaque is drawn without blending (the picture's alpha is read in
// blocks when it is uploaded, AlphaMap). The
// draws wait in the frame's list until the frame ends (or a capture begins
// or ends), when every draw that lies wholly under the opaque pixels of a
// picture drawn after it at full alpha is left out. Opaque pictures
// (Texture::opaque, at full alpha) are drawn without blending: the same
// pixels as blending them. The window's metrics follow its drawable size, so a resize
// or a high-DPI screen changes the content scale between frames; the band
// of the canvas shown stays the one of the window's first size, fitted in
// whole with black bars where the shapes differ (DisplayMetrics::fitted).
//
// SDL 2.26's software renderer overflows inside its triangle blitter when a
// textured triangle that is not an upright rectangle is both large on the
// target and wide in texels: its texture reads leave the texture (a crash,
// or garbage drawn). On a software renderer such quads are therefore drawn
// as a grid of smaller quads sharing their vertices (no seams), each under
// kSoftwareTexturedBudget.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

// Largest (extent on the target in pixels)^2 x (texel extent) of one
// textured piece on a software renderer; the blitter failed from about
// 2^29 on, so this keeps a margin of 8.
inline constexpr double kSoftwareTexturedBudget = 67108864.0;  // 2^26
// Pieces per side for a quad of `deviceQuad` (device pixels) showing `src`
// (texels) on a software renderer: 1 for upright rectangles (SDL copies
// those without the triangle blitter) and for quads within the budget.
int softwareGridSize(const Quad& deviceQuad, const RectF& src);

class SdlRenderer final : public Renderer {
 public:
  // Opens the window (SDL video must be initialised by the caller). The
  // size defaults to defaultWindowSize() of the desktop. nullptr on failure
  // (logged).
  static std::unique_ptr<SdlRenderer> createWindow(ContentSettings content, const std::string& title,
                                                   int width = 0, int height = 0);
  // A software target of pixelWidth x pixelHeight device pixels.
  static std::unique_ptr<SdlRenderer> createOffscreen(ContentSettings content, int pixelWidth,
                                                      int pixelHeight);
  ~SdlRenderer() override;

  // A rectangle of device pixels.
  struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
  };

  // What became of the draws of the last finished frame.
  struct DrawCounts {
    int made = 0;     // draws made (a turned picture drawn in cells: each cell)
    int outside = 0;  // asked for wholly outside the target or the clip
    int clear = 0;    // cells of turned pictures with no pixel that shows
    int hidden = 0;   // wholly under opaque pixels drawn after them
  };
  DrawCounts lastFrameCounts() const { return lastCounts_; }

  DisplayMetrics metrics() const override;
  const ContentSettings& content() const override { return content_; }
  bool isHeadless() const override { return window_ == nullptr; }
  // For a scratch renderer that lives for one picture: textures keep their
  // own pixels after it has uploaded them.
  void keepPixelsAfterUpload() { releaseUploadedPixels_ = false; }
  SDL_Window* window() const { return window_; }

  void beginFrame(Color clear) override;
  void endFrame() override;
  void drawImage(const std::shared_ptr<Texture>& texture, const RectF& src, const Quad& dst,
                 Color tint) override;
  void fillPolygon(const std::vector<Vec2>& points, Color color) override;
  void drawText(const TextStyle& style, const std::string& text, const TextLayout& layout,
                const Affine& transform, Color color) override;
  void pushClip(const RectF& canvasRect) override;
  void popClip() override;
  bool readPixels(PixelBuffer& out) override;
  bool capture(const std::function<void(Renderer&)>& draw, const RectF& region, Color clear,
               PixelBuffer& out) override;
  // Uploads it (and reads its alpha blocks) as its first draw would.
  void uploadAhead(const std::shared_ptr<Texture>& texture) override;
  bool holdsCopies() const override { return true; }

 private:
  SdlRenderer();
  // What the pixels of a picture hold, in square blocks of pixels: wholly
  // clear, wholly opaque or mixed. Read once when the picture is uploaded,
  // before its own pixels go.
  struct AlphaMap {
    enum Alpha : std::uint8_t { kClear, kSolid, kMixed };
    int columns = 0, rows = 0;
    float pixelsPerUnitX = 1, pixelsPerUnitY = 1;  // the picture's pixels per nominal unit
    std::vector<std::uint8_t> blocks;
    // What the rectangle (nominal units) holds.
    Alpha of(const RectF& src) const;
    // The same for a rectangle of the picture's pixels.
    Alpha ofPixels(float x0, float y0, float x1, float y1) const;
  };
  SDL_Texture* gpuTexture(const std::shared_ptr<Texture>& texture);
  void sweepTextures();
  void applyClip();
  bool readTarget(const RectF& deviceRect, PixelBuffer& out);
  // Device pixels a draw of these bounds may touch: within the target and
  // the clip; empty when nothing of it can show.
  PixelRect reachOf(const RectF& deviceBounds) const;
  // Queues one draw of the vertices the caller appended to vertices_ from
  // `firstVertex` on, as triangles of `indices`.
  // `shape`: the quad it fills, device pixels.
  void queue(SDL_Texture* texture, int firstVertex, const int* indices, int indexCount, const PixelRect& reach,
             const Quad& shape, bool opaque);
  // Notes that the draws queued from now on paint `device` (the quad of the
  // picture's `src`, nominal units) with the pixels `alpha` tells (null:
  // wholly opaque), hiding what lies under its opaque pixels.
  void addOccluder(const Quad& device, const RectF& src, const PixelRect& reach, const AlphaMap* alpha);
  // Draws the frame's list so far, leaving out what is covered.
  void flush();

  struct GpuCopy {
    SDL_Texture* texture = nullptr;
    std::weak_ptr<Texture> source;
    std::shared_ptr<const AlphaMap> alpha;  // null: not read (opaque, or made in memory)
  };
  // A turned picture drawn on the software renderer as a grid of cells: a
  // cell that cannot show (clear, or outside) is left out, an opaque one is
  // drawn without blending.
  void drawTurnedInCells(SDL_Texture* t, const GpuCopy& copy, const Texture& texture, const RectF& src,
                         const Quad& device, Color tint);
  static std::shared_ptr<const AlphaMap> readAlpha(const SDL_Surface& pixels, const Texture& texture);
  // One draw of the frame's list.
  struct Pending {
    SDL_Texture* texture = nullptr;  // nullptr: a fill
    int firstVertex = 0, vertexCount = 0;
    int firstIndex = 0, indexCount = 0;
    int clip = -1;      // into clipRects_; -1: none
    PixelRect reach;   // device pixels it may touch
    Quad shape;        // the quad it fills (device pixels)
    bool opaque = false;  // drawn without blending
    bool fullAlpha = false;
    // A picture to be drawn whole whose pixels are waited for only if it
    // shows (texture is null until then).
    std::shared_ptr<Texture> late;
  };
  // A picture of the frame drawn at full alpha, which hides what was drawn
  // before it wherever its own pixels are opaque.
  struct Occluder {
    int firstPending = 0;  // its first draw in the frame's list
    PixelRect reach;
    // Device pixels to the picture's pixels: p = origin + e1 fx + e2 fy,
    // pixel = (src.x + src.w fx, src.y + src.h fy), in the alpha map's units.
    Vec2 origin, e1, e2;
    float det = 0;
    RectF src;
    float margin = 1;  // the picture's pixels in one device pixel, and one more
    const AlphaMap* alpha = nullptr;  // null: wholly opaque
    // Whether the draw lies wholly under its opaque pixels.
    bool hides(const PixelRect& reach, const Quad& shape) const;
  };
  struct TextKey;
  struct CachedText {
    std::shared_ptr<Texture> texture;
    float boxWidth = 0, boxHeight = 0;  // canvas units
    int lastFrame = 0;
  };

  ContentSettings content_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // offscreen only
  bool software_ = false;          // SDL's software renderer draws
  DisplayMetrics metrics_;         // while a frame or capture is drawn
  std::unordered_map<std::uint64_t, GpuCopy> gpu_;
  std::unordered_map<std::string, CachedText> textCache_;
  std::vector<RectF> clips_;       // device pixels
  std::vector<Pending> pending_;   // the frame's draws not yet made
  std::vector<Occluder> occluders_;  // in the order of their first draws
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<PixelRect> clipRects_;  // the frame's clips, in device pixels
  DrawCounts counts_;              // of the frame being drawn
  DrawCounts lastCounts_;
  int clip_ = -1;                  // the clip now in force (into clipRects_)
  int layoutWidth_ = 0, layoutHeight_ = 0;  // the window's first drawable size
  RectF band_;                     // this frame's band in device pixels (window)
  bool hasLastFrame_ = false;
  bool capturing_ = false;
  bool releaseUploadedPixels_ = true;
  int frame_ = 0;
};

}  // namespace engine
