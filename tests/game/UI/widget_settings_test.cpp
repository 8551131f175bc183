// The settings panel: its switches as stored and as the audio obeys them,
// the cogs that turn while their switch is on, and the frame listener that
// lives exactly as long as the panel.
#include <gtest/gtest.h>

#include <optional>

#include "UI/widget_settings.h"
#include "scripts/localStorage.h"
#include "support/canvas.h"
#include "support/ui_fixture.h"

namespace {

using State = game::PanelDialog::State;
using Keys = game::LocalStorage::Keys;

constexpr float kMusicX = 384, kMusicY = game::WidgetSettings::kCog1Y;
constexpr float kSoundsX = 384, kSoundsY = game::WidgetSettings::kCog2Y;
constexpr float kCloseX = game::PanelDialog::kCloseXX, kCloseY = game::PanelDialog::kCloseXY;

class SettingsPanel : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    services_->audioService().reserveChannels(game::AudioController::kChannelCount);
    parent = rt().stage().emplace<engine::Group>();
  }
  void TearDown() override {
    panel().DestroySettings();
    UiFixture::TearDown();
  }
  game::WidgetSettings& panel() { return game::widget_settings(); }
  void openAndWait() {
    ASSERT_FALSE(panel().CreateSettings(*parent));
    stepFor(1400);
    ASSERT_EQ(panel().frame().state(), State::Open);
  }
  std::optional<bool> stored(const char* key) {
    auto v = game::localStorage().read(key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
  }
  float volume(int channel) { return services_->audioService().volume(channel); }
  // The shown faces: (music on, sounds on).
  std::pair<bool, bool> faces() {
    EXPECT_NE(panel().musicOn->isVisible, panel().musicOff->isVisible) << "one music face";
    EXPECT_NE(panel().sfxOn->isVisible, panel().sfxOff->isVisible) << "one sounds face";
    return {panel().musicOn->isVisible, panel().sfxOn->isVisible};
  }

  engine::Ref<engine::Group> parent;
};

// What each opening shows, from what is stored: nothing or true is on, any
// other value off.
TEST_F(SettingsPanel, FacesShowTheStoredSwitches) {
  struct Case {
    std::optional<engine::Json> music, sounds;
    bool musicOn, soundsOn;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, true, true},
      {false, std::nullopt, false, true},
      {true, false, true, false},
      {false, false, false, false},
      {1, "yes", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.music ? c.music->dump() : "-") << " "
                                      << (c.sounds ? c.sounds->dump() : "-"));
    game::localStorage().deleteKey(Keys::volumeMusic);
    game::localStorage().deleteKey(Keys::volumeSounds);
    if (c.music) game::localStorage().write(Keys::volumeMusic, *c.music);
    if (c.sounds) game::localStorage().write(Keys::volumeSounds, *c.sounds);
    ASSERT_FALSE(panel().CreateSettings(*parent));
    EXPECT_EQ(faces(), std::make_pair(c.musicOn, c.soundsOn));
    EXPECT_FLOAT_EQ(panel().cog1->rotation, 0);
    EXPECT_FLOAT_EQ(panel().cog2->rotation, 0);
    panel().DestroySettings();
  }
}

