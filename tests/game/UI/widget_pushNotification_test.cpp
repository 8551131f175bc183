// The doctor's message panel: its two modes with and without a stored
// message, each effect's follow-up, the typing and the doctor's voice, and
// the one-instance rule - opened over a screen the way its callers open it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/widget_pushNotification.h"
#include "engine/device/push_service.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/guiControl.h"
#include "scenes/game/waterControl.h"
#include "scripts/localStorage.h"
#include "scripts/pushController.h"
#include "support/ui_fixture.h"

namespace {

using engine::Json;
using game::localStorage;
using Stage = game::WidgetPushNotification::Stage;

// Opens the panel over a plain screen that counts stray taps, with a silent audio backend whose
// clips the test ends by hand, a real push controller and counters for the two callbacks. The
// tests drive it by storing a record, opening, stepping frames and tapping.
class DoctorPanel : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The clips end only when the test says so.
    backend().endOneShotsOnUpdate = false;
    loadSounds();
    engine::audio::AudioService* service = &services_->audioService();
    // Frame steps must update the audio service too, as the panel's voice chain depends on
    // noticing that a clip has ended.
    rt().addSystem([service](double) { service->update(); });
    // Without the loaded clips the checks for silence would pass for the wrong reason.
    ASSERT_TRUE(audio_->sounds.vonZauser_Intro);
    installPlatform();
    push_.emplace(std::make_unique<game::PushController>(*notifications_, services_->push(), services_->device()));
    screen_ = screenBeneath();
  }
  void TearDown() override {
    // The panel is shared by all tests and goes first; push_ was built from the base fixture's
    // services and must go before those are torn down.
    panel().DestroyPushNotification();
    push_.reset();
    UiFixture::TearDown();
  }
  static game::WidgetPushNotification& panel() { return game::widget_pushNotification(); }

  void store(const Json& record) { localStorage().write("pendingNotification", record); }
  // True means refused because a panel is already open. False covers both a panel that opened and
  // a message mode with nothing to show, so isOpen() has to tell these apart.
  bool open(bool ask = false) {
    return panel().CreatePushNotification(
        *screen_, [this] { ++closes_; }, [this] { ++toForge_; }, ask);
  }
  // Opens and steps until the content has faded in (the typing begins).
  void openAndShow(bool ask = false) {
    ASSERT_FALSE(open(ask));
    stepFor(1300);
    // Holds only for a message with text: an empty one is Complete as soon as the content is in.
    ASSERT_EQ(panel().stage(), Stage::Typing);
  }
  void tapMain() { tap(panel().mainButton->x, panel().mainButton->y); }
  // The voice clips started since the last clearCalls(), in order.
  std::vector<std::string> voices() {
    std::vector<std::string> out;
    // Keeps only files whose name starts with "vonZauser", so button clicks and other effects do
    // not disturb the expected order.
    for (const std::string& file : played()) {
      if (file.rfind("vonZauser", 0) == 0) out.push_back(file);
    }
    return out;
  }
  std::optional<Json> stored(const char* key) { return localStorage().read(key); }

  std::optional<engine::ServiceGuard<game::PushController>> push_;
  engine::Ref<engine::Group> screen_;
  int closes_ = 0;
  int toForge_ = 0;
};

