// The notice banners: the five kinds and an unknown one, what each tap does
// (a rewarded video's 20 nuts, the share sheet, nothing), and a video's
// answer after the banner has gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UI/widget_noticebanner.h"
#include "UI/widget_slotMachine.h"
#include "scenes/game/dataControl.h"
#include "scripts/chartboost_interstitials.h"
#include "support/fake_platform.h"
#include "support/ui_fixture.h"

namespace {

using game::dataControl;
using game::widget_noticebanner;

// Each test builds banners in `group` and drives them with taps at canvas coordinates, while
// `platform_` stands in for the ad service, share sheet and analytics, so a test can both feed
// answers in and read back what was asked for. Every banner is centred on x = 384, which is why
// the taps land there. `tapsBelow` counts the taps that no banner took, so it tells a banner that
// swallows a tap from one that has gone.
class NoticeBanner : public uitest::UiFixture {
 protected:
  // The base set-up has to run first, because the platform and the stage objects are attached to
  // its runtime. `below` is 768 by 1382 centred on (384, 691), so it spans the canvas from (0, 0)
  // to (768, 1382); sent to the back, it gets a tap only when nothing in `group` takes it.
  void SetUp() override {
    UiFixture::SetUp();
    game::resetSlotMachineModule();
    platform_.install(&rt());
    group = rt().stage().emplace<engine::Group>();
    below = rt().stage().emplace<engine::Rect>(768, 1382);
    below->x = 384;
    below->y = 691;
    below->toBack();
    below->onTap = [this](const engine::TapEvent&) {
      ++tapsBelow;
      return true;
    };
  }
  // Undone in reverse: the modules are reset while the fake platform is still installed, and the
  // runtime goes last.
  void TearDown() override {
    game::resetSlotMachineModule();
    game::resetChartboostInterstitials();
    platform_.uninstall();
    UiFixture::TearDown();
  }
  // Gathers the captions in child order. The cast gives an empty reference for the strip and the
  // hit area, so those are skipped.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (int i = 0; i < group->numChildren(); ++i) {
      if (auto t = group->child(i).as<engine::Text>()) out.push_back(t->text());
    }
    return out;
  }

  fakes::Platform platform_{"Linux"};
  engine::Ref<engine::Group> group;
  engine::Ref<engine::Rect> below;
  int tapsBelow = 0;
};

// The child order matters as well as the contents: strip first, captions over it, hit area last
// and so on top of both.
TEST_F(NoticeBanner, FiveKindsDrawStripTextsAndHitAreaInThatOrder) {
  struct Text {
    std::string text;
    float x;
  };
  struct Case {
    const char* kind;
    float height;
    std::vector<Text> texts;
  } cases[] = {
      {"video", 80, {{"Watch Video to Earn Coins", 384}}},
      {"gift", 80, {{"New Gift!", 284}, {"Claim Now", 584}}},
      {"highscore", 160, {{"New HighScore!", 284}, {"Share your success", 584}}},
      {"slots", 80, {{"Play for a Prize", 284}}},
      {"gifttime", 80, {{"Gift in: 5", 284}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A fresh group for each kind keeps the child indices below starting at 0 and shows that
    // `displayGroup` follows the latest call.
    auto banners = group->emplace<engine::Group>();
    game::NoticeBannerParams params;
    params.time = 5;
    const game::NoticeBanner banner = widget_noticebanner().newNoticeBanner(c.kind, 600, 300, *banners, params);
    EXPECT_EQ(banner.params.time, 5);
    EXPECT_TRUE(widget_noticebanner().displayGroup == banners);
    // One strip and one hit area besides the captions: "gift" has two captions, so 4 children;
    // "slots" has one, so 3.
    ASSERT_EQ(banners->numChildren(), static_cast<int>(c.texts.size()) + 2);

    auto strip = banners->child(0).as<engine::Image>();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->name, "noticeBannerStrip");
    EXPECT_EQ(strip->frame.name, "pixel");
    EXPECT_FLOAT_EQ(strip->width, 600);
    EXPECT_FLOAT_EQ(strip->height, c.height);
    EXPECT_FLOAT_EQ(strip->x, 384);
    EXPECT_FLOAT_EQ(strip->y, 300);
    EXPECT_EQ(strip->fill, (engine::Color{0, 1, 0, 1}));
    // Caption i is child i + 1, since the strip holds index 0.
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      auto text = banners->child(static_cast<int>(i) + 1).as<engine::Text>();
      ASSERT_TRUE(text);
      EXPECT_EQ(text->text(), c.texts[i].text);
      EXPECT_FLOAT_EQ(text->x, c.texts[i].x);
      EXPECT_FLOAT_EQ(text->y, 300);
      EXPECT_EQ(text->style().size, 30);
      EXPECT_EQ(text->style().font, "Roboto-Black");
      EXPECT_EQ(text->style().align, engine::TextAlign::Center);
      EXPECT_EQ(text->fill, (engine::Color{1, 0, 0, 1}));
    }
    // The area is not drawn but still hit-testable, so it can take taps over the whole strip
    // without showing.
    auto area = banners->child(banners->numChildren() - 1).as<engine::Rect>();
    ASSERT_TRUE(area);
    EXPECT_FALSE(area->isVisible);
    EXPECT_TRUE(area->isHitTestable);
    EXPECT_FLOAT_EQ(area->width, 600);
    EXPECT_FLOAT_EQ(area->height, c.height);
    EXPECT_FLOAT_EQ(area->x, 384);
    EXPECT_FLOAT_EQ(area->y, 300);
    banners->removeSelf();
  }
}

