// widget_noticebanner: notice banners, coloured strips with a short text
// that start a rewarded video, a share, the daily slot machine or nothing
// when tapped. No screen or module shows one; the module stands ready. In
// the same look it also tells the player when progress cannot be kept
// (showProgressNotice, shown over every screen by start-up).
//
// A banner is built at once into the given group, back to front: the strip
// (frame "pixel" of "Main", "RGB888", as wide as asked and as high as its
// kind says, centred at (W/2, y), tinted green), the kind's texts (default
// font, size 30, red, each centred at its x and at y) and an invisible hit
// area of the strip's size at the same place. Its tap is always handled.
//
//   kind        height  texts (x)                                   tap
//   "video"     80      "Watch Video to Earn Coins" (W/2)           showVideo; when rewarded +20
//                                                                   nuts (videoCoinCollected); then
//                                                                   the banner goes
//   "gift"      80      "New Gift!" (W/2-100), "Claim Now" (W/2+200) nothing
//   "highscore" 160     "New HighScore!" (W/2-100),                 showShareIntent("Test Message",
//                       "Share your success" (W/2+200)              "Default.jpg"); the banner stays
//   "slots"     80      "Play for a Prize" (W/2-100)                the slot machine in the banner's
//                                                                   group (no result list, ignoring
//                                                                   "Rotot" on every reel, showAd at
//                                                                   its end); then the banner goes
//   "gifttime"  80      "Gift in: " + params' time (W/2-100)        nothing
//
// Any other kind builds nothing. The module keeps the last group given to
// it as `displayGroup` (a handle: it does not keep the group alive). A
// video's answer that comes after the banner has gone still credits the
// reward the player watched for, and removes nothing.
//
// Depends on spriteSheetController, chartboost_interstitials,
// shareServicesController, widget_slotMachine and dataControl. Main thread
// only.
#pragma once

#include <optional>
#include <string_view>

#include "engine/scene/display_object.h"

namespace game {

struct NoticeBannerParams {
  std::optional<double> time;  // the "gifttime" kind's count
};

// What newNoticeBanner returns: the params it was given.
struct NoticeBanner {
  NoticeBannerParams params;
};

inline constexpr float kNoticeBannerHeight = 80;
inline constexpr float kNoticeBannerTallHeight = 160;  // "highscore"
inline constexpr float kNoticeBannerFontSize = 30;
inline constexpr const char* kNoticeBannerShareMessage = "Test Message";

// The notice that progress cannot be kept: the banners' strip and text,
// the whole width, centred this far below the shown band's top (under the
// screens' top row of counters), for this long (ms) or until tapped.
inline constexpr float kProgressNoticeDrop = 170;
inline constexpr double kProgressNoticeMs = 5000;
inline constexpr const char* kProgressNoticeTextKey = "notice.nosave";

class WidgetNoticeBanner {
 public:
  NoticeBanner newNoticeBanner(std::string_view kind, float width, float y, engine::Group& group,
                               NoticeBannerParams params = {});
  // Shows the progress notice in `group` (on the runtime that shows it);
  // it removes itself.
  void showProgressNotice(engine::Group& group);

  engine::Ref<engine::Group> displayGroup;
};

WidgetNoticeBanner& widget_noticebanner();

}  // namespace game
