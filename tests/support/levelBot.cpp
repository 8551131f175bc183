// The level bot's driver: it gives the planner's touches to the input queue
// as a finger on the play field would, and plays sessions of single runs
// through the game scene (levelBot.h). The model of the run is
// levelBot_model.h, the planner levelBot_planner.h.
#include "support/levelBot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>  // getpid: one documents folder per process

#include "UI/overlay0_start.h"
#include "config.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/scene/input.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/runWorld.h"
#include "scenes/scene1_main.h"
#include "scripts/localStorage.h"
#include "scripts/spriteSheetController.h"
#include "support/fresh_player.h"
#include "support/levelBot_planner.h"
#include "support/services.h"

namespace levelbot {

namespace {

// Compares what the floor stack built with what the level's rows name.
void surveyBuild(const game::LevelSettings& level, const std::shared_ptr<game::RunWorld>& world,
                 RunResult& result) {
  // Both flags start true and are only ever cleared, so one bad row is enough to fail the level,
  // while keys and enemies add up over all floors.
  const game::PlatformControl& stack = game::platformControl();
  bool floorsBuilt = true, objectsBuilt = true;
  int keys = 0, enemies = 0;
  for (int i = 0; i < level.numFloors; ++i) {
    const FloorKind kind = game::floorKindOf(level.floors[i]);
    const game::Floor* f = stack.floorAt(i);
    if (kind == FloorKind::None) continue;
    if (!f) {
      // A missing floor fails floorsBuilt alone. Its objects are not compared, so objectsBuilt can
      // stay true; builtInFull() needs both.
      floorsBuilt = false;
      continue;
    }
    // A static floor without holes is expected to place nothing, whatever its row names. With the
    // contents E, k and d, a conveyor floor should hold 2 objects, a static floor with a hole 3,
    // and a static floor without one 0.
    const bool places = kind != FloorKind::Static || !game::findHoles(level.floors[i]).empty();
    int named = 0;
    for (const std::string& t : level.contents[i]) {
      // The door token counts on static floors only. Tokens outside this list are ignored, so a
      // new kind of floor object has to be added here or the count below will differ.
      const bool object = t == "E" || t == "EL" || t == "ER" || t == "W" || t == "WE" || t == "C" ||
                          t == "PP" || t == "k" || (t == "d" && kind == FloorKind::Static);
      named += places && object ? 1 : 0;
    }
    if (static_cast<int>(f->coins.size()) != named) objectsBuilt = false;
    for (const auto& object : f->coins) {
      // Goals are counted from live bodies, not from the rows. Without a world both counts stay 0,
      // and goalsBuilt holds only for a level that needs no keys and no enemies.
      if (!world || !world->world().isAlive(object->body())) continue;
      const std::string type = world->world().collType(object->body());
      keys += type == "key";
      enemies += type == "enemy";
    }
  }
  const game::PlayerControl& p = game::playerControl();
  result.floorsBuilt = floorsBuilt;
  result.objectsBuilt = objectsBuilt;
  result.goalsBuilt = keys >= p.keysNeeded && enemies >= p.enemiesNeeded;
}

}  // namespace

// --- the bot -------------------------------------------------------------------

LevelBot::LevelBot(const game::LevelSettings& level, std::weak_ptr<game::RunWorld> world)
    : planner_(std::make_unique<Planner>(level, std::move(world))) {}
// Defined here because the header only forward-declares Planner, and unique_ptr needs the complete
// type to delete it.
LevelBot::~LevelBot() = default;

Touch LevelBot::decide() { return planner_->decide(); }
void LevelBot::setTrace(bool on) { planner_->traceOn = on; }

void LevelBot::perform(engine::Input& input, Touch touch) {
  // On the play field, clear of the HUD's buttons.
  constexpr float kX = 384, kY = 700, kSwipe = 120;
  switch (touch) {
    case Touch::None: return;
    case Touch::Tap: input.injectTap(kX, kY); return;
    case Touch::SwipeLeft:
    case Touch::SwipeRight: {
      // A left swipe runs from x 384 through 324 to 264, a right one through 444 to 504. All three
      // phases are queued at once, before the next step.
      const float to = touch == Touch::SwipeLeft ? kX - kSwipe : kX + kSwipe;
      input.injectTouch(engine::TouchPhase::Began, kX, kY);
      input.injectTouch(engine::TouchPhase::Moved, (kX + to) / 2, kY);
      input.injectTouch(engine::TouchPhase::Ended, to, kY);
      return;
    }
  }
}

// --- a session -------------------------------------------------------------------

BotSession::BotSession() : sheets_(std::make_shared<game::SpriteSheetController>()) {
  // The process id keeps parallel test processes apart, the counter keeps sessions within one
  // process apart.
  static int counter = 0;
  docs_ = (std::filesystem::temp_directory_path() /
           ("vantorel_bot_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
              .string();
  std::filesystem::create_directories(docs_);
}

BotSession::~BotSession() {
  game::resetProgramModules();
  game::resetLocalStorage();
  engine::paths::setDocumentsDir("");
  // With the error code, a folder that cannot be removed does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(docs_, ec);
}

RunResult BotSession::play(int levelId, std::uint32_t seed, int maxFrames, bool onlyIfBuilt) {
  RunResult result;
  std::error_code ec;
  // The folder is emptied before the new store is set up on it, so no saved value of the previous
  // call is read back.
  std::filesystem::remove_all(docs_, ec);
  std::filesystem::create_directories(docs_);
  testsupport::freshPlayerPastTutorial(docs_, seed);
  // The scene's own lines (created, destroyed) would drown the test output.
  const bool logging = engine::log::enabled();
  engine::log::setEnabled(false);
  // Restores the flag on both return paths. It is declared before the runtime, so on the early
  // return it is destroyed after it and the teardown stays quiet too.
  struct RestoreLog {
    bool was;
    ~RestoreLog() { engine::log::setEnabled(was); }
  } restoreLog{logging};

  // The runtime works on this clock by reference, so the clock is declared first and outlives it.
  engine::ManualClock clock;
  auto runtime = engine::Runtime::headless(clock, game::config::content());
  // What start-up would install; it goes before the runtime, after its scenes.
  std::optional<testsupport::ProgramServices> services(std::in_place, *runtime, clock, sheets_);
  game::registerRunScenes(runtime->scenes());
  auto scene = [&] {
    // Looked up again at each use instead of keeping a pointer, since scenes come and go while the
    // runtime steps. A missing scene gives null, which callers test.
    return dynamic_cast<game::Scene1Main*>(runtime->scenes().getScene(game::kScene1MainName));
  };
  auto overlay = [&] { return runtime->scenes().getSceneName("overlay"); };

  runtime->scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{levelId}});
  // Each wait below has a frame limit, so a launch that gets stuck cannot hang the test. Running
  // out is not reported here; the check before surveyBuild catches a run that never started.
  for (int i = 0; i < 60 && overlay() != game::kOverlay0StartName; ++i) runtime->step();
  // Play takes taps only once the overlay's controls have come in.
  auto startOverlay = [&] {
    return dynamic_cast<game::Overlay0Start*>(runtime->scenes().getScene(game::kOverlay0StartName));
  };
  for (int i = 0; i < 150 && startOverlay() && startOverlay()->stage() != game::Overlay0Start::Stage::Ready; ++i) {
    runtime->step();
  }
  runtime->input().injectTap(game::kStartPlayButtonX, game::kStartPlayButtonY);
  for (int i = 0; i < 120 && !(scene() && scene()->frameListenerInstalled()); ++i) runtime->step();
  for (int i = 0; i < 30 && !overlay().empty(); ++i) runtime->step();

  // Points into the data module's own settings, not at a copy, so it is good only while those stay
  // in place.
  const game::LevelSettings* level = game::dataControl().levelSettings ? &*game::dataControl().levelSettings : nullptr;
  if (!level || !scene() || !scene()->frameListenerInstalled()) {
    // The run never started: the result goes back with its defaults, neither won nor lost, 0
    // frames and nothing marked as built.
    runtime->scenes().removeAll();
    return result;
  }
  surveyBuild(*level, scene()->world(), result);
  // Zero frames skips the loop but still passes through the normal ending and teardown. Missing
  // objects alone do not stop the run, only missing floors or goals.
  if (onlyIfBuilt && !(result.floorsBuilt && result.goalsBuilt)) maxFrames = 0;
  LevelBot bot(*level, scene()->world());
  // VANTOREL_BOT_TRACE=1: one line a frame on stderr, for whoever tunes the bot.
  const char* traceEnv = std::getenv("VANTOREL_BOT_TRACE");
  const bool trace = traceEnv && *traceEnv == '1';
  bot.setTrace(trace);
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](std::int64_t v) {
    // Each value is folded in by xor and then a multiply that wraps at 64 bits, so the order of
    // the values matters as well as the values.
    hash ^= static_cast<std::uint64_t>(v);
    hash *= 1099511628211ull;
  };
  for (int frame = 0; frame < maxFrames; ++frame) {
    // The bot decides on the state left by the last step, and its touch is queued before the step
    // that is to take it.
    const Touch touch = bot.decide();
    LevelBot::perform(runtime->input(), touch);
    if (touch != Touch::None) {
      // Indexed by the value of Touch, so the order must match the enum. A right swipe at frame 12
      // is recorded as "12:right".
      static const char* names[] = {"none", "tap", "left", "right"};
      result.touches.push_back(std::to_string(frame) + ":" + names[static_cast<int>(touch)]);
    }
    runtime->step();
    ++result.frames;
    const auto& p = game::playerControl();
    if (trace) {
      // The position and counts are those after the step, the touch is the one given before it.
      std::fprintf(stderr, "%4d floor %2d x %6.1f y %6.1f dir %2d ground %d jump %6.1f belt %5.1f touch %d keys %d/%d kills %d/%d%s\n",
                   frame, game::platformControl().getCurrentFloor(), p.x(), p.y(), p.direction, p.isOnGround,
                   p.jumpingTime, p.conveyorSpeed, static_cast<int>(touch), p.keysCollected, p.keysNeeded,
                   p.enemiesDefeated, p.enemiesNeeded, p.isPlayerDead() ? " DEAD" : "");
    }
    mix(frame);
    // Positions are hashed in hundredths of a unit: x 123.456 goes in as 12346.
    mix(static_cast<std::int64_t>(std::llround(p.x() * 100)));
    mix(static_cast<std::int64_t>(std::llround(p.y() * 100)));
    mix(static_cast<std::int64_t>(touch));
    // Tested after counting and hashing, so the frame that ends the run is part of both.
    if (scene() && scene()->runEnded()) break;
  }
  const auto& p = game::playerControl();
  result.won = p.isPlayerSuccess();
  // A win takes precedence over a death. A run that used up maxFrames undecided leaves both false.
  result.lost = !result.won && p.isPlayerDead();
  // The level clock belongs to the scene, so it has to be read before the scenes are removed.
  result.levelSeconds = scene() ? scene()->levelClock() : 0;
  result.traceHash = hash;
  // Teardown goes from user to used: scenes first, then the services they use, then the runtime
  // the services were built on.
  runtime->scenes().removeAll();
  services.reset();
  runtime.reset();
  return result;
}

}  // namespace levelbot
