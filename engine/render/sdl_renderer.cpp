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

// Pictures smaller than this (device pixels) are not looked at as hiding
// others: too little to hide for the time the test takes.
constexpr float kOccluderMinArea = 48 * 48;
// Pixels per side of a block of a picture's alpha map (a byte each).
constexpr int kAlphaBlock = 4;
// Device pixels per side of a cell of a turned picture drawn in cells:
// small enough that most cells are wholly clear, wholly opaque or wholly
// under an opaque picture, large enough that the software renderer's cost
// per triangle does not eat the gain (measured on the run's cogs).
constexpr float kTurnedCell = 16;
constexpr int kMaxCells = 128;

using PixelRect = SdlRenderer::PixelRect;

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  const int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  const int r = std::min(a.x + a.w, b.x + b.w), bt = std::min(a.y + a.h, b.y + b.h);
  return PixelRect{l, t, std::max(0, r - l), std::max(0, bt - t)};
}
bool inside(const PixelRect& a, const PixelRect& b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}
// Pixels a draw of these bounds may touch (a pixel of margin).
PixelRect outerPixels(const RectF& b) {
  const int l = static_cast<int>(std::floor(b.x)) - 1, t = static_cast<int>(std::floor(b.y)) - 1;
  const int r = static_cast<int>(std::ceil(b.x + b.w)) + 1, bt = static_cast<int>(std::ceil(b.y + b.h)) + 1;
  return PixelRect{l, t, std::max(0, r - l), std::max(0, bt - t)};
}
PixelRect fromSdl(const SDL_Rect& r) { return PixelRect{r.x, r.y, r.w, r.h}; }

