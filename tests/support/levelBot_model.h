// The level bot's model of the run: what it reads of the built run between
// two frames (the robot, the floors with their holes, landing strips and
// belts, the bodies of the floor objects by collType and place, the water)
// and how it foresees the run frame by frame from there - the robot's
// running, jumping and falling, travelling holes at the speed it has seen
// them move, walls that turn the robot, barriers and enemies that would
// destroy it, pickups it touches. The planner (levelBot_planner.h) plays
// plans in it; nothing here gives a touch.
//
// Units: canvas units, y down; the model's frame is kDt seconds. Main thread
// only; the game's modules are read, never changed.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "configuration.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/scenarios/floor.h"

namespace game {
class RunWorld;
}

namespace levelbot {

using game::FloorKind;

inline constexpr double kWidth = 768;
inline constexpr double kDt = 1.0 / 30;  // the model's frame, s
inline constexpr double kRobotHalf = 25;

// Reach of a contact, centre to centre (units): the robot's half width plus
// the other body's.
inline constexpr double kWallReach = 25.5 + kRobotHalf + 3;  // contacts begin a little before the bodies meet
inline constexpr double kBarrierReach = 10 + kRobotHalf;
inline constexpr double kEnemyReach = 33 + kRobotHalf;
inline constexpr double kPickupReach = 36 + kRobotHalf;
inline constexpr double kBoltReach = 25 + kRobotHalf;
inline constexpr double kDoorReach = 5 + kRobotHalf;
// Margins kept from deadly bodies, beyond their reach.
inline constexpr double kSafety = 10;
// The rise frame in which the head meets the floor above, and how far
// inside a gap's edge a body caught on it is pushed (units).
inline constexpr int kShoveFrame = 4;
inline constexpr double kShoveInside = 4;
// The fall frame after which a falling robot is clear of the bodies on the
// floor it falls from (they stand up to 180 units above its line).
inline constexpr int kFallLeavesAt = 10;
// The fall frame from which a falling robot meets the electric barriers of
// the floor below: they stand tall, and a body coming down beside one is
// destroyed long before it lands (seen on the game's bodies: five frames
// after it left a moving floor).
inline constexpr int kFallMeetsBarriersAt = 4;
// How far a body caught in a gap sinks into the pieces' sides (units).
inline constexpr double kPinInside = 2;
// The fall frame from which that body is below the pieces and moves freely
// again, with the belt's push and its run, for the last frames before it
// lands (seen on the game's bodies: through a belt's gap the landing comes
// 20 units on from the gap's edge, not at it).
inline constexpr int kPinReleasedAt = 15;
inline constexpr double kShoveOverlap = 20;  // the most a body may overlap a piece and be pushed

// The moving floor's tape: segments of this half width at these centres.
inline constexpr int kSegments = 20;
inline constexpr double kSegmentStep = 45, kSegmentHalf = 26.5, kSegmentHide = 84;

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

inline double wrap(double x) {
  x = fmodWidth(x);
  return x < 0 ? x + kWidth : x;
}
// Signed shortest offset a - b on the circle, in (-384, 384].
inline double delta(double a, double b) {
  double d = fmodWidth(a - b);
  if (d > kWidth / 2) d -= kWidth;
  if (d <= -kWidth / 2) d += kWidth;
  return d;
}

enum class Kind { Wall, Barrier, Enemy, Key, Pill, Bolt, Door };

inline std::optional<Kind> kindOf(const std::string& collType) {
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
  // meets it (RunModel::floorAt): the same steps in the same order,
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


struct Target {
  Goal goal = Goal::Wait;
  int floor = 0;
  int obj = -1;  // index into the floor's objects for Touch
};

// What the bot knows of the run, and the model's steps over a Sim made from
// it. observe() reads the run; every other operation is const and leaves
// the knowledge as it is (the scratch sims aside).
class RunModel {
 public:
  RunModel(const game::LevelSettings& level, std::weak_ptr<game::RunWorld> world)
      : level(level), runWorld(std::move(world)) {}

  // Reads the run as it stands between two frames (and the speeds of what
  // moved since the last reading).
  void observe();
  // The foreseen run from now.
  Sim start() const;

  void stepWorld(Sim& s) const;
  // One robot frame; false when the robot dies.
  bool stepRobot(Sim& s, const Target& t, bool& reached, bool& fell) const;
  bool drowns(const Sim& s) const;
  bool overGap(Sim& s, int floor) const;
  bool passes(const Sim& s, int floorAbove, int frames) const;
  // Whether a jump from s now goes up through the floor above.
  bool jumpsOn(Sim& s) const;
  // Floor `f` of s, moved up to the frame s has reached; returns f.
  std::size_t floorAt(Sim& s, int f) const;

  const game::LevelSettings& level;
  std::weak_ptr<game::RunWorld> runWorld;  // the scene's
  std::vector<FloorModel> floors;
  std::map<std::uint64_t, double> lastX;  // by body or hole key
  int observed = 0;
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
  // Scratch sims of the look-ahead. Slot kProbeSlot is the model's own
  // (passes); the planner's come after it.
  mutable SimPool pool;
  static constexpr std::size_t kProbeSlot = 0;

 private:
  void shoveIntoGap(Sim& s, int floorAbove) const;
  // One frame of floor `f`'s own world: its holes, landing strip, enemies.
  void stepFloor(Sim& s, std::size_t f) const;
  // The robot's contacts with floor `floor`'s objects; false when it dies.
  bool touch(Sim& s, int floor, const Target& t, bool& reached) const;
  // Whether the robot, falling, comes down onto a barrier of `floor`.
  bool meetsBarrier(Sim& s, int floor) const;
};

}  // namespace levelbot
