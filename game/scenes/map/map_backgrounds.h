// map_backgrounds: the pictures that make up the tower behind the map's
// doors, drawn in table order (a later entry covers an earlier one).
//
// The table is "scenes/map/map_backgrounds.json" in the resource folder, read
// once on first use and kept for the program's run. A damaged file gives an
// empty table (the tower is then drawn without pictures), reported as an
// installation fault.
//
// Depends on mapTable. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"

namespace game {

// Canvas units; y is the centre's height above the bottom of the tower.
struct MapBackground {
  std::string atlas;     // "RGB888" or "RGBA8888" page of the family "Main"
  std::string filename;  // frame name
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

const std::vector<MapBackground>& mapBackgrounds();

// An entry without a text `atlas` ("RGB888" or "RGBA8888") and `filename`,
// numeric `x`, `y` and positive `width`, `height` fails the whole table
// (empty result, message in `error`).
std::vector<MapBackground> mapBackgroundsFromJson(const engine::Json& root, const std::string& name,
                                                  std::string* error = nullptr);
void resetMapBackgrounds();

}  // namespace game
