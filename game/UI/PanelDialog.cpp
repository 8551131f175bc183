#include "UI/PanelDialog.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scripts/audioController.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kFamily = "Main";
constexpr const char* kFormat = "RGBA8888";
constexpr float kScreenWidth = 768;
constexpr float kScreenHeight = 1382;
constexpr float kPlateWidth = 530;
constexpr float kArmWidth = 480;
constexpr float kArmHeight = 262;
// Places inside each half (the half's own coordinates).
constexpr float kTopPlateY = 701;
constexpr float kTopPlateHeight = 470;
constexpr float kTopArmY = 306;
constexpr float kBottomPlateY = 691;
constexpr float kBottomPlateHeight = 476;
constexpr float kBottomArmY = 1076;
constexpr float kLightHeight = 100;

// The frame's picture, or a plain plate when the atlas lacks it (logged), so
// the dialog still opens and closes whole.
engine::Ref<engine::DisplayObject> addImage(engine::Group& group, const char* frame, float w,
                                            float h, float x, float y, float rotation = 0) {
  engine::Ref<engine::DisplayObject> image = placeImageOrPlate(group, kFamily, kFormat, frame, w, h, x, y);
  image->rotation = rotation;
  return image;
}

// An invisible full-screen rectangle, hit-testable while invisible.
engine::Ref<engine::Rect> addScreenCatcher(engine::Group& group, const char* name, bool touches) {
  auto rect = group.emplace<engine::Rect>(kScreenWidth, kScreenHeight);
  rect->x = PanelDialog::kCentreX;
  rect->y = PanelDialog::kCentreY;
  rect->isVisible = false;
  rect->isHitTestable = true;
  rect->name = name;
  rect->onTap = [](const engine::TapEvent&) { return true; };
  if (touches) rect->onTouch = [](const engine::TouchEvent&) { return true; };
  return rect;
}

void playSound(AudioController::Sound AudioController::Sounds::*which) {
  AudioController& audio = audioController();
  audio.play(audio.sounds.*which);
}

}  // namespace

PanelDialog::State PanelDialog::state() const { return group ? state_ : State::Closed; }

bool PanelDialog::open(engine::Group& parent, Spec spec) {
  if (group) return true;
  engine::Runtime* runtime = engine::runtimeOf(parent);
  if (!runtime) {
    engine::log::print("<WARNING> PanelDialog: the parent is on no stage; nothing opens");
    return false;
  }
  // A dialog ended by its parent's removal left handles that resolve to
  // nothing; start from a clean slate.
  DestroySettings();
  lastTime = 0;
  opening_.reset();  // a new opening: steps of an earlier one find their token gone
  state_ = State::Opening;

  engine::Ref<engine::Group> g = parent.emplace<engine::Group>();
  g->name = "panelDialog";
  group = g;
  if (spec.dimBlocker) backRect = G_makeAlphaLayerBlocker(*g);
  alphaLayer = addScreenCatcher(*g, "alphaLayer", false);

  coinBackGroupTop = g->emplace<engine::Group>();
  coinBackGroupTop->name = "coinBackGroupTop";
  coinBackGroupTop->y = -kHalfOutOffset;
  addImage(*coinBackGroupTop, "Panel_1_Top", kPlateWidth, kTopPlateHeight, kCentreX, kTopPlateY);
  addImage(*coinBackGroupTop, "Panel_1_Arm", kArmWidth, kArmHeight, kCentreX, kTopArmY, 90);

  coinBackGroupBottom = g->emplace<engine::Group>();
  coinBackGroupBottom->name = "coinBackGroupBottom";
  coinBackGroupBottom->y = kHalfOutOffset;
  addImage(*coinBackGroupBottom, "Panel_1_Bottom", kPlateWidth, kBottomPlateHeight, kCentreX,
           kBottomPlateY);
  addImage(*coinBackGroupBottom, "Panel_1_Arm", kArmWidth, kArmHeight, kCentreX, kBottomArmY,
           -90);

  coinBackmiddleLine = addImage(*g, "Panel_1_TopBottom_CollisionLight", kPlateWidth, kLightHeight,
                                kCentreX, kCentreY);
  coinBackmiddleLine->alpha = 0;

  coinGuiGroup = g->emplace<engine::Group>();
  coinGuiGroup->name = "coinGuiGroup";
  coinGuiGroup->alpha = 0;
  addScreenCatcher(*coinGuiGroup, "contentCatcher", true);
  closeX = addImage(*coinGuiGroup, "Close_X", kCloseXSize, kCloseXSize, kCloseXX, kCloseXY);
  {
    std::function<void()> afterX = std::move(spec.afterCloseX);
    PanelDialog* self = this;
    std::function<void()> closeByX = whenShown([self, afterX] { self->close(afterX); });
    closeX->onTap = [closeByX](const engine::TapEvent&) {
      closeByX();
      return true;
    };
  }
  G_makeButtonTouchable(closeX, *coinGuiGroup);
  if (spec.buildContent) spec.buildContent(*coinGuiGroup);

  // The halves meet; the light flashes once the bottom one is in.
  engine::Tweens& tweens = runtime->tweens();
  tweens.to(coinBackGroupTop, {.y = -kHalfOpenOffset, .time = kSlideMs});
  tweens.to(coinBackGroupBottom,
            {.y = kHalfOpenOffset, .time = kSlideMs, .onComplete = step(&PanelDialog::lightUp)});
  playSound(&AudioController::Sounds::a03_Panel1_ClosingAndMerge);
  return false;
}

