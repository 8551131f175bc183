// The animated robot's cost per frame: the run animation of robot N (its
// main skeleton and its wrap copy, posed from one state) advanced by one
// frame and drawn, on the null renderer (the posing and the display list's
// own work) and into a software target of the logical size, to set beside a
// whole run frame drawn the same way (BM_RunLevel0/1, run_level0_bench.cpp).
#include <benchmark/benchmark.h>

#include <memory>

#include "config.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "scenes/anims/robotAnimation.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 30;
constexpr double kRunStep = 250 * kFrameSeconds;  // the robot's running speed

void poseAndDraw(benchmark::State& state, engine::Runtime& rt) {
  engine::log::setEnabled(false);
  auto view = rt.sceneLayer().emplace<engine::Group>();
  auto run = game::RobotAnimationModule::load(static_cast<int>(state.range(0)), game::RobotAnimationKind::Run)
                 .createAnimation(*view.get());
  if (!run->loaded()) {
    state.SkipWithError("no skeleton files in the resource folder");
    return;
  }
  double x = 20;
  engine::Renderer& renderer = rt.renderer();
  for (auto _ : state) {
    run->update(kFrameSeconds, x, 700);
    renderer.beginFrame(engine::Color{0, 0, 0, 1});
    rt.stage().draw(renderer, engine::Affine{}, 1);
    renderer.endFrame();
    // Along the floor and round the wrap, so both skeletons are seen at the
    // edges.
    x += kRunStep;
    if (x > 768) x -= 768;
  }
  state.counters["frame_us"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnimatedRobotNullRenderer(benchmark::State& state) {
  engine::ManualClock clock;
  auto rt = engine::Runtime::headless(clock, game::config::content());
  poseAndDraw(state, *rt);
}
BENCHMARK(BM_AnimatedRobotNullRenderer)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

void BM_AnimatedRobotSoftware(benchmark::State& state) {
  engine::ManualClock clock;
  auto rt = engine::Runtime::offscreen(clock, game::config::content(), 768, 1382);
  if (!rt) {
    state.SkipWithError("no offscreen target");
    return;
  }
  poseAndDraw(state, *rt);
}
BENCHMARK(BM_AnimatedRobotSoftware)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

// What building the robot's two animations costs when a run is set up
// (reading and checking both skeleton files, decoding their part images):
// work done while the scene is built, behind the closed gates.
void BM_CreateRobotAnimations(benchmark::State& state) {
  engine::log::setEnabled(false);
  engine::ManualClock clock;
  auto rt = engine::Runtime::headless(clock, game::config::content());
  const int robot = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto view = rt->sceneLayer().emplace<engine::Group>();
    auto run = game::RobotAnimationModule::load(robot, game::RobotAnimationKind::Run).createAnimation(*view.get());
    auto drowning =
        game::RobotAnimationModule::load(robot, game::RobotAnimationKind::Drowning).createAnimation(*view.get());
    benchmark::DoNotOptimize(run->loaded() && drowning->loaded());
    view->removeSelf();
    rt->stage().releaseRemoved();
  }
}
BENCHMARK(BM_CreateRobotAnimations)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// What a software frame costs with nothing in it (clearing and finishing
// the target), to take from the figures above.
void BM_EmptyFrameSoftware(benchmark::State& state) {
  engine::ManualClock clock;
  auto rt = engine::Runtime::offscreen(clock, game::config::content(), 768, 1382);
  if (!rt) {
    state.SkipWithError("no offscreen target");
    return;
  }
  engine::Renderer& renderer = rt->renderer();
  for (auto _ : state) {
    renderer.beginFrame(engine::Color{0, 0, 0, 1});
    rt->stage().draw(renderer, engine::Affine{}, 1);
    renderer.endFrame();
  }
}
BENCHMARK(BM_EmptyFrameSoftware)->Unit(benchmark::kMicrosecond);

}  // namespace
