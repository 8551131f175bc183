// Silent backend: channel bookkeeping and a call log, no device.
#include "engine/audio/null_backend.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace engine::audio {

namespace {
// Rounds to thousandths before printing, so log lines stay short and compare as plain text:
// 0.33333 becomes 333.33, then 333, and prints as 0.333, while 1.0 prints as 1.
std::string volumeText(float v) {
  std::ostringstream out;
  out << std::round(v * 1000.0f) / 1000.0f;
  return out.str();
}
}  // namespace

bool NullAudioBackend::open(const AudioConfig& config) {
  // Logged before the outcome is acted on, so a failed open shows up in `calls()` too.
  record(std::string("open ") + (openSucceeds ? "ok" : "failed"));
  if (!openSucceeds) return false;
  // Replaces every channel, so volumes and pauses from before do not carry over; a negative count
  // gives no channels.
  channels_.assign(static_cast<size_t>(std::max(0, config.channels)), ChannelState{});
  return true;
}

// The call log survives, so it can still be read after closing; sound ids start again from 1.
void NullAudioBackend::close() {
  record("close");
  channels_.clear();
  sounds_.clear();
  reserved_ = 0;
}

int NullAudioBackend::loadSound(const std::string& path) {
  std::error_code ec;
  // With the error code overload, a path that cannot be examined counts as unreadable instead of
  // throwing.
  const bool readable = std::filesystem::is_regular_file(path, ec);
  if (!readable && !acceptMissingFiles) {
    record("load failed " + path);
    return 0;
  }
  // Loading the same path twice gives two entries and two ids.
  sounds_.push_back(path);
  const int id = static_cast<int>(sounds_.size());
  record("load " + std::to_string(id) + " " + path);
  return id;
}

void NullAudioBackend::setChannelCount(int count) {
  record("channels " + std::to_string(count));
  channels_.resize(static_cast<size_t>(std::max(0, count)), ChannelState{});
  // Shrinking from 16 channels to 4 with 6 reserved leaves 4 reserved, so no channel is then free
  // for "any" picks.
  reserved_ = std::min(reserved_, channelCount());
}

void NullAudioBackend::reserveChannels(int count) {
  record("reserve " + std::to_string(count));
  reserved_ = std::clamp(count, 0, channelCount());
}

Channel NullAudioBackend::play(Channel channel, int soundId, int loops) {
  if (soundId < 1 || soundId > static_cast<int>(sounds_.size())) {
    record("play " + std::to_string(channel) + " failed: no sound");
    return kNoChannel;
  }
  if (channel == kAnyChannel) {
    // With 3 reserved, the search starts at channel 4. A paused channel still holds its sound and
    // so counts as taken.
    for (Channel c = reserved_ + 1; c <= channelCount(); ++c) {
      if (channels_[static_cast<size_t>(c - 1)].sound == 0) {
        channel = c;
        break;
      }
    }
    if (channel == kAnyChannel) {
      record("play any failed: no free channel");
      return kNoChannel;
    }
  }
  if (!valid(channel)) {
    record("play " + std::to_string(channel) + " failed: no such channel");
    return kNoChannel;
  }
  ChannelState& s = channels_[static_cast<size_t>(channel - 1)];
  // The channel's volume is left alone: it belongs to the channel and applies to whatever plays
  // there next.
  s.sound = soundId;
  s.loops = loops;
  s.paused = false;
  record("play " + std::to_string(channel) + " sound=" + std::to_string(soundId) + " loops=" + std::to_string(loops));
  return channel;
}

void NullAudioBackend::stop(Channel channel) {
  record("stop " + std::to_string(channel));
  if (!valid(channel)) return;
  ChannelState& s = channels_[static_cast<size_t>(channel - 1)];
  s.sound = 0;
  s.paused = false;
}

void NullAudioBackend::pause(Channel channel) {
  record("pause " + std::to_string(channel));
  // Only a channel holding a sound can be paused, and each path that empties a channel leaves it
  // unpaused, so `isPaused` needs no check of its own for a sound.
  if (valid(channel) && channels_[static_cast<size_t>(channel - 1)].sound != 0)
    channels_[static_cast<size_t>(channel - 1)].paused = true;
}

void NullAudioBackend::resume(Channel channel) {
  record("resume " + std::to_string(channel));
  if (valid(channel)) channels_[static_cast<size_t>(channel - 1)].paused = false;
}

bool NullAudioBackend::isPlaying(Channel channel) const {
  return valid(channel) && channels_[static_cast<size_t>(channel - 1)].sound != 0;
}

bool NullAudioBackend::isPaused(Channel channel) const {
  return valid(channel) && channels_[static_cast<size_t>(channel - 1)].paused;
}

void NullAudioBackend::setVolume(Channel channel, float volume) {
  record("volume " + std::to_string(channel) + " " + volumeText(volume));
  if (valid(channel)) channels_[static_cast<size_t>(channel - 1)].volume = volume;
}

void NullAudioBackend::update() {
  if (!endOneShotsOnUpdate) return;
  for (ChannelState& s : channels_) {
    // Repeats are not counted down: a sound with loops=3 ends here at the first update, like one
    // with loops=0. A paused one stays until it is resumed.
    if (s.sound != 0 && s.loops != kLoopForever && !s.paused) s.sound = 0;
  }
}

// Writes no log line, unlike `stop`. AudioService then finds the channel silent at its next update
// and reports the sound as completed.
void NullAudioBackend::finish(Channel channel) {
  if (!valid(channel)) return;
  ChannelState& s = channels_[static_cast<size_t>(channel - 1)];
  s.sound = 0;
  s.paused = false;
}

NullAudioBackend::ChannelState NullAudioBackend::channel(Channel channel) const {
  return valid(channel) ? channels_[static_cast<size_t>(channel - 1)] : ChannelState{};
}

// The reference points into the list of sounds, so a later load or close can invalidate it;
// unknown ids get a static empty string.
const std::string& NullAudioBackend::soundPath(int soundId) const {
  static const std::string kNone;
  if (soundId < 1 || soundId > static_cast<int>(sounds_.size())) return kNone;
  return sounds_[static_cast<size_t>(soundId - 1)];
}

}  // namespace engine::audio
