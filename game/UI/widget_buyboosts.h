// widget_buyboosts: the power-up shop, a panel dialog opened over the level
// start overlay by a tap on one of its pill icons, selling packs of that
// pill kind for nuts.
//
// Only the entry point stands so far: CreateSettings opens nothing (it logs
// that the shop is not built) and so never runs `onBought`. The start
// overlay's pill icons are wired to it, so the shop works from the moment it
// is built behind this interface.
//
// Main thread only.
#pragma once

#include <functional>
#include <string_view>

#include "engine/scene/display_object.h"
#include "engine/scene/scene_manager.h"

namespace game {

class WidgetBuyBoosts {
 public:
  // Opens the shop for `kind` ("PP", "Sh", "Sc" or "key") inside `parent`;
  // `onBought` runs after each pack granted. `scene` (the caller's scene) is
  // accepted and not used. True, and nothing else, while a shop is open.
  bool CreateSettings(engine::Group& parent, std::function<void()> onBought,
                      std::string_view kind, engine::Scene* scene);
};

WidgetBuyBoosts& widget_buyboosts();

}  // namespace game
