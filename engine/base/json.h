// The JSON reader and writer used across the engine and the game.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
using Json = nlohmann::json;
}  // namespace engine