// SDL's software renderer scales an upright picture that leaves its target
// into a scratch picture of the whole size first and copies out the part
// that shows: twice the pixels, and an allocation, for a page drawn half
// off the screen. One axis of such a draw is cut here to the pixels that
// land on the target, keeping the texels the whole draw samples at both
// ends of the cut (SDL scales by nearest texel centres). `d0`, `d1`:
// device start and end; `t0`, `t1`: texture coordinates (0..1) over
// `texels`. False when the axis needs no cut.
bool cropAxis(float& d0, float& d1, float& t0, float& t1, int texels, int target) {
  // As SDL reads the draw: start and size truncated apart.
  const int start = static_cast<int>(d0), size = static_cast<int>(d1 - d0);
  const int first = static_cast<int>(t0 * static_cast<float>(texels));
  const int count = static_cast<int>(t1 * static_cast<float>(texels) - static_cast<float>(first));
  if (size <= 0 || count <= 0 || (start >= 0 && start + size <= target)) return false;
  const int a = std::max(0, -start), b = std::min(size, target - start);
  if (a >= b) return false;
  const std::int64_t step = (static_cast<std::int64_t>(count) << 16) / size;
  const auto sampled = [](int base, std::int64_t inc, int i) { return base + static_cast<int>((i * inc + inc / 2) >> 16); };
  // The cut scales by a step of its own, so some of its rows may sample
  // the texel next to the whole draw's: of the cuts that keep to the
  // source, the one that differs in the fewest is taken.
  const int n = b - a;
  const int from0 = sampled(first, step, a), to0 = sampled(first, step, b - 1) + 1;
  const auto differing = [&](int f, int e, int enough) {
    const std::int64_t inc = (static_cast<std::int64_t>(e - f) << 16) / n;
    int differ = 0;
    for (int j = 0; j < n && differ < enough; ++j) differ += sampled(f, inc, j) != sampled(first, step, a + j);
    return differ;
  };
  int from = from0, to = to0;
  int fewest = differing(from0, to0, n + 1);
  for (int f = from0 - 1; f <= from0 && fewest > 0; ++f) {
    for (int e = to0 - 1; e <= to0 + 1 && fewest > 0; ++e) {
      if (f < first || e > first + count || e <= f || (f == from0 && e == to0)) continue;
      const int differ = differing(f, e, fewest);
      if (differ < fewest) fewest = differ, from = f, to = e;
    }
  }
  d0 = static_cast<float>(start + a);
  d1 = static_cast<float>(start + b);
  // Half a texel in, so that SDL's truncation lands on `from` and `to`
  // (coordinates past 1 are refused).
  t0 = (static_cast<float>(from) + 0.5f) / static_cast<float>(texels);
  t1 = to >= texels ? 1.0f : (static_cast<float>(to) + 0.5f) / static_cast<float>(texels);
  return true;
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

SdlRenderer::SdlRenderer() = default;

// The alpha map of RGBA32 pixels (alpha in the fourth byte).
std::shared_ptr<const SdlRenderer::AlphaMap> SdlRenderer::readAlpha(const SDL_Surface& pixels,
                                                                    const Texture& texture) {
  auto map = std::make_shared<SdlRenderer::AlphaMap>();
  map->columns = (pixels.w + kAlphaBlock - 1) / kAlphaBlock;
  map->rows = (pixels.h + kAlphaBlock - 1) / kAlphaBlock;
  map->pixelsPerUnitX = static_cast<float>(pixels.w) / static_cast<float>(std::max(1, texture.width()));
  map->pixelsPerUnitY = static_cast<float>(pixels.h) / static_cast<float>(std::max(1, texture.height()));
  // Per block: seen a clear pixel (bit 0), seen a not wholly opaque one (bit 1).
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(map->columns) * map->rows, 0);
  std::vector<std::uint8_t> opaqueSeen(seen.size(), 0);
  const auto* base = static_cast<const std::uint8_t*>(pixels.pixels);
  for (int y = 0; y < pixels.h; ++y) {
    const std::uint8_t* row = base + static_cast<std::size_t>(y) * pixels.pitch;
    std::uint8_t* blockRow = seen.data() + static_cast<std::size_t>(y / kAlphaBlock) * map->columns;
    std::uint8_t* solidRow = opaqueSeen.data() + static_cast<std::size_t>(y / kAlphaBlock) * map->columns;
    for (int x = 0; x < pixels.w; ++x) {
      const std::uint8_t a = row[x * 4 + 3];
      blockRow[x / kAlphaBlock] |= a == 255 ? 0 : 1;  // not opaque
      solidRow[x / kAlphaBlock] |= a == 0 ? 0 : 1;    // not clear
    }
  }
  map->blocks.resize(seen.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    map->blocks[i] = !opaqueSeen[i] ? SdlRenderer::AlphaMap::kClear
                     : !seen[i]     ? SdlRenderer::AlphaMap::kSolid
                                    : SdlRenderer::AlphaMap::kMixed;
  }
  return map;
}

SdlRenderer::AlphaMap::Alpha SdlRenderer::AlphaMap::of(const RectF& src) const {
  return ofPixels(src.x * pixelsPerUnitX, src.y * pixelsPerUnitY, (src.x + src.w) * pixelsPerUnitX,
                  (src.y + src.h) * pixelsPerUnitY);
}

SdlRenderer::AlphaMap::Alpha SdlRenderer::AlphaMap::ofPixels(float px0, float py0, float px1, float py1) const {
  // A pixel's worth of margin: sampling at an edge may reach the next
  // pixel over.
  const int x0 = std::max(0, static_cast<int>(std::floor(px0)) - 1) / kAlphaBlock;
  const int y0 = std::max(0, static_cast<int>(std::floor(py0)) - 1) / kAlphaBlock;
  const int x1 = std::min(columns - 1, (static_cast<int>(std::ceil(px1)) + 1) / kAlphaBlock);
  const int y1 = std::min(rows - 1, (static_cast<int>(std::ceil(py1)) + 1) / kAlphaBlock);
  if (x0 > x1 || y0 > y1) return kMixed;
  const std::uint8_t first = blocks[static_cast<std::size_t>(y0) * columns + x0];
  if (first == kMixed) return kMixed;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (blocks[static_cast<std::size_t>(y) * columns + x] != first) return kMixed;
    }
  }
  return static_cast<Alpha>(first);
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
  metrics_ = metrics();
  clips_.clear();
  clipRects_.clear();
  clip_ = -1;
  counts_ = DrawCounts{};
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
    applyClip();
  } else {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
  }
  ++frame_;
}

