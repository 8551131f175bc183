// A sound controller for screen tests that want to hear what was played: the
// program's audio controller on the runtime's timers over the silent,
// recording backend, with every sound loaded (the deferred load runs on the
// test's first frames). `played()` names the files started since the last
// `clear()`, in order ("03_Panel1_ClosingAndMerge.mp3", "star1.wav"), and
// `stopped()` the channels stopped.
//
// Install after the runtime exists and before the screen is entered; it
// takes itself out again when it goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <optional>

#include "engine/audio/audio_service.h"
#include "engine/audio/null_backend.h"
#include "engine/base/service.h"
#include "engine/scene/runtime.h"
#include "scripts/audioController.h"

namespace soundtest {

class PlayedSounds {
 public:
  explicit PlayedSounds(engine::Runtime& runtime) {
    auto backend = std::make_unique<engine::audio::NullAudioBackend>();
    backend->acceptMissingFiles = true;
    backend_ = backend.get();
    service_ = std::make_unique<engine::audio::AudioService>(std::move(backend));
    service_->open();
    audio_ = std::make_shared<game::AudioController>(*service_, runtime.timers());
    // Over whatever audio controller the fixture installed.
    guard_.emplace(audio_);
    audio_->loadAllAudio();
  }
  ~PlayedSounds() {
    guard_.reset();
    audio_.reset();
    service_.reset();
  }
  PlayedSounds(const PlayedSounds&) = delete;
  PlayedSounds& operator=(const PlayedSounds&) = delete;

  // Every sound is loaded (the load waits kLoadDelayMs of frame clock).
  bool loaded() const { return static_cast<bool>(audio_->sounds.a03_Panel1_ClosingAndMerge); }

  // File names (without folders) of the sounds started, in order.
  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (const std::string& line : backend_->calls()) {
      const auto at = line.find(" sound=");
      if (line.rfind("play ", 0) != 0 || at == std::string::npos) continue;
      const int id = std::stoi(line.substr(at + 7));
      const std::string& path = backend_->soundPath(id);
      out.push_back(path.substr(path.find_last_of('/') + 1));
    }
    return out;
  }
  // How many "stop" calls reached the backend.
  int stops() const {
    int n = 0;
    for (const std::string& line : backend_->calls()) n += line.rfind("stop ", 0) == 0 ? 1 : 0;
    return n;
  }
  void clear() { backend_->clearCalls(); }
  game::AudioController& audio() { return *audio_; }

 private:
  engine::audio::NullAudioBackend* backend_ = nullptr;
  std::unique_ptr<engine::audio::AudioService> service_;
  std::shared_ptr<game::AudioController> audio_;
  std::optional<engine::ServiceGuard<game::AudioController>> guard_;
};

}  // namespace soundtest
