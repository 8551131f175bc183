// The engine's audio service: loaded sounds played on numbered channels.
//
// Depends on one AudioBackend (SDL2_mixer for real sound, the null backend
// for tests). Knows nothing of the game: which channel is for what, and
// which volume a switch gives, is the caller's plan.
//
// Units: channels are numbered 1..channelCount() (0 = none, or "first free
// unreserved channel" when asking to play); volumes 0..1 per channel, kept
// as given and applied to every sound that plays there; `loops` counts the
// extra repeats (0 = once, kLoopForever = without end).
//
// Ended sounds: `update()` (once a frame, main thread) finds the sounds
// that have ended and calls their `onComplete` with `completed` true when
// the sound played to its end, false when it was stopped or cut off by
// another sound on its channel, or could not play at all (no such sound, no
// free channel; the event's channel is then kNoChannel). Callbacks run only inside `update()`,
// never from a play or stop call and never on the audio thread, so they may
// play or stop sounds themselves; whatever they start is looked at in the
// next `update()`. A callback must check that whatever it touches still
// exists (capture handles, not references).
//
// No device: when the backend cannot open, the service carries on over a
// silent NullAudioBackend; every call still works and one-shot sounds end
// at the next update, so completion chains go on.
//
// Threading: main thread only (a backend may decode on its own thread).
// Limits: sounds stay loaded until `close`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine::audio {

// A loaded sound. Default-constructed = not loaded; playing it starts
// nothing. Cheap to copy; valid while the service that made it is open.
class Sound {
 public:
  Sound() = default;
  bool empty() const { return id_ == 0; }
  explicit operator bool() const { return !empty(); }
  bool operator==(const Sound&) const = default;

 private:
  friend class AudioService;
  Sound(std::uint32_t service, int id) : service_(service), id_(id) {}
  std::uint32_t service_ = 0;  // which open service made it
  int id_ = 0;                 // backend sound id
};

// One play of a sound: the channel it went to and the number the service
// gave that play. A caller that may stop its sound later keeps this rather
// than the bare channel: by then the channel may carry someone else's sound.
struct Playback {
  Channel channel = kNoChannel;
  std::uint64_t serial = 0;  // 0: nothing was played
  explicit operator bool() const { return serial != 0; }
};

struct PlayEnded {
  Channel channel = kNoChannel;
  bool completed = false;  // true: played to its end; false: stopped or cut off
};

struct PlayOptions {
  using Completion = std::function<void(const PlayEnded&)>;
  PlayOptions() = default;
  explicit PlayOptions(Channel onChannel, int repeats = 0, Completion whenEnded = {})
      : channel(onChannel), loops(repeats), onComplete(std::move(whenEnded)) {}

  Channel channel = kAnyChannel;
  int loops = 0;
  Completion onComplete;  // may be empty
};

class AudioService {
 public:
  explicit AudioService(std::unique_ptr<AudioBackend> backend);
  ~AudioService();
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  // Opens the backend; when it fails, moves to a silent backend. Returns
  // true when real sound is available.
  bool open(const AudioConfig& config = {});
  // Stops everything (callbacks are dropped, not called), frees all sounds.
  void close();
  bool isOpen() const { return open_; }
  // True when running on the silent fallback after a failed open.
  bool isSilent() const { return silent_; }

  // Reads and decodes the whole file now. Empty Sound on failure (logged).
  Sound load(const std::string& path);
  // The same, decoded away from the main thread (AudioBackend::
  // loadSoundInBackground): the Sound comes at once, empty only for a file
  // that cannot be read; playing it before its decoding is done waits for
  // it. For loading many sounds while frames go on.
  Sound loadInBackground(const std::string& path);
  // True while sounds are still being decoded away from the main thread:
  // a play now may hold up the frame until the one under way is done.
  bool decodingInBackground() const;

  int channelCount() const;
  // Makes sure channels 1..count exist and keeps them out of "first free
  // channel" picks.
  void reserveChannels(int count);

  // Plays `sound` once or looped. Returns the channel it plays on, or
  // kNoChannel (an empty or foreign sound, no such channel, nothing free).
  Channel play(const Sound& sound, PlayOptions options = {});
  void stop(Channel channel);
  // The play now on `channel` (empty when nothing was played there since
  // its last end was seen). Take it right after `play` to hold that play.
  Playback playback(Channel channel) const;
  // Stops the held play only while its channel still carries it; a channel
  // that has since gone to another sound is left alone. True when it
  // stopped something.
  bool stop(const Playback& held);
  void stopAll();
  void pause(Channel channel);
  void resume(Channel channel);
  bool isPlaying(Channel channel) const;
  bool isPaused(Channel channel) const;

  // Clamped to 0..1. Ignored for a channel that does not exist.
  void setVolume(Channel channel, float volume);
  // The volume last set (1 for a channel never set, 0 for none).
  float volume(Channel channel) const;

  // Finds ended sounds and runs their completion callbacks.
  void update();

  // The backend in use (the silent one after a failed open). For tests and
  // for tools that need backend details.
  AudioBackend& backend() { return *backend_; }

 private:
  struct Playing {
    bool active = false;
    std::uint64_t serial = 0;
    std::function<void(const PlayEnded&)> onComplete;
  };
  // A channel both the backend and our bookkeeping know.
  bool valid(Channel channel) const {
    return channel >= 1 && channel <= static_cast<Channel>(playing_.size()) && channel <= channelCount();
  }
  // Records the end of what `channel` holds, if anything; `cutOff` tells
  // whether it is being ended early (if it still sounds).
  void endOnChannel(Channel channel, bool cutOff);
  // The Sound of backend id `id` (0: none, logged with the path).
  Sound made(int id, const std::string& path) const;
  void sizeChannels();

  std::unique_ptr<AudioBackend> backend_;
  bool open_ = false;
  bool silent_ = false;
  std::uint32_t serviceId_ = 0;
  std::uint64_t nextSerial_ = 1;
  std::vector<float> volumes_;       // index = channel - 1
  std::vector<Playing> playing_;     // index = channel - 1
  std::vector<std::pair<PlayEnded, std::function<void(const PlayEnded&)>>> ended_;
};

}  // namespace engine::audio
