// The SDL2_mixer backend on SDL's dummy audio driver, and without any
// device at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_service.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "support/scoped_env.h"

namespace engine::audio {
namespace {

// Builds a full path below resourceDir(), so the tests find their sounds wherever that folder
// lies. It does not look whether the file is there: a wrong name shows up as an empty sound in the
// caller.
std::string generated(const char* relative) {
  return (std::filesystem::path(paths::resourceDir()) / relative).string();
}

using testing::ScopedEnv;

TEST(SdlMixerBackend, PlaysStopsPausesAndReportsOnTheDummyDriver) {
  // SDL picks its driver when audio is opened, so the variable has to be set before open().
  // Declared ahead of the service, it is also restored only after the service has been destroyed.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioService service(std::make_unique<SdlMixerBackend>());
  ASSERT_TRUE(service.open());
  EXPECT_FALSE(service.isSilent());
  service.reserveChannels(11);
  EXPECT_GE(service.channelCount(), 11);

  const Sound press = service.load(generated("audio/mp3/06_Panel1_ButtonPress.mp3"));
  const Sound hum = service.load(generated("audio/mp3/10_ElectricField_Loop2.mp3"));
  ASSERT_FALSE(press.empty());
  ASSERT_FALSE(hum.empty());

  // The callback holds its own share of the result. The optional tells "not reported yet" from
  // "reported, but not completed", which a plain bool could not.
  auto ended = std::make_shared<std::optional<PlayEnded>>();
  EXPECT_EQ(service.play(hum, PlayOptions(8, kLoopForever, [ended](const PlayEnded& e) {
                                 *ended = e;
                               })),
            8);
  EXPECT_TRUE(service.isPlaying(8));
  service.setVolume(8, 0.6f);
  // SDL_mixer keeps volume in whole steps up to 128, where 0.6 would be 76.8 and come back as 76 /
  // 128 = 0.59375. The service therefore has to answer with the value it was given.
  EXPECT_FLOAT_EQ(service.volume(8), 0.6f);
  service.pause(8);
  EXPECT_TRUE(service.isPaused(8));
  // Pausing does not free the channel: it still counts as playing, so a paused sound keeps its
  // place.
  EXPECT_TRUE(service.isPlaying(8));
  service.resume(8);
  EXPECT_FALSE(service.isPaused(8));

  // Any free channel skips the reserved ones.
  const Channel free = service.play(press);
  // Channels count from 1 here, so with 1 to 11 reserved the first one open to any sound is 12.
  EXPECT_GT(free, 11);

  service.stop(8);
  EXPECT_FALSE(service.isPlaying(8));
  service.update();
  ASSERT_TRUE(ended->has_value());
  EXPECT_EQ((*ended)->channel, 8);
  // The hum loops forever, so only stop() can have ended it, and an end by stop() is reported as
  // not completed.
  EXPECT_FALSE((*ended)->completed);

  service.stopAll();
  EXPECT_FALSE(service.isPlaying(free));
  service.close();
}

TEST(SdlMixerBackend, UnreadableFilesGiveEmptySounds) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioService service(std::make_unique<SdlMixerBackend>());
  ASSERT_TRUE(service.open());
  log::Capture capture;
  log::setEnabled(true);
  // The stream on the next line is a temporary, destroyed at the end of its statement. The text is
  // thus flushed and the file closed before load() opens it.
  const std::filesystem::path notSound = std::filesystem::temp_directory_path() / "vantorel_not_a_sound.mp3";
  { std::ofstream(notSound) << "this is not a sound"; }
  for (const std::string& path : {std::string("/no/such/file.mp3"), notSound.string(), std::string()}) {
    const Sound s = service.load(path);
    EXPECT_TRUE(s.empty()) << path;
    // Naming a channel does not help an empty sound: the answer is kNoChannel, not 2.
    EXPECT_EQ(service.play(s, PlayOptions(2)), kNoChannel) << path;
  }
  std::filesystem::remove(notSound);
  EXPECT_TRUE(capture.contains("not loaded"));
}

TEST(SdlMixerBackend, SoundsLoadedInTheBackgroundDecodeAsLoadedOnesAndPlay) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  auto backend = std::make_unique<SdlMixerBackend>();
  // Taken before the move, which leaves `backend` null. The service owns the object, so this
  // pointer is good only while the service lives.
  SdlMixerBackend* mixer = backend.get();
  AudioService service(std::move(backend));
  ASSERT_TRUE(service.open());
  service.reserveChannels(11);
  log::Capture capture;
  log::setEnabled(true);
  const std::filesystem::path notSound = std::filesystem::temp_directory_path() / "vantorel_not_a_sound2.mp3";
  { std::ofstream(notSound) << "this is not a sound"; }

