// The machine side of the audio service: what a sound device must do.
//
// Two backends exist: `SdlMixerBackend` (SDL2_mixer, real sound) and
// `NullAudioBackend` (silent; keeps channel state and records every call,
// for tests and for machines where no sound device opens). `AudioService`
// is what the rest of the program talks to; it sits on one backend.
//
// Units: channels are numbered from 1 (0 is "no channel" / "any free
// channel"); volumes run from 0 (silent) to 1 (full); `loops` counts the
// extra repeats after the first play (0 = once, kLoopForever = without end).
// Threading: every call comes from the main thread (a backend may decode on
// a thread of its own, behind loadSoundInBackground).
#pragma once

#include <string>

namespace engine::audio {

using Channel = int;
constexpr Channel kNoChannel = 0;
constexpr Channel kAnyChannel = 0;
constexpr int kLoopForever = -1;

struct AudioConfig {
  int frequency = 44100;   // output sample rate, Hz
  int bufferSamples = 1024;  // device buffer per channel of output, samples
  int channels = 16;       // mixing channels available at start
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Opens the device. False when no device could be opened; the service
  // then moves to a silent backend.
  virtual bool open(const AudioConfig& config) = 0;
  // Stops everything and frees every loaded sound.
  virtual void close() = 0;

  // Decodes the whole file into memory. Returns an id > 0, or 0 when the
  // file cannot be read or decoded.
  virtual int loadSound(const std::string& path) = 0;
  // The same without holding up the caller: the id comes at once (0 when
  // the file cannot be read) and the decoding happens away from the main
  // thread; a play that comes before it is done waits for it, and a file
  // that turns out not to decode plays nothing. Backends that decode
  // nothing load at once.
  virtual int loadSoundInBackground(const std::string& path) { return loadSound(path); }
  // Background loads not yet taken in. While one decodes, a play may wait
  // for it (the mixer is held through each decoding).
  virtual std::size_t decoding() const { return 0; }

  virtual int channelCount() const = 0;
  // Grows (or shrinks) the set of mixing channels.
  virtual void setChannelCount(int count) = 0;
  // Channels 1..count are kept out of "any free channel" picks.
  virtual void reserveChannels(int count) = 0;

  // Starts `soundId` on `channel` (cutting off what plays there) or, with
  // kAnyChannel, on the first free unreserved channel. Returns the channel
  // used, or kNoChannel when nothing could be started.
  virtual Channel play(Channel channel, int soundId, int loops) = 0;
  virtual void stop(Channel channel) = 0;
  virtual void pause(Channel channel) = 0;
  virtual void resume(Channel channel) = 0;
  // True while a sound is on the channel, paused or not.
  virtual bool isPlaying(Channel channel) const = 0;
  virtual bool isPaused(Channel channel) const = 0;
  virtual void setVolume(Channel channel, float volume) = 0;

  // Called once a frame before the service looks for ended sounds.
  virtual void update() {}
};

}  // namespace engine::audio
