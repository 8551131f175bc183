#include "UI/widget_slotMachine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "configuration.h"
#include "engine/base/log.h"
#include "engine/base/service.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "main.h"
#include "scenes/game/dataControl.h"
#include "scripts/audioController.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

// The token of the opening under way; without one, a token that is gone
// already, so that nothing keyed to it ever runs.
engine::LifetimeToken tokenOf(const std::optional<engine::Lifetime>& opening) {
  if (opening) return opening->token();
  const engine::Lifetime gone;
  return gone.token();
}


constexpr const char* kFamily = "SlotMachine";
constexpr const char* kCogFamily = "Game";
constexpr const char* kFormat = "RGBA8888";
constexpr const char* kSymbolPrefix = "SlotMachine_Symbol_";

// Parts not placed by the reel geometry (machine coordinates). The cogs
// turn behind the cabinet's window above the reels, the eye looks out of
// the crown above it, and the lever hangs on the cabinet's right side with
// its pivot level with the reels' middle.
constexpr float kBackWidth = 768, kBackHeight = 845;
constexpr float kFrontWidth = 768, kFrontHeight = 1226;
constexpr float kBackdropWidth = 540;
constexpr float kMediumCogSize = 210, kSmallCogSize = 150;
// The eye and the cogs' window sit low enough under the crown that a 4:3
// tablet, whose screen ends 512 above the machine's origin, shows the eye
// whole (the art's cog window, 76 high, is centred on the cogs).
constexpr float kCogY = -325;
constexpr float kSmallCogX = 172;
// The small cogs turn the other way, at the ratio of the cogs' sizes.
constexpr double kSmallCogRatio = -210.0 / 150.0;
constexpr float kDropSize = 108;
constexpr float kTokenWidth = 192, kTokenHeight = 135;
constexpr float kEyeWidth = 177, kEyeHeight = 145;
constexpr float kEyeY = -438;
constexpr float kLeverWidth = 180, kLeverHeight = 383;
constexpr float kLeverX = 318, kLeverY = -100;
constexpr float kRaysWidth = 730, kRaysHeight = 762;
constexpr float kPrizeDiscRadius = 100;
// Where the prize drops fly: the map's nut counter (canvas point, x and
// the height below the band's top edge).
constexpr float kNutCounterX = 78;
constexpr float kNutCounterBelowTop = 60;

// The prize show (ms from the stop that completed the line).
constexpr double kDropFadeInMs = 300;
constexpr double kRaysTurnMs = 3000;
constexpr float kRaysTurnDegrees = 1000;
constexpr double kShowInAtMs = 500;
constexpr double kShowOutAtMs = 2500;
constexpr double kShowFadeMs = 300;
constexpr float kSurfaceDarkAlpha = 0.5f;
constexpr double kDropFlyAtMs = 3000;
constexpr double kDropFlyMs = 1000;
constexpr double kDropFadeOutAtMs = 3700;
constexpr double kDropFadeOutMs = 300;
// 3700 + 300 = 4000 ms, which is also when the flight ends (3000 + 1000). Moving one of these
// times means checking the other.
constexpr double kCreditAtMs = kDropFadeOutAtMs + kDropFadeOutMs;
// The lever's cross-fades start at these times after the pull.
constexpr double kLeverMidAtMs = 0, kLeverEndAtMs = 300, kLeverBackAtMs = 600;

// The order matters: slotPrize takes the first one, two or three of these names, and showPrize
// pairs name i with the image at index i of parts_.boltDrops.
constexpr const char* kBoltDrops[] = {"SlotMachine_PrizeDrop_Bolt1", "SlotMachine_PrizeDrop_Bolt2",
                                      "SlotMachine_PrizeDrop_Bolt3"};
constexpr engine::Vec2 kBoltDropPlaces[] = {{-40, 350}, {60, 240}, {0, 340}};
constexpr const char* kTokens[] = {"SlotMachine_PrizeDrop_Multiplier2XToken",
                                   "SlotMachine_PrizeDrop_Multiplier3XToken",
                                   "SlotMachine_PrizeDrop_Multiplier5XToken"};
constexpr engine::Vec2 kTokenPlace{0, 340};

const engine::Color kBoltColour{0.3f, 0.3f, 0.3f, 1};

const std::array<std::string_view, kSlotSymbolsPerReel>& slotSet(int reel) {
  const Configuration& c = configuration();
  return reel == 0 ? c.slotSet1 : reel == 1 ? c.slotSet2 : c.slotSet3;
}

// An atlas image placed at (x, y) in `group`; a missing frame costs a
// picture, never the machine.
engine::Ref<engine::DisplayObject> addImage(engine::Group& group, const char* family,
                                            const std::string& frame, float w, float h, float x,
                                            float y) {
  return spriteSheetController().placeImage(group, family, kFormat, frame, w, h, x, y);
}

