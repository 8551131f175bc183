// The audio service's contract, on the silent recording backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/audio/null_backend.h"

namespace engine::audio {
namespace {

// Each test gets a freshly opened service over a recording backend, which shows what reached the
// device and lets a test end a sound by hand. Tests act through `service_`, drive or inspect the
// device through `fake_`, and read end events from `events_`, which fill up during `update()`.
class AudioServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<NullAudioBackend>();
    // Lets `load()` give usable sounds for the two paths below without any audio files on disk.
    backend->acceptMissingFiles = true;
    // With this off, a one-shot keeps its channel across `update()` until a test calls `finish()`,
    // so the moment of its end is under the test's control.
    backend->endOneShotsOnUpdate = false;
    // The raw pointer has to be taken before the move below, which leaves `backend` empty.
    fake_ = backend.get();
    service_ = std::make_unique<AudioService>(std::move(backend));
    ASSERT_TRUE(service_->open());
    click_ = service_->load("audio/click.mp3");
    // The load order matters: `hum_` is loaded second, and a later test expects it in the call log
    // as "sound=2".
    hum_ = service_->load("audio/hum.mp3");
    ASSERT_FALSE(click_.empty());
    ASSERT_FALSE(hum_.empty());
  }

  // Plays `sound` on `channel` and notes every end event it gets.
  Channel playNoting(const Sound& sound, Channel channel, int loops = 0) {
    PlayOptions options;
    options.channel = channel;
    options.loops = loops;
    // The callback holds its own share of the list instead of `this`, so the list lives as long as
    // the service keeps the callback.
    auto log = events_;
    options.onComplete = [log](const PlayEnded& e) { log->push_back(e); };
    return service_->play(sound, std::move(options));
  }

  std::shared_ptr<std::vector<PlayEnded>> events_ = std::make_shared<std::vector<PlayEnded>>();
  NullAudioBackend* fake_ = nullptr;  // owned by service_
  std::unique_ptr<AudioService> service_;
  Sound click_, hum_;
};

TEST_F(AudioServiceTest, ReservedChannelsExistAndStayOutOfFreePicks) {
  // Asking for 20 reserved channels raises the count from 16 to 20 and leaves none unreserved, so
  // a play that names no channel is refused.
  service_->reserveChannels(20);  // more than the 16 opened with
  EXPECT_EQ(service_->channelCount(), 20);
  EXPECT_EQ(fake_->reservedChannels(), 20);
  EXPECT_EQ(service_->play(click_), kNoChannel) << "every channel is reserved";

  service_->reserveChannels(11);
  EXPECT_EQ(service_->channelCount(), 20) << "reserving fewer keeps the channels";
  // With 1 to 11 reserved, the lowest free channel is 12. That play is still running when the next
  // one asks, so the second gets 13.
  EXPECT_EQ(service_->play(click_), 12);
  EXPECT_EQ(service_->play(click_), 13);
  // A reserved channel is still playable by number.
  EXPECT_EQ(service_->play(click_, PlayOptions(3)), 3);
}

TEST_F(AudioServiceTest, PlayPassesChannelAndLoopsAndRefusesWhatCannotPlay) {
  EXPECT_EQ(service_->play(hum_, PlayOptions(8, kLoopForever)), 8);
  EXPECT_EQ(fake_->calls().back(), "play 8 sound=2 loops=-1");
  EXPECT_TRUE(service_->isPlaying(8));
  EXPECT_FALSE(service_->isPlaying(9));

  // Emptying the log first makes the final check cover just the three refused plays.
  fake_->clearCalls();
  EXPECT_EQ(service_->play(Sound{}, PlayOptions(2)), kNoChannel);
  // Channel 17 is one past the 16 that the service opened with. The refusal has to come from the
  // service, before the backend is called.
  EXPECT_EQ(service_->play(click_, PlayOptions(17)), kNoChannel);
  EXPECT_EQ(service_->play(click_, PlayOptions(-1)), kNoChannel);
  EXPECT_TRUE(fake_->calls().empty()) << "nothing reached the device";
}

