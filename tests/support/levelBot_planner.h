// The level bot's planner: over the run model (levelBot_model.h) it aims
// at the level's goals in turn - the keys the door needs, a power pill and
// then each enemy while the door needs enemies destroyed, then the door -
// and picks the touch for the coming frame: nothing, a tap (jump) or a
// horizontal swipe (turn). A plan is a first direction, a turn time and, for
// pacing, a period; each is played in the model, jumps foreseen with what
// follows their landing, and the cheapest kept while the robot stays where
// it was foreseen to be.
//
// Deterministic: the same readings give the same touches. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "support/levelBot.h"
#include "support/levelBot_model.h"

namespace levelbot {

inline constexpr int kHorizon = 150;     // frames a plan looks ahead
inline constexpr int kTurnStep = 5;      // frames between the turn times tried
inline constexpr int kReplanEvery = 4;   // frames a plan is kept when all goes as foreseen
inline constexpr int kStuckFrames = 30 * 8;  // on one floor this long, the robot is walled off

// What one frame of a plan learnt about the jump or fall it foresaw there.
// Every plan of one search that runs the same way (the same first
// direction) goes through the same frames until it turns; what they foresee
// at those frames depends on the frame's state alone, so it is worked out
// once a search. Unknown: -1 (kUnknownCost for the cost).
struct Foreseen {
  static constexpr int kUnknownCost = std::numeric_limits<int>::min();
  std::int8_t passes = -1;     // a jump now goes up through the floor above
  std::int8_t jumpAlive = -1;  // and the robot lives through it
  int landingFloor = 0;        // where the jump lands
  double landingX = 0;
  int lookOnCost = kUnknownCost;  // the best plan from the landing
  std::int8_t liveOn = -1;        // the robot lives on after the landing
  std::int8_t fallSafe = -1;      // a fall that lands now ends where the robot lives on
  std::int8_t jumpReaches = -1;   // the jump touches the target on its way
  int fallFloor = 0;              // the floor that fall lands on
};
using ForeseenRun = std::vector<Foreseen>;  // by frame

class Planner {
 public:
  Planner(const game::LevelSettings& level, std::weak_ptr<game::RunWorld> world)
      : model_(level, std::move(world)) {}

  // The touch for the coming frame, from the run as it stands now.
  Touch decide();
  bool traceOn = false;  // each new plan on stderr

 private:
  // A plan: run in `dir`, turn at frame `turn` (-1: never) and, with a
  // `period`, again every `period` frames after it (pacing to and fro
  // while a travelling hole comes round).
  struct Choice {
    int dir = 1, turn = -1, period = 0;
  };

  Target chooseTarget() const;
  bool jumpHelps(const Sim& s, const Target& t) const;
  bool safeAfterLanding(const Sim& s, const Target& t) const;
  // Whether a landing leads on to the target within `frames`.
  bool wayOnAfterLanding(const Sim& s, const Target& t, int frames) const;
  // `foreseen`: what earlier plans of the same search and first direction
  // learnt, by frame (none: work everything out).
  int evaluate(const Sim& from, const Choice& c, const Target& t, int depth, int horizon,
               std::vector<Touch>* touches, std::vector<double>* xs, ForeseenRun* foreseen = nullptr) const;
  // The jump from s foreseen for 20 frames, into the after-slot of `depth`;
  // false when the robot dies in it. `reaches`: it touches the target on
  // the way.
  bool foreseeJump(const Sim& s, const Target& t, int depth, bool* reaches = nullptr) const;
  // The best plan's cost from `from`, and its first direction and turn.
  // With `touches` and `xs`, also the best plan's touches and foreseen x,
  // as evaluate gave them when the plan was judged.
  int bestPlan(const Sim& from, const Target& t, int depth, int horizon, Choice* choice,
               std::vector<Touch>* touches = nullptr, std::vector<double>* xs = nullptr) const;

  // The model's scratch sims the planner takes: per planning depth the run
  // and the jump or fall foreseen from it, and for the landing probes that
  // call the model's short ones, a slot after those of the two depths.
  static constexpr std::size_t kWaySlot = 5;
  static std::size_t runSlot(int depth) { return 1 + 2 * static_cast<std::size_t>(depth); }
  static std::size_t afterSlot(int depth) { return 2 + 2 * static_cast<std::size_t>(depth); }

  RunModel model_;
  // The plan in use: the touch for each coming frame.
  std::vector<Touch> plan;
  std::vector<double> planX;  // the robot x foreseen after each frame
  double expectedX = 0;       // foreseen for now, when the last frame was planned
  int planAge = 0;
  mutable int looks = 0;  // landings looked on from in this decision
  int pendingTurn = -1;   // frames to the old plan's next turn, when it had one
  int floorFrames = 0;    // frames the robot has spent on its floor
  int lastFloor = -1;
  bool stuck = false;     // floorFrames is past kStuckFrames
  std::optional<double> lastRobotY;
  double lastDy = 0;  // the camera's shift in the last frame
  std::optional<double> lastScroll;
  // Per search depth (0 and 1) and first direction (as it is, turned).
  mutable std::array<std::array<ForeseenRun, 2>, 2> foreseenRuns;
};

}  // namespace levelbot