TEST_F(DoctorPanel, MessageModeOpensOnlyOnAStoredRecord) {
  // Nothing stored, or a value that is no record: nothing opens, nothing
  // else happens either.
  game::waterControl().resetWater(screen_);
  // A handle of its own, kept to see the object's fate: it tests true while the water stands and
  // false once the panel has removed it.
  const auto water = game::waterControl().waterblock;
  // The three values are no record at all, a string and an array; only an object counts as a
  // message.
  for (const std::optional<Json>& value : {std::optional<Json>(), std::optional<Json>(Json("hello")),
                                           std::optional<Json>(Json::array({1, 2}))}) {
    if (value) store(*value);
    EXPECT_FALSE(open());
    EXPECT_FALSE(panel().isOpen());
  }
  EXPECT_TRUE(water) << "the water is left alone";
  EXPECT_FALSE(game::spriteSheetController().isLoaded("Notification", "RGBA8888"));

  store({{"title", "News"}, {"message", "Hello"}, {"effect", 1}});
  EXPECT_FALSE(open());
  ASSERT_TRUE(panel().isOpen());
  EXPECT_FALSE(water) << "the paused run's water goes";
  EXPECT_TRUE(game::spriteSheetController().isLoaded("Notification", "RGBA8888"));
  EXPECT_EQ(panel().titleText->text(), "News");
  EXPECT_EQ(panel().messageText->text(), "") << "typed out later";
  EXPECT_FLOAT_EQ(panel().dimLayer->alpha, 0.3f);
  EXPECT_FLOAT_EQ(panel().contentGroup->alpha, 0);
}

TEST_F(DoctorPanel, ASecondOpeningIsRefusedBeforeAnythingHappens) {
  store({{"title", "One"}, {"message", "First"}});
  open();
  const engine::Ref<engine::Group> first = panel().group;
  // The newer record lies in storage when the refused calls come, so a title of "Two" would show
  // that they had read it.
  store({{"title", "Two"}, {"message", "Second"}, {"effect", 2}});
  game::waterControl().resetWater(screen_);
  EXPECT_TRUE(open());
  EXPECT_TRUE(open(true));
  EXPECT_TRUE(panel().group == first);
  EXPECT_EQ(panel().titleText->text(), "One");
  EXPECT_TRUE(game::waterControl().waterblock) << "the refused call reset no water";
  EXPECT_EQ(count(*screen_, [](engine::DisplayObject& o) { return o.name == "widget_pushNotification"; }), 1);
}

TEST_F(DoctorPanel, EachEffectLabelsTheButtonAndDecidesTheFollowUp) {
  struct Case {
    std::optional<Json> effect;
    bool ask;
    const char* label;
    int nuts;  // added by the close
    bool toForge;
  };
  // The effect may be a number or a string holding one: "2" works like 2, while "x2" falls back to
  // a plain close. In ask mode the stored effect counts for nothing, so 2 pays no nuts and 3 does
  // not lead to the forge.
  const Case cases[] = {
      {Json(2), false, "Claim", 100, false},     {Json("2"), false, "Claim", 100, false},
      {Json(3), false, "To the forge", 0, true}, {Json(1), false, "Close", 0, false},
      {Json(0), false, "Close", 0, false},       {std::nullopt, false, "Close", 0, false},
      {Json("x2"), false, "Close", 0, false},    {Json(2), true, "Yes", 0, false},
      {Json(3), true, "Yes", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + (c.ask ? " (ask)" : "") + " " + (c.effect ? c.effect->dump() : "none"));
    Json record{{"title", "T"}, {"message", "M"}};
    if (c.effect) record["effect"] = *c.effect;
    // Stored anew for each case, because the close at the end of the previous one deleted it.
    store(record);
    closes_ = toForge_ = 0;
    const int before = game::dataControl().totalCoins;
    openAndShow(c.ask);
    EXPECT_EQ(panel().mainLabel->text(), c.label);
    EXPECT_EQ(static_cast<bool>(panel().noButton), c.ask);
    tapMain();
    // The stage is already Closing, so this tap must neither pay a second 100 nuts nor run a
    // callback twice.
    tapMain();  // during the fade-out: nothing more
    EXPECT_EQ(panel().stage(), Stage::Closing);
    EXPECT_EQ(game::dataControl().totalCoins, before + c.nuts);
    EXPECT_FALSE(stored("pendingNotification")) << "every close deletes the message";
    EXPECT_EQ(closes_ + toForge_, 0) << "the callback waits for the fade-out";
    stepFor(1000);
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(screen_->numChildren(), 1) << "nothing of the panel is left";
    // Exactly one of the two callbacks runs: effect 3 calls the forge one in place of the close
    // one, not in addition to it.
    EXPECT_EQ(toForge_, c.toForge ? 1 : 0);
    EXPECT_EQ(closes_, c.toForge ? 0 : 1);
    // The total is saved on every kind of close, also when no nuts were added.
    EXPECT_EQ(stored("gold"), Json(game::dataControl().totalCoins));
  }
  EXPECT_FALSE(game::spriteSheetController().isLoaded("Notification", "RGBA8888"));
}

