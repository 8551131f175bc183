/*
 * Builds one store link per platform from checked parts and opens the one that matches the running
 * platform. The setters and openURL meet in a single static Links value, where an empty string
 * means unset, so a setter has to succeed before openURL can open anything. Whatever goes into a
 * link is validated first, which is why the parts are joined without any escaping.
 */
#include "scripts/rateit.h"

#include <cctype>

#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/base/strings.h"
#include "engine/device/analytics.h"
#include "engine/device/device_info.h"
#include "engine/device/url_opener.h"
#include "engine/base/service.h"

namespace game::rateit {

namespace {

constexpr const char* kIos = "iPhone OS";
constexpr const char* kAndroid = "Android";
constexpr std::size_t kMaxIdLength = 255;

struct Links {
  std::string iTunes;
  std::string android;
};

// The value is created on first use and lives until the program ends. iTunesURL and androidURL
// return references into it, so a later set or forgetLinks changes what a holder of such a
// reference sees.
Links& links() {
  static Links kept;
  return kept;
}

bool isStoreNumber(std::string_view number) {
  if (number.empty() || number.size() > kMaxIdLength) return false;
  for (char c : number) {
    // The cast matters because isdigit is undefined for negative values, which a plain char may
    // hold for non-ASCII bytes.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A dotted name: segments of letters, digits and "_", each starting with a
// letter ("com.example.game").
bool isPackageId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  bool segmentStart = true;
  for (char c : id) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.') {
      // A dot where a segment should start means an empty segment, so ".a" and "a..b" fail here.
      if (segmentStart) return false;
      segmentStart = true;
      continue;
    }
    if (segmentStart ? !std::isalpha(u) : !(std::isalnum(u) || c == '_')) return false;
    segmentStart = false;
  }
  // Still waiting for a segment means the name ended in a dot, as in "a."; a single segment such
  // as "game" passes.
  return !segmentStart;
}

}  // namespace

void setiTunesURL(std::string_view storeNumber) {
  const std::string host = engine::Service<engine::Settings>::get().getOr(kStoreHostSetting, "");
  // Cleared before the checks so that a rejected value cannot leave the previous link in use.
  links().iTunes.clear();
  if (!isStoreNumber(storeNumber) || !engine::isHostName(host)) {
    engine::log::print("rateit: no iOS review link (the store host or the store number is not set or not usable)");
    return;
  }
  links().iTunes = "itms-apps://" + host + "/WebObjects/MZStore.woa" + "/wa/viewContentsUserReviews?" +
                   "type=Purple+Software&id=" + std::string(storeNumber);
}

void setAndroidURL(std::string_view packageId) {
  links().android.clear();
  if (!isPackageId(packageId)) {
    engine::log::print("rateit: no Android review link (the package id is not set or not usable)");
    return;
  }
  links().android = "market://details?id=" + std::string(packageId);
}

void openURL() {
  // The event goes out before the link is looked up, so a tap is counted even when nothing can be
  // opened.
  engine::Service<engine::device::Analytics>::get().designEvent(kPressedRateItEvent);
  const std::string platform = engine::Service<engine::device::DeviceInfo>::get().platformName();
  const std::string* link = platform == kIos ? &links().iTunes : platform == kAndroid ? &links().android : nullptr;
  if (!link) {
    engine::log::print("rateit: no store review page on this platform");
    return;
  }
  if (link->empty()) {
    engine::log::print("rateit: the review link of this platform is not set; nothing opens");
    return;
  }
  if (!engine::Service<engine::device::UrlOpener>::get().openURL(*link)) engine::log::print("rateit: the review page could not be opened");
}

const std::string& iTunesURL() { return links().iTunes; }
const std::string& androidURL() { return links().android; }

void forgetLinks() { links() = Links{}; }

}  // namespace game::rateit
