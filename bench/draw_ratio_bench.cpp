// One run frame of level 0 drawn with the real atlases on the software
// renderer at the game's window size, beside a bare SDL program drawing the
// same sprites: the same page files loaded by SDL_image, the same number of
// quads of the same source rectangles, device sizes, turns, mirrors, tints
// and clips through SDL_RenderCopyExF / SDL_RenderFillRectF on an SDL
// software renderer of the same size. Text boxes are drawn by the bare side
// as textured quads of the same size. Both draw the frame in turns; reported
// are the median of each (ms) and their ratio (game / bare, below 1 when the
// game draws faster).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "engine/render/null_renderer.h"
#include "engine/render/texture.h"
#include "level_run.h"

namespace {

// Frames of play before the frame that is drawn: the robot is climbing, the
// floors, bolts, pipes, background, HUD and water are all in the picture.
constexpr int kPlayFrames = 150;
constexpr int kRounds = 40;

SDL_Color toSdl(engine::Color c) {
  auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return SDL_Color{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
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
    for (const engine::DrawCommand& c : commands) {
      Sprite s;
      s.kind = c.kind;
      s.color = toSdl(c.color);
      if (c.kind == engine::DrawCommand::Kind::Image || c.kind == engine::DrawCommand::Kind::Text) {
        s.texture = c.kind == engine::DrawCommand::Kind::Image ? textureFor(*c.texture) : textTexture();
        if (!s.texture) return false;
        if (c.kind == engine::DrawCommand::Kind::Image) {
          s.src = SDL_Rect{static_cast<int>(c.src.x), static_cast<int>(c.src.y), static_cast<int>(c.src.w),
                           static_cast<int>(c.src.h)};
        } else {
          s.src = SDL_Rect{0, 0, kTextWidth, kTextHeight};
        }
        place(s, c.quad, m);
      } else if (c.kind == engine::DrawCommand::Kind::Polygon) {
        for (const engine::Vec2& p : c.points) s.points.push_back(m.canvasToDevice(p));
      } else if (c.kind == engine::DrawCommand::Kind::PushClip) {
        const engine::Vec2 a = m.canvasToDevice({c.src.x, c.src.y});
        const engine::Vec2 b = m.canvasToDevice({c.src.x + c.src.w, c.src.y + c.src.h});
        s.clip = SDL_Rect{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
                          static_cast<int>(b.y - a.y)};
      }
      sprites_.push_back(std::move(s));
    }
    return true;
  }

  void drawFrame() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const Sprite& s : sprites_) {
      switch (s.kind) {
        case engine::DrawCommand::Kind::Image:
        case engine::DrawCommand::Kind::Text:
          SDL_SetTextureColorMod(s.texture, s.color.r, s.color.g, s.color.b);
          SDL_SetTextureAlphaMod(s.texture, s.color.a);
          SDL_RenderCopyExF(renderer_, s.texture, &s.src, &s.dst, s.angle, nullptr, s.flip);
          break;
        case engine::DrawCommand::Kind::Polygon:
          fill(s);
          break;
        case engine::DrawCommand::Kind::PushClip:
          SDL_RenderSetClipRect(renderer_, &s.clip);
          break;
        case engine::DrawCommand::Kind::PopClip:
          SDL_RenderSetClipRect(renderer_, nullptr);
          break;
      }
    }
    SDL_RenderPresent(renderer_);
  }
  std::size_t sprites() const { return sprites_.size(); }

 private:
  static constexpr int kTextWidth = 256;
  static constexpr int kTextHeight = 64;
  struct Sprite {
    engine::DrawCommand::Kind kind;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{};
    std::vector<engine::Vec2> points;
    SDL_Rect clip{};
  };

  // A turned, perhaps mirrored quad as centre, size and angle.
  static void place(Sprite& s, const engine::Quad& q, const engine::DisplayMetrics& m) {
    engine::Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = m.canvasToDevice(q.p[i]);
    const float ux = p[1].x - p[0].x, uy = p[1].y - p[0].y;
    const float vx = p[3].x - p[0].x, vy = p[3].y - p[0].y;
    const float w = std::sqrt(ux * ux + uy * uy), h = std::sqrt(vx * vx + vy * vy);
    const float cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2;
    s.dst = SDL_FRect{cx - w / 2, cy - h / 2, w, h};
    s.angle = std::atan2(uy, ux) * 180.0 / M_PI;
    if (ux * vy - uy * vx < 0) s.flip = SDL_FLIP_VERTICAL;
  }

  void fill(const Sprite& s) {
    SDL_SetRenderDrawColor(renderer_, s.color.r, s.color.g, s.color.b, s.color.a);
    const auto& p = s.points;
    if (p.size() == 4 && p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x) {
      const SDL_FRect r{std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::fabs(p[1].x - p[0].x),
                        std::fabs(p[3].y - p[0].y)};
      SDL_RenderFillRectF(renderer_, &r);
      return;
    }
    std::vector<SDL_Vertex> v;
    for (const engine::Vec2& point : p) v.push_back(SDL_Vertex{SDL_FPoint{point.x, point.y}, s.color, {0, 0}});
    std::vector<int> idx;
    for (int i = 1; i + 1 < static_cast<int>(p.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
  }

  SDL_Texture* textureFor(const engine::Texture& texture) {
    auto it = textures_.find(texture.name());
    if (it != textures_.end()) return it->second;
    SDL_Texture* made = nullptr;
    std::error_code ec;
    if (std::filesystem::is_regular_file(texture.name(), ec)) {
      made = IMG_LoadTexture(renderer_, texture.name().c_str());
    } else {
      SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, texture.width(), texture.height(), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
      SDL_FillRect(plain, nullptr, SDL_MapRGBA(plain->format, 255, 255, 255, 255));
      made = SDL_CreateTextureFromSurface(renderer_, plain);
      SDL_FreeSurface(plain);
    }
    if (made) SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    textures_[texture.name()] = made;
    return made;
  }
  SDL_Texture* textTexture() {
    if (!text_) {
      SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, kTextWidth, kTextHeight, 32, SDL_PIXELFORMAT_RGBA32);
      SDL_FillRect(plain, nullptr, SDL_MapRGBA(plain->format, 255, 255, 255, 128));
      text_ = SDL_CreateTextureFromSurface(renderer_, plain);
      SDL_FreeSurface(plain);
      SDL_SetTextureBlendMode(text_, SDL_BLENDMODE_BLEND);
      textures_["<text>"] = text_;
    }
    return text_;
  }

  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unordered_map<std::string, SDL_Texture*> textures_;
  SDL_Texture* text_ = nullptr;
  std::vector<Sprite> sprites_;
};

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
}
BENCHMARK(BM_RunFrameDrawVsBareSdl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