TEST_F(DoctorPanel, ClaimedNutsShowOnTheHudBeforeTheFadeOutEnds) {
  // The HUD has to exist before the claim, since its coin text is what the test reads.
  game::guiControl().resetGUI(screen_, {}, {}, game::LevelSettings{});
  store({{"title", "Gift"}, {"message", "For you"}, {"effect", 2}});
  openAndShow();
  const int before = game::dataControl().totalCoins;
  tapMain();
  // Read right after the tap, with no wait for the fade-out: the claim updates the HUD itself.
  EXPECT_EQ(game::guiControl().coinText->text(), std::to_string(before + 100));
}

TEST_F(DoctorPanel, AskModeYesApprovesAndRegistersNoWritesNothing) {
  store({{"title", "Old"}, {"message", "Unread"}});
  openAndShow(true);
  // The question replaces the stored title and message, which are never shown.
  EXPECT_EQ(panel().titleText->text(), "Doctor's orders");
  EXPECT_EQ(panel().message(),
            "Shall I tell you when your lives are full again and when a free spin is waiting?");
  EXPECT_FLOAT_EQ(panel().mainButton->x, 284);
  EXPECT_FLOAT_EQ(panel().noButton->x, 484);
  tapMain();
  EXPECT_EQ(stored("pushApproved"), Json(true));
  EXPECT_EQ(services_->push().registrationRequests(), 1) << "asked for before the panel fades out";
  EXPECT_FALSE(stored("pendingNotification"));
  stepFor(1000);
  EXPECT_EQ(closes_, 1);

  // The yes above left its approval in storage; it is removed so that the check after the no can
  // tell whether the no wrote one.
  localStorage().deleteKey("pushApproved");
  store({{"title", "Old"}, {"message", "Unread"}});
  openAndShow(true);
  tap(panel().noButton->x, panel().noButton->y);
  stepFor(1000);
  EXPECT_FALSE(stored("pushApproved"));
  // Still the one request made by the yes.
  EXPECT_EQ(services_->push().registrationRequests(), 1);
  EXPECT_FALSE(stored("pendingNotification")) << "the only change of a no";
  EXPECT_EQ(closes_, 2);
}

