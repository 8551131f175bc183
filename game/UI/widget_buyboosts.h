// widget_buyboosts: the power-up shop - a panel dialog (PanelDialog, with a
// dim blocker) opened over the level start overlay by a tap on one of its
// pill icons, selling three packs of that pill kind for nuts: pack i gives
// configuration's powerUpPacks[i] pills (1, 3, 7) for powerUpPacksCost[i]
// nuts (9, 24, 41), the same for every kind.
//
// Choosing a pack the wallet covers (a balance equal to the price is
// enough): the pills are added and stored, the design event "buyPowerUp:"
// + kind + pill count is sent, the price is spent and stored, `onBought`
// runs, and the shop closes. Choosing one it does not cover opens the nut
// shop (widget_buyCoins) inside the shop's own group, above all its layers;
// once the nut shop has closed, the same pack is chosen once more (the
// retry), which grants it when the balance now covers it and otherwise
// does nothing at all - a retry never opens a second nut shop. The shop
// never spends more than the balance. The close X grants nothing and runs
// nothing.
//
// Content (screen units, all texts white): the kind's description
// "powerup" + kind + ".desc" in a box 307 wide centred on x 384, its top at
// y 400; per pack, on y 660, 780, 900: the count "x1" / "x3" / "x7"
// centred on x 320, the pill at x 250, the buy plate at x 460 with the
// price centred on x 420 and the nut icon at x 480.
//
// One shop at a time (PanelDialog's rule); a kind other than "PP", "Sh",
// "Sc" and "key" opens nothing (logged). The design event goes to the
// installed analytics service (engine::Service). Depends on dataControl,
// configuration, widget_buyCoins, the shared text table,
// spriteSheetController. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "UI/PanelDialog.h"
#include "engine/scene/display_object.h"
#include "engine/scene/scene_manager.h"

namespace game {

// The pill kinds the shop sells, as its callers name them, in the order
// power, shield, scuba, key, each with its picture in the family "Game"
// ("RGBA8888"); the start overlay's pill row uses the same table.
struct PillKind {
  const char* kind;   // "PP", "Sh", "Sc", "key"
  const char* frame;  // "02_power_Kill", "04_power_Teleport", ...
};
inline constexpr std::array<PillKind, 4> kPillKinds = {{
    {"PP", "02_power_Kill"},
    {"Sh", "04_power_Teleport"},
    {"Sc", "03_power_Scuba"},
    {"key", "05_power_DoorKey"},
}};
// The index in kPillKinds of the kind named `kind`; nothing for any other.
std::optional<std::size_t> pillKindIndex(std::string_view kind);
// Adds n pills of kind kPillKinds[index] through the progress store's add
// operation (incrementPowerPill, ...), which stores the stock at once.
void grantPills(std::size_t index, int n);
// A pack bought: its pills granted and its price spent, stored together.
void payForPills(std::size_t index, int pills, int price);
// The design event of a bought pack: "buyPowerUp:" + kind + pill count.
std::string buyPowerUpEvent(std::string_view kind, int pills);

class WidgetBuyBoosts {
 public:
  static constexpr int kPackCount = 3;
  // Layout (screen units).
  static constexpr float kDescriptionTop = 400;
  static constexpr float kDescriptionWidth = 307;
  static constexpr float kDescriptionSize = 30;
  static constexpr float kFirstRowY = 660;
  static constexpr float kRowPitch = 120;
  static constexpr float kCountX = 320;
  static constexpr float kCountWidth = 384;
  static constexpr float kCountSize = 40;
  static constexpr float kPillX = 250;
  static constexpr float kPillWidth = 87;
  static constexpr float kPillHeight = 96;
  static constexpr float kBuyX = 460;
  static constexpr float kBuyWidth = 156;
  static constexpr float kBuyHeight = 74;
  static constexpr float kPriceX = 420;
  static constexpr float kPriceWidth = 80;
  static constexpr float kPriceSize = 32;
  static constexpr float kNutIconX = 480;
  static constexpr float kNutIconSize = 60;

  static constexpr float rowY(int pack) { return kFirstRowY + kRowPitch * pack; }

  // Opens the shop for `kind` ("PP", "Sh", "Sc" or "key") on top of
  // `parent` (the start overlay's view); `onBought` runs after each pack
  // granted, before the shop closes. `scene` (the caller's) is accepted and
  // not used. True, and nothing else, while a shop is open; false otherwise
  // (also for a kind it does not sell, which opens nothing).
  bool CreateSettings(engine::Group& parent, std::function<void()> onBought,
                      std::string_view kind, engine::Scene* scene);
  void GetSettings(engine::Group& target) { frame_.GetSettings(target); }
  void DestroySettings() { frame_.DestroySettings(); }

  const PanelDialog& frame() const { return frame_; }

 private:
  void choose(int pack, bool retry);
  PanelDialog frame_;
  // Of the shop that is open.
  std::size_t kind_ = 0;  // index in kPillKinds
  std::function<void()> onBought_;
};

WidgetBuyBoosts& widget_buyboosts();

}  // namespace game
