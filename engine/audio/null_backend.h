// Silent audio backend that remembers what it was asked to do.
//
// It keeps every channel's state (what plays, looped or not, paused,
// volume) and writes each call as one line of text into `calls()`, such as
// "play 3 sound=2 loops=-1" or "volume 1 0.8" (volumes with up to 3
// decimals). Tests read both; the service also falls back to it when no
// sound device opens, so the game runs on unchanged, just without sound.
//
// Ending sounds: a sound not looped forever ends at the next `update()` when
// `endOneShotsOnUpdate` is on (the default, so completion chains keep
// running without a device); tests that want to choose the moment turn it
// off and call `finish`. Looped sounds play until stopped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine::audio {

class NullAudioBackend final : public AudioBackend {
 public:
  struct ChannelState {
    int sound = 0;  // 0 = nothing on it
    int loops = 0;
    bool paused = false;
    float volume = 1.0f;
  };

  NullAudioBackend() = default;

  // Loading succeeds for readable regular files (nothing is decoded), or
  // for every path when `acceptMissingFiles` is set.
  bool acceptMissingFiles = false;
  bool endOneShotsOnUpdate = true;
  // What `open` answers; false pretends there is no device.
  bool openSucceeds = true;
  // While set, the loaded sounds count as still decoding in the background
  // (plays work all the same).
  bool decodingHeld = false;

  bool open(const AudioConfig& config) override;
  void close() override;
  int loadSound(const std::string& path) override;
  int channelCount() const override { return static_cast<int>(channels_.size()); }
  void setChannelCount(int count) override;
  void reserveChannels(int count) override;
  Channel play(Channel channel, int soundId, int loops) override;
  void stop(Channel channel) override;
  void pause(Channel channel) override;
  void resume(Channel channel) override;
  bool isPlaying(Channel channel) const override;
  bool isPaused(Channel channel) const override;
  void setVolume(Channel channel, float volume) override;
  void update() override;
  std::size_t decoding() const override { return decodingHeld ? sounds_.size() : 0; }

  // Ends what plays on `channel` as if it had reached its end.
  void finish(Channel channel);

  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // State of channel 1..channelCount(); a default state for others.
  ChannelState channel(Channel channel) const;
  const std::string& soundPath(int soundId) const;
  int reservedChannels() const { return reserved_; }

 private:
  bool valid(Channel channel) const { return channel >= 1 && channel <= channelCount(); }
  void record(std::string line) { calls_.push_back(std::move(line)); }

  std::vector<ChannelState> channels_;
  std::vector<std::string> sounds_;  // index = id - 1
  std::vector<std::string> calls_;
  int reserved_ = 0;
};

}  // namespace engine::audio