void hide(const engine::Ref<engine::DisplayObject>& object) {
  if (object) object->isVisible = false;
}

// Takes a pointer to a member, so that callers name a sound and the handle is looked up when it is
// played.
AudioController::Channel playSound(AudioController::Sound AudioController::Sounds::*which) {
  AudioController& audio = audioController();
  return audio.play(audio.sounds.*which);
}

// The shortest signed distance from y to `to` on a strip that repeats
// every `period` units.
double wrappedDistance(double y, double to, double period) {
  // fmod keeps the sign of its first argument and stays within one period, so a single correction
  // is enough. With a period of 700, going from 650 to 50 gives -600, which becomes +100: forward
  // over the strip's end.
  double d = std::fmod(to - y, period);
  if (d > period / 2) d -= period;
  if (d < -period / 2) d += period;
  return d;
}

}  // namespace

// slotPrize turns this line into 30 nuts with a multiplier of 1.
SlotSymbols firstSpinResult() { return {"Bolts30", "Bolts30", "Bolts30"}; }

// `a` chooses between bolts and multipliers, and `b` chooses within that group by adding up the
// chances. The last symbol of a group takes whatever is left, so its chance has no test of its
// own. With bolt chances of 0.5 and 0.3, a `b` of 0.6 gives Bolts20 and 0.9 gives Bolts30.
std::string drawSlotLine(double a, double b) {
  const Configuration& c = configuration();
  if (a < c.slotCoinChance) {
    if (b < c.slotCoin20Chance) return "Bolts10";
    if (b < c.slotCoin20Chance + c.slotCoin50Chance) return "Bolts20";
    return "Bolts30";
  }
  if (b < c.slotMultiplier2Chance) return "Multiplier2X";
  if (b < c.slotMultiplier2Chance + c.slotMultiplier3Chance) return "Multiplier3X";
  return "Multiplier5X";
}

// Pays only for three equal symbols. An unset reel, a mixed line or a symbol missing from both
// tables gives nullopt, which lineComplete treats as no prize.
std::optional<SlotPrize> slotPrize(const SlotSymbols& line) {
  if (!line[0] || line[1] != line[0] || line[2] != line[0]) return std::nullopt;
  const std::string& s = *line[0];
  SlotPrize p;
  p.symbol = s;
  if (s == "Bolts10" || s == "Bolts20" || s == "Bolts30") {
    // Bolts20, for example, gives 2 drops and 20 nuts. The multiplier of 1 is still handed on by
    // credit.
    const int drops = s == "Bolts10" ? 1 : s == "Bolts20" ? 2 : 3;
    p.nuts = 10 * drops;
    p.multiplier = 1;
    for (int i = 0; i < drops; ++i) p.drops.push_back(kBoltDrops[i]);
    p.colour = kBoltColour;
    return p;
  }
  struct Multiplier {
    const char* symbol;
    int factor;
    const char* token;
    engine::Color colour;
  };
  // The colours of the map's and the HUD's multiplier badges.
  const Multiplier multipliers[] = {
      {"Multiplier2X", 2, kTokens[0], engine::Color::rgb255(224, 95, 42)},
      {"Multiplier3X", 3, kTokens[1], engine::Color::rgb255(146, 39, 143)},
      {"Multiplier5X", 5, kTokens[2], engine::Color::rgb255(17, 134, 57)},
  };
  for (const Multiplier& m : multipliers) {
    if (s != m.symbol) continue;
    p.multiplier = m.factor;
    p.drops.push_back(m.token);
    p.colour = m.colour;
    return p;
  }
  return std::nullopt;
}

// --- opening ----------------------------------------------------------------

void WidgetSlotMachine::resetState() {
  // Run before opening_ is renewed, which this method leaves alone. dailySpinNotification is left
  // alone too, so that the next opening can still cancel the reminder of the last one.
  parts_ = Parts{};
  scrollViews = {};
  scrollViewImages = {};
  listSpeeds = {};
  // True stands for a reel at rest. SpinSlotMachine refuses to start unless reel 0 is at rest.
  spinFinished = {true, true, true};
  finalResults = {};
  resultList = {};
  ignoreList = {};
  didSpin = false;
  // frameStep counts down only from values above 0, so -1 means that no close is pending.
  collectionTimer = -1;
  audioPlaying = {};
  lastTime = 0;
  callback_ = {};
  openResultList_ = {};
  openIgnoreList_ = {};
  prize_.reset();
  credited_ = false;
  closing_ = false;
}

