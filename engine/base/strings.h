// Small text helpers shared by the engine and the game.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Every occurrence of `from` replaced by `to`, left to right, without
// rescanning what was put in (so "aa" -> "a" over "aaaa" gives "aa").
// An empty `from` changes nothing.
inline std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace engine