// Each tap on a switch stores its new state, the audio obeys it at once,
// and the other switch is left alone.
TEST_F(SettingsPanel, SwitchesStoreAndSilenceAtOnceAndIndependently) {
  audio_->updateVolume();
  openAndWait();
  struct Step {
    float x, y;
    std::optional<bool> music, sounds;
    float musicVolume, effectVolume;
  };
  const Step steps[] = {
      {kMusicX, kMusicY, false, std::nullopt, 0, 1},
      {kSoundsX, kSoundsY, false, false, 0, 0},
      {kMusicX, kMusicY, true, false, 0.8f, 0},
      {kSoundsX, kSoundsY, true, true, 0.8f, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    tap(s.x, s.y);
    EXPECT_EQ(stored(Keys::volumeMusic), s.music);
    EXPECT_EQ(stored(Keys::volumeSounds), s.sounds);
    EXPECT_EQ(faces(), std::make_pair(s.musicVolume > 0, s.effectVolume > 0));
    EXPECT_FLOAT_EQ(volume(game::AudioController::kMusicChannel), s.musicVolume);
    EXPECT_FLOAT_EQ(volume(game::AudioController::kElectricChannel), s.musicVolume > 0 ? 1 : 0);
    for (int c = game::AudioController::lowestChannel; c <= game::AudioController::highestChannel; ++c) {
      EXPECT_FLOAT_EQ(volume(c), s.effectVolume) << "effect channel " << c;
    }
    EXPECT_FLOAT_EQ(volume(game::AudioController::kCogsChannel), s.effectVolume > 0 ? 0.3f : 0);
  }
}

TEST_F(SettingsPanel, EffectsPlayedWhileSwitchedOffStayMuted) {
  openAndWait();
  tap(kSoundsX, kSoundsY);
  ASSERT_EQ(stored(Keys::volumeSounds), false);
  tap(kCloseX, kCloseY);  // the closing plays its sound on an effect channel
  stepFor(1040);
  ASSERT_EQ(panel().frame().state(), State::Closed);
  for (int c = game::AudioController::lowestChannel; c <= game::AudioController::highestChannel; ++c) {
    EXPECT_FLOAT_EQ(volume(c), 0) << "effect channel " << c;
  }
}

TEST_F(SettingsPanel, ControlsActOnlyWhileTheContentShows) {
  ASSERT_FALSE(panel().CreateSettings(*parent));
  stepFor(700);
  tap(kMusicX, kMusicY);
  tap(kSoundsX, kSoundsY);
  stepFor(600);
  tap(kMusicX, kMusicY);
  EXPECT_EQ(stored(Keys::volumeMusic), std::nullopt);
  EXPECT_EQ(stored(Keys::volumeSounds), std::nullopt);
  stepFor(100);
  ASSERT_EQ(panel().frame().state(), State::Open);
  tap(kCloseX, kCloseY);
  tap(kMusicX, kMusicY);  // while closing
  EXPECT_EQ(stored(Keys::volumeMusic), std::nullopt);
}

// Cog 1 turns clockwise and cog 2 the other way at 15 degrees per second
// while their switch is on; off, a cog keeps its angle and goes on from it.
TEST_F(SettingsPanel, CogsTurnWhileOnAndResumeAtTheirAngle) {
  ASSERT_FALSE(panel().CreateSettings(*parent));
  EXPECT_TRUE(panel().turning());
  step();
  EXPECT_FLOAT_EQ(panel().cog1->rotation, 0) << "the first frame counts nothing";
  stepFor(1400);  // the cogs turn unseen during the opening
  EXPECT_NEAR(panel().cog1->rotation, 21, 1e-3);
  EXPECT_NEAR(panel().cog2->rotation, -21, 1e-3);
  tap(kMusicX, kMusicY);  // music off, one frame
  const float held = panel().cog1->rotation;
  const float cog2Then = panel().cog2->rotation;
  stepFor(2000);
  EXPECT_FLOAT_EQ(panel().cog1->rotation, held) << "stands still while off";
  EXPECT_NEAR(panel().cog2->rotation, cog2Then - 30, 1e-3) << "the other goes on";
  tap(kMusicX, kMusicY);  // on again
  stepFor(1000 - testsupport::kFrameMs);
  EXPECT_NEAR(panel().cog1->rotation, held + 15, 1e-3) << "resumes from where it stood";
}

TEST_F(SettingsPanel, ASecondOpeningStartsNoSecondPanelOrListener) {
  ASSERT_FALSE(panel().CreateSettings(*parent));
  const engine::Ref<engine::Group> first = panel().frame().group;
  step();
  EXPECT_TRUE(panel().CreateSettings(*parent)) << "while opening";
  stepFor(1400);
  EXPECT_TRUE(panel().CreateSettings(*parent, [] {})) << "while open";
  EXPECT_TRUE(panel().frame().group == first);
  const float before = panel().cog1->rotation;
  stepFor(1000);
  EXPECT_NEAR(panel().cog1->rotation, before + 15, 1e-3) << "one listener turns it";
  tap(kCloseX, kCloseY);
  EXPECT_TRUE(panel().CreateSettings(*parent)) << "while closing";
}

TEST_F(SettingsPanel, AfterTheCloseNoFrameStepRunsForThePanel) {
  openAndWait();
  const engine::Ref<engine::DisplayObject> cog = panel().cog1;
  tap(kCloseX, kCloseY);
  stepFor(1040);
  ASSERT_EQ(panel().frame().state(), State::Closed);
  EXPECT_FALSE(panel().turning());
  EXPECT_FALSE(cog);
  const double lastSeen = panel().frame().lastTime;
  stepFor(500);
  EXPECT_EQ(panel().frame().lastTime, lastSeen);
  EXPECT_EQ(parent->numChildren(), 0);
  // A fresh panel starts its cogs at 0 again.
  ASSERT_FALSE(panel().CreateSettings(*parent));
  stepFor(100);
  EXPECT_LT(panel().cog1->rotation, 2);
}

TEST_F(SettingsPanel, LeavingWithTheParentStopsTheTurning) {
  ASSERT_FALSE(panel().CreateSettings(*parent));
  stepFor(300);
  parent->removeSelf();
  stepFor(300);
  EXPECT_FALSE(panel().turning());
  parent = rt().stage().emplace<engine::Group>();
  EXPECT_FALSE(panel().CreateSettings(*parent)) << "opens again";
  EXPECT_TRUE(panel().turning());
}

}  // namespace
