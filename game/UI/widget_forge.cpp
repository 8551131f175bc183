/*
 * Builds the robot forge as a tree of display objects under one group and animates it from a
 * single frame listener. CreateForge resets the module state, loads the pages and calls build,
 * whose tap handlers lead to step, grantCentre, selectCentre or leave. SelectedRotot is the shared
 * pivot: step only changes that number, and the frame step then slides figures and boxes toward
 * the offsets it implies. Grants and selections raise an input blocker while tweens and timers
 * keyed to the group run. DestroyForge drops every reference and expires the opening's token,
 * after which handlers still held elsewhere do nothing.
 */
#include "UI/widget_forge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "configuration.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/waterControl.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/scene3_restart.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"
#include "scripts/readcsv.h"
#include "scripts/robotsdata.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kForge = "Forge";
constexpr const char* kOpaque = "RGB888";
constexpr const char* kAlpha = "RGBA8888";
constexpr const char* kLockPrefix = " unlocked at level: ";

// The hall (units from the forge's origin, its centre).
constexpr float kHallWidth = 768, kHallHeight = 1382;
// The hall's floor at its bottom edge.
constexpr engine::Color kFloorColour{0.08f, 0.094f, 0.11f, 1};
constexpr float kFireWidth = 225, kFireHeight = 97, kFireY = -275;
constexpr float kCanopyWidth = 220, kCanopyHeight = 118, kCanopyY = -305;
constexpr float kWheelSize = 118, kWheelY = 160;
constexpr std::array<float, 4> kWheelX = {-300, -100, 100, 300};
constexpr float kLowerRunWidth = 220, kLowerRunHeight = 23, kLowerRunY = 220;
constexpr float kUpperRunSize = 226, kUpperRunY = 40;
constexpr float kRaysWidth = 730, kRaysHeight = 762, kRaysY = -150;
constexpr float kLockX = -100, kLockY = -370, kLockSize = 28, kLockWidth = 300;
constexpr engine::Color kLockColour{0.82f, 0.84f, 0.86f, 1};
constexpr float kArmWidth = 480, kArmHeight = 263;
// The token slot stands right of the belt's front end; the tokens drop into
// its mouth (100 units below its top in the art).
constexpr float kSlotWidth = 250, kSlotHeight = 505, kSlotX = 262, kSlotY = 330;
// Works out as 330 - 252.5 + 100 = 177.5, so the tokens follow the slot when it is moved or
// resized.
constexpr float kTokenY = kSlotY - kSlotHeight / 2 + 100;
constexpr std::array<std::array<float, 2>, 3> kTokenSizes = {{{119, 164}, {40, 149}, {25, 120}}};
// The monitor, lower left, its screen above the pole's head.
constexpr float kMonitorWidth = 340, kMonitorHeight = 440, kMonitorX = -214, kMonitorY = 330;
constexpr float kMonitorTextY = kMonitorY - 80, kMonitorTextSize = 30, kMonitorTextWidth = 300;
// The pole stands at the bottom centre; its head holds the two buttons.
constexpr float kPoleWidth = 359, kPoleHeight = 502, kPoleY = 500;
constexpr float kButtonWidth = 142.5f, kButtonHeight = 135, kButtonDx = 80;
constexpr float kButtonY = kPoleY - kPoleHeight / 2 + 105;
constexpr float kSignWidth = 315.5f, kSignHeight = 132, kSignX = -206, kSignY = -590;
// The chosen robot's flash.
constexpr engine::Color kChosenTint{1, 1, 0.569f, 1};
constexpr float kChosenScale = 1.06f;
// Half of the flash: 150 ms growing and 150 ms shrinking fill the 300 ms of kSelectMs, after which
// the forge closes. Change the two together.
constexpr double kChosenHalfMs = 150;

// The back-room belts: boxes, start and per-box step, speed factor per unit
// of the belt's own speed constant.
constexpr float kRisingStartX = -384, kRisingStartY = -380, kRisingDx = 60, kRisingDy = -42;
// The way back, 460.8 by 322.56, has the same slope as the step of 60 by 42 (0.7), so a box sent
// back lands on the same slanted line.
constexpr float kRisingTurnX = 100, kRisingBackX = 460.8f, kRisingBackY = 322.56f;
constexpr float kHorizStartX = -384, kHorizY = -466, kHorizDx = 100;
// The way back is twice the turn, so a box leaving at 422.4 enters again at -422.4.
constexpr float kHorizTurnX = 422.4f, kHorizBack = 844.8f;
constexpr float kSideStartX = 170, kSideStartY = -220, kSideDx = 75, kSideDy = 22;
// Four boxes at a step of 75 by 22 make a ring of exactly 300 by 88, and 170 + 300 = 470 is the
// outer turn; the spacing therefore stays even across the wrap.
constexpr float kSideTurnOut = 470, kSideBackX = 300, kSideBackY = 88;

