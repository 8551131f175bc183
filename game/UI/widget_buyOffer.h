// widget_buyOffer: the special-offer panel - a modal split panel
// (shopPanel.h) over the level map showing one of six offers, between a
// door tap (after the level's story pages) and the gates closing. "BUY"
// grants the offer at once through the progress store, each grant stored
// before the panel starts closing; the close X grants nothing. Either way
// the panel closes the same way and the map's close callback then runs.
//
// Offers (code: grant): 1: 1000 nuts; 2: the no-ads flag; 3: 5 each of
// power, scuba, shield and key pills; 4: 20 power pills; 5: 20 shield and
// 10 scuba pills; 6: 100 nuts. Texts "offer<code>.title" / ".text".
//
// Content layer (its own coordinates; 60 units higher on the screen while
// open): the close X, the title centred at (384, 531) at scale 1.05 with
// its alpha pulsing 0.5 -> 0.8 -> 0.3 -> 0.8 ... (500 ms each) from the
// build until the close, the text with its top edge centred at (384, 611),
// "BUY" at (545, 911) and the goods of the offer. Every text is in the
// default font.
//
// Two steps: createOfferBuyDialog builds the panel hidden, showOffersBuyDialog
// shows it with the close callback. A code outside 1 to 6 builds nothing
// (logged); a show with no panel at all then runs the callback at once, so
// the map's road goes on. One panel at a time: a build while one exists is
// refused, and so is the show that follows it.
//
// Depends on dataControl, the shared text table, spriteSheetController,
// audioController. Main thread only.
#pragma once

#include <functional>

#include "UI/shopPanel.h"
#include "engine/scene/display_object.h"
#include "engine/scene/timers.h"  // TweenId

namespace game {

class WidgetBuyOffer {
 public:
  static constexpr int kFirstCode = 1;
  static constexpr int kLastCode = 6;
  // Layout (content-layer coordinates, canvas units).
  static constexpr float kTitleY = kPanelCentreY - 160;
  static constexpr float kTitleWidth = 240;
  static constexpr float kTitleSize = 36;
  static constexpr float kTitleScale = 1.05f;
  static constexpr float kTextTop = kPanelCentreY - 80;
  static constexpr float kTextWidth = 380;
  static constexpr float kTextSize = 30;
  static constexpr float kBuyY = kPanelCentreY + 220;
  static constexpr float kGoodsTextSize = 26;
  // The title's pulse (alpha) and the length of each of its legs (ms).
  static constexpr float kPulseStart = 0.5f;
  static constexpr float kPulseHigh = 0.8f;
  static constexpr float kPulseLow = 0.3f;
  static constexpr double kPulseLegMs = 500;

  // "BUY" on the screen while the panel is open, for scripted taps.
  static constexpr float buyScreenX() { return ShopPanel::kBuyX; }
  static constexpr float buyScreenY() {
    return kBuyY + kPanelHalfOpenOffset - ShopPanel::kContentRise;
  }

  // Builds the panel for `offerCode` (1 to 6), hidden, on top of `parent`,
  // and keeps the code. Nothing for another code or while a panel exists.
  void createOfferBuyDialog(engine::Group& parent, int offerCode);
  // Shows the panel built last; `onClose` (may be empty) runs once after it
  // has closed and been removed. With no panel at all, `onClose` runs at
  // once; with one already showing, the call is ignored.
  void showOffersBuyDialog(std::function<void()> onClose);
  // Removes the panel at once (no close callback).
  void destroy() { panel_.destroy(); }

  // Grants offer `code` through the progress store; nothing for another.
  static void grant(int code);

  int offerCode() const { return offerCode_; }
  const ShopPanel& panel() const { return panel_; }
  engine::Ref<engine::Text> title;

 private:
  void buildGoods(engine::Group& content, int code);
  void pulse(float to);
  void stopPulse();
  ShopPanel panel_;
  int offerCode_ = 0;
  engine::TweenId pulse_ = 0;
};

WidgetBuyOffer& widget_buyOffer();

}  // namespace game
