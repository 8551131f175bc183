// SDL_Renderer backend: every draw is triangles through SDL_RenderGeometry,
// so rotated and mirrored quads need no special path.
#include "engine/render/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"

namespace engine {
namespace {

// Text textures not drawn for this many frames are dropped.
constexpr int kTextCacheFrames = 90;

// Draws canvas-space images, polygons and text as SDL triangles, mapping points to device pixels
// with metrics_, which beginFrame and capture set before drawing starts. Text is rasterised into a
// cached texture and then takes the same path as an image; an image is uploaded on first use and
// found in gpu_ by its id after that. Clips form a stack of device rectangles already cut to their
// parents, so the top one is all SDL needs. endFrame presents and then sweeps both caches. capture
// borrows the same SDL renderer with its own target, metrics and clips, and puts the old ones
// back.
SDL_Color toSdl(Color c) {
  auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return SDL_Color{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
}

// Rounds the edges, not the size, so rectangles that share an edge still meet without a gap. With
// x = 10.4 and w = 10.4 the edges become 10 and 21, a width of 11, where rounding the width alone
// would give 10.
SDL_Rect toPixels(const RectF& r) {
  const int l = static_cast<int>(std::floor(r.x + 0.5f));
  const int t = static_cast<int>(std::floor(r.y + 0.5f));
  const int rr = static_cast<int>(std::floor(r.x + r.w + 0.5f));
  const int b = static_cast<int>(std::floor(r.y + r.h + 0.5f));
  return SDL_Rect{l, t, std::max(0, rr - l), std::max(0, b - t)};
}

bool isSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// An upright rectangle (mirrored or turned by 180 degrees included).
bool isUpright(const Quad& q) {
  // In device pixels; absorbs the float error a transform leaves. A quarter turn does not pass,
  // because its top edge then runs vertically.
  constexpr float kEps = 1e-3f;
  auto same = [](float a, float b) { return std::fabs(a - b) <= kEps; };
  return same(q.p[0].y, q.p[1].y) && same(q.p[2].y, q.p[3].y) && same(q.p[0].x, q.p[3].x) &&
         same(q.p[1].x, q.p[2].x);
}

}  // namespace

int softwareGridSize(const Quad& deviceQuad, const RectF& src) {
  if (isUpright(deviceQuad)) return 1;
  const RectF b = deviceQuad.bounds();
  // The longer side of the bounding box stands for both sides, so a long thin quad is rated as a
  // square of its length.
  const double extent = std::max(b.w, b.h);
  const double texels = std::max(std::fabs(src.w), std::fabs(src.h));
  const double load = extent * extent * texels;
  // Written as a negation so that a NaN load also ends here, before it could reach the integer
  // conversion below. Past this point, an extent of 1024 with 1024 texels is a load of 2^30, 16
  // times the budget; the cube root is about 2.52, so n is 3.
  if (!(load > kSoftwareTexturedBudget)) return 1;
  // Each piece has 1/n of the extent and 1/n of the texels: load / n^3.
  int n = static_cast<int>(std::ceil(std::cbrt(load / kSoftwareTexturedBudget)));
  while (static_cast<double>(n) * n * n * kSoftwareTexturedBudget < load) ++n;
  // The cap limits one image to 64 x 64 cells, or 4225 vertices.
  return std::clamp(n, 1, 64);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createWindow(ContentSettings content, const std::string& title,
                                                       int width, int height) {
  // One missing dimension is enough to replace both, so a width given without a height is not
  // kept.
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 1280, 800};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 1280, 800};
    defaultWindowSize(content, usable.w, usable.h, &width, &height);
  }
  // SDL reads this hint when a texture is created, so it has to be set before the first upload.
  // The value "1" selects linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->content_ = std::move(content);
  r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // On this and the later failure return, r's destructor frees whatever was already made.
  if (!r->window_) {
    log::printParts("render: cannot open window: ", SDL_GetError());
    return nullptr;
  }
  // Render-target support is asked for because capture draws into a texture.
  r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) {
    log::printParts("render: cannot create renderer: ", SDL_GetError());
    return nullptr;
  }
  r->software_ = isSoftware(r->renderer_);
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  // The first size is the device the layout is computed for; later sizes
  // show that band fitted in (see display_metrics.h).
  if (SDL_GetRendererOutputSize(r->renderer_, &r->layoutWidth_, &r->layoutHeight_) != 0) {
    SDL_GetWindowSize(r->window_, &r->layoutWidth_, &r->layoutHeight_);
  }
  // Has to follow the layout size, which metrics() fits the window to; it gives metrics_ usable
  // values before the first beginFrame.
  r->metrics_ = r->metrics();
  return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(ContentSettings content, int pixelWidth,
                                                          int pixelHeight) {
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->content_ = std::move(content);
  // A zero or negative size becomes one pixel, so that the surface can still be made.
  r->target_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, pixelWidth), std::max(1, pixelHeight), 32,
                                              SDL_PIXELFORMAT_RGBA32);
  if (!r->target_) {
    log::printParts("render: cannot make offscreen target: ", SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->target_);
  if (!r->renderer_) {
    log::printParts("render: cannot make software renderer: ", SDL_GetError());
    return nullptr;
  }
  r->software_ = true;
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  r->metrics_ = r->metrics();
  return r;
}

