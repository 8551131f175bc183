// shopPanel: the modal split panel of the nut shop (widget_buyCoins) and the
// special-offer panel (widget_buyOffer): the panel dialogs' two-halves art
// and movement (panelHalves.h), built hidden by one step and shown by
// another that takes the action to run once the panel has closed.
//
// Layers of `coinGroup`, back to front: the dimmer (G_makeAlphaLayerBlocker:
// it darkens what lies behind and swallows every touch and tap there from
// the show until the removal), the top half, the bottom half with the
// content layer `coinGuiGroup` last in it (250 units up, alpha 0 until the
// opening has finished; it starts with the close X at (554, 431) with the
// enlarged hit area of G_makeButtonTouchable), and the light line. While
// built and not yet shown, `coinGroup` is hidden and catches nothing.
//
// States: Built (hidden) -> Opening (1400 ms) -> Open (content shown; the
// close X and the module's own controls act) -> Closing (1000 ms: content
// hidden, halves out) -> the group is hidden, `beforeRemoval` runs, the
// panel is removed, then the on-close action runs once. Controls act only
// in Open (`whenShown`), so a choice runs at most once and the panel closes
// once. One panel per ShopPanel: a build while one exists is refused.
//
// Lifetimes: the panel lives in the parent it was built in and goes with
// it; completions run only while the build they belong to is current
// (PanelMotion). The runtime showing the parent gives the
// tweens. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "UI/panelHalves.h"
#include "engine/render/geometry.h"  // Color
#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace game {

class ShopPanel {
 public:
  using State = PanelMotion::State;

  // The content layer's offset in the bottom half (canvas units, up).
  static constexpr float kContentRise = 250;
  // The close X in the content layer's coordinates.
  static constexpr float kCloseXX = kPanelCentreX + 170;
  static constexpr float kCloseXY = kPanelCentreY - 260;
  static constexpr float kCloseXSize = 56;
  // The "BUY" plates of both shop panels: the plate centred at kBuyX, its
  // label at kBuyLabelX (content-layer coordinates, canvas units).
  static constexpr float kBuyX = 545;
  static constexpr float kBuyWidth = 96;
  static constexpr float kBuyHeight = 74;
  static constexpr float kBuyLabelX = 540;
  static constexpr float kBuyLabelWidth = 80;
  static constexpr float kBuyLabelSize = 26;

  ShopPanel() = default;
  ShopPanel(const ShopPanel&) = delete;
  ShopPanel& operator=(const ShopPanel&) = delete;

  // Builds the panel hidden on top of `parent`. `beforeRemoval` (may be
  // empty) runs at the end of a close, after the group is hidden and before
  // it is removed. False, building nothing, while a panel of this ShopPanel
  // exists or when `parent` is on no runtime's stage (logged).
  bool build(engine::Group& parent, std::function<void()> beforeRemoval = {});
  // Shows the panel built last; `onClose` (may be empty) runs once after it
  // has closed and been removed. False, and nothing happens, unless a panel
  // is built and not yet shown.
  bool show(std::function<void()> onClose);
  // Starts the closing; only while open, otherwise ignored.
  void close();
  // Removes the panel with everything in it at once (no on-close action);
  // nothing when there is none.
  void destroy();

  State state() const;
  bool exists() const { return static_cast<bool>(coinGroup); }
  // `action` wrapped to run only while this build's content is shown.
  std::function<void()> whenShown(std::function<void()> action);

  // The panel's objects while it exists (empty handles otherwise).
  engine::Ref<engine::Group> coinGroup;
  engine::Ref<engine::Rect> uiBlocker;
  engine::Ref<engine::Group> coinBackGroupTop;
  engine::Ref<engine::Group> coinBackGroupBottom;
  engine::Ref<engine::DisplayObject> coinBackmiddleLine;
  engine::Ref<engine::Group> coinGuiGroup;
  engine::Ref<engine::DisplayObject> closeX;

 private:
  void closed();
  PanelMotion motion_;
  std::function<void()> onClose_;
  std::function<void()> beforeRemoval_;
};

// A text in the default font at (x, y) in `group`.
engine::Ref<engine::Text> addShopText(engine::Group& group, std::string text, float size,
                                      engine::TextAlign align, float width, float x, float y,
                                      engine::Color colour = engine::Color::rgb255(255, 255, 255));

// A "BUY" plate on the row `y` of `content` with its label in `labelColour`;
// a tap on the plate runs `choose` (wrap it in whenShown). The plate.
engine::Ref<engine::DisplayObject> addBuyPlate(engine::Group& content, float y, engine::Color labelColour,
                                               std::function<void()> choose);

}  // namespace game
