// The frames a player meets on the whole road of the game, scene by scene:
// the real program's start-up, its scenes and the real input path on a fake
// clock, drawn by the software renderer at the game's window size (the
// window engine::defaultWindowSize opens on a 1920 x 1080 desktop), with the
// atlas pages decoded from their files and the sounds decoded by the real
// mixer (SDL's dummy audio device: nothing is heard, everything is decoded).
//
// The road, for a player with 0, 30 and 90 levels completed (each with three
// stars): start-up, the splash, the map's build and opening, the map, a door
// with a story (door 1, 30 or 67), its pages, the start overlay, a run the
// level bot wins, the end overlay, back to the map; the next door's start
// overlay, the forge and back, Play and back to the map through the pause
// dialog; the daily slot machine, the achievements screen and back to the
// map (the last two only once doors 10 and 5 are open).
//
// One row per scene change and per steady scene ("<levels done>/<part>"),
// each with the main thread's work per frame (the runtime's update and
// draw, Runtime::lastFrameCost) as `longest_ms` and `p99_ms`, and the
// frames it spans. The budget: 66.7 ms (two frames at 30 fps) for any
// frame, one frame (33.3 ms) at the 99th percentile. "start-up" is the work
// before the first frame (one sample).
//
// The road is played once per progress when its first row runs; the rows
// then report from that one journey.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/overlay0_start.h"
#include "UI/overlay1_death.h"
#include "UI/overlayFrame.h"
#include "UI/widget_buyOffer.h"
#include "UI/widget_forge.h"
#include "UI/widget_slotMachine.h"
#include "config.h"
#include "configuration.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "level_run.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/waterControl.h"
#include "scenes/map/level_placements.h"
#include "scenes/map/text_interscenes.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "scenes/scene4_achievements.h"
#include "scripts/localStorage.h"
#include "scripts/robotsdata.h"
#include "support/levelBot.h"
#include "support/services.h"
#include "support/temp_dir.h"

namespace {

using Keys = game::LocalStorage::Keys;

constexpr std::int64_t kLaunchSeconds = 1'767'000'000;
constexpr std::uint32_t kSeed = 424242;
constexpr int kSteadyFrames = 90;   // three seconds of a scene standing
constexpr int kMaxWait = 30 * 20;   // no step of the road takes longer
constexpr int kMaxRunFrames = 30 * 240;

// Where the road's parts lie, by the levels completed before it.
struct Road {
  int storyDoor;   // a door with a story, open
  int forgeDoor;   // the door after it, for the forge's road
  bool spin;       // door 10 open: the daily slot machine
  bool monitor;    // door 5 open: the achievements screen
};
Road roadFor(int done) {
  switch (done) {
    case 0: return {0, 1, false, false};
    case 30: return {29, 30, true, true};
    default: return {66, 67, true, true};
  }
}

// The parts of the road, in order; a progress that does not reach a part
// has no row for it.
struct Part {
  const char* name;
  bool needsSpin = false;
  bool needsMonitor = false;
};
const std::vector<Part>& parts() {
  static const std::vector<Part> all = {
      {"start-up"},
      {"splash"},
      {"splash->map"},
      {"map"},
      {"map->story"},
      {"story"},
      {"story->start"},
      {"start"},
      {"start->run"},
      {"run"},
      {"run->end"},
      {"end"},
      {"end->map"},
      {"map->start"},
      {"start->forge"},
      {"forge"},
      {"forge->start"},
      {"run->map (pause)"},
      {"map->slot machine", true},
      {"slot machine", true},
      {"map->achievements", false, true},
      {"achievements", false, true},
      {"achievements->map", false, true},
  };
  return all;
}

struct Figures {
  std::vector<double> frames;  // ms
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(rank, v.size() - 1)];
}

class Journey {
 public:
  explicit Journey(int done) : done_(done), road_(roadFor(done)) {}
  ~Journey() {
    started_.reset();
    platform_.reset();
    runtime_.reset();
    resetModules();
    game::resetLocalStorage();
    engine::paths::setDocumentsDir("");
  }

