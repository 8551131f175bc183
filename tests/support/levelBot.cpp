#include "support/levelBot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include <unistd.h>  // getpid: one documents folder per process

#include "UI/overlay0_start.h"
#include "config.h"
#include "configuration.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/scene/input.h"
#include "global.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/runWorld.h"
#include "scenes/game/waterControl.h"
#include "scenes/map/level_placements.h"
#include "scenes/scenarios/floor.h"
#include "scenes/scene1_main.h"
#include "scripts/localStorage.h"
#include "scripts/spriteSheetController.h"
#include "support/fresh_player.h"
#include "support/services.h"

namespace levelbot {

namespace {

using game::FloorKind;

constexpr double kWidth = 768;
constexpr double kDt = 1.0 / 30;  // the model's frame, s
constexpr int kHorizon = 150;     // frames a plan looks ahead
constexpr int kTurnStep = 5;      // frames between the turn times tried
constexpr int kReplanEvery = 4;
constexpr int kStuckFrames = 30 * 8;  // on one floor this long, the robot is walled off   // frames a plan is kept when all goes as foreseen
constexpr double kRobotHalf = 25;

// Reach of a contact, centre to centre (units): the robot's half width plus
// the other body's.
constexpr double kWallReach = 25.5 + kRobotHalf + 3;  // contacts begin a little before the bodies meet
constexpr double kBarrierReach = 10 + kRobotHalf;
constexpr double kEnemyReach = 33 + kRobotHalf;
constexpr double kPickupReach = 36 + kRobotHalf;
constexpr double kBoltReach = 25 + kRobotHalf;
constexpr double kDoorReach = 5 + kRobotHalf;
// Margins kept from deadly bodies, beyond their reach.
constexpr double kSafety = 10;
// The rise frame in which the head meets the floor above, and how far
// inside a gap's edge a body caught on it is pushed (units).
constexpr int kShoveFrame = 4;
constexpr double kShoveInside = 4;
// The fall frame after which a falling robot is clear of the bodies on the
// floor it falls from (they stand up to 180 units above its line).
constexpr int kFallLeavesAt = 10;
// The fall frame from which a falling robot meets the electric barriers of
// the floor below: they stand tall, and a body coming down beside one is
// destroyed long before it lands (seen on the game's bodies: five frames
// after it left a moving floor).
constexpr int kFallMeetsBarriersAt = 4;
// How far a body caught in a gap sinks into the pieces' sides (units).
constexpr double kPinInside = 2;
// The fall frame from which that body is below the pieces and moves freely
// again, with the belt's push and its run, for the last frames before it
// lands (seen on the game's bodies: through a belt's gap the landing comes
// 20 units on from the gap's edge, not at it).
constexpr int kPinReleasedAt = 15;
constexpr double kShoveOverlap = 20;  // the most a body may overlap a piece and be pushed

// The moving floor's tape: segments of this half width at these centres.
constexpr int kSegments = 20;
constexpr double kSegmentStep = 45, kSegmentHalf = 26.5, kSegmentHide = 84;

// std::fmod(x, kWidth), bit for bit, without the library call for the
// values the model meets (within two widths): there the subtraction is exact
// (both operands lie within a factor of two), as fmod is. The ends of the
// ranges, where fmod's zero keeps the dividend's sign, take the call.
inline double fmodWidth(double x) {
  if (x > -kWidth && x < kWidth) return x;
  if (x > kWidth && x < 2 * kWidth) return x - kWidth;
  if (x < -kWidth && x > -2 * kWidth) return x + kWidth;
  return std::fmod(x, kWidth);
}

double wrap(double x) {
  x = fmodWidth(x);
  return x < 0 ? x + kWidth : x;
}
// Signed shortest offset a - b on the circle, in (-384, 384].
double delta(double a, double b) {
  double d = fmodWidth(a - b);
  if (d > kWidth / 2) d -= kWidth;
  if (d <= -kWidth / 2) d += kWidth;
  return d;
}

enum class Kind { Wall, Barrier, Enemy, Key, Pill, Bolt, Door };

std::optional<Kind> kindOf(const std::string& collType) {
  if (collType == "wall") return Kind::Wall;
  if (collType == "dangerouswall") return Kind::Barrier;
  if (collType == "enemy") return Kind::Enemy;
  if (collType == "key") return Kind::Key;
  if (collType == "powerup") return Kind::Pill;
  if (collType == "coin") return Kind::Bolt;
  if (collType == "door") return Kind::Door;
  return std::nullopt;
}

struct Obj {
  Kind kind;
  double x = 0;
  double v = 0;  // units/s (enemies)
  std::uint64_t key = 0;
};

struct FloorModel {
  bool built = false;
  double y = 0;               // the floor line's canvas y
  FloorKind kind = FloorKind::None;
  std::vector<double> holes;
  std::vector<double> holeV;  // units/s, as seen
  double landingMs = 0;       // > 0: the landing strip is solid this long
  double belt = 0;            // units/s, as last felt by the robot
  std::vector<Obj> objs;
};

// What the plan foresees of the robot, frame by frame.
struct Sim {
  double x = 0;
  int dir = 1;
  int floor = 0;
  enum Phase { Run, Rise, Drop, Fall } phase = Run;
  int k = 0;  // frames into the phase
  double powerLeft = 0, shieldLeft = 0;
  int keys = 0, kills = 0;
  // Per floor: the landing strip's time left (ms), the objects, which of
  // them are gone, the holes. Read and written only once floorAt() has
  // brought the floor up to the frame (see floorFrame).
  std::vector<double> floorLanding;
  std::vector<std::vector<Obj>> floorObjs;
  std::vector<std::vector<bool>> floorGone;
  std::vector<std::vector<double>> floorHoles;
  double water = 0;  // the drowning line, relative to the bottom floor's line
  double shove = 0;  // a push into a gap that may come or not (units, signed)
  // A fall through a gap: the hole the body is caught in (NaN: none) and,
  // for a belt's gap, the frames it is held there before it drops.
  double pinHole = std::numeric_limits<double>::quiet_NaN();
  int held = 0;
  double pinHalf = 0;  // how far from pinHole the body may go (units)
  // Frames foreseen so far, and per floor the frames its holes, landing
  // strip and enemies have been moved through. A floor's own state depends
  // on nothing else, so it is brought up to `frame` only when the robot
  // meets it (LevelBot::Impl::floorAt): the same steps in the same order,
  // for the floors the robot reaches.
  int frame = 0;
  std::vector<int> floorFrame;
};

// Sims for the look-ahead to copy into: a copy into one of these reuses the
// storage it already has, where a new Sim would allocate for every floor.
// Slots are handed out by the nesting of the look-ahead, so no two live
// copies share one.
class SimPool {
 public:
  Sim& at(std::size_t slot) {
    while (slots_.size() <= slot) slots_.push_back(std::make_unique<Sim>());
    return *slots_[slot];
  }

