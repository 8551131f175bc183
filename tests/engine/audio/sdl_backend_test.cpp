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

std::string generated(const char* relative) {
  return (std::filesystem::path(paths::resourceDir()) / relative).string();
}

using testing::ScopedEnv;

TEST(SdlMixerBackend, PlaysStopsPausesAndReportsOnTheDummyDriver) {
  // SDL reads this variable when audio is initialised, so it is set before open(). Declared ahead
  // of the service, it also outlasts it, since locals are destroyed in reverse order.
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

  // Stays empty until the callback runs, which tells "no report yet" from a report. The lambda
  // shares ownership, so the target lives as long as the callback does.
  auto ended = std::make_shared<std::optional<PlayEnded>>();
  // An endless loop cannot finish by itself, so an end report for channel 8 can only come from the
  // stop() below.
  EXPECT_EQ(service.play(hum, PlayOptions(8, kLoopForever, [ended](const PlayEnded& e) {
                                 *ended = e;
                               })),
            8);
  EXPECT_TRUE(service.isPlaying(8));
  service.setVolume(8, 0.6f);
  EXPECT_FLOAT_EQ(service.volume(8), 0.6f);
  service.pause(8);
  EXPECT_TRUE(service.isPaused(8));
  // A paused channel still counts as playing; only isPaused() tells the two states apart.
  EXPECT_TRUE(service.isPlaying(8));
  service.resume(8);
  EXPECT_FALSE(service.isPaused(8));

  // Any free channel skips the reserved ones.
  const Channel free = service.play(press);
  // Channels 1 to 11 are reserved, so the first one open to an unnumbered play is 12.
  EXPECT_GT(free, 11);

  service.stop(8);
  EXPECT_FALSE(service.isPlaying(8));
  service.update();
  // Must be an ASSERT: the lines below dereference the optional. A sound cut short reports
  // completed as false.
  ASSERT_TRUE(ended->has_value());
  EXPECT_EQ((*ended)->channel, 8);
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
  // An existing file with undecodable content, unlike the missing path and the empty one in the
  // loop. The temporary stream closes at the end of its statement, so the text is on disk before
  // load() reads it.
  const std::filesystem::path notSound = std::filesystem::temp_directory_path() / "vantorel_not_a_sound.mp3";
  { std::ofstream(notSound) << "this is not a sound"; }
  for (const std::string& path : {std::string("/no/such/file.mp3"), notSound.string(), std::string()}) {
    const Sound s = service.load(path);
    EXPECT_TRUE(s.empty()) << path;
    EXPECT_EQ(service.play(s, PlayOptions(2)), kNoChannel) << path;
  }
  std::filesystem::remove(notSound);
  // Satisfied by a single matching message, not one per path.
  EXPECT_TRUE(capture.contains("not loaded"));
}

TEST(SdlMixerBackend, WithoutAnyDeviceTheServiceIsSilentAndCarriesOn) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  AudioService service(std::make_unique<SdlMixerBackend>());
  EXPECT_FALSE(service.open());
  EXPECT_TRUE(service.isSilent());
  service.reserveChannels(11);
  const Sound press = service.load(generated("audio/mp3/06_Panel1_ButtonPress.mp3"));
  ASSERT_FALSE(press.empty());
  auto completed = std::make_shared<bool>(false);
  // Even when silent, play() returns the requested channel, and a single update() reports
  // completion without waiting out the sound's length.
  EXPECT_EQ(service.play(press, PlayOptions(2, 0, [completed](const PlayEnded& e) {
                                   *completed = e.completed;
                                 })),
            2);
  service.setVolume(2, 0.0f);
  service.update();
  EXPECT_TRUE(*completed);
  service.close();
}

}  // namespace
}  // namespace engine::audio