TEST_F(AudioServiceTest, ASoundThatCannotPlayStillEndsNotCompleted) {
  // A chain that waits for a sound (a voice clip, say) must move on when the
  // sound's file is missing or no channel is free.
  service_->reserveChannels(16);
  // All 16 channels are reserved above so that the third case, which leaves the choice of channel
  // to the service, finds none. The first two are refused for their sound and their channel
  // number.
  struct Case {
    const char* why;
    Sound sound;
    Channel channel;
  };
  for (const Case& c : {Case{"empty sound", Sound{}, 2}, Case{"no such channel", click_, 17},
                        Case{"no free channel", click_, kAnyChannel}}) {
    events_->clear();
    EXPECT_EQ(playNoting(c.sound, c.channel), kNoChannel) << c.why;
    // A refused play queues its end event instead of calling back at once, so the caller has its
    // return value before the callback runs.
    EXPECT_TRUE(events_->empty()) << c.why << ": reported inside play";
    service_->update();
    ASSERT_EQ(events_->size(), 1u) << c.why;
    EXPECT_FALSE((*events_)[0].completed) << c.why;
    // The event carries `kNoChannel` and not the number asked for, because the sound never held a
    // channel.
    EXPECT_EQ((*events_)[0].channel, kNoChannel) << c.why;
    // A second update shows that the queued event was removed when it was delivered.
    service_->update();
    EXPECT_EQ(events_->size(), 1u) << c.why << ": reported twice";
  }
}

TEST_F(AudioServiceTest, VolumesAreClampedAndKeptPerChannel) {
  struct Case {
    float asked;
    float kept;
  };
  // Values outside 0 to 1 move to the nearer bound: -0.5 is kept as 0 and 1.7 as 1, while 0.3
  // stays as it is.
  const Case cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {0.8f, 0.8f}, {1.0f, 1.0f}, {1.7f, 1.0f}};
  for (const Case& c : cases) {
    service_->setVolume(4, c.asked);
    EXPECT_FLOAT_EQ(service_->volume(4), c.kept) << c.asked;
    // The backend is checked as well, since the clamped value and not the one asked for must reach
    // the device.
    EXPECT_FLOAT_EQ(fake_->channel(4).volume, c.kept) << c.asked;
  }
  EXPECT_FLOAT_EQ(service_->volume(5), 1.0f) << "never set";
  fake_->clearCalls();
  // Channels count from 1, so 0 is as invalid as 99. Setting either does nothing, and reading 99
  // gives 0 instead of the default 1 of an untouched channel.
  service_->setVolume(0, 0.5f);
  service_->setVolume(99, 0.5f);
  EXPECT_TRUE(fake_->calls().empty());
  EXPECT_FLOAT_EQ(service_->volume(99), 0.0f);
}

TEST_F(AudioServiceTest, EndsAreReportedOnlyInUpdateWithHowTheSoundEnded) {
  // Played to its end.
  playNoting(click_, 2);
  // This ends the sound on the backend alone; the service reports it at the next update.
  fake_->finish(2);
  EXPECT_TRUE(events_->empty());
  service_->update();
  ASSERT_EQ(events_->size(), 1u);
  EXPECT_EQ((*events_)[0].channel, 2);
  EXPECT_TRUE((*events_)[0].completed);

  // Stopped: reported at the next update, not from inside stop().
  events_->clear();
  playNoting(click_, 3);
  service_->stop(3);
  EXPECT_FALSE(service_->isPlaying(3));
  EXPECT_TRUE(events_->empty());
  service_->update();
  ASSERT_EQ(events_->size(), 1u);
  EXPECT_FALSE((*events_)[0].completed);

  // Cut off by another sound on the same channel.
  events_->clear();
  playNoting(click_, 4);
  // The second play replaces `click_` and is itself still running at the update, so the single
  // event belongs to the first.
  playNoting(hum_, 4);
  service_->update();
  ASSERT_EQ(events_->size(), 1u);
  EXPECT_FALSE((*events_)[0].completed);

  // Ended on its own, then replaced before anyone looked: still completed.
  events_->clear();
  // Channel 4 still carries `hum_` from the step before. Its natural end must be noticed when the
  // next play takes the channel, or the replacement would make it look cut off.
  fake_->finish(4);
  playNoting(click_, 4);
  service_->update();
  ASSERT_EQ(events_->size(), 1u);
  EXPECT_TRUE((*events_)[0].completed);

  // Nothing more is reported twice.
  events_->clear();
  service_->update();
  EXPECT_TRUE(events_->empty());
}

