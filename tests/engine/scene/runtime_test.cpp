// The runtime's SDL side: events turned into input, the resume event, and a
// real window on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>  // Required for: SDL_Event (made-up window and mouse events)

#include <string>
#include <vector>

#include "engine/base/clock.h"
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

}  // namespace
}  // namespace engine