SdlRenderer::~SdlRenderer() {
  // Order matters: textures belong to the renderer and must go before it, and the renderer must go
  // before the window or surface it draws on.
  for (auto& [id, copy] : gpu_) {
    if (copy.texture) SDL_DestroyTexture(copy.texture);
  }
  gpu_.clear();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (target_) SDL_FreeSurface(target_);
}

DisplayMetrics SdlRenderer::metrics() const {
  // During a capture metrics_ describes the captured region; asking the window or surface here
  // would give the callback the wrong scale and offset.
  if (capturing_) return metrics_;
  if (target_) return DisplayMetrics::fit(content_, target_->w, target_->h);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  return DisplayMetrics::fitted(content_, w, h, layoutWidth_, layoutHeight_);
}

void SdlRenderer::beginFrame(Color clear) {
  // Read once and held for the whole frame, so a resize in the middle cannot shift half of the
  // draws.
  metrics_ = metrics();
  clips_.clear();
  // A clip left from the last frame would otherwise cut the band fill below.
  SDL_RenderSetClipRect(renderer_, nullptr);
  const SDL_Color c = toSdl(clear);
  if (window_) {
    // Bars where the window's shape differs from the band's; the frame is
    // drawn inside the band only.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    band_ = metrics_.bandInDevice();
    const SDL_Rect inside = toPixels(band_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &inside);
    SDL_RenderSetClipRect(renderer_, &inside);
  } else {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
  }
  ++frame_;
}

void SdlRenderer::endFrame() {
  SDL_RenderPresent(renderer_);
  // Lets readPixels tell a finished offscreen frame from a target nothing has been drawn to.
  hasLastFrame_ = true;
  sweepTextures();
}

void SdlRenderer::sweepTextures() {
  // Text goes first: erasing an entry drops its reference to the texture, so if that was the last
  // one, the loop below frees the GPU copy in the same sweep.
  for (auto it = textCache_.begin(); it != textCache_.end();) {
    if (frame_ - it->second.lastFrame > kTextCacheFrames) it = textCache_.erase(it);
    else ++it;
  }
  for (auto it = gpu_.begin(); it != gpu_.end();) {
    // The weak reference shows when the last owner let the Texture go; until then the copy stays,
    // however long it goes undrawn.
    if (it->second.source.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = gpu_.erase(it);
    } else {
      ++it;
    }
  }
}

SDL_Texture* SdlRenderer::gpuTexture(const std::shared_ptr<Texture>& texture) {
  auto it = gpu_.find(texture->id());
  // A stored null counts as found, so a texture that failed to upload is not tried, or logged,
  // again on every draw.
  if (it != gpu_.end()) return it->second.texture;
  // Still being decoded: drawn from the first frame its pixels are there,
  // so no frame waits for a decoder. A picture waits, to be whole.
  if (!capturing_ && !texture->ready()) return nullptr;
  SDL_Texture* t = nullptr;
  if (SDL_Surface* pixels = texture->surface()) {
    t = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (!t) log::printParts("render: cannot upload ", texture->name(), ": ", SDL_GetError());
    else SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }
  // Stored even when t is null, to remember the failure. GpuCopy holds the texture weakly, so this
  // cache does not keep it alive.
  gpu_[texture->id()] = GpuCopy{t, texture};
  // The renderer's copy is now the one in memory.
  if (t && releaseUploadedPixels_) texture->releasePixels();
  return t;
}