  // Plays the whole road; false (with `error`) when a part did not come.
  bool play() {
    engine::log::setEnabled(false);
    prepareStore();
    if (!launch()) return fail("no offscreen target");
    at("splash");
    if (!changeTo(game::kScene2MapName, "splash->map")) return fail("no map after the splash");
    if (!waitForTheMap()) return fail("the map did not open");
    at("map");
    step(kSteadyFrames);

    // The door with a story, its pages, the start overlay, the run.
    at("map->story");
    bringIntoView(road_.storyDoor);
    if (!tapObject(door(road_.storyDoor))) return fail("no story door");
    if (!stepUntil([this] { return map() && map()->storyGroup(); })) return fail("no story");
    step(10);
    at("story");
    const game::InterScene* story = game::storyBeforeLevel(game::textInterscenes(), road_.storyDoor);
    if (!story) return fail("the door has no story");
    for (std::size_t page = 0; page + 1 < story->pageCount(); ++page) {
      step(20);
      tap(384, 600);
    }
    step(20);
    at("story->start");
    tap(384, 600);
    if (!reachStartOverlay()) return fail("no start overlay after the story");
    at("start");
    step(kSteadyFrames);
    at("start->run");
    tap(game::kStartPlayButtonX, game::kStartPlayButtonY);
    if (!stepUntil([this] { return run() && run()->frameListenerInstalled() && overlay().empty(); })) {
      return fail("the run did not start");
    }
    at("run");
    if (!playToTheEnd()) return fail("the run did not end");
    won_ = game::playerControl().isPlayerSuccess();
    at("run->end");
    if (!stepUntil([this] {
          auto* end = dynamic_cast<game::Overlay1Death*>(rt().scenes().getScene(game::kOverlay1DeathName));
          return end && end->stage() == game::Overlay1Death::Stage::Shown && end->guiGroup()->alpha > 0;
        })) {
      return fail("no end overlay");
    }
    at("end");
    step(kSteadyFrames);
    at("end->map");
    tap(game::controlsToScreenX(game::kDeathButtonX), game::controlsToScreenY(game::kDeathLowerButtonY));
    if (!waitForTheMap()) return fail("no map after the end overlay");
    step(kSteadyFrames);

    // The forge, from the next door's start overlay, and back.
    at("map->start");
    bringIntoView(road_.forgeDoor);
    if (!tapObject(door(road_.forgeDoor))) return fail("no door for the forge");
    if (!reachStartOverlay()) return fail("no start overlay for the forge");
    step(10);
    at("start->forge");
    game::WidgetForge& forge = game::widget_forge();
    tap(game::kStartForgeButtonX, game::kStartForgeButtonY);
    if (!stepUntil([&forge] { return forge.isOpen(); })) return fail("the forge did not open");
    if (!stepUntil([&forge] { return !forge.blocking() && forge.beltDirection() == 0; })) {
      return fail("the forge did not settle");
    }
    at("forge");
    step(kSteadyFrames);
    at("forge->start");
    if (!tapObject(forge.exitSign)) return fail("no exit sign");
    if (!stepUntil([&forge] { return !forge.isOpen(); })) return fail("the forge did not close");
    if (!stepUntil([this] {
          auto* start = dynamic_cast<game::Overlay0Start*>(rt().scenes().getScene(game::kOverlay0StartName));
          return start && start->stage() == game::Overlay0Start::Stage::Ready;
        })) {
      return fail("the start overlay did not come back");
    }
    step(10);
    at("start->run");
    tap(game::kStartPlayButtonX, game::kStartPlayButtonY);
    if (!stepUntil([this] { return run() && run()->frameListenerInstalled() && overlay().empty(); })) {
      return fail("the second run did not start");
    }
    at("run");
    step(kSteadyFrames);
    at("run->map (pause)");
    const game::Globals& g = game::globals();
    tap(static_cast<float>(g.G_screenWidth - 60), static_cast<float>(g.G_displayBottom - 50));
    step(45);
    tap(384, 730);  // back to the map
    if (!waitForTheMap()) return fail("no map after the pause dialog");
    at("map");
    step(kSteadyFrames);

    if (road_.spin) {
      at("map->slot machine");
      if (!stepUntil([this] {
            return map()->counters().spinArmed() &&
                   map()->counters().spinButton()->y >=
                       game::globals().G_displayTop + game::kSpinButtonShownRise - 0.5;
          })) {
        return fail("no daily spin");
      }
      if (!tapObject(map()->counters().spinButton())) return fail("no spin button");
      if (!game::widget_slotMachine().exists()) return fail("no slot machine");
      step(30);
      at("slot machine");
      tap(384, 691);  // the lever
      if (!stepUntil([] { return !game::widget_slotMachine().exists(); }, 30 * 20)) {
        return fail("the slot machine did not close");
      }
      at("map");
      step(kSteadyFrames);
    }
    if (road_.monitor) {
      at("map->achievements");
      if (!tapObject(map()->counters().monitor())) return fail("no achievements monitor");
      if (!stepUntil([this] { return current() == game::kScene4AchievementsName && !rt().scenes().isTransitioning(); })) {
        return fail("no achievements screen");
      }
      step(30);
      at("achievements");
      step(kSteadyFrames);
      at("achievements->map");
      auto* screen =
          dynamic_cast<game::Scene4Achievements*>(rt().scenes().getScene(game::kScene4AchievementsName));
      if (!screen || !tapObject(screen->closeHitArea())) return fail("no close cross");
      if (!waitForTheMap()) return fail("no map after the achievements");
      at("map");
      step(kSteadyFrames);
    }
    at("");
    return true;
  }