// How many times a box that has passed `turn` by `past` units goes back by
// `back` so that it stands before the turn again: once a frame at the
// belt's speeds, more only after a stalled frame.
int wrapsPast(float past, float back) {
  // A box exactly on the turn has not passed it. The negated test also sends a NaN here, which
  // must not reach the cast to int.
  if (!(past > 0)) return 0;
  // With a way back of 300, 10 units past gives 1 and 310 units past gives 2.
  return static_cast<int>(std::ceil(past / back));
}

// Brings an offset onto the ring of 2500 units by at most one turn each way, which is enough
// because callers pass values from -2000 to 2100. Exactly 1000 or -1000 stays put. With robot 1 at
// the centre, robot 5 is at 2000 and folds to -500, directly left.
float fold(float offset) {
  const float ring = WidgetForge::kRobotCount * WidgetForge::kPlaceSpacing;
  if (offset > WidgetForge::kRingFold) offset -= ring;
  // This test must see the result of the one above. A box at 1100 first becomes -1400 and is then
  // brought back to 1100, beside its figure at 1000; with an else it would stay at -1400, on the
  // other side.
  if (offset < -WidgetForge::kRingFold) offset += ring;
  return offset;
}

// A frame of the family, placed; a grey plate of that size when no page
// holds it, so the hall keeps its layout.
engine::Ref<engine::DisplayObject> addImage(engine::Group& group, const char* family,
                                            const char* format, const std::string& frame, float w,
                                            float h, float x, float y) {
  return placeImageOrPlate(group, family, format, frame, w, h, x, y);
}

engine::Ref<engine::DisplayObject> addForgeImage(engine::Group& group, const std::string& frame, float w,
                                                 float h, float x, float y) {
  return addImage(group, kForge, kAlpha, frame, w, h, x, y);
}

// A tap handler that does `fn` and reports the tap handled.
std::function<bool(const engine::TapEvent&)> onTapDo(std::function<void()> fn) {
  // The tap counts as handled even when `fn` is empty or decides to do nothing, so it does not
  // pass on to what lies beneath.
  return [fn = std::move(fn)](const engine::TapEvent&) {
    if (fn) fn();
    return true;
  };
}

// Moves only x, which leaves y free for the grant's tween. A neighbour's place is exactly 500 away
// and slides; a robot that changes ends of the ring has 2000 to go and jumps, so it does not cross
// the screen.
void moveToward(engine::DisplayObject& o, float target, double dt, int* direction) {
  const float d = target - o.x;
  if (std::fabs(d) > WidgetForge::kJumpDistance) {
    o.x = target;
  } else if (std::fabs(d) < WidgetForge::kSnapDistance) {
    o.x = target;
  } else {
    // Never further than the distance left, whatever the frame time.
    const float stepLength =
        std::min(std::fabs(d), static_cast<float>(configuration().forgeMoveCharSpeed * dt));
    o.x += d > 0 ? stepLength : -stepLength;
    // Written only while sliding: a jump or a snap leaves the caller's value alone, so the belt
    // counts as at rest once every figure has arrived.
    if (direction) *direction = d > 0 ? 1 : -1;
  }
}

}  // namespace

float WidgetForge::figureOffset(int robot, int centre) {
  return fold(kPlaceSpacing * static_cast<float>(robot - centre));
}

// The shift is added before folding, so the box is folded by its own position and not by its
// figure's: robot 4 with robot 2 at the centre gives 1100.
float WidgetForge::boxOffset(int robot, int centre) {
  return fold(kPlaceSpacing * static_cast<float>(robot - centre) + kBoxShift);
}

bool WidgetForge::isOwned(int robot) {
  if (robot == 1) return true;
  const std::optional<engine::Json> v = localStorage().read(robotOwnedKey(robot));
  // A missing entry or one that is not a boolean counts as not owned.
  return v && v->is_boolean() && v->get<bool>();
}

// Searches upward from level id 0 and stops at the first match, so the lowest door wins; id 7 is
// door 8. A robot that no level grants costs a read of all kLevelCount levels.
std::optional<int> WidgetForge::unlockDoor(int robot) {
  if (robot < 1 || robot > kRobotCount) return std::nullopt;
  if (robot == 1) return 1;
  for (int id = 0; id < kLevelCount; ++id) {
    // A level that cannot be read grants nothing here; the game scene
    // reports it when it is entered.
    const LevelLoad level = loadLevelSettings(id);
    if (level.ok() && level.settings->unlockRobot == robot) return id + 1;
  }
  return std::nullopt;
}

std::string WidgetForge::lockText(int robot) {
  const std::optional<int> door = unlockDoor(robot);
  if (!door) return {};
  return std::string(kLockPrefix) + std::to_string(*door);
}

