#include "support/levelBot_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "global.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/runWorld.h"
#include "scenes/game/waterControl.h"
#include "scenes/scene1_main.h"

namespace levelbot {

// --- reading the run ---------------------------------------------------------

void RunModel::observe() {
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
bool RunModel::drowns(const Sim& s) const {
  const double centre = floors[s.floor].y - 96 - floors[0].y;
  return centre > s.water;
}

// --- the model -----------------------------------------------------------------

Sim RunModel::start() const {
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
bool RunModel::overGap(Sim& s, int floor) const {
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
bool RunModel::passes(const Sim& s, int floorAbove, int frames) const {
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

void RunModel::stepWorld(Sim& s) const {
  ++s.frame;
  s.water += std::min(0.0, drownV) * kDt;
  s.powerLeft = std::max(0.0, s.powerLeft - kDt);
  s.shieldLeft = std::max(0.0, s.shieldLeft - kDt);
}

std::size_t RunModel::floorAt(Sim& s, int floor) const {
  const auto f = static_cast<std::size_t>(floor);
  for (; s.floorFrame[f] < s.frame; ++s.floorFrame[f]) stepFloor(s, f);
  return f;
}

void RunModel::stepFloor(Sim& s, std::size_t f) const {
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
void RunModel::shoveIntoGap(Sim& s, int floorAbove) const {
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

bool RunModel::meetsBarrier(Sim& s, int floor) const {
  if (s.shieldLeft > 0) return false;
  const auto f = floorAt(s, floor);
  for (std::size_t o = 0; o < s.floorObjs[f].size(); ++o) {
    const Obj& b = s.floorObjs[f][o];
    const bool near = std::abs(delta(s.x, b.x)) < kBarrierReach + kSafety;
    if (b.kind == Kind::Barrier && !s.floorGone[f][o] && near) return true;
  }
  return false;
}

bool RunModel::touch(Sim& s, int floor, const Target& t, bool& reached) const {
  return touchFloor(s, static_cast<int>(floorAt(s, floor)), keysNeeded, enemiesNeeded, t, reached);
}

bool RunModel::stepRobot(Sim& s, const Target& t, bool& reached, bool& fell) const {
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

// Whether a jump from s now goes up through the floor above; tried only
// where it may: behind a fixed hole by no more than its window plus the
// way to the crossing (passes), near a travelling one.
bool RunModel::jumpsOn(Sim& s) const {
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


}  // namespace levelbot
