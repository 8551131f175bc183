// Settings: values that belong to the installation, not the source (service
// keys, hosts, sender numbers, time-outs).
//
// Read from a settings file of `key = value` lines and from the environment,
// the environment winning: key "backend.host" is also read from
// VANTOREL_BACKEND_HOST. Values are never logged; `describe()` lists only the
// names that are set. Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace engine {

class Settings {
 public:
  Settings() = default;

  // Reads a settings file; a missing file is not an error (returns false and
  // keeps what was there). Lines starting with '#' and blank lines are skipped.
  bool loadFile(const std::string& path);
  // Puts a value in by hand (tests, defaults).
  void set(const std::string& key, const std::string& value);

  // The environment variable beats the file; nothing found gives nullopt.
  std::optional<std::string> get(const std::string& key) const;
  std::string getOr(const std::string& key, const std::string& fallback) const;
  double getNumber(const std::string& key, double fallback) const;

  // Names of the keys set in the file or by hand (never their values).
  std::string describe() const;

  // "backend.host" -> "VANTOREL_BACKEND_HOST"
  static std::string environmentName(const std::string& key);

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace engine