// Meant to be polled: the first call starts the loads and queues the textures for upload, later
// calls skip families already loaded and only ask how far things are.
bool WidgetForge::preparePages(engine::Runtime& runtime) {
  SpriteSheetController& sheets = spriteSheetController();
  // Loading a family held already keeps its pages as they are.
  for (const char* family : {kForge, "SlotMachine"}) {
    if (sheets.isLoaded(family, kAlpha)) continue;
    sheets.loadBothSpriteSheetsInBackground(family);
    runtime.uploadAhead(sheets.pageTextures(family));
  }
  // Decoding and uploading finish separately, so both families must be decoded and the upload
  // queue done before this turns true.
  return sheets.isDecoded(kForge) && sheets.isDecoded("SlotMachine") && runtime.uploadedAhead();
}

// The checks come before any state is touched, so a refused call leaves an open forge and its
// `onExit` as they were.
void WidgetForge::CreateForge(engine::Group& parent, std::function<void()> onExit) {
  if (isOpen()) {
    engine::log::print("<WARNING> widget_forge: the forge is open already");
    return;
  }
  engine::Runtime* runtime = engine::runtimeOf(parent);
  if (!runtime) {
    engine::log::print("<WARNING> widget_forge: the parent is on no stage; nothing opens");
    return;
  }
  // A forge that went with its parent left its state behind.
  if (!closed) DestroyForge();
  // The paused run's water goes until the game scene builds it again.
  waterControl().resetWater();
  closed = false;
  // Zero marks that no frame has been seen, which makes the first frame step use a dt of 0 instead
  // of the whole frame clock.
  lastTime = 0;
  totalTime = 0;
  direction_ = 0;
  conveyorAudioHandle = {};
  onExit_ = std::move(onExit);
  opening_.reset();  // a new opening: work of an earlier one finds its token gone

  const Globals& g = globals();
  engine::Ref<engine::Group> forge = parent.emplace<engine::Group>();
  forge->name = "widget_forge";
  // The group's origin is the screen's centre, so x 0 is the middle everywhere below and the side
  // edges are at plus and minus half the width.
  forge->x = static_cast<float>(g.G_screenWidth / 2);
  forge->y = static_cast<float>(g.G_displayTop + g.G_screenHeight / 2);
  group = forge;

  // Has to come before build, which takes its frames from these pages; DestroyForge unloads the
  // family again.
  spriteSheetController().loadBothSpriteSheets(kForge);
  // SelectedRotot - 1 indexes robots_ and names_, so a stored number outside 1 to 5 is clamped
  // before anything uses it.
  SelectedRotot = std::clamp(dataControl().getSelectedRobot(), 1, kRobotCount);
  build(*forge);

  WidgetForge* self = this;
  // The group owns the listener, so the frame step ends with the group even when the parent is
  // removed without DestroyForge.
  runtime->addFrameListener([self](const engine::FrameEvent& e) { self->frameStep(e.time); },
                            engine::Owner(group));
}