TEST_F(DoctorPanel, TheMessageIsTypedNineBytesASecondInWholeCharacters) {
  // 18 bytes: "Caf", "é" (2 bytes), " ", "€" (3 bytes), "9 ready!".
  const std::string message = "Caf\xC3\xA9 \xE2\x82\xAC" "9 ready!";
  // The literal is written in two pieces because a hex escape runs on over following hex digits
  // and would swallow the 9.
  ASSERT_EQ(message.size(), 17u);
  store({{"title", "T"}, {"message", message}});
  openAndShow();
  EXPECT_EQ(panel().totalTextLength, 17u);
  EXPECT_DOUBLE_EQ(panel().textUnveiledLength, 0) << "the first frame step reveals nothing";
  std::vector<std::string> seen;
  // 90 frames are 3 s at 30 a second, well over the 17 / 9 = 1.89 s the text needs, and they bound
  // the loop should typing never end.
  for (int frame = 0; frame < 90 && panel().stage() == Stage::Typing; ++frame) {
    step();
    const std::string shown = panel().messageText->text();
    EXPECT_EQ(message.compare(0, shown.size(), shown), 0) << "a start of the message";
    // "Caf" is 3 bytes and é takes bytes 4 and 5, so a length of 4 would cut it in half. The space
    // is byte 6 and € takes 7 to 9, which rules out 7 and 8.
    EXPECT_NE(shown.size(), 4u) << "never half of the é";
    EXPECT_TRUE(shown.size() != 7 && shown.size() != 8) << "never part of the €";
    // Only changes are recorded. The 14 characters and the empty start allow 15 different texts,
    // so at least 12 shows that the text did not come in large jumps.
    if (seen.empty() || seen.back() != shown) seen.push_back(shown);
  }
  EXPECT_EQ(panel().messageText->text(), message);
  // 17 bytes at 9 a second: whole after 17 / 9 s, and still the frame after.
  EXPECT_NEAR(panel().textUnveiledLength, 17, 9.0 / 30 + 1e-9);
  EXPECT_EQ(panel().stage(), Stage::Complete);
  EXPECT_TRUE(panel().talkAnimationInst->isPaused());
  EXPECT_TRUE(panel().laughAnimationInst->isPaused());
  EXPECT_GE(seen.size(), 12u) << "revealed step by step";
}

TEST_F(DoctorPanel, MessageModeSpeaksTheIntroAndFallsSilentWhenTheTextIsWhole) {
  store({{"title", "T"}, {"message", "Short"}});
  backend().clearCalls();
  open();
  stepFor(1200);
  EXPECT_TRUE(voices().empty()) << "no voice before the fade-in ends";
  stepFor(200);
  EXPECT_EQ(voices(), (std::vector<std::string>{"vonZauser_Intro.mp3"}));
  // A copy, because the panel clears its own voice when it silences the clip, and the channel is
  // still needed to ask about it.
  const engine::audio::Playback intro = panel().voice;
  ASSERT_TRUE(intro);
  stepFor(1000);  // 5 bytes take 0.56 s: the clip is cut off
  EXPECT_FALSE(services_->audioService().isPlaying(intro.channel));
  EXPECT_FALSE(panel().voice);
  EXPECT_EQ(voices().size(), 1u);
}

TEST_F(DoctorPanel, AskModeChainsItsClipsWhileEachPlaysToItsEnd) {
  // Ask mode needs no stored message, unlike message mode.
  localStorage().deleteKey("pendingNotification");
  backend().clearCalls();
  openAndShow(true);
  stepFor(40);
  ASSERT_EQ(voices(), (std::vector<std::string>{"vonZauser_Intro.mp3"}));
  EXPECT_FLOAT_EQ(panel().talkAnimationInst->mainGroup()->alpha, 1);

  // The backend ends no clip by itself here, so the test ends the intro and gives the panel two
  // frames to move on. The laugh then shows its own animation and hides the talking one.
  backend().finish(panel().voice.channel);
  step(2);
  EXPECT_EQ(voices().back(), "vonZauser_Laugh.mp3");
  EXPECT_FLOAT_EQ(panel().laughAnimationInst->mainGroup()->alpha, 1);
  EXPECT_FLOAT_EQ(panel().talkAnimationInst->mainGroup()->alpha, 0);

  backend().finish(panel().voice.channel);
  step(2);
  EXPECT_EQ(voices().back(), "vonZauser_WouldYouLikeToReceivePushNotifications.mp3");
  EXPECT_FLOAT_EQ(panel().talkAnimationInst->mainGroup()->alpha, 1);
  EXPECT_FLOAT_EQ(panel().laughAnimationInst->mainGroup()->alpha, 0);

  // With the third clip over there is none to follow: the talking animation halts, but typing runs
  // on its own clock and is not finished by the voice.
  backend().finish(panel().voice.channel);
  step(2);
  EXPECT_TRUE(panel().talkAnimationInst->isPaused()) << "the question has been asked";
  EXPECT_FALSE(panel().laughAnimationInst->isPaused());
  EXPECT_EQ(voices().size(), 3u);
  EXPECT_EQ(panel().stage(), Stage::Typing) << "the text goes on being typed";
}

