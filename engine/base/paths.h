// Where things live on disk.
//
// The resource folder holds what ships with the game (atlas pages, sounds,
// data files, levels); the documents folder holds what the player's game
// writes (the key/value database, the run picture). Both can be moved with
// VANTOREL_RESOURCE_DIR and VANTOREL_DOCUMENTS_DIR, which tests use to point
// at temporary folders. An installed program finds its resources relative
// to its own executable (bin/../share/vantorel), wherever it was installed.
#pragma once

#include <string>

namespace engine::paths {

// Resource folder, the first of: the override below; VANTOREL_RESOURCE_DIR;
// the installed folder beside the running executable (resourceDirBeside);
// for a program started from outside its build tree, that same folder even
// when it is gone (an installed program never falls back to the build's);
// the folder the build wrote (a program started from its build tree).
std::string resourceDir();
// Where an installed program keeps its resources: `relative` (the install
// layout's path from the executables' folder to the resources, fixed when
// the program is built, "../share/vantorel") taken from the folder of
// `executable`, made plain (no "." or ".." left). Empty when that is not an
// existing folder, or either argument is empty or `relative` absolute.
std::string resourceDirBeside(const std::string& executable, const std::string& relative);
// Documents folder: VANTOREL_DOCUMENTS_DIR, else $XDG_DATA_HOME/vantorel,
// else ~/.local/share/vantorel. Missing folders are created, owner-only
// (0700), since the save file in it holds the account's session token.
std::string documentsDir();

// Folder of the installation's settings, where Linux keeps a program's
// configuration: $XDG_CONFIG_HOME/vantorel, else ~/.config/vantorel; empty
// without either variable. Read only: nothing is created here.
std::string configDir();

// Joins a relative resource name ("data/texts.csv") onto a folder. Returns
// an empty string for a name that is absolute or climbs out with "..", so
// that no outside text can point a read or a write elsewhere.
std::string join(const std::string& dir, const std::string& relative);

// Overrides for the program's lifetime (tests); empty restores the default.
void setResourceDir(const std::string& dir);
void setDocumentsDir(const std::string& dir);

}  // namespace engine::paths
