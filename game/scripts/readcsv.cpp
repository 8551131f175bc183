/*
 * Reads a text file into a key-to-text table using the first two fields of each row. LoadTexts
 * resolves the path and reads the bytes, ParseTexts cuts them into lines, and ParseCSVLine cuts
 * each line into fields. Lines are split before quotes are looked at, so a quoted field cannot
 * span two lines; a line break inside a text is written as an escape.
 */
#include "scripts/readcsv.h"

#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/base/strings.h"

namespace game {
namespace {

std::string applyEscapes(std::string text) {
  text = engine::replaceAll(std::move(text), "\\n", "\n");
  return engine::replaceAll(std::move(text), "\\,", ",");
}

void addRow(std::unordered_map<std::string, std::string>& table, std::string_view line) {
  std::vector<std::string> fields = ParseCSVLine(line, ',');
  // Only an empty line gives no fields, so blank lines add nothing to the table.
  if (fields.empty()) return;
  table[fields[0]] = fields.size() > 1 ? applyEscapes(std::move(fields[1])) : std::string();
}

}  // namespace

// The pointer leads into the table itself and is valid only as long as this Texts object keeps the
// entry.
const std::string* Texts::find(std::string_view key) const {
  const auto it = entries_.find(std::string(key));
  return it == entries_.end() ? nullptr : &it->second;
}

std::string Texts::get(std::string_view key) const {
  const std::string* text = find(key);
  return text ? *text : std::string(key);
}

// For the line a,"x, ""y""",b the fields are a, then x, "y" with its comma and single quotes kept,
// then b.
std::vector<std::string> ParseCSVLine(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == '"') {
      std::string field;
      std::size_t start = pos + 1;
      std::size_t close = line.find('"', start);
      while (true) {
        if (close == std::string_view::npos) {  // unclosed: the rest of the line
          field.append(line.substr(start));
          pos = line.size();
          break;
        }
        field.append(line.substr(start, close - start));
        // A doubled quote adds one quote and the search resumes behind the pair, so the field
        // grows piece by piece.
        if (close + 1 < line.size() && line[close + 1] == '"') {
          field.push_back('"');
          start = close + 2;
          close = line.find('"', start);
          continue;
        }
        // This may point beyond the end when the quote closes the line; the loop condition then
        // ends the parsing.
        pos = close + 2;  // past the closing quote and the one character after it
        break;
      }
      fields.push_back(std::move(field));
      continue;
    }
    const std::size_t next = line.find(separator, pos);
    if (next == std::string_view::npos) {
      fields.emplace_back(line.substr(pos));
      break;
    }
    fields.emplace_back(line.substr(pos, next - pos));
    pos = next + 1;
  }
  return fields;
}

Texts ParseTexts(std::string_view content) {
  std::unordered_map<std::string, std::string> table;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    // The last line counts even without a line break after it.
    if (end == std::string_view::npos) end = content.size();
    addRow(table, content.substr(start, end - start));
    start = end + 1;
  }
  return Texts(std::move(table));
}

Texts LoadTexts(const std::string& path, const std::string& resourceDir) {
  const std::string dir = resourceDir.empty() ? engine::paths::resourceDir() : resourceDir;
  const std::string full = engine::paths::join(dir, path);
  if (full.empty()) {
    engine::log::printParts("<WARNING> text table: refusing path outside the resources: ", path);
    return Texts();
  }
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    engine::log::printParts("<WARNING> text table: cannot read ", full);
    return Texts();
  }
  std::ostringstream content;
  content << in.rdbuf();
  return ParseTexts(content.str());
}

}  // namespace game
