// rateit: the store review link that the level end overlay's rating request
// opens - plain functions, no module object.
//
// Only the interface stands so far: the links are not built, and openURL
// opens nothing (it logs that the review link is not built), so the caller's
// own bookkeeping (the game counted as rated, its design event) is all that
// happens on a tap. The store number and the package id come from the
// installation's settings (kStoreNumberSetting, kPackageIdSetting); the
// caller hands them in.
//
// Main thread only.
#pragma once

#include <string_view>

namespace game::rateit {

inline constexpr const char* kStoreNumberSetting = "rateit.storeNumber";
inline constexpr const char* kPackageIdSetting = "rateit.packageId";

// Builds and keeps the iOS review link for the app's store number.
void setiTunesURL(std::string_view storeNumber);
// Builds and keeps the Android review link for the app's package id.
void setAndroidURL(std::string_view packageId);
// Opens the review link of the running platform.
void openURL();

}  // namespace game::rateit
