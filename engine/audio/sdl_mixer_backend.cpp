// SDL2_mixer backend.
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/base/claimed_work.h"
#include "engine/base/log.h"
#include "engine/base/worker.h"

namespace engine::audio {

// A file decoded into a chunk of its own on the worker, unless the main
// thread claims it first (a play that cannot wait for the worker's turn)
// or drops it (close).
struct Decoded {
  // The deleter frees a decoded chunk that nobody takes; release() in takeIn hands a taken one
  // over to chunks_.
  std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> chunk{nullptr, Mix_FreeChunk};
  std::string error;
};
struct SdlMixerBackend::Decode {
  explicit Decode(const std::string& file)
      : path(file), work([file] {
          Decoded d;
          d.chunk.reset(Mix_LoadWAV(file.c_str()));
          // SDL keeps its error text per thread, so it is copied here, on the thread that decoded,
          // for takeIn to log later on the main thread.
          if (!d.chunk) d.error = Mix_GetError();
          return d;
        }) {}
  std::string path;
  ClaimedWork<Decoded> work;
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
    // Undoes the steps above in reverse, so a failed open leaves nothing started and close() has
    // no subsystem to quit.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
    return false;
  }
  int frequency = 0;
  Uint16 format = 0;
  int outChannels = 0;
  // Mix_QuerySpec returns 0 on failure. The device may settle on another format than the one asked
  // for, so the frame size comes from what it reports: 16-bit stereo gives 16 / 8 * 2 = 4 bytes.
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
    if (d) d->work.drop();
  }
  decodes_.clear();
  if (open_) {
    // Channel -1 means all of them. They are halted before the chunks are freed, since a playing
    // channel still reads its chunk.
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
  // An empty slot keeps decodes_ in step with chunks_: sound id n is index n - 1 in both.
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
  // What SDL keeps for the decoding thread (a failed file's error) goes
  // with it.
  if (!decoder_) decoder_ = std::make_unique<Worker>([] { SDL_TLSCleanup(); });
  auto decode = std::make_shared<Decode>(path);
  // The null entry claims the id now; takeIn fills it once the decoding is done.
  chunks_.push_back(nullptr);
  decodes_.push_back(decode);
  // A decoding dropped before its turn is never begun.
  std::weak_ptr<Decode> job = decode;
  decoder_->run([job] {
    // The locked pointer keeps the Decode alive while it runs, even if close() clears decodes_
    // meanwhile.
    if (auto d = job.lock()) d->work.run();
  });
  return static_cast<int>(chunks_.size());
}

// Moves a decoding's result into chunks_ and empties its slot, so each result is taken, and a
// failure logged, once. Without `wait`, an unfinished decoding is left for a later call. A failed
// one leaves a null chunk, and its id then plays nothing.
void SdlMixerBackend::takeIn(std::size_t index, bool wait) {
  std::shared_ptr<Decode>& d = decodes_[index];
  if (!d) return;
  if (wait) {
    d->work.wait();
  } else if (!d->work.finished()) {
    return;
  }
  std::optional<Decoded> done = d->work.take();
  chunks_[index] = done ? done->chunk.release() : nullptr;
  if (!chunks_[index]) log::printParts("audio: cannot load ", d->path, ": ", done ? done->error : std::string());
  d.reset();
}

void SdlMixerBackend::update() {
  for (std::size_t i = 0; i < decodes_.size(); ++i) takeIn(i, false);
}

// A finished decoding still counts until update() or a use of its sound takes it in.
std::size_t SdlMixerBackend::decoding() const {
  return static_cast<std::size_t>(std::count_if(decodes_.begin(), decodes_.end(),
                                                [](const auto& d) { return d != nullptr; }));
}

// May block: a sound still being decoded is waited for. Null for an id out of range or a file that
// failed to decode.
Mix_Chunk* SdlMixerBackend::chunk(int soundId) {
  if (soundId < 1 || soundId > static_cast<int>(chunks_.size())) return nullptr;
  const auto index = static_cast<std::size_t>(soundId - 1);
  takeIn(index, true);
  return chunks_[index];
}

// Passing -1 asks for the count without changing it.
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
  // SDL_mixer counts channels from 0 and takes -1 as "first free": 3 becomes 2, kAnyChannel
  // becomes -1, and a result of 2 is returned as 3.
  const int sdlChannel = channel == kAnyChannel ? -1 : channel - 1;
  const int got = Mix_PlayChannel(sdlChannel, sound, loops);
  return got < 0 ? kNoChannel : got + 1;
}

void SdlMixerBackend::stop(Channel channel) {
  // The check matters: channel 0 would turn into -1, which halts every channel. Pause and resume
  // have the same trap.
  if (valid(channel)) Mix_HaltChannel(channel - 1);
}

void SdlMixerBackend::pause(Channel channel) {
  if (valid(channel)) Mix_Pause(channel - 1);
}

void SdlMixerBackend::resume(Channel channel) {
  if (valid(channel)) Mix_Resume(channel - 1);
}

// Mix_Playing also counts paused channels, as the interface asks.
bool SdlMixerBackend::isPlaying(Channel channel) const { return valid(channel) && Mix_Playing(channel - 1) != 0; }

bool SdlMixerBackend::isPaused(Channel channel) const {
  return valid(channel) && Mix_Playing(channel - 1) != 0 && Mix_Paused(channel - 1) != 0;
}

void SdlMixerBackend::setVolume(Channel channel, float volume) {
  if (!valid(channel)) return;
  // Scales to 0..128, so 0.8 gives 102.4, rounded to 102. A negative level would only query the
  // volume, which the clamp rules out.
  const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_Volume(channel - 1, level);
}

// Length in sample frames of the decoded, device-format data: 176400 bytes at 4 bytes a frame are
// 44100 frames. Waits for a pending decoding; 0 when there is no chunk or the frame size is
// unknown.
long SdlMixerBackend::frames(int soundId) {
  Mix_Chunk* sound = chunk(soundId);
  if (!sound || frameBytes_ <= 0) return 0;
  return static_cast<long>(sound->alen) / frameBytes_;
}

}  // namespace engine::audio
