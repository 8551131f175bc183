// One frame (update + draw into an offscreen software target) of a display
// list of 1,000 images, each moved by a tween and drawn rotated.
#include <benchmark/benchmark.h>

#include "config.h"
#include "engine/base/clock.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"

namespace {

void buildImages(engine::Runtime& rt, int count) {
  auto texture = engine::makeSolidTexture(64, 64, engine::Color{0.8f, 0.5f, 0.2f, 1});
  engine::ImageSheet sheet{texture, {engine::SheetFrame{"a", {0, 0, 32, 32}}, engine::SheetFrame{"b", {32, 32, 32, 32}}}};
  auto group = rt.stage().emplace<engine::Group>();
  for (int i = 0; i < count; ++i) {
    auto img = group->insert(engine::Image::fromSheet(sheet, i % 2, 48, 48));
    img->x = static_cast<float>((i * 37) % 768);
    img->y = static_cast<float>((i * 53) % 1382);
    img->rotation = static_cast<float>(i % 360);
    rt.tweens().to(img, {.x = img->x + 100, .rotation = img->rotation + 90, .time = 1e9});
  }
}

void BM_FrameOf1000Images(benchmark::State& state) {
  engine::ManualClock clock;
  const int w = static_cast<int>(state.range(0));
  auto rt = engine::Runtime::offscreen(clock, game::config::content(), w, w * 1382 / 768);
  if (!rt) {
    state.SkipWithError("no offscreen target");
    return;
  }
  buildImages(*rt, 1000);
  for (auto _ : state) rt->step();
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOf1000Images)->Arg(384)->Arg(768)->Unit(benchmark::kMillisecond);

// The same frame on the null renderer: the display list's own cost.
void BM_FrameOf1000ImagesNoPixels(benchmark::State& state) {
  engine::ManualClock clock;
  auto rt = engine::Runtime::headless(clock, game::config::content());
  buildImages(*rt, 1000);
  for (auto _ : state) rt->step();
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOf1000ImagesNoPixels)->Unit(benchmark::kMicrosecond);

}  // namespace