void SdlRenderer::endFrame() {
  flush();
  lastCounts_ = counts_;
  SDL_RenderPresent(renderer_);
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
  if (it != gpu_.end()) return it->second.texture;
  SDL_Texture* t = nullptr;
  std::shared_ptr<const AlphaMap> alpha;
  if (SDL_Surface* pixels = texture->surface()) {
    t = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (!t) log::printParts("render: cannot upload ", texture->name(), ": ", SDL_GetError());
    else SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Pages (read from files) are drawn turned and in parts; what of them
    // is clear or opaque is read while their pixels are still here.
    if (t && software_ && !texture->opaque() && releaseUploadedPixels_ && SDL_MUSTLOCK(pixels) == 0 &&
        pixels->format->format == SDL_PIXELFORMAT_RGBA32 && texture->holdsPixels() && !texture->name().empty() &&
        texture->name() != "solid" && texture->name() != "text") {
      alpha = readAlpha(*pixels, *texture);
    }
  }
  gpu_[texture->id()] = GpuCopy{t, texture, alpha};
  // The renderer's copy is now the one in memory.
  if (t && releaseUploadedPixels_) texture->releasePixels();
  return t;
}

void SdlRenderer::uploadAhead(const std::shared_ptr<Texture>& texture) {
  if (!texture || gpu_.count(texture->id()) != 0 || !texture->decoded()) return;
  gpuTexture(texture);
}

