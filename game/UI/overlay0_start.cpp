/*
 * Builds the start overlay's view in create, then drives it with chained tweens and a stage that
 * decides which taps count. When the scene is shown, closeFrame slides the four frame parts
 * together and its completion starts animateControlsIn, which ends by moving the stage from
 * Closing to Ready. From Ready, onPlay switches to Leaving, opens the frame and hands over to the
 * run, while onForge opens the forge, whose exit resets the view and goes through closeFrame
 * again. The pill row is separate from that sequence: it is thrown away and rebuilt from the stock
 * held by dataControl. Deferred steps go through guarded or whileAlive, so they depend on the view
 * still being alive.
 */
#include "UI/overlay0_start.h"

#include <string>
#include <utility>

#include "UI/widget_buyboosts.h"
#include "UI/widget_forge.h"
#include "UI/widget_pushNotification.h"
#include "engine/base/strings.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/playerControl.h"
#include "scripts/audioController.h"

namespace game {

namespace {

// The bottom panel group (canvas units, its own coordinates).
constexpr float kBottomOutDrop = 300;        // below G_displayBottom while out
constexpr float kBottomInRise = 30;          // above G_displayBottom after the first closing
constexpr float kBottomInRiseAfterForge = 50;  // ... and after the forge was left
// Size before rotation: create turns this image by 270 degrees, so on screen the plate is 846 wide
// and 330 high.
constexpr float kPanelWidth = 330;
constexpr float kPanelHeight = 846;
constexpr float kAimX = -30;
constexpr float kAimY = -95;
constexpr float kAimWidth = 400;
constexpr float kAimSize = 20;
// With no pill to show, the goal text moves down and grows.
constexpr float kAimAloneY = -40;
constexpr float kAimAloneScale = 1.5f;
constexpr float kPillRowY = 20;
constexpr float kPillY = -40;
constexpr float kPillWidth = 116;
constexpr float kPillHeight = 128;
constexpr float kPillSpan = 400;  // from the first icon's centre to the last
constexpr float kPlusSize = 50;
constexpr float kPlusDx = 40;
constexpr float kPlusDy = 25;      // below the icon's centre
constexpr float kPlusGrey = 0.9f;
constexpr float kStockDx = 50;
constexpr float kStockRise = 25;   // above the icon's centre
constexpr float kStockSize = 50;
constexpr float kStockWidth = 400;

// The controls group's own coordinates.
constexpr float kStorageX = 384, kStorageY = 935;
constexpr float kStorageWidth = 420, kStorageHeight = 236;
constexpr float kRobotX = 384, kRobotY = 595;
constexpr float kRobotWidth = 336, kRobotHeight = 532;
constexpr float kPlayX = 384, kPlayY = 930, kPlaySize = 212;
constexpr float kForgeX = 559, kForgeY = 890, kForgeWidth = 154, kForgeHeight = 228;
// Scale at which Play and Forge wait behind the shutter; Play's 212 units become about 42 until
// the grow step brings it to full size.
constexpr float kSmallScale = 0.2f;
// Must stay at least kStorageHeight: the shutter is 236 high and clipped to the storage, so a drop
// of 250 takes it wholly out of the clip. A smaller value would leave a strip across the buttons.
constexpr float kShutterDrop = 250;

// After the forge the frame starts half open.
constexpr float kWingHalfOpenX = 384;
constexpr float kHalfOpenDistance = 200;  // the panels beyond the band's edges

}  // namespace

// --- the goal text and the pill row ------------------------------------------------

std::string aimText(int numberKeys, bool clearEnemiesToOpenDoor, int enemiesNeeded,
                    const std::function<std::string(std::string_view key)>& text) {
  const std::string keys = std::to_string(numberKeys);
  const std::string enemies = std::to_string(enemiesNeeded);
  // Tested before the single-key rule, so one key together with an enemy goal uses "aim.both", not
  // "aim.key". With 2 keys and 5 enemies, "NUM2" becomes 2 and "NUM" becomes 5; in the other order
  // "NUM2" would turn into 52.
  if (numberKeys > 0 && clearEnemiesToOpenDoor) {
    // "NUM" starts "NUM2": the longer placeholder goes first.
    return engine::replaceAll(engine::replaceAll(text("aim.both"), "NUM2", keys), "NUM", enemies);
  }
  if (numberKeys == 1) return text("aim.key");
  if (numberKeys > 1) return engine::replaceAll(text("aim.keys"), "NUM", keys);
  if (clearEnemiesToOpenDoor) return engine::replaceAll(text("aim.enemies"), "NUM", enemies);
  return text("aim.normal");
}

// Spreads the allowed pills evenly over kPillSpan, centred on 0. Two pills land at -200 and 200,
// three at -200, 0 and 200, four about 133 apart. With none allowed the row is empty, which
// buildPowerUpRow takes as the sign to enlarge the goal text.
std::vector<PillPlace> pillRow(const LevelSettings& level) {
  // The position in this array becomes PillPlace::kind, which later indexes both kPillKinds and
  // the stock array in buildPowerUpRow. All three must keep the same order, or an icon would show
  // another pill's count or open the shop for the wrong kind.
  const std::array<bool, 4> allowed = {level.hasPowerPill, level.hasShieldPill, level.hasScubaPill,
                                       level.hasKeyPill};
  int n = 0;
  for (bool a : allowed) n += a ? 1 : 0;
  // The n > 1 test also avoids dividing by zero for a single pill. That pill gets a step of 200
  // and a counter that starts at 1, so its x is -200 + 200 * 1 = 0, the middle of the row.
  const float d = n > 1 ? kPillSpan / static_cast<float>(n - 1) : kPillSpan / 2;
  int k = n > 1 ? 0 : 1;
  std::vector<PillPlace> row;
  for (int kind = 0; kind < static_cast<int>(allowed.size()); ++kind) {
    if (!allowed[static_cast<std::size_t>(kind)]) continue;
    ++k;
    row.push_back({kind, -kPillSpan / 2 + d * static_cast<float>(k - 1)});
  }
  return row;
}

// --- the overlay ---------------------------------------------------------------

std::function<void()> Overlay0Start::guarded(std::function<void(Overlay0Start*)> fn) {
  return engine::whileAlive(viewRef(), this, std::move(fn));
}

// Objects are added back to front, so the order of these build steps is the drawing order. The
// goal text and aimLineHalf_ must be set before buildPowerUpRow, which repositions the text, and
// the strip must exist before the best times are requested for it.
void Overlay0Start::create(const engine::SceneParams& params) {
  // Parameters of another type leave the defaults: level 0, no callback and no level settings. The
  // later code copes with that, as the settings fall back to a default LevelSettings and Play
  // checks the callback before calling it.
  if (const auto* p = params.as<StartOverlayParams>()) params_ = *p;
  const Globals& g = globals();
  engine::Group& v = view();

  // Invisible, and still swallowing every touch: nothing of the paused run
  // beneath reacts while the overlay is up.
  blocker_ = G_makeAlphaLayerBlocker(v);
  blocker_->isVisible = false;

  topGroup_ = buildTopGroup(runtime(), v, strip_);

  bottomGroup_ = v.emplace<engine::Group>();
  bottomGroup_->name = "bottomGroup";
  bottomGroup_->x = static_cast<float>(g.G_screenWidth / 2);
  bottomGroup_->y = static_cast<float>(g.G_displayBottom) + kBottomOutDrop;
  addOverlayImage(*bottomGroup_, "Panel_1_Right", kPanelWidth, kPanelHeight, 0, 0)->rotation = 270;
  const LevelSettings level = params_.levelSettings.value_or(LevelSettings{});
  // The lambda that captures this pointer is used only during the aimText call, so it needs no
  // lifetime check. The enemy count is read here once; the text does not follow later changes.
  engine::Group* viewPtr = &v;
  aimText_ = bottomGroup_->emplace<engine::Text>(
      aimText(level.numberKeys, level.clearEnemiesToOpenDoor, playerControl().enemiesNeeded,
              [viewPtr](std::string_view key) { return textOf(*viewPtr, key); }),
      engine::TextStyle{g.fonts.defaultFont, kAimSize, engine::TextAlign::Center, kAimWidth});
  aimText_->name = "aimText";
  aimText_->x = kAimX;
  // Held by its last line: a goal of more lines grows upwards, away from
  // the pill row.
  aimText_->anchorY = 1;
  // With the anchor at the bottom edge, adding half a line puts the centre of a one-line goal
  // exactly at kAimY.
  aimLineHalf_ = aimText_->layout().lineHeight / 2;
  aimText_->y = kAimY + aimLineHalf_;
  buildPowerUpRow();

  wings_ = buildWings(v);
  middleLine_ = buildMiddleLine(v);

  guiGroup_ = buildControlsGroup(v, "controlsGroup");
  buildControls();

  requestBestTimes(params_.levelId, strip_, bestTimesOwner_);
}

void Overlay0Start::buildControls() {
  engine::Group& gui = *guiGroup_;
  addOverlayImage(gui, "Panel_1_ButtonsStorage", kStorageWidth, kStorageHeight, kStorageX,
                  kStorageY);
  placeRobotFigure();

  playButton_ = addOverlayImage(gui, "Button_START", kPlaySize, kPlaySize, kPlayX, kPlayY);
  playButton_->xScale = playButton_->yScale = kSmallScale;
  // The uncover step in animateControlsIn sets this back to 1 just as the shutter starts to move.
  playButton_->alpha = 0;
  std::function<void()> play = guarded([](Overlay0Start* s) { s->onPlay(); });
  playButton_->onTap = [play](const engine::TapEvent&) {
    play();
    return true;
  };
  G_makeButtonTouchable(playButton_, gui);

  forgeButton_ = addOverlayImage(gui, "Button_FORGE", kForgeWidth, kForgeHeight, kForgeX, kForgeY);
  forgeButton_->xScale = forgeButton_->yScale = kSmallScale;
  std::function<void()> forge = guarded([](Overlay0Start* s) { s->onForge(); });
  forgeButton_->onTap = [forge](const engine::TapEvent&) {
    forge();
    return true;
  };
  G_makeButtonTouchable(forgeButton_, gui);

  // The shutter shows only inside the storage: sliding down uncovers the
  // buttons.
  engine::Ref<engine::Group> clipped = gui.emplace<engine::Group>();
  clipped->name = "shutterClip";
  clipped->x = kStorageX;
  clipped->y = kStorageY;
  // The rectangle is centred on the group's origin, which sits at the storage's centre, so it
  // spans -210 to 210 across and -118 to 118 down. The shutter at y 0 fills it exactly.
  clipped->clip = engine::RectF{-kStorageWidth / 2, -kStorageHeight / 2, kStorageWidth, kStorageHeight};
  bottomShutters_ = addOverlayImage(*clipped, "Panel_1_ButtonsStorageShutter_TopDownMovement",
                                    kStorageWidth, kStorageHeight, 0, 0);
}

// Shows the robot selected now. It runs once while the controls are built, directly after the
// storage image, and again when the forge is left, since the selection may have changed there.
void Overlay0Start::placeRobotFigure() {
  engine::Group& gui = *guiGroup_;
  // Right above the storage, or where the figure it replaces stood.
  int index = 1;
  if (robotFull_) {
    // The index has to be read before the removal; afterwards the old figure no longer has a place
    // in the group.
    index = gui.indexOf(*robotFull_);
    robotFull_->removeSelf();
  }
  const std::string frame = "FULL_robot" + std::to_string(dataControl().getSelectedRobot());
  engine::Ref<engine::DisplayObject> figure =
      addOverlayImage(gui, frame, kRobotWidth, kRobotHeight, kRobotX, kRobotY);
  // A new image is added on top of the group. Without this move, a figure replaced after the forge
  // would cover the buttons and the shutter.
  gui.insert(index, figure);
  robotFull_ = figure;
}

// Removes the old row and builds a new one, so stock counts are as fresh as the last call. It can
// be repeated at any stage and does nothing before the bottom panel exists.
void Overlay0Start::buildPowerUpRow() {
  if (!bottomGroup_) return;
  if (bottomPowerUpGroup_) bottomPowerUpGroup_->removeSelf();
  bottomPowerUpGroup_ = bottomGroup_->emplace<engine::Group>();
  bottomPowerUpGroup_->name = "bottomPowerUpGroup";
  bottomPowerUpGroup_->y = kPillRowY;

  const LevelSettings level = params_.levelSettings.value_or(LevelSettings{});
  const std::vector<PillPlace> row = pillRow(level);
  if (aimText_) {
    const bool alone = row.empty();
    const float scale = alone ? kAimAloneScale : 1.0f;
    aimText_->xScale = aimText_->yScale = scale;
    // The half line is scaled with the text because the anchor is its bottom edge. For a half line
    // of 12, the lone text gets y = -40 + 12 * 1.5 = -22, which keeps the centre of a single line
    // at -40.
    aimText_->y = (alone ? kAimAloneY : kAimY) + aimLineHalf_ * scale;
  }
  DataControl& store = dataControl();
  // Same order as the allowed array in pillRow, as place.kind indexes this one too.
  const std::array<int, 4> stock = {store.getPowerPill(), store.getShieldPill(),
                                    store.getScubaPill(), store.getKeyPill()};
  engine::Group& r = *bottomPowerUpGroup_;
  for (const PillPlace& place : row) {
    const PillKind& kind = kPillKinds[static_cast<std::size_t>(place.kind)];
    engine::Ref<engine::DisplayObject> icon =
        addOverlayImage(r, kind.frame, kPillWidth, kPillHeight, place.x, kPillY, "Game");
    // The kind is captured by value: `place` refers to an element of the local row, which is gone
    // by the time a tap arrives.
    std::function<void()> open = guarded([k = place.kind](Overlay0Start* s) { s->onPill(k); });
    icon->onTap = [open](const engine::TapEvent&) {
      open();
      return true;
    };
    engine::Ref<engine::DisplayObject> plus =
        addOverlayImage(r, "plus", kPlusSize, kPlusSize, place.x + kPlusDx, kPillY + kPlusDy);
    if (auto image = plus.as<engine::Image>()) image->fill = engine::Color{kPlusGrey, kPlusGrey, kPlusGrey, 1};
    auto count = r.emplace<engine::Text>(
        "x" + std::to_string(stock[static_cast<std::size_t>(place.kind)]),
        engine::TextStyle{globals().fonts.defaultFont, kStockSize, engine::TextAlign::Center,
                          kStockWidth});
    count->x = place.x + kStockDx;
    count->y = kPillY - kStockRise;
    count->name = std::string("stock_") + kind.kind;
  }
}

void Overlay0Start::show(engine::ScenePhase phase, const engine::SceneParams&) {
  // The closing starts in the Did phase; other phases are ignored, so the sequence is not started
  // twice by one showing.
  if (phase != engine::ScenePhase::Did) return;
  closeFrame(static_cast<float>(globals().G_displayBottom) - kBottomInRise);
}

// Slides the frame shut from wherever its parts stand, both for the first showing and after the
// forge. The caller chooses where the bottom panel comes to rest.
void Overlay0Start::closeFrame(float bottomY) {
  engine::Tweens& tweens = runtime().tweens();
  for (const engine::Ref<engine::Group>& g : {wings_.left, wings_.right, topGroup_, bottomGroup_}) {
    // Earlier slides are dropped first, or two tweens would write the same coordinate.
    tweens.cancelAll(g);
  }
  tweens.to(wings_.left, {.x = 0, .time = kFrameSlideMs});
  // All four slides take the same time, so one completion is enough; attaching it to more parts
  // would start the controls sequence several times.
  tweens.to(wings_.right, {.x = 0,
                           .time = kFrameSlideMs,
                           .onComplete = guarded([](Overlay0Start* s) { s->animateControlsIn(); })});
  tweens.to(topGroup_, {.y = topGroupInY(), .time = kFrameSlideMs});
  tweens.to(bottomGroup_, {.y = bottomY, .time = kFrameSlideMs});
}

// The steps are defined last to first, because each one is captured by the step before it and
// passed as its onComplete. They run as light up, light down, controls fade in, shutter down,
// buttons grow.
void Overlay0Start::animateControlsIn() {
  engine::Tweens* tweens = &runtime().tweens();
  auto grow = guarded([tweens](Overlay0Start* s) {
    for (const engine::Ref<engine::DisplayObject>& b : {s->playButton_, s->forgeButton_}) {
      tweens->to(b, {.xScale = 1, .yScale = 1, .time = kStartGrowMs});
    }
  });
  auto uncover = guarded([tweens, grow](Overlay0Start* s) {
    // Taps on Play and Forge count from here, before the shutter and the grow step have finished.
    // Only Closing is replaced, so a Leaving stage is never turned back to Ready.
    if (s->stage_ == Stage::Closing) s->stage_ = Stage::Ready;
    AudioController& audio = audioController();
    audio.play(audio.sounds.a05_Panel1_ShutterAndButtonOut);
    if (s->playButton_) s->playButton_->alpha = 1;
    tweens->to(s->bottomShutters_, {.y = kShutterDrop, .time = kStartShutterMs, .onComplete = grow});
  });
  auto fadeIn = guarded([tweens, uncover](Overlay0Start* s) {
    tweens->to(s->guiGroup_, {.alpha = 1, .time = kStartControlsFadeMs, .onComplete = uncover});
  });
  auto lightDown = guarded([tweens, fadeIn](Overlay0Start* s) {
    tweens->to(s->middleLine_, {.alpha = 0, .time = kStartLightMs, .onComplete = fadeIn});
  });
  tweens->to(middleLine_, {.alpha = 1, .time = kStartLightMs, .onComplete = lightDown});
}

void Overlay0Start::onPlay() {
  if (stage_ != Stage::Ready) return;
  // Set before any tween starts, so a second tap during the fade or the opening is turned away and
  // the hand-over cannot be started twice.
  stage_ = Stage::Leaving;
  AudioController& audio = audioController();
  audio.play(audio.sounds.a06_Panel1_ButtonPress);
  engine::Tweens* tweens = &runtime().tweens();
  auto handOver = guarded([](Overlay0Start* s) {
    // Scene changes are queued: the overlay outlives the callback.
    if (s->params_.callback) s->params_.callback();
    s->composer().hideOverlay("fade", kStartHideFadeMs);
    // The run takes touches during the fade.
    if (s->blocker_) s->blocker_->removeSelf();
    audioController().Background1Play(true);
  });
  auto open = guarded([tweens, handOver](Overlay0Start* s) {
    AudioController& a = audioController();
    a.play(a.sounds.a04_Panel1_OpeningAndSeparate);
    const Globals& g = globals();
    tweens->to(s->wings_.left, {.x = -kWingHalfOpenX, .time = kFrameSlideMs});
    // The hand-over hangs on this wing alone. The other three parts move for the same time, so the
    // frame is fully open when the run gets control.
    tweens->to(s->wings_.right, {.x = kWingHalfOpenX, .time = kFrameSlideMs, .onComplete = handOver});
    tweens->to(s->bottomGroup_,
               {.y = static_cast<float>(g.G_displayBottom) + kBottomOutDrop, .time = kFrameSlideMs});
    tweens->to(s->topGroup_, {.y = topGroupOutY(), .time = kFrameSlideMs});
  });
  // A fade-in still under way would work against the fade-out below.
  tweens->cancelAll(guiGroup_);
  tweens->to(guiGroup_, {.alpha = 0, .time = kStartControlsFadeMs, .onComplete = open});
}

void Overlay0Start::onForge() {
  if (stage_ != Stage::Ready || forgeOpen_) return;
  // Set before the pages are ready, so further taps during the wait do not register a second frame
  // listener. The stage stays Ready meanwhile, which means Play can still be taken.
  forgeOpen_ = true;
  // The forge opens at the first frame its pages are decoded (off the
  // frame, a few frames after the tap) rather than in one long frame.
  if (WidgetForge::preparePages(runtime())) {
    openForge();
    return;
  }
  forgeWait_ = runtime().addFrameListener(
      engine::whileAlive(viewRef(), this, [](Overlay0Start* s, const engine::FrameEvent&) {
        if (!WidgetForge::preparePages(s->runtime())) return;
        // Removed before the forge opens; otherwise the next frame would find the pages ready and
        // open it again.
        s->runtime().removeFrameListener(s->forgeWait_);
        s->forgeWait_ = 0;
        s->openForge();
      }),
      owner());
}

void Overlay0Start::openForge() {
  // Play taken meanwhile: the overlay is on its way out.
  if (stage_ != Stage::Ready) {
    forgeOpen_ = false;
    return;
  }
  widget_forge().CreateForge(view(), guarded([](Overlay0Start* s) { s->callbackForge(); }));
}

// The follow-up goes through onForge, so its own checks still apply: before the controls are in,
// or with a forge already open, it does nothing.
void Overlay0Start::showPushNotification(bool askPush) {
  if (stage_ == Stage::Leaving) return;
  widget_pushNotification().CreatePushNotification(
      view(), {}, guarded([](Overlay0Start* s) { s->onForge(); }), askPush);
}

// Puts the view back to a half-open frame with hidden controls, then replays the closing. The flag
// is cleared even when the overlay is leaving, but nothing else is touched in that case.
void Overlay0Start::callbackForge() {
  forgeOpen_ = false;
  if (stage_ == Stage::Leaving) return;
  placeRobotFigure();
  AudioController& audio = audioController();
  audio.play(audio.sounds.a03_Panel1_ClosingAndMerge);
  audio.Background1Play(false);

  // The frame half open at once, the controls hidden and small again.
  engine::Tweens& tweens = runtime().tweens();
  const Globals& g = globals();
  // A tap on Forge counts while the shutter is still sliding, so tweens may remain on these
  // objects and would overwrite the values set below. closeFrame cancels those of the frame parts
  // itself.
  for (const engine::Ref<engine::DisplayObject>& o :
       {middleLine_, engine::Ref<engine::DisplayObject>(guiGroup_), playButton_, forgeButton_,
        bottomShutters_}) {
    tweens.cancelAll(o);
  }
  // Blocks Play and Forge until animateControlsIn has run again; the pill icons go on working.
  stage_ = Stage::Closing;
  wings_.left->x = -kWingHalfOpenX;
  wings_.right->x = kWingHalfOpenX;
  topGroup_->y = static_cast<float>(g.G_displayTop) - kHalfOpenDistance;
  // From here the bottom panel travels 200 + 50 = 250 units up, against 300 + 30 = 330 at the
  // first closing.
  bottomGroup_->y = static_cast<float>(g.G_displayBottom) + kHalfOpenDistance;
  middleLine_->alpha = 0;
  guiGroup_->alpha = 0;
  playButton_->xScale = playButton_->yScale = kSmallScale;
  forgeButton_->xScale = forgeButton_->yScale = kSmallScale;
  bottomShutters_->y = 0;
  closeFrame(static_cast<float>(g.G_displayBottom) - kBottomInRiseAfterForge);
}

// Works in Closing as well as Ready, since the shop does not depend on the controls. `kind` must
// be a valid index into kPillKinds; the values come from pillRow.
void Overlay0Start::onPill(int kind) {
  if (stage_ == Stage::Leaving) return;
  widget_buyboosts().CreateSettings(view(), guarded([](Overlay0Start* s) { s->buildPowerUpRow(); }),
                                    kPillKinds[static_cast<std::size_t>(kind)].kind, this);
}

std::unique_ptr<engine::Scene> makeOverlay0Start() { return std::make_unique<Overlay0Start>(); }

}  // namespace game
