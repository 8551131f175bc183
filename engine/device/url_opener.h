// Opening a link with the system (a store's review page, a web page).
//
// The desktop client opens nothing: the links this game opens are the phone
// stores' review pages ("itms-apps://", "market://"), which a desktop has no
// handler for, so it says so (naming only the link's scheme: a link's path
// and query may carry ids) and answers false.
//
// Main thread only.
#pragma once

#include <string_view>

namespace engine::device {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the system took the link.
  virtual bool openURL(std::string_view url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
 public:
  bool openURL(std::string_view url) override;
};

// The scheme of a link ("market" of "market://details?id=x"); empty when it
// has none.
std::string_view urlScheme(std::string_view url);

}  // namespace engine::device