// Adds the pieces from back to front: hall, fire, belts, back room and light rays, then robots
// with their boxes, then arm, slot, monitor, pole and buttons, with the input blocker last.
// CreateForge must have set SelectedRotot first, as the robots are placed by it.
void WidgetForge::build(engine::Group& forge) {
  engine::Ref<engine::DisplayObject> hall =
      addImage(forge, kForge, kOpaque, "forge_Background", kHallWidth, kHallHeight, 0, 0);
  // The forge covers the screen: nothing beneath it reacts.
  hall->onTap = [](const engine::TapEvent&) { return true; };
  hall->onTouch = [](const engine::TouchEvent&) { return true; };
  // A screen taller than the hall (a 19.5:9 phone) shows more below it: the
  // hall's floor runs on to the screen's bottom edge, taking every touch
  // there as well.
  const Globals& g = globals();
  // What the visible band has beyond the hall: a band of 1664 units leaves 1664 - 1382 = 282 for
  // the floor strip. Zero or less adds none.
  const float below = static_cast<float>(g.G_displayBottom - g.G_displayTop) - kHallHeight;
  if (below > 0) {
    auto floor = forge.emplace<engine::Rect>(kHallWidth, below);
    floor->anchorY = 0;
    floor->y = kHallHeight / 2;
    floor->fill = kFloorColour;
    floor->name = "forgeFloor";
    floor->onTap = [](const engine::TapEvent&) { return true; };
    floor->onTouch = [](const engine::TouchEvent&) { return true; };
  }

  for (int i = 0; i < 3; ++i) {
    fire[i] = addForgeImage(forge, "forge_animatedFire_" + std::to_string(i + 1), kFireWidth,
                            kFireHeight, 0, kFireY);
    // The three pictures lie on the same spot; the frame step shows one at a time.
    fire[i]->isVisible = i == 0;
  }
  addForgeImage(forge, "furnaceCanopy", kCanopyWidth, kCanopyHeight, 0, kCanopyY);
  for (std::size_t k = 0; k < wheels.size(); ++k) {
    wheels[k] = addImage(forge, "Game", kAlpha, "Medium_cog_2", kWheelSize, kWheelSize, kWheelX[k], kWheelY);
  }
  for (int k = 0; k < kBeltSegments; ++k) {
    // The segments start at -604, -406 and so on up to 782; the next place, 980, is the loop's end
    // and coincides with its start.
    const float x = kBeltLoopStart + kBeltSegmentSpacing * static_cast<float>(k);
    lowerRun[k] = addForgeImage(forge, "conveyorBelt_bottom_segment", kLowerRunWidth, kLowerRunHeight, x,
                                kLowerRunY);
  }
  for (int k = 0; k < kBeltSegments; ++k) {
    const float x = kBeltLoopStart + kBeltSegmentSpacing * static_cast<float>(k);
    upperRun[k] = addForgeImage(forge, "conveyorBelt_top_segment", kUpperRunSize, kUpperRunSize, x, kUpperRunY);
  }
  buildBackRoom(forge);
  lightRays = addImage(forge, "SlotMachine", kAlpha, "SlotMachine_SuccessLightRays", kRaysWidth,
                       kRaysHeight, 0, kRaysY);
  lightRays->alpha = 0;

  const Texts* texts = nullptr;
  std::shared_ptr<Texts> shared;
  if (engine::Runtime* runtime = engine::runtimeOf(forge)) {
    // `shared` keeps the table alive while the bare pointer `texts` is in use. Without a runtime
    // or a table, the empty `none` is used for the catalogue.
    shared = runtime->scenes().shared().get<Texts>("texts");
    texts = shared.get();
  }
  const Texts none;
  const RobotCatalogue& catalogue = robotsdata(texts ? *texts : none);
  const std::string font = globals().fonts.defaultFont;
  for (int i = 1; i <= kRobotCount; ++i) {
    Robot& r = robots_[static_cast<std::size_t>(i - 1)];
    const RobotRecord* record = catalogue.robot(i);
    names_[static_cast<std::size_t>(i - 1)] = record->name;
    r.image = addImage(forge, "Main", kAlpha, record->imageS, kFigureWidth, kFigureHeight,
                       figureOffset(i, SelectedRotot), kRobotY);
    r.image->name = "forgeRobot" + std::to_string(i);
    // The handler compares with SelectedRotot at the time of the tap, not at the time of building,
    // so one handler per robot serves every belt position.
    r.image->onTap = onTapDo(whileOpen([i](WidgetForge& f) {
      // Only the centre robot can be chosen; the others swallow the tap.
      if (i == f.SelectedRotot && !f.blocking()) f.selectCentre();
    }));
    // Picture and label share a group, so they slide, lift and fade as one.
    r.boximage = forge.emplace<engine::Group>();
    r.boximage->name = "forgeBox" + std::to_string(i);
    r.boximage->x = boxOffset(i, SelectedRotot);
    r.boximage->y = kRobotY;
    r.boxPicture = addForgeImage(*r.boximage, record->boximageS, kBoxWidth, kBoxHeight, 0, 0);
    r.boxPicture->onTap = onTapDo(whileOpen([i](WidgetForge& f) {
      if (i == f.SelectedRotot && !f.blocking()) f.grantCentre();
    }));
    // lockText may read many level files, so it is called only for robots that are still locked.
    r.lockLabel = r.boximage->emplace<engine::Text>(
        isOwned(i) ? std::string() : lockText(i),
        engine::TextStyle{font, kLockSize, engine::TextAlign::Center, kLockWidth});
    r.lockLabel->x = kLockX;
    r.lockLabel->y = kLockY;
    r.lockLabel->fill = kLockColour;
    r.lockLabel->name = "forgeLock" + std::to_string(i);
    if (isOwned(i)) {
      // An owned robot's box is made invisible but kept: step reads the centre box's x to tell
      // whether the belt is at rest, whoever stands there.
      r.boximage->alpha = 0;
      r.lockLabel->isVisible = false;
    }
  }

  arm = addImage(forge, "Main", kAlpha, "Panel_1_Arm", kArmWidth, kArmHeight, 0, kArmHiddenY);
  arm->rotation = 90;
  tokenSlot = addForgeImage(forge, "coinSlotBox", kSlotWidth, kSlotHeight, kSlotX, kSlotY);
  tokenSlot->onTap = onTapDo(whileOpen([](WidgetForge& f) {
    if (!f.blocking() && !isOwned(f.SelectedRotot)) f.grantCentre();
  }));
  // Added from the third frame to the first, so frame 1 lies on top; frameStep raises them in the
  // same order.
  for (int k = 2; k >= 0; --k) {
    const auto& size = kTokenSizes[static_cast<std::size_t>(k)];
    tokens[k] = addForgeImage(forge, "rorot_token_animation_" + std::to_string(k + 1), size[0], size[1],
                              kSlotX, kTokenY);
    tokens[k]->alpha = 0;
  }
  monitor = addForgeImage(forge, "monitor", kMonitorWidth, kMonitorHeight, kMonitorX, kMonitorY);
  monitorText = forge.emplace<engine::Text>(
      names_[static_cast<std::size_t>(SelectedRotot - 1)],
      engine::TextStyle{font, kMonitorTextSize, engine::TextAlign::Center, kMonitorTextWidth});
  monitorText->x = kMonitorX;
  monitorText->y = kMonitorTextY;
  monitorText->name = "forgeMonitorText";
  buttonPole = addForgeImage(forge, "conveyorBelt_ButtonPole", kPoleWidth, kPoleHeight, 0, kPoleY);
  leftButton = addForgeImage(forge, "conveyorBelt_Button_Left", kButtonWidth, kButtonHeight, -kButtonDx,
                             kButtonY);
  leftButton->onTap = onTapDo(whileOpen([](WidgetForge& f) { f.step(-1); }));
  rightButton = addForgeImage(forge, "conveyorBelt_Button_Right", kButtonWidth, kButtonHeight, kButtonDx,
                              kButtonY);
  rightButton->onTap = onTapDo(whileOpen([](WidgetForge& f) { f.step(1); }));
  exitSign = addForgeImage(forge, "sign_button_toTheTower", kSignWidth, kSignHeight, kSignX, kSignY);
  exitSign->onTap = onTapDo(whileOpen([](WidgetForge& f) {
    if (!f.blocking()) f.leave();
  }));

  inputBlocker = forge.emplace<engine::Rect>(kHallWidth, kHallHeight);
  inputBlocker->fill = engine::Color{0, 0, 0, 1};
  // Fully transparent, so it never shows; isHitTestable, switched by setBlocking, decides whether
  // it takes taps.
  inputBlocker->alpha = 0;
  inputBlocker->name = "forgeInputBlocker";
  inputBlocker->onTap = [](const engine::TapEvent&) { return true; };
  setBlocking(false);

  G_makeButtonTouchable2(leftButton, forge);
  G_makeButtonTouchable2(rightButton, forge);
  // Run once here so that labels near an edge are already faded before the first frame step.
  fadeLockLabels();
}

