/*
 * Answers each query from its override first and the system second. The language falls through
 * SDL's first preferred locale, then the environment, then "en", with an empty code meaning "try
 * the next".
 */
#include "engine/device/device_info.h"

#include <SDL.h>  // Required for: SDL_GetPlatform(), SDL_GetPreferredLocales()

#include <cctype>
#include <cstdlib>


namespace engine::device {
namespace {

// "sv_SE.UTF-8" -> "sv"; "" when it holds no language.
std::string languageOf(const char* locale) {
  if (!locale) return {};
  std::string code;
  for (const char* c = locale; *c && std::isalpha(static_cast<unsigned char>(*c)); ++c) {
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
  }
  // "C.UTF-8" stops at the dot and becomes "c", which names no language.
  if (code == "c" || code == "posix") return {};
  return code;
}

}  // namespace

std::string DeviceInfo::platformName() const {
  if (overrides_.platformName) return *overrides_.platformName;
  return SDL_GetPlatform();
}

std::string DeviceInfo::environment() const {
  return overrides_.environment ? *overrides_.environment : "device";
}

std::string DeviceInfo::language() const {
  if (overrides_.language) return *overrides_.language;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    std::string code = languageOf(locales[0].language);
    // Freed only now because `languageOf` has already copied the letters out.
    SDL_free(locales);
    if (!code.empty()) return code;
  }
  // LC_ALL outranks the others in POSIX; an unset variable gives null, hence empty.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string code = languageOf(std::getenv(name));
    if (!code.empty()) return code;
  }
  return "en";
}

}  // namespace engine::device