  const std::string file = generated("audio/mp3/06_Panel1_ButtonPress.mp3");
  const Sound now = service.load(file);
  ASSERT_FALSE(now.empty());
  const Sound later = service.loadInBackground(file);
  const Sound music = service.loadInBackground(generated("audio/mp3/PlayMenu_Loop.mp3"));
  const Sound broken = service.loadInBackground(notSound.string());
  ASSERT_FALSE(later.empty());
  ASSERT_FALSE(music.empty());
  EXPECT_TRUE(service.loadInBackground("/no/such/file.mp3").empty()) << "a missing file is known at once";
  // Asked for before the next update: a play waits for its decoding.
  EXPECT_EQ(service.play(music, PlayOptions(1, kLoopForever)), 1);
  EXPECT_TRUE(service.isPlaying(1));
  EXPECT_EQ(mixer->frames(2), mixer->frames(1)) << "the same file, the same samples";
  // Without this, two sounds of zero frames would pass the comparison above.
  EXPECT_GT(mixer->frames(1), 0);
  EXPECT_EQ(service.play(later, PlayOptions(2)), 2);
  // A file that does not decode plays nothing, and says so.
  EXPECT_EQ(service.play(broken, PlayOptions(3)), kNoChannel);
  EXPECT_TRUE(capture.contains("cannot load"));
  service.update();
  EXPECT_EQ(mixer->decoding(), 0u);
  // Removed only now, because the broken sound must find a file that exists but does not decode; a
  // missing one would already fail in loadInBackground().
  std::filesystem::remove(notSound);
  service.close();
}

TEST(SdlMixerBackend, ClosingWithDecodingsUnderWayDropsThem) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  for (int round = 0; round < 3; ++round) {
    AudioService service(std::make_unique<SdlMixerBackend>());
    ASSERT_TRUE(service.open());
    for (int i = 0; i < 8; ++i) {
      // Eight requests back to back leave close() something to interrupt, and each further round
      // needs the device to open again after such a close.
      EXPECT_FALSE(service.loadInBackground(generated("audio/mp3/PlayMenu_Loop.mp3")).empty());
    }
    // The device goes while the worker is busy: nothing decodes after it.
    service.close();
    EXPECT_FALSE(service.isOpen());
  }
}

TEST(SdlMixerBackend, WithoutAnyDeviceTheServiceIsSilentAndCarriesOn) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  AudioService service(std::make_unique<SdlMixerBackend>());
  EXPECT_FALSE(service.open());
  EXPECT_TRUE(service.isSilent());
  service.reserveChannels(11);
  const Sound press = service.load(generated("audio/mp3/06_Panel1_ButtonPress.mp3"));
  // A missing device is no reason for an empty sound: loading succeeds here, so callers need no
  // separate path for silence.
  ASSERT_FALSE(press.empty());
  auto completed = std::make_shared<bool>(false);
  EXPECT_EQ(service.play(press, PlayOptions(2, 0, [completed](const PlayEnded& e) {
                                   *completed = e.completed;
                                 })),
            2);
  service.setVolume(2, 0.0f);
  service.update();
  // One update() straight after play() is enough: a silent sound ends as completed without its
  // length being waited for, so whatever hangs on that callback still happens.
  EXPECT_TRUE(*completed);
  service.close();
}

}  // namespace
}  // namespace engine::audio
