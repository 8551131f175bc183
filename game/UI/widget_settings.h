// widget_settings: the settings panel - a panel dialog (PanelDialog, with a
// dim blocker) holding the two sound switches, music and sound effects, each
// on the hub of a cog that turns while its switch is on and stands still,
// keeping its angle, while it is off.
//
// The switches are the stored booleans `volumeMusic` and `volumeSounds`
// (nothing stored counts as on). A tap on a switch's shown face stores the
// other value, has audioController apply both switches at once
// (updateVolume: playing music falls silent or comes back, later effects
// play muted or heard; nothing is restarted) and turns the face over. The
// faces always show what was stored and what the audio obeys: if the store
// refuses the write, the face stays as it was.
//
// Content (screen units): cog 1 ("Small_cog_2" of the family "Game",
// 230 x 230) at (384, 486) with the music faces "nf_Music_ON" /
// "nf_Music_OFF" (70 x 90) on its hub; cog 2 at (384, 701) with
// "nf_Sounds_ON" / "nf_Sounds_OFF". Each face has the enlarged hit area of
// G_makeButtonTouchable; only the shown face's acts, so a tap flips a
// switch exactly once.
//
// Turning: a frame listener from the end of CreateSettings until
// DestroySettings (which stops it before anything is removed) turns cog 1
// clockwise and cog 2 the other way by settingRotationSpeed (15 degrees per
// second) times the seconds since the previous frame (0 on the first frame
// after opening). Each opening starts both cogs at 0 degrees.
//
// One panel at a time (PanelDialog's rule). The map's gear opens it.
// Depends on localStorage, audioController, configuration,
// spriteSheetController. Main thread only.
#pragma once

#include <functional>

#include "UI/PanelDialog.h"
#include "engine/scene/display_object.h"
#include "engine/scene/events.h"
#include "engine/scene/input.h"  // ListenerId

namespace game {

class WidgetSettings {
 public:
  static constexpr float kCog1Y = 486;
  static constexpr float kCog2Y = 701;
  static constexpr float kCogSize = 230;
  static constexpr float kFaceWidth = 70;
  static constexpr float kFaceHeight = 90;

  // Opens the panel on top of `parent` (the map's view); a further argument
  // is ignored. True, and nothing else, while a settings panel exists.
  bool CreateSettings(engine::Group& parent, std::function<void()> ignored = {});
  void GetSettings(engine::Group& target) { frame_.GetSettings(target); }
  // Stops the frame listener, then removes the panel.
  void DestroySettings() { frame_.DestroySettings(); }

  const PanelDialog& frame() const { return frame_; }
  bool turning() const { return listener_ != 0 && frame_.exists(); }

  // The panel's content while it exists (empty handles otherwise).
  engine::Ref<engine::DisplayObject> cog1, cog2;
  engine::Ref<engine::DisplayObject> musicOn, musicOff;
  engine::Ref<engine::DisplayObject> sfxOn, sfxOff;

 private:
  void buildContent(engine::Group& content);
  // Stores `on` under the switch's key, applies it, shows what is stored.
  void flip(const char* key, bool on);
  void showFaces();
  void frameStep(const engine::FrameEvent& event);
  void stopTurning();
  PanelDialog frame_;
  engine::ListenerId listener_ = 0;
};

WidgetSettings& widget_settings();

}  // namespace game
