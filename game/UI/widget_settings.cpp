/*
 * Opens a dialog with two stored sound switches and turns the cog behind a switch while that
 * switch is on. CreateSettings hands the dialog two callbacks: buildContent fills the panel, and
 * stopTurning drops the frame listener and the handles when the panel is destroyed. A tap goes
 * through flip, which writes the store, lets the audio apply it and redraws through showFaces.
 * frameStep goes by the faces' visibility, so the store is read on opening and on taps, not on
 * frames.
 */
#include "UI/widget_settings.h"

#include <utility>

#include "UI/panelHalves.h"
#include "configuration.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"

namespace game {

namespace {

using Keys = LocalStorage::Keys;

bool switchOn(const char* key) { return storedSwitchOn(localStorage().read(key)); }

// A face on a cog's hub; its tap runs `action` while the panel is open.
engine::Ref<engine::DisplayObject> addFace(engine::Group& content, const char* frame, float y,
                                           std::function<void()> action) {
  engine::Ref<engine::DisplayObject> face =
      addPanelImage(content, frame, WidgetSettings::kFaceWidth, WidgetSettings::kFaceHeight,
                    kPanelCentreX, y);
  face->onTap = [action = std::move(action)](const engine::TapEvent&) {
    action();
    return true;
  };
  G_makeButtonTouchable(face, content);
  return face;
}

}  // namespace

bool WidgetSettings::CreateSettings(engine::Group& parent, std::function<void()>) {
  if (frame_.exists()) return true;
  PanelDialog::Options options;
  options.dimBlocker = true;
  options.buildContent = [this](engine::Group& content) { buildContent(content); };
  options.onDestroy = [this] { stopTurning(); };
  if (frame_.open(parent, std::move(options))) return true;
  if (!frame_.group) return false;  // nothing opened (a parent on no stage)
  engine::Runtime* runtime = engine::runtimeOf(*frame_.group);
  if (!runtime) return false;
  // The listener is owned by the panel's group, so it cannot outlive a panel that goes with its
  // parent. The id is kept for stopTurning, which removes it on a normal close.
  listener_ = runtime->addFrameListener([this](const engine::FrameEvent& e) { frameStep(e); },
                                        engine::Owner(frame_.group));
  return false;
}

void WidgetSettings::buildContent(engine::Group& content) {
  cog1 = addAtlasImage(content, "Game", "Small_cog_2", kCogSize, kCogSize, kPanelCentreX, kCog1Y);
  cog1->name = "cog1";
  // A face stores the opposite of what it shows: a tap on the ON face writes false.
  musicOn = addFace(content, "nf_Music_ON", kCog1Y,
                    frame_.whenShown([this] { flip(Keys::volumeMusic, false); }));
  musicOff = addFace(content, "nf_Music_OFF", kCog1Y,
                     frame_.whenShown([this] { flip(Keys::volumeMusic, true); }));
  cog2 = addAtlasImage(content, "Game", "Small_cog_2", kCogSize, kCogSize, kPanelCentreX, kCog2Y);
  cog2->name = "cog2";
  sfxOn = addFace(content, "nf_Sounds_ON", kCog2Y,
                  frame_.whenShown([this] { flip(Keys::volumeSounds, false); }));
  sfxOff = addFace(content, "nf_Sounds_OFF", kCog2Y,
                   frame_.whenShown([this] { flip(Keys::volumeSounds, true); }));
  showFaces();
}

void WidgetSettings::flip(const char* key, bool on) {
  // The write comes first, because showFaces reads the store back instead of using `on`.
  localStorage().write(key, on);
  audioController().updateVolume();
  showFaces();
}

void WidgetSettings::showFaces() {
  const bool music = switchOn(Keys::volumeMusic);
  const bool sounds = switchOn(Keys::volumeSounds);
  if (musicOn) musicOn->isVisible = music;
  if (musicOff) musicOff->isVisible = !music;
  if (sfxOn) sfxOn->isVisible = sounds;
  if (sfxOff) sfxOff->isVisible = !sounds;
}

void WidgetSettings::frameStep(const engine::FrameEvent& event) {
  // A lastTime of 0 means no frame has been seen yet, so the first step is 0 instead of the whole
  // clock value. At 15 degrees per second, a 20 ms frame gives 0.3 degrees.
  const double elapsedMs = frame_.lastTime == 0 ? 0 : event.time - frame_.lastTime;
  frame_.lastTime = event.time;
  const float degrees =
      static_cast<float>(elapsedMs / 1000.0 * configuration().settingRotationSpeed);
  if (musicOn && musicOn->isVisible && cog1) cog1->rotation += degrees;
  if (sfxOn && sfxOn->isVisible && cog2) cog2->rotation -= degrees;
}

void WidgetSettings::stopTurning() {
  if (listener_ != 0 && frame_.group) {
    if (engine::Runtime* runtime = engine::runtimeOf(*frame_.group)) {
      runtime->removeFrameListener(listener_);
    }
  }
  // A listener whose panel went with its parent was dropped with it.
  listener_ = 0;
  // With the handles empty, a later showFaces or frameStep finds nothing to touch.
  cog1 = cog2 = musicOn = musicOff = sfxOn = sfxOff = {};
}

WidgetSettings& widget_settings() {
  static WidgetSettings module;
  return module;
}

}  // namespace game