std::function<void()> PanelDialog::step(void (PanelDialog::*next)()) {
  const engine::LifetimeToken token = opening_.token();
  PanelDialog* self = this;
  return [token, self, next] {
    // Only the frame holds the lifetime: while the token lives, the frame is
    // alive and still showing the opening this step belongs to.
    if (!token.alive() || !self->group) return;
    (self->*next)();
  };
}

void PanelDialog::lightUp() {
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  runtime->tweens().to(coinBackmiddleLine,
                       {.alpha = 1, .time = kFlashMs, .onComplete = step(&PanelDialog::lightDown)});
}

void PanelDialog::lightDown() {
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  runtime->tweens().to(coinBackmiddleLine, {.alpha = 0,
                                            .time = kFlashMs,
                                            .onComplete = step(&PanelDialog::contentShown)});
}

void PanelDialog::contentShown() {
  if (auto* content = coinGuiGroup.get()) content->alpha = 1;
  state_ = State::Open;
  playSound(&AudioController::Sounds::a05_Panel1_ShutterAndButtonOut);
}

void PanelDialog::close(std::function<void()> followUp) {
  if (state() != State::Open) return;
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  state_ = State::Closing;
  if (auto* content = coinGuiGroup.get()) content->alpha = 0;
  engine::Tweens& tweens = runtime->tweens();
  followUp_ = std::move(followUp);
  tweens.to(coinBackGroupTop,
            {.y = -kHalfOutOffset, .time = kSlideMs, .onComplete = step(&PanelDialog::closed)});
  tweens.to(coinBackGroupBottom, {.y = kHalfOutOffset, .time = kSlideMs});
  playSound(&AudioController::Sounds::a04_Panel1_OpeningAndSeparate);
}

void PanelDialog::closed() {
  std::function<void()> followUp = std::move(followUp_);
  DestroySettings();
  if (followUp) followUp();
}

void PanelDialog::GetSettings(engine::Group& target) {
  if (group) target.insert(engine::Ref<engine::DisplayObject>(group));
}

void PanelDialog::DestroySettings() {
  if (auto* blocker = backRect.get()) blocker->removeSelf();
  if (auto* g = group.get()) g->removeSelf();
  group = {};
  backRect = {};
  alphaLayer = {};
  coinBackGroupTop = {};
  coinBackGroupBottom = {};
  coinBackmiddleLine = {};
  coinGuiGroup = {};
  closeX = {};
  followUp_ = {};
  opening_.reset();
  state_ = State::Closed;
}

std::function<void()> PanelDialog::whenShown(std::function<void()> action) {
  const engine::LifetimeToken token = opening_.token();
  PanelDialog* self = this;
  return [token, self, action = std::move(action)] {
    // The token lives in the frame: while it does, so does the frame.
    if (token.expired() || self->state() != State::Open) return;
    if (action) action();
  };
}

}  // namespace game
