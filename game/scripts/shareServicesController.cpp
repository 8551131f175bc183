/*
 * Checks a picture name, builds the optional share link and hands both with the message to the
 * platform's share sheet. A bad picture name stops the share before any service is reached, while
 * an unusable host only drops the link. The links travel in a vector that is either empty or holds
 * one entry, so both platform branches handle a missing link without a special case.
 */
#include "scripts/shareServicesController.h"

#include <vector>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/base/settings.h"
#include "engine/base/strings.h"
#include "engine/device/device_info.h"
#include "engine/device/share_sheet.h"
#include "engine/base/service.h"

namespace game {

namespace {

constexpr const char* kAndroid = "Android";

void logOutcome(const engine::device::ShareEvent& event) {
  engine::log::printParts("share: the share sheet reports ", event.action.empty() ? "nothing" : event.action);
}

}  // namespace

std::string shareLink(const engine::Settings& settings) {
  const std::string host = settings.getOr(kShareHostSetting, "");
  // An unset host arrives as an empty string and takes the same way out as a malformed one;
  // callers test the result for emptiness.
  if (!engine::isHostName(host)) return {};
  return "https://" + host + kShareLinkPath;
}

bool isSharablePictureName(std::string_view name) {
  // Two dots are refused anywhere, so "a..b.jpg" fails as well; a lone "." would name the folder
  // itself.
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // Control characters are refused too. The cast keeps bytes above 0x7F from looking negative,
    // so UTF-8 names pass.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

void ShareServicesController::showShareIntent(const std::string& message, const std::string& imageFileName) {
  if (!isSharablePictureName(imageFileName)) {
    engine::log::print("<WARNING> share: a picture is shared only from the documents folder, by its file name");
    return;
  }
  engine::device::ShareSheet& sheet = engine::Service<engine::device::ShareSheet>::get();
  const std::string picture = engine::paths::documentsDir() + "/" + imageFileName;
  const std::string link = shareLink(engine::Service<engine::Settings>::get());
  if (link.empty()) engine::log::print("<WARNING> share: no usable share host (share.host); shared without the link");
  std::vector<std::string> links;
  if (!link.empty()) links.push_back(link);

  if (engine::Service<engine::device::DeviceInfo>::get().platformName() == kAndroid) {
    sheet.showPopup(kShareService, message, {picture}, links, logOutcome);
    return;
  }
  using Item = engine::device::ShareItem;
  std::vector<Item> items{{Item::Kind::Image, picture}};
  // Without a link this loop adds nothing, and the sheet gets the picture followed by the message.
  for (const std::string& l : links) items.push_back({Item::Kind::Url, l});
  items.push_back({Item::Kind::Text, message});
  sheet.showActivity(items, logOutcome);
}

ShareServicesController& shareServicesController() {
  static ShareServicesController module;
  return module;
}

}  // namespace game
