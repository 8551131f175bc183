// Writes the skeleton files and their part images: for every rig, the
// pieces its slots show are drawn through the art library at one pixel per
// skeleton unit, cut to what they paint, and saved as
// "scenes/anims/<folder>/images/<piece>.png"; each skeleton becomes
// "scenes/anims/<folder>/<file>" in the format of engine/skeleton/FORMAT.md,
// read back with the game's own reader before the run counts as done.
//
// Output is byte-identical from run to run (fixed drawing, numbers rounded
// to thousandths, keys in a fixed order). Files are written under a
// temporary name and renamed into place.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/anims/rigs.h"

namespace anims {

// `written` receives every file's path. False, with `error`, on the first
// failure.
bool writeAll(const std::vector<CharacterRig>& rigs, const std::filesystem::path& resources,
              std::vector<std::filesystem::path>* written, std::string* error);

}  // namespace anims