void WidgetForge::fadeLockLabels() {
  const float edge = static_cast<float>(globals().G_screenWidth / 2);
  for (const Robot& r : robots_) {
    engine::Text* label = r.lockLabel.get();
    const engine::Group* box = r.boximage.get();
    if (!label || !box) continue;
    const float halfText = label->measuredWidth() / 2;
    // The units left between the text's outer end and the screen edge. With an edge of 384 and a
    // text 300 wide, a label at 0 has 234 left and shows whole, one at 204 has 30 left and shows
    // at half, and one at 500 is below zero and hidden.
    const float room = edge - (std::fabs(box->x + label->x) + halfText);
    label->alpha = std::clamp(room / kLockFadeWidth, 0.0f, 1.0f);
  }
}

void WidgetForge::buildBackRoom(engine::Group& forge) {
  for (std::size_t k = 0; k < risingBoxes.size(); ++k) {
    const auto kf = static_cast<float>(k);
    risingBoxes[k] = addForgeImage(forge, "Box_BackRoom_AscendBelt", 26, 38, kRisingStartX + kRisingDx * kf,
                                   kRisingStartY + kRisingDy * kf);
  }
  for (std::size_t k = 0; k < horizontalBoxes.size(); ++k) {
    horizontalBoxes[k] = addForgeImage(forge, "Box_BackRoom_HorizBelt", 37, 42,
                                       kHorizStartX + kHorizDx * static_cast<float>(k), kHorizY);
  }
  for (std::size_t k = 0; k < leftBoxes.size(); ++k) {
    const auto kf = static_cast<float>(k);
    leftBoxes[k] = addForgeImage(forge, "box_backBelts", 95, 113, -kSideStartX - kSideDx * kf,
                                 kSideStartY + kSideDy * kf);
    rightBoxes[k] = addForgeImage(forge, "box_backBelts", 95, 113, kSideStartX + kSideDx * kf,
                                  kSideStartY + kSideDy * kf);
  }
  // A step of zero time moves nothing but gives the side boxes their first scale and alpha.
  moveBackRoom(0);
}

// The token ties the handler to the opening it was made in. A handler left from an earlier opening
// finds its token expired even if a new forge is open by then, and isOpen covers a group that went
// with its parent.
std::function<void()> WidgetForge::whileOpen(std::function<void(WidgetForge&)> fn) {
  const engine::LifetimeToken token = opening_.token();
  WidgetForge* self = this;
  return [token, self, fn = std::move(fn)] {
    // Only the module (which lives as long as the program) holds the token.
    if (token.expired() || !self->isOpen()) return;
    fn(*self);
  };
}

bool WidgetForge::blocking() const {
  const engine::Rect* b = inputBlocker.get();
  // Without a blocker, as after DestroyForge, nothing counts as blocked.
  return b && b->isHitTestable;
}

