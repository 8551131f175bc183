/*
 * Builds the dialog's object tree on a parent group and lets motion_ drive it from there: open()
 * leads to contentShown(), and close() leads to closed(), which tears down before it runs the
 * follow-up. The group handle tells whether a dialog exists, and the state that guards the
 * controls is asked only while that handle is live. DestroySettings() empties the handles and
 * callbacks together, and open() calls it too, so a new dialog starts without leftovers.
 */
#include "UI/PanelDialog.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scripts/audioController.h"

namespace game {

namespace {

constexpr float kScreenWidth = 768;
constexpr float kScreenHeight = 1382;

// An invisible full-screen rectangle, hit-testable while invisible.
engine::Ref<engine::Rect> addScreenCatcher(engine::Group& group, const char* name, bool touches) {
  auto rect = group.emplace<engine::Rect>(kScreenWidth, kScreenHeight);
  rect->x = PanelDialog::kCentreX;
  rect->y = PanelDialog::kCentreY;
  rect->isVisible = false;
  rect->isHitTestable = true;
  rect->name = name;
  rect->onTap = [](const engine::TapEvent&) { return true; };
  // With touches false, only taps are swallowed; the content layer's catcher asks for both.
  if (touches) rect->onTouch = [](const engine::TouchEvent&) { return true; };
  return rect;
}

}  // namespace

// The handle decides first: removing the parent empties group without telling motion_, whose last
// state could otherwise be reported for a dialog that is gone.
PanelDialog::State PanelDialog::state() const { return group ? motion_.state() : State::Closed; }

bool PanelDialog::open(engine::Group& parent, Options options) {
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

  engine::Ref<engine::Group> g = parent.emplace<engine::Group>();
  g->name = "panelDialog";
  // Set before any content is built, so an open() called from within buildContent meets the test
  // at the top and changes nothing.
  group = g;
  if (options.dimBlocker) backRect = G_makeAlphaLayerBlocker(*g);
  alphaLayer = addScreenCatcher(*g, "alphaLayer", false);

  motion_.start(addPanelHalves(*g));
  coinBackGroupTop = motion_.halves().top;
  coinBackGroupBottom = motion_.halves().bottom;
  coinBackmiddleLine = motion_.halves().line;

  coinGuiGroup = g->emplace<engine::Group>();
  coinGuiGroup->name = "coinGuiGroup";
  coinGuiGroup->alpha = 0;
  addScreenCatcher(*coinGuiGroup, "contentCatcher", true);
  closeX = addPanelImage(*coinGuiGroup, "Close_X", kCloseXSize, kCloseXSize, kCloseXX, kCloseXY);
  {
    // Moved out of options because the tap handler outlives this call.
    std::function<void()> afterX = std::move(options.afterCloseX);
    PanelDialog* self = this;
    std::function<void()> closeByX = whenShown([self, afterX] { self->close(afterX); });
    closeX->onTap = [closeByX](const engine::TapEvent&) {
      closeByX();
      return true;
    };
  }
  G_makeButtonTouchable(closeX, *coinGuiGroup);
  if (options.buildContent) options.buildContent(*coinGuiGroup);

  // Stored only after the DestroySettings() above, which may still have to run the onDestroy_ of a
  // dialog that went with its parent.
  onDestroy_ = std::move(options.onDestroy);
  motion_.open(*runtime, [this] { contentShown(); });
  return false;
}

void PanelDialog::contentShown() {
  if (auto* content = coinGuiGroup.get()) content->alpha = 1;
  AudioController& audio = audioController();
  audio.play(audio.sounds.a05_Panel1_ShutterAndButtonOut);
}

void PanelDialog::close(std::function<void()> followUp) {
  // Open implies a live group, so the dereference below is valid.
  if (state() != State::Open) return;
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  if (auto* content = coinGuiGroup.get()) content->alpha = 0;
  followUp_ = std::move(followUp);
  motion_.close(*runtime, [this] { closed(); });
}

void PanelDialog::closed() {
  // Taken out first because DestroySettings() clears followUp_. Running it last, with group empty,
  // lets the follow-up open this same dialog again.
  std::function<void()> followUp = std::move(followUp_);
  DestroySettings();
  if (followUp) followUp();
}

void PanelDialog::GetSettings(engine::Group& target) {
  if (group) target.insert(engine::Ref<engine::DisplayObject>(group));
}

void PanelDialog::DestroySettings() {
  // The dialog's own teardown first, while its objects are still there.
  if (std::function<void()> onDestroy = std::move(onDestroy_)) onDestroy();
  // A moved-from std::function has an unspecified value, so it is emptied by hand; a second
  // DestroySettings() then finds nothing to run.
  onDestroy_ = {};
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
  motion_.end();
}

std::function<void()> PanelDialog::whenShown(std::function<void()> action) {
  return motion_.whenOpen(std::move(action));
}

}  // namespace game
