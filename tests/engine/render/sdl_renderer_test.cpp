// The software renderer draws only what can show: a draw outside the
// target or its clip, the clear parts of a turned picture and whatever lies
// wholly under opaque pixels drawn later are left out, and opaque pictures
// are drawn without blending - all with the pixels a full drawing gives.
#include <gtest/gtest.h>

#include <SDL.h>  // the reference drawn by SDL alone

#include <unistd.h>  // getpid: a folder of this process

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "support/canvas.h"

namespace engine {
namespace {

constexpr int kSize = 200;  // device pixels: content scale 200 / 768

// A picture file of `w` x `h` pixels in one colour, with an optional
// rectangle of another (`hole`, colour `inside`).
std::string writePicture(const std::string& path, int w, int h, Color colour, RectF hole = {},
                         Color inside = {0, 0, 0, 0}) {
  PixelBuffer p;
  p.width = w;
  p.height = h;
  p.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool in = x >= hole.x && x < hole.x + hole.w && y >= hole.y && y < hole.y + hole.h;
      const Color c = in ? inside : colour;
      std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      px[0] = static_cast<std::uint8_t>(c.r * 255), px[1] = static_cast<std::uint8_t>(c.g * 255);
      px[2] = static_cast<std::uint8_t>(c.b * 255), px[3] = static_cast<std::uint8_t>(c.a * 255);
    }
  }
  EXPECT_TRUE(savePixels(p, path));
  return path;
}

class SdlRendererTest : public ::testing::Test {
 protected:
  SdlRendererTest() { std::filesystem::create_directories(dir_); }
  ~SdlRendererTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(testsupport::canvas(), kSize, kSize * 1382 / 768);
  const std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("vantorel_sdl_renderer_" + std::to_string(::getpid()));

  // A canvas-unit rectangle as a quad, optionally turned about its centre.
  static Quad box(float x, float y, float w, float h, float degrees = 0) {
    return Quad::fromRect(Affine::translate(x + w / 2, y + h / 2) * Affine::rotate(degrees),
                          RectF{-w / 2, -h / 2, w, h});
  }
  static RectF whole(const Texture& t) {
    return RectF{0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())};
  }
  PixelBuffer frame(const std::function<void(Renderer&)>& draw) {
    renderer->beginFrame(Color{0, 0, 0, 1});
    draw(*renderer);
    renderer->endFrame();
    PixelBuffer out;
    EXPECT_TRUE(renderer->readPixels(out));
    return out;
  }
  Color at(const PixelBuffer& p, float canvasX, float canvasY) const {
    const Vec2 d = renderer->metrics().canvasToDevice({canvasX, canvasY});
    return p.at(static_cast<int>(d.x), static_cast<int>(d.y));
  }
};

bool near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f;
}

