#include "engine/base/paths.h"

#include <sys/stat.h>  // Required for: mkdir() and chmod() with a mode
#include <unistd.h>    // Required for: geteuid()

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

// Both are set by the build (engine/base/CMakeLists.txt): the build tree's
// resource folder, and the install layout's path from the executables'
// folder to the installed resources.
#ifndef VANTOREL_DEFAULT_RESOURCE_DIR
#define VANTOREL_DEFAULT_RESOURCE_DIR "resources"
#endif
#ifndef VANTOREL_INSTALLED_RESOURCE_DIR
#define VANTOREL_INSTALLED_RESOURCE_DIR "../share/vantorel"
#endif

namespace engine::paths {
namespace {
std::string gResourceOverride;
std::string gDocumentsOverride;

std::string fromEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string();
}

// Creates every missing folder of `dir` readable by the owner alone: the
// documents folder holds the account's session token. Folders that already
// exist keep their modes (a folder named by the environment may be shared on
// purpose).
void createPrivateFolders(const std::filesystem::path& dir) {
  std::filesystem::path built;
  for (const auto& part : dir) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

// The game's own default folder, made by an older version with the usual
// 0755, is made owner-only too: it is ours alone.
void makePrivate(const std::filesystem::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 077) != 0) {
    ::chmod(dir.c_str(), st.st_mode & 0700);
  }
}

// The installed resource folder beside this process's own executable, looked
// up once: the executable does not move while it runs. The kernel's link
// names the file that was started, whatever path or symlink started it.
const std::string& installedResourceDir() {
  static const std::string dir = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : resourceDirBeside(exe.string(), VANTOREL_INSTALLED_RESOURCE_DIR);
  }();
  return dir;
}

// For a program started from outside its build tree (an installed one):
// the folder beside it where its resources belong, whether or not it is
// there; empty for the build's own programs.
std::string expectedInstalledResourceDir() {
  const std::filesystem::path build = std::filesystem::path(VANTOREL_DEFAULT_RESOURCE_DIR).parent_path();
  const std::filesystem::path rel(VANTOREL_INSTALLED_RESOURCE_DIR);
  if (build.empty() || !build.is_absolute() || rel.is_absolute()) return {};
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  const std::filesystem::path inside = exe.lexically_normal().lexically_relative(build.lexically_normal());
  if (!inside.empty() && *inside.begin() != "..") return {};
  std::string out = (exe.parent_path() / rel).lexically_normal().string();
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

std::string resourceDir() {
  if (!gResourceOverride.empty()) return gResourceOverride;
  if (auto env = fromEnv("VANTOREL_RESOURCE_DIR"); !env.empty()) return env;
  if (const std::string& installed = installedResourceDir(); !installed.empty()) return installed;
  // An installed program whose folder is gone must not take the build's
  // (which may not be there either): its own is named, so a check says so.
  static const std::string expected = expectedInstalledResourceDir();
  if (!expected.empty()) return expected;
  return VANTOREL_DEFAULT_RESOURCE_DIR;
}

std::string resourceDirBeside(const std::string& executable, const std::string& relative) {
  const std::filesystem::path exe(executable), rel(relative);
  if (executable.empty() || relative.empty() || rel.is_absolute()) return {};
  const std::filesystem::path dir = (exe.parent_path() / rel).lexically_normal();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return {};
  std::string out = dir.string();
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string documentsDir() {
  std::filesystem::path dir = gDocumentsOverride;
  if (dir.empty()) dir = fromEnv("VANTOREL_DOCUMENTS_DIR");
  bool ours = false;
  if (dir.empty()) {
    if (auto xdg = fromEnv("XDG_DATA_HOME"); !xdg.empty()) {
      dir = std::filesystem::path(xdg) / "vantorel";
      ours = true;
    } else if (auto home = fromEnv("HOME"); !home.empty()) {
      dir = std::filesystem::path(home) / ".local" / "share" / "vantorel";
      ours = true;
    } else {
      dir = ".";
    }
  }
  createPrivateFolders(dir);
  if (ours) makePrivate(dir);
  return dir.string();
}

std::string configDir() {
  if (auto xdg = fromEnv("XDG_CONFIG_HOME"); !xdg.empty()) return (std::filesystem::path(xdg) / "vantorel").string();
  if (auto home = fromEnv("HOME"); !home.empty()) {
    return (std::filesystem::path(home) / ".config" / "vantorel").string();
  }
  return {};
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