void SdlRenderer::drawImage(const std::shared_ptr<Texture>& texture, const RectF& src,
                            const Quad& dst, Color tint) {
  if (!texture || tint.a <= 0 || texture->width() <= 0 || texture->height() <= 0) return;
  Quad device;
  for (int i = 0; i < 4; ++i) device.p[i] = metrics_.canvasToDevice(dst.p[i]);
  const RectF bounds = device.bounds();
  const PixelRect reach = reachOf(bounds);
  if (reach.w <= 0 || reach.h <= 0) {
    ++counts_.outside;  // nothing of it can show: not even uploaded
    return;
  }
  const SDL_Color col = toSdl(tint);
  const bool turnedInCells =
      software_ && !isUpright(device) && std::max(bounds.w, bounds.h) > 2 * kTurnedCell;
  const bool mayHide = col.a == 255 && bounds.w * bounds.h >= kOccluderMinArea;
  // Not decoded yet. A picture drawn as it comes is left out until its
  // pixels are there, so no frame waits for a decoder; one to be drawn
  // whole waits for them - now when it may hide others or goes in cells
  // (both read its pixels), else only once the frame knows it shows.
  bool late = false;
  if (!capturing_ && gpu_.count(texture->id()) == 0) {
    if (!texture->drawnWhole()) {
      if (!texture->ready()) return;
    } else if (!texture->decoded()) {
      late = !mayHide && !turnedInCells;
    }
  }
  SDL_Texture* t = late ? nullptr : gpuTexture(texture);
  if (!late && !t) return;
  const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  const float u0 = src.x / tw, v0 = src.y / th, u1 = (src.x + src.w) / tw, v1 = (src.y + src.h) / th;
  const bool opaque = texture->opaque() && col.a == 255;
  static const GpuCopy kNotUploaded;
  const GpuCopy& copy = late ? kNotUploaded : gpu_[texture->id()];
  // At full alpha a picture hides what lies under its opaque pixels.
  if (mayHide && (copy.alpha || texture->opaque())) addOccluder(device, src, reach, copy.alpha.get());
  if (turnedInCells && (copy.alpha || texture->opaque())) {
    drawTurnedInCells(t, copy, *texture, src, device, tint);
    return;
  }
  const int first = static_cast<int>(vertices_.size());
  const int n = software_ ? softwareGridSize(device, src) : 1;
  if (n == 1) {
    Quad drawn = device;
    float du0 = u0, dv0 = v0, du1 = u1, dv1 = v1;
    // An opaque upright picture (not mirrored) that leaves the target is
    // cut to what lands on it. (A blended one is not: SDL's scaled blend
    // straight onto the target costs more than its scratch picture.)
    int texelsW = 0, texelsH = 0;
    if (software_ && t && opaque && isUpright(device) && device.p[0].x < device.p[2].x && device.p[0].y < device.p[2].y &&
        SDL_QueryTexture(t, nullptr, nullptr, &texelsW, &texelsH) == 0) {
      float l = device.p[0].x, r = device.p[2].x, tp = device.p[0].y, b = device.p[2].y;
      const bool cutX = cropAxis(l, r, du0, du1, texelsW, metrics_.pixelWidth);
      const bool cutY = cropAxis(tp, b, dv0, dv1, texelsH, metrics_.pixelHeight);
      if (cutX || cutY) drawn = Quad{{{l, tp}, {r, tp}, {r, b}, {l, b}}};
    }
    const SDL_FPoint uv[4] = {{du0, dv0}, {du1, dv0}, {du1, dv1}, {du0, dv1}};
    for (int i = 0; i < 4; ++i) vertices_.push_back(SDL_Vertex{SDL_FPoint{drawn.p[i].x, drawn.p[i].y}, col, uv[i]});
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    queue(t, first, kIndices, 6, reach, drawn, opaque);
    if (late) pending_.back().late = texture;
    return;
  }
  // A grid of (n + 1)^2 shared vertices over the quad (p0 top-left, p1
  // top-right, p2 bottom-right, p3 bottom-left), two triangles per cell.
  for (int j = 0; j <= n; ++j) {
    const float fy = static_cast<float>(j) / static_cast<float>(n);
    const Vec2 left{device.p[0].x + (device.p[3].x - device.p[0].x) * fy,
                    device.p[0].y + (device.p[3].y - device.p[0].y) * fy};
    const Vec2 right{device.p[1].x + (device.p[2].x - device.p[1].x) * fy,
                     device.p[1].y + (device.p[2].y - device.p[1].y) * fy};
    for (int i = 0; i <= n; ++i) {
      const float fx = static_cast<float>(i) / static_cast<float>(n);
      vertices_.push_back(SDL_Vertex{SDL_FPoint{left.x + (right.x - left.x) * fx, left.y + (right.y - left.y) * fx},
                                     col, SDL_FPoint{u0 + (u1 - u0) * fx, v0 + (v1 - v0) * fy}});
    }
  }
  std::vector<int> idx;
  idx.reserve(static_cast<std::size_t>(6 * n * n));
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      idx.insert(idx.end(), {a, b, c, a, c, d});
    }
  }
  queue(t, first, idx.data(), static_cast<int>(idx.size()), reach, device, opaque);
  if (late) pending_.back().late = texture;
}

void SdlRenderer::drawTurnedInCells(SDL_Texture* t, const GpuCopy& copy, const Texture& texture,
                                    const RectF& src, const Quad& device, Color tint) {
  const SDL_Color col = toSdl(tint);
  const RectF bounds = device.bounds();
  const int n = std::clamp(static_cast<int>(std::ceil(std::max(bounds.w, bounds.h) / kTurnedCell)),
                           softwareGridSize(device, src), kMaxCells);
  const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
  // A point of the quad at (fx, fy) of its sides (p0 top-left of the source).
  const auto at = [&device](float fx, float fy) {
    const Vec2& a = device.p[0];
    const Vec2& b = device.p[1];
    const Vec2& d = device.p[3];
    return Vec2{a.x + (b.x - a.x) * fx + (d.x - a.x) * fy, a.y + (b.y - a.y) * fx + (d.y - a.y) * fy};
  };
  const auto emit = [&](float fx0, float fy0, float fx1, float fy1) {
    const Quad cell{{at(fx0, fy0), at(fx1, fy0), at(fx1, fy1), at(fx0, fy1)}};
    const PixelRect reach = reachOf(cell.bounds());
    if (reach.w <= 0 || reach.h <= 0) {
      ++counts_.outside;
      return;
    }
    const RectF cellSrc{src.x + src.w * fx0, src.y + src.h * fy0, src.w * (fx1 - fx0), src.h * (fy1 - fy0)};
    const AlphaMap::Alpha alpha = texture.opaque() ? AlphaMap::kSolid : copy.alpha->of(cellSrc);
    if (alpha == AlphaMap::kClear) {
      ++counts_.clear;  // nothing of it shows
      return;
    }
    const float u0 = cellSrc.x / tw, v0 = cellSrc.y / th;
    const float u1 = (cellSrc.x + cellSrc.w) / tw, v1 = (cellSrc.y + cellSrc.h) / th;
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const int first = static_cast<int>(vertices_.size());
    for (int k = 0; k < 4; ++k) vertices_.push_back(SDL_Vertex{SDL_FPoint{cell.p[k].x, cell.p[k].y}, col, uv[k]});
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    queue(t, first, kIndices, 6, reach, cell, alpha == AlphaMap::kSolid && col.a == 255);
  };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      emit(static_cast<float>(i) / static_cast<float>(n), static_cast<float>(j) / static_cast<float>(n),
           static_cast<float>(i + 1) / static_cast<float>(n), static_cast<float>(j + 1) / static_cast<float>(n));
    }
  }
}

