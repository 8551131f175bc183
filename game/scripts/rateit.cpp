#include "scripts/rateit.h"

#include "engine/base/log.h"

namespace game::rateit {

void setiTunesURL(std::string_view) {}

void setAndroidURL(std::string_view) {}

void openURL() { engine::log::print("rateit: the store review link is not built yet; nothing opens"); }

}  // namespace game::rateit