// Kinds match exactly: a capital letter, an empty string or a trailing space is enough to miss.
// `displayGroup` is set even then, so it does not tell whether a banner was built.
TEST_F(NoticeBanner, AnUnknownKindBuildsNothingAndReturnsItsParams) {
  for (const char* kind : {"Video", "", "gift "}) {
    game::NoticeBannerParams params;
    params.time = 12;
    const game::NoticeBanner banner = widget_noticebanner().newNoticeBanner(kind, 600, 300, *group, params);
    EXPECT_EQ(banner.params.time, 12) << kind;
    EXPECT_EQ(group->numChildren(), 0) << kind;
    EXPECT_TRUE(widget_noticebanner().displayGroup == group);
  }
}

// Whole numbers print without a decimal point, fractions keep theirs, 90 is not turned into
// minutes, and a missing time leaves the caption ending after the colon and space.
TEST_F(NoticeBanner, GiftTimeShowsItsCountAsItIs) {
  struct Case {
    std::optional<double> time;
    const char* text;
  } cases[] = {{5, "Gift in: 5"}, {90, "Gift in: 90"}, {2.5, "Gift in: 2.5"}, {std::nullopt, "Gift in: "}};
  for (const Case& c : cases) {
    group->removeAllChildren();
    widget_noticebanner().newNoticeBanner("gifttime", 600, 300, *group, {c.time});
    EXPECT_EQ(texts(), std::vector<std::string>{c.text});
  }
}

