// SDL2_mixer backend.
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "engine/base/log.h"
#include "engine/base/worker.h"

namespace engine::audio {

// A file decoded into a chunk of its own on the worker, unless the main
// thread claims it first (a play that cannot wait for the worker's turn)
// or drops it (close); whoever decodes publishes the chunk under the lock.
struct SdlMixerBackend::Decode {
  enum class State { Queued, Decoding, Done };
  std::mutex mutex;
  std::condition_variable done;
  State state = State::Queued;
  std::string path;
  Mix_Chunk* result = nullptr;
  std::string error;

  ~Decode() {
    if (result) Mix_FreeChunk(result);
  }
  // Decodes unless someone else has; true when this call did.
  bool run() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (state != State::Queued) return false;
      state = State::Decoding;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    std::string why = chunk ? std::string() : std::string(Mix_GetError());
    {
      std::lock_guard<std::mutex> lock(mutex);
      result = chunk;
      error = std::move(why);
      state = State::Done;
    }
    done.notify_all();
    return true;
  }
  void wait() {
    if (run()) return;
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return state == State::Done; });
  }
  // Not begun: never will be. Under way: waits for it.
  void drop() {
    std::unique_lock<std::mutex> lock(mutex);
    if (state == State::Queued) {
      state = State::Done;
      return;
    }
    done.wait(lock, [this] { return state == State::Done; });
  }
  bool finished() {
    std::lock_guard<std::mutex> lock(mutex);
    return state == State::Done;
  }
  // The chunk, for the table (only once done).
  Mix_Chunk* take(std::string* why) {
    std::lock_guard<std::mutex> lock(mutex);
    Mix_Chunk* out = result;
    result = nullptr;
    *why = error;
    return out;
  }
};

SdlMixerBackend::SdlMixerBackend() = default;

SdlMixerBackend::~SdlMixerBackend() {
  close();
  // The worker goes last, its queue holding nothing that still decodes.
  decoder_.reset();
}

bool SdlMixerBackend::open(const AudioConfig& config) {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::printParts("audio: no audio subsystem: ", SDL_GetError());
    return false;
  }
  subsystemStarted_ = true;
  // MP3 support; failure only means MP3 files will not load.
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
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
  if (Mix_QuerySpec(&frequency, &format, &outChannels) != 0) {
    frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * outChannels;
  }
  Mix_AllocateChannels(std::max(0, config.channels));
  open_ = true;
  return true;
}

void SdlMixerBackend::close() {
  // No decoding may run once the device (and its output format) is gone.
  for (auto& d : decodes_) {
    if (d) d->drop();
  }
  decodes_.clear();
  if (open_) {
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks_) {
      if (c) Mix_FreeChunk(c);
    }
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
  decodes_.emplace_back();
  return static_cast<int>(chunks_.size());
}

int SdlMixerBackend::loadSoundInBackground(const std::string& path) {
  if (!open_) return 0;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    log::printParts("audio: cannot load ", path, ": no such file");
    return 0;
  }
  if (!decoder_) decoder_ = std::make_unique<Worker>();
  auto decode = std::make_shared<Decode>();
  decode->path = path;
  chunks_.push_back(nullptr);
  decodes_.push_back(decode);
  // A decoding dropped before its turn is never begun.
  std::weak_ptr<Decode> job = decode;
  decoder_->run([job] {
    if (auto d = job.lock()) d->run();
  });
  return static_cast<int>(chunks_.size());
}

void SdlMixerBackend::takeIn(std::size_t index, bool wait) {
  std::shared_ptr<Decode>& d = decodes_[index];
  if (!d) return;
  if (wait) {
    d->wait();
  } else if (!d->finished()) {
    return;
  }
  std::string why;
  chunks_[index] = d->take(&why);
  if (!chunks_[index]) log::printParts("audio: cannot load ", d->path, ": ", why);
  d.reset();
}

void SdlMixerBackend::update() {
  for (std::size_t i = 0; i < decodes_.size(); ++i) takeIn(i, false);
}

std::size_t SdlMixerBackend::decoding() const {
  return static_cast<std::size_t>(std::count_if(decodes_.begin(), decodes_.end(),
                                                [](const auto& d) { return d != nullptr; }));
}

Mix_Chunk* SdlMixerBackend::chunk(int soundId) {
  if (soundId < 1 || soundId > static_cast<int>(chunks_.size())) return nullptr;
  const auto index = static_cast<std::size_t>(soundId - 1);
  takeIn(index, true);
  return chunks_[index];
}

int SdlMixerBackend::channelCount() const { return open_ ? Mix_AllocateChannels(-1) : 0; }

void SdlMixerBackend::setChannelCount(int count) {
  if (open_) Mix_AllocateChannels(std::max(0, count));
}

void SdlMixerBackend::reserveChannels(int count) {
  if (open_) Mix_ReserveChannels(std::max(0, count));
}

Channel SdlMixerBackend::play(Channel channel, int soundId, int loops) {
  if (!open_) return kNoChannel;
  if (channel != kAnyChannel && !valid(channel)) return kNoChannel;
  Mix_Chunk* sound = chunk(soundId);
  if (!sound) return kNoChannel;
  const int sdlChannel = channel == kAnyChannel ? -1 : channel - 1;
  const int got = Mix_PlayChannel(sdlChannel, sound, loops);
  return got < 0 ? kNoChannel : got + 1;
}

void SdlMixerBackend::stop(Channel channel) {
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
  return valid(channel) && Mix_Playing(channel - 1) != 0 && Mix_Paused(channel - 1) != 0;
}

void SdlMixerBackend::setVolume(Channel channel, float volume) {
  if (!valid(channel)) return;
  const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_Volume(channel - 1, level);
}

long SdlMixerBackend::frames(int soundId) {
  Mix_Chunk* sound = chunk(soundId);
  if (!sound || frameBytes_ <= 0) return 0;
  return static_cast<long>(sound->alen) / frameBytes_;
}

}  // namespace engine::audio
