// The level bot: a test player that wins levels the way a person would,
// only by the taps and swipes a player has, sent through the real input
// queue of a headless runtime and played by the real game scene's frame.
//
// Between two frames it reads the built run - the robot, the floors with
// their holes and landing strips, the bodies of the floor objects (by their
// collType and position) and the water - and picks the next touch: nothing,
// a tap (jump) or a horizontal swipe (turn). Three parts: its model of the
// run (levelBot_model.h: what it reads and how it foresees the run frame by
// frame), its planner (levelBot_planner.h: which goal, which plan, which
// touch) and the driver here (the touches into the input queue, the
// sessions of single runs).
//
// Deterministic: the same level, seed and runtime give the same touches.
//
// Depends on the game's run controllers (read only) and engine input. Main
// thread only; one bot plays one run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/scene/runtime.h"
#include "scenes/levels/levelSettings.h"

namespace game {
class RunWorld;
class SpriteSheetController;
}

namespace levelbot {

enum class Touch { None, Tap, SwipeLeft, SwipeRight };

class Planner;

class LevelBot {
 public:
  // `world`: the physics world of the game scene playing `level`, whose
  // bodies the bot reads.
  LevelBot(const game::LevelSettings& level, std::weak_ptr<game::RunWorld> world);
  ~LevelBot();
  LevelBot(const LevelBot&) = delete;
  LevelBot& operator=(const LevelBot&) = delete;

  // The touch for the coming frame, from the run as it stands now. Call
  // once between two frames while the run is on.
  Touch decide();
  // Prints each new plan on stderr.
  void setTrace(bool on);
  // Puts `touch` into the input queue as a finger on the play field would.
  static void perform(engine::Input& input, Touch touch);

 private:
  std::unique_ptr<Planner> planner_;
};

// One played run.
struct RunResult {
  bool won = false;
  bool lost = false;          // destroyed or drowned
  std::int64_t frames = 0;    // frames stepped after Play
  double levelSeconds = 0;    // the level clock when the run ended
  std::uint64_t traceHash = 0;  // over every frame's robot x, y and touch
  std::vector<std::string> touches;  // "frame:touch" for each touch given
  // What the run built of the level: every row's floor, every object that
  // its floors place, and enough keys and enemies for the door.
  bool floorsBuilt = false;
  bool objectsBuilt = false;
  bool goalsBuilt = false;
  bool builtInFull() const { return floorsBuilt && objectsBuilt; }
};

// A fresh run of the program's modules around one headless runtime: a
// temporary documents folder with a new key/value store, fresh module
// state, the game's random source seeded, a manual clock. Plays one level
// per call; nothing survives into the next call but the atlas loader's
// pages, which the program too keeps from one level to the next (the game
// never unloads "Main" and "Game"), so each page is decoded once a session.
class BotSession {
 public:
  BotSession();
  ~BotSession();
  BotSession(const BotSession&) = delete;
  BotSession& operator=(const BotSession&) = delete;

  // Enters level `levelId` through the game scene, presses Play on the
  // start overlay and lets the bot play until the run ends or `maxFrames`
  // have passed. With `onlyIfBuilt`, a level whose floors or goals the run
  // does not build is left unplayed (the result says what was missing).
  RunResult play(int levelId, std::uint32_t seed, int maxFrames = 30 * 240, bool onlyIfBuilt = false);

 private:
  std::string docs_;
  std::shared_ptr<game::SpriteSheetController> sheets_;
};

}  // namespace levelbot
