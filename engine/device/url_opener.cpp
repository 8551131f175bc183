/*
 * Refuses every link and logs only its scheme, taken by `urlScheme`.
 */
#include "engine/device/url_opener.h"

#include <cctype>

#include "engine/base/log.h"

namespace engine::device {

std::string_view urlScheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    // Digits and signs count only after the first letter: "itms-apps:" passes, "1a:" does not, and
    // the slash in "a/b:c" makes the result empty.
    const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
  }
  return url.substr(0, colon);
}

bool DesktopUrlOpener::openURL(std::string_view url) {
  const std::string_view scheme = urlScheme(url);
  log::printParts("open URL: the desktop opens no links (", scheme.empty() ? "no scheme" : scheme, ")");
  return false;
}

}  // namespace engine::device