void SdlRenderer::fillPolygon(const std::vector<Vec2>& points, Color color) {
  if (points.size() < 3 || color.a <= 0) return;
  const SDL_Color col = toSdl(color);
  const int first = static_cast<int>(vertices_.size());
  float l = 0, t = 0, r = 0, b = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec2 d = metrics_.canvasToDevice(points[i]);
    if (i == 0) l = r = d.x, t = b = d.y;
    l = std::min(l, d.x), r = std::max(r, d.x), t = std::min(t, d.y), b = std::max(b, d.y);
    vertices_.push_back(SDL_Vertex{SDL_FPoint{d.x, d.y}, col, SDL_FPoint{0, 0}});
  }
  const RectF bounds{l, t, r - l, b - t};
  const PixelRect reach = reachOf(bounds);
  if (reach.w <= 0 || reach.h <= 0) {
    ++counts_.outside;
    vertices_.resize(static_cast<std::size_t>(first));
    return;
  }
  std::vector<int> idx;
  idx.reserve((points.size() - 2) * 3);
  for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
    idx.insert(idx.end(), {0, i, i + 1});
  }
  // A solid upright rectangle hides what lies beneath it (blended at full
  // alpha, it paints its own colour).
  const Quad box{{{l, t}, {r, t}, {r, b}, {l, b}}};
  if (points.size() == 4 && col.a == 255 && bounds.w * bounds.h >= kOccluderMinArea) {
    Quad corners;
    for (int i = 0; i < 4; ++i) corners.p[i] = metrics_.canvasToDevice(points[static_cast<std::size_t>(i)]);
    if (isUpright(corners)) addOccluder(box, bounds, reach, nullptr);
  }
  queue(nullptr, first, idx.data(), static_cast<int>(idx.size()), reach, box, false);
}

void SdlRenderer::drawText(const TextStyle& style, const std::string& text, const TextLayout& layout,
                           const Affine& transform, Color color) {
  if (text.empty() || color.a <= 0) return;
  const Quad box = Quad::fromRect(transform, RectF{0, 0, layout.boxWidth, layout.height});
  Quad device;
  for (int i = 0; i < 4; ++i) device.p[i] = metrics_.canvasToDevice(box.p[i]);
  const PixelRect reach = reachOf(device.bounds());
  if (reach.w <= 0 || reach.h <= 0) {
    ++counts_.outside;  // nothing of it can show: not even rasterised
    return;
  }
  const float scale = metrics_.contentScale * std::sqrt(std::fabs(transform.determinant()));
  // Rasterise at the scale the text is seen at, in steps of 1/8 so that a
  // tween of the scale does not make a new texture every frame.
  const float rasterScale = std::max(0.125f, std::round(scale * 8) / 8);
  std::string key = style.font;
  for (float part : {style.size, static_cast<float>(style.align), style.wrapWidth, rasterScale}) {
    key += '|';
    key += std::to_string(part);
  }
  key += '|';
  key += text;
  auto& entry = textCache_[key];
  if (!entry.texture) {
    entry.texture = renderText(style, text, rasterScale);
    entry.boxWidth = layout.boxWidth;
    entry.boxHeight = layout.height;
  }
  entry.lastFrame = frame_;
  if (!entry.texture) return;
  const Quad q = Quad::fromRect(transform, RectF{0, 0, entry.boxWidth, entry.boxHeight});
  drawImage(entry.texture,
            RectF{0, 0, static_cast<float>(entry.texture->width()),
                  static_cast<float>(entry.texture->height())},
            q, color);
}

