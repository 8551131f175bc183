// rateit: the store review link - plain functions, no module object. The
// level end overlay sets both links (from the installation's settings) just
// before it shows its rating request, and opens the link on its tap.
//
// iOS link: "itms-apps://" + the store host (setting "rateit.storeHost") +
// "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id="
// + the app's store number. Android link: "market://details?id=" + the
// app's package id. The caller hands in the store number and the package id
// (settings kStoreNumberSetting, kPackageIdSetting). Each set replaces the
// link it builds; a value that cannot make a link (empty, a store number
// that is not all digits, a package id that is not a dotted name, no usable
// store host) leaves that link unset, said in the log.
//
// openURL sends the design event "vantorel:pressedRATEIT" (no value), then
// opens the iOS link on "iPhone OS" and the Android link on "Android"; on
// any other platform, and with the platform's link unset, it opens nothing.
//
// The links are kept until the program ends (forgetLinks for tests). The
// link opener, the analytics client, the device info and the settings are
// program services (engine::Service), reached at each use. Main thread
// only.
#pragma once

#include <string>
#include <string_view>

namespace game::rateit {

inline constexpr const char* kStoreNumberSetting = "rateit.storeNumber";
inline constexpr const char* kPackageIdSetting = "rateit.packageId";
inline constexpr const char* kStoreHostSetting = "rateit.storeHost";
inline constexpr const char* kPressedRateItEvent = "vantorel:pressedRATEIT";

// Builds and keeps the iOS review link for the app's store number.
void setiTunesURL(std::string_view storeNumber);
// Builds and keeps the Android review link for the app's package id.
void setAndroidURL(std::string_view packageId);
// Opens the review link of the running platform.
void openURL();

// The links as kept (empty: unset).
const std::string& iTunesURL();
const std::string& androidURL();
// Forgets both links (tests).
void forgetLinks();

}  // namespace game::rateit