// The credit hangs on the "reward" answer, not on "closed", which arrives in both cached cases.
TEST_F(NoticeBanner, AVideoBannerCreditsTwentyNutsOnlyWhenRewardedAndGoesEitherWay) {
  struct Case {
    const char* what;
    bool cached;
    std::vector<const char*> responses;  // what the service reports after the show
    int nuts;
  } cases[] = {
      {"no video cached", false, {}, 0},
      {"closed without a reward", true, {"closed"}, 0},
      {"rewarded", true, {"reward", "closed"}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both modules start afresh for each case, and `before` is read after the reset so the
    // difference covers this case alone.
    game::resetChartboostInterstitials();
    game::resetDataControlModule();
    const int before = dataControl().totalCoins;
    group->removeAllChildren();
    widget_noticebanner().newNoticeBanner("video", 600, 300, *group);
    // The video becomes available only after the banner is built, so the tap must go by what is
    // cached at that moment.
    if (c.cached) platform_.adService.videos.insert("Revive");
    tap(384, 300);
    // With no video cached this loop does not run, so there the tap alone must have removed the
    // banner.
    for (const char* response : c.responses) platform_.adService.emit("rewardedVideo", response, "Revive");
    EXPECT_EQ(dataControl().totalCoins - before, c.nuts);
    EXPECT_EQ(group->numChildren(), 0) << "strip, text and hit area gone";
    tap(384, 300);
    EXPECT_EQ(dataControl().totalCoins - before, c.nuts) << "nothing left to tap";
  }
  // Three cases with two taps each: the banner takes the first, and the second falls through,
  // giving 3.
  EXPECT_EQ(tapsBelow, 3) << "the second taps, once the banners had gone";
}

TEST_F(NoticeBanner, AVideoThatEndsAfterItsBannerWentStillPaysAndRemovesNothingElse) {
  widget_noticebanner().newNoticeBanner("video", 600, 300, *group);
  platform_.adService.videos.insert("Revive");
  tap(384, 300);
  const int before = dataControl().totalCoins;
  // The group goes while the video is still showing, so the answers below reach a banner whose
  // objects no longer stand on the stage.
  group->removeSelf();
  step();
  platform_.adService.emit("rewardedVideo", "reward", "Revive");
  platform_.adService.emit("rewardedVideo", "closed", "Revive");
  EXPECT_EQ(dataControl().totalCoins - before, 20) << "the player watched for it";
  EXPECT_TRUE(below) << "nothing else removed";
}

TEST_F(NoticeBanner, AHighScoreBannerSharesOnEveryTapAndStays) {
  widget_noticebanner().newNoticeBanner("highscore", 600, 300, *group);
  tap(384, 300);
  // The strip is 160 high around y = 300, so it reaches down to 380; on an 80-high strip, ending
  // at 340, this tap would miss.
  tap(384, 370);  // near the bottom edge of the 160-high strip
  ASSERT_EQ(platform_.shareSheet.shares.size(), 2u);
  for (const fakes::RecordedShare& share : platform_.shareSheet.shares) {
    ASSERT_EQ(share.items.size(), 2u) << "no share host set: picture and text";
    EXPECT_EQ(share.items[0], "image:" + docs_.path() + "/Default.jpg");
    EXPECT_EQ(share.items[1], "text:Test Message");
  }
  EXPECT_EQ(group->numChildren(), 4);
  EXPECT_EQ(tapsBelow, 0);
}

TEST_F(NoticeBanner, ASlotsBannerOpensTheMachineInItsGroupGoesAndTheMachineEndsWithAnAd) {
  game::WidgetSlotMachine& machine = game::widget_slotMachine();
  widget_noticebanner().newNoticeBanner("slots", 600, 300, *group);
  platform_.adService.interstitials.insert("Level Complete");
  tap(384, 300);
  ASSERT_TRUE(machine.exists());
  ASSERT_EQ(group->numChildren(), 1) << "the banner went; the machine stands in its group";
  EXPECT_TRUE(group->child(0) == machine.group);

  // The lever takes a pull only once the machine has slid in, so tapping earlier would leave
  // `didSpin` false.
  stepFor(800);  // slid in
  tap(384, 691);  // the lever
  ASSERT_TRUE(machine.didSpin);
  for (const auto& ignored : machine.ignoreList) EXPECT_EQ(ignored, "Rotot");
  // Bounded at 600 steps, so a machine that does not end fails the assertion below instead of
  // hanging the test.
  for (int i = 0; i < 30 * 20 && machine.exists(); ++i) step();
  ASSERT_FALSE(machine.exists());
  EXPECT_EQ(platform_.designEvents(), std::vector<std::string>{"ShowAdCalled:Chartboost=1"})
      << "the machine's end action shows the interstitial";
  EXPECT_EQ(tapsBelow, 0);
}

TEST_F(NoticeBanner, GiftBannersTakeTheTapAndDoNothing) {
  widget_noticebanner().newNoticeBanner("gift", 600, 300, *group);
  // At y = 600 this strip covers 560 to 640, clear of the first one's 260 to 340, so each tap
  // meets one banner.
  widget_noticebanner().newNoticeBanner("gifttime", 600, 600, *group, {3});
  const int children = group->numChildren();
  tap(384, 300);
  tap(384, 600);
  EXPECT_EQ(tapsBelow, 0);
  EXPECT_EQ(group->numChildren(), children);
  EXPECT_TRUE(platform_.shareSheet.shares.empty());
  EXPECT_EQ(platform_.adService.calls, std::vector<std::string>{}) << "not even loaded";
}

// The notice that progress cannot be kept: its text from the table under
// the band's top row, the tap on it swallowed and ending it, and gone by
// itself after five seconds.
TEST_F(NoticeBanner, TheProgressNoticeSaysItsTextAndGoesByItselfOrWhenTapped) {
  widget_noticebanner().showProgressNotice(*group);
  ASSERT_EQ(group->numChildren(), 1);
  auto notice = group->child(0).as<engine::Group>();
  ASSERT_TRUE(notice);
  auto text = find(*notice, "progressNoticeText").as<engine::Text>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "Your progress cannot be saved");
  // Measured from the top of the visible display rather than the canvas, so the expected place
  // moves with the screen's shape.
  const float y = static_cast<float>(game::globals().G_displayTop) + game::kProgressNoticeDrop;
  EXPECT_FLOAT_EQ(text->y, y);
  // The two waits bracket the deadline: still there 100 ms before it, gone 100 ms after.
  stepFor(game::kProgressNoticeMs - 100);
  EXPECT_EQ(group->numChildren(), 1);
  stepFor(200);
  EXPECT_EQ(group->numChildren(), 0) << "gone by itself";

  widget_noticebanner().showProgressNotice(*group);
  tap(384, y);
  EXPECT_EQ(tapsBelow, 0);
  EXPECT_EQ(group->numChildren(), 0) << "gone at the tap";
  // Waits out the tapped notice's full time, so anything left of its timer would have run before
  // the last tap checks that the spot is free.
  stepFor(game::kProgressNoticeMs);
  tap(384, y);
  EXPECT_EQ(tapsBelow, 1) << "nothing of it is left to take a tap";
}

}  // namespace
