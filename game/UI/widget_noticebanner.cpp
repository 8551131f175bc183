/*
 * Builds tappable notice strips out of a table of kinds and a separate timed notice about
 * progress. newNoticeBanner looks the kind up, then adds strip, texts and hit area straight to the
 * caller's group, so the parts have no common parent and are remembered in a shared list for
 * removal. The area's tap handler does the kind's action and, for some kinds, empties the screen
 * of that list. showProgressNotice puts the same look into a group of its own, which a tap or a
 * timer removes.
 */
#include "UI/widget_noticebanner.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UI/widget_button.h"  // kShareImageFile
#include "UI/widget_slotMachine.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scripts/chartboost_interstitials.h"
#include "scripts/shareServicesController.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kStripFamily = "Main";
constexpr const char* kStripFormat = "RGB888";
constexpr const char* kStripFrame = "pixel";
const engine::Color kStripTint{0, 1, 0, 1};
const engine::Color kTextColour{1, 0, 0, 1};

enum class Tap { Video, Share, Slots, Nothing };

struct BannerText {
  std::string text;
  float dx;  // from W/2
};

struct Kind {
  std::string_view name;
  float height;
  Tap tap;
};
// The height sizes both the strip and the hit area. A name added here also needs its branch in
// textsOf, or it shows the "Gift in: " line.
constexpr std::array<Kind, 5> kKinds{{
    {"video", kNoticeBannerHeight, Tap::Video},
    {"gift", kNoticeBannerHeight, Tap::Nothing},
    {"highscore", kNoticeBannerTallHeight, Tap::Share},
    {"slots", kNoticeBannerHeight, Tap::Slots},
    {"gifttime", kNoticeBannerHeight, Tap::Nothing},
}};

std::vector<BannerText> textsOf(std::string_view kind, const NoticeBannerParams& params) {
  if (kind == "video") return {{"Watch Video to Earn Coins", 0}};
  if (kind == "gift") return {{"New Gift!", -100}, {"Claim Now", 200}};
  if (kind == "highscore") return {{"New HighScore!", -100}, {"Share your success", 200}};
  if (kind == "slots") return {{"Play for a Prize", -100}};
  // The last return serves "gifttime". Without a time the line is just "Gift in: ", with no number
  // after it.
  return {{"Gift in: " + (params.time ? numberText(*params.time) : std::string()), -100}};
}

// The banner's parts, removed together; parts already gone are skipped.
using Parts = std::vector<engine::Ref<engine::DisplayObject>>;
void removeParts(const Parts& parts) {
  for (const auto& part : parts) {
    if (engine::DisplayObject* object = part.get()) object->removeSelf();
  }
}

// The machine's end action shows an interstitial when one is ready.
void openSlotMachine(engine::Group& group) {
  const SlotSymbols ignore{"Rotot", "Rotot", "Rotot"};
  widget_slotMachine().CreateSlotMachine(group, SlotSymbols{}, ignore, [] { chartboost_interstitials().showAd(); });
}

}  // namespace

