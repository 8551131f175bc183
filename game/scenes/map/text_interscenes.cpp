/*
 * Converts a JSON array into InterScene records whose four lists run in parallel, one element per
 * page, and keeps them in one slot. textInterscenes fills the slot on first use through
 * loadMapTableOnce, and resetTextInterscenes unsets it for a fresh read. Checks run from the
 * entry's type to its fields, then across the lists, and the first failure discards the entries
 * converted before it.
 */
#include "scenes/map/text_interscenes.h"

#include <optional>

#include "scenes/map/mapTable.h"

namespace game {

namespace {

constexpr const char* kFileName = "scenes/map/text_interscenes.json";

std::optional<std::vector<InterScene>>& tableSlot() {
  static std::optional<std::vector<InterScene>> table;
  return table;
}

// A list of texts, or nothing when the member is not one.
std::optional<std::vector<std::string>> textList(const engine::Json& e, const char* field) {
  auto it = e.find(field);
  // An empty array passes here and gives an empty list; the page check in interScenesFromJson is
  // what turns it down.
  if (it == e.end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& v : *it) {
    if (!v.is_string()) return std::nullopt;
    out.push_back(v.get<std::string>());
  }
  return out;
}

}  // namespace

std::vector<InterScene> interScenesFromJson(const engine::Json& root, const std::string& name,
                                            std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = name + ": " + what;
    return std::vector<InterScene>{};
  };
  std::vector<InterScene> out;
  for (std::size_t i = 0; i < root.size(); ++i) {
    const engine::Json& e = root[i];
    const std::string where = "entry " + std::to_string(i);
    if (!e.is_object()) return fail(where + " is not an object");
    InterScene scene;
    auto level = e.find("beforeLevel");
    // A number written with a fraction, such as 3.0, is refused too, since it is stored as
    // floating point.
    if (level == e.end() || !level->is_number_integer())
      return fail(where + ": \"beforeLevel\" must be a whole number");
    scene.beforeLevel = level->get<int>();
    for (auto [field, slot] :
         {std::pair{"texts", &scene.texts}, std::pair{"position", &scene.position},
          std::pair{"robotNames", &scene.robotNames},
          std::pair{"characterImages", &scene.characterImages}}) {
      auto list = textList(e, field);
      if (!list) return fail(where + ": \"" + field + "\" must be a list of texts");
      *slot = std::move(*list);
    }
    // `texts` sets the page count for the others: three texts with two sides fail the entry, so an
    // index below pageCount() is valid in all four lists.
    const std::size_t pages = scene.texts.size();
    if (pages == 0) return fail(where + " has no page");
    if (scene.position.size() != pages || scene.robotNames.size() != pages ||
        scene.characterImages.size() != pages)
      return fail(where + ": the four page lists must be of one length");
    for (const std::string& side : scene.position) {
      if (side != "l" && side != "r") return fail(where + ": a side must be \"l\" or \"r\"");
    }
    out.push_back(std::move(scene));
  }
  if (error) error->clear();
  return out;
}

const std::vector<InterScene>& textInterscenes() {
  return loadMapTableOnce(tableSlot(), kFileName,
                          [](const engine::Json& root, const std::string& name, std::string* error) {
                            return interScenesFromJson(root, name, error);
                          });
}

// Ends the life of the vector that earlier textInterscenes calls returned by reference.
void resetTextInterscenes() { tableSlot().reset(); }

}  // namespace game
