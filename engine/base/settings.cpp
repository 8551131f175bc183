/*
 * Keeps trimmed key/value pairs in one map, filled by loadFile() and set(), where a later value
 * replaces an earlier one. Every lookup goes through get(), which asks the environment anew each
 * time before the map, so getOr() and getNumber() follow the same precedence.
 */
#include "engine/base/settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace engine {
namespace {
std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}
}  // namespace

bool Settings::loadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // Splits at the first '=' only, so "a = b=c" gives key "a" and value "b=c".
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(t.substr(0, eq));
    if (key.empty()) continue;
    values_[key] = trim(t.substr(eq + 1));
  }
  return true;
}

void Settings::set(const std::string& key, const std::string& value) { values_[key] = value; }

std::optional<std::string> Settings::get(const std::string& key) const {
  // A variable set to empty text still counts as found and hides the file's value; getNumber()
  // then uses its fallback.
  if (const char* env = std::getenv(environmentName(key).c_str())) return std::string(env);
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  return std::nullopt;
}

std::string Settings::getOr(const std::string& key, const std::string& fallback) const {
  auto v = get(key);
  return v ? *v : fallback;
}

double Settings::getNumber(const std::string& key, double fallback) const {
  auto v = get(key);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  const double d = std::strtod(v->c_str(), &end);
  // The whole text must parse: "2.5" gives 2.5, "2.5s" the fallback.
  return (end && *end == '\0') ? d : fallback;
}

std::string Settings::describe() const {
  std::string out;
  for (const auto& [k, _] : values_) {
    if (!out.empty()) out += ", ";
    out += k;
  }
  return out;
}

// Different keys can share a variable: "a.b" and "a_b" both give VANTOREL_A_B.
std::string Settings::environmentName(const std::string& key) {
  std::string name = "VANTOREL_";
  for (char c : key) {
    name += std::isalnum(static_cast<unsigned char>(c))
                ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                : '_';
  }
  return name;
}

}  // namespace engine