NoticeBanner WidgetNoticeBanner::newNoticeBanner(std::string_view kind, float width, float y,
                                                 engine::Group& group, NoticeBannerParams params) {
  // Set before the kind is looked up, so an unknown kind replaces the remembered group too.
  displayGroup = group.refAs<engine::Group>();
  NoticeBanner banner{params};
  const Kind* found = nullptr;
  for (const Kind& k : kKinds) {
    if (k.name == kind) found = &k;
  }
  if (!found) return banner;

  const auto centre = static_cast<float>(globals().G_screenWidth / 2);
  // Shared because the tap handler and the video's callback both hold it: the callback can run
  // after the area and its handler have gone, and its own pointer keeps the list alive.
  auto parts = std::make_shared<Parts>();
  if (std::unique_ptr<engine::Image> strip = spriteSheetController().getImageFromSpriteSheet(
          kStripFamily, kStripFormat, kStripFrame, width, found->height)) {
    strip->x = centre;
    strip->y = y;
    strip->fill = kStripTint;
    strip->name = "noticeBannerStrip";
    parts->push_back(group.insert(std::move(strip)));
  } else {
    // Only the strip is left out; texts and hit area are still built, so the banner can still be
    // read and tapped.
    engine::log::printParts("<WARNING> widget_noticebanner: no frame ", kStripFrame);
  }
  for (const BannerText& t : textsOf(kind, params)) {
    auto text = group.emplace<engine::Text>(
        t.text, engine::TextStyle{globals().fonts.defaultFont, kNoticeBannerFontSize, engine::TextAlign::Center});
    // With a screen 768 wide the centre is 384, so the texts of "gift" sit at 284 and 584.
    text->x = centre + t.dx;
    text->y = y;
    text->fill = kTextColour;
    text->name = "noticeBannerText";
    parts->push_back(text);
  }
  // Added last, so it lies above the strip and the texts. It draws nothing, and isHitTestable is
  // what lets it take taps while invisible.
  auto area = group.emplace<engine::Rect>(width, found->height);
  area->x = centre;
  area->y = y;
  area->isVisible = false;
  area->isHitTestable = true;
  area->name = "noticeBannerArea";
  parts->push_back(area);

  // The handler keeps a handle instead of the `group` reference, since it runs long after this
  // call and the group may be gone by then.
  const engine::Ref<engine::Group> home = group.refAs<engine::Group>();
  const Tap tap = found->tap;
  area->onTap = [tap, parts, home](const engine::TapEvent&) {
    switch (tap) {
      case Tap::Video:
        chartboost_interstitials().showVideo([parts](bool rewarded) {
          // Only the credit depends on the reward; the banner is removed after an unrewarded
          // answer as well.
          if (rewarded) dataControl().videoCoinCollected();
          removeParts(*parts);
        });
        break;
      case Tap::Share:
        shareServicesController().showShareIntent(kNoticeBannerShareMessage, kShareImageFile);
        break;
      case Tap::Slots:
        if (home) openSlotMachine(*home);
        removeParts(*parts);
        break;
      case Tap::Nothing:
        break;
    }
    return true;
  };
  return banner;
}

void WidgetNoticeBanner::showProgressNotice(engine::Group& group) {
  engine::Runtime* runtime = engine::runtimeOf(group);
  // Checked before anything is built: without a runtime there is no timer to take the notice away.
  if (!runtime) return;
  const Globals& g = globals();
  const auto width = static_cast<float>(g.G_screenWidth);
  auto notice = group.emplace<engine::Group>();
  notice->name = "progressNotice";
  // With a display top of 0 the centre is at 170 and the strip, 80 high, covers 130 to 210.
  const float y = static_cast<float>(g.G_displayTop) + kProgressNoticeDrop;
  if (std::unique_ptr<engine::Image> strip = spriteSheetController().getImageFromSpriteSheet(
          kStripFamily, kStripFormat, kStripFrame, width, kNoticeBannerHeight)) {
    strip->x = width / 2;
    strip->y = y;
    strip->fill = kStripTint;
    notice->insert(std::move(strip));
  }
  auto text = notice->emplace<engine::Text>(
      textOf(group, kProgressNoticeTextKey),
      engine::TextStyle{g.fonts.defaultFont, kNoticeBannerFontSize, engine::TextAlign::Center});
  text->x = width / 2;
  text->y = y;
  text->fill = kTextColour;
  text->name = "progressNoticeText";
  auto area = notice->emplace<engine::Rect>(width, kNoticeBannerHeight);
  area->x = width / 2;
  area->y = y;
  area->isVisible = false;
  area->isHitTestable = true;
  const engine::Ref<engine::Group> shown = notice;
  area->onTap = [shown](const engine::TapEvent&) {
    if (engine::Group* n = shown.get()) n->removeSelf();
    return true;
  };
  // Tap and timer may both try to remove the notice; whichever comes second finds the handle empty
  // and does nothing.
  runtime->timers().performWithDelay(
      kProgressNoticeMs,
      [shown](const engine::TimerEvent&) {
        if (engine::Group* n = shown.get()) n->removeSelf();
      },
      1, engine::Owner(notice));
}

WidgetNoticeBanner& widget_noticebanner() {
  static WidgetNoticeBanner module;
  return module;
}

}  // namespace game