void WidgetForge::setBlocking(bool on) {
  if (auto* b = inputBlocker.get()) b->isHitTestable = on;
}

// The order matters: slideRobot sets direction_, which the wheels, belt runs, monitor and sound
// then follow, and the labels fade by the box positions just reached. Raising the foreground comes
// last.
void WidgetForge::frameStep(double frameClockMs) {
  if (!isOpen()) return;
  const double dt = lastTime == 0 ? 0 : (frameClockMs - lastTime) / 1000.0;
  lastTime = frameClockMs;
  totalTime += dt;

  moveBackRoom(dt);

  const double phase = std::fmod(totalTime, 1.0);
  // One cycle lasts a second, about a third for each picture: a phase of 0.5 shows the second.
  const int shown = phase < 0.33 ? 0 : phase < 0.66 ? 1 : 2;
  for (int i = 0; i < 3; ++i) {
    if (auto* f = fire[i].get()) f->isVisible = i == shown;
  }

  // Cleared each frame, so it stays 0 unless a figure really slides in the loop below.
  direction_ = 0;
  for (int i = 1; i <= kRobotCount; ++i) slideRobot(i, dt);
  fadeLockLabels();

  const Configuration& c = configuration();
  if (direction_ != 0) {
    if (auto* t = monitorText.get()) t->isVisible = false;
    if (auto* w = wheels[0].get()) {
      w->rotation += static_cast<float>(direction_ * c.forgeConveyoWheelRotationSpeed * dt);
      for (std::size_t k = 1; k < wheels.size(); ++k) {
        // The other wheels copy the first one's angle instead of adding their own, so they cannot
        // drift apart.
        if (auto* other = wheels[k].get()) other->rotation = w->rotation;
      }
    }
    const auto shift = static_cast<float>(direction_ * c.forgeMoveCharSpeed * dt);
    // Each run is a loop from -604 to 980: a segment passing one end comes
    // back at the other, however far a long frame took it.
    auto wrap = [](engine::DisplayObject& s) {
      if (s.x > kBeltLoopStart + kBeltLoopLength) {
        // Example: a segment at 990 is 10 past the end of 980 and returns to -594. One at -610 is
        // 6 before the start and goes to 974.
        s.x -= kBeltLoopLength * static_cast<float>(wrapsPast(s.x - kBeltLoopStart - kBeltLoopLength, kBeltLoopLength));
      } else if (s.x < kBeltLoopStart) {
        s.x += kBeltLoopLength * static_cast<float>(wrapsPast(kBeltLoopStart - s.x, kBeltLoopLength));
      }
    };
    for (auto& s : upperRun) {
      // The comma keeps both the move and the wrap under the null check.
      if (auto* o = s.get()) o->x += shift, wrap(*o);
    }
    for (auto& s : lowerRun) {
      // The lower run goes against the upper one, like the returning side of a belt.
      if (auto* o = s.get()) o->x -= shift, wrap(*o);
    }
  } else {
    if (auto* t = monitorText.get()) {
      const std::string& name = names_[static_cast<std::size_t>(SelectedRotot - 1)];
      // This branch runs on every resting frame, so the text is set only when the name has
      // changed.
      if (t->text() != name) t->setText(name);
      t->isVisible = true;
    }
    if (conveyorAudioHandle) audioController().stopHeld(conveyorAudioHandle);
  }

  // slideRobot raises robots and boxes on each frame, so whatever belongs before them must be
  // raised again afterwards. The list runs from back to front and ends with the blocker, which has
  // to lie over the buttons and the slot to catch their taps.
  for (const engine::Ref<engine::DisplayObject>& o :
       {arm, monitor, engine::Ref<engine::DisplayObject>(monitorText), tokenSlot, tokens[2], tokens[1],
        tokens[0], buttonPole, leftButton, rightButton, engine::Ref<engine::DisplayObject>(inputBlocker)}) {
    if (auto* p = o.get()) p->toFront();
  }
}

void WidgetForge::slideRobot(int i, double dt) {
  Robot& r = robots_[static_cast<std::size_t>(i - 1)];
  const float figure = figureOffset(i, SelectedRotot);
  if (auto* f = r.image.get()) {
    // The place it is heading for decides, not where it is now, so a robot coming to the centre
    // lies in front during its whole slide.
    if (figure >= 0) f->toFront();
    moveToward(*f, figure, dt, &direction_);
  }
  const float box = boxOffset(i, SelectedRotot);
  if (auto* b = r.boximage.get()) {
    if (box >= 0) b->toFront();
    // No direction is noted for the box: the figures alone decide whether the belt is moving.
    moveToward(*b, box, dt, nullptr);
  }
}

