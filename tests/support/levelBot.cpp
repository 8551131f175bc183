#include "support/levelBot.h"

#include <algorithm>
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
#include "scenes/game/dataControl.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/runWorld.h"
#include "scenes/game/waterControl.h"
#include "scenes/map/level_placements.h"
#include "scenes/scenarios/floor.h"
#include "scenes/scene1_main.h"
#include "scripts/localStorage.h"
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
// How far a body caught in a gap sinks into the pieces' sides (units).
constexpr double kPinInside = 2;
constexpr double kShoveOverlap = 20;  // the most a body may overlap a piece and be pushed

// The moving floor's tape: segments of this half width at these centres.
constexpr int kSegments = 20;
constexpr double kSegmentStep = 45, kSegmentHalf = 26.5, kSegmentHide = 84;

double wrap(double x) {
  x = std::fmod(x, kWidth);
  return x < 0 ? x + kWidth : x;
}
// Signed shortest offset a - b on the circle, in (-384, 384].
double delta(double a, double b) {
  double d = std::fmod(a - b, kWidth);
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
  std::vector<double> landing;  // per floor, ms
  std::vector<std::vector<Obj>> objs;
  std::vector<std::vector<bool>> gone;
  std::vector<std::vector<double>> holes;
  double water = 0;  // the drowning line, relative to the bottom floor's line
  double shove = 0;  // a push into a gap that may come or not (units, signed)
  // A fall through a gap: the hole the body is caught in (NaN: none) and,
  // for a belt's gap, the frames it is held there before it drops.
  double pinHole = std::numeric_limits<double>::quiet_NaN();
  int held = 0;
  double pinHalf = 0;  // how far from pinHole the body may go (units)
};

enum class Goal { Climb, Descend, Touch, Wait };

struct Target {
  Goal goal = Goal::Wait;
  int floor = 0;
  int obj = -1;  // index into the floor's objects for Touch
};

// Compares what the floor stack built with what the level's rows name.
void surveyBuild(const game::LevelSettings& level, RunResult& result) {
  const game::PlatformControl& stack = game::platformControl();
  auto world = game::RunWorld::current();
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
  explicit Impl(const game::LevelSettings& level) : level(level) {}

  const game::LevelSettings& level;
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

  void observe();
  bool drowns(const Sim& s) const;
  Target chooseTarget() const;
  Sim start() const;
  bool overGap(const Sim& s, int floor) const;
  bool passes(const Sim& s, int floorAbove, int frames) const;
  void stepWorld(Sim& s) const;
  void shoveIntoGap(Sim& s, int floorAbove) const;
  // One robot frame; false when the robot dies.
  bool stepRobot(Sim& s, const Target& t, bool& reached, bool& fell) const;
  bool jumpHelps(const Sim& s, const Target& t) const;
  bool safeAfterLanding(Sim s, const Target& t) const;
  // A plan: run in `dir`, turn at frame `turn` (-1: never) and, with a
  // `period`, again every `period` frames after it (pacing to and fro
  // while a travelling hole comes round).
  struct Choice {
    int dir = 1, turn = -1, period = 0;
  };
  int evaluate(const Sim& from, const Choice& c, const Target& t, int depth, int horizon,
               std::vector<Touch>* touches, std::vector<double>* xs) const;
  // The best plan's cost from `from`, and its first direction and turn.
  int bestPlan(const Sim& from, const Target& t, int depth, int horizon, Choice* choice) const;
  Touch decide();
};

// --- reading the run ---------------------------------------------------------

void LevelBot::Impl::observe() {
  game::PlayerControl& p = game::playerControl();
  game::PlatformControl& stack = game::platformControl();
  auto world = game::RunWorld::current();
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
  for (const FloorModel& m : floors) {
    s.landing.push_back(m.landingMs);
    s.objs.push_back(m.objs);
    s.gone.emplace_back(m.objs.size(), false);
    s.holes.push_back(m.holes);
  }
  return s;
}

