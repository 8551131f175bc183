/*
 * Wraps a PanelMotion in a modal panel with a dimmer, a content layer and a close button. build()
 * makes everything hidden, show() reveals the group and starts the opening, and close() hides the
 * content and slides the halves out, after which closed() removes the panel and reports to the
 * caller. The two caller actions wait in members between these steps, and destroy() clears them
 * together with the handles and the motion.
 */
#include "UI/shopPanel.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"

namespace game {

ShopPanel::State ShopPanel::state() const { return coinGroup ? motion_.state() : State::Closed; }

bool ShopPanel::build(engine::Group& parent, std::function<void()> beforeRemoval) {
  if (coinGroup) return false;
  if (!engine::runtimeOf(parent)) {
    engine::log::print("<WARNING> shop panel: the parent is on no stage; nothing is built");
    return false;
  }
  // A panel ended by its parent's removal left handles that resolve to
  // nothing; start from a clean slate.
  destroy();
  // Stored only after destroy(), which empties this member.
  beforeRemoval_ = std::move(beforeRemoval);

  engine::Ref<engine::Group> g = parent.emplace<engine::Group>();
  g->name = "shopPanel";
  g->isVisible = false;
  coinGroup = g;
  uiBlocker = G_makeAlphaLayerBlocker(*g);
  motion_.start(addPanelHalves(*g));
  coinBackGroupTop = motion_.halves().top;
  coinBackGroupBottom = motion_.halves().bottom;
  coinBackmiddleLine = motion_.halves().line;

  // As a child of the bottom half the content travels with it. Once open, the offsets add up to
  // 190 - 250 = -60, so the close X at y 431 appears at 371.
  coinGuiGroup = coinBackGroupBottom->emplace<engine::Group>();
  coinGuiGroup->name = "shopGuiGroup";
  coinGuiGroup->y = -kContentRise;
  coinGuiGroup->alpha = 0;
  closeX = addPanelImage(*coinGuiGroup, "Close_X", kCloseXSize, kCloseXSize, kCloseXX, kCloseXY);
  // Must follow motion_.start(), because the wrapper is bound to the build that is current when it
  // is made.
  std::function<void()> closeByX = whenShown([this] { close(); });
  closeX->onTap = [closeByX](const engine::TapEvent&) {
    closeByX();
    return true;
  };
  G_makeButtonTouchable(closeX, *coinGuiGroup);
  return true;
}

bool ShopPanel::show(std::function<void()> onClose) {
  if (state() != State::Built) return false;
  engine::Runtime* runtime = engine::runtimeOf(*coinGroup);
  if (!runtime) return false;  // its parent left the stage: nothing can move
  // Set after the checks, so a refused call leaves an earlier action in place.
  onClose_ = std::move(onClose);
  coinGroup->isVisible = true;
  motion_.open(*runtime, [this] {
    if (auto* content = coinGuiGroup.get()) content->alpha = 1;
  });
  return true;
}

void ShopPanel::close() {
  if (state() != State::Open) return;
  engine::Runtime* runtime = engine::runtimeOf(*coinGroup);
  if (!runtime) return;
  if (auto* content = coinGuiGroup.get()) content->alpha = 0;
  motion_.close(*runtime, [this] { closed(); });
}

// Both actions are moved to locals before they run: destroy() would empty onClose_, and
// beforeRemoval_ cannot run twice. onClose comes last, when the state is already Closed, so it may
// build a new panel on this object.
void ShopPanel::closed() {
  std::function<void()> onClose = std::move(onClose_);
  coinGroup->isVisible = false;
  if (std::function<void()> last = std::move(beforeRemoval_)) last();
  destroy();
  if (onClose) onClose();
}

// Works with no panel too, since an empty group handle is skipped. Ending the motion drops
// completions still pending, so a removal in mid-slide never reaches closed().
void ShopPanel::destroy() {
  if (auto* g = coinGroup.get()) g->removeSelf();
  coinGroup = {};
  uiBlocker = {};
  coinBackGroupTop = {};
  coinBackGroupBottom = {};
  coinBackmiddleLine = {};
  coinGuiGroup = {};
  closeX = {};
  onClose_ = {};
  beforeRemoval_ = {};
  motion_.end();
}

std::function<void()> ShopPanel::whenShown(std::function<void()> action) {
  return motion_.whenOpen(std::move(action));
}

engine::Ref<engine::Text> addShopText(engine::Group& group, std::string text, float size,
                                      engine::TextAlign align, float width, float x, float y,
                                      engine::Color colour) {
  auto t = group.emplace<engine::Text>(
      std::move(text), engine::TextStyle{globals().fonts.defaultFont, size, align, width});
  t->x = x;
  t->y = y;
  t->fill = colour;
  return t;
}

// The label is a separate object without a tap handler, inserted after the plate so that it is
// drawn over it. `choose` runs on each tap, whatever the panel's state, unless the caller has
// wrapped it.
engine::Ref<engine::DisplayObject> addBuyPlate(engine::Group& content, float y, engine::Color labelColour,
                                               std::function<void()> choose) {
  engine::Ref<engine::DisplayObject> plate = addPanelImage(
      content, "INP_Button_Buy", ShopPanel::kBuyWidth, ShopPanel::kBuyHeight, ShopPanel::kBuyX, y);
  plate->onTap = [choose = std::move(choose)](const engine::TapEvent&) {
    if (choose) choose();
    return true;
  };
  addShopText(content, "BUY", ShopPanel::kBuyLabelSize, engine::TextAlign::Center, ShopPanel::kBuyLabelWidth,
              ShopPanel::kBuyLabelX, y, labelColour);
  return plate;
}

}  // namespace game