// Slides a new machine in and returns at once; the result comes later through the store and
// `callback`. With a machine open already, or a parent on no stage, it only logs, and `callback`
// is never kept or called. `results` and `ignores` are held until the lever is pulled.
void WidgetSlotMachine::CreateSlotMachine(engine::Group& parent, SlotSymbols results,
                                          SlotSymbols ignores, std::function<void()> callback) {
  if (group) {
    engine::log::print("<WARNING> widget_slotMachine: a machine is open already; no second one");
    return;
  }
  // A machine whose parent went since the last frame has not noticed yet.
  if (opening_) abandon();
  engine::Runtime* runtime = engine::runtimeOf(parent);
  if (!runtime) {
    engine::log::print("<WARNING> widget_slotMachine: the parent is on no stage; nothing opens");
    return;
  }
  // 1.
  resetState();
  callback_ = std::move(callback);
  openResultList_ = std::move(results);
  openIgnoreList_ = std::move(ignores);
  opening_.emplace();  // a new opening: tokens of an earlier one are gone

  // 2.
  const Globals& g = globals();
  const float w = static_cast<float>(g.G_screenWidth);
  const float h = static_cast<float>(g.G_screenHeight);
  engine::Ref<engine::Group> machine = parent.emplace<engine::Group>();
  machine->name = "slotMachine";
  // Starts centred on the parent's left edge, mirrored: for a width of 768 it goes from x = -384
  // to x = 384.
  machine->x = -w / 2;
  machine->y = h / 2;
  group = machine;
  // Loaded before buildParts places images from it. DestroySlotMachine and abandon each unload it,
  // and one opening ends through one of them.
  spriteSheetController().loadBothSpriteSheets(kFamily);

  // 3. and 4.
  buildParts(*machine);
  const engine::LifetimeToken token = tokenOf(opening_);
  WidgetSlotMachine* self = this;
  // Owned by the opening and not by the group: frameStep has to run once more after the group went
  // with its parent, because that is where abandon gets called.
  runtime->addFrameListener(
      [token, self](const engine::FrameEvent& e) {
        // The token is the module's own: while it is this opening's, the
        // module holds this machine's state.
        if (!token.alive()) return;
        self->frameStep(e.time);
      },
      engine::Owner(tokenOf(opening_)));

  // 5.
  runtime->tweens().to(machine, {.x = w / 2, .time = kSlideMs});
  if (parts_.eyeOpen) {
    // The delay equals the slide's length, so the eye starts to open when the machine has arrived.
    runtime->tweens().to(parts_.eyeOpen, {.alpha = 1, .time = kEyeFadeMs, .delay = kSlideMs});
  }
}