// Whether the robot's body lies wholly over a gap of `floor` (it falls).
bool LevelBot::Impl::overGap(const Sim& s, int floor) const {
  const FloorModel& m = floors[floor];
  // A conveyor's landing strip lies below its belt: a robot on it inside
  // the gap is caught against the pieces' sides and drops once it goes, so
  // the model counts the gap as open all the time.
  if (!m.built || (s.landing[floor] > 0 && m.kind != FloorKind::Conveyor)) return false;
  const auto& holes = s.holes[floor];
  switch (m.kind) {
    case FloorKind::Static:
    case FloorKind::Conveyor: {
      // A body that hangs over the edge by a few units sinks and catches
      // on it: keep that much more away.
      constexpr double kEdgeHold = 6;
      const double half = (m.kind == FloorKind::Static ? game::configuration().holeWidthHalf
                                                       : game::configuration().holeWidthHalfConveyor) -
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
  Sim probe = s;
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
    bool through = false;
    for (double h : probe.holes[floorAbove]) {
      const double rel = delta(probe.x, h) * probe.dir;
      through |= rel >= w.lo && rel <= w.hi;
    }
    if (!through) return false;
  }
  return true;
}

void LevelBot::Impl::stepWorld(Sim& s) const {
  for (std::size_t f = 0; f < floors.size(); ++f) {
    const FloorModel& m = floors[f];
    for (std::size_t h = 0; h < s.holes[f].size(); ++h) s.holes[f][h] = wrap(s.holes[f][h] + m.holeV[h] * kDt);
    if (s.landing[f] > 0) s.landing[f] -= kDt * 1000;
    auto& objs = s.objs[f];
    for (std::size_t o = 0; o < objs.size(); ++o) {
      Obj& e = objs[o];
      if (e.kind != Kind::Enemy || s.gone[f][o]) continue;
      e.x = wrap(e.x + e.v * kDt);
      for (std::size_t w = 0; w < objs.size(); ++w) {
        const Obj& b = objs[w];
        if (b.kind != Kind::Wall && b.kind != Kind::Barrier) continue;
        const double reach = (b.kind == Kind::Wall ? 25.5 : 10) + 33 + 3;
        const double d = delta(e.x, b.x);
        if (std::abs(d) < reach && d * e.v < 0) e.v = -e.v;
      }
    }
  }
  s.water += std::min(0.0, drownV) * kDt;
  s.powerLeft = std::max(0.0, s.powerLeft - kDt);
  s.shieldLeft = std::max(0.0, s.shieldLeft - kDt);
}

// The robot's contacts with the objects of `floor`; false when it dies.
static bool touchFloor(Sim& s, int floor, int needKeys, int needKills, const Target& t, bool& reached) {
  auto& objs = s.objs[floor];
  for (std::size_t o = 0; o < objs.size(); ++o) {
    if (s.gone[floor][o]) continue;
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
          s.gone[floor][o] = true;
          ++s.kills;
          reached |= isTarget;
        }
        break;
      case Kind::Key:
      case Kind::Pill:
      case Kind::Bolt:
        if (ad < (b.kind == Kind::Bolt ? kBoltReach : kPickupReach)) {
          s.gone[floor][o] = true;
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
  for (double h : s.holes[floorAbove]) {
    const double d = delta(s.x, h);
    const double overlap = std::abs(d) + kRobotHalf - half;
    if (overlap > 0 && overlap < kShoveOverlap) {
      s.shove = (d > 0 ? limit : -limit) - d;
      return;
    }
  }
}

bool LevelBot::Impl::stepRobot(Sim& s, const Target& t, bool& reached, bool& fell) const {
  const auto& cfg = game::configuration();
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
          for (double h : s.holes[s.floor]) {
            if (std::abs(delta(s.x, h)) < half) s.pinHole = h;
          }
          s.pinHalf = half - kRobotHalf + kPinInside;
          if (m.kind == FloorKind::Conveyor) {
            s.held = static_cast<int>(std::ceil(std::max(0.0, s.landing[s.floor]) / (kDt * 1000)));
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
          s.landing[s.floor] = cfg.invisiblePlatformTime - 9 * kDt * 1000;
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
      if (!std::isnan(s.pinHole)) {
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
    if (s.k <= 8) alive &= touchFloor(s, s.floor, keysNeeded, enemiesNeeded, t, reached);
    if (s.k >= 4 && s.floor + 1 < n) alive &= touchFloor(s, s.floor + 1, keysNeeded, enemiesNeeded, t, reached);
  } else if (s.phase == Sim::Fall) {
    if (s.k <= kFallLeavesAt) alive &= touchFloor(s, s.floor, keysNeeded, enemiesNeeded, t, reached);
    if (s.k >= 10 && s.floor > 0) {
      alive &= touchFloor(s, s.floor - 1, keysNeeded, enemiesNeeded, t, reached);
      // A body that comes down onto a pipe wall is thrown about by it in
      // ways the model does not follow: such a fall is not taken.
      for (const Obj& o : s.objs[s.floor - 1]) {
        if (o.kind == Kind::Wall && std::abs(delta(s.x, o.x)) < kWallReach) alive = false;
      }
    }
  } else {
    alive &= touchFloor(s, s.floor, keysNeeded, enemiesNeeded, t, reached);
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
bool LevelBot::Impl::safeAfterLanding(Sim s, const Target& t) const {
  // Going on, or turning back soon or late (a landing between two barriers
  // wants an early turn).
  for (int turnAt : {-1, 0, 6, 12, 24}) {
    Sim probe = s;
    bool alive = true, reached = false, fell = false;
    for (int k = 0; k < 45 && alive && !fell; ++k) {
      if (k == turnAt) probe.dir = -probe.dir;
      stepWorld(probe);
      alive = stepRobot(probe, t, reached, fell);
    }
    // On the way down a second fall that stays above the target is fine.
    if (alive && fell && t.goal == Goal::Descend && probe.floor > t.floor) return true;
    if (alive && !fell) return true;
  }
  return false;
}

// Plays a plan in the model: run in `firstDir`, turn at frame `turnAt` (or
// never), jump whenever that takes the robot up towards the target. Returns
// the frame at which the target is reached, or a cost above the horizon.
constexpr int kFell = 4000, kDead = 1000000;
// Frames between the turns of a pacing plan.
constexpr int kPacePeriods[] = {10, 20, 35};

int LevelBot::Impl::evaluate(const Sim& from, const Choice& c, const Target& t, int depth, int horizon,
                             std::vector<Touch>* touches, std::vector<double>* xs) const {
  const int firstDir = c.dir, turnAt = c.turn;
  Sim s = from;
  const int startFloor = s.floor;
  int fellAt = -1;  // the frame a fall began
  if (touches) touches->clear();
  if (xs) xs->clear();
  for (int frame = 0; frame < horizon; ++frame) {
    Touch touch = Touch::None;
    // A swipe turns the robot in the air too; a tap jumps only from a floor.
    {
      if (frame == 0 && firstDir != s.dir) {
        s.dir = firstDir;
        touch = firstDir < 0 ? Touch::SwipeLeft : Touch::SwipeRight;
      } else if (frame == turnAt || (c.period > 0 && turnAt >= 0 && frame > turnAt && (frame - turnAt) % c.period == 0)) {
        s.dir = -s.dir;
        touch = s.dir < 0 ? Touch::SwipeLeft : Touch::SwipeRight;
      } else if (s.phase == Sim::Run && jumpHelps(s, t) && passes(s, s.floor + 1, 11)) {
        // Foresee the jump and what follows it before taking it.
        Sim after = s;
        after.phase = Sim::Rise;
        after.k = 0;
        bool alive = true, reached = false, fell = false;
        for (int k = 0; k < 20 && alive; ++k) {
          stepWorld(after);
          alive = stepRobot(after, t, reached, fell);
        }
        // On the floor above the robot must find its way on (at the top
        // level of planning) or at least live on.
        // Below the target floor "on" means the next jump within the look.
        constexpr int kLook = 90;
        const int need = (t.goal == Goal::Climb && after.floor < t.floor) ? kLook : kFell;
        // Looking on is dear: a decision looks on from a few landings only.
        constexpr int kLooksPerDecision = 12;
        const bool lookOn = depth == 0 && looks < kLooksPerDecision;
        if (lookOn) ++looks;
        const bool safe = alive && (lookOn ? bestPlan(after, t, 1, kLook, nullptr) < need
                                           : safeAfterLanding(after, t));
        if (safe) {
          if (touches) touches->push_back(Touch::Tap);
          if (xs) xs->push_back(after.x);
          return frame + 20;
        }
      }
    }
    if (touches) touches->push_back(touch);
    stepWorld(s);
    bool reached = false, fell = false;
    if (!stepRobot(s, t, reached, fell)) return kDead - frame;
    if (xs) xs->push_back(s.x);
    if (reached) return frame;
    if (fell && fellAt < 0) fellAt = frame;
    if (fellAt >= 0 && (s.phase == Sim::Run || frame + 1 == horizon)) {
      // Judged on landing: the plan's turns go on in the air. Down towards
      // the target a fall is the way; else it loses the climb, better soon
      // than after a long detour. Either way only onto a floor where the
      // robot lives on.
      Sim after = s;
      bool alive = true;
      for (int k = 0; k < 20 && alive && after.phase != Sim::Run; ++k) {
        stepWorld(after);
        bool r = false, f2 = false;
        alive = stepRobot(after, t, r, f2);
      }
      const bool down = t.goal == Goal::Descend && after.floor >= t.floor;
      if (!alive || !safeAfterLanding(after, t)) return down ? kDead / 2 : kDead / 2 - fellAt;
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

int LevelBot::Impl::bestPlan(const Sim& from, const Target& t, int depth, int horizon, Choice* choice) const {
  int best = std::numeric_limits<int>::max();
  const int step = depth == 0 ? kTurnStep : 3 * kTurnStep;
  auto consider = [&](const Choice& c) {
    const int cost = evaluate(from, c, t, depth, horizon, nullptr, nullptr);
    if (cost < best) {
      best = cost;
      if (choice) *choice = c;
    }
  };
  for (int first : {from.dir, -from.dir}) {
    for (int turnAt = -1; turnAt < horizon; turnAt += (turnAt < 0 ? 1 + step : step)) consider({first, turnAt, 0});
    if (depth == 0 && first == from.dir && pendingTurn > 0 && pendingTurn % step != 0) {
      consider({first, pendingTurn, 0});
    }
  }
  // Nowhere to go at one turn, not even down: pace to and fro in the room
  // there is.
  if (best >= kFell + kHorizon) {
    for (int period : kPacePeriods) {
      for (int first : {from.dir, -from.dir}) {
        for (int turnAt = step; turnAt < std::min(horizon, 2 * period); turnAt += step) consider({first, turnAt, period});
      }
    }
  }
  return best;
}

Touch LevelBot::Impl::decide() {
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
  const int best = bestPlan(now, t, 0, kHorizon, &choice);
  evaluate(now, choice, t, 0, kHorizon, &plan, &planX);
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

LevelBot::LevelBot(const game::LevelSettings& level) : impl_(std::make_unique<Impl>(level)) {}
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

BotSession::BotSession() {
  static int counter = 0;
  docs_ = (std::filesystem::temp_directory_path() /
           ("vantorel_bot_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
              .string();
  std::filesystem::create_directories(docs_);
}

BotSession::~BotSession() {
  game::resetDataControlModule();
  game::resetWaterControlModule();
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
  engine::paths::setDocumentsDir(docs_);
  game::resetLocalStorage(docs_);
  // A player who has been through the first-play tutorial: its frozen
  // prompts belong to the tutorial's own tests, not to every level's.
  game::localStorage().write(game::LocalStorage::Keys::tutorialStage, game::tutorial::kDone);
  game::resetGlobals();
  game::resetConfiguration();
  game::resetDataControlModule();
  game::resetWaterControlModule();
  game::resetLevelPlacements();
  game::gameRandom().seed(seed);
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
  std::optional<testsupport::ProgramServices> services(std::in_place, *runtime, clock);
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
  surveyBuild(*level, result);
  if (onlyIfBuilt && !(result.floorsBuilt && result.goalsBuilt)) maxFrames = 0;
  LevelBot bot(*level);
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
