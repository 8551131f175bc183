// widget_buyCoins: the nut shop - a modal split panel (shopPanel.h) that
// hands the player packs of 10, 25, 50 and 100 nuts. Choosing a pack adds
// its nuts to the wallet through the progress store (coinPrizeCollected,
// which stores the balance before anything else happens) and closes the
// panel; the close X closes it and changes nothing.
//
// Two steps: createCoinBuyDialog builds the shop hidden on top of a group,
// showBoltBuyDialog shows it with the action to run once it has closed and
// been removed (whether a pack was taken or not). Callers: the level map's
// openNutShop (its nut icon and the out-of-lives dialog), with no action,
// and the power-up shop, inside its own dialog, with the retry of the pack
// that was too dear.
//
// Content layer (its own coordinates): the heading "coins.description" with
// its top edge at y 471, then one row per pack on y 661, 771, 881, 991: the
// nut icon at x 240, the amount (light gold, as the nut counters are; black
// would vanish on the dark plate) over the word "Nuts" (white) in a
// box 180 wide centred on x 380, and the choose plate with its label "BUY"
// at x 545. Every text is in the default font.
//
// One shop at a time: a build while one exists (built, opening, open or
// closing) is refused, and so is the show that follows it. Depends on
// dataControl, the shared text table, spriteSheetController,
// audioController. Main thread only.
#pragma once

#include <array>
#include <functional>

#include "UI/shopPanel.h"
#include "engine/scene/display_object.h"
#include "engine/scene/scene_manager.h"

namespace game {

class WidgetBuyCoins {
 public:
  // Nuts per pack, top to bottom.
  static constexpr std::array<int, 4> kPacks = {10, 25, 50, 100};
  // Layout (content-layer coordinates, canvas units).
  static constexpr float kHeadingTop = kPanelCentreY - 220;
  static constexpr float kHeadingWidth = 380;
  static constexpr float kFirstRowY = kPanelCentreY - 30;
  static constexpr float kRowPitch = 110;
  static constexpr float kIconX = 240;
  static constexpr float kIconSize = 82;
  static constexpr float kAmountX = 380;
  static constexpr float kAmountWidth = 180;
  static constexpr float kLineRise = 15;  // amount above, "Nuts" below the row's centre
  // The light tag under each amount ("INP_PriceTag", its 120 x 60 frame drawn
  // 102 x 51; the tag itself fills the frame's middle 34 units), its point
  // left of the amount, whose box is centred on kAmountX (so the text starts
  // at 290).
  static constexpr float kTagX = 332, kTagWidth = 102, kTagHeight = 51;
  static constexpr float kHeadingSize = 30;
  static constexpr float kRowTextSize = 26;

  // The choose plate of pack i (0 to 3) on the screen while the shop is
  // open (canvas units), for scripted taps.
  static constexpr float buyScreenX() { return ShopPanel::kBuyX; }
  static constexpr float buyScreenY(int i) {
    return kFirstRowY + kRowPitch * i + kPanelHalfOpenOffset - ShopPanel::kContentRise;
  }

  // Builds the shop hidden as a new group on top of `parent`. `scene` (the
  // caller's) is accepted and not used. False, and nothing is built, while
  // a shop exists.
  bool createCoinBuyDialog(engine::Group& parent, engine::Scene* scene = nullptr);
  // Shows the shop built last; `onClose` (may be empty) runs once after it
  // has closed. False, and nothing happens, without a shop built and not
  // yet shown.
  bool showBoltBuyDialog(std::function<void()> onClose = {});
  // Removes the shop at once (no on-close action).
  void destroy() { panel_.destroy(); }

  const ShopPanel& panel() const { return panel_; }

 private:
  void choose(int pack);
  ShopPanel panel_;
};

WidgetBuyCoins& widget_buyCoins();

}  // namespace game
