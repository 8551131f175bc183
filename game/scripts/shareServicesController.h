// shareServicesController: opens the platform's share sheet with a message,
// a picture from the documents folder and the game's share link. Callers:
// the share plate of the button factory (the run's boast and the last run's
// picture "Default.jpg") and the notice banners' high-score kind.
//
// On "Android" the share service's popup gets the message, exactly one
// picture and one link; on every other platform the activity sheet gets
// three items in this order: the picture, the link, the message. What the
// sheet reports is only logged; nothing reaches the caller.
//
// The share link is "https://" + the setting "share.host" +
// "/sharevantorel". A host that is not set, or is not a host name, gives a
// share without a link (said in the log). A picture is taken only by a
// plain file name inside the documents folder: a name with "/", "\" or ".."
// (or empty) is refused, and then nothing is shared.
//
// The share sheet, the device info and the settings are program services
// (engine::Service), reached at each use. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Settings;
}

namespace game {

inline constexpr const char* kShareHostSetting = "share.host";
inline constexpr const char* kShareLinkPath = "/sharevantorel";
inline constexpr const char* kShareService = "share";

// The share link for these settings; empty without a usable host.
std::string shareLink(const engine::Settings& settings);

// True for a picture name this module shares: one plain file name.
bool isSharablePictureName(std::string_view name);

class ShareServicesController {
 public:
  void showShareIntent(const std::string& message, const std::string& imageFileName);
};

// The program's module (it keeps nothing).
ShareServicesController& shareServicesController();

}  // namespace game