void WidgetSlotMachine::buildParts(engine::Group& machine) {
  const Globals& g = globals();
  addImage(machine, kFamily, "SlotMachine_Back_2", kBackWidth, kBackHeight, 0, 0);
  parts_.mediumCog = addImage(machine, kCogFamily, "Medium_cog_2", kMediumCogSize, kMediumCogSize, 0, kCogY);
  parts_.smallCogLeft =
      addImage(machine, kCogFamily, "Small_cog_2", kSmallCogSize, kSmallCogSize, -kSmallCogX, kCogY);
  parts_.smallCogRight =
      addImage(machine, kCogFamily, "Small_cog_2", kSmallCogSize, kSmallCogSize, kSmallCogX, kCogY);
  // Behind the three windows: from the first window's left edge to the
  // last one's right edge.
  addImage(machine, kFamily, "SlotMachine_BelowSymbols_3", kBackdropWidth, kReelHeight,
           kReelLeft + kBackdropWidth / 2, kReelTop + kReelHeight / 2);
  for (int reel = 0; reel < kSlotReels; ++reel) CreateSlotList(machine, reel);

  for (int i = 0; i < 3; ++i) {
    auto drop = addImage(machine, kFamily, kBoltDrops[i], kDropSize, kDropSize, kBoltDropPlaces[i].x,
                         kBoltDropPlaces[i].y);
    hide(drop);
    parts_.boltDrops.push_back(drop);
  }
  for (const char* token : kTokens) {
    auto drop = addImage(machine, kFamily, token, kTokenWidth, kTokenHeight, kTokenPlace.x, kTokenPlace.y);
    hide(drop);
    parts_.tokens.push_back(drop);
  }
  addImage(machine, kFamily, "SlotMachine_Mask", kFrontWidth, kFrontHeight, 0, 0);
  addImage(machine, kFamily, "SlotMachine_TheEye_Close", kEyeWidth, kEyeHeight, 0, kEyeY);
  parts_.eyeOpen = addImage(machine, kFamily, "SlotMachine_TheEye_Open", kEyeWidth, kEyeHeight, 0, kEyeY);
  if (parts_.eyeOpen) parts_.eyeOpen->alpha = 0;
  const char* leverFrames[] = {"SlotMachine_Level_1_still", "SlotMachine_Level_2_mid",
                               "SlotMachine_Level_3_end"};
  for (int i = 0; i < 3; ++i) {
    parts_.lever[i] = addImage(machine, kFamily, leverFrames[i], kLeverWidth, kLeverHeight, kLeverX, kLeverY);
    if (parts_.lever[i] && i > 0) parts_.lever[i]->alpha = 0;
  }

  // Fully transparent and hit-testable: every tap and touch that lands on
  // it stops here, and the lever is worked through it. A screen taller than
  // the canvas (a 19.5:9 phone) shows more than H: the surface covers all
  // of it, so nothing of the map beneath takes a tap while the machine is in.
  const double bandHeight = g.G_displayBottom - g.G_displayTop;
  auto surface = machine.emplace<engine::Rect>(static_cast<float>(g.G_screenWidth),
                                               static_cast<float>(std::max(g.G_screenHeight, bandHeight)));
  surface->fill = engine::Color{0, 0, 0, 1};
  surface->alpha = 0;
  surface->isHitTestable = true;
  surface->name = "slotTouchSurface";
  const engine::LifetimeToken token = tokenOf(opening_);
  WidgetSlotMachine* self = this;
  auto live = [token] { return token.alive(); };
  surface->onTap = [live, self](const engine::TapEvent&) {
    if (live()) self->pull();
    return true;
  };
  surface->onTouch = [live, self](const engine::TouchEvent& e) {
    if (!live()) return true;
    if (e.phase == engine::TouchPhase::Began) {
      // The finger's end counts wherever it lifts.
      if (engine::Runtime* rt = self->group ? engine::runtimeOf(*self->group) : nullptr) {
        rt->input().setFocus(e.target, e.id);
      }
    } else if (e.phase == engine::TouchPhase::Ended) {
      if (std::abs(e.y - e.yStart) > configuration().minimumMovementForSwipe) self->pull();
    }
    return true;
  };
  parts_.touchSurface = surface;

  parts_.lightRays = addImage(machine, kFamily, "SlotMachine_SuccessLightRays", kRaysWidth, kRaysHeight, 0, 0);
  hide(parts_.lightRays);
}

void WidgetSlotMachine::CreateSlotList(engine::Group& machine, int reel) {
  if (reel < 0 || reel >= kSlotReels) return;
  const Configuration& c = configuration();
  auto window = machine.emplace<engine::Group>();
  window->name = "reel" + std::to_string(reel + 1);
  window->x = kReelLeft + kReelPitch * static_cast<float>(reel);
  window->y = kReelTop;
  // Symbols are moved beyond both ends of the window as the strip wraps; the clip hides them
  // there.
  window->clip = engine::RectF{0, 0, kReelWidth, kReelHeight};
  scrollViews[reel] = window;
  const auto& strip = slotSet(reel);
  for (int k = 0; k < kSlotSymbolsPerReel; ++k) {
    // The symbol and position are filled in even if the picture is missing, because the stop logic
    // reads these and not the image.
    ReelSymbol& s = scrollViewImages[reel][k];
    s.symbol = std::string(strip[k]);
    s.y = kSymbolTopY + c.slotSpacing * k;
    s.image = addImage(*window, kFamily, kSymbolPrefix + s.symbol, kSymbolSize, kSymbolSize, kSymbolX,
                       static_cast<float>(s.y));
  }
  listSpeeds[reel] = 0;
}

// --- the lever and the spin -------------------------------------------------

void WidgetSlotMachine::pull() {
  const float inPlace = static_cast<float>(globals().G_screenWidth / 2) - kInPlaceSlack;
  // One pull per opening: didSpin is cleared by resetState alone. The position test keeps the
  // lever dead while the machine is still sliding in, with a little slack so that the exact end of
  // the tween need not be met.
  if (!group || didSpin || group->x < inPlace) return;
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  playSound(&AudioController::Sounds::a23_SlotMachine_LeverSpring);
  // Cross-fades: still to mid, mid to end, end back to still.
  engine::Tweens& tweens = runtime->tweens();
  // Pairs of indices into parts_.lever. The fades start at 0, 300 and 600 ms, and the last one
  // brings the still lever back.
  const std::array<std::pair<int, int>, 3> fades = {{{0, 1}, {1, 2}, {2, 0}}};
  const double at[] = {kLeverMidAtMs, kLeverEndAtMs, kLeverBackAtMs};
  for (int i = 0; i < 3; ++i) {
    const auto [from, to] = fades[i];
    if (parts_.lever[from]) tweens.to(parts_.lever[from], {.alpha = 0, .time = kLeverFadeMs, .delay = at[i]});
    if (parts_.lever[to]) tweens.to(parts_.lever[to], {.alpha = 1, .time = kLeverFadeMs, .delay = at[i]});
  }
  didSpin = true;
  SpinSlotMachine(openResultList_, openIgnoreList_);
}