TEST_F(DoctorPanel, AStoppedClipEndsTheChainAndStoppingNeverCutsAnotherSound) {
  openAndShow(true);
  const engine::audio::Playback intro = panel().voice;
  // The effect rotation gives the intro's channel to another sound.
  for (int i = 0; i < 6; ++i) audio_->play(audio_->sounds.a06_Panel1_ButtonPress);
  // The channel is busy, but with the button sound. A panel that looked only at the channel number
  // would take this for its intro still playing.
  EXPECT_TRUE(services_->audioService().isPlaying(intro.channel));
  step(2);
  backend().clearCalls();
  // Closing silences the panel's voice; it must see that the channel is no longer its own and
  // leave it alone.
  tap(panel().noButton->x, panel().noButton->y);
  EXPECT_TRUE(services_->audioService().isPlaying(intro.channel)) << "the other sound plays on";
  step(3);
  EXPECT_TRUE(voices().empty()) << "the chain ended with the intro";
}

TEST_F(DoctorPanel, ACloseDuringTheFadeInStartsNoVoiceAndNoFrameStep) {
  store({{"title", "T"}, {"message", "Message"}, {"effect", 3}});
  backend().clearCalls();
  open();
  // 500 ms is well inside the fade-in, which the other tests give 1300 ms, so neither the voice
  // nor the typing has begun.
  stepFor(500);
  tapMain();  // the buttons take taps from the start
  EXPECT_EQ(panel().stage(), Stage::Closing);
  // Long enough for the fade-in's original end to pass as well, which must not start anything on a
  // closing panel.
  stepFor(2000);
  EXPECT_FALSE(panel().isOpen());
  EXPECT_EQ(toForge_, 1);
  EXPECT_TRUE(voices().empty());
}

TEST_F(DoctorPanel, NothingBeneathTakesATapWhileThePanelIsOpen) {
  store({{"title", "T"}, {"message", "M"}});
  openAndShow();
  // The points lie away from the main button, on the dimmed area and near the edges, and the panel
  // has to stop them all.
  for (const auto& [x, y] : {std::pair{384.f, 200.f}, {20.f, 1300.f}, {384.f, 1200.f}}) tap(x, y);
  EXPECT_EQ(tapsBeneath_, 0);
  tapMain();
  stepFor(1000);
  tap(384, 200);
  EXPECT_EQ(tapsBeneath_, 1) << "nothing of the panel is left";
}

TEST_F(DoctorPanel, AMissingTitleOrMessageShowsAsAnEmptyLine) {
  store({{"effect", 2}});
  // openAndShow() would fail here, as it expects the Typing stage, which an empty message skips.
  ASSERT_FALSE(open());
  EXPECT_EQ(panel().titleText->text(), "");
  stepFor(1300);
  EXPECT_EQ(panel().stage(), Stage::Complete) << "nothing to type: whole at once";
  tapMain();
  stepFor(1000);
  EXPECT_EQ(closes_, 1);
}

TEST_F(DoctorPanel, APanelThatWentWithItsScreenOpensAfreshLater) {
  store({{"title", "T"}, {"message", "M"}});
  openAndShow();
  // Removing the screen is not a close: the stored message is not deleted, which is why the second
  // open() below still finds something to show.
  screen_->removeSelf();
  step();
  EXPECT_FALSE(panel().isOpen());
  screen_ = rt().stage().emplace<engine::Group>();
  EXPECT_FALSE(open());
  EXPECT_TRUE(panel().isOpen());
  // The new panel begins at the first stage again, though the old one had got as far as typing.
  EXPECT_EQ(panel().stage(), Stage::Opening);
}

}  // namespace
