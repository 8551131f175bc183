#include "support/levelBot_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "configuration.h"
#include "global.h"
#include "scenes/game/platformControl.h"
#include "scenes/game/playerControl.h"

namespace levelbot {

// --- what to aim at ----------------------------------------------------------

Target Planner::chooseTarget() const {
  auto nearest = [&](Kind kind) {
    Target best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (int f = 0; f < static_cast<int>(model_.floors.size()); ++f) {
      for (int o = 0; o < static_cast<int>(model_.floors[f].objs.size()); ++o) {
        if (model_.floors[f].objs[o].kind != kind) continue;
        const double cost = std::abs(f - model_.robotFloor) * 1000 + std::abs(delta(model_.floors[f].objs[o].x, model_.robotX));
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
    for (int f = 0; f < static_cast<int>(model_.floors.size()); ++f) {
      for (int o = 0; o < static_cast<int>(model_.floors[f].objs.size()); ++o) {
        const Obj& pill = model_.floors[f].objs[o];
        if (pill.kind != Kind::Pill) continue;
        double toEnemy = std::numeric_limits<double>::infinity();
        for (int g = 0; g < static_cast<int>(model_.floors.size()); ++g) {
          for (const Obj& e : model_.floors[g].objs) {
            if (e.kind == Kind::Enemy) toEnemy = std::min(toEnemy, distance(f, pill.x, g, e.x));
          }
        }
        const double cost = distance(model_.robotFloor, model_.robotX, f, pill.x) + toEnemy;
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
  if (model_.enemiesDefeated < model_.enemiesNeeded) t = model_.powerLeft > 1.0 ? nearest(Kind::Enemy) : pillForEnemy();
  if (t.goal == Goal::Wait && model_.keysCollected < model_.keysNeeded) t = nearest(Kind::Key);
  if (t.goal == Goal::Wait) t = nearest(Kind::Door);
  if (t.goal == Goal::Wait) return t;
  if (t.floor > model_.robotFloor) t.goal = Goal::Climb;
  if (t.floor < model_.robotFloor) t.goal = Goal::Descend;
  return t;
}

// Whether jumping from s is what the target wants.
bool Planner::jumpHelps(const Sim& s, const Target& t) const {
  if (t.goal == Goal::Climb) return s.floor < t.floor;
  return false;
}

// A landing is safe when the robot can live on for a while after it, going
// either way.
bool Planner::safeAfterLanding(const Sim& s, const Target& t) const {
  // Going on, or turning back soon or late (a landing between two barriers
  // wants an early turn). Below the target a jump on before the robot falls
  // is as good.
  const bool climbing = t.goal == Goal::Climb && s.floor < t.floor;
  for (int turnAt : {-1, 0, 6, 12, 24}) {
    Sim& probe = model_.pool.at(kWaySlot);
    probe = s;
    bool alive = true, reached = false, fell = false;
    for (int k = 0; k < 45 && alive && !fell; ++k) {
      if (k == turnAt) probe.dir = -probe.dir;
      if (climbing && k > turnAt && probe.phase == Sim::Run && model_.jumpsOn(probe)) return true;
      model_.stepWorld(probe);
      alive = model_.stepRobot(probe, t, reached, fell);
    }
    // On the way down a second fall that stays above the target is fine.
    if (alive && fell && t.goal == Goal::Descend && probe.floor > t.floor) return true;
    if (alive && !fell) return true;
  }
  return false;
}

// Whether a landing leads on to the target: running on either way (walls
// turn the robot), it comes within `frames` to the target on the target's
// floor, or below it to a jump through the floor above. A landing between a
// gap and a wall that turns the robot back to it is a pocket that it can
// only fall out of, though it lives there for a while. Travelling holes come
// round to the robot, so below the target only floors above with fixed holes
// are looked at.
bool Planner::wayOnAfterLanding(const Sim& s, const Target& t, int frames) const {
  const bool onTarget = s.floor >= t.floor;
  const int above = s.floor + 1;
  if (!onTarget) {
    if (above >= static_cast<int>(model_.floors.size()) || !model_.floors[above].built) return true;
    const FloorKind kind = model_.floors[above].kind;
    if (kind != FloorKind::Static && kind != FloorKind::Conveyor) return true;
  }
  for (bool turned : {false, true}) {
    Sim& probe = model_.pool.at(kWaySlot);
    probe = s;
    if (turned) probe.dir = -probe.dir;
    bool alive = true, reached = false, fell = false;
    for (int k = 0; k < frames && alive && !fell; ++k) {
      if (!onTarget && probe.phase == Sim::Run && model_.jumpsOn(probe)) return true;
      model_.stepWorld(probe);
      alive = model_.stepRobot(probe, t, reached, fell);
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

bool Planner::foreseeJump(const Sim& s, const Target& t, int depth, bool* reaches) const {
  Sim& after = model_.pool.at(afterSlot(depth));
  after = s;
  after.phase = Sim::Rise;
  after.k = 0;
  bool alive = true, reached = false, fell = false;
  for (int k = 0; k < 20 && alive; ++k) {
    model_.stepWorld(after);
    alive = model_.stepRobot(after, t, reached, fell);
  }
  if (reaches) *reaches = reached;
  return alive;
}

int Planner::evaluate(const Sim& from, const Choice& c, const Target& t, int depth, int horizon,
                             std::vector<Touch>* touches, std::vector<double>* xs, ForeseenRun* foreseen) const {
  const int firstDir = c.dir, turnAt = c.turn;
  Sim& s = model_.pool.at(runSlot(depth));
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
                 (known->passes >= 0 ? known->passes : (known->passes = model_.passes(s, s.floor + 1, 11)))) {
        // Foresee the jump and what follows it before taking it.
        bool afterReady = false;
        if (known->jumpAlive < 0) {
          bool reaches = false;
          known->jumpAlive = foreseeJump(s, t, depth, &reaches);
          known->jumpReaches = reaches;
          afterReady = true;
          known->landingFloor = model_.pool.at(afterSlot(depth)).floor;
          known->landingX = model_.pool.at(afterSlot(depth)).x;
        }
        auto after = [&]() -> const Sim& {
          if (!afterReady) foreseeJump(s, t, depth);
          afterReady = true;
          return model_.pool.at(afterSlot(depth));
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
    model_.stepWorld(s);
    bool reached = false, fell = false;
    if (!model_.stepRobot(s, t, reached, fell)) return kDead - frame;
    if (xs) xs->push_back(s.x);
    // A power pill caught while falling from its floor runs out on the way
    // back up: that plan is judged as the fall it is.
    if (reached && !(s.phase == Sim::Fall && s.floor == t.floor && t.obj >= 0 &&
                     model_.floors[t.floor].objs[t.obj].kind == Kind::Pill)) {
      return frame;
    }
    if (fell && fellAt < 0) fellAt = frame;
    if (fellAt >= 0 && (s.phase == Sim::Run || frame + 1 == horizon)) {
      // Judged on landing: the plan's turns go on in the air. Down towards
      // the target a fall is the way; else it loses the climb, better soon
      // than after a long detour. Either way only onto a floor where the
      // robot lives on.
      if (known->fallSafe < 0) {
        Sim& after = model_.pool.at(afterSlot(depth));
        after = s;
        bool alive = true;
        for (int k = 0; k < 20 && alive && after.phase != Sim::Run; ++k) {
          model_.stepWorld(after);
          bool r = false, f2 = false;
          alive = model_.stepRobot(after, t, r, f2);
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
  if (t.goal == Goal::Touch && t.obj >= 0 && s.floor == t.floor) d = std::abs(delta(s.x, model_.floors[t.floor].objs[t.obj].x));
  return kHorizon + 100 + static_cast<int>(d);
}

int Planner::bestPlan(const Sim& from, const Target& t, int depth, int horizon, Choice* choice,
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

Touch Planner::decide() {
  model_.cfg = &game::configuration();
  model_.observe();
  game::PlayerControl& p = game::playerControl();
  if (model_.observed < 3 || p.isPlayerDead() || p.isPlayerSuccess()) return Touch::None;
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
  floorFrames = model_.robotFloor == lastFloor ? floorFrames + 1 : 0;
  lastFloor = model_.robotFloor;
  // Keep the plan while the robot is where it was foreseen to be.
  // In the air nothing new can be planned, so the plan (and its turns in
  // the air) holds until the robot runs again.
  const double tolerance = running ? 6 : 15;  // units; the model's falls are rougher
  if (!plan.empty() && (planAge < kReplanEvery || !running) && std::abs(delta(expectedX, model_.robotX)) < tolerance) {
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
  const Sim now = model_.start();
  looks = 0;
  Choice choice{model_.robotDir, -1, 0};
  const int best = bestPlan(now, t, 0, kHorizon, &choice, &plan, &planX);
  const int bestDir = choice.dir, bestTurn = choice.turn;
  if (traceOn) {
    std::fprintf(stderr, "  plan: goal %d floor %d obj %d cost %d dir %d turn %d period %d:", static_cast<int>(t.goal),
                 t.floor, t.obj, best, bestDir, bestTurn, choice.period);
    for (std::size_t i = 0; i < plan.size() && i < 40; ++i) std::fprintf(stderr, " %d", static_cast<int>(plan[i]));
    for (int f = std::max(0, model_.robotFloor - 1); f <= model_.robotFloor + 1 && f < static_cast<int>(model_.floors.size()); ++f) {
      std::fprintf(stderr, " | f%d y%.0f holes", f, model_.floors[f].y);
      for (std::size_t h = 0; h < model_.floors[f].holes.size(); ++h) {
        std::fprintf(stderr, " %.0f(%+.0f)", model_.floors[f].holes[h], model_.floors[f].holeV[h]);
      }
      for (const Obj& o : model_.floors[f].objs) std::fprintf(stderr, " %c%.0f(%+.0f)", "WBEKPCD"[static_cast<int>(o.kind)], o.x, o.v);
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

}  // namespace levelbot