void WidgetForge::moveBackRoom(double dt) {
  const Configuration& c = configuration();
  const auto dtf = static_cast<float>(dt);
  const auto background = static_cast<float>(c.forgeConveyorBackgroundSpeed);
  for (auto& ref : risingBoxes) {
    auto* o = ref.get();
    if (!o) continue;
    o->x += kRisingDx * background * dtf;
    o->y += kRisingDy * background * dtf;
    // The count is taken from x and applied to x and y alike, which keeps the box on its slanted
    // line after a long frame.
    const auto n = static_cast<float>(wrapsPast(o->x - kRisingTurnX, kRisingBackX));
    o->x -= kRisingBackX * n;
    o->y += kRisingBackY * n;
  }
  for (auto& ref : horizontalBoxes) {
    auto* o = ref.get();
    if (!o) continue;
    o->x += kHorizDx * background * dtf;
    o->x -= kHorizBack * static_cast<float>(wrapsPast(o->x - kHorizTurnX, kHorizBack));
  }
  const auto left = static_cast<float>(c.forgeConveyorLeftSpeed);
  const auto right = static_cast<float>(c.forgeConveyorRightSpeed);
  // The side belts: small and faint in the hall's middle, full size at its
  // edges.
  auto look = [](engine::DisplayObject& o, float fadeCentre) {
    // Full size from 400 units out: a box at 200 is drawn at half size.
    const float scale = std::min(1.0f, std::fabs(o.x) / 400.0f);
    o.xScale = o.yScale = scale;
    // Alpha reaches zero 100 units from the middle on the box's own side and is full 150 units
    // further out. A right hand box at 170 has 70 / 150, about 0.47.
    o.alpha = std::min(1.0f, std::fabs(o.x + fadeCentre) / 150.0f);
  };
  for (auto& ref : leftBoxes) {
    auto* o = ref.get();
    if (!o) continue;
    o->x += kSideDx * left * dtf;
    o->y -= kSideDy * left * dtf;
    // The left boxes travel inward, so their turn is the inner end at -170, and they go back out
    // by 300 to about -470.
    const auto n = static_cast<float>(wrapsPast(o->x + kSideStartX, kSideBackX));
    o->x -= kSideBackX * n;
    o->y += kSideBackY * n;
    look(*o, 100);
  }
  for (auto& ref : rightBoxes) {
    auto* o = ref.get();
    if (!o) continue;
    o->x += kSideDx * right * dtf;
    o->y += kSideDy * right * dtf;
    // Reaching the outer end already sends a box back.
    if (o->x >= kSideTurnOut) {
      // Adding 1 to the floor makes a box exactly at 470 go back once, to 170, where wrapsPast
      // would leave it. A box at 780 goes back twice, to 180.
      const float n = std::floor((o->x - kSideTurnOut) / kSideBackX) + 1;
      o->x -= kSideBackX * n;
      o->y -= kSideBackY * n;
    }
    look(*o, -100);
  }
}

void WidgetForge::step(int by) {
  if (blocking()) return;
  const Robot& centre = robots_[static_cast<std::size_t>(SelectedRotot - 1)];
  // Only a belt at rest takes a step: the centre box stands exactly at its
  // place then (the frame step snaps it there).
  if (!centre.boximage || centre.boximage->x != boxOffset(SelectedRotot, SelectedRotot)) return;
  AudioController& audio = audioController();
  // Stops the sound of the step before, so that the handle does not lose a loop that is still
  // playing.
  audio.stopHeld(conveyorAudioHandle);
  conveyorAudioHandle = audio.playHeld(audio.sounds.a25_Forge_MainConveyorBelt_Loop_2);
  // Adding kRobotCount keeps the remainder from going negative: from robot 1 a step of -1 gives 4
  // % 5 + 1 = 5, and from robot 5 a step of 1 gives 10 % 5 + 1 = 1.
  SelectedRotot = (SelectedRotot - 1 + by + kRobotCount) % kRobotCount + 1;
}

void WidgetForge::selectCentre() {
  const int chosen = SelectedRotot;
  // A locked robot is granted through its box first; it cannot be chosen.
  if (!isOwned(chosen)) return;
  // The choice is stored before the flash starts, since the restart that follows has to find it.
  dataControl().setSelectedRobot(chosen);
  setBlocking(true);
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  const engine::Ref<engine::DisplayObject> figure = robots_[static_cast<std::size_t>(chosen - 1)].image;
  // Only an image takes the tint; a figure of another kind still does the scaling below.
  if (auto image = figure.as<engine::Image>()) image->fill = kChosenTint;
  engine::Tweens* tweens = &runtime->tweens();
  tweens->to(figure, {.xScale = kChosenScale, .yScale = kChosenScale, .time = kChosenHalfMs});
  // Delayed by the length of the first tween, so growing and shrinking do not overlap on the same
  // properties.
  tweens->to(figure, {.xScale = 1, .yScale = 1, .time = kChosenHalfMs, .delay = kChosenHalfMs});
  runtime->timers().performWithDelay(
      kSelectMs,
      [figure](const engine::TimerEvent&) {
        if (auto image = figure.as<engine::Image>()) image->fill = engine::Color{1, 1, 1, 1};
        WidgetForge& f = widget_forge();
        // Fetched before DestroyForge clears the group, because the scene change below still needs
        // it.
        engine::Runtime* rt = f.group ? engine::runtimeOf(*f.group) : nullptr;
        f.DestroyForge();
        // The restart hop enters the same level anew with the chosen robot.
        if (rt) rt->scenes().gotoScene(kScene3RestartName, {.params = RestartSceneParams{dataControl().levelId}});
      },
      1, engine::Owner(group));
}

