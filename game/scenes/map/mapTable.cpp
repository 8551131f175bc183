/*
 * Turns a resource file into a JSON array: readMapTable loads it whole as text and hands it to
 * parseMapTable, which checks the syntax and the outermost type. Failures come back as an empty
 * array, so only the error text tells them from a table without entries.
 */
#include "scenes/map/mapTable.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/base/paths.h"

namespace game {

engine::Json parseMapTable(const std::string& text, const std::string& name, std::string* error) {
  // The last argument makes a syntax error yield a discarded value instead of an exception.
  engine::Json root = engine::Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_array()) {
    if (error) *error = name + (root.is_discarded() ? ": not JSON" : ": must be a JSON array of entries");
    return engine::Json::array();
  }
  if (error) error->clear();
  return root;
}

engine::Json readMapTable(const std::string& fileName, std::string* error) {
  const std::string path = engine::paths::join(engine::paths::resourceDir(), fileName);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = fileName + ": cannot read " + path;
    return engine::Json::array();
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseMapTable(text.str(), fileName, error);
}

void reportTableFault(const std::string& message) {
  if (engine::log::enabled()) {
    engine::log::print("<ERROR> " + message);
  } else {
    std::fprintf(stderr, "vantorel: %s\n", message.c_str());
  }
}

}  // namespace game