void WidgetSlotMachine::SpinSlotMachine(const SlotSymbols& results, const SlotSymbols& ignores) {
  // A call during a spin is dropped while reel 0 still turns.
  if (!group || !spinFinished[0]) return;
  spinFinished = {false, false, false};
  finalResults = {};
  spinnTimer = configuration().spinTotalTime;
  resultList = results;
  ignoreList = ignores;
  // The first entry alone decides whether a line is drawn. If it is set, the given list is used as
  // it stands, and an empty entry for another reel lets that reel stop on whatever symbol is not
  // ignored. A drawn line has the same symbol on all three reels.
  if (!resultList[0]) {
    engine::Random& random = gameRandom();
    const double a = random.uniform();
    const double b = random.uniform();
    const std::string line = drawSlotLine(a, b);
    resultList = {line, line, line};
  }
}

void WidgetSlotMachine::frameStep(double eventTimeMs) {
  if (!group) {
    abandon();
    return;
  }
  // 1.
  const double dtMs = lastTime == 0 ? 0 : eventTimeMs - lastTime;
  lastTime = eventTimeMs;
  // The upper limit keeps a long stall from throwing the reels far along in one step, and the
  // lower one keeps time from running backwards. The countdowns use the same limited step, so a
  // stall lengthens the spin instead of cutting it short.
  const double dt = std::clamp(dtMs / 1000.0, 0.0, kMaxStepSeconds);
  const Configuration& c = configuration();
  // 2.
  if (parts_.mediumCog) {
    parts_.mediumCog->rotation += static_cast<float>(c.cogSlotSpeed * dt);
    // Derived from the medium cog's angle instead of being added up separately, so the cogs cannot
    // drift apart: 10 degrees there give -14 here.
    const float small = static_cast<float>(kSmallCogRatio * parts_.mediumCog->rotation);
    for (const auto& cog : {parts_.smallCogLeft, parts_.smallCogRight}) {
      if (cog) cog->rotation = small;
    }
  }
  // 3.
  if (spinnTimer > 0) {
    // Taken off once per frame, before the sub-steps, so all sub-steps of a frame see the same
    // remaining time.
    spinnTimer -= dt;
    for (int reel = 0; reel < kSlotReels; ++reel) {
      // Each sub-step uses the full dt, so the configured speeds and accelerations take effect
      // kSlotSymbolsPerReel times per frame. The stop test runs after each of these moves, not
      // just once a frame.
      for (int k = 0; k < kSlotSymbolsPerReel; ++k) reelSubStep(reel, dt);
    }
    // Time is up: a reel that has not met a permitted symbol at the pay line is set onto one now,
    // so a spin always ends with a full line.
    if (spinnTimer <= 0) {
      for (int reel = 0; reel < kSlotReels; ++reel) {
        if (!spinFinished[reel]) forceStop(reel);
      }
    }
    // The collection countdown waits for the spin time to run out, even when the last reel stopped
    // earlier and lineComplete has already set it.
    return;
  }
  // 4.
  if (collectionTimer > 0) {
    collectionTimer -= dt;
    if (collectionTimer <= 0) close();
  }
}

void WidgetSlotMachine::reelSubStep(int reel, double dt) {
  const Configuration& c = configuration();
  // The timer counts down, so the timings are shares of the spin that are still left. With a total
  // of 10 s and a start timing of 0.9, the reel starts once less than 9 s remain.
  const double remaining = spinnTimer;
  const double startAt = c.spinTotalTime * c.spinStartTimings[reel];
  const double slowAt = c.spinTotalTime * c.spinSlowDownTimings[reel];
  double& speed = listSpeeds[reel];
  if (remaining < startAt && remaining < slowAt) {
    speed -= c.spinSlowDown * dt;
    // Set to exactly spinMinSpeed, because updateSlotImages compares for equality before it lets
    // the reel stop.
    if (!spinFinished[reel] && speed < c.spinMinSpeed) speed = c.spinMinSpeed;
  } else if (remaining < startAt) {
    // The flag makes the spin sound start once per reel, although this branch runs on many
    // sub-steps.
    if (!audioPlaying[reel]) {
      audioPlaying[reel] = true;
      audioHandle[reel] = playSound(&AudioController::Sounds::a13_SlotMachine_Spin);
    }
    // Speed grows up to spinMaxSpeed and stays there until the slow-down share is reached.
    speed = std::min(speed + c.spinSpeedUp * dt, c.spinMaxSpeed);
  }
  updateSlotImages(reel, dt);
}

