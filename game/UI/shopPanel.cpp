#include "UI/shopPanel.h"

#include <memory>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"

namespace game {

ShopPanel::State ShopPanel::state() const { return coinGroup ? state_ : State::Closed; }

bool ShopPanel::build(engine::Group& parent, std::function<void()> beforeRemoval) {
  if (coinGroup) return false;
  if (!engine::runtimeOf(parent)) {
    engine::log::print("<WARNING> shop panel: the parent is on no stage; nothing is built");
    return false;
  }
  // A panel ended by its parent's removal left handles that resolve to
  // nothing; start from a clean slate.
  destroy();
  build_ = engine::makeLifetime();
  state_ = State::Built;
  beforeRemoval_ = std::move(beforeRemoval);

  engine::Ref<engine::Group> g = parent.emplace<engine::Group>();
  g->name = "shopPanel";
  g->isVisible = false;
  coinGroup = g;
  uiBlocker = G_makeAlphaLayerBlocker(*g);
  halves_ = addPanelHalves(*g);
  coinBackGroupTop = halves_.top;
  coinBackGroupBottom = halves_.bottom;
  coinBackmiddleLine = halves_.line;

  coinGuiGroup = coinBackGroupBottom->emplace<engine::Group>();
  coinGuiGroup->name = "shopGuiGroup";
  coinGuiGroup->y = -kContentRise;
  coinGuiGroup->alpha = 0;
  closeX = addPanelImage(*coinGuiGroup, "Close_X", kCloseXSize, kCloseXSize, kCloseXX, kCloseXY);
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
  onClose_ = std::move(onClose);
  state_ = State::Opening;
  coinGroup->isVisible = true;
  openPanelHalves(*runtime, halves_, step(&ShopPanel::contentShown));
  return true;
}

std::function<void()> ShopPanel::step(void (ShopPanel::*next)()) {
  std::weak_ptr<int> token = build_;
  return [token, this, next] {
    // Only this panel holds the token: while it resolves, the panel is
    // alive and still showing the build this step belongs to.
    std::shared_ptr<int> live = token.lock();
    if (!live || live != build_ || !coinGroup) return;
    (this->*next)();
  };
}

void ShopPanel::contentShown() {
  if (auto* content = coinGuiGroup.get()) content->alpha = 1;
  state_ = State::Open;
}

void ShopPanel::close() {
  if (state() != State::Open) return;
  engine::Runtime* runtime = engine::runtimeOf(*coinGroup);
  if (!runtime) return;
  state_ = State::Closing;
  if (auto* content = coinGuiGroup.get()) content->alpha = 0;
  closePanelHalves(*runtime, halves_, step(&ShopPanel::closed));
}

void ShopPanel::closed() {
  std::function<void()> onClose = std::move(onClose_);
  coinGroup->isVisible = false;
  if (std::function<void()> last = std::move(beforeRemoval_)) last();
  destroy();
  if (onClose) onClose();
}

void ShopPanel::destroy() {
  if (auto* g = coinGroup.get()) g->removeSelf();
  coinGroup = {};
  uiBlocker = {};
  coinBackGroupTop = {};
  coinBackGroupBottom = {};
  coinBackmiddleLine = {};
  coinGuiGroup = {};
  closeX = {};
  halves_ = {};
  onClose_ = {};
  beforeRemoval_ = {};
  build_.reset();
  state_ = State::Closed;
}

std::function<void()> ShopPanel::whenShown(std::function<void()> action) {
  std::weak_ptr<int> token = build_;
  return [token, this, action = std::move(action)] {
    // The token lives in the panel: while it does, so does the panel.
    std::shared_ptr<int> live = token.lock();
    if (!live || live != build_ || state() != State::Open) return;
    if (action) action();
  };
}

}  // namespace game
