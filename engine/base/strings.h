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

// Whether `text` is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates (U+D800..U+DFFF), nothing above
// U+10FFFF.
inline bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    char32_t cp = 0, least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, cp = b & 0x1Fu, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, cp = b & 0x0Fu, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, cp = b & 0x07u, least = 0x10000;
    } else {
      return false;  // a continuation byte first, C0/C1, or F5..FF
    }
    if (n - i - 1 < static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// A UTF-8 continuation byte (10xxxxxx): never the first byte of a character.
inline bool isUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

// The longest start of `text` of at most `maxBytes` bytes that ends on a
// character boundary: a UTF-8 sequence is never cut after its lead byte
// (the cut moves back over continuation bytes).
inline std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (maxBytes >= text.size()) return text;
  std::size_t n = maxBytes;
  while (n > 0 && isUtf8Continuation(text[n])) --n;
  return text.substr(0, n);
}

// The shortest start of `text` of at least `minBytes` bytes that ends on a
// character boundary, as a length: the cut moves on over continuation bytes
// (never past the end).
inline std::size_t utf8PrefixCovering(std::string_view text, std::size_t minBytes) {
  std::size_t n = minBytes < text.size() ? minBytes : text.size();
  while (n < text.size() && isUtf8Continuation(text[n])) ++n;
  return n;
}

// True for a host name as a setting may give one: dot-separated labels of
// letters, digits and inner hyphens (at most 253 characters), optionally
// followed by ":" and a port of 1 to 5 digits. Anything else (a scheme, a
// path, a user, spaces, an empty label) is not a host name.
inline bool isHostName(std::string_view host) {
  if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
    }
    host = host.substr(0, colon);
  }
  if (host.empty() || host.size() > 253) return false;
  std::size_t labelStart = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      const std::size_t length = i - labelStart;
      if (length == 0 || length > 63 || host[labelStart] == '-' || host[i - 1] == '-') return false;
      labelStart = i + 1;
      continue;
    }
    const char c = host[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace engine
