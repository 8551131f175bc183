// text_interscenes: the story dialogues shown on the map before nine of the
// levels, one spoken line per page. The pages are text keys of the text
// table; each page also names its side ("l" or "r"), its speaker's name key
// and the speaker's full picture (family "Main").
//
// The table is "scenes/map/text_interscenes.json" in the resource folder,
// read once on first use and kept for the program's run. An entry whose four
// lists are not all of one length, or that has no page, would show a page
// without its text or picture: it fails the whole table, which is then empty
// (no story shows) and reported as an installation fault.
//
// Depends on mapTable. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"

namespace game {

struct InterScene {
  int beforeLevel = 0;  // level id (0-based)
  std::vector<std::string> texts;            // page text keys, in reading order
  std::vector<std::string> position;         // "l" or "r" per page
  std::vector<std::string> robotNames;       // speaker name keys per page
  std::vector<std::string> characterImages;  // speaker picture frames per page
  std::size_t pageCount() const { return texts.size(); }
};

const std::vector<InterScene>& textInterscenes();

std::vector<InterScene> interScenesFromJson(const engine::Json& root, const std::string& name,
                                            std::string* error = nullptr);
void resetTextInterscenes();

}  // namespace game
