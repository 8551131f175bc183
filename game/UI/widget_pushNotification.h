// widget_pushNotification: the doctor's message panel - a modal panel at the
// bottom of the screen where the doctor (a talking or laughing skeletal
// animation) delivers a message on a translation monitor while his voice
// plays.
//
// Two modes:
// - message mode shows the pending notification the push controller stored
//   (`pendingNotification`): its title, its message typed out at 9 bytes a
//   second, and one button whose label and effect follow the message's
//   effect (2: claim 100 nuts, 3: on to the forge, else just close);
// - ask mode asks whether the player wants push messages: yes stores
//   `pushApproved` and asks the platform to register; no just closes.
// Every close deletes `pendingNotification`, then fades the panel out in
// 1000 ms and calls `onToForge` (effect 3) or `onClose`.
//
// Sequence (ms from opening): the content fades in from 300 to 1300; then
// the frame step starts (typing, the doctor moving) and the voice begins
// (ask mode: intro, laugh, question, each after the previous played to its
// end; a clip stopped early ends the chain). On the frame after the last
// byte shows the voice stops and the doctor holds still. The buttons take
// taps from the moment the panel is built; the close runs once.
//
// The stored record is outside input (PendingNotification::fromStored); a
// value that is no record opens nothing. A missing title or message shows
// as an empty line. Text is typed out in whole UTF-8 characters.
//
// One panel at a time: the module holds the open one. The one-instance rule
// is checked before anything else happens. Lifetimes: the frame step and
// the tweens belong to the panel's objects; the voice chain holds a token
// of its opening and checks that the panel is still there; the voice is
// held (AudioController::playHeld), so stopping it never cuts another
// sound. Depends on the push controller, the progress store, the HUD, the
// water, the doctor's animation wrappers, spriteSheetController
// ("Notification"), audioController, the shared text table, the display
// globals and the configuration table. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_service.h"
#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/input.h"  // ListenerId
#include "scenes/anims/animationInstance.h"
#include "scripts/pushController.h"

namespace game {

class WidgetPushNotification {
 public:
  enum class Stage { Closed, Opening, Typing, Complete, Closing };

  // Places (canvas units), above the visible band's bottom edge unless said.
  static constexpr float kDimAlpha = 0.3f;
  static constexpr float kMonitorWidth = 577, kMonitorHeight = 408, kMonitorRise = 160;
  static constexpr float kTitleRise = 260, kTitleSize = 28;
  static constexpr float kMessageRise = 160, kMessageSize = 22;
  static constexpr float kTextWidth = 360;
  static constexpr float kButtonRise = 60, kButtonWidth = 216, kButtonHeight = 75;
  static constexpr float kLabelSize = 28;
  static constexpr float kAskButtonShift = 100;  // yes left, no right of the centre
  static constexpr double kDoctorFirstStep = 0.01;  // s, the pose given at opening
  static constexpr double kFadeInDelayMs = 300;
  static constexpr double kFadeInMs = 1000;
  static constexpr double kFadeOutMs = 1000;
  static constexpr int kClaimNuts = 100;

  // Opens the panel on top of `parent`. While a panel is open: true, and
  // nothing else happens. In message mode with no record stored (or a
  // stored value that is no record) nothing opens. `onToForge` runs after a
  // panel of effect 3 has closed, `onClose` after any other; either may be
  // empty. A parent on no runtime's stage opens nothing (logged).
  bool CreatePushNotification(engine::Group& parent, std::function<void()> onClose,
                              std::function<void()> onToForge, bool askPush);
  // Removes the panel at once with its animations, frame step and voice,
  // and unloads the "Notification" atlas; nothing when closed.
  void DestroyPushNotification();
  // Puts the panel's group into `target` (no screen calls it).
  void GetPushNotification(engine::Group& target);

  Stage stage() const;
  bool isOpen() const { return static_cast<bool>(group); }
  const PendingNotification& record() const { return record_; }
  // The effect the main button has: 2, 3, or 0 for a plain close.
  int effect() const;
  const std::string& message() const { return message_; }

  // The open panel's objects and state (empty handles while closed).
  engine::Ref<engine::Group> group;
  engine::Ref<engine::Group> contentGroup;
  engine::Ref<engine::Rect> dimLayer;
  engine::Ref<engine::DisplayObject> monitor;
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> messageText;
  engine::Ref<engine::Rect> mainButton;
  engine::Ref<engine::Text> mainLabel;
  engine::Ref<engine::Rect> noButton;  // ask mode only
  std::unique_ptr<AnimationInstance> talkAnimationInst;
  std::unique_ptr<AnimationInstance> laughAnimationInst;
  double lastTime = 0;            // frame clock of the previous step (ms); 0 before the first
  std::size_t totalTextLength = 0;  // bytes
  double textUnveiledLength = 0;    // bytes revealed, growing 9 a second
  double doktorX = 0, doktorY = 0;
  engine::audio::Playback voice;  // the clip started last

 private:
  void build(engine::Group& parent);
  void fadedIn();
  void frameStep(double frameClockMs);
  void playVoice(int clip);
  void closeStep();
  void closed();
  // `fn` wrapped to run only while this opening's panel is still there.
  std::function<void()> whileOpen(std::function<void(WidgetPushNotification&)> fn);

  bool askPush_ = false;
  PendingNotification record_;
  std::string message_;
  std::function<void()> onClose_;
  std::function<void()> onToForge_;
  bool typing_ = false;
  bool complete_ = false;
  bool closing_ = false;
  engine::ListenerId frameListener_ = 0;
  // One per opening: callbacks of an earlier opening find it replaced.
  engine::Lifetime opening_;
};

WidgetPushNotification& widget_pushNotification();

}  // namespace game
