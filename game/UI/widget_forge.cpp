#include "UI/widget_forge.h"

#include "engine/base/log.h"

namespace game {

void WidgetForge::CreateForge(engine::Group&, std::function<void()>) {
  engine::log::print("widget_forge: the robot forge is not built yet; nothing opens");
}

WidgetForge& widget_forge() {
  static WidgetForge module;
  return module;
}

}  // namespace game