void WidgetSlotMachine::updateSlotImages(int reel, double dt) {
  if (reel < 0 || reel >= kSlotReels || spinFinished[reel]) return;
  const Configuration& c = configuration();
  const double speed = listSpeeds[reel];
  // 1. Down the window; past the strip's end back to its top.
  for (ReelSymbol& s : scrollViewImages[reel]) {
    s.y += speed * dt;
    // Moves back by a whole strip instead of to a fixed top, so the overshoot is kept and the gaps
    // stay even. With a spacing of 100, a symbol at 605 goes to -95.
    if (s.y > c.slotSpacing * 6) s.y -= c.slotSpacing * 7;
    if (s.image) s.image->y = static_cast<float>(s.y);
  }
  // 2.
  if (speed != c.spinMinSpeed || !(spinnTimer < c.spinTotalTime * c.spinSlowDownTimings[reel])) return;
  for (int k = 0; k < kSlotSymbolsPerReel; ++k) {
    const ReelSymbol& s = scrollViewImages[reel][k];
    // The symbol stops where it is, up to 10 units off the pay line; nothing is snapped here. The
    // step at the lowest speed has to stay small against this band of 20 units, or a symbol can
    // jump over it and the reel is left to forceStop.
    if (!(s.y > c.slotCentre - 10 && s.y < c.slotCentre + 10)) continue;
    if (resultList[reel] && s.symbol != *resultList[reel]) continue;
    if (ignoreList[reel] && s.symbol == *ignoreList[reel]) continue;
    stopReel(reel, k);
    return;
  }
}

void WidgetSlotMachine::forceStop(int reel) {
  // The symbol the reel must show nearest to the pay line (or, for a
  // symbol its strip lacks, the nearest one it may show), brought onto it.
  const Configuration& c = configuration();
  const double period = c.slotSpacing * kSlotSymbolsPerReel;
  // Returns the index of the nearest symbol that passes the filters, or -1 if none does. Ties go
  // to the lower index.
  auto pick = [&](bool wantResult, bool avoidIgnored) {
    int best = -1;
    double bestDistance = 0;
    for (int k = 0; k < kSlotSymbolsPerReel; ++k) {
      const ReelSymbol& s = scrollViewImages[reel][k];
      if (wantResult && resultList[reel] && s.symbol != *resultList[reel]) continue;
      if (avoidIgnored && ignoreList[reel] && s.symbol == *ignoreList[reel]) continue;
      const double d = std::abs(wrappedDistance(s.y, c.slotCentre, period));
      if (best < 0 || d < bestDistance) best = k, bestDistance = d;
    }
    return best;
  };
  // The wishes are dropped in order: first the wanted symbol, then the ban on the ignored one. The
  // last call filters nothing and so finds a symbol, which makes k a valid index below.
  int k = pick(true, true);
  if (k < 0) k = pick(false, true);
  if (k < 0) k = pick(false, false);
  const double shift = wrappedDistance(scrollViewImages[reel][k].y, c.slotCentre, period);
  // The whole strip moves by the same shift, which keeps the spacing. The loops then bring each
  // symbol back into the range updateSlotImages keeps; with seven symbols at a spacing of 100 that
  // is above -100 and up to 600.
  for (ReelSymbol& s : scrollViewImages[reel]) {
    s.y += shift;
    while (s.y > c.slotSpacing * 6) s.y -= period;
    while (s.y <= c.slotSpacing * 6 - period) s.y += period;
    if (s.image) s.image->y = static_cast<float>(s.y);
  }
  listSpeeds[reel] = c.spinMinSpeed;
  stopReel(reel, k);
}

void WidgetSlotMachine::stopReel(int reel, int symbolIndex) {
  spinFinished[reel] = true;
  // Records what the reel really shows, which can differ from resultList when forceStop had to
  // fall back. The prize is worked out from this.
  finalResults[reel] = scrollViewImages[reel][symbolIndex].symbol;
  if (audioPlaying[reel] && audioHandle[reel] != engine::audio::kNoChannel) {
    audioController().service().stop(audioHandle[reel]);
  }
  // The bell takes over the handle of the spin sound. The reel is already marked as finished, so
  // stopSpinSounds will not cut the bell off.
  audioHandle[reel] = playSound(&AudioController::Sounds::a14_SlotMachine_Spin_StopBell);
  // Whichever reel stops last completes the line. A finished reel is not stopped again, so this
  // happens once per spin.
  if (finalResults[0] && finalResults[1] && finalResults[2]) lineComplete();
}