TEST_F(AudioServiceTest, ACompletionMayStartTheNextSound) {
  // A chain of two clips, the second started from the first one's end.
  auto order = std::make_shared<std::vector<std::string>>();
  // The callback captures the service pointer and a copy of the sound, so it needs nothing from
  // the fixture itself.
  AudioService* service = service_.get();
  Sound second = hum_;
  service_->play(click_, PlayOptions(5, 0, [order, service, second](const PlayEnded& e) {
                            order->push_back(e.completed ? "first done" : "first stopped");
                            // This play happens inside `update()`, on the channel whose end is
                            // being reported. The service must therefore have released channel 5
                            // already and must cope with new plays while it delivers events.
                            service->play(second, PlayOptions(5, 0, [order](const PlayEnded& e2) {
                                                     order->push_back(e2.completed ? "second done" : "second stopped");
                                                   }));
                          }));
  fake_->finish(5);
  service_->update();
  // One update delivers just the first end. The second clip is now running and needs its own
  // `finish()` and update.
  EXPECT_EQ(*order, (std::vector<std::string>{"first done"}));
  EXPECT_TRUE(service_->isPlaying(5));
  fake_->finish(5);
  service_->update();
  EXPECT_EQ(*order, (std::vector<std::string>{"first done", "second done"}));
}

TEST_F(AudioServiceTest, LoopsPlayUntilStoppedAndStopAllEndsEverything) {
  // One-shots now end by themselves at an update, while a looping sound stays, which separates
  // channels 2 and 10 below.
  fake_->endOneShotsOnUpdate = true;
  playNoting(hum_, 10, kLoopForever);
  playNoting(click_, 2);
  service_->update();
  EXPECT_TRUE(service_->isPlaying(10));
  EXPECT_FALSE(service_->isPlaying(2));
  ASSERT_EQ(events_->size(), 1u);
  EXPECT_EQ((*events_)[0].channel, 2);

  events_->clear();
  playNoting(click_, 3);
  service_->stopAll();
  // Channel numbers run from 1 up to and including `channelCount()`.
  for (Channel c = 1; c <= service_->channelCount(); ++c) EXPECT_FALSE(service_->isPlaying(c)) << c;
  service_->update();
  // The two events are for the loop on 10 and the one-shot on 3. Both were cut short, so neither
  // counts as completed.
  ASSERT_EQ(events_->size(), 2u);
  EXPECT_FALSE((*events_)[0].completed);
  EXPECT_FALSE((*events_)[1].completed);
}

TEST_F(AudioServiceTest, AHeldPlayStopsOnlyWhileItsChannelStillCarriesIt) {
  // Held and still playing: stopped.
  playNoting(hum_, 4, kLoopForever);
  // A `Playback` stands for one particular play, not for whatever its channel carries later. It
  // tests false when there is no such play.
  const Playback first = service_->playback(4);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.channel, 4);
  EXPECT_TRUE(service_->stop(first));
  EXPECT_FALSE(service_->isPlaying(4));
  EXPECT_FALSE(service_->stop(first)) << "stopped already";

  // The channel went to another sound since: that one plays on.
  playNoting(click_, 5);
  const Playback voice = service_->playback(5);
  playNoting(hum_, 5);
  // `voice` names channel 5, but that channel now carries a later play. Going by the channel
  // number alone would silence the wrong sound.
  EXPECT_FALSE(service_->stop(voice));
  EXPECT_TRUE(service_->isPlaying(5));

  // Ended on its own, seen by update, and the channel reused: left alone.
  playNoting(click_, 6);
  const Playback ended = service_->playback(6);
  fake_->finish(6);
  service_->update();
  // Once an update has seen the end, the channel has no current play to hold.
  EXPECT_FALSE(service_->playback(6));
  playNoting(hum_, 6);
  EXPECT_FALSE(service_->stop(ended));
  EXPECT_TRUE(service_->isPlaying(6));

  // Nothing held, or a channel that does not exist.
  EXPECT_FALSE(service_->stop(Playback{}));
  EXPECT_FALSE(service_->playback(99));
  EXPECT_FALSE(service_->playback(kNoChannel));
}

