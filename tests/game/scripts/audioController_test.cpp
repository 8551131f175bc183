// The audio controller's channel plan on the silent, recording backend:
// reservation volumes, the deferred load, the effect rotation, the two
// switches and the loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/audio/null_backend.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"
#include "support/temp_dir.h"

namespace {

using engine::audio::Channel;
using game::AudioController;

// Each test gets its own service, timers, state and temporary storage folder. No sound is loaded
// yet: a test that needs filled handles calls loadAll first.
class AudioControllerTest : public ::testing::Test {
 protected:
  AudioControllerTest() {
    auto backend = std::make_unique<engine::audio::NullAudioBackend>();
    // Lets handles fill without the audio files being present.
    backend->acceptMissingFiles = true;
    // One-shots keep playing until a test finishes or stops them, so isPlaying can be checked at
    // leisure.
    backend->endOneShotsOnUpdate = false;
    // The plain pointer is taken before the move. The service owns the backend from then on, so
    // backend_ is good only as long as service_ lives.
    backend_ = backend.get();
    service_ = std::make_unique<engine::audio::AudioService>(std::move(backend));
    service_->open();
    // Storage points to the temporary folder before the controller is made, so the volume switches
    // never touch real data.
    game::resetLocalStorage(dir_.path());
    state_ = std::make_shared<game::State>();
    audio_ = std::make_unique<AudioController>(*service_, timers_, state_);
  }
  // The controller goes first, while the service, timers and storage it works with still exist.
  ~AudioControllerTest() override {
    audio_.reset();
    game::resetLocalStorage();
  }