TEST_F(SdlRendererTest, WhatCannotShowIsLeftOutAndThePixelsStayThoseOfAFullDrawing) {
  ASSERT_NE(renderer, nullptr);
  // A JPEG page is opaque; a PNG page has an alpha channel, here with a
  // clear hole in its middle.
  auto blue = loadTexture(writePicture(file("blue.jpg"), 64, 64, Color{0, 0, 1, 1}));
  auto red = loadTexture(writePicture(file("red.png"), 64, 64, Color{1, 0, 0, 1}));
  auto ring = loadTexture(writePicture(file("ring.png"), 64, 64, Color{0, 1, 0, 1}, RectF{16, 16, 32, 32}));
  ASSERT_TRUE(blue && red && ring);
  EXPECT_TRUE(blue->opaque());
  EXPECT_FALSE(red->opaque());

  struct Case {
    const char* what;
    std::function<void(Renderer&)> draw;
    int hidden, outside;
    Vec2 probe;     // canvas point
    Color colour;   // what shows there
  };
  const std::vector<Case> cases = {
      {"a picture wholly under an opaque one drawn later",
       [&](Renderer& r) {
         r.drawImage(red, whole(*red), box(200, 200, 200, 200), Color{1, 1, 1, 1});
         r.drawImage(blue, whole(*blue), box(100, 100, 400, 400), Color{1, 1, 1, 1});
       },
       1, 0, {300, 300}, Color{0, 0, 1, 1}},
      {"the same under it at half alpha: both drawn",
       [&](Renderer& r) {
         r.drawImage(red, whole(*red), box(200, 200, 200, 200), Color{1, 1, 1, 1});
         r.drawImage(blue, whole(*blue), box(100, 100, 400, 400), Color{1, 1, 1, 0.5f});
       },
       0, 0, {300, 300}, Color{0.5f, 0, 0.5f, 1}},
      {"sticking out of the opaque one: drawn",
       [&](Renderer& r) {
         r.drawImage(red, whole(*red), box(50, 200, 200, 200), Color{1, 1, 1, 1});
         r.drawImage(blue, whole(*blue), box(100, 100, 400, 400), Color{1, 1, 1, 1});
       },
       0, 0, {70, 300}, Color{1, 0, 0, 1}},
      {"under an opaque picture drawn before it: drawn",
       [&](Renderer& r) {
         r.drawImage(blue, whole(*blue), box(100, 100, 400, 400), Color{1, 1, 1, 1});
         r.drawImage(red, whole(*red), box(200, 200, 200, 200), Color{1, 1, 1, 1});
       },
       0, 0, {300, 300}, Color{1, 0, 0, 1}},
      {"under an opaque picture clipped short of it: drawn",
       [&](Renderer& r) {
         r.drawImage(red, whole(*red), box(200, 200, 200, 200), Color{1, 1, 1, 1});
         r.pushClip(RectF{0, 0, 768, 300});
         r.drawImage(blue, whole(*blue), box(100, 100, 400, 400), Color{1, 1, 1, 1});
         r.popClip();
       },
       0, 0, {300, 350}, Color{1, 0, 0, 1}},
      {"under the opaque part of a picture with alpha: hidden",
       [&](Renderer& r) {
         r.drawImage(red, whole(*red), box(130, 130, 60, 60), Color{1, 1, 1, 1});
         r.drawImage(ring, whole(*ring), box(100, 100, 640, 640), Color{1, 1, 1, 1});
       },
       1, 0, {160, 160}, Color{0, 1, 0, 1}},
      {"under its clear hole: drawn and seen through it",
       [&](Renderer& r) {
         r.drawImage(red, whole(*red), box(380, 380, 60, 60), Color{1, 1, 1, 1});
         r.drawImage(ring, whole(*ring), box(100, 100, 640, 640), Color{1, 1, 1, 1});
       },
       0, 0, {410, 410}, Color{1, 0, 0, 1}},
      {"wholly outside the target: never drawn",
       [&](Renderer& r) {
         r.drawImage(red, whole(*red), box(900, 200, 100, 100), Color{1, 1, 1, 1});
         r.drawImage(red, whole(*red), box(200, -300, 100, 100, 30), Color{1, 1, 1, 1});
         r.fillPolygon({{100, 1500}, {200, 1500}, {150, 1600}}, Color{1, 1, 1, 1});
       },
       0, 3, {300, 300}, Color{0, 0, 0, 1}},
      {"outside the clip: never drawn",
       [&](Renderer& r) {
         r.pushClip(RectF{0, 0, 300, 300});
         r.drawImage(red, whole(*red), box(400, 400, 100, 100), Color{1, 1, 1, 1});
         r.popClip();
       },
       0, 1, {450, 450}, Color{0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const PixelBuffer p = frame(c.draw);
    const SdlRenderer::DrawCounts counts = renderer->lastFrameCounts();
    EXPECT_EQ(counts.hidden, c.hidden) << c.what;
    EXPECT_EQ(counts.outside, c.outside) << c.what;
    const Color seen = at(p, c.probe.x, c.probe.y);
    EXPECT_TRUE(near(seen, c.colour)) << c.what << ": " << seen.r << " " << seen.g << " " << seen.b;
  }
}

TEST_F(SdlRendererTest, ATurnedPictureDrawnInPartsLeavesOutItsClearPartsAndLooksTheSame) {
  ASSERT_NE(renderer, nullptr);
  // Left half clear, right half opaque green.
  auto half = loadTexture(writePicture(file("half.png"), 128, 128, Color{0, 1, 0, 1}, RectF{0, 0, 64, 128}));
  auto white = loadTexture(writePicture(file("white.jpg"), 16, 16, Color{1, 1, 1, 1}));
  ASSERT_TRUE(half && white);
  const auto draw = [&](Renderer& r) {
    r.drawImage(white, whole(*white), box(0, 0, 768, 1382), Color{1, 1, 1, 1});
    r.drawImage(half, whole(*half), box(84, 300, 600, 600, 30), Color{1, 1, 1, 1});
  };
  const PixelBuffer p = frame(draw);
  const SdlRenderer::DrawCounts counts = renderer->lastFrameCounts();
  EXPECT_GT(counts.clear, 0) << "the clear half is not drawn";
  // Through the clear half the white shows; the opaque half is green.
  const Quad turned = box(84, 300, 600, 600, 30);
  const auto point = [&turned](float fx, float fy) {
    return Vec2{turned.p[0].x + (turned.p[1].x - turned.p[0].x) * fx + (turned.p[3].x - turned.p[0].x) * fy,
                turned.p[0].y + (turned.p[1].y - turned.p[0].y) * fx + (turned.p[3].y - turned.p[0].y) * fy};
  };
  for (float fy : {0.2f, 0.5f, 0.8f}) {
    const Vec2 clear = point(0.25f, fy), green = point(0.75f, fy);
    EXPECT_TRUE(near(at(p, clear.x, clear.y), Color{1, 1, 1, 1})) << fy;
    EXPECT_TRUE(near(at(p, green.x, green.y), Color{0, 1, 0, 1})) << fy;
  }

  // The same picture drawn by a renderer that keeps every pixel it draws
  // (its uploads read no alpha, so it draws the picture whole).
  auto whole_ = SdlRenderer::createOffscreen(testsupport::canvas(), kSize, kSize * 1382 / 768);
  whole_->keepPixelsAfterUpload();
  auto halfAgain = loadTexture(file("half.png"));
  auto whiteAgain = loadTexture(file("white.jpg"));
  whole_->beginFrame(Color{0, 0, 0, 1});
  whole_->drawImage(whiteAgain, whole(*whiteAgain), box(0, 0, 768, 1382), Color{1, 1, 1, 1});
  whole_->drawImage(halfAgain, whole(*halfAgain), box(84, 300, 600, 600, 30), Color{1, 1, 1, 1});
  whole_->endFrame();
  EXPECT_EQ(whole_->lastFrameCounts().clear, 0);
  PixelBuffer reference;
  ASSERT_TRUE(whole_->readPixels(reference));
  ASSERT_EQ(reference.rgba.size(), p.rgba.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(p.rgba[i + c]) - int(reference.rgba[i + c])) > 8) {
        ++differing;
        break;
      }
    }
  }
  // Sampling along the cells' seams may pick the neighbouring pixel.
  EXPECT_LT(static_cast<double>(differing) / static_cast<double>(p.rgba.size() / 4), 0.01);
}