void WidgetForge::grantCentre() {
  const int n = SelectedRotot;
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  setBlocking(true);
  // The grant is made before the animation, which only shows it, so a forge that goes away midway
  // does not take the robot back.
  dataControl().grantRobot(n);

  AudioController& audio = audioController();
  audio.play(audio.sounds.a22_Forge_TokenIntoTheSlot);
  engine::Tweens& tw = runtime->tweens();
  constexpr double kBlink = 50;
  // The three tokens take turns on the same spot, each fading in as the one before is gone: the
  // first is out at 250 ms, the second at 500 and the third at 700, when the arm starts down.
  tw.to(tokens[0], {.alpha = 1, .time = kBlink});
  tw.to(tokens[0], {.alpha = 0, .time = kBlink, .delay = 200});
  tw.to(tokens[1], {.alpha = 1, .time = kBlink, .delay = 250});
  tw.to(tokens[1], {.alpha = 0, .time = kBlink, .delay = 450});
  tw.to(tokens[2], {.alpha = 1, .time = kBlink, .delay = 500});
  tw.to(tokens[2], {.alpha = 0, .time = kBlink, .delay = 650});
  tw.to(arm, {.y = kArmDownY, .time = 700, .delay = 700});
  tw.to(lightRays, {.rotation = kRaysTurnTo, .time = 3000, .delay = 1400});
  // The arm is down at 1400 ms; this short dip of 20 units at 1610 is the grip, and it ends before
  // the lift at 2000.
  tw.to(arm, {.y = kArmGripY, .time = 100, .delay = 1610});
  tw.to(lightRays, {.alpha = 1, .time = 300, .delay = 1900});
  tw.to(arm, {.y = kArmHiddenY, .time = 1000, .delay = 2000});
  // Same start, length and target as the arm's lift, so both are out of view at 3000 ms. The belt
  // code moves only x and does not disturb this.
  tw.to(robots_[static_cast<std::size_t>(n - 1)].boximage, {.y = kArmHiddenY, .time = 1000, .delay = 2000});
  tw.to(lightRays, {.alpha = 0, .time = 300, .delay = 3900});
  // Keyed to the forge's group: they end with the forge.
  const engine::Owner owner(group);
  runtime->timers().performWithDelay(
      1400,
      [](const engine::TimerEvent&) {
        AudioController& a = audioController();
        a.play(a.sounds.a28_Fanfare);
      },
      1, owner);
  // Input returns at 3000 ms, when the box has gone up; the light rays go on fading until 4200 ms
  // and hold nobody up.
  runtime->timers().performWithDelay(
      kGrantUnblockMs, [](const engine::TimerEvent&) { widget_forge().setBlocking(false); }, 1, owner);
}

void WidgetForge::leave() {
  // Moved out first because DestroyForge clears onExit_. The callback runs last, when the forge is
  // fully closed, so it may open a new one.
  std::function<void()> onExit = std::move(onExit_);
  DestroyForge();
  if (onExit) onExit();
}

void WidgetForge::DestroyForge() {
  if (closed) return;
  // Set before the teardown, so a call made from within it returns at once.
  closed = true;
  audioController().stopHeld(conveyorAudioHandle);
  // The group may already have gone with its parent; the rest of the state is cleared either way.
  if (auto* g = group.get()) g->removeSelf();
  group = {};
  robots_ = {};
  fire = {};
  wheels = {};
  upperRun = {};
  lowerRun = {};
  risingBoxes = {};
  horizontalBoxes = {};
  leftBoxes = {};
  rightBoxes = {};
  lightRays = arm = tokenSlot = monitor = buttonPole = {};
  tokens = {};
  monitorText = {};
  leftButton = rightButton = exitSign = {};
  inputBlocker = {};
  onExit_ = {};
  direction_ = 0;
  // Expires the tokens held by this opening's tap handlers.
  opening_.reset();
  // Comes after the objects that use the pages have been dropped. "SlotMachine", which
  // preparePages may have loaded, is not unloaded here.
  spriteSheetController().unloadBothSpriteSheets(kForge);
}

void WidgetForge::GetForge(engine::Group& target) {
  if (group) target.insert(engine::Ref<engine::DisplayObject>(group));
}

WidgetForge& widget_forge() {
  // Built on first use and kept until the program ends, which is why handlers may hold a bare
  // pointer to it.
  static WidgetForge module;
  return module;
}

}  // namespace game
