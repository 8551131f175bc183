// Audio service: channel bookkeeping and completion delivery over a backend.
#include "engine/audio/audio_service.h"

#include <algorithm>
#include <utility>

#include "engine/audio/null_backend.h"
#include "engine/base/log.h"

namespace engine::audio {

namespace {
// Each open gets a new number so that sounds of an earlier open are refused.
std::uint32_t nextServiceId() {
  static std::uint32_t counter = 0;
  return ++counter;
}
}  // namespace

AudioService::AudioService(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

AudioService::~AudioService() { close(); }

bool AudioService::open(const AudioConfig& config) {
  if (open_) return !silent_;
  silent_ = false;
  if (!backend_->open(config)) {
    log::print("audio: carrying on without sound");
    auto fallback = std::make_unique<NullAudioBackend>();
    fallback->open(config);
    backend_ = std::move(fallback);
    silent_ = true;
  }
  open_ = true;
  serviceId_ = nextServiceId();
  sizeChannels();
  return !silent_;
}

void AudioService::close() {
  if (!open_) return;
  // Callbacks belong to callers that may be gone by now: drop them.
  for (Playing& p : playing_) p = Playing{};
  ended_.clear();
  backend_->close();
  volumes_.clear();
  playing_.clear();
  open_ = false;
  serviceId_ = 0;
}

Sound AudioService::load(const std::string& path) {
  return open_ ? made(backend_->loadSound(path), path) : Sound{};
}

Sound AudioService::loadInBackground(const std::string& path) {
  return open_ ? made(backend_->loadSoundInBackground(path), path) : Sound{};
}

bool AudioService::decodingInBackground() const { return open_ && backend_->decoding() > 0; }

Sound AudioService::made(int id, const std::string& path) const {
  if (id <= 0) {
    log::printParts("audio: not loaded: ", path);
    return {};
  }
  return Sound(serviceId_, id);
}

int AudioService::channelCount() const { return open_ ? backend_->channelCount() : 0; }

void AudioService::sizeChannels() {
  const size_t n = static_cast<size_t>(std::max(0, backend_->channelCount()));
  volumes_.resize(n, 1.0f);
  playing_.resize(n);
}

void AudioService::reserveChannels(int count) {
  if (!open_ || count < 0) return;
  if (count > backend_->channelCount()) backend_->setChannelCount(count);
  sizeChannels();
  backend_->reserveChannels(count);
}

void AudioService::endOnChannel(Channel channel, bool cutOff) {
  Playing& p = playing_[static_cast<size_t>(channel - 1)];
  if (!p.active) return;
  const bool completed = !(cutOff && backend_->isPlaying(channel));
  ended_.push_back({PlayEnded{channel, completed}, std::move(p.onComplete)});
  p = Playing{};
}

Channel AudioService::play(const Sound& sound, PlayOptions options) {
  if (!open_) return kNoChannel;
  // A sound that cannot play still "ends" (not completed) at the next
  // update, so a chain waiting for it moves on instead of waiting forever.
  auto refuse = [this, &options] {
    if (options.onComplete) ended_.push_back({PlayEnded{kNoChannel, false}, std::move(options.onComplete)});
    return kNoChannel;
  };
  if (sound.empty() || sound.service_ != serviceId_) return refuse();
  if (options.channel != kAnyChannel && !valid(options.channel)) return refuse();
  // Whether the sound now on the asked-for channel is still sounding: if
  // so, the new one cuts it off.
  const bool cutsOff = options.channel != kAnyChannel && backend_->isPlaying(options.channel);
  const Channel got = backend_->play(options.channel, sound.id_, options.loops);
  if (got == kNoChannel) return refuse();
  sizeChannels();
  if (!valid(got)) return refuse();
  Playing& p = playing_[static_cast<size_t>(got - 1)];
  if (p.active) {
    // A free channel picked by the backend can still hold a sound that
    // ended on its own since the last update().
    ended_.push_back({PlayEnded{got, !cutsOff}, std::move(p.onComplete)});
  }
  p.active = true;
  p.serial = nextSerial_++;
  p.onComplete = std::move(options.onComplete);
  return got;
}

void AudioService::stop(Channel channel) {
  if (!open_ || !valid(channel)) return;
  endOnChannel(channel, true);
  backend_->stop(channel);
}

Playback AudioService::playback(Channel channel) const {
  if (!open_ || !valid(channel)) return {};
  const Playing& p = playing_[static_cast<size_t>(channel - 1)];
  if (!p.active) return {};
  return Playback{channel, p.serial};
}

bool AudioService::stop(const Playback& held) {
  if (!held || playback(held.channel).serial != held.serial) return false;
  stop(held.channel);
  return true;
}

void AudioService::stopAll() {
  for (Channel c = 1; c <= channelCount(); ++c) stop(c);
}

void AudioService::pause(Channel channel) {
  if (open_ && valid(channel)) backend_->pause(channel);
}

void AudioService::resume(Channel channel) {
  if (open_ && valid(channel)) backend_->resume(channel);
}

bool AudioService::isPlaying(Channel channel) const { return open_ && valid(channel) && backend_->isPlaying(channel); }

bool AudioService::isPaused(Channel channel) const { return open_ && valid(channel) && backend_->isPaused(channel); }

void AudioService::setVolume(Channel channel, float volume) {
  if (!open_ || !valid(channel)) return;
  volume = std::clamp(volume, 0.0f, 1.0f);
  volumes_[static_cast<size_t>(channel - 1)] = volume;
  backend_->setVolume(channel, volume);
}

float AudioService::volume(Channel channel) const {
  if (!open_ || !valid(channel)) return 0.0f;
  return volumes_[static_cast<size_t>(channel - 1)];
}

void AudioService::update() {
  if (!open_) return;
  backend_->update();
  sizeChannels();
  for (Channel c = 1; c <= static_cast<Channel>(playing_.size()); ++c) {
    if (playing_[static_cast<size_t>(c - 1)].active && !backend_->isPlaying(c)) endOnChannel(c, false);
  }
  // Callbacks may play and stop; what they cause is delivered next time.
  auto due = std::move(ended_);
  ended_.clear();
  for (auto& [event, callback] : due) {
    if (callback) callback(event);
    if (!open_) break;  // a callback closed the service
  }
}

}  // namespace engine::audio
