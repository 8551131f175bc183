// Real sound over SDL2_mixer.
//
// Sounds are decoded whole into memory (WAV, MP3 and whatever else the
// installed SDL2_mixer reads through Mix_LoadWAV) and mixed on SDL_mixer's
// channels; channel N here is SDL_mixer's channel N - 1.
//
// Threading: SDL_mixer mixes on its own audio thread. This backend installs
// no SDL_mixer callbacks, so nothing of ours, and no game code, ever runs
// on that thread; ended sounds are found by asking the mixer from the main
// thread (see AudioService::update). Loaded sounds stay alive until
// `close`, so the mixer never reads a freed sound.
#pragma once

#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine::audio {

class SdlMixerBackend final : public AudioBackend {
 public:
  SdlMixerBackend() = default;
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  bool open(const AudioConfig& config) override;
  void close() override;
  int loadSound(const std::string& path) override;
  int channelCount() const override;
  void setChannelCount(int count) override;
  void reserveChannels(int count) override;
  Channel play(Channel channel, int soundId, int loops) override;
  void stop(Channel channel) override;
  void pause(Channel channel) override;
  void resume(Channel channel) override;
  bool isPlaying(Channel channel) const override;
  bool isPaused(Channel channel) const override;
  void setVolume(Channel channel, float volume) override;

  // Decoded length of a loaded sound in output sample frames (0 if unknown).
  long frames(int soundId) const;

 private:
  bool valid(Channel channel) const { return open_ && channel >= 1 && channel <= channelCount(); }

  bool open_ = false;
  bool subsystemStarted_ = false;
  int frameBytes_ = 4;  // bytes of one output frame (all channels)
  std::vector<Mix_Chunk*> chunks_;  // index = id - 1; owned
};

}  // namespace engine::audio
