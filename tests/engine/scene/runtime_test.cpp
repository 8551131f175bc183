// The runtime's SDL side: events turned into input, the resume event, a
// real window on SDL's dummy video driver, and pictures uploaded ahead of
// the frame that first shows them.
#include <gtest/gtest.h>

#include <SDL.h>  // Required for: SDL_Event (made-up window and mouse events)

#include <memory>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/worker.h"
#include "engine/render/sdl_renderer.h"
#include "engine/scene/runtime.h"
#include "support/canvas.h"
#include "support/prerequisite.h"

namespace engine {
namespace {

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(RuntimeSdlTest, RestoreAfterMinimiseIsOneResumeEvent) {
  ManualClock clock;
  auto rt = Runtime::headless(clock, testsupport::canvas());
  std::vector<std::string> events;
  rt->input().addSystemListener([&events](const SystemEvent& e) { events.push_back(e.type); });
  rt->handleSdlEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));  // never minimised: nothing
  rt->handleSdlEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  rt->handleSdlEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  rt->handleSdlEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
  rt->handleSdlEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(events.empty());  // delivered with the next frame's input
  rt->step();
  EXPECT_EQ(events, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
}

TEST(RuntimeSdlTest, MouseIsOneFingerInCanvasUnits) {
  ManualClock clock;
  auto rt = Runtime::headless(clock, testsupport::canvas(), 384, 691);  // content scale 0.5
  std::vector<std::string> got;
  auto r = rt->stage().emplace<Rect>(20, 20);
  r->x = 200;
  r->y = 200;
  r->onTouch = [&got](const TouchEvent& e) {
    got.push_back(std::string(touchPhaseName(e.phase)) + "@" + std::to_string(static_cast<int>(e.x)));
    return true;
  };
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;
  down.button.y = 100;
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.state = SDL_BUTTON_LMASK;
  move.motion.x = 102;
  move.motion.y = 100;
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  up.button.x = 102;
  for (const SDL_Event& e : {down, move, up}) rt->handleSdlEvent(e);
  rt->step();
  EXPECT_EQ(got, (std::vector<std::string>{"began@200", "moved@204", "ended@204"}));
}

TEST(RuntimeSdlTest, WindowOnTheDummyDriverDrawsAndSaves) {
  ManualClock clock;
  auto rt = Runtime::windowed(clock, testsupport::canvas(), "test");
  if (!rt) VANTOREL_MISSING_PREREQUISITE("no video driver (SDL's dummy driver)");
  auto r = rt->stage().emplace<Rect>(100, 100);
  r->x = 384;
  r->y = 691;
  rt->step();
  rt->step();
  EXPECT_GT(rt->metrics().contentScale, 0);
  EXPECT_EQ(rt->frameCount(), 2);
  const std::string path = testing::TempDir() + "vantorel_window_shot.png";
  EXPECT_TRUE(rt->savePicture(r, path));
  std::remove(path.c_str());
}

// A window made wider than its band: the band shows whole between bars, the
// mouse maps through the fitted scale, and a press in a bar reaches nothing
// even where the canvas has an object under it.
TEST(RuntimeSdlTest, ResizedWindowFitsTheBandAndBarsTakeNoPress) {
  ManualClock clock;
  auto rt = Runtime::windowed(clock, testsupport::canvas(), "test");
  if (!rt) VANTOREL_MISSING_PREREQUISITE("no video driver (SDL's dummy driver)");
  auto* sdl = dynamic_cast<SdlRenderer*>(&rt->renderer());
  ASSERT_TRUE(sdl && sdl->window());
  const DisplayMetrics before = rt->metrics();
  SDL_SetWindowSize(sdl->window(), before.pixelWidth * 3, before.pixelHeight);
  SDL_PumpEvents();
  const DisplayMetrics m = rt->metrics();
  ASSERT_EQ(m.pixelWidth, before.pixelWidth * 3) << "the dummy driver did not resize";
  EXPECT_NEAR(m.band.y, before.band.y, 1e-3);
  EXPECT_NEAR(m.band.h, before.band.h, 1e-3);
  const RectF shown = m.bandInDevice();
  EXPECT_NEAR(shown.h, m.pixelHeight, 0.5);
  EXPECT_NEAR(shown.x, m.pixelWidth - (shown.x + shown.w), 0.5);

  std::vector<std::string> got;
  auto wide = rt->stage().emplace<Rect>(3000, 200);  // reaches far into both bars
  wide->x = 384;
  wide->y = 691;
  wide->onTouch = [&got](const TouchEvent& e) {
    got.push_back(std::to_string(static_cast<int>(e.x)));
    return true;
  };
  auto press = [&](float canvasX) {
    const Vec2 d = m.canvasToDevice({canvasX, 691});
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = static_cast<int>(d.x);
    down.button.y = static_cast<int>(d.y);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    rt->handleSdlEvent(down);
    rt->handleSdlEvent(up);
    rt->step();
  };
  press(-200);  // left bar
  press(968);   // right bar
  EXPECT_TRUE(got.empty());
  press(100);  // inside the band: began and ended, at canvas x ~100
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(std::stoi(got[0]), 100, 2);
}

// Pages handed over ahead: the offscreen renderer makes its copy at the
// end of a frame once their pixels are there (the file's pixels then go,
// as after a first draw), skips one dropped before its turn, and the
// picture drawn later shows as it would have; the null renderer holds no
// copies, so nothing waits.
TEST(RuntimeSdlTest, PicturesHandedOverAheadAreUploadedAtAFramesEndAndDrawTheSame) {
  const std::string path = testing::TempDir() + "vantorel_upload_ahead.png";
  PixelBuffer green;
  green.width = green.height = 32;
  green.rgba.assign(32 * 32 * 4, 0);
  for (std::size_t i = 0; i < green.rgba.size(); i += 4) green.rgba[i + 1] = green.rgba[i + 3] = 255;
  ASSERT_TRUE(savePixels(green, path));
  Worker worker;
  ManualClock clock;

  auto rt = Runtime::offscreen(clock, testsupport::canvas(), 384, 691);
  ASSERT_NE(rt, nullptr);
  std::shared_ptr<Texture> page = Texture::decodeInBackground(path, 32, 32, worker);
  std::shared_ptr<Texture> dropped = Texture::decodeInBackground(path, 32, 32, worker);
  rt->uploadAhead({page, dropped});
  dropped.reset();
  worker.waitIdle();
  EXPECT_FALSE(rt->uploadedAhead());
  rt->step();
  EXPECT_TRUE(rt->uploadedAhead());
  EXPECT_FALSE(page->holdsPixels()) << "the renderer's copy is the one held";
  auto image = rt->stage().emplace<Image>(page, 200, 200);
  image->x = 384;
  image->y = 691;
  rt->step();
  PixelBuffer shown;
  ASSERT_TRUE(rt->renderer().readPixels(shown));
  const Color centre = shown.at(shown.width / 2, shown.height / 2);
  EXPECT_GT(centre.g, 0.95f);
  EXPECT_LT(centre.r, 0.05f);

  // Frames that are all over the budget still make one each, so what waits
  // for them comes on a slower machine too.
  rt->setUploadAheadBudget(0);
  std::vector<std::shared_ptr<Texture>> three;
  for (int i = 0; i < 3; ++i) three.push_back(Texture::decodeInBackground(path, 32, 32, worker));
  rt->uploadAhead(three);
  worker.waitIdle();
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_FALSE(rt->uploadedAhead()) << "before frame " << frame;
    rt->step();
  }
  EXPECT_TRUE(rt->uploadedAhead());

  auto headless = Runtime::headless(clock, testsupport::canvas());
  std::shared_ptr<Texture> asked = Texture::decodeWhenWanted(path, 32, 32, std::weak_ptr<Worker>(), false);
  headless->uploadAhead({asked});
  EXPECT_TRUE(headless->uploadedAhead());
  EXPECT_TRUE(asked->wanted()) << "its decoding is asked for all the same";
  std::remove(path.c_str());
}

}  // namespace
}  // namespace engine