  const std::map<std::string, Figures>& figures() const { return figures_; }
  const std::string& error() const { return error_; }
  bool won() const { return won_; }

 private:
  bool fail(const std::string& why) {
    error_ = why + " (at " + part_ + ", scene " + (runtime_ ? current() : std::string("none")) + ")";
    return false;
  }

  // A player with `done_` levels won, each in a time worth three stars, the
  // offers of those doors already seen; past the tutorial unless none is won
  // (a first launch).
  void prepareStore() {
    engine::paths::setDocumentsDir(docs_.path());
    game::resetLocalStorage(docs_.path());
    resetModules();
    if (done_ == 0) return;
    game::LocalStorage save(docs_.path());
    save.write(Keys::tutorialStage, game::tutorial::kDone);
    for (int i = 0; i < done_; ++i) {
      save.write(game::levelCompletedKey(i), true);
      save.write(game::levelHighscoreKey(i), game::levelPlacements()[static_cast<std::size_t>(i)].star3Time * 0.9);
    }
    for (int code = 1; code <= 6; ++code) save.write(std::string("isOfferShown_") + std::to_string(code), true);
    game::resetLocalStorage(docs_.path());
    resetModules();
  }
  static void resetModules() { game::resetProgramModules(); }

  bool launch() {
    const bench::WindowSize window = bench::gameWindowSize();
    runtime_ = engine::Runtime::offscreen(clock_, game::config::content(), window.width, window.height);
    if (!runtime_) return false;
    platform_.emplace(*runtime_, clock_, std::make_unique<engine::audio::SdlMixerBackend>());
    engine::audio::AudioService* audio = &platform_->audioService();
    runtime_->addSystem([audio](double) { audio->update(); });
    game::registerGameScenes(*runtime_);
    const auto begin = std::chrono::steady_clock::now();
    started_ = game::runMain({.randomSeed = kSeed});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    figures_["start-up"].frames.push_back(ms);
    return true;
  }