TEST_F(SdlRendererTest, AnOpaquePictureLeavingTheTargetIsDrawnOnlyWhereItLandsWithThePixelsOfAWholeDraw) {
  ASSERT_NE(renderer, nullptr);
  // Two levels a pixel across and down, so that a draw one pixel off shows.
  const int side = 300;
  PixelBuffer ramp;
  ramp.width = ramp.height = side;
  ramp.rgba.resize(static_cast<std::size_t>(side) * side * 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      std::uint8_t* px = &ramp.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
      px[0] = static_cast<std::uint8_t>(x * 2 % 256), px[1] = static_cast<std::uint8_t>(y * 2 % 256);
      px[2] = 128, px[3] = 255;
    }
  }
  ASSERT_TRUE(savePixels(ramp, file("ramp.jpg")));

  struct Case {
    const char* what;
    RectF box;  // canvas units; the target shows 768 x 1382
  };
  const std::vector<Case> cases = {
      {"off the top, shrunk", {100, -300, 640, 700}},
      {"off the bottom, shrunk", {50, 1100, 600, 600}},
      {"off the left and the top, grown", {-900, -700, 1500, 1600}},
      {"off the right, shrunk and stretched", {400, 300, 700, 420}},
      {"off every side", {-100, -100, 968, 1582}},
  };
  for (const Case& c : cases) {
    auto picture = loadTexture(file("ramp.jpg"));
    ASSERT_TRUE(picture && picture->opaque());
    const PixelBuffer drawn = frame([&](Renderer& r) {
      r.drawImage(picture, whole(*picture), box(c.box.x, c.box.y, c.box.w, c.box.h), Color{1, 1, 1, 1});
    });

    // SDL alone, the picture drawn whole onto a target of the same size.
    auto again = loadTexture(file("ramp.jpg"));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, drawn.width, drawn.height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* bare = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(bare, again->surface());
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(bare, 0, 0, 0, 255);
    SDL_RenderClear(bare);
    const Vec2 a = renderer->metrics().canvasToDevice({c.box.x, c.box.y});
    const Vec2 b = renderer->metrics().canvasToDevice({c.box.x + c.box.w, c.box.y + c.box.h});
    const SDL_FRect dst{a.x, a.y, b.x - a.x, b.y - a.y};
    SDL_RenderCopyF(bare, texture, nullptr, &dst);
    PixelBuffer reference;
    reference.width = drawn.width;
    reference.height = drawn.height;
    reference.rgba.resize(drawn.rgba.size());
    SDL_RenderReadPixels(bare, nullptr, SDL_PIXELFORMAT_RGBA32, reference.rgba.data(), drawn.width * 4);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(bare);
    SDL_FreeSurface(target);

    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.rgba.size(); i += 4) {
      for (int ch = 0; ch < 3; ++ch) {
        if (std::abs(int(drawn.rgba[i + ch]) - int(reference.rgba[i + ch])) > 8) {
          ++differing;
          break;
        }
      }
    }
    // A row or column of the cut may sample the texel next to the whole
    // draw's: two levels; only where the ramp wraps does that show.
    EXPECT_LT(static_cast<double>(differing) / static_cast<double>(drawn.rgba.size() / 4), 0.01) << c.what;
  }
}

}  // namespace
}  // namespace engine
