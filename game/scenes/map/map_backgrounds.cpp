/*
 * Converts a JSON array into MapBackground records and keeps them in one slot shared by the
 * accessor and the reset. The accessor fills the slot only while it is unset, and resetting it
 * makes the next call read the file again. Conversion stops at the first bad entry and keeps
 * nothing.
 */
#include "scenes/map/map_backgrounds.h"

#include <optional>

#include "scenes/map/mapTable.h"

namespace game {

namespace {

constexpr const char* kFileName = "scenes/map/map_backgrounds.json";

// A failed load stores an empty vector here, not an unset optional, so it is not retried until a
// reset.
std::optional<std::vector<MapBackground>>& tableSlot() {
  static std::optional<std::vector<MapBackground>> table;
  return table;
}

}  // namespace

std::vector<MapBackground> mapBackgroundsFromJson(const engine::Json& root, const std::string& name,
                                                  std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = name + ": " + what;
    return std::vector<MapBackground>{};
  };
  std::vector<MapBackground> out;
  for (std::size_t i = 0; i < root.size(); ++i) {
    const engine::Json& e = root[i];
    const std::string where = "entry " + std::to_string(i);
    if (!e.is_object()) return fail(where + " is not an object");
    MapBackground b;
    // Each field name is paired with the address of its member in `b`, so one check serves both,
    // and a missing field and a wrong type give the same message.
    for (auto [field, slot] : {std::pair{"atlas", &b.atlas}, std::pair{"filename", &b.filename}}) {
      auto it = e.find(field);
      if (it == e.end() || !it->is_string()) return fail(where + ": \"" + field + "\" must be a text");
      *slot = it->get<std::string>();
    }
    if (b.atlas != "RGB888" && b.atlas != "RGBA8888")
      return fail(where + ": \"atlas\" must be \"RGB888\" or \"RGBA8888\"");
    for (auto [field, slot] : {std::pair{"x", &b.x}, std::pair{"y", &b.y},
                               std::pair{"width", &b.width}, std::pair{"height", &b.height}}) {
      auto it = e.find(field);
      if (it == e.end() || !it->is_number()) return fail(where + ": \"" + field + "\" must be a number");
      *slot = it->get<double>();
    }
    // Zero is refused as well; x and y have no such limit.
    if (b.width <= 0 || b.height <= 0) return fail(where + ": the size must be positive");
    out.push_back(std::move(b));
  }
  if (error) error->clear();
  return out;
}

const std::vector<MapBackground>& mapBackgrounds() {
  return loadMapTableOnce(tableSlot(), kFileName,
                          [](const engine::Json& root, const std::string& name, std::string* error) {
                            return mapBackgroundsFromJson(root, name, error);
                          });
}

// Destroys the vector, so references taken earlier from mapBackgrounds must not be used
// afterwards.
void resetMapBackgrounds() { tableSlot().reset(); }

}  // namespace game