 private:
  std::vector<std::unique_ptr<Sim>> slots_;  // stable addresses while the pool grows
};

enum class Goal { Climb, Descend, Touch, Wait };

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

struct Target {
  Goal goal = Goal::Wait;
  int floor = 0;
  int obj = -1;  // index into the floor's objects for Touch
};

// Compares what the floor stack built with what the level's rows name.
void surveyBuild(const game::LevelSettings& level, const std::shared_ptr<game::RunWorld>& world,
                 RunResult& result) {
  const game::PlatformControl& stack = game::platformControl();
  bool floorsBuilt = true, objectsBuilt = true;
  int keys = 0, enemies = 0;
  for (int i = 0; i < level.numFloors; ++i) {
    const FloorKind kind = game::floorKindOf(level.floors[i]);
    const game::Floor* f = stack.floorAt(i);
    if (kind == FloorKind::None) continue;
    if (!f) {
      floorsBuilt = false;
      continue;
    }
    const bool places = kind != FloorKind::Static || !game::findHoles(level.floors[i]).empty();
    int named = 0;
    for (const std::string& t : level.contents[i]) {
      const bool object = t == "E" || t == "EL" || t == "ER" || t == "W" || t == "WE" || t == "C" ||
                          t == "PP" || t == "k" || (t == "d" && kind == FloorKind::Static);
      named += places && object ? 1 : 0;
    }
    if (static_cast<int>(f->coins.size()) != named) objectsBuilt = false;
    for (const auto& object : f->coins) {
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

struct LevelBot::Impl {
  Impl(const game::LevelSettings& level, std::weak_ptr<game::RunWorld> world)
      : level(level), runWorld(std::move(world)) {}

  const game::LevelSettings& level;
  std::weak_ptr<game::RunWorld> runWorld;  // the scene's
  std::vector<FloorModel> floors;
  std::map<std::uint64_t, double> lastX;  // by body or hole key
  int observed = 0;
  // The plan in use: the touch for each coming frame.
  std::vector<Touch> plan;
  std::vector<double> planX;  // the robot x foreseen after each frame
  double expectedX = 0;       // foreseen for now, when the last frame was planned
  int planAge = 0;
  bool traceOn = false;
  mutable int looks = 0;  // landings looked on from in this decision
  int pendingTurn = -1;   // frames to the old plan's next turn, when it had one
  int floorFrames = 0;    // frames the robot has spent on its floor
  int lastFloor = -1;
  bool stuck = false;     // floorFrames is past kStuckFrames
  std::optional<double> lastRobotY;
  double lastDy = 0;  // the camera's shift in the last frame
  std::optional<double> lastScroll;
  int keysNeeded = 0, keysCollected = 0, enemiesNeeded = 0, enemiesDefeated = 0;
  double robotX = 0;
  int robotDir = 1;
  int robotFloor = 0;
  double powerLeft = 0, shieldLeft = 0;
  // Water: the drowning line (the robot's centre below it drowns) relative
  // to the bottom floor's line, and how fast it climbs that line (units/s,
  // negative up). No water: +infinity.
  double drownLine = std::numeric_limits<double>::infinity();
  double drownV = 0;
  std::optional<double> lastDrownLine;

  // Per floor, the objects that move in the model (enemies) and those that
  // turn them (walls and barriers), in the order of the floor's objects;
  // kept with `floors` by observe().
  std::vector<std::vector<int>> movers, turners;
  // Per floor: its holes stand still where the model's wrap keeps them (no
  // speed seen, inside the width), so a frame leaves them as they are.
  std::vector<char> holesStill;
  // The tuning table, looked up once a decision.
  const game::Configuration* cfg = nullptr;
  // Scratch sims of the look-ahead: per planning depth the run and the
  // jump or fall foreseen from it, and one for the short probes.
  mutable SimPool pool;
  static constexpr std::size_t kProbeSlot = 0;
  // For the landing probes that call the short ones: after the slots of
  // the two search depths.
  static constexpr std::size_t kWaySlot = 5;
  static std::size_t runSlot(int depth) { return 1 + 2 * static_cast<std::size_t>(depth); }
  static std::size_t afterSlot(int depth) { return 2 + 2 * static_cast<std::size_t>(depth); }
  // Per search depth (0 and 1) and first direction (as it is, turned).
  mutable std::array<std::array<ForeseenRun, 2>, 2> foreseenRuns;

  void observe();
  bool drowns(const Sim& s) const;
  Target chooseTarget() const;
  Sim start() const;
  bool overGap(Sim& s, int floor) const;
  bool passes(const Sim& s, int floorAbove, int frames) const;
  void stepWorld(Sim& s) const;
  void shoveIntoGap(Sim& s, int floorAbove) const;
  // One frame of floor `f`'s own world: its holes, landing strip, enemies.
  void stepFloor(Sim& s, std::size_t f) const;
  // Floor `f` of s, moved up to the frame s has reached; returns f.
  std::size_t floorAt(Sim& s, int f) const;
  // The robot's contacts with floor `floor`'s objects; false when it dies.
  bool touch(Sim& s, int floor, const Target& t, bool& reached) const;
  // Whether the robot, falling, comes down onto a barrier of `floor`.
  bool meetsBarrier(Sim& s, int floor) const;
  // One robot frame; false when the robot dies.
  bool stepRobot(Sim& s, const Target& t, bool& reached, bool& fell) const;
  bool jumpHelps(const Sim& s, const Target& t) const;
  bool safeAfterLanding(const Sim& s, const Target& t) const;
  // Whether a landing leads on to the target within `frames`.
  bool wayOnAfterLanding(const Sim& s, const Target& t, int frames) const;
  // Whether a jump from s now goes up through the floor above.
  bool jumpsOn(Sim& s) const;
  // A plan: run in `dir`, turn at frame `turn` (-1: never) and, with a
  // `period`, again every `period` frames after it (pacing to and fro
  // while a travelling hole comes round).
  struct Choice {
    int dir = 1, turn = -1, period = 0;
  };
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
  Touch decide();
};

// --- reading the run ---------------------------------------------------------

void LevelBot::Impl::observe() {
  game::PlayerControl& p = game::playerControl();
  game::PlatformControl& stack = game::platformControl();
  auto world = runWorld.lock();
  robotX = p.x();
  robotDir = p.direction;
  robotFloor = stack.getCurrentFloor();
  keysNeeded = p.keysNeeded;
  keysCollected = p.keysCollected;
  enemiesNeeded = p.enemiesNeeded;
  enemiesDefeated = p.enemiesDefeated;
  powerLeft = p.poweredUp ? p.poweredUpCounter : 0;
  shieldLeft = p.shielded ? p.shieldedUpCounter : 0;

  const int n = level.numFloors;
  floors.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    FloorModel& m = floors[i];
    const game::Floor* f = stack.floorAt(i);
    m.built = f != nullptr;
    m.kind = game::floorKindOf(level.floors[i]);
    m.y = f ? f->getY() : (i ? floors[0].y - 220.0 * i : 0);
    if (!f) continue;
    m.landingMs = f->floorInvisible.isSolid() ? f->floorInvisible.counter : 0;
    m.holes = f->newHoles;
    m.holeV.assign(m.holes.size(), 0);
    for (std::size_t h = 0; h < m.holes.size(); ++h) {
      const std::uint64_t key = (1ull << 62) | (static_cast<std::uint64_t>(i) << 8) | h;
      const auto it = lastX.find(key);
      if (it != lastX.end()) m.holeV[h] = delta(m.holes[h], it->second) / kDt;
      lastX[key] = m.holes[h];
    }
    if (i == robotFloor && p.isOnGround && p.jumpingTime <= 0) m.belt = p.conveyorSpeed;
    m.objs.clear();
    if (!world) continue;
    for (const auto& object : f->coins) {
      const engine::physics::BodyId body = object->body();
      if (!world->world().isAlive(body)) continue;
      const auto kind = kindOf(world->world().collType(body));
      const auto pos = world->world().position(body);
      if (!kind || !pos) continue;
      Obj o;
      o.kind = *kind;
      o.x = wrap(pos->x);
      o.key = reinterpret_cast<std::uintptr_t>(object.get());
      if (o.kind == Kind::Enemy) {
        const auto it = lastX.find(o.key);
        o.v = it != lastX.end() ? delta(o.x, it->second) / kDt : 0;
        lastX[o.key] = o.x;
      }
      m.objs.push_back(o);
    }
  }
  movers.resize(floors.size());
  turners.resize(floors.size());
  holesStill.assign(floors.size(), 1);
  for (std::size_t f = 0; f < floors.size(); ++f) {
    for (std::size_t h = 0; h < floors[f].holes.size(); ++h) {
      const double x = floors[f].holes[h];
      if (floors[f].holeV[h] != 0 || !(x > 0 && x < kWidth)) holesStill[f] = 0;
    }
    movers[f].clear();
    turners[f].clear();
    const auto& objs = floors[f].objs;
    for (std::size_t o = 0; o < objs.size(); ++o) {
      if (objs[o].kind == Kind::Enemy) movers[f].push_back(static_cast<int>(o));
      if (objs[o].kind == Kind::Wall || objs[o].kind == Kind::Barrier) turners[f].push_back(static_cast<int>(o));
    }
  }
  // The game drowns a robot whose centre is below the water level - 160,
  // unless the scuba pill runs.
  const game::WaterControl& water = game::waterControl();
  if (level.hasWater && water.useWaterInLevel && !floors.empty()) {
    const double line = water.getWaterLevel() - game::kDrowningMargin - floors[0].y;
    if (lastDrownLine) drownV = (line - *lastDrownLine) / kDt;
    lastDrownLine = line;
    drownLine = p.scubaUped ? std::numeric_limits<double>::infinity() : line;
  }
  ++observed;
}

// The robot's centre stands 96 units above its floor's line.
bool LevelBot::Impl::drowns(const Sim& s) const {
  const double centre = floors[s.floor].y - 96 - floors[0].y;
  return centre > s.water;
}

// --- what to aim at ----------------------------------------------------------

Target LevelBot::Impl::chooseTarget() const {
  auto nearest = [&](Kind kind) {
    Target best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (int f = 0; f < static_cast<int>(floors.size()); ++f) {
      for (int o = 0; o < static_cast<int>(floors[f].objs.size()); ++o) {
        if (floors[f].objs[o].kind != kind) continue;
        const double cost = std::abs(f - robotFloor) * 1000 + std::abs(delta(floors[f].objs[o].x, robotX));
        if (cost < bestCost) {
          bestCost = cost;
          best.floor = f;
          best.obj = o;
          best.goal = Goal::Touch;
        }
      }
    }
    return best;
  };
  // A pill lasts a few seconds: take the one from which an enemy is
  // nearest, counting the way to the pill too.
  auto pillForEnemy = [&] {
    Target best;
    double bestCost = std::numeric_limits<double>::infinity();
    auto distance = [](int fa, double xa, int fb, double xb) {
      return std::abs(fa - fb) * 1000.0 + std::abs(delta(xa, xb));
    };
    for (int f = 0; f < static_cast<int>(floors.size()); ++f) {
      for (int o = 0; o < static_cast<int>(floors[f].objs.size()); ++o) {
        const Obj& pill = floors[f].objs[o];
        if (pill.kind != Kind::Pill) continue;
        double toEnemy = std::numeric_limits<double>::infinity();
        for (int g = 0; g < static_cast<int>(floors.size()); ++g) {
          for (const Obj& e : floors[g].objs) {
            if (e.kind == Kind::Enemy) toEnemy = std::min(toEnemy, distance(f, pill.x, g, e.x));
          }
        }
        const double cost = distance(robotFloor, robotX, f, pill.x) + toEnemy;
        if (cost < bestCost) {
          bestCost = cost;
          best = Target{Goal::Touch, f, o};
        }
      }
    }
    return best;
  };
  // Enemies first, while pills last: the pills on the way to a key would
  // be taken and lost.
  Target t;
  if (enemiesDefeated < enemiesNeeded) t = powerLeft > 1.0 ? nearest(Kind::Enemy) : pillForEnemy();
  if (t.goal == Goal::Wait && keysCollected < keysNeeded) t = nearest(Kind::Key);
  if (t.goal == Goal::Wait) t = nearest(Kind::Door);
  if (t.goal == Goal::Wait) return t;
  if (t.floor > robotFloor) t.goal = Goal::Climb;
  if (t.floor < robotFloor) t.goal = Goal::Descend;
  return t;
}

// --- the model -----------------------------------------------------------------

Sim LevelBot::Impl::start() const {
  Sim s;
  s.x = robotX;
  s.dir = robotDir;
  s.floor = robotFloor;
  s.powerLeft = powerLeft;
  s.shieldLeft = shieldLeft;
  s.keys = keysCollected;
  s.kills = enemiesDefeated;
  s.water = drownLine;
  s.floorFrame.assign(floors.size(), 0);
  for (const FloorModel& m : floors) {
    s.floorLanding.push_back(m.landingMs);
    s.floorObjs.push_back(m.objs);
    s.floorGone.emplace_back(m.objs.size(), false);
    s.floorHoles.push_back(m.holes);
  }
  return s;
}

// Whether the robot's body lies wholly over a gap of `floor` (it falls).
bool LevelBot::Impl::overGap(Sim& s, int floor) const {
  floorAt(s, floor);
  const FloorModel& m = floors[floor];
  // A conveyor's landing strip lies below its belt: a robot on it inside
  // the gap is caught against the pieces' sides and drops once it goes, so
  // the model counts the gap as open all the time.
  if (!m.built || (s.floorLanding[floor] > 0 && m.kind != FloorKind::Conveyor)) return false;
  const auto& holes = s.floorHoles[floor];
  switch (m.kind) {
    case FloorKind::Static:
    case FloorKind::Conveyor: {
      // A body that hangs over the edge by a few units sinks and catches
      // on it: keep that much more away.
      constexpr double kEdgeHold = 6;
      const double half = (m.kind == FloorKind::Static ? cfg->holeWidthHalf : cfg->holeWidthHalfConveyor) -
                          kRobotHalf + kEdgeHold;
      for (double h : holes) {
        if (std::abs(delta(s.x, h)) < half) return true;
      }
      return false;
    }
    case FloorKind::Moving: {
      for (int i = 1; i <= kSegments; ++i) {
        const double c = (i - 2) * kSegmentStep;
        bool hidden = false;
        for (double h : holes) {
          hidden |= std::abs(c - h) < kSegmentHide || std::abs(c + kWidth - h) < kSegmentHide ||
                    std::abs(c - kWidth - h) < kSegmentHide;
        }
        if (hidden) continue;
        for (double x : {s.x, s.x + kWidth, s.x - kWidth}) {
          if (std::abs(x - c) < kSegmentHalf + kRobotHalf) return false;
        }
      }
      return true;
    }
    case FloorKind::None: return false;
  }
  return false;
}

// Whether a jump started now from s takes the robot up through `floorAbove`.
// The physics shoves a rising body that catches a piece's edge into the
// gap, so the test is where the body is against the hole in the middle of
// the crossing (frame 6 of the rise), against windows measured on the game:
// offsets in the running direction, from the hole's centre to the robot's.
bool LevelBot::Impl::passes(const Sim& s, int floorAbove, int frames) const {
  if (floorAbove >= static_cast<int>(floors.size()) || !floors[floorAbove].built) return false;
  struct Window {
    double lo, hi;
  };
  const FloorModel& m = floors[floorAbove];
  const Window w = m.kind == FloorKind::Static     ? Window{-53, 31}
                   : m.kind == FloorKind::Moving   ? Window{-43, 33}
                   : m.kind == FloorKind::Conveyor ? Window{-32, 16}
                                                   : Window{1, 0};
  Sim& probe = pool.at(kProbeSlot);
  probe = s;
  probe.phase = Sim::Rise;
  probe.k = 0;
  const Target none;
  for (int k = 1; k <= frames; ++k) {
    stepWorld(probe);
    bool reached = false, fell = false;
    if (!stepRobot(probe, none, reached, fell)) return false;
    // A travelling hole is met at the start, the middle and the end of the
    // crossing; a hole that comes fast against the robot passes quickly.
    const bool check = k == 6 || (m.kind == FloorKind::Moving && (k == 4 || k == 8));
    if (!check) continue;
    // A wall that turns the rising body before it is through sends its head
    // against the piece it was clearing (seen on the game's bodies): the
    // windows hold for a body that keeps its way.
    if (probe.dir != s.dir) return false;
    floorAt(probe, floorAbove);
    bool through = false;
    for (double h : probe.floorHoles[floorAbove]) {
      const double rel = delta(probe.x, h) * probe.dir;
      through |= rel >= w.lo && rel <= w.hi;
    }
    if (!through) return false;
  }
  return true;
}

void LevelBot::Impl::stepWorld(Sim& s) const {
  ++s.frame;
  s.water += std::min(0.0, drownV) * kDt;
  s.powerLeft = std::max(0.0, s.powerLeft - kDt);
  s.shieldLeft = std::max(0.0, s.shieldLeft - kDt);
}

std::size_t LevelBot::Impl::floorAt(Sim& s, int floor) const {
  const auto f = static_cast<std::size_t>(floor);
  for (; s.floorFrame[f] < s.frame; ++s.floorFrame[f]) stepFloor(s, f);
  return f;
}

void LevelBot::Impl::stepFloor(Sim& s, std::size_t f) const {
  const FloorModel& m = floors[f];
  if (!holesStill[f]) {
    auto& holes = s.floorHoles[f];
    for (std::size_t h = 0; h < holes.size(); ++h) holes[h] = wrap(holes[h] + m.holeV[h] * kDt);
  }
  if (s.floorLanding[f] > 0) s.floorLanding[f] -= kDt * 1000;
  auto& objs = s.floorObjs[f];
  for (const int o : movers[f]) {
    Obj& e = objs[o];
    if (s.floorGone[f][o]) continue;
    e.x = wrap(e.x + e.v * kDt);
    for (const int w : turners[f]) {
      const Obj& b = objs[w];
      const double reach = (b.kind == Kind::Wall ? 25.5 : 10) + 33 + 3;
      const double d = delta(e.x, b.x);
      if (std::abs(d) < reach && d * e.v < 0) e.v = -e.v;
    }
  }
}

// The robot's contacts with the objects of `floor`; false when it dies.
static bool touchFloor(Sim& s, int floor, int needKeys, int needKills, const Target& t, bool& reached) {
  auto& objs = s.floorObjs[floor];
  for (std::size_t o = 0; o < objs.size(); ++o) {
    if (s.floorGone[floor][o]) continue;
    Obj& b = objs[o];
    const double d = delta(s.x, b.x);
    const double ad = std::abs(d);
    const double adShoved = std::abs(delta(s.x + s.shove, b.x));
    const bool isTarget = t.floor == floor && t.obj == static_cast<int>(o);
    switch (b.kind) {
      case Kind::Wall:
        // The contact turns the robot whatever it does, in the air too.
        if (ad < kWallReach) s.dir = d > 0 ? 1 : -1;
        break;
      case Kind::Barrier:
        if (std::min(ad, adShoved) < kBarrierReach + kSafety && s.shieldLeft <= 0) return false;
        break;
      case Kind::Enemy:
        if (s.powerLeft <= 0 && s.shieldLeft <= 0 && adShoved < kEnemyReach + kSafety) return false;
        if (ad < kEnemyReach + (s.powerLeft > 0 ? 0 : kSafety)) {
          if (s.shieldLeft > 0) break;
          if (s.powerLeft <= 0) return false;
          s.floorGone[floor][o] = true;
          ++s.kills;
          reached |= isTarget;
        }
        break;
      case Kind::Key:
      case Kind::Pill:
      case Kind::Bolt:
        if (ad < (b.kind == Kind::Bolt ? kBoltReach : kPickupReach)) {
          s.floorGone[floor][o] = true;
          if (b.kind == Kind::Key) ++s.keys;
          if (b.kind == Kind::Pill) s.powerLeft = game::configuration().powerUpDuration;
          reached |= isTarget;
        }
        break;
      case Kind::Door:
        if (ad < kDoorReach && s.keys >= needKeys && s.kills >= needKills) reached |= isTarget;
        break;
    }
  }
  return true;
}

// A rising body whose head catches the edge of a piece of the floor above
// by little may be pushed sideways into the gap (seen on the game's bodies:
// it ends a few units inside the gap's edge), or be stopped. Which of the
// two the physics does is not foreseen: the jump windows are measured on
// the real outcome, and until the robot runs again the deadly bodies are
// kept clear of both places.
void LevelBot::Impl::shoveIntoGap(Sim& s, int floorAbove) const {
  const FloorModel& m = floors[floorAbove];
  if (!m.built || (m.kind != FloorKind::Static && m.kind != FloorKind::Conveyor)) return;
  const double half = m.kind == FloorKind::Static ? game::configuration().holeWidthHalf
                                                  : game::configuration().holeWidthHalfConveyor;
  const double limit = half - kRobotHalf + kShoveInside;
  for (double h : s.floorHoles[floorAt(s, floorAbove)]) {
    const double d = delta(s.x, h);
    const double overlap = std::abs(d) + kRobotHalf - half;
    if (overlap > 0 && overlap < kShoveOverlap) {
      s.shove = (d > 0 ? limit : -limit) - d;
      return;
    }
  }
}

bool LevelBot::Impl::meetsBarrier(Sim& s, int floor) const {
  if (s.shieldLeft > 0) return false;
  const auto f = floorAt(s, floor);
  for (std::size_t o = 0; o < s.floorObjs[f].size(); ++o) {
    const Obj& b = s.floorObjs[f][o];
    const bool near = std::abs(delta(s.x, b.x)) < kBarrierReach + kSafety;
    if (b.kind == Kind::Barrier && !s.floorGone[f][o] && near) return true;
  }
  return false;
}

bool LevelBot::Impl::touch(Sim& s, int floor, const Target& t, bool& reached) const {
  return touchFloor(s, static_cast<int>(floorAt(s, floor)), keysNeeded, enemiesNeeded, t, reached);
}

bool LevelBot::Impl::stepRobot(Sim& s, const Target& t, bool& reached, bool& fell) const {
  const game::Configuration& cfg = *this->cfg;
  const int n = static_cast<int>(floors.size());
  switch (s.phase) {
    case Sim::Run: {
      s.shove = 0;
      const double belt = floors[s.floor].belt;
      s.x = wrap(s.x + (belt + s.dir * cfg.playerSpeedRunning) * kDt);
      if (s.floor > 0 && overGap(s, s.floor)) {
        s.phase = Sim::Fall;
        s.k = 0;
        s.held = 0;
        s.pinHole = std::numeric_limits<double>::quiet_NaN();
        fell = true;
        const FloorModel& m = floors[s.floor];
        if (m.kind == FloorKind::Conveyor || m.kind == FloorKind::Static) {
          // Through a fixed gap the body cannot pass the pieces' sides until
          // it is below them. Into a belt's gap it is also held while the
          // landing strip below the belt is solid, and drops straight down
          // once it goes.
          const double half = m.kind == FloorKind::Static ? game::configuration().holeWidthHalf
                                                          : game::configuration().holeWidthHalfConveyor;
          for (double h : s.floorHoles[floorAt(s, s.floor)]) {
            if (std::abs(delta(s.x, h)) < half) s.pinHole = h;
          }
          s.pinHalf = half - kRobotHalf + kPinInside;
          if (m.kind == FloorKind::Conveyor) {
            s.held = static_cast<int>(std::ceil(std::max(0.0, s.floorLanding[floorAt(s, s.floor)]) / (kDt * 1000)));
          }
        }
      }
      break;
    }
    case Sim::Rise:
      s.x = wrap(s.x + s.dir * cfg.playerSpeedJumpingX * kDt);
      if (++s.k == kShoveFrame && s.floor + 1 < n) shoveIntoGap(s, s.floor + 1);
      if (s.k >= 13) {
        s.phase = Sim::Drop;
        s.k = 0;
        if (s.floor + 1 < n) {
          s.floor += 1;
          // Set over the frame the floor has been moved through.
          s.floorLanding[floorAt(s, s.floor)] = cfg.invisiblePlatformTime - 9 * kDt * 1000;
        }
      }
      break;
    case Sim::Drop:
      s.x = wrap(s.x + s.dir * cfg.playerSpeedRunning * kDt);
      if (++s.k >= 7) s.phase = Sim::Run;
      break;
    case Sim::Fall:
      // The belt's push stays with the body until it touches another floor.
      s.x = wrap(s.x + (floors[s.floor].belt + s.dir * cfg.playerSpeedRunning) * kDt);
      if (!std::isnan(s.pinHole) && s.k + 1 < kPinReleasedAt) {
        const double d = std::clamp(delta(s.x, s.pinHole), -s.pinHalf, s.pinHalf);
        s.x = wrap(s.pinHole + d);
      }
      if (s.held > 0) {
        --s.held;
        break;
      }
      if (++s.k >= 16) {
        s.phase = Sim::Run;
        s.floor = std::max(0, s.floor - 1);
      }
      break;
  }
  // Contacts: the floor the robot stands on, and while rising the floor it
  // leaves (early frames) and the one it enters (late frames).
  bool alive = s.phase != Sim::Run || !drowns(s);
  if (s.phase == Sim::Rise) {
    if (s.k <= 8) alive &= touch(s, s.floor, t, reached);
    if (s.k >= 4 && s.floor + 1 < n) alive &= touch(s, s.floor + 1, t, reached);
  } else if (s.phase == Sim::Fall) {
    if (s.k <= kFallLeavesAt) alive &= touch(s, s.floor, t, reached);
    if (s.k >= 10 && s.floor > 0) {
      alive &= touch(s, s.floor - 1, t, reached);
      // A body that comes down onto a pipe wall is thrown about by it in
      // ways the model does not follow: such a fall is not taken.
      for (const Obj& o : s.floorObjs[floorAt(s, s.floor - 1)]) {
        if (o.kind == Kind::Wall && std::abs(delta(s.x, o.x)) < kWallReach) alive = false;
      }
    } else if (s.k >= kFallMeetsBarriersAt && s.floor > 0) {
      alive &= !meetsBarrier(s, s.floor - 1);
    }
  } else {
    alive &= touch(s, s.floor, t, reached);
  }
  return alive;
}

// Whether jumping from s is what the target wants.
bool LevelBot::Impl::jumpHelps(const Sim& s, const Target& t) const {
  if (t.goal == Goal::Climb) return s.floor < t.floor;
  return false;
}

// A landing is safe when the robot can live on for a while after it, going
// either way.
bool LevelBot::Impl::safeAfterLanding(const Sim& s, const Target& t) const {
  // Going on, or turning back soon or late (a landing between two barriers
  // wants an early turn). Below the target a jump on before the robot falls
  // is as good.
  const bool climbing = t.goal == Goal::Climb && s.floor < t.floor;
  for (int turnAt : {-1, 0, 6, 12, 24}) {
    Sim& probe = pool.at(kWaySlot);
    probe = s;
    bool alive = true, reached = false, fell = false;
    for (int k = 0; k < 45 && alive && !fell; ++k) {
      if (k == turnAt) probe.dir = -probe.dir;
      if (climbing && k > turnAt && probe.phase == Sim::Run && jumpsOn(probe)) return true;
      stepWorld(probe);
      alive = stepRobot(probe, t, reached, fell);
    }
    // On the way down a second fall that stays above the target is fine.
    if (alive && fell && t.goal == Goal::Descend && probe.floor > t.floor) return true;
    if (alive && !fell) return true;
  }
  return false;
}

// Whether a jump from s now goes up through the floor above; tried only
// where it may: behind a fixed hole by no more than its window plus the
// way to the crossing (passes), near a travelling one.
bool LevelBot::Impl::jumpsOn(Sim& s) const {
  const int above = s.floor + 1;
  if (above >= static_cast<int>(floors.size()) || !floors[above].built) return false;
  const bool fixed = floors[above].kind != FloorKind::Moving;
  constexpr double kNear = 120, kBehind = 85, kAhead = 3;  // units
  bool near = false;
  for (double h : s.floorHoles[floorAt(s, above)]) {
    const double rel = delta(s.x, h) * s.dir;
    near |= fixed ? rel > -kBehind && rel < kAhead : std::abs(rel) < kNear;
  }
  return near && passes(s, above, 11);
}

// Whether a landing leads on to the target: running on either way (walls
// turn the robot), it comes within `frames` to the target on the target's
// floor, or below it to a jump through the floor above. A landing between a
// gap and a wall that turns the robot back to it is a pocket that it can
// only fall out of, though it lives there for a while. Travelling holes come
// round to the robot, so below the target only floors above with fixed holes
// are looked at.
bool LevelBot::Impl::wayOnAfterLanding(const Sim& s, const Target& t, int frames) const {
  const bool onTarget = s.floor >= t.floor;
  const int above = s.floor + 1;
  if (!onTarget) {
    if (above >= static_cast<int>(floors.size()) || !floors[above].built) return true;
    const FloorKind kind = floors[above].kind;
    if (kind != FloorKind::Static && kind != FloorKind::Conveyor) return true;
  }
  for (bool turned : {false, true}) {
    Sim& probe = pool.at(kWaySlot);
    probe = s;
    if (turned) probe.dir = -probe.dir;
    bool alive = true, reached = false, fell = false;
    for (int k = 0; k < frames && alive && !fell; ++k) {
      if (!onTarget && probe.phase == Sim::Run && jumpsOn(probe)) return true;
      stepWorld(probe);
      alive = stepRobot(probe, t, reached, fell);
      if (alive && reached) return true;
    }
  }
  return false;
}

// Plays a plan in the model: run in `firstDir`, turn at frame `turnAt` (or
// never), jump whenever that takes the robot up towards the target. Returns
// the frame at which the target is reached, or a cost above the horizon.
constexpr int kFell = 4000, kDead = 1000000;
// Frames between the turns of a pacing plan.
constexpr int kPacePeriods[] = {10, 20, 35};

bool LevelBot::Impl::foreseeJump(const Sim& s, const Target& t, int depth, bool* reaches) const {
  Sim& after = pool.at(afterSlot(depth));
  after = s;
  after.phase = Sim::Rise;
  after.k = 0;
  bool alive = true, reached = false, fell = false;
  for (int k = 0; k < 20 && alive; ++k) {
    stepWorld(after);
    alive = stepRobot(after, t, reached, fell);
  }
  if (reaches) *reaches = reached;
  return alive;
}

int LevelBot::Impl::evaluate(const Sim& from, const Choice& c, const Target& t, int depth, int horizon,
                             std::vector<Touch>* touches, std::vector<double>* xs, ForeseenRun* foreseen) const {
  const int firstDir = c.dir, turnAt = c.turn;
  Sim& s = pool.at(runSlot(depth));
  s = from;
  const int startFloor = s.floor;
  int fellAt = -1;  // the frame a fall began
  if (touches) touches->clear();
  if (xs) xs->clear();
  Foreseen scratch;
  for (int frame = 0; frame < horizon; ++frame) {
    // Until it turns, this plan runs as every plan of its search with its
    // first direction: what they foresaw at this frame holds for it.
    if (foreseen && static_cast<int>(foreseen->size()) <= frame) foreseen = nullptr;
    Foreseen* known = foreseen ? &(*foreseen)[frame] : &(scratch = Foreseen{});
    Touch touch = Touch::None;
    // A swipe turns the robot in the air too; a tap jumps only from a floor.
    {
      if (frame == 0 && firstDir != s.dir) {
        s.dir = firstDir;
        touch = firstDir < 0 ? Touch::SwipeLeft : Touch::SwipeRight;
      } else if (frame == turnAt || (c.period > 0 && turnAt >= 0 && frame > turnAt && (frame - turnAt) % c.period == 0)) {
        s.dir = -s.dir;
        touch = s.dir < 0 ? Touch::SwipeLeft : Touch::SwipeRight;
        foreseen = nullptr;
        known = &(scratch = Foreseen{});
      } else if (s.phase == Sim::Run && jumpHelps(s, t) &&
                 (known->passes >= 0 ? known->passes : (known->passes = passes(s, s.floor + 1, 11)))) {
        // Foresee the jump and what follows it before taking it.
        bool afterReady = false;
        if (known->jumpAlive < 0) {
          bool reaches = false;
          known->jumpAlive = foreseeJump(s, t, depth, &reaches);
          known->jumpReaches = reaches;
          afterReady = true;
          known->landingFloor = pool.at(afterSlot(depth)).floor;
          known->landingX = pool.at(afterSlot(depth)).x;
        }
        auto after = [&]() -> const Sim& {
          if (!afterReady) foreseeJump(s, t, depth);
          afterReady = true;
          return pool.at(afterSlot(depth));
        };
        const bool alive = known->jumpAlive;
        // On the floor above the robot must find its way on (at the top
        // level of planning) or at least live on.
        // Below the target floor "on" means the next jump within the look.
        constexpr int kLook = 90;
        const int need = (t.goal == Goal::Climb && known->landingFloor < t.floor) ? kLook : kFell;
        // Looking on is dear: a decision looks on from a few landings only.
        constexpr int kLooksPerDecision = 12;
        // A jump that takes the target on its way (a key over the gap) needs
        // no look on from its landing, where the target is gone: only that
        // the robot lives on there.
        const bool lookOn = depth == 0 && known->jumpReaches <= 0 && looks < kLooksPerDecision;
        if (lookOn) ++looks;
        bool safe = false;
        // A landing looked on once is judged by that look, budget or not.
        if (alive && (lookOn || known->lookOnCost != Foreseen::kUnknownCost)) {
          if (known->lookOnCost == Foreseen::kUnknownCost) known->lookOnCost = bestPlan(after(), t, 1, kLook, nullptr);
          safe = known->lookOnCost < need;
        } else if (alive) {
          if (known->liveOn < 0) {
            // With no look on left, the landing must still lead on to the
            // target, going on either way (a pocket lives a while).
            known->liveOn = safeAfterLanding(after(), t) &&
                            (depth > 0 || t.goal != Goal::Climb || known->jumpReaches > 0 ||
                             wayOnAfterLanding(after(), t, kLook));
          }
          safe = known->liveOn;
        }
        if (safe) {
          if (touches) touches->push_back(Touch::Tap);
          if (xs) xs->push_back(known->landingX);
          return frame + 20;
        }
      }
    }
    if (touches) touches->push_back(touch);
    stepWorld(s);
    bool reached = false, fell = false;
    if (!stepRobot(s, t, reached, fell)) return kDead - frame;
    if (xs) xs->push_back(s.x);
    // A power pill caught while falling from its floor runs out on the way
    // back up: that plan is judged as the fall it is.
    if (reached && !(s.phase == Sim::Fall && s.floor == t.floor && t.obj >= 0 &&
                     floors[t.floor].objs[t.obj].kind == Kind::Pill)) {
      return frame;
    }
    if (fell && fellAt < 0) fellAt = frame;
    if (fellAt >= 0 && (s.phase == Sim::Run || frame + 1 == horizon)) {
      // Judged on landing: the plan's turns go on in the air. Down towards
      // the target a fall is the way; else it loses the climb, better soon
      // than after a long detour. Either way only onto a floor where the
      // robot lives on.
      if (known->fallSafe < 0) {
        Sim& after = pool.at(afterSlot(depth));
        after = s;
        bool alive = true;
        for (int k = 0; k < 20 && alive && after.phase != Sim::Run; ++k) {
          stepWorld(after);
          bool r = false, f2 = false;
          alive = stepRobot(after, t, r, f2);
        }
        known->fallSafe = alive && safeAfterLanding(after, t);
        known->fallFloor = after.floor;
      }
      const bool down = t.goal == Goal::Descend && known->fallFloor >= t.floor;
      if (!known->fallSafe) return down ? kDead / 2 : kDead / 2 - fellAt;
      return down ? fellAt : kFell + fellAt;
    }
    if (fellAt >= 0) continue;
    if (s.floor != startFloor && s.phase == Sim::Run) return kFell;
  }
  // Not there within the horizon: the nearer the better. A robot that has
  // paced one floor for long is walled off from its way on there: a fall
  // that lets it come back another way beats more of the same.
  if (depth == 0 && stuck) return 2 * kFell;
  double d = 0;
  if (t.goal == Goal::Touch && t.obj >= 0 && s.floor == t.floor) d = std::abs(delta(s.x, floors[t.floor].objs[t.obj].x));
  return kHorizon + 100 + static_cast<int>(d);
}

int LevelBot::Impl::bestPlan(const Sim& from, const Target& t, int depth, int horizon, Choice* choice,
                             std::vector<Touch>* touches, std::vector<double>* xs) const {
  int best = std::numeric_limits<int>::max();
  // A plan played again later would not meet the same judgements: the
  // landings looked on while it was judged may be beyond the decision's
  // budget of looks by then. So the touches are kept as they were judged.
  std::vector<Touch> tryTouches;
  std::vector<double> tryXs;
  const int step = depth == 0 ? kTurnStep : 3 * kTurnStep;
  // Every plan of this search with one first direction shares that
  // direction's foreseen run until its first turn (pacing plans too).
  auto runFor = [&](int first, bool fresh) -> ForeseenRun* {
    if (depth >= static_cast<int>(foreseenRuns.size())) return nullptr;
    ForeseenRun* run = &foreseenRuns[depth][first == from.dir ? 0 : 1];
    if (fresh) run->assign(static_cast<std::size_t>(std::max(0, horizon)), Foreseen{});
    return run;
  };
  auto consider = [&](const Choice& c, ForeseenRun* foreseen) {
    const int cost =
        evaluate(from, c, t, depth, horizon, touches ? &tryTouches : nullptr, xs ? &tryXs : nullptr, foreseen);
    if (cost < best) {
      best = cost;
      if (choice) *choice = c;
      if (touches) touches->swap(tryTouches);
      if (xs) xs->swap(tryXs);
    }
  };
  for (int first : {from.dir, -from.dir}) {
    ForeseenRun* foreseen = runFor(first, true);
    for (int turnAt = -1; turnAt < horizon; turnAt += (turnAt < 0 ? 1 + step : step)) consider({first, turnAt, 0}, foreseen);
    if (depth == 0 && first == from.dir && pendingTurn > 0 && pendingTurn % step != 0) {
      consider({first, pendingTurn, 0}, foreseen);
    }
  }
  // Nowhere to go at one turn, not even down: pace to and fro in the room
  // there is.
  if (best >= kFell + kHorizon) {
    for (int period : kPacePeriods) {
      for (int first : {from.dir, -from.dir}) {
        ForeseenRun* foreseen = runFor(first, false);
        for (int turnAt = step; turnAt < std::min(horizon, 2 * period); turnAt += step) consider({first, turnAt, period}, foreseen);
      }
    }
  }
  return best;
}

Touch LevelBot::Impl::decide() {
  cfg = &game::configuration();
  observe();
  game::PlayerControl& p = game::playerControl();
  if (observed < 3 || p.isPlayerDead() || p.isPlayerSuccess()) return Touch::None;
  // On its feet: not jumping, at a floor's resting height and not moving
  // up or down (isOnGround keeps its last value through a jump and a fall).
  const double scroll = game::platformControl().y;
  lastDy = lastScroll ? scroll - *lastScroll : 0;
  lastScroll = scroll;
  const double y = p.y();
  const bool still = lastRobotY && std::abs(y - *lastRobotY - lastDy) < 0.5;
  lastRobotY = y;
  const bool running = p.jumpingTime <= 0 && still &&
                       game::PlayerControl::groundTest(game::globals().G_displayBottom, y, game::platformControl().y);
  ++planAge;
  floorFrames = robotFloor == lastFloor ? floorFrames + 1 : 0;
  lastFloor = robotFloor;
  // Keep the plan while the robot is where it was foreseen to be.
  // In the air nothing new can be planned, so the plan (and its turns in
  // the air) holds until the robot runs again.
  const double tolerance = running ? 6 : 15;  // units; the model's falls are rougher
  if (!plan.empty() && (planAge < kReplanEvery || !running) && std::abs(delta(expectedX, robotX)) < tolerance) {
    const Touch next = plan.front();
    plan.erase(plan.begin());
    if (!planX.empty()) {
      expectedX = planX.front();
      planX.erase(planX.begin());
    }
    if (next == Touch::Tap && !running) return Touch::None;
    return next;
  }
  // The turn the old plan still had to come: trying it again carries that
  // plan on, which the coarse grid of turn times may miss (and then the
  // robot swings between two plans).
  pendingTurn = -1;
  for (std::size_t i = 1; i < plan.size(); ++i) {
    if (plan[i] == Touch::SwipeLeft || plan[i] == Touch::SwipeRight) {
      pendingTurn = static_cast<int>(i);
      break;
    }
  }
  plan.clear();
  planX.clear();
  planAge = 0;
  if (!running) return Touch::None;

  const Target t = chooseTarget();
  if (t.goal == Goal::Wait) return Touch::None;
  stuck = floorFrames > kStuckFrames;
  const Sim now = start();
  looks = 0;
  Choice choice{robotDir, -1, 0};
  const int best = bestPlan(now, t, 0, kHorizon, &choice, &plan, &planX);
  const int bestDir = choice.dir, bestTurn = choice.turn;
  if (traceOn) {
    std::fprintf(stderr, "  plan: goal %d floor %d obj %d cost %d dir %d turn %d period %d:", static_cast<int>(t.goal),
                 t.floor, t.obj, best, bestDir, bestTurn, choice.period);
    for (std::size_t i = 0; i < plan.size() && i < 40; ++i) std::fprintf(stderr, " %d", static_cast<int>(plan[i]));
    for (int f = std::max(0, robotFloor - 1); f <= robotFloor + 1 && f < static_cast<int>(floors.size()); ++f) {
      std::fprintf(stderr, " | f%d y%.0f holes", f, floors[f].y);
      for (std::size_t h = 0; h < floors[f].holes.size(); ++h) {
        std::fprintf(stderr, " %.0f(%+.0f)", floors[f].holes[h], floors[f].holeV[h]);
      }
      for (const Obj& o : floors[f].objs) std::fprintf(stderr, " %c%.0f(%+.0f)", "WBEKPCD"[static_cast<int>(o.kind)], o.x, o.v);
    }
    std::fprintf(stderr, "\n");
  }
  if (plan.empty()) return Touch::None;
  const Touch next = plan.front();
  plan.erase(plan.begin());
  if (!planX.empty()) {
    expectedX = planX.front();
    planX.erase(planX.begin());
  }
  return next;
}

// --- the bot -------------------------------------------------------------------

LevelBot::LevelBot(const game::LevelSettings& level, std::weak_ptr<game::RunWorld> world)
    : impl_(std::make_unique<Impl>(level, std::move(world))) {}
LevelBot::~LevelBot() = default;

Touch LevelBot::decide() { return impl_->decide(); }
void LevelBot::setTrace(bool on) { impl_->traceOn = on; }

void LevelBot::perform(engine::Input& input, Touch touch) {
  // On the play field, clear of the HUD's buttons.
  constexpr float kX = 384, kY = 700, kSwipe = 120;
  switch (touch) {
    case Touch::None: return;
    case Touch::Tap: input.injectTap(kX, kY); return;
    case Touch::SwipeLeft:
    case Touch::SwipeRight: {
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
  std::error_code ec;
  std::filesystem::remove_all(docs_, ec);
}

RunResult BotSession::play(int levelId, std::uint32_t seed, int maxFrames, bool onlyIfBuilt) {
  RunResult result;
  std::error_code ec;
  std::filesystem::remove_all(docs_, ec);
  std::filesystem::create_directories(docs_);
  testsupport::freshPlayerPastTutorial(docs_, seed);
  // The scene's own lines (created, destroyed) would drown the test output.
  const bool logging = engine::log::enabled();
  engine::log::setEnabled(false);
  struct RestoreLog {
    bool was;
    ~RestoreLog() { engine::log::setEnabled(was); }
  } restoreLog{logging};

  engine::ManualClock clock;
  auto runtime = engine::Runtime::headless(clock, game::config::content());
  // What start-up would install; it goes before the runtime, after its scenes.
  std::optional<testsupport::ProgramServices> services(std::in_place, *runtime, clock, sheets_);
  game::registerRunScenes(runtime->scenes());
  auto scene = [&] {
    return dynamic_cast<game::Scene1Main*>(runtime->scenes().getScene(game::kScene1MainName));
  };
  auto overlay = [&] { return runtime->scenes().getSceneName("overlay"); };

  runtime->scenes().gotoScene(game::kScene1MainName, {.params = game::GameSceneParams{levelId}});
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

  const game::LevelSettings* level = game::dataControl().levelSettings ? &*game::dataControl().levelSettings : nullptr;
  if (!level || !scene() || !scene()->frameListenerInstalled()) {
    runtime->scenes().removeAll();
    return result;
  }
  surveyBuild(*level, scene()->world(), result);
  if (onlyIfBuilt && !(result.floorsBuilt && result.goalsBuilt)) maxFrames = 0;
  LevelBot bot(*level, scene()->world());
  // VANTOREL_BOT_TRACE=1: one line a frame on stderr, for whoever tunes the bot.
  const char* traceEnv = std::getenv("VANTOREL_BOT_TRACE");
  const bool trace = traceEnv && *traceEnv == '1';
  bot.setTrace(trace);
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](std::int64_t v) {
    hash ^= static_cast<std::uint64_t>(v);
    hash *= 1099511628211ull;
  };
  for (int frame = 0; frame < maxFrames; ++frame) {
    const Touch touch = bot.decide();
    LevelBot::perform(runtime->input(), touch);
    if (touch != Touch::None) {
      static const char* names[] = {"none", "tap", "left", "right"};
      result.touches.push_back(std::to_string(frame) + ":" + names[static_cast<int>(touch)]);
    }
    runtime->step();
    ++result.frames;
    const auto& p = game::playerControl();
    if (trace) {
      std::fprintf(stderr, "%4d floor %2d x %6.1f y %6.1f dir %2d ground %d jump %6.1f belt %5.1f touch %d keys %d/%d kills %d/%d%s\n",
                   frame, game::platformControl().getCurrentFloor(), p.x(), p.y(), p.direction, p.isOnGround,
                   p.jumpingTime, p.conveyorSpeed, static_cast<int>(touch), p.keysCollected, p.keysNeeded,
                   p.enemiesDefeated, p.enemiesNeeded, p.isPlayerDead() ? " DEAD" : "");
    }
    mix(frame);
    mix(static_cast<std::int64_t>(std::llround(p.x() * 100)));
    mix(static_cast<std::int64_t>(std::llround(p.y() * 100)));
    mix(static_cast<std::int64_t>(touch));
    if (scene() && scene()->runEnded()) break;
  }
  const auto& p = game::playerControl();
  result.won = p.isPlayerSuccess();
  result.lost = !result.won && p.isPlayerDead();
  result.levelSeconds = scene() ? scene()->levelClock() : 0;
  result.traceHash = hash;
  runtime->scenes().removeAll();
  services.reset();
  runtime.reset();
  return result;
}

}  // namespace levelbot