void SdlRenderer::applyClip() {
  // A window's frame never leaves the band (the bars stay bare); a capture
  // draws into a target of its own. The clip is set on the renderer when
  // the frame's list is drawn.
  const bool inBand = window_ && !capturing_;
  if (clips_.empty()) {
    if (!inBand) {
      clip_ = -1;
      return;
    }
    clipRects_.push_back(fromSdl(toPixels(band_)));
  } else {
    SDL_Rect r = toPixels(clips_.back());
    if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-10, -10, 1, 1};  // clips everything
    clipRects_.push_back(fromSdl(r));
  }
  clip_ = static_cast<int>(clipRects_.size()) - 1;
}

SdlRenderer::PixelRect SdlRenderer::reachOf(const RectF& deviceBounds) const {
  PixelRect reach = intersect(outerPixels(deviceBounds), PixelRect{0, 0, metrics_.pixelWidth, metrics_.pixelHeight});
  if (clip_ >= 0) reach = intersect(reach, clipRects_[static_cast<std::size_t>(clip_)]);
  return reach;
}

void SdlRenderer::queue(SDL_Texture* texture, int firstVertex, const int* indices, int indexCount,
                        const PixelRect& reach, const Quad& shape, bool opaque) {
  Pending p;
  p.texture = texture;
  p.firstVertex = firstVertex;
  p.vertexCount = static_cast<int>(vertices_.size()) - firstVertex;
  p.firstIndex = static_cast<int>(indices_.size());
  p.indexCount = indexCount;
  p.clip = clip_;
  p.reach = reach;
  p.shape = shape;
  p.opaque = opaque;
  p.fullAlpha = indexCount > 0 && vertices_[static_cast<std::size_t>(firstVertex)].color.a == 255;
  indices_.insert(indices_.end(), indices, indices + indexCount);
  pending_.push_back(p);
}

void SdlRenderer::addOccluder(const Quad& device, const RectF& src, const PixelRect& reach, const AlphaMap* alpha) {
  Occluder o;
  o.firstPending = static_cast<int>(pending_.size());
  o.reach = reach;
  o.origin = device.p[0];
  o.e1 = Vec2{device.p[1].x - device.p[0].x, device.p[1].y - device.p[0].y};
  o.e2 = Vec2{device.p[3].x - device.p[0].x, device.p[3].y - device.p[0].y};
  o.det = o.e1.x * o.e2.y - o.e1.y * o.e2.x;
  if (!(std::fabs(o.det) >= 1)) return;  // a sliver hides nothing
  const float kx = alpha ? alpha->pixelsPerUnitX : 1, ky = alpha ? alpha->pixelsPerUnitY : 1;
  o.src = RectF{src.x * kx, src.y * ky, src.w * kx, src.h * ky};
  o.margin = std::sqrt(std::fabs(o.src.w * o.src.h / o.det)) + 1;
  o.alpha = alpha;
  occluders_.push_back(o);
}