void SdlRenderer::drawImage(const std::shared_ptr<Texture>& texture, const RectF& src,
                            const Quad& dst, Color tint) {
  if (!texture || tint.a <= 0 || texture->width() <= 0 || texture->height() <= 0) return;
  SDL_Texture* t = gpuTexture(texture);
  if (!t) return;
  const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  // Source pixels become fractions of the texture: x = 32 and w = 64 in a texture 128 wide give u
  // from 0.25 to 0.75.
  const float u0 = src.x / tw, v0 = src.y / th, u1 = (src.x + src.w) / tw, v1 = (src.y + src.h) / th;
  const SDL_Color col = toSdl(tint);
  Quad device;
  // Converted before the grid size is chosen, because the budget is measured in device pixels.
  for (int i = 0; i < 4; ++i) device.p[i] = metrics_.canvasToDevice(dst.p[i]);
  const int n = software_ ? softwareGridSize(device, src) : 1;
  if (n == 1) {
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{SDL_FPoint{device.p[i].x, device.p[i].y}, col, uv[i]};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, t, v, 4, kIndices, 6);
    return;
  }
  // A grid of (n + 1)^2 shared vertices over the quad (p0 top-left, p1
  // top-right, p2 bottom-right, p3 bottom-left), two triangles per cell.
  std::vector<SDL_Vertex> v;
  v.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
  for (int j = 0; j <= n; ++j) {
    const float fy = static_cast<float>(j) / static_cast<float>(n);
    // The points at height fy on the left and right edges; the inner loop then steps from one to
    // the other by fx, while u and v advance by the same fractions.
    const Vec2 left{device.p[0].x + (device.p[3].x - device.p[0].x) * fy,
                    device.p[0].y + (device.p[3].y - device.p[0].y) * fy};
    const Vec2 right{device.p[1].x + (device.p[2].x - device.p[1].x) * fy,
                     device.p[1].y + (device.p[2].y - device.p[1].y) * fy};
    for (int i = 0; i <= n; ++i) {
      const float fx = static_cast<float>(i) / static_cast<float>(n);
      v.push_back(SDL_Vertex{SDL_FPoint{left.x + (right.x - left.x) * fx, left.y + (right.y - left.y) * fx},
                             col, SDL_FPoint{u0 + (u1 - u0) * fx, v0 + (v1 - v0) * fy}});
    }
  }
  std::vector<int> idx;
  idx.reserve(static_cast<std::size_t>(6 * n * n));
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // The row below starts n + 1 vertices later. With n = 3, the cell at j = 1, i = 2 has a = 6,
      // b = 7, c = 11 and d = 10.
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      idx.insert(idx.end(), {a, b, c, a, c, d});
    }
  }
  SDL_RenderGeometry(renderer_, t, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void SdlRenderer::fillPolygon(const std::vector<Vec2>& points, Color color) {
  if (points.size() < 3 || color.a <= 0) return;
  const SDL_Color col = toSdl(color);
  std::vector<SDL_Vertex> v;
  v.reserve(points.size());
  for (const Vec2& p : points) {
    const Vec2 d = metrics_.canvasToDevice(p);
    v.push_back(SDL_Vertex{SDL_FPoint{d.x, d.y}, col, SDL_FPoint{0, 0}});
  }
  std::vector<int> idx;
  idx.reserve((points.size() - 2) * 3);
  // A fan around corner 0, which is why the polygon must be convex. Five points give (0, 1, 2),
  // (0, 2, 3) and (0, 3, 4).
  for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
    idx.insert(idx.end(), {0, i, i + 1});
  }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void SdlRenderer::drawText(const TextStyle& style, const std::string& text, const TextLayout& layout,
                           const Affine& transform, Color color) {
  if (text.empty() || color.a <= 0) return;
  // The root of the determinant is the mean scale of both axes, whatever the rotation or
  // mirroring: scaling by 2 and 8 counts as 4.
  const float scale = metrics_.contentScale * std::sqrt(std::fabs(transform.determinant()));
  // Rasterise at the scale the text is seen at, in steps of 1/8 so that a
  // tween of the scale does not make a new texture every frame.
  const float rasterScale = std::max(0.125f, std::round(scale * 8) / 8);
  // The colour is left out of the key because it is applied as a tint when drawing, so one raster
  // serves text that only changes colour.
  std::string key = style.font;
  for (float part : {style.size, static_cast<float>(style.align), style.wrapWidth, rasterScale}) {
    key += '|';
    key += std::to_string(part);
  }
  key += '|';
  key += text;
  auto& entry = textCache_[key];
  // True for a new entry and also for one whose rendering gave nothing, which is therefore tried
  // again on the next draw.
  if (!entry.texture) {
    entry.texture = renderText(style, text, rasterScale);
    entry.boxWidth = layout.boxWidth;
    entry.boxHeight = layout.height;
  }
  entry.lastFrame = frame_;
  if (!entry.texture) return;
  // The size on screen comes from the layout box, not from the texture's pixels. A scale of 1.03
  // is rasterised at 1.0, yet the text still covers its exact box.
  const Quad q = Quad::fromRect(transform, RectF{0, 0, entry.boxWidth, entry.boxHeight});
  drawImage(entry.texture,
            RectF{0, 0, static_cast<float>(entry.texture->width()),
                  static_cast<float>(entry.texture->height())},
            q, color);
}

void SdlRenderer::applyClip() {
  // A window's frame never leaves the band (the bars stay bare); a capture
  // draws into a target of its own.
  const bool inBand = window_ && !capturing_;
  // With no clip pushed, a window falls back to its band, and an offscreen target or a capture to
  // no clip at all.
  if (clips_.empty()) {
    const SDL_Rect inside = toPixels(band_);
    SDL_RenderSetClipRect(renderer_, inBand ? &inside : nullptr);
  } else {
    SDL_Rect r = toPixels(clips_.back());
    if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-10, -10, 1, 1};  // clips everything
    SDL_RenderSetClipRect(renderer_, &r);
  }
}

