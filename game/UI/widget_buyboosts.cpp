#include "UI/widget_buyboosts.h"

#include "engine/base/log.h"

namespace game {

bool WidgetBuyBoosts::CreateSettings(engine::Group&, std::function<void()>, std::string_view kind,
                                     engine::Scene*) {
  engine::log::printParts("widget_buyboosts: the power-up shop is not built yet; nothing opens for ",
                          kind);
  return false;
}

WidgetBuyBoosts& widget_buyboosts() {
  static WidgetBuyBoosts module;
  return module;
}

}  // namespace game