  // Loads every sound: the deferred load fires once the frame clock
  // reaches 50 ms.
  void loadAll() {
    audio_->loadAllAudio();
    timers_.advance(AudioController::kLoadDelayMs);
    // The recorded calls of the loading are dropped, so tests count only what they cause
    // themselves.
    backend_->clearCalls();
  }
  float volume(Channel c) const { return backend_->channel(c).volume; }
  // Matches at position 0 only. Mind the channel numbers: "play 8" is exact enough with eleven
  // channels, but "play 1" would also count 10 and 11.
  int callsStartingWith(const std::string& prefix) const {
    return static_cast<int>(std::count_if(backend_->calls().begin(), backend_->calls().end(),
                                          [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
  }

  shelltest::TempDir dir_;
  engine::Timers timers_;
  engine::audio::NullAudioBackend* backend_ = nullptr;
  std::unique_ptr<engine::audio::AudioService> service_;
  std::shared_ptr<game::State> state_;
  // Declared last and so destroyed first, ahead of the timers and the service it was given.
  std::unique_ptr<AudioController> audio_;
};

TEST_F(AudioControllerTest, ReservesElevenChannelsAndLoadsFiftyMillisecondsLater) {
  // Two different values, so that each channel's volume tells which of the two settings it came
  // from: music for 1 and 8 to 11, sound for 2 to 7.
  state_->main.musicVolume = 0.4;
  state_->main.soundVolume = 0.7;
  double given = -1;
  int calls = 0;
  audio_->loadAllAudio([&given, &calls](double progress) {
    given = progress;
    ++calls;
  });
  // Channels and volumes are set within the call itself; only the filling of the handles waits for
  // the timer.
  EXPECT_EQ(backend_->reservedChannels(), 11);
  EXPECT_FLOAT_EQ(volume(1), 0.4f);
  for (Channel c = 2; c <= 7; ++c) EXPECT_FLOAT_EQ(volume(c), 0.7f) << c;
  for (Channel c = 8; c <= 11; ++c) EXPECT_FLOAT_EQ(volume(c), 0.4f) << c;
  EXPECT_TRUE(audio_->sounds.a02_Gameplay_CollectBolt.empty());

  timers_.advance(49);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(audio_->music.BackLoop.empty());
  timers_.advance(50);
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(given, 0.2);
  EXPECT_FALSE(audio_->sounds.a02_Gameplay_CollectBolt.empty());
  EXPECT_FALSE(audio_->sounds.a32_star3.empty());
  EXPECT_FALSE(audio_->sounds.vonZauser_WouldYouLikeToReceivePushNotifications.empty());
  EXPECT_FALSE(audio_->music.PlayMenu_Loop.empty());
  EXPECT_FALSE(audio_->music.BackLoop.empty());
  // The load timer fires once: much later there is still just the one callback.
  timers_.advance(500);
  EXPECT_EQ(calls, 1);
}

TEST_F(AudioControllerTest, SoundsComeFromTheirFiles) {
  loadAll();
  struct Case {
    const char* handle;
    const char* tail;
  };
  // Handles of numbered files carry a leading "a", since a C++ name cannot begin with a digit:
  // a03_Panel1_ClosingAndMerge plays 03_Panel1_ClosingAndMerge.mp3.
  for (const Case& c : {Case{"a03_Panel1_ClosingAndMerge", "audio/mp3/03_Panel1_ClosingAndMerge.mp3"},
                        Case{"a30_star1", "audio/stars/star1.wav"},
                        Case{"FX_enemy_vulnerable", "audio/mp3/FX_enemy_vulnerable.mp3"},
                        Case{"vonZauser_Laugh", "audio/mp3/vonZauser_Laugh.mp3"},
                        Case{"BackLoop", "audio/mp3/Hall of the mountain King -Vantorel.mp3"},
                        Case{"PlayMenu_Loop", "audio/mp3/PlayMenu_Loop.mp3"}}) {
    // Played through the service on a fixed channel, which goes round the controller's rotation
    // and leaves the sound to inspect on channel 11.
    const Channel got = service_->play(audio_->sound(c.handle), engine::audio::PlayOptions(11));
    ASSERT_EQ(got, 11) << c.handle;
    const std::string& path = backend_->soundPath(backend_->channel(11).sound);
    // An "ends with" test. The length is compared first because the unsigned subtraction would
    // wrap round for a path shorter than the tail.
    EXPECT_TRUE(path.size() >= std::string(c.tail).size() &&
                path.compare(path.size() - std::string(c.tail).size(), std::string::npos, c.tail) == 0)
        << c.handle << " -> " << path;
  }
  // A name the controller does not know gives an empty handle and no error.
  EXPECT_TRUE(audio_->sound("GameButtons").empty());
}

TEST_F(AudioControllerTest, ControllerGoneBeforeTheLoadLoadsNothing) {
  int calls = 0;
  audio_->loadAllAudio([&calls](double) { ++calls; });
  // Destroyed while the load is still waiting. The timer must then neither reach the dead
  // controller nor call back, and it must not stay pending.
  audio_.reset();
  timers_.advance(100);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(timers_.pending(), 0u);
}

TEST_F(AudioControllerTest, EffectsTakeTurnsOverChannelsTwoToSeven) {
  loadAll();
  const auto& bolt = audio_->sounds.a02_Gameplay_CollectBolt;
  // Eight plays over six channels: after 7 the turn goes back to 2, so the next effect is due on
  // 4.
  const Channel expected[] = {2, 3, 4, 5, 6, 7, 2, 3};
  for (Channel want : expected) {
    EXPECT_EQ(audio_->play(bolt), want);
    EXPECT_EQ(backend_->channel(want).loops, 0);
  }
  // A channel named in the options is overwritten by the rotation.
  EXPECT_EQ(audio_->play(bolt, engine::audio::PlayOptions(7)), 4);
  // play and playVol share one rotation: channel 9 is asked for, but 5 is next after the 4 just
  // used. The volume of 0.5 applies to that channel alone.
  EXPECT_EQ(audio_->playVol(bolt, engine::audio::PlayOptions(9), 0.5f), 5);
  EXPECT_FLOAT_EQ(volume(5), 0.5f);
  EXPECT_FLOAT_EQ(volume(4), 1.0f);
  EXPECT_EQ(audio_->nextChannel(), 6);
}

TEST_F(AudioControllerTest, CompletionReachesTheCaller) {
  loadAll();
  bool completed = false;
  const Channel got = audio_->play(
      audio_->sounds.a28_Fanfare,
      engine::audio::PlayOptions(0, 0, [&completed](const engine::audio::PlayEnded& e) {
        completed = e.completed;
      }));
  // Finishing only marks the end in the backend; the caller hears of it when the service is
  // updated.
  backend_->finish(got);
  service_->update();
  EXPECT_TRUE(completed);
}

TEST_F(AudioControllerTest, SoundOffInTheStatePlaysNothing) {
  loadAll();
  state_->main.soundOn = false;
  EXPECT_EQ(audio_->play(audio_->sounds.a02_Gameplay_CollectBolt), engine::audio::kNoChannel);
  EXPECT_EQ(audio_->playVol(audio_->sounds.a02_Gameplay_CollectBolt, {}, 0.5f),
            engine::audio::kNoChannel);
  EXPECT_EQ(callsStartingWith("play"), 0);
  // A refused play does not use up a turn, so the rotation still stands at 2.
  EXPECT_EQ(audio_->nextChannel(), 2);
}

TEST_F(AudioControllerTest, NotLoadedSoundTakesItsTurnAndPlaysNothing) {
  audio_->loadAllAudio();  // timer not yet fired: every handle is empty
  EXPECT_EQ(audio_->play(audio_->sounds.a06_Panel1_ButtonPress), engine::audio::kNoChannel);
  EXPECT_EQ(audio_->play(audio_->sound("GameButtons")), engine::audio::kNoChannel);
  // Unlike with the sound switched off, an empty handle does use its turn: two attempts move the
  // rotation from 2 to 4.
  EXPECT_EQ(audio_->nextChannel(), 4);
  EXPECT_EQ(callsStartingWith("play"), 0);
}

TEST_F(AudioControllerTest, SwitchesSetTheChannelVolumes) {
  struct Case {
    const char* name;
    // An empty optional means that the key is deleted before the update, which is not the same as
    // storing false.
    std::optional<engine::Json> music;
    std::optional<engine::Json> sounds;
    float ch1, ch8, ch9, effects;  // effects: 2..7, 10 and 11
  };
  // The music switch rules channels 1 and 8, the sounds switch rules 9 and the effect channels. A
  // missing key counts as on, but a stored value must be the boolean true.
  const Case cases[] = {
      {"nothing stored", std::nullopt, std::nullopt, 0.8f, 1, 0.3f, 1},
      {"both true", true, true, 0.8f, 1, 0.3f, 1},
      {"music off", false, true, 0, 0, 0.3f, 1},
      {"sounds off", true, false, 0.8f, 1, 0, 0},
      {"both off", false, false, 0, 0, 0, 0},
      {"not a boolean counts as off", engine::Json("yes"), engine::Json(1), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto& store = game::localStorage();
    // The storage outlives each case, so both keys are written or deleted every time to clear what
    // the case before left.
    if (c.music) store.write("volumeMusic", *c.music); else store.deleteKey("volumeMusic");
    if (c.sounds) store.write("volumeSounds", *c.sounds); else store.deleteKey("volumeSounds");
    audio_->updateVolume();
    EXPECT_FLOAT_EQ(volume(1), c.ch1) << c.name;
    EXPECT_FLOAT_EQ(volume(8), c.ch8) << c.name;
    EXPECT_FLOAT_EQ(volume(9), c.ch9) << c.name;
    for (Channel ch : {2, 3, 4, 5, 6, 7, 10, 11}) EXPECT_FLOAT_EQ(volume(ch), c.effects) << c.name << " " << ch;
  }
}

TEST_F(AudioControllerTest, SoundsOffKeepsEffectChannelsSilent) {
  loadAll();
  game::localStorage().write("volumeSounds", false);
  audio_->updateVolume();
  const Channel got = audio_->play(audio_->sounds.a02_Gameplay_CollectBolt);
  // This switch works through the volume and not by refusing: the sound takes channel 2 and runs
  // there at volume 0.
  EXPECT_EQ(got, 2);
  EXPECT_TRUE(backend_->isPlaying(2));
  EXPECT_FLOAT_EQ(volume(2), 0);
  // A volume given with the call must not make a switched-off channel audible.
  audio_->playVol(audio_->sounds.a02_Gameplay_CollectBolt, {}, 0.5f);
  EXPECT_FLOAT_EQ(volume(3), 0);

  game::localStorage().write("volumeSounds", true);
  audio_->updateVolume();
  audio_->playVol(audio_->sounds.a02_Gameplay_CollectBolt, {}, 0.5f);
  EXPECT_FLOAT_EQ(volume(4), 0.5f);
}

TEST_F(AudioControllerTest, LoopsStartOnceAndStopOnce) {
  loadAll();
  // Stands for a caller that asks on every frame: while the loop runs, further calls start
  // nothing.
  for (int frame = 0; frame < 30; ++frame) audio_->ElectricPlay();
  EXPECT_EQ(callsStartingWith("play 8"), 1);
  EXPECT_EQ(backend_->channel(8).loops, engine::audio::kLoopForever);
  EXPECT_EQ(audio_->backgrounds().bl2, 8);

  audio_->ElectricStop();
  EXPECT_FALSE(backend_->isPlaying(8));
  EXPECT_FALSE(audio_->backgrounds().bl2.has_value());
  audio_->ElectricPlay();
  // The recorded calls were not cleared in between, so 2 is the first start plus this one.
  EXPECT_EQ(callsStartingWith("play 8"), 2);

  backend_->clearCalls();
  audio_->WaterStop();  // no water loop runs
  // Stopping a loop that is not running does not even reach the backend.
  EXPECT_TRUE(backend_->calls().empty());
  audio_->WaterPlay();
  audio_->WaterPlay();
  EXPECT_EQ(callsStartingWith("play 10"), 1);
  audio_->WaterStop();
  EXPECT_FALSE(backend_->isPlaying(10));
  EXPECT_FALSE(audio_->backgrounds().bl4.has_value());
}

TEST_F(AudioControllerTest, MusicSwitchesBetweenMenuAndGame) {
  loadAll();
  audio_->Background1Play(false);
  ASSERT_TRUE(backend_->isPlaying(1));
  // Kept to tell the two pieces of music apart, as both play on channel 1.
  const int menu = backend_->channel(1).sound;
  EXPECT_EQ(backend_->channel(1).loops, engine::audio::kLoopForever);
  EXPECT_FALSE(backend_->isPlaying(9));

  backend_->clearCalls();
  audio_->Background1Play(true);
  ASSERT_GE(backend_->calls().size(), 2u);
  // The old music is stopped before the new one starts on the same channel. The game's music also
  // brings a second loop on channel 9, which the menu's lacks.
  EXPECT_EQ(backend_->calls()[0], "stop 1");
  EXPECT_NE(backend_->channel(1).sound, menu);
  EXPECT_TRUE(backend_->isPlaying(9));
  EXPECT_EQ(audio_->backgrounds().bl3, 9);
  EXPECT_EQ(audio_->backgrounds().bl1, 1);

  audio_->Background1Play(false);
  EXPECT_EQ(backend_->channel(1).sound, menu);
  EXPECT_FALSE(backend_->isPlaying(9));
  EXPECT_FALSE(audio_->backgrounds().bl3.has_value());
}

TEST_F(AudioControllerTest, StopAllSfxLeavesMusicAndLoops) {
  loadAll();
  audio_->Background1Play(true);
  audio_->WaterPlay();
  // Six effects fill channels 2 to 7 exactly, so every channel checked below had something to
  // stop.
  for (int i = 0; i < 6; ++i) audio_->play(audio_->sounds.a02_Gameplay_CollectBolt);
  audio_->stopAllSFX();
  for (Channel c = 2; c <= 7; ++c) EXPECT_FALSE(backend_->isPlaying(c)) << c;
  EXPECT_TRUE(backend_->isPlaying(1));
  EXPECT_TRUE(backend_->isPlaying(9));
  EXPECT_TRUE(backend_->isPlaying(10));
}

TEST(AudioControllerProgramDeathTest, AskingBeforeStartUpInstalledOneStopsTheProgram) {
  // The check runs in a child process, which is the one that dies. The text is a pattern looked
  // for in its error output. No fixture is used, so no controller has been installed.
  EXPECT_DEATH(game::audioController(), "service not installed: game::AudioController");
}

}  // namespace