void SdlRenderer::pushClip(const RectF& canvasRect) {
  const Vec2 a = metrics_.canvasToDevice({canvasRect.x, canvasRect.y});
  const Vec2 b = metrics_.canvasToDevice({canvasRect.x + canvasRect.w, canvasRect.y + canvasRect.h});
  RectF device{a.x, a.y, b.x - a.x, b.y - a.y};
  // Only the outermost clip needs cutting to the band, since nested ones inherit it. A clip over x
  // 50 to 150 inside one over 0 to 100 leaves 50 to 100.
  if (!clips_.empty()) {
    device = device.intersect(clips_.back());
  } else if (window_ && !capturing_) {
    device = device.intersect(band_);
  }
  clips_.push_back(device);
  applyClip();
}

void SdlRenderer::popClip() {
  // A pop on an empty stack changes nothing and just applies the base clip again.
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

bool SdlRenderer::readTarget(const RectF& deviceRect, PixelBuffer& out) {
  SDL_Rect r = toPixels(deviceRect);
  if (r.w <= 0 || r.h <= 0) return false;
  out.width = r.w;
  out.height = r.h;
  // Four bytes per pixel, with rows packed without padding, matching the pitch passed below. The
  // cast comes first so that the product is computed in size_t.
  out.rgba.assign(static_cast<std::size_t>(r.w) * r.h * 4, 0);
  if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), r.w * 4) != 0) {
    log::printParts("render: cannot read pixels: ", SDL_GetError());
    // A failed read leaves an empty buffer rather than a sized one full of zeros.
    out = PixelBuffer{};
    return false;
  }
  return true;
}

bool SdlRenderer::readPixels(PixelBuffer& out) {
  // A window's back buffer is undefined once shown; only offscreen targets
  // keep their last frame.
  if (!target_ || !hasLastFrame_) return false;
  return readTarget(RectF{0, 0, static_cast<float>(target_->w), static_cast<float>(target_->h)}, out);
}

bool SdlRenderer::capture(const std::function<void(Renderer&)>& draw, const RectF& region,
                          Color clear, PixelBuffer& out) {
  if (capturing_) {
    log::print("render: capture inside a capture refused");
    return false;
  }
  // Must be read before capturing_ is set, as metrics() would then return the stored metrics_
  // instead of the present size.
  const DisplayMetrics live = metrics();
  // Rounded up so that a partly covered last pixel is kept: a width of 100.5 at scale 1.5 is
  // 150.75, so 151 pixels.
  const int w = static_cast<int>(std::ceil(region.w * live.contentScale));
  const int h = static_cast<int>(std::ceil(region.h * live.contentScale));
  if (w <= 0 || h <= 0) return false;
  SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    log::printParts("render: cannot make capture target: ", SDL_GetError());
    return false;
  }
  SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_);
  const DisplayMetrics savedMetrics = metrics_;
  const std::vector<RectF> savedClips = clips_;
  // From here metrics() returns the capture's values, clips ignore the window's band, and
  // gpuTexture no longer skips textures still being decoded.
  capturing_ = true;
  metrics_ = live;
  metrics_.pixelWidth = w;
  metrics_.pixelHeight = h;
  // Shifts the region's top-left corner to pixel (0, 0) of the target: region.x = 20 at scale 2
  // gives an offset of -40.
  metrics_.offsetX = -region.x * live.contentScale;
  metrics_.offsetY = -region.y * live.contentScale;
  clips_.clear();
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, nullptr);
  const SDL_Color c = toSdl(clear);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
  draw(*this);
  clips_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Has to happen while the capture target is still bound, since SDL reads from the current one.
  const bool ok = readTarget(RectF{0, 0, static_cast<float>(w), static_cast<float>(h)}, out);
  SDL_SetRenderTarget(renderer_, previousTarget);
  SDL_DestroyTexture(target);
  // Cleared before applyClip, which looks at this flag to decide whether the window's band limits
  // drawing again.
  capturing_ = false;
  metrics_ = savedMetrics;
  clips_ = savedClips;
  // The callback changed SDL's clip rectangle, so the restored stack has to be applied for an
  // interrupted frame to go on as before.
  applyClip();
  return ok;
}

}  // namespace engine