  void at(const std::string& part) { part_ = part; }
  // Steps until `scene` is the current one; the frame that made it so
  // (the new scene's build) opens `nextPart`.
  bool changeTo(const std::string& scene, const std::string& nextPart) {
    for (int i = 0; i < kMaxWait && current() != scene; ++i) {
      step();
      if (current() != scene) continue;
      std::vector<double>& before = figures_[part_].frames;
      const double last = before.back();
      before.pop_back();
      at(nextPart);
      figures_[part_].frames.push_back(last);
    }
    return current() == scene;
  }
  engine::Runtime& rt() { return *runtime_; }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      runtime_->step();
      if (part_.empty()) continue;
      const engine::Runtime::FrameCost cost = runtime_->lastFrameCost();
      figures_[part_].frames.push_back(cost.updateMs + cost.drawMs);
    }
  }
  bool stepUntil(const std::function<bool()>& done, int frames = kMaxWait) {
    for (int i = 0; i < frames && !done(); ++i) step();
    return done();
  }
  void tap(float x, float y) {
    rt().input().injectTap(x, y);
    step();
  }
  bool tapObject(const engine::Ref<engine::DisplayObject>& o) {
    if (!o) return false;
    const engine::RectF b = o->contentBounds();
    tap(b.x + b.w / 2, b.y + b.h / 2);
    return true;
  }
  std::string current() { return rt().scenes().getSceneName("current"); }
  std::string overlay() { return rt().scenes().getSceneName("overlay"); }
  game::Scene2Map* map() { return dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName)); }
  game::Scene1Main* run() { return dynamic_cast<game::Scene1Main*>(rt().scenes().getScene(game::kScene1MainName)); }
  bool waitForTheMap() {
    return stepUntil([this] {
      return current() == game::kScene2MapName && map() && map()->gates().top &&
             map()->gates().top->y <= game::gateTopOpenY() + 1;
    });
  }
  engine::Ref<engine::DisplayObject> door(int id) {
    return engine::findByName(map()->scrollView()->content(), "door" + std::to_string(id));
  }
  void bringIntoView(int id) {
    const double y = game::levelPlacements()[static_cast<std::size_t>(id)].y;
    map()->scrollView()->scrollToPosition(std::nullopt, static_cast<float>(-(game::kTowerHeight - y) + 691));
    step();
  }
  // From a door's road (an offer panel closed on the way, when one comes)
  // to the start overlay taking taps.
  bool reachStartOverlay() {
    for (int i = 0; i < kMaxWait && overlay() != game::kOverlay0StartName; ++i) {
      const game::ShopPanel& offer = game::widget_buyOffer().panel();
      if (offer.exists() && offer.state() == game::ShopPanel::State::Open && offer.closeX) {
        tapObject(offer.closeX);
        continue;
      }
      step();
    }
    if (overlay() != game::kOverlay0StartName) return false;
    return stepUntil([this] {
      auto* start = dynamic_cast<game::Overlay0Start*>(rt().scenes().getScene(game::kOverlay0StartName));
      return start && start->stage() == game::Overlay0Start::Stage::Ready;
    });
  }
  bool playToTheEnd() {
    levelbot::LevelBot bot(*game::dataControl().levelSettings, run()->world());
    for (int frame = 0; frame < kMaxRunFrames && !run()->runEnded(); ++frame) {
      levelbot::Touch touch = bot.decide();
      switch (game::dataControl().tutorialStage) {
        case game::tutorial::kSwipeLeft: touch = levelbot::Touch::SwipeLeft; break;
        case game::tutorial::kSwipeRight: touch = levelbot::Touch::SwipeRight; break;
        case game::tutorial::kTap: touch = levelbot::Touch::Tap; break;
        default: break;
      }
      levelbot::LevelBot::perform(rt().input(), touch);
      step();
    }
    return run()->runEnded();
  }

  int done_;
  Road road_;
  shelltest::TempDir docs_;
  engine::ManualClock clock_{0, kLaunchSeconds};
  std::unique_ptr<engine::Runtime> runtime_;
  std::optional<testsupport::PlatformServices> platform_;
  std::unique_ptr<game::Started> started_;
  std::string part_;
  std::map<std::string, Figures> figures_;
  std::string error_;
  bool won_ = false;
};

struct Played {
  std::map<std::string, Figures> figures;
  std::string error;
  bool won = false;
};

// One journey per progress, played when its first row runs.
const Played& journeyOf(int done) {
  static std::map<int, Played> played;
  auto it = played.find(done);
  if (it != played.end()) return it->second;
  // Sounds are decoded by the mixer on SDL's silent device.
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  Played result;
  {
    Journey journey(done);
    const bool ok = journey.play();
    result.figures = journey.figures();
    result.won = journey.won();
    if (!ok) result.error = journey.error();
  }
  return played.emplace(done, std::move(result)).first->second;
}

void reportPart(benchmark::State& state, int done, const std::string& part) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(journeyOf(done));
  }
  const Played& journey = journeyOf(done);
  if (!journey.error.empty()) {
    state.SkipWithError(journey.error.c_str());
    return;
  }
  auto it = journey.figures.find(part);
  if (it == journey.figures.end() || it->second.frames.empty()) {
    state.SkipWithError("no frames on this part");
    return;
  }
  const Figures& f = it->second;
  state.counters["frames"] = static_cast<double>(f.frames.size());
  state.counters["longest_ms"] = percentile(f.frames, 1);
  state.counters["p99_ms"] = percentile(f.frames, 0.99);
  if (part == "run") state.counters["bot_won"] = journey.won ? 1 : 0;
}

const bool registered = [] {
  for (int done : {0, 30, 90}) {
    const Road road = roadFor(done);
    for (const Part& part : parts()) {
      if ((part.needsSpin && !road.spin) || (part.needsMonitor && !road.monitor)) continue;
      const std::string name = "BM_JourneyFrameTimes/" + std::to_string(done) + "_done/" + part.name;
      benchmark::RegisterBenchmark(name.c_str(),
                                   [done, part = std::string(part.name)](benchmark::State& state) {
                                     reportPart(state, done, part);
                                   })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