// --- the result -------------------------------------------------------------

void WidgetSlotMachine::lineComplete() {
  const Configuration& c = configuration();
  // 1. and 2.
  collectionTimer = c.spinCollectionTime;
  scheduleReminder();
  // 3. and 4. The prize is the player's from the moment the line is known:
  // it is stored with the spin, in one go, and the show only displays it
  // (the wallet the map shows grows when the drops reach the counter).
  prize_ = slotPrize(finalResults);
  dataControl().recordSpin(prize_ ? prize_->nuts : 0);
  if (prize_) {
    showPrize(*prize_);
  } else {
    collectionTimer = c.spinCollectionTimeFast;
  }
  // 5.
  if (group) group->toFront();
}

void WidgetSlotMachine::scheduleReminder() {
  // Start-up installs the notification service; a machine without one
  // (module tests) schedules nothing.
  engine::device::LocalNotifications* notifications = engine::Service<engine::device::LocalNotifications>::find();
  if (!notifications) return;
  // The earlier reminder is withdrawn before a new one is made, so repeated spins do not pile up
  // reminders.
  if (dailySpinNotification) notifications->cancel(dailySpinNotification);
  engine::device::LocalNotification reminder;
  reminder.alert = kDailySpinAlert;
  reminder.badge = 0;
  reminder.custom = engine::Json::object({{"foo", "bar"}});
  dailySpinNotification = notifications->schedule(kDailySpinNotificationDelay, std::move(reminder));
}

void WidgetSlotMachine::showPrize(const SlotPrize& prize) {
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  engine::Tweens& tweens = runtime->tweens();
  const Globals& g = globals();
  const float w = static_cast<float>(g.G_screenWidth);
  const float h = static_cast<float>(g.G_screenHeight);

  // prize.drops holds frame names, so the images are looked up by name. A name whose picture is
  // missing gives an empty handle and is skipped.
  std::map<std::string, engine::Ref<engine::DisplayObject>> drops;
  for (int i = 0; i < 3; ++i) {
    drops[kBoltDrops[i]] = parts_.boltDrops[i];
    drops[kTokens[i]] = parts_.tokens[i];
  }
  // Converts a canvas point to machine coordinates by taking off the machine's resting place (w /
  // 2, h / 2). With a width of 768, x becomes 78 - 384 = -306.
  const engine::Vec2 counter{kNutCounterX - w / 2,
                             static_cast<float>(g.G_displayTop + kNutCounterBelowTop) - h / 2};
  for (const std::string& name : prize.drops) {
    const engine::Ref<engine::DisplayObject>& drop = drops[name];
    if (!drop) continue;
    drop->isVisible = true;
    drop->alpha = 0;
    // The drops were added beneath the mask and would fly behind it without this.
    drop->toFront();
    tweens.to(drop, {.alpha = 1, .time = kDropFadeInMs});
    // Flight and fade overlap: the drop moves from 3000 to 4000 ms and fades from 3700 to 4000 ms.
    tweens.to(drop, {.x = counter.x, .y = counter.y, .time = kDropFlyMs, .delay = kDropFlyAtMs});
    tweens.to(drop, {.alpha = 0, .time = kDropFadeOutMs, .delay = kDropFadeOutAtMs});
  }
  playSound(&AudioController::Sounds::a28_Fanfare);

  // The object is in view from 500 ms and gone at 2800 ms (2500 + 300).
  auto fadeInAndOut = [&tweens](const engine::Ref<engine::DisplayObject>& object, float alpha) {
    tweens.to(object, {.alpha = alpha, .time = kShowFadeMs, .delay = kShowInAtMs});
    tweens.to(object, {.alpha = 0, .time = kShowFadeMs, .delay = kShowOutAtMs});
  };
  if (const auto& rays = parts_.lightRays) {
    rays->isVisible = true;
    rays->alpha = 0;
    rays->rotation = 0;
    // The turn lasts until 3000 ms, past the end of the fade, so the rays are not seen standing
    // still.
    tweens.to(rays, {.rotation = kRaysTurnDegrees, .time = kRaysTurnMs});
    fadeInAndOut(rays, 1);
  }
  if (parts_.touchSurface) fadeInAndOut(parts_.touchSurface, kSurfaceDarkAlpha);

  // On top of the machine.
  auto show = group->emplace<engine::Group>();
  show->name = "slotPrize";
  show->alpha = 0;
  auto disc = show->emplace<engine::Circle>(kPrizeDiscRadius);
  disc->fill = prize.colour;
  addImage(*show, kFamily, kSymbolPrefix + prize.symbol, kSymbolSize, kSymbolSize, 0, 0);
  parts_.prizeShow = show;
  fadeInAndOut(show, 1);

  // Credited once the last drop has faded out at the counter.
  const engine::LifetimeToken token = tokenOf(opening_);
  WidgetSlotMachine* self = this;
  // The timer belongs to the group and goes with it. If the machine is removed before the 4000 ms
  // are over, DestroySlotMachine or abandon credits the prize instead.
  runtime->timers().performWithDelay(
      kCreditAtMs,
      [token, self](const engine::TimerEvent&) {
        if (token.alive()) self->credit();
      },
      1, engine::Owner(group));
}

