// mapTable: reading of the map's data tables. Each table is a JSON array in
// the resource folder ("scenes/map/<name>.json"), read once by its module.
//
// Depends on engine/base (paths, JSON). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace game {

// The array in the resource file `fileName`; an empty array when the file
// cannot be read or holds no JSON array, with the reason in `error`
// (cleared on success).
engine::Json readMapTable(const std::string& fileName, std::string* error);

// Parses `text` as a table; `name` is for messages.
engine::Json parseMapTable(const std::string& text, const std::string& name, std::string* error);

// A clear message about a table that cannot be used, seen whether or not
// logging is switched on: a broken shipped table is an installation fault.
void reportTableFault(const std::string& message);

// The table kept in `slot`, read from `fileName` and converted by
// `fromJson(root, name, &error)` on first use. A table that cannot be read
// or converted is reported (reportTableFault) and kept empty.
template <class T, class FromJson>
const std::vector<T>& loadMapTableOnce(std::optional<std::vector<T>>& slot, const std::string& fileName,
                                       FromJson fromJson) {
  if (!slot) {
    std::string error;
    const engine::Json root = readMapTable(fileName, &error);
    if (error.empty()) slot = fromJson(root, fileName, &error);
    if (!error.empty()) {
      reportTableFault(error);
      slot = std::vector<T>{};
    }
  }
  return *slot;
}

}  // namespace game
