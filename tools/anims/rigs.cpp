// The twelve skeletons: what moves, and how.
//
// Robots (design units are the full figure's 336 x 532 box, the art facing
// left): the skeleton's origin is the robot body's centre, 140 skeleton
// units (70 on the canvas) above the feet, and the figure is drawn at two
// thirds of its design size, so that at the game's half scale it stands
// 112 x 177 units on the canvas like the still picture. Bones: "root" (the
// origin), "ground" (the feet line), "bounce" (everything that hops), then
// one bone per moving piece at its pivot.
//
// Run: one stride per loop, legs (or wheels, treads, jets) and arms in
// opposite phase, a hop on every step, leaning into the run. Drowning
// (played at a fifth of the frame time): sinking and tilting, arms thrown
// up and flailing, a frightened face, the head shaking as it sputters,
// bubbles rising, the colours drowning in blue. Its first pose already
// reads as drowning, since a run that ends shows that pose.
//
// Doctor (drawn at one and a half times his design size, origin at his
// belt): talking moves his mouth through closed, open and wide with nods
// and a wave of the wrench; laughing screws his eyes shut, throws his head
// back and shakes him with a wide open mouth.
#include "tools/anims/rigs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "tools/art/characters.h"

namespace anims {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Robots: skeleton units per design unit, and where the origin lies.
constexpr double kRobotScale = 2.0 / 3.0;
constexpr double kRobotCentreX = 168;
constexpr double kRobotFeetY = 508;
constexpr double kRobotFeetBelowCentre = 140;  // skeleton units
constexpr double kRobotCentreY = kRobotFeetY - kRobotFeetBelowCentre / kRobotScale;

constexpr double kDoctorScale = 1.5;
constexpr double kDoctorOriginX = 168, kDoctorOriginY = 330;

constexpr double kRunSamples = 24;
constexpr double kDrownSeconds = 1.0;
constexpr double kDrownSamples = 40;

using Wave = std::function<double(double p)>;  // p: 0..1 through the animation
using Wave2 = std::function<std::vector<double>(double p)>;

double wave(double p, double cycles, double phase = 0) { return std::sin(2 * kPi * (cycles * p + phase)); }
// |sin|: one bump per step, `bumps` steps per loop.
double hop(double p, double bumps) { return std::fabs(std::sin(kPi * bumps * p)); }

// Keys sampled evenly over the loop, the last at its end.
TimelineDef sampled(const std::string& target, const std::string& property, double duration, double samples,
                    const Wave2& values) {
  TimelineDef t{target, property, {}, {}};
  const int n = static_cast<int>(samples);
  for (int i = 0; i <= n; ++i) {
    const double p = static_cast<double>(i) / n;
    t.keys.push_back({p * duration, values(p)});
  }
  return t;
}

TimelineDef rotate(const std::string& bone, double duration, double samples, const Wave& f) {
  return sampled(bone, "rotate", duration, samples, [f](double p) { return std::vector<double>{f(p)}; });
}
TimelineDef translate(const std::string& bone, double duration, double samples, const Wave& fx, const Wave& fy) {
  return sampled(bone, "translate", duration, samples,
                 [fx, fy](double p) { return std::vector<double>{fx(p), fy(p)}; });
}
TimelineDef scale(const std::string& bone, double duration, double samples, const Wave& fx, const Wave& fy) {
  return sampled(bone, "scale", duration, samples, [fx, fy](double p) { return std::vector<double>{fx(p), fy(p)}; });
}
Wave constant(double v) {
  return [v](double) { return v; };
}

// A motion that starts over `cycles` times per loop (a rising bubble):
// values(f) for f from 0 to 1 through one cycle, sampled at `fractions`,
// with an instant jump back to the start at every wrap. `phase` (0..1)
// shifts the cycles.
TimelineDef cyclic(const std::string& target, const std::string& property, double duration, int cycles,
                   double phase, const std::vector<double>& fractions,
                   const std::function<std::vector<double>(double f)>& values) {
  TimelineDef t{target, property, {}, {}};
  const double period = duration / cycles;
  auto add = [&](double time, double f) { t.keys.push_back({time, values(f)}); };
  // The cycle under way at time 0, then every later one.
  const double first = -phase * period;
  for (int c = 0; c <= cycles; ++c) {
    const double start = first + c * period;
    for (double f : fractions) {
      const double time = start + f * period;
      if (time < 0 || time > duration + 1e-9) continue;
      add(std::min(time, duration), f);
    }
  }
  // Where the loop begins mid-cycle, hold the value the cycle has there.
  if (t.keys.empty() || t.keys.front().time > 0) t.keys.insert(t.keys.begin(), {0, values(phase)});
  if (t.keys.back().time < duration) {
    const double f = std::fmod(duration / period + phase, 1.0);
    t.keys.push_back({duration, values(f)});
  }
  return t;
}

std::map<std::string, std::pair<double, double>> piecePivots(const std::string& character) {
  std::map<std::string, std::pair<double, double>> out;
  for (const art::CharacterInfo& c : art::characterList()) {
    if (c.name != character) continue;
    for (const art::CharacterPiece& p : c.pieces) out[p.name] = {p.pivotX, p.pivotY};
  }
  if (out.empty()) throw std::runtime_error("the art has no character " + character);
  return out;
}

// One piece of a figure: with its own bone (at the piece's pivot, under
// `parent`), or riding the bone `rides`.
struct FigurePiece {
  std::string piece;
  std::string parent;
  std::string rides;
};

// What tells the robots apart in their animations.
struct RobotMotion {
  // Back to front. The figure's ground shadow is left out: it would hang in
  // the air under a jumping robot and fly with the parts of a broken one.
  std::vector<FigurePiece> pieces;
  std::function<void(SkeletonDef&, double)> run;
  double runSeconds = 0.5;
  double raiseArmL = 120, raiseArmR = -120;  // degrees the arms go up when drowning
  std::string shakes = "head";               // the bone that sputters
  double shakeAround = 0;                    // degrees it shakes about
  std::vector<std::string> legs;             // kick while drowning
  std::vector<std::string> wheels;           // turn slowly while drowning
  std::string face = "head";                 // where the frightened face goes
  bool faceIsASwap = false;                  // the face is its own piece: swap it
  std::vector<std::pair<double, double>> bubbles;  // design points they rise from
};

std::vector<BoneDef> robotBones(const std::map<std::string, std::pair<double, double>>& pivots,
                                const std::vector<FigurePiece>& pieces, bool withBubbles,
                                const RobotMotion& m) {
  std::vector<BoneDef> bones{
      {"root", "", kRobotCentreX, kRobotCentreY},
      {"ground", "root", kRobotCentreX, kRobotFeetY},
      {"bounce", "ground", kRobotCentreX, kRobotFeetY},
  };
  // Parents before children, whatever the draw order of their pieces.
  std::vector<const FigurePiece*> pending;
  for (const FigurePiece& p : pieces) {
    if (p.rides.empty()) pending.push_back(&p);
  }
  while (!pending.empty()) {
    const std::size_t before = pending.size();
    for (auto it = pending.begin(); it != pending.end();) {
      const bool parentListed = std::any_of(bones.begin(), bones.end(),
                                            [it](const BoneDef& b) { return b.name == (*it)->parent; });
      if (!parentListed) {
        ++it;
        continue;
      }
      const auto& pivot = pivots.at((*it)->piece);
      bones.push_back({(*it)->piece, (*it)->parent, pivot.first, pivot.second});
      it = pending.erase(it);
    }
    if (pending.size() == before) throw std::runtime_error("a piece's parent bone is missing: " + pending.front()->parent);
  }
  if (withBubbles) {
    for (std::size_t i = 0; i < m.bubbles.size(); ++i) {
      bones.push_back({"bubble" + std::to_string(i + 1), "root", m.bubbles[i].first, m.bubbles[i].second});
    }
  }
  return bones;
}

SlotDef figureSlot(const FigurePiece& p) {
  return {p.piece, p.rides.empty() ? p.piece : p.rides, {p.piece}, p.piece};
}

SkeletonDef robotRun(const std::map<std::string, std::pair<double, double>>& pivots, const RobotMotion& m) {
  SkeletonDef s;
  s.file = "run.json";
  s.bones = robotBones(pivots, m.pieces, false, m);
  s.slots.push_back({"FULL", "root", {kFullFigure}, kFullFigure});
  for (const FigurePiece& p : m.pieces) s.slots.push_back(figureSlot(p));
  s.duration = m.runSeconds;
  m.run(s, m.runSeconds);
  return s;
}

SkeletonDef robotDrowning(const std::map<std::string, std::pair<double, double>>& pivots, const RobotMotion& m) {
  SkeletonDef s;
  s.file = "drowning.json";
  const double d = kDrownSeconds, n = kDrownSamples;
  std::vector<FigurePiece> pieces;
  for (const FigurePiece& p : m.pieces) {
    // In the water nothing leaves speed lines.
    if (p.piece != "speed") pieces.push_back(p);
  }
  s.bones = robotBones(pivots, pieces, true, m);
  s.slots.push_back({"FULL", "root", {kFullFigure}, kFullFigure});
  std::vector<std::string> tinted;
  for (const FigurePiece& p : pieces) {
    SlotDef slot = figureSlot(p);
    if (m.faceIsASwap && p.piece == m.face) {
      slot.regions.push_back("face_drown");
      slot.setup = "face_drown";
    }
    s.slots.push_back(slot);
    tinted.push_back(slot.name);
    if (!m.faceIsASwap && p.piece == m.face) {
      s.slots.push_back({"distress", m.face, {"face_drown"}, "face_drown"});
      tinted.push_back("distress");
    }
  }
  for (std::size_t i = 0; i < m.bubbles.size(); ++i) {
    const std::string name = "bubble" + std::to_string(i + 1);
    s.slots.push_back({name, name, {"bubble"}, "bubble", true});
  }
  s.duration = d;

  // Sinking, tilted over and bobbing.
  s.timelines.push_back(translate("root", d, n, constant(0), [](double p) { return 50 * p + 5 * wave(p, 3); }));
  s.timelines.push_back(rotate("root", d, n, [](double p) { return -14 + 7 * wave(p, 2); }));
  // Arms up, flailing.
  s.timelines.push_back(rotate("armL", d, n, [r = m.raiseArmL](double p) { return r + 22 * wave(p, 4); }));
  s.timelines.push_back(rotate("armR", d, n, [r = m.raiseArmR](double p) { return r - 22 * wave(p, 4, 0.25); }));
  // Sputtering.
  s.timelines.push_back(rotate(m.shakes, d, n, [a = m.shakeAround](double p) { return a + 6 * wave(p, 5); }));
  for (std::size_t i = 0; i < m.legs.size(); ++i) {
    s.timelines.push_back(rotate(m.legs[i], d, n, [i](double p) { return 18 * wave(p, 3, i * 0.5); }));
  }
  for (const std::string& w : m.wheels) {
    s.timelines.push_back(rotate(w, d, n, [](double p) { return -180 * p; }));
  }
  // The colours drown in blue.
  for (const std::string& slot : tinted) {
    s.timelines.push_back(sampled(slot, "color", d, 4, [](double p) {
      return std::vector<double>{0.82 - 0.27 * p, 0.9 - 0.2 * p, 1, 1};
    }));
  }
  // Bubbles rise, grow and burst, three to a loop each, one after another.
  const std::vector<double> rise{0, 0.25, 0.5, 0.75, 1};
  const std::vector<double> fade{0, 0.7, 1};
  for (std::size_t i = 0; i < m.bubbles.size(); ++i) {
    const std::string name = "bubble" + std::to_string(i + 1);
    const double phase = 0.2 + i * 0.3;
    s.timelines.push_back(cyclic(name, "translate", d, 3, phase, rise, [i](double f) {
      return std::vector<double>{6 * std::sin(2 * kPi * f + i), -110 * f};
    }));
    s.timelines.push_back(cyclic(name, "scale", d, 3, phase, rise, [](double f) {
      return std::vector<double>{0.5 + 0.7 * f, 0.5 + 0.7 * f};
    }));
    s.timelines.push_back(cyclic(name, "color", d, 3, phase, fade, [](double f) {
      return std::vector<double>{1, 1, 1, f <= 0.7 ? 1.0 : (1 - f) / 0.3};
    }));
  }
  return s;
}

CharacterRig robot(int number, const RobotMotion& m) {
  CharacterRig rig;
  rig.character = "robot" + std::to_string(number);
  rig.folder = rig.character;
  rig.scale = kRobotScale;
  rig.originX = kRobotCentreX;
  rig.originY = kRobotCentreY;
  const auto pivots = piecePivots(rig.character);
  rig.skeletons.push_back(robotRun(pivots, m));
  rig.skeletons.push_back(robotDrowning(pivots, m));
  return rig;
}

// Robot 1: legs and feet, arms swinging against them.
RobotMotion bob() {
  RobotMotion m;
  m.pieces = {{"legL", "bounce", ""}, {"legR", "bounce", ""},
              {"footL", "legL", ""},    {"footR", "legR", ""},   {"armL", "body", ""},
              {"armR", "body", ""},     {"body", "bounce", ""},  {"head", "body", ""}};
  m.runSeconds = 0.5;
  m.run = [](SkeletonDef& s, double t) {
    const double n = kRunSamples;
    s.timelines.push_back(translate("bounce", t, n, constant(0), [](double p) { return -12 * hop(p, 2); }));
    s.timelines.push_back(rotate("bounce", t, n, constant(-4)));
    s.timelines.push_back(rotate("legL", t, n, [](double p) { return 26 * wave(p, 1); }));
    s.timelines.push_back(rotate("legR", t, n, [](double p) { return -26 * wave(p, 1); }));
    s.timelines.push_back(rotate("footL", t, n, [](double p) { return -14 * wave(p, 1); }));
    s.timelines.push_back(rotate("footR", t, n, [](double p) { return 14 * wave(p, 1); }));
    s.timelines.push_back(rotate("armL", t, n, [](double p) { return -24 * wave(p, 1); }));
    s.timelines.push_back(rotate("armR", t, n, [](double p) { return 24 * wave(p, 1); }));
    s.timelines.push_back(rotate("head", t, n, [](double p) { return 3 * wave(p, 2, 0.25); }));
  };
  m.raiseArmL = 125;
  m.raiseArmR = -125;
  m.legs = {"legL", "legR"};
  m.bubbles = {{150, 180}, {188, 172}, {168, 150}};
  return m;
}

// Robot 2: treads rolling on the floor, the body bouncing on them, fists
// pumping.
RobotMotion jack() {
  RobotMotion m;
  m.pieces = {{"tread", "ground", ""}, {"wheel1", "tread", ""},
              {"wheel2", "tread", ""},  {"wheel3", "tread", ""}, {"wheel4", "tread", ""},
              {"armL", "body", ""},     {"armR", "body", ""},    {"body", "bounce", ""},
              {"padL", "", "body"},     {"padR", "", "body"},    {"head", "body", ""}};
  m.runSeconds = 0.48;
  m.run = [](SkeletonDef& s, double t) {
    const double n = kRunSamples;
    s.timelines.push_back(translate("bounce", t, n, constant(0), [](double p) { return -8 * hop(p, 2); }));
    s.timelines.push_back(rotate("bounce", t, n, constant(-3)));
    s.timelines.push_back(translate("tread", t, n, constant(0), [](double p) { return 1.5 * wave(p, 4); }));
    for (int i = 1; i <= 4; ++i) {
      s.timelines.push_back(rotate("wheel" + std::to_string(i), t, n, [](double p) { return -360 * p; }));
    }
    s.timelines.push_back(rotate("armL", t, n, [](double p) { return -20 * wave(p, 1); }));
    s.timelines.push_back(rotate("armR", t, n, [](double p) { return 20 * wave(p, 1); }));
    s.timelines.push_back(rotate("head", t, n, [](double p) { return 4 * wave(p, 2); }));
  };
  m.raiseArmL = 110;
  m.raiseArmR = -110;
  m.wheels = {"wheel1", "wheel2", "wheel3", "wheel4"};
  m.bubbles = {{150, 190}, {190, 186}, {168, 170}};
  return m;
}

// Robot 3: the wheel spinning fast under a leaning body, speed lines
// flickering behind.
RobotMotion jill() {
  RobotMotion m;
  m.pieces = {{"speed", "", "ground"}, {"wheel", "ground", ""},
              {"fork", "body", ""},     {"armL", "body", ""},    {"armR", "body", ""},
              {"body", "bounce", ""},   {"head", "body", ""}};
  m.runSeconds = 0.4;
  m.run = [](SkeletonDef& s, double t) {
    const double n = kRunSamples;
    s.timelines.push_back(rotate("wheel", t, n, [](double p) { return -720 * p; }));
    s.timelines.push_back(translate("bounce", t, n, constant(0), [](double p) { return -6 * hop(p, 2); }));
    s.timelines.push_back(rotate("body", t, n, [](double p) { return -8 + 3 * wave(p, 2); }));
    s.timelines.push_back(rotate("armL", t, n, [](double p) { return 22 * wave(p, 1); }));
    s.timelines.push_back(rotate("armR", t, n, [](double p) { return -16 * wave(p, 1); }));
    s.timelines.push_back(rotate("head", t, n, [](double p) { return 4 * wave(p, 2, 0.3); }));
    s.timelines.push_back(sampled("speed", "color", t, n, [](double p) {
      return std::vector<double>{1, 1, 1, 0.35 + 0.65 * hop(p, 4)};
    }));
  };
  m.raiseArmL = 125;
  m.raiseArmR = -10;
  m.wheels = {"wheel"};
  m.bubbles = {{158, 168}, {182, 160}, {170, 146}};
  return m;
}

// Robot 4: hovering on jets, the boots taking turns, flames flickering.
RobotMotion lvs() {
  RobotMotion m;
  m.pieces = {{"flameL", "legL", ""}, {"flameR", "legR", ""},
              {"legL", "bounce", ""},   {"legR", "bounce", ""},  {"armL", "body", ""},
              {"armR", "body", ""},     {"body", "bounce", ""},  {"head", "body", ""}};
  m.runSeconds = 0.5;
  m.run = [](SkeletonDef& s, double t) {
    const double n = kRunSamples;
    s.timelines.push_back(translate("bounce", t, n, constant(0), [](double p) { return -8 + 5 * wave(p, 2); }));
    s.timelines.push_back(rotate("bounce", t, n, constant(-4)));
    s.timelines.push_back(rotate("legL", t, n, [](double p) { return 14 * wave(p, 1); }));
    s.timelines.push_back(rotate("legR", t, n, [](double p) { return -14 * wave(p, 1); }));
    s.timelines.push_back(translate("legL", t, n, constant(0), [](double p) { return -10 * std::max(0.0, wave(p, 1)); }));
    s.timelines.push_back(translate("legR", t, n, constant(0), [](double p) { return -10 * std::max(0.0, -wave(p, 1)); }));
    s.timelines.push_back(scale("flameL", t, n, constant(1), [](double p) { return 0.8 + 0.5 * hop(p, 3); }));
    s.timelines.push_back(scale("flameR", t, n, constant(1), [](double p) { return 0.8 + 0.5 * hop(p + 1.0 / 6, 3); }));
    s.timelines.push_back(rotate("armL", t, n, [](double p) { return -22 * wave(p, 1); }));
    s.timelines.push_back(rotate("armR", t, n, [](double p) { return 16 * wave(p, 1); }));
    s.timelines.push_back(rotate("head", t, n, [](double p) { return 3 * wave(p, 2); }));
  };
  m.raiseArmL = 125;
  m.raiseArmR = -15;
  m.legs = {"legL", "legR"};
  m.bubbles = {{165, 205}, {182, 196}, {172, 180}};
  return m;
}

// Robot 5: the bin rocking on its wheels, the lid flapping on every bump.
RobotMotion jim() {
  RobotMotion m;
  m.pieces = {{"wheelL", "ground", ""}, {"wheelR", "ground", ""},
              {"armL", "bin", ""},      {"armR", "bin", ""},      {"bin", "bounce", ""},
              {"face", "", "bin"},      {"lid", "bin", ""},       {"antenna", "lid", ""}};
  m.runSeconds = 0.5;
  m.run = [](SkeletonDef& s, double t) {
    const double n = kRunSamples;
    s.timelines.push_back(rotate("wheelL", t, n, [](double p) { return -360 * p; }));
    s.timelines.push_back(rotate("wheelR", t, n, [](double p) { return -360 * p; }));
    s.timelines.push_back(translate("bounce", t, n, constant(0), [](double p) { return -9 * hop(p, 2); }));
    s.timelines.push_back(rotate("bounce", t, n, [](double p) { return 4 * wave(p, 1); }));
    s.timelines.push_back(rotate("lid", t, n, [](double p) { return -16 * hop(p, 2); }));
    s.timelines.push_back(rotate("antenna", t, n, [](double p) { return 12 * wave(p, 2); }));
    s.timelines.push_back(rotate("armL", t, n, [](double p) { return 18 * wave(p, 1); }));
    s.timelines.push_back(rotate("armR", t, n, [](double p) { return -14 * wave(p, 1); }));
  };
  m.raiseArmL = 25;
  m.raiseArmR = -120;
  m.shakes = "lid";
  m.shakeAround = -22;  // the lid flies up off the frightened eyes
  m.wheels = {"wheelL", "wheelR"};
  m.face = "face";
  m.faceIsASwap = true;
  m.bubbles = {{140, 186}, {200, 182}, {170, 168}};
  return m;
}

SkeletonDef doctorSkeleton(const std::map<std::string, std::pair<double, double>>& pivots, const std::string& file,
                           bool laughing) {
  SkeletonDef s;
  s.file = file;
  auto bone = [&pivots](const std::string& name, const std::string& parent) {
    const auto& p = pivots.at(name);
    return BoneDef{name, parent, p.first, p.second};
  };
  s.bones = {{"root", "", kDoctorOriginX, kDoctorOriginY},
             bone("legs", "root"),
             bone("coat", "root"),
             bone("armL", "coat"),
             bone("armR", "coat"),
             bone("head", "coat")};
  s.slots = {{"shadow", "root", {"shadow"}, "shadow"},
             {"legs", "legs", {"legs"}, "legs"},
             {"coat", "coat", {"coat"}, "coat"},
             {"armL", "armL", {"armL"}, "armL"},
             {"armR", "armR", {"armR"}, "armR"},
             {"head", "head", {"head"}, "head"},
             {"eyes", "head", {"eyes_laugh"}, laughing ? "eyes_laugh" : ""},
             {"mouth", "head", {"mouth_closed", "mouth_open", "mouth_wide", "mouth_laugh"}, "mouth_closed"},
             {"moustache", "head", {"moustache"}, "moustache"}};
  const double n = 48;
  if (!laughing) {
    const double t = 1.2;
    s.duration = t;
    TimelineDef mouth{"mouth", "attachment", {}, {}};
    const std::vector<std::pair<double, const char*>> words{
        {0, "mouth_open"},    {0.12, "mouth_wide"}, {0.24, "mouth_open"}, {0.36, "mouth_closed"},
        {0.46, "mouth_open"}, {0.6, "mouth_wide"},  {0.72, "mouth_closed"}, {0.8, "mouth_open"},
        {0.92, "mouth_wide"}, {1.04, "mouth_open"}, {1.12, "mouth_closed"}};
    for (const auto& [time, region] : words) mouth.attachmentKeys.push_back({time, region});
    s.timelines.push_back(mouth);
    s.timelines.push_back(rotate("head", t, n, [](double p) { return 3 * wave(p, 2); }));
    s.timelines.push_back(translate("head", t, n, constant(0), [](double p) { return -3 * hop(p, 4); }));
    s.timelines.push_back(rotate("armR", t, n, [](double p) { return -2 - 10 * wave(p, 1); }));
    s.timelines.push_back(rotate("armL", t, n, [](double p) { return 4 * wave(p, 1, 0.5); }));
    s.timelines.push_back(rotate("coat", t, n, [](double p) { return 1.5 * wave(p, 1); }));
  } else {
    const double t = 0.8;
    s.duration = t;
    TimelineDef mouth{"mouth", "attachment", {}, {}};
    for (int i = 0; i < 8; ++i) mouth.attachmentKeys.push_back({i * 0.1, i % 2 ? "mouth_wide" : "mouth_laugh"});
    s.timelines.push_back(mouth);
    s.timelines.push_back(rotate("head", t, n, [](double p) { return -9 + 4 * wave(p, 4); }));
    s.timelines.push_back(translate("head", t, n, constant(0), [](double p) { return -4 * hop(p, 8); }));
    s.timelines.push_back(translate("coat", t, n, constant(0), [](double p) { return 4 * wave(p, 4); }));
    s.timelines.push_back(rotate("coat", t, n, [](double p) { return -2 + 1.5 * wave(p, 4); }));
    s.timelines.push_back(rotate("armR", t, n, [](double p) { return -12 + 9 * wave(p, 4, 0.2); }));
    s.timelines.push_back(rotate("armL", t, n, [](double p) { return -28 + 6 * wave(p, 4); }));
  }
  return s;
}

CharacterRig doctor() {
  CharacterRig rig;
  rig.character = "doktor";
  rig.folder = "doktor";
  rig.scale = kDoctorScale;
  rig.originX = kDoctorOriginX;
  rig.originY = kDoctorOriginY;
  const auto pivots = piecePivots(rig.character);
  rig.skeletons.push_back(doctorSkeleton(pivots, "talk.json", false));
  rig.skeletons.push_back(doctorSkeleton(pivots, "laugh.json", true));
  return rig;
}

}  // namespace

std::vector<CharacterRig> allRigs() {
  return {robot(1, bob()), robot(2, jack()), robot(3, jill()), robot(4, lvs()), robot(5, jim()), doctor()};
}

}  // namespace anims