void WidgetSlotMachine::credit() {
  if (!prize_ || credited_) return;
  credited_ = true;
  DataControl& store = dataControl();
  store.showHiddenCoins();
  store.coinMultiplierCollected(prize_->multiplier);
}

// --- leaving ----------------------------------------------------------------

void WidgetSlotMachine::close() {
  // closing_ stays set until the next opening, so the way out is started once.
  if (closing_ || !group) return;
  closing_ = true;
  collectionTimer = -1;
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  engine::Tweens& tweens = runtime->tweens();
  if (parts_.eyeOpen) tweens.to(parts_.eyeOpen, {.alpha = 0, .time = kEyeFadeMs});
  const engine::LifetimeToken token = tokenOf(opening_);
  WidgetSlotMachine* self = this;
  // The slide waits kLeaveDelayMs and then takes the machine back to where it came in. The token
  // check covers a machine that was destroyed during the slide.
  tweens.to(group, {.x = static_cast<float>(-globals().G_screenWidth / 2),
                    .time = kSlideMs,
                    .delay = kLeaveDelayMs,
                    .onComplete = [token, self] {
                      if (token.alive()) self->DestroySlotMachine();
                    }});
}

void WidgetSlotMachine::DestroySlotMachine() {
  // Ends an opening while its group can still be removed; a second call finds nothing and returns.
  // The callback runs for a machine that never spun as well.
  if (!opening_ && !group) return;
  // Whatever removes the machine, a prize it has shown is the player's.
  credit();
  stopSpinSounds();
  // Taken out first and called last, when the module is already empty, so the callback can open
  // the next machine without its new state being cleared here.
  std::function<void()> callback = std::move(callback_);
  // Ends the tokens before the group goes, so that a listener or tween still due finds its opening
  // over.
  opening_.reset();
  if (auto* g = group.get()) g->removeSelf();
  group = {};
  parts_ = Parts{};
  scrollViews = {};
  for (auto& reel : scrollViewImages) {
    for (ReelSymbol& s : reel) s.image = {};
  }
  spriteSheetController().unloadBothSpriteSheets(kFamily);
  if (callback) callback();
}

void WidgetSlotMachine::abandon() {
  // The counterpart of DestroySlotMachine for a machine that vanished with its parent: the prize
  // is still paid, but the callback is dropped without being called.
  credit();
  // Has to come before spinFinished is set to true, because finished reels are skipped when the
  // sounds are stopped.
  stopSpinSounds();
  // A spin cut short leaves nothing running into the next opening.
  spinnTimer = -1;
  spinFinished = {true, true, true};
  callback_ = {};
  opening_.reset();
  group = {};
  parts_ = Parts{};
  scrollViews = {};
  spriteSheetController().unloadBothSpriteSheets(kFamily);
}

void WidgetSlotMachine::stopSpinSounds() {
  for (int reel = 0; reel < kSlotReels; ++reel) {
    // Leaves out reels that have stopped, never started or got no channel, so what is stopped is a
    // running spin sound and not a bell.
    if (spinFinished[reel] || !audioPlaying[reel] || audioHandle[reel] == engine::audio::kNoChannel) continue;
    audioController().service().stop(audioHandle[reel]);
    audioHandle[reel] = engine::audio::kNoChannel;
  }
}

void WidgetSlotMachine::GetSlotMachine(engine::Group& target) {
  // Does nothing while no machine is open.
  if (group) target.insert(engine::Ref<engine::DisplayObject>(group));
}

WidgetSlotMachine& widget_slotMachine() {
  // Built on the first call and kept for the rest of the run, so its state carries over from one
  // opening to the next.
  static WidgetSlotMachine module;
  return module;
}

}  // namespace game

namespace game {

void resetSlotMachineModule() {
  WidgetSlotMachine& module = widget_slotMachine();
  // The group is removed while the module still holds its handle; the assignment below overwrites
  // that handle together with all other state, including opening_ and the reminder's id.
  if (auto* g = module.group.get()) g->removeSelf();
  module = WidgetSlotMachine();
}

}  // namespace game
