#include "engine/base/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef VANTOREL_DEFAULT_RESOURCE_DIR
#define VANTOREL_DEFAULT_RESOURCE_DIR "resources"
#endif

namespace engine::paths {
namespace {
std::string gResourceOverride;
std::string gDocumentsOverride;

std::string fromEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string();
}
}  // namespace

std::string resourceDir() {
  if (!gResourceOverride.empty()) return gResourceOverride;
  if (auto env = fromEnv("VANTOREL_RESOURCE_DIR"); !env.empty()) return env;
  return VANTOREL_DEFAULT_RESOURCE_DIR;
}

std::string documentsDir() {
  std::string dir = gDocumentsOverride;
  if (dir.empty()) dir = fromEnv("VANTOREL_DOCUMENTS_DIR");
  if (dir.empty()) {
    if (auto xdg = fromEnv("XDG_DATA_HOME"); !xdg.empty()) {
      dir = xdg + "/vantorel";
    } else if (auto home = fromEnv("HOME"); !home.empty()) {
      dir = home + "/.local/share/vantorel";
    } else {
      dir = ".";
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::string join(const std::string& dir, const std::string& relative) {
  const std::filesystem::path rel(relative);
  if (relative.empty() || rel.is_absolute()) return {};
  for (const auto& part : rel) {
    if (part == "..") return {};
  }
  return (std::filesystem::path(dir) / rel).string();
}

void setResourceDir(const std::string& dir) { gResourceOverride = dir; }
void setDocumentsDir(const std::string& dir) { gDocumentsOverride = dir; }

}  // namespace engine::paths
