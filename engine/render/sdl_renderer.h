// The SDL2 renderer: a resizable window (SDL_Renderer, accelerated when
// available, software otherwise) or an offscreen software target of a fixed
// pixel size that needs no window, no video driver and no GPU.
//
// Textures are uploaded on first draw (a texture still being decoded is
// skipped until its pixels are there, except in a capture, which waits for
// them) and their GPU copies dropped once the Texture itself is gone
// (checked every frame). Once uploaded, a texture read from a file lets its
// own pixels go, so each page is held once: in the renderer. Clips are axis-aligned in
// device pixels. The window's metrics follow its drawable size, so a resize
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

 private:
  SdlRenderer() = default;
  SDL_Texture* gpuTexture(const std::shared_ptr<Texture>& texture);
  void sweepTextures();
  void applyClip();
  bool readTarget(const RectF& deviceRect, PixelBuffer& out);

  struct GpuCopy {
    SDL_Texture* texture = nullptr;
    std::weak_ptr<Texture> source;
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
  int layoutWidth_ = 0, layoutHeight_ = 0;  // the window's first drawable size
  RectF band_;                     // this frame's band in device pixels (window)
  bool hasLastFrame_ = false;
  bool capturing_ = false;
  bool releaseUploadedPixels_ = true;
  int frame_ = 0;
};

}  // namespace engine