bool SdlRenderer::Occluder::hides(const PixelRect& r, const Quad& shape) const {
  if (!inside(r, reach)) return false;
  // Where the corners of the quad land in the picture; the picture being
  // affine on the screen, the pixels in between land inside their bounds.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int k = 0; k < 4; ++k) {
    const float dx = shape.p[k].x - origin.x, dy = shape.p[k].y - origin.y;
    const float fx = (dx * e2.y - dy * e2.x) / det, fy = (e1.x * dy - e1.y * dx) / det;
    const float px = src.x + src.w * fx, py = src.y + src.h * fy;
    if (k == 0) x0 = x1 = px, y0 = y1 = py;
    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
  }
  // A device pixel's worth around the quad (rasterising rounds), a pixel
  // of the picture's for sampling; and only its own pixels count (the
  // page's next frame is someone else's).
  x0 -= margin, y0 -= margin, x1 += margin, y1 += margin;
  const float left = std::min(src.x, src.x + src.w), right = std::max(src.x, src.x + src.w);
  const float top = std::min(src.y, src.y + src.h), bottom = std::max(src.y, src.y + src.h);
  if (x0 < left || x1 > right || y0 < top || y1 > bottom) return false;
  return !alpha || alpha->ofPixels(x0, y0, x1, y1) == AlphaMap::kSolid;
}

void SdlRenderer::flush() {
  if (pending_.empty()) {
    occluders_.clear();
    return;
  }
  // Back to front: a draw wholly under the opaque pixels of a picture
  // drawn after it cannot show. A picture hides only what comes before its
  // own first draw.
  std::vector<bool> hidden(pending_.size(), false);
  std::vector<const Occluder*> above;
  std::size_t next = occluders_.size();
  for (std::size_t i = pending_.size(); i-- > 0;) {
    while (next > 0 && occluders_[next - 1].firstPending > static_cast<int>(i)) above.push_back(&occluders_[--next]);
    const Pending& p = pending_[i];
    for (const Occluder* o : above) {
      if (o->hides(p.reach, p.shape)) {
        hidden[i] = true;
        break;
      }
    }
  }
  int clip = -2;  // not yet set in this pass
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (hidden[i]) {
      ++counts_.hidden;
      continue;
    }
    Pending& p = pending_[i];
    if (p.late) {
      // It shows: its pixels are waited for now.
      p.texture = gpuTexture(p.late);
      if (!p.texture) continue;
      p.opaque = p.late->opaque() && p.fullAlpha;
    }
    ++counts_.made;
    if (p.clip != clip) {
      clip = p.clip;
      if (clip < 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
      } else {
        const PixelRect& c = clipRects_[static_cast<std::size_t>(clip)];
        const SDL_Rect r{c.x, c.y, c.w, c.h};
        SDL_RenderSetClipRect(renderer_, &r);
      }
    }
    if (p.texture) SDL_SetTextureBlendMode(p.texture, p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, p.texture, &vertices_[static_cast<std::size_t>(p.firstVertex)], p.vertexCount,
                       &indices_[static_cast<std::size_t>(p.firstIndex)], p.indexCount);
  }
  pending_.clear();
  occluders_.clear();
  vertices_.clear();
  indices_.clear();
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
  const DisplayMetrics live = metrics();
  const int w = static_cast<int>(std::ceil(region.w * live.contentScale));
  const int h = static_cast<int>(std::ceil(region.h * live.contentScale));
  if (w <= 0 || h <= 0) return false;
  SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    log::printParts("render: cannot make capture target: ", SDL_GetError());
    return false;
  }
  // What the frame has drawn so far goes to the frame's own target.
  flush();
  SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_);
  const DisplayMetrics savedMetrics = metrics_;
  const std::vector<RectF> savedClips = clips_;
  const int savedClip = clip_;
  capturing_ = true;
  metrics_ = live;
  metrics_.pixelWidth = w;
  metrics_.pixelHeight = h;
  metrics_.offsetX = -region.x * live.contentScale;
  metrics_.offsetY = -region.y * live.contentScale;
  clips_.clear();
  clip_ = -1;
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, nullptr);
  const SDL_Color c = toSdl(clear);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
  draw(*this);
  flush();
  clips_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  const bool ok = readTarget(RectF{0, 0, static_cast<float>(w), static_cast<float>(h)}, out);
  SDL_SetRenderTarget(renderer_, previousTarget);
  SDL_DestroyTexture(target);
  capturing_ = false;
  metrics_ = savedMetrics;
  clips_ = savedClips;
  clip_ = savedClip;
  return ok;
}

}  // namespace engine
