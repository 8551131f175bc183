// SDL2_mixer backend.
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace engine::audio {

// Does nothing more after an explicit `close`, since both flags are then false.
SdlMixerBackend::~SdlMixerBackend() { close(); }

bool SdlMixerBackend::open(const AudioConfig& config) {
  if (open_) return true;
  // SDL counts subsystem starts, so `subsystemStarted_` makes sure this one is given back exactly
  // once.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::printParts("audio: no audio subsystem: ", SDL_GetError());
    return false;
  }
  subsystemStarted_ = true;
  // MP3 support; failure only means MP3 files will not load.
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  // The 2 is stereo output; `config.channels` is the number of mixing channels and is applied
  // further down.
  if (Mix_OpenAudio(config.frequency, MIX_DEFAULT_FORMAT, 2, config.bufferSamples) != 0) {
    log::printParts("audio: no sound device: ", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
    return false;
  }
  int frequency = 0;
  Uint16 format = 0;
  int outChannels = 0;
  // Asks for the format really in use, which sets the frame size: 16-bit stereo gives 16 / 8 * 2 =
  // 4 bytes. If the query fails, the default stays.
  if (Mix_QuerySpec(&frequency, &format, &outChannels) != 0) {
    frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * outChannels;
  }
  Mix_AllocateChannels(std::max(0, config.channels));
  open_ = true;
  return true;
}

void SdlMixerBackend::close() {
  if (open_) {
    // The order matters: all channels are halted before their chunks are freed, and the chunks are
    // freed while the mixer is still open.
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks_) Mix_FreeChunk(c);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    open_ = false;
  }
  if (subsystemStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
  }
}

int SdlMixerBackend::loadSound(const std::string& path) {
  if (!open_) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) {
    log::printParts("audio: cannot load ", path, ": ", Mix_GetError());
    return 0;
  }
  chunks_.push_back(chunk);
  return static_cast<int>(chunks_.size());
}

// Passing -1 only asks for the count and changes nothing.
int SdlMixerBackend::channelCount() const { return open_ ? Mix_AllocateChannels(-1) : 0; }

void SdlMixerBackend::setChannelCount(int count) {
  if (open_) Mix_AllocateChannels(std::max(0, count));
}

void SdlMixerBackend::reserveChannels(int count) {
  if (open_) Mix_ReserveChannels(std::max(0, count));
}

Channel SdlMixerBackend::play(Channel channel, int soundId, int loops) {
  if (!open_ || soundId < 1 || soundId > static_cast<int>(chunks_.size())) return kNoChannel;
  if (channel != kAnyChannel && !valid(channel)) return kNoChannel;
  // SDL_mixer takes -1 as "first free unreserved channel" and counts from 0, so 0 becomes -1 and 3
  // becomes 2.
  const int sdlChannel = channel == kAnyChannel ? -1 : channel - 1;
  const int got = Mix_PlayChannel(sdlChannel, chunks_[static_cast<size_t>(soundId - 1)], loops);
  return got < 0 ? kNoChannel : got + 1;
}

void SdlMixerBackend::stop(Channel channel) {
  // The check also keeps out channel 0, which would turn into -1 and halt every channel; pause and
  // resume depend on it in the same way.
  if (valid(channel)) Mix_HaltChannel(channel - 1);
}

void SdlMixerBackend::pause(Channel channel) {
  if (valid(channel)) Mix_Pause(channel - 1);
}

void SdlMixerBackend::resume(Channel channel) {
  if (valid(channel)) Mix_Resume(channel - 1);
}

bool SdlMixerBackend::isPlaying(Channel channel) const { return valid(channel) && Mix_Playing(channel - 1) != 0; }

bool SdlMixerBackend::isPaused(Channel channel) const {
  // Mix_Paused alone can still report a channel that was halted while paused, hence the test that
  // something is on it.
  return valid(channel) && Mix_Playing(channel - 1) != 0 && Mix_Paused(channel - 1) != 0;
}

void SdlMixerBackend::setVolume(Channel channel, float volume) {
  if (!valid(channel)) return;
  // Scales to SDL_mixer's range of 0 to 128: 0.8 gives 102.4, rounded to 102.
  const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_Volume(channel - 1, level);
}

long SdlMixerBackend::frames(int soundId) const {
  if (soundId < 1 || soundId > static_cast<int>(chunks_.size()) || frameBytes_ <= 0) return 0;
  // `alen` is the decoded length in bytes: 176400 bytes at 4 per frame are 44100 frames, one
  // second at 44100 Hz.
  return static_cast<long>(chunks_[static_cast<size_t>(soundId - 1)]->alen) / frameBytes_;
}

}  // namespace engine::audio
