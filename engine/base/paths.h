// Where things live on disk.
//
// The resource folder holds what ships with the game (atlas pages, sounds,
// data files, levels); the documents folder holds what the player's game
// writes (the key/value database, the run picture). Both can be moved with
// VANTOREL_RESOURCE_DIR and VANTOREL_DOCUMENTS_DIR, which tests use to point
// at temporary folders.
#pragma once

#include <string>

namespace engine::paths {

// Resource folder; without the variable, the one the build wrote.
std::string resourceDir();
// Documents folder: VANTOREL_DOCUMENTS_DIR, else $XDG_DATA_HOME/vantorel,
// else ~/.local/share/vantorel. Missing folders are created, owner-only
// (0700), since the save file in it holds the account's session token.
std::string documentsDir();

// Joins a relative resource name ("data/texts.csv") onto a folder. Returns
// an empty string for a name that is absolute or climbs out with "..", so
// that no outside text can point a read or a write elsewhere.
std::string join(const std::string& dir, const std::string& relative);

// Overrides for the program's lifetime (tests); empty restores the default.
void setResourceDir(const std::string& dir);
void setDocumentsDir(const std::string& dir);

}  // namespace engine::paths
