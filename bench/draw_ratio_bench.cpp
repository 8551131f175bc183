// One run frame of level 0 drawn with the real atlases on the software
// renderer at the game's window size, beside a bare SDL program drawing the
// same frame.
//
// The floor: the bare program gets every draw the game's display list
// makes for that frame (recorded on the null renderer: every image, shape
// and text, in order, with its source rectangle, device quad, tint and
// clip; nothing left out because it is off the screen or covered) and draws
// each of them itself on an SDL software renderer of the same size, from its
// own textures of the same page files (SDL_image), every texture blended as
// the game's draws are, texts from the same rasterised pictures. It draws
// each kind of sprite (upright, mirrored or turned, small or large; filled
// rectangles and polygons) with the SDL call that is fastest for that kind
// on this machine: SDL_RenderCopyF, SDL_RenderCopyExF and SDL_RenderGeometry
// are each timed on the frame's own sprites of that kind first (FillRectF
// and Geometry for fills). So it is the same picture, made the fastest way
// bare SDL makes it draw by draw; the game is ahead of it only by drawing
// less (what cannot show, and opaque images without blending).
//
// The check that it is the same work: both pictures are read back and
// compared pixel by pixel (`differing_pct`: pixels differing by more than
// kPixelTolerance in a channel, which sampling at the edges of turned and
// stretched sprites explains; a sprite missed or added shows as far more).
//
// Both draw the frame in turns; reported are the median of each (ms) and
// their ratio (game / bare, below 1 when the game draws faster; the goal is
// at most 0.6). The methods chosen are printed once on stderr.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/render/null_renderer.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "level_run.h"

