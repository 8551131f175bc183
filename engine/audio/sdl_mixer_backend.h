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
//
// Background loads (loadSoundInBackground) are decoded on the backend's
// own worker thread into memory of their own (Mix_LoadWAV_RW reads only
// the file and the output format fixed when the device opened); the main
// thread takes each decoded sound into the table at the next `update` or
// when it is first played, which waits for a decoding still under way. The
// mixer's thread can reach a sound only once it is in the table. `close`
// drops the decodings not begun and waits for the one under way before the
// device goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {
class Worker;
}

struct Mix_Chunk;

namespace engine::audio {

class SdlMixerBackend final : public AudioBackend {
 public:
  SdlMixerBackend();
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  bool open(const AudioConfig& config) override;
  void close() override;
  int loadSound(const std::string& path) override;
  int loadSoundInBackground(const std::string& path) override;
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
  // Takes in the sounds decoded in the background since the last call.
  void update() override;

  // Decoded length of a loaded sound in output sample frames (0 if unknown;
  // waits for a background decoding).
  long frames(int soundId);
  std::size_t decoding() const override;

 private:
  struct Decode;  // one background decoding, shared with the worker's job
  bool valid(Channel channel) const { return open_ && channel >= 1 && channel <= channelCount(); }
  // The sound, once decoded (waiting for it when needed); nullptr when it
  // did not decode or there is no such sound.
  Mix_Chunk* chunk(int soundId);
  // Takes in the decoding of sound index `index` once it is done (or, with
  // `wait`, once it has been waited for).
  void takeIn(std::size_t index, bool wait);

  bool open_ = false;
  bool subsystemStarted_ = false;
  int frameBytes_ = 4;  // bytes of one output frame (all channels)
  std::vector<Mix_Chunk*> chunks_;  // index = id - 1; owned; null while decoding or failed
  std::vector<std::shared_ptr<Decode>> decodes_;  // index = id - 1; null once taken in
  std::unique_ptr<Worker> decoder_;  // made at the first background load
};

}  // namespace engine::audio