TEST_F(AudioServiceTest, PauseKeepsTheSoundOnItsChannel) {
  service_->play(hum_, PlayOptions(9, kLoopForever));
  service_->pause(9);
  EXPECT_TRUE(service_->isPaused(9));
  // A paused sound still occupies its channel, so `isPlaying` stays true and `isPaused` tells the
  // two states apart.
  EXPECT_TRUE(service_->isPlaying(9));
  service_->resume(9);
  EXPECT_FALSE(service_->isPaused(9));
  EXPECT_TRUE(service_->isPlaying(9));
}

TEST_F(AudioServiceTest, CloseDropsCallbacksAndOldSoundsNoLongerPlay) {
  playNoting(hum_, 8, kLoopForever);
  service_->close();
  EXPECT_FALSE(service_->isOpen());
  // The looping sound was cut off by `close()`, yet this update must deliver no event for it.
  service_->update();
  EXPECT_TRUE(events_->empty()) << "callbacks of a closed service are dropped";
  EXPECT_EQ(service_->play(hum_, PlayOptions(8)), kNoChannel);

  ASSERT_TRUE(service_->open());
  // Reopening does not revive old handles, even for the same path; the sound has to be loaded
  // again before it can play.
  EXPECT_EQ(service_->play(hum_, PlayOptions(8)), kNoChannel) << "a sound of the earlier open";
  const Sound again = service_->load("audio/hum.mp3");
  EXPECT_EQ(service_->play(again, PlayOptions(8)), 8);
}

TEST(AudioServiceFallback, NoDeviceMeansSilentButWorking) {
  auto backend = std::make_unique<NullAudioBackend>();
  backend->openSucceeds = false;
  AudioService service(std::move(backend));
  // The false result reports the missing device, but the service stays open in silent mode, so
  // callers can go on using it.
  EXPECT_FALSE(service.open());
  EXPECT_TRUE(service.isOpen());
  EXPECT_TRUE(service.isSilent());

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vantorel_audio_fallback.wav";
  // Without a device `load()` still refuses a path that does not exist, so a real file is needed;
  // these four bytes are enough. The temporary stream closes at the end of the statement, before
  // the load.
  std::ofstream(file) << "RIFF";
  const Sound sound = service.load(file.string());
  // The file can go at once, because the plays below work from the loaded sound.
  std::filesystem::remove(file);
  ASSERT_FALSE(sound.empty());
  EXPECT_TRUE(service.load("/no/such/file.mp3").empty());

  // Channels 6 and 8 lie inside the reserved range and remain playable by number in silent mode
  // too.
  service.reserveChannels(11);
  auto completed = std::make_shared<bool>(false);
  EXPECT_EQ(service.play(sound, PlayOptions(6, 0, [completed](const PlayEnded& e) {
                                  *completed = e.completed;
                                })),
            6);
  EXPECT_EQ(service.play(sound, PlayOptions(8, kLoopForever)), 8);
  service.setVolume(6, 0.5f);
  service.update();
  EXPECT_TRUE(*completed) << "a one-shot ends at the next update without a device";
  EXPECT_TRUE(service.isPlaying(8)) << "a loop keeps going";
}

}  // namespace
}  // namespace engine::audio
