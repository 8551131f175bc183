// Renders a small scene into the software target and checks the pixels
// where the images, the rectangle and the text should be.
#include <gtest/gtest.h>

#include <SDL.h>  // Required for: SDL_BlitSurface (building the test sheet)
#include <unistd.h>  // getpid: a folder of this process

#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/worker.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "support/canvas.h"

namespace engine {
namespace {

bool near(Color a, Color b, float tol = 0.06f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

class OffscreenTest : public ::testing::Test {
 protected:
  ManualClock clock;
  // Half the canvas size: content scale 0.5.
  std::unique_ptr<Runtime> rt = Runtime::offscreen(clock, testsupport::canvas(), 384, 691);
  PixelBuffer pixels;

  Color at(float canvasX, float canvasY) {
    const Vec2 d = rt->metrics().canvasToDevice({canvasX, canvasY});
    return pixels.at(static_cast<int>(d.x), static_cast<int>(d.y));
  }
};

TEST_F(OffscreenTest, ImagesRectAndTextLandWhereExpected) {
  ASSERT_NE(rt, nullptr);
  rt->setClearColor(Color{0, 0, 0, 1});
  // A sheet of two frames: left half red, right half blue.
  auto sheetTex = makeSolidTexture(64, 32, Color{1, 0, 0, 1});
  {
    auto blue = makeSolidTexture(32, 32, Color{0, 0, 1, 1});
    SDL_Rect dst{32, 0, 32, 32};
    SDL_BlitSurface(blue->surface(), nullptr, sheetTex->surface(), &dst);
  }
  ImageSheet sheet{sheetTex, {SheetFrame{"red", {0, 0, 32, 32}}, SheetFrame{"blue", {32, 0, 32, 32}}}};

  auto red = rt->stage().insert(Image::fromSheet(sheet, 0, 200, 200));
  red->x = 150;
  red->y = 150;
  auto blue = rt->stage().insert(Image::fromSheet(sheet, 1, 200, 100));
  blue->x = 600;
  blue->y = 150;
  blue->rotation = 90;  // 100 wide, 200 high now
  auto tinted = rt->stage().insert(Image::fromSheet(sheet, 0, 100, 100));
  tinted->x = 150;
  tinted->y = 500;
  tinted->fill = Color{0, 1, 1, 1};  // red times cyan: black
  auto half = rt->stage().insert(Image::fromSheet(sheet, 1, 100, 100));
  half->x = 600;
  half->y = 500;
  half->alpha = 0.5f;

  auto rect = rt->stage().emplace<Rect>(300, 100);
  rect->x = 384;
  rect->y = 800;
  rect->fill = Color{0, 1, 0, 1};
  rect->strokeWidth = 10;
  rect->stroke = Color{1, 1, 1, 1};

  auto text = rt->stage().emplace<Text>("HHHH", TextStyle{"Roboto-Black", 120, TextAlign::Left});
  text->x = 384;
  text->y = 1100;
  text->fill = Color{1, 1, 0, 1};

  rt->step();
  ASSERT_TRUE(rt->renderer().readPixels(pixels));
  ASSERT_EQ(pixels.width, 384);
  ASSERT_EQ(pixels.height, 691);

  EXPECT_TRUE(near(at(150, 150), {1, 0, 0, 1}));
  EXPECT_TRUE(near(at(60, 60), {1, 0, 0, 1}));
  EXPECT_TRUE(near(at(40, 150), {0, 0, 0, 1}));      // left of the red square
  EXPECT_TRUE(near(at(600, 60), {0, 0, 1, 1}));      // rotated: tall now
  EXPECT_TRUE(near(at(670, 150), {0, 0, 0, 1}));     // ... and narrow
  EXPECT_TRUE(near(at(150, 500), {0, 0, 0, 1}));     // tinted away
  EXPECT_TRUE(near(at(600, 500), {0, 0, 0.5f, 1}));  // half transparent over black
  EXPECT_TRUE(near(at(384, 800), {0, 1, 0, 1}));
  EXPECT_TRUE(near(at(236, 800), {1, 1, 1, 1}));     // left edge stroke
  EXPECT_TRUE(near(at(384, 900), {0, 0, 0, 1}));

  // Text: yellow pixels inside its box, none outside it.
  const RectF box = text->contentBounds();
  int yellow = 0, outside = 0;
  for (float y = box.y - 40; y < box.y + box.h + 40; y += 2) {
    for (float x = 0; x < 768; x += 2) {
      const Color c = at(x, y);
      if (c.r > 0.8f && c.g > 0.8f && c.b < 0.2f) {
        if (box.contains({x, y})) ++yellow;
        else ++outside;
      }
    }
  }
  EXPECT_GT(yellow, 200);
  EXPECT_EQ(outside, 0);
}

TEST_F(OffscreenTest, ClipCutsAndCaptureSavesThePart) {
  ASSERT_NE(rt, nullptr);
  auto g = rt->stage().emplace<Group>();
  g->clip = RectF{0, 0, 384, 1382};  // the left half of the canvas
  auto r = g->emplace<Rect>(400, 400);
  r->x = 384;
  r->y = 691;
  r->fill = Color{1, 0, 1, 1};
  rt->step();
  ASSERT_TRUE(rt->renderer().readPixels(pixels));
  EXPECT_TRUE(near(at(300, 691), {1, 0, 1, 1}));
  EXPECT_TRUE(near(at(470, 691), {0, 0, 0, 1}));

  const auto dir = std::filesystem::temp_directory_path() / ("vantorel_offscreen_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "part.png").string();
  ASSERT_TRUE(rt->savePicture(g, path));
  auto back = loadTexture(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width(), 100);  // 200 canvas units inside the clip, at scale 0.5
  EXPECT_EQ(back->height(), 200);
  EXPECT_TRUE(near(back->pixel(50, 100), {1, 0, 1, 1}));
  // The frame drawn before the capture is untouched by it.
  rt->step();
  ASSERT_TRUE(rt->renderer().readPixels(pixels));
  EXPECT_TRUE(near(at(300, 691), {1, 0, 1, 1}));
  std::filesystem::remove_all(dir);
}

// Large turned images: SDL's software blitter overflows on them unless they
// are drawn in pieces. A full-size target (scale 1), images as large as the
// background's cogs, at angles that used to read outside the texture.
TEST(OffscreenLargeTurnedImages, DrawWholeAndInPlace) {
  ManualClock clock;
  auto rt = Runtime::offscreen(clock, testsupport::canvas(), 768, 1382);
  ASSERT_NE(rt, nullptr);
  rt->setClearColor(Color{0, 0, 0, 1});
  auto texture = makeSolidTexture(1024, 1006, Color{0, 1, 0, 1});
  const ImageSheet sheet{texture, {SheetFrame{"cog", {0, 0, 980, 980}}}};
  auto cog = rt->stage().insert(Image::fromSheet(sheet, 0, 980, 980));
  cog->x = 384;
  cog->y = 691;
  PixelBuffer pixels;
  for (float angle : {0.1f, 2.2f, 30.0f, 45.0f, 90.0f, 181.5f}) {
    SCOPED_TRACE(angle);
    cog->rotation = angle;
    rt->step();
    ASSERT_TRUE(rt->renderer().readPixels(pixels));
    const float a = angle * 3.14159265f / 180;
    // Points 480 units from the centre along the image's own axes lie
    // inside it; 500 units out they lie outside.
    for (float along : {-480.0f, 480.0f}) {
      const float x = 384 + along * std::cos(a), y = 691 + along * std::sin(a);
      if (x < 0 || x >= 768) continue;
      EXPECT_TRUE(near(pixels.at(static_cast<int>(x), static_cast<int>(y)), {0, 1, 0, 1}));
    }
    EXPECT_TRUE(near(pixels.at(384, 691), {0, 1, 0, 1}));
    const float ox = 384 + 500 * std::sin(a), oy = 691 - 500 * std::cos(a);
    EXPECT_TRUE(near(pixels.at(static_cast<int>(ox), static_cast<int>(oy)), {0, 0, 0, 1}));
  }
  // The cog's shadow: the same image tinted black at 0.45 over the green.
  auto shadow = rt->stage().insert(Image::fromSheet(sheet, 0, 980, 980));
  shadow->x = 384;
  shadow->y = 691;
  shadow->rotation = 2.2f;
  shadow->fill = Color{0, 0, 0, 1};
  shadow->alpha = 0.45f;
  rt->step();
  ASSERT_TRUE(rt->renderer().readPixels(pixels));
  EXPECT_TRUE(near(pixels.at(384, 691), {0, 0.55f, 0, 1}));
}

TEST(SoftwareGridSize, PiecesStayUnderTheBlittersBudget) {
  const auto quad = [](float size, float degrees) {
    const float a = degrees * 3.14159265f / 180;
    const Affine t{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 500, 500};
    return Quad::fromRect(t, RectF{-size / 2, -size / 2, size, size});
  };
  struct Case {
    float size, degrees, texels;
    int expected;
  };
  const Case cases[] = {
      {980, 0, 980, 1},      // upright: copied, not blitted as triangles
      {980, 180, 980, 1},    // turned half way: still upright
      {100, 30, 100, 1},     // small
      {980, 2.2f, 980, 3},   // a large cog: 9.4e8 over 2^26 is 14, cube root 2.4
      {980, 90, 980, 3},     // a quarter turn is blitted too
      {980, 2.2f, 51, 1},    // few texels stretched wide
      {2000, 45, 1024, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " at " << c.degrees << " from " << c.texels);
    const Quad q = quad(c.size, c.degrees);
    const RectF src{0, 0, c.texels, c.texels};
    const int n = softwareGridSize(q, src);
    EXPECT_EQ(n, c.expected);
    const RectF b = q.bounds();
    const double extent = std::max(b.w, b.h) / n, texels = c.texels / n;
    if (n > 1) {
      EXPECT_LE(extent * extent * texels, kSoftwareTexturedBudget);
    }
  }
}

TEST(TextureTest, LoadsPngAndJpegAndReportsMissingFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("vantorel_tex_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  PixelBuffer p;
  p.width = 8;
  p.height = 4;
  p.rgba.assign(8 * 4 * 4, 255);
  for (int i = 0; i < 8 * 4; ++i) p.rgba[i * 4 + 1] = 0;  // magenta
  ASSERT_TRUE(savePixels(p, (dir / "a.png").string()));
  ASSERT_TRUE(savePixels(p, (dir / "a.jpg").string()));
  EXPECT_FALSE(savePixels(p, (dir / "a.bmpx").string()));
  for (const char* name : {"a.png", "a.jpg"}) {
    auto t = loadTexture((dir / name).string());
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 4);
    EXPECT_TRUE(near(t->pixel(3, 2), {1, 0, 1, 1}, 0.1f)) << name;
  }
  EXPECT_EQ(loadTexture((dir / "missing.png").string()), nullptr);
  std::filesystem::remove_all(dir);
}

// A picture decoded in the background: frames skip it until its pixels are
// there (no frame waits), a capture waits for it, and once the renderer has
// its own copy the texture lets its pixels go and reads the file again when
// asked.
class BackgroundPicture : public OffscreenTest {
 protected:
  void SetUp() override {
    ASSERT_NE(rt, nullptr);
    dir_ = std::filesystem::temp_directory_path() / ("vantorel_decode_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "green.png").string();
    PixelBuffer green;
    green.width = 40;
    green.height = 20;
    green.rgba.assign(40 * 20 * 4, 0);
    for (std::size_t i = 0; i < green.rgba.size(); i += 4) {
      green.rgba[i + 1] = 255;
      green.rgba[i + 3] = 255;
    }
    ASSERT_TRUE(savePixels(green, file_));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(BackgroundPicture, FramesSkipItUntilDecodedThenTheRendererHoldsTheOnlyCopy) {
  auto worker = std::make_unique<Worker>();
  // The worker is held up by a job that waits for the test.
  std::promise<void> go;
  std::shared_future<void> gate = go.get_future().share();
  worker->run([gate] { gate.wait(); });
  // Described as 20 x 10: the file's 40 x 20 pixels are mapped onto that.
  auto texture = Texture::decodeInBackground(file_, 20, 10, *worker);
  EXPECT_EQ(texture->width(), 20);
  auto image = rt->stage().insert(std::make_unique<Image>(texture, 200, 100));
  image->x = 384;
  image->y = 691;
  rt->step();
  ASSERT_TRUE(rt->renderer().readPixels(pixels));
  EXPECT_TRUE(near(at(384, 691), Color{0, 0, 0, 1})) << "not decoded yet: the frame went on without it";
  EXPECT_FALSE(texture->ready());
  go.set_value();
  worker->waitIdle();
  EXPECT_TRUE(texture->ready());
  rt->step();
  ASSERT_TRUE(rt->renderer().readPixels(pixels));
  EXPECT_TRUE(near(at(384, 691), Color{0, 1, 0, 1}));
  EXPECT_FALSE(texture->holdsPixels()) << "uploaded: the renderer's copy is the only one";
  EXPECT_EQ(texture->pixelWidth(), 40);
  // Asked for again, the pixels come back from the file.
  EXPECT_TRUE(near(texture->pixel(10, 10), Color{0, 1, 0, 1}));
  EXPECT_TRUE(texture->holdsPixels());
  // A picture made in memory has no file to come back from: it keeps them.
  auto solid = rt->stage().insert(std::make_unique<Image>(makeSolidTexture(8, 8, Color{1, 0, 0, 1}), 50, 50));
  rt->step();
  EXPECT_TRUE(solid->texture->holdsPixels());
}

TEST_F(BackgroundPicture, ACaptureWaitsForItAndAGoneWorkerLeavesNoTextureBlank) {
  std::shared_ptr<Texture> texture;
  {
    Worker worker;
    texture = Texture::decodeInBackground(file_, 40, 20, worker);
  }  // the worker ran what was queued before it went
  ASSERT_NE(texture->surface(), nullptr);
  auto image = rt->stage().insert(std::make_unique<Image>(texture, 100, 100));
  image->x = 100;
  image->y = 100;
  // Another one decoded while a picture is taken: the picture waits for it.
  Worker slow;
  auto pending = Texture::decodeInBackground(file_, 40, 20, slow);
  auto second = rt->stage().insert(std::make_unique<Image>(pending, 100, 100));
  second->x = 300;
  second->y = 100;
  PixelBuffer shot;
  ASSERT_TRUE(rt->renderer().capture([this](Renderer& r) { rt->stage().draw(r, Affine{}, 1.0f); },
                                     RectF{0, 0, 400, 200}, Color{0, 0, 0, 1}, shot));
  const float scale = rt->metrics().contentScale;
  EXPECT_TRUE(near(shot.at(static_cast<int>(100 * scale), static_cast<int>(100 * scale)), Color{0, 1, 0, 1}));
  EXPECT_TRUE(near(shot.at(static_cast<int>(300 * scale), static_cast<int>(100 * scale)), Color{0, 1, 0, 1}));
}

TEST_F(BackgroundPicture, APictureDecodedWhenWantedIsDecodedOnlyOnceSomethingWantsItsPixels) {
  auto worker = std::make_shared<Worker>();
  struct Case {
    const char* what;
    bool want;        // asked for in the background first
    bool workerGone;  // before anything asked
  };
  for (const Case& c : {Case{"wanted: decoded on the worker", true, false},
                        Case{"never wanted, then needed: decoded where needed", false, false},
                        Case{"its worker gone: decoded where needed", true, true}}) {
    auto local = std::make_shared<Worker>();
    auto texture = Texture::decodeWhenWanted(file_, 40, 20, c.workerGone ? std::weak_ptr<Worker>(local) : worker, true);
    if (c.workerGone) local.reset();
    worker->waitIdle();
    EXPECT_FALSE(texture->wanted()) << c.what << ": nothing decoded before it is wanted";
    if (c.want) {
      texture->want();
      worker->waitIdle();
    }
    ASSERT_NE(texture->surface(), nullptr) << c.what;
    EXPECT_EQ(texture->pixelWidth(), 40) << c.what;
    EXPECT_TRUE(near(texture->pixel(5, 5), Color{0, 1, 0, 1})) << c.what;
  }
}

TEST_F(BackgroundPicture, APictureToBeDrawnWholeIsWaitedForWhereItShowsAndNeverDecodedWhereHidden) {
  auto worker = std::make_shared<Worker>();
  // An opaque picture over the left half of the canvas.
  const std::string jpg = (dir_ / "cover.jpg").string();
  {
    PixelBuffer blue;
    blue.width = blue.height = 16;
    blue.rgba.assign(16 * 16 * 4, 0);
    for (std::size_t i = 0; i < blue.rgba.size(); i += 4) blue.rgba[i + 2] = 255, blue.rgba[i + 3] = 255;
    ASSERT_TRUE(savePixels(blue, jpg));
  }
  auto hiddenPage = Texture::decodeWhenWanted(file_, 40, 20, worker, true);
  auto shownPage = Texture::decodeWhenWanted(file_, 40, 20, worker, true);
  auto hidden = rt->stage().insert(std::make_unique<Image>(hiddenPage, 60, 60));
  hidden->x = 200;
  hidden->y = 691;
  auto shown = rt->stage().insert(std::make_unique<Image>(shownPage, 60, 60));
  shown->x = 600;
  shown->y = 691;
  auto cover = rt->stage().insert(std::make_unique<Image>(loadTexture(jpg), 384, 1382));
  cover->x = 192;
  cover->y = 691;
  rt->step();
  ASSERT_TRUE(rt->renderer().readPixels(pixels));
  EXPECT_TRUE(near(at(600, 691), Color{0, 1, 0, 1})) << "shown whole in its first frame";
  EXPECT_TRUE(near(at(200, 691), Color{0, 0, 1, 1}));
  worker->waitIdle();
  EXPECT_FALSE(hiddenPage->wanted()) << "wholly hidden: never decoded";
  EXPECT_EQ(hiddenPage->pixelWidth(), 0);
  EXPECT_EQ(shownPage->pixelWidth(), 40);
}

}  // namespace
}  // namespace engine
