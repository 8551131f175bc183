/*
 * Builds a panel from two plate-and-arm halves and a light line, then moves it as a small state
 * machine. start() takes over the halves and renews the lifetime, open() chains slide, light up
 * and light down, and close() slides the halves out again. Every completion given to a tween
 * passes through current(), which ties it to the build it was made in, so start() and end() cancel
 * pending steps just by resetting that lifetime.
 */
#include "UI/panelHalves.h"

#include <utility>

#include "scripts/audioController.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kFamily = "Main";
constexpr const char* kFormat = "RGBA8888";
constexpr float kPlateWidth = 530;
constexpr float kArmWidth = 480;
constexpr float kArmHeight = 262;
// Home places inside each half (the half's own coordinates): the top plate
// 10 below the screen centre, the arms 385 above and below it.
constexpr float kTopPlateY = kPanelCentreY + 10;
// The open halves overlap at the seam: the top plate's lower edge stands at 701 - 190 + 235 = 746
// and the bottom plate's upper edge at 691 + 190 - 238 = 643. The light, 100 high around 691,
// covers 641 to 741, so changing one height or offset means rechecking the others.
constexpr float kTopPlateHeight = 470;
constexpr float kArmRise = 385;
constexpr float kBottomPlateY = kPanelCentreY;
constexpr float kBottomPlateHeight = 476;
constexpr float kLightHeight = 100;

void playSound(AudioController::Sound AudioController::Sounds::*which) {
  AudioController& audio = audioController();
  audio.play(audio.sounds.*which);
}

}  // namespace

engine::Ref<engine::DisplayObject> addAtlasImage(engine::Group& group, const char* family,
                                                 const char* frame, float w, float h, float x,
                                                 float y, float rotation) {
  engine::Ref<engine::DisplayObject> image = placeImageOrPlate(group, family, kFormat, frame, w, h, x, y);
  image->rotation = rotation;
  return image;
}

engine::Ref<engine::DisplayObject> addPanelImage(engine::Group& group, const char* frame, float w,
                                                 float h, float x, float y, float rotation) {
  return addAtlasImage(group, kFamily, frame, w, h, x, y, rotation);
}

// The pieces keep fixed places inside their half, and only the half's own y is moved. Insertion
// order is drawing order: the bottom half covers the top one at the seam, and the light lies over
// both.
PanelHalves addPanelHalves(engine::Group& group) {
  PanelHalves halves;
  halves.top = group.emplace<engine::Group>();
  halves.top->name = "coinBackGroupTop";
  halves.top->y = -kPanelHalfOutOffset;
  addPanelImage(*halves.top, "Panel_1_Top", kPlateWidth, kTopPlateHeight, kPanelCentreX, kTopPlateY);
  // Turned by 90 degrees, the 480 x 262 arm stands 480 high around y 306, from 66 to 546, and so
  // overlaps the plate, which begins at 466.
  addPanelImage(*halves.top, "Panel_1_Arm", kArmWidth, kArmHeight, kPanelCentreX,
                kPanelCentreY - kArmRise, 90);

  halves.bottom = group.emplace<engine::Group>();
  halves.bottom->name = "coinBackGroupBottom";
  halves.bottom->y = kPanelHalfOutOffset;
  addPanelImage(*halves.bottom, "Panel_1_Bottom", kPlateWidth, kBottomPlateHeight, kPanelCentreX,
                kBottomPlateY);
  addPanelImage(*halves.bottom, "Panel_1_Arm", kArmWidth, kArmHeight, kPanelCentreX,
                kPanelCentreY + kArmRise, -90);

  halves.line = addPanelImage(group, "Panel_1_TopBottom_CollisionLight", kPlateWidth, kLightHeight,
                              kPanelCentreX, kPanelCentreY);
  halves.line->alpha = 0;
  return halves;
}

// The halves should stand at their out offsets, as addPanelHalves leaves them, because open()
// gives the tweens only target values.
void PanelMotion::start(PanelHalves halves) {
  halves_ = std::move(halves);
  build_.reset();  // a new build: completions of an earlier one find their token gone
  state_ = State::Built;
}

// The handles turn empty when the parent is removed, while state_ keeps its last value; open() and
// close() therefore ask state() and not the field.
PanelMotion::State PanelMotion::state() const { return halves_.top ? state_ : State::Closed; }

// The token is taken when the wrapper is made, not when it runs, so a wrapper made before start()
// is dead afterwards. The token must be tested first, since halves_ may be read only while this
// object lives.
std::function<void()> PanelMotion::current(std::function<void()> fn) const {
  const engine::LifetimeToken token = build_.token();
  return [token, this, fn = std::move(fn)] {
    // Only this object holds the lifetime: while the token lives, this object
    // is alive and the build the token was taken in is still current.
    if (!token.alive() || !halves_.top) return;
    if (fn) fn();
  };
}

// current() turns away an earlier build, and the state test turns away Opening and Closing. A
// wrapper may thus be made while the panel is still Built and begins to act once it is Open.
std::function<void()> PanelMotion::whenOpen(std::function<void()> action) const {
  return current([this, action = std::move(action)] {
    if (state_ == State::Open && action) action();
  });
}

void PanelMotion::open(engine::Runtime& runtime, std::function<void()> shown) {
  if (state() != State::Built) return;
  state_ = State::Opening;
  engine::Tweens* tweens = &runtime.tweens();  // the runtime outlives its tweens' completions
  engine::Ref<engine::DisplayObject> line = halves_.line;
  // The steps are written last to first because each captures the one that follows it. In time
  // they run as slide 0 to 1000 ms, light up to 1200, light down to 1400, then Open.
  auto lightDown = [this, tweens, line, shown = std::move(shown)] {
    if (!line) return;
    tweens->to(line, {.alpha = 0, .time = kPanelFlashMs, .onComplete = current([this, shown] {
                                                               state_ = State::Open;
                                                               if (shown) shown();
                                                             })});
  };
  auto lightUp = [tweens, line, lightDown = current(std::move(lightDown))] {
    if (!line) return;
    tweens->to(line, {.alpha = 1, .time = kPanelFlashMs, .onComplete = lightDown});
  };
  tweens->to(halves_.top, {.y = -kPanelHalfOpenOffset, .time = kPanelSlideMs});
  // Both slides last equally long, so only this one carries the completion; a second would start
  // the flash twice.
  tweens->to(halves_.bottom, {.y = kPanelHalfOpenOffset,
                              .time = kPanelSlideMs,
                              .onComplete = current(std::move(lightUp))});
  playSound(&AudioController::Sounds::a03_Panel1_ClosingAndMerge);
}

// On false, `gone` is dropped without running. After a finished slide the state stays Closing
// until the owner calls end() or start().
bool PanelMotion::close(engine::Runtime& runtime, std::function<void()> gone) {
  if (state() != State::Open) return false;
  state_ = State::Closing;
  runtime.tweens().to(halves_.top, {.y = -kPanelHalfOutOffset,
                                    .time = kPanelSlideMs,
                                    .onComplete = current(std::move(gone))});
  runtime.tweens().to(halves_.bottom, {.y = kPanelHalfOutOffset, .time = kPanelSlideMs});
  playSound(&AudioController::Sounds::a04_Panel1_OpeningAndSeparate);
  return true;
}

void PanelMotion::end() {
  build_.reset();
  halves_ = {};
  state_ = State::Closed;
}

}  // namespace game
