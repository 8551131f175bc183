// readcsv: the text table. "data/texts.csv" holds one row per text key with
// one column per language (key, English, Swedish, Spanish, Russian,
// Portuguese); the table maps each key to its English text.
//
// Field grammar of a line (ParseCSVLine):
// - A field that starts with a double quote runs to the next double quote;
//   a quote right after that closing quote is a doubled quote: it adds one
//   quote and the field runs on to the next quote. Commas inside belong to
//   the text. The one character after the closing quote is skipped,
//   whatever it is (normally the separator).
// - Any other field runs to the next separator or the end of the line and is
//   taken unchanged, quotes and backslashes included.
// - A separator at the very end adds no empty field; two in a row give an
//   empty one. An empty line gives no fields.
// - A quoted field without its closing quote takes the rest of the line.
// Escapes apply to the chosen text only, in this order: backslash-n becomes
// a line break, then backslash-comma becomes a comma.
//
// Depends on engine/base (paths). Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

// Text key -> text. Built once at start-up, read-only afterwards.
class Texts {
 public:
  Texts() = default;
  explicit Texts(std::unordered_map<std::string, std::string> entries) : entries_(std::move(entries)) {}

  // The text of `key`, or nullptr when the table lacks it.
  const std::string* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // The text of `key`; a key the table lacks shows as the key itself, so a
  // missing row is visible on screen rather than a blank.
  std::string get(std::string_view key) const;
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::unordered_map<std::string, std::string>& entries() const { return entries_; }

 private:
  std::unordered_map<std::string, std::string> entries_;
};

// The fields of one line; see the grammar above.
std::vector<std::string> ParseCSVLine(std::string_view line, char separator = ',');

// Reads `path` inside the resource folder (`resourceDir` empty: the
// program's one, engine::paths::resourceDir()). A file that cannot be read,
// or a path that leaves the folder, gives an empty table. A later row with
// the same key replaces the earlier text; a row with a key and no text
// stores an empty text.
Texts LoadTexts(const std::string& path, const std::string& resourceDir = {});

// Builds the table from the whole text of a file, as LoadTexts does.
Texts ParseTexts(std::string_view content);

}  // namespace game