namespace {

// Frames of play before the frame that is drawn: the robot is climbing, the
// floors, bolts, pipes, background, HUD and water are all in the picture.
constexpr int kPlayFrames = 150;
constexpr int kRounds = 40;
constexpr int kCalibrationRounds = 15;
constexpr int kPixelTolerance = 48;
// A sprite at most this many device pixels across counts as small.
constexpr float kSmallSprite = 64;

SDL_Color toSdl(engine::Color c) {
  auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return SDL_Color{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

template <class Fn>
double timeMs(Fn&& fn) {
  const auto begin = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

enum class Method { Copy, CopyEx, Geometry, FillRect };
const char* methodName(Method m) {
  switch (m) {
    case Method::Copy: return "SDL_RenderCopyF";
    case Method::CopyEx: return "SDL_RenderCopyExF";
    case Method::Geometry: return "SDL_RenderGeometry";
    case Method::FillRect: return "SDL_RenderFillRectF";
  }
  return "?";
}

// The bare program: its own renderer, its own textures of the same files.
class BareDrawing {
 public:
  BareDrawing(int width, int height) {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (target_) renderer_ = SDL_CreateSoftwareRenderer(target_);
    if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  ~BareDrawing() {
    for (auto& [key, texture] : textures_) SDL_DestroyTexture(texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
  }
  bool ok() const { return renderer_ != nullptr; }

  // Turns the recorded draw calls into the bare program's own list.
  bool prepare(const std::vector<engine::DrawCommand>& commands, const engine::DisplayMetrics& m) {
    std::vector<SDL_Rect> clips;
    for (const engine::DrawCommand& c : commands) {
      using Kind = engine::DrawCommand::Kind;
      if (c.kind == Kind::PushClip) {
        const engine::Vec2 a = m.canvasToDevice({c.src.x, c.src.y});
        const engine::Vec2 b = m.canvasToDevice({c.src.x + c.src.w, c.src.y + c.src.h});
        SDL_Rect r = toPixels(a.x, a.y, b.x, b.y);
        if (!clips.empty()) SDL_IntersectRect(&r, &clips.back(), &r);
        clips.push_back(r);
        continue;
      }
      if (c.kind == Kind::PopClip) {
        if (!clips.empty()) clips.pop_back();
        continue;
      }
      Sprite s;
      s.clipped = !clips.empty();
      if (s.clipped) s.clip = clips.back();
      s.color = toSdl(c.color);
      if (s.color.a == 0) continue;  // draws nothing, in the game as in SDL
      if (c.kind == Kind::Polygon) {
        for (const engine::Vec2& p : c.points) s.points.push_back(m.canvasToDevice(p));
        s.shape = isRect(s.points) ? Shape::FillRect : Shape::FillPolygon;
      } else {
        if (c.kind == Kind::Image) {
          s.texture = textureFor(*c.texture);
          s.src = SDL_Rect{static_cast<int>(c.src.x), static_cast<int>(c.src.y), static_cast<int>(c.src.w),
                           static_cast<int>(c.src.h)};
          s.uv = uvOf(c.src, static_cast<float>(c.texture->width()), static_cast<float>(c.texture->height()));
        } else {
          s.texture = textTexture(c, m, &s.src);
          s.uv = {0, 0, 1, 1};
        }
        if (!s.texture) return false;
        for (int i = 0; i < 4; ++i) s.quad[i] = m.canvasToDevice(c.quad.p[i]);
        place(s);
      }
      const float extent = std::max(s.bounds.w, s.bounds.h);
      s.kind = static_cast<int>(s.shape) * 2 + (extent <= kSmallSprite ? 0 : 1);
      sprites_.push_back(std::move(s));
    }
    return true;
  }

  // Times every method a kind of sprite allows on the frame's sprites of
  // that kind and keeps the fastest.
  void chooseMethods() {
    std::map<int, std::vector<const Sprite*>> byKind;
    for (const Sprite& s : sprites_) byKind[s.kind].push_back(&s);
    for (auto& [kind, sprites] : byKind) {
      Method best = Method::Geometry;
      double bestMs = -1;
      for (Method method : methodsFor(sprites.front()->shape)) {
        std::vector<double> times;
        for (int round = 0; round < kCalibrationRounds; ++round) {
          times.push_back(timeMs([&] {
            for (const Sprite* s : sprites) draw(*s, method);
            SDL_RenderFlush(renderer_);
          }));
        }
        const double ms = median(times);
        if (bestMs < 0 || ms < bestMs) {
          bestMs = ms;
          best = method;
        }
      }
      chosen_[kind] = best;
      report_.push_back(std::string(kindName(kind)) + ": " + std::to_string(sprites.size()) + " sprites, " +
                        methodName(best));
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
  }

  void drawFrame() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    for (const Sprite& s : sprites_) draw(s, chosen_.at(s.kind));
    SDL_RenderPresent(renderer_);
  }

  // The last frame's pixels (RGBA).
  engine::PixelBuffer pixels() const {
    engine::PixelBuffer out;
    out.width = target_->w;
    out.height = target_->h;
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.width * 4);
    return out;
  }
  std::size_t sprites() const { return sprites_.size(); }
  const std::vector<std::string>& report() const { return report_; }

 private:
  enum class Shape { Upright, MirroredOrSquare, Turned, FillRect, FillPolygon };
  static const char* kindName(int kind) {
    static const char* names[] = {"small upright",  "large upright",  "small mirrored", "large mirrored",
                                  "small turned",   "large turned",   "small filled rectangle",
                                  "large filled rectangle", "small filled polygon", "large filled polygon"};
    return names[kind];
  }
  static std::vector<Method> methodsFor(Shape shape) {
    switch (shape) {
      case Shape::Upright: return {Method::Copy, Method::CopyEx, Method::Geometry};
      case Shape::MirroredOrSquare:
      case Shape::Turned: return {Method::CopyEx, Method::Geometry};
      case Shape::FillRect: return {Method::FillRect, Method::Geometry};
      case Shape::FillPolygon: return {Method::Geometry};
    }
    return {Method::Geometry};
  }

  struct Sprite {
    Shape shape = Shape::Upright;
    int kind = 0;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    SDL_FRect uv{};  // u0, v0, u1, v1
    engine::Vec2 quad[4];
    SDL_FRect dst{};  // RenderCopyExF: the unturned box about the centre
    SDL_FRect bounds{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{};
    std::vector<engine::Vec2> points;
    bool clipped = false;
    SDL_Rect clip{};
  };

  static SDL_Rect toPixels(float l, float t, float r, float b) {
    const int x0 = static_cast<int>(std::floor(l + 0.5f)), y0 = static_cast<int>(std::floor(t + 0.5f));
    const int x1 = static_cast<int>(std::floor(r + 0.5f)), y1 = static_cast<int>(std::floor(b + 0.5f));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  static SDL_FRect uvOf(const engine::RectF& src, float tw, float th) {
    return SDL_FRect{src.x / tw, src.y / th, (src.x + src.w) / tw, (src.y + src.h) / th};
  }
  static bool isRect(const std::vector<engine::Vec2>& p) {
    return p.size() == 4 && p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x;
  }

  // The quad as centre, size, angle and mirror for RenderCopyExF, and its
  // kind of shape.
  static void place(Sprite& s) {
    const engine::Vec2* p = s.quad;
    const float ux = p[1].x - p[0].x, uy = p[1].y - p[0].y;
    const float vx = p[3].x - p[0].x, vy = p[3].y - p[0].y;
    const float w = std::sqrt(ux * ux + uy * uy), h = std::sqrt(vx * vx + vy * vy);
    const float cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2;
    s.dst = SDL_FRect{cx - w / 2, cy - h / 2, w, h};
    s.angle = std::atan2(uy, ux) * 180.0 / M_PI;
    if (ux * vy - uy * vx < 0) s.flip = SDL_FLIP_VERTICAL;
    float l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
    for (int i = 1; i < 4; ++i) {
      l = std::min(l, p[i].x), r = std::max(r, p[i].x), t = std::min(t, p[i].y), b = std::max(b, p[i].y);
    }
    s.bounds = SDL_FRect{l, t, r - l, b - t};
    const bool square = std::fabs(uy) < 1e-3f && std::fabs(vx) < 1e-3f;
    const bool onSide = std::fabs(ux) < 1e-3f && std::fabs(vy) < 1e-3f;
    if (square && ux > 0 && vy > 0) {
      s.shape = Shape::Upright;
    } else if (square || onSide) {
      s.shape = Shape::MirroredOrSquare;
    } else {
      s.shape = Shape::Turned;
    }
  }

  void draw(const Sprite& s, Method method) {
    if (s.clipped) {
      SDL_RenderSetClipRect(renderer_, &s.clip);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
    switch (method) {
      case Method::Copy:
        SDL_SetTextureColorMod(s.texture, s.color.r, s.color.g, s.color.b);
        SDL_SetTextureAlphaMod(s.texture, s.color.a);
        SDL_RenderCopyF(renderer_, s.texture, &s.src, &s.dst);
        break;
      case Method::CopyEx:
        SDL_SetTextureColorMod(s.texture, s.color.r, s.color.g, s.color.b);
        SDL_SetTextureAlphaMod(s.texture, s.color.a);
        SDL_RenderCopyExF(renderer_, s.texture, &s.src, &s.dst, s.angle, nullptr, s.flip);
        break;
      case Method::FillRect: {
        SDL_SetRenderDrawColor(renderer_, s.color.r, s.color.g, s.color.b, s.color.a);
        const auto& p = s.points;
        const SDL_FRect r{std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::fabs(p[1].x - p[0].x),
                          std::fabs(p[3].y - p[0].y)};
        SDL_RenderFillRectF(renderer_, &r);
        break;
      }
      case Method::Geometry:
        if (s.texture) {
          const SDL_FPoint uv[4] = {{s.uv.x, s.uv.y}, {s.uv.w, s.uv.y}, {s.uv.w, s.uv.h}, {s.uv.x, s.uv.h}};
          SDL_Vertex v[4];
          for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{SDL_FPoint{s.quad[i].x, s.quad[i].y}, s.color, uv[i]};
          static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
          SDL_RenderGeometry(renderer_, s.texture, v, 4, kIndices, 6);
        } else {
          std::vector<SDL_Vertex> v;
          for (const engine::Vec2& point : s.points) v.push_back(SDL_Vertex{SDL_FPoint{point.x, point.y}, s.color, {0, 0}});
          std::vector<int> idx;
          for (int i = 1; i + 1 < static_cast<int>(s.points.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
          SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                             static_cast<int>(idx.size()));
        }
        break;
    }
  }

  SDL_Texture* textureFor(const engine::Texture& texture) {
    auto it = textures_.find(texture.name());
    if (it != textures_.end()) return it->second;
    SDL_Texture* made = nullptr;
    std::error_code ec;
    if (std::filesystem::is_regular_file(texture.name(), ec)) {
      made = IMG_LoadTexture(renderer_, texture.name().c_str());
    } else if (SDL_Surface* own = texture.surface()) {
      made = SDL_CreateTextureFromSurface(renderer_, own);  // a picture made in memory
    }
    if (made) SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    textures_[texture.name()] = made;
    return made;
  }
  // The text rasterised as the game rasterises it, at the scale it is seen.
  SDL_Texture* textTexture(const engine::DrawCommand& c, const engine::DisplayMetrics& m, SDL_Rect* src) {
    const engine::TextLayout layout = engine::layoutText(c.style, c.text);
    const float dx = c.quad.p[1].x - c.quad.p[0].x, dy = c.quad.p[1].y - c.quad.p[0].y;
    const float seen = layout.boxWidth > 0 ? std::sqrt(dx * dx + dy * dy) / layout.boxWidth : 1;
    const float scale = std::max(0.125f, std::round(m.contentScale * seen * 8) / 8);
    const std::string key = "text|" + c.style.font + "|" + std::to_string(c.style.size) + "|" +
                            std::to_string(scale) + "|" + c.text;
    auto it = textures_.find(key);
    SDL_Texture* made = nullptr;
    if (it != textures_.end()) {
      made = it->second;
    } else {
      std::shared_ptr<engine::Texture> picture = engine::renderText(c.style, c.text, scale);
      if (picture && picture->surface()) made = SDL_CreateTextureFromSurface(renderer_, picture->surface());
      if (made) SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
      textures_[key] = made;
    }
    int w = 0, h = 0;
    if (made) SDL_QueryTexture(made, nullptr, nullptr, &w, &h);
    *src = SDL_Rect{0, 0, w, h};
    return made;
  }

  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unordered_map<std::string, SDL_Texture*> textures_;
  std::vector<Sprite> sprites_;
  std::map<int, Method> chosen_;
  std::vector<std::string> report_;
};

// Pixels of two pictures of one size that differ by more than the
// tolerance in a channel, in percent.
double differingPercent(const engine::PixelBuffer& a, const engine::PixelBuffer& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 100;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > kPixelTolerance) {
        ++differ;
        break;
      }
    }
  }
  return 100.0 * static_cast<double>(differ) / static_cast<double>(a.rgba.size() / 4);
}

void BM_RunFrameDrawVsBareSdl(benchmark::State& state) {
  const bench::WindowSize window = bench::gameWindowSize();
  bench::LevelRun run([window](const engine::Clock& clock) {
    return engine::Runtime::offscreen(clock, game::config::content(), window.width, window.height);
  });
  if (!run.ok() || !run.enterAndPlay()) {
    state.SkipWithError("the run did not start");
    return;
  }
  run.pilot(kPlayFrames);

  // What the frame draws, recorded at the same device size.
  engine::NullRenderer recorder(game::config::content(), window.width, window.height);
  recorder.beginFrame(engine::Color{0, 0, 0, 1});
  run.runtime().stage().draw(recorder, engine::Affine{}, 1.0f);
  recorder.endFrame();
  BareDrawing bare(window.width, window.height);
  if (!bare.ok() || !bare.prepare(recorder.commands(), run.runtime().metrics())) {
    state.SkipWithError("the bare program could not load the pages");
    return;
  }
  bare.chooseMethods();
  static bool reported = false;
  if (!reported) {
    for (const std::string& line : bare.report()) std::fprintf(stderr, "bare SDL, %s\n", line.c_str());
    reported = true;
  }

  // The same picture?
  run.runtime().drawFrame();
  engine::PixelBuffer gamePicture;
  run.runtime().renderer().readPixels(gamePicture);
  bare.drawFrame();
  const double differing = differingPercent(gamePicture, bare.pixels());

  std::vector<double> game, plain;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      game.push_back(timeMs([&run] { run.runtime().drawFrame(); }));
      plain.push_back(timeMs([&bare] { bare.drawFrame(); }));
    }
  }
  const double g = median(game), b = median(plain);
  state.counters["sprites"] = static_cast<double>(bare.sprites());
  state.counters["game_draw_ms"] = g;
  state.counters["bare_sdl_ms"] = b;
  state.counters["ratio"] = b > 0 ? g / b : 0;
  state.counters["differing_pct"] = differing;
}
BENCHMARK(BM_RunFrameDrawVsBareSdl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
