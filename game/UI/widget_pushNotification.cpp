/*
 * Takes one message panel from opening to removal as a chain of delayed steps. Opening picks the
 * record, builds the objects and starts a fade-in, whose end starts the typing and the voice. A
 * button tap settles the effect, deletes the stored record and fades the panel out; then the
 * module is cleared and one of the caller's callbacks runs. Tweens, taps and voice ends reach the
 * module through `whileOpen`, which drops them once their opening is over, while typing_,
 * complete_ and closing_ record how far the panel has got.
 */
#include "UI/widget_pushNotification.h"

#include <cmath>
#include <tuple>
#include <utility>

#include "configuration.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/anims/doktoranim.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/guiControl.h"
#include "scenes/game/waterControl.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kFamily = "Notification";
// The monitor's screen is dark green: light texts on it.
constexpr engine::Color kTitleColour{1.0f, 0.86f, 0.38f, 1};
constexpr engine::Color kMessageColour{0.86f, 1.0f, 0.9f, 1};

// The voice clips, in the order ask mode plays them.
enum Clip { kIntro = 0, kLaugh = 1, kQuestion = 2 };

engine::Ref<engine::Text> addText(engine::Group& group, std::string text, float size,
                                  engine::TextAlign align, float wrap, float x, float y,
                                  const char* name) {
  engine::Ref<engine::Text> t = group.emplace<engine::Text>(
      std::move(text), engine::TextStyle{globals().fonts.defaultFont, size, align, wrap});
  t->x = x;
  t->y = y;
  t->name = name;
  return t;
}

}  // namespace

// The result says only whether a panel was open already: a successful opening returns false, just
// as a refused one does.
bool WidgetPushNotification::CreatePushNotification(engine::Group& parent,
                                                    std::function<void()> onClose,
                                                    std::function<void()> onToForge, bool askPush) {
  // The one-instance rule comes before every side effect.
  if (group) return true;
  if (!engine::runtimeOf(parent)) {
    engine::log::print("<WARNING> widget_pushNotification: the parent is on no stage; nothing opens");
    return false;
  }
  PendingNotification record;
  if (askPush) {
    record.title = textOf(parent, "death.pushTitle");
    record.message = textOf(parent, "death.pushText");
    record.effect = 0;
  } else {
    const std::optional<engine::Json> stored =
        localStorage().read(LocalStorage::Keys::pendingNotification);
    // Both refusals in this branch leave before the sheets are loaded or the water is reset, so
    // they have nothing to undo.
    if (!stored) return false;
    std::optional<PendingNotification> read = PendingNotification::fromStored(*stored);
    if (!read) {
      engine::log::print("<WARNING> widget_pushNotification: the stored message is no record");
      return false;
    }
    record = std::move(*read);
  }
  // A panel that went with its parent left its animations behind.
  DestroyPushNotification();

  // Comes after DestroyPushNotification because clearing leftovers unloads this same family.
  spriteSheetController().loadBothSpriteSheets(kFamily);
  textUnveiledLength = 0;
  lastTime = 0;
  // The paused run's water goes until the game scene builds it again.
  waterControl().resetWater();

  const Globals& g = globals();
  doktorX = g.G_screenWidth / 2;
  doktorY = g.G_displayBottom - configuration().PNDoktorFromBottomY;
  askPush_ = askPush;
  record_ = std::move(record);
  message_ = record_.message.value_or(std::string());
  // Stored after DestroyPushNotification, which empties both callbacks.
  onClose_ = std::move(onClose);
  onToForge_ = std::move(onToForge);
  opening_.reset();  // a new opening: work of an earlier one finds its token gone
  build(parent);
  return false;
}

// Adds the objects back to front. All but the shade go into contentGroup, so a single alpha tween
// fades them in together while the shade is there from the first frame.
void WidgetPushNotification::build(engine::Group& parent) {
  const Globals& g = globals();
  const float bottom = static_cast<float>(g.G_displayBottom);
  const float centreX = static_cast<float>(g.G_screenWidth / 2);

  engine::Ref<engine::Group> panel = parent.emplace<engine::Group>();
  panel->name = "widget_pushNotification";
  group = panel;

  dimLayer = makeScreenShade(*panel, kDimAlpha);
  dimLayer->name = "pushDimLayer";

  contentGroup = panel->emplace<engine::Group>();
  contentGroup->name = "pushContent";
  contentGroup->alpha = 0;
  // The buttons take taps from the start, also while the content is faded
  // out: the group lets touches through to them at any alpha.
  contentGroup->isHitTestable = true;
  engine::Group& content = *contentGroup;

  // Both animations exist for the panel's whole life and only one is shown, so changing from talk
  // to laugh is a show and a hide.
  laughAnimationInst = doktoranim_laugh().createAnimation(content);
  talkAnimationInst = doktoranim_talk().createAnimation(content);
  talkAnimationInst->show();
  laughAnimationInst->hide();
  // Frame steps begin only after the fade-in, so this small first step gives the doctor a pose and
  // a place until then.
  laughAnimationInst->update(kDoctorFirstStep, doktorX, doktorY);
  talkAnimationInst->update(kDoctorFirstStep, doktorX, doktorY);

  monitor = placeImageOrPlate(content, kFamily, "RGBA8888", "TranslationMonitor", kMonitorWidth,
                              kMonitorHeight, centreX, bottom - kMonitorRise);

  const float buttonY = bottom - kButtonRise;
  const float mainX = askPush_ ? centreX - kAskButtonShift : centreX;
  const char* mainKey = "button.exit";
  if (askPush_) {
    mainKey = "button.yes";
  } else if (effect() == PendingNotification::kEffectClaimNuts) {
    mainKey = "button.claim";
  } else if (effect() == PendingNotification::kEffectToForge) {
    mainKey = "button.toforge";
  }
  auto addButton = [&](float x, const char* labelKey, const char* name,
                       std::function<void()> action) {
    engine::Ref<engine::Rect> button = content.emplace<engine::Rect>(kButtonWidth, kButtonHeight);
    button->x = x;
    button->y = buttonY;
    button->isVisible = false;
    button->isHitTestable = true;
    button->name = name;
    button->onTap = [action](const engine::TapEvent&) {
      action();
      return true;
    };
    G_makeButtonTouchable(button, content);
    engine::Ref<engine::Text> label = addText(content, textOf(content, labelKey), kLabelSize,
                                              engine::TextAlign::Center, 0, x, buttonY, labelKey);
    return std::pair{button, label};
  };
  const bool ask = askPush_;
  auto mainAction = whileOpen([ask](WidgetPushNotification& m) {
    // closeStep has its own guard, but it would come too late here: a second tap during the
    // fade-out would store the approval and register again.
    if (m.closing_) return;
    if (ask) {
      localStorage().write(LocalStorage::Keys::pushApproved, true);
      pushController().registerForPushNotifications();
    }
    m.closeStep();
  });
  std::tie(mainButton, mainLabel) = addButton(mainX, mainKey, "pushMainButton", mainAction);
  if (askPush_) {
    noButton = addButton(centreX + kAskButtonShift, "button.no", "pushNoButton",
                         whileOpen([](WidgetPushNotification& m) { m.closeStep(); }))
                   .first;
  }

  titleText = addText(content, record_.title.value_or(std::string()), kTitleSize,
                      engine::TextAlign::Left, kTextWidth, centreX, bottom - kTitleRise, "pushTitle");
  titleText->fill = kTitleColour;
  // The whole message is centred on its line; while it is typed the part
  // shown grows downward from the whole message's top, never jumping.
  messageText = addText(content, message_, kMessageSize, engine::TextAlign::Left, kTextWidth, centreX,
                        bottom - kMessageRise, "pushMessage");
  messageText->fill = kMessageColour;
  messageText->anchorY = 0;
  // With anchorY 0, y is the top edge. The height has to be read while the whole message is still
  // set, before the text is emptied: a layout 100 high puts the top at bottom - 160 - 50 = bottom
  // - 210.
  messageText->y = bottom - kMessageRise - messageText->layout().height / 2;
  messageText->setText(std::string());
  // Counted in bytes, the unit textUnveiledLength grows in. An empty message gives 0, so the first
  // frame step already completes the panel.
  totalTextLength = message_.size();

  // Used without a null test: CreatePushNotification has refused a parent without a runtime, and
  // the panel was just added to that parent.
  engine::Runtime* runtime = engine::runtimeOf(*panel);
  runtime->tweens().to(contentGroup, {.alpha = 1,
                                      .time = kFadeInMs,
                                      .delay = kFadeInDelayMs,
                                      .onComplete = whileOpen([](WidgetPushNotification& m) { m.fadedIn(); })});
}

// Two things can end an opening, and both are tested at call time. Resetting opening_ expires the
// token taken here; removal together with the parent empties the `group` handle without
// DestroyPushNotification having run.
std::function<void()> WidgetPushNotification::whileOpen(
    std::function<void(WidgetPushNotification&)> fn) {
  const engine::LifetimeToken token = opening_.token();
  WidgetPushNotification* self = this;
  return [token, self, fn = std::move(fn)] {
    // Only the module holds the token, and the module lives as long as the
    // program: while the token is this opening's, `self` is sound.
    if (token.expired() || !self->group) return;
    fn(*self);
  };
}

void WidgetPushNotification::fadedIn() {
  if (closing_) return;
  typing_ = true;
  engine::Runtime* runtime = engine::runtimeOf(*group);
  if (!runtime) return;
  WidgetPushNotification* self = this;
  // Keyed to the panel's group: it ends with the panel.
  frameListener_ = runtime->addFrameListener(
      [self](const engine::FrameEvent& e) { self->frameStep(e.time); }, engine::Owner(group));
  playVoice(kIntro);
}

// In ask mode each clip's end starts the next through this same method, and the doctor's animation
// changes with it. In message mode no completion callback is set, so the intro plays alone.
void WidgetPushNotification::playVoice(int clip) {
  AudioController& audio = audioController();
  const AudioController::Sound* sound = &audio.sounds.vonZauser_Intro;
  if (clip == kLaugh) sound = &audio.sounds.vonZauser_Laugh;
  if (clip == kQuestion) sound = &audio.sounds.vonZauser_WouldYouLikeToReceivePushNotifications;
  engine::audio::PlayOptions options;
  if (askPush_) {
    std::function<void()> next = whileOpen([clip](WidgetPushNotification& m) {
      // Once the message is whole the doctor stays silent.
      if (m.complete_ || m.closing_) return;
      if (clip == kIntro) {
        m.playVoice(kLaugh);
        m.laughAnimationInst->show();
        m.talkAnimationInst->hide();
      } else if (clip == kLaugh) {
        m.playVoice(kQuestion);
        m.talkAnimationInst->show();
        m.laughAnimationInst->hide();
      } else {
        // After the question no clip follows, so the talking stops here even if the text is still
        // being typed.
        m.talkAnimationInst->pauseAnim();
      }
    });
    options.onComplete = [next](const engine::audio::PlayEnded& ended) {
      // A clip stopped before its end ends the chain.
      if (ended.completed) next();
    };
  }
  // Replaces the handle of the previous clip, so stopHeld(voice) acts on the one started last.
  voice = audio.playHeld(*sound, std::move(options));
}

void WidgetPushNotification::frameStep(double frameClockMs) {
  // The clock is in milliseconds and dt in seconds. A lastTime of 0 marks the first step, which
  // gets dt 0 instead of the clock's whole reading as one jump.
  const double dt = lastTime == 0 ? 0 : (frameClockMs - lastTime) / 1000.0;
  lastTime = frameClockMs;
  // The hidden animation is stepped too, so it is in place when the voice chain shows it.
  if (laughAnimationInst) laughAnimationInst->update(dt, doktorX, doktorY);
  if (talkAnimationInst) talkAnimationInst->update(dt, doktorX, doktorY);
  // At 9 bytes a second a 16 ms step adds 0.144. The step that reaches the total still takes this
  // branch; the next one takes the other, which then repeats on later frames without further
  // effect on complete_.
  if (textUnveiledLength < static_cast<double>(totalTextLength)) {
    textUnveiledLength += dt * configuration().PNLettersUnveiledPerSecond;
  } else {
    audioController().stopHeld(voice);
    if (laughAnimationInst) laughAnimationInst->pauseAnim();
    if (talkAnimationInst) talkAnimationInst->pauseAnim();
    complete_ = true;
  }
  if (auto* t = messageText.get()) {
    const auto shown = static_cast<std::size_t>(std::floor(textUnveiledLength));
    // The byte count can fall inside a character; a two-byte letter appears only once both its
    // bytes are counted.
    const std::string_view part = engine::utf8Prefix(message_, shown);
    // The prefix often stays the same for several frames, and the comparison spares setting an
    // unchanged text.
    if (t->text() != part) t->setText(std::string(part));
  }
}

void WidgetPushNotification::closeStep() {
  if (closing_ || !group) return;
  // Set before the voice is stopped and the prize is paid, so that a further tap or a clip's end
  // finds the panel closing and does nothing.
  closing_ = true;
  audioController().stopHeld(voice);
  engine::Runtime* runtime = engine::runtimeOf(*group);
  // A close before the fade-in ended: no voice starts, no frame step runs.
  if (runtime) runtime->tweens().cancelAll(contentGroup);
  // The prize is paid and the record deleted at the tap, not after the fade-out: a panel removed
  // in mid-fade neither loses the nuts nor leaves a record to claim again.
  if (effect() == PendingNotification::kEffectClaimNuts) {
    dataControl().coinPrizeCollected(kClaimNuts);
    guiControl().update(0, 0);
  }
  localStorage().deleteKey(LocalStorage::Keys::pendingNotification);
  // Without a runtime no tween could report its end, so the closing finishes at once.
  if (!runtime) {
    closed();
    return;
  }
  // Fades the outer group, shade included, unlike the fade-in, which works on contentGroup.
  runtime->tweens().to(group, {.alpha = 0,
                               .time = kFadeOutMs,
                               .onComplete = whileOpen([](WidgetPushNotification& m) { m.closed(); })});
}

void WidgetPushNotification::closed() {
  const bool toForge = effect() == PendingNotification::kEffectToForge;
  // The callback is moved out first because DestroyPushNotification clears both members. It runs
  // last, when the module is closed again, so it can open a new panel.
  std::function<void()> after = toForge ? std::move(onToForge_) : std::move(onClose_);
  DestroyPushNotification();
  if (after) after();
}

void WidgetPushNotification::DestroyPushNotification() {
  // `group` may be empty because the parent took the panel with it, while the animations are still
  // owned here. Testing them as well lets that leftover be cleaned up and its sheets unloaded;
  // with nothing left, a repeated call does not unload twice.
  const bool anything = group || talkAnimationInst || laughAnimationInst;
  if (!anything) return;
  spriteSheetController().unloadBothSpriteSheets(kFamily);
  audioController().stopHeld(voice);
  if (laughAnimationInst) laughAnimationInst->removeSelf();
  if (talkAnimationInst) talkAnimationInst->removeSelf();
  laughAnimationInst.reset();
  talkAnimationInst.reset();
  if (auto* g = group.get()) {
    if (engine::Runtime* runtime = engine::runtimeOf(*g); runtime && frameListener_) {
      runtime->removeFrameListener(frameListener_);
    }
    g->removeSelf();
  }
  frameListener_ = 0;
  group = {};
  contentGroup = {};
  dimLayer = {};
  monitor = {};
  titleText = {};
  messageText = {};
  mainButton = {};
  mainLabel = {};
  noButton = {};
  onClose_ = {};
  onToForge_ = {};
  // record_, message_ and askPush_ are kept, so their accessors go on describing the last panel
  // after it has closed.
  typing_ = complete_ = closing_ = false;
  opening_.reset();
}

void WidgetPushNotification::GetPushNotification(engine::Group& target) {
  if (group) target.insert(engine::Ref<engine::DisplayObject>(group));
}

// The flags add up: typing_ stays set when complete_ comes, and both can be set while closing_.
// The latest state therefore has to be tested first.
WidgetPushNotification::Stage WidgetPushNotification::stage() const {
  if (!group) return Stage::Closed;
  if (closing_) return Stage::Closing;
  if (complete_) return Stage::Complete;
  if (typing_) return Stage::Typing;
  return Stage::Opening;
}

// Reduces the stored number to one the panel can act on: 2 and 3 pass, while 7, a missing effect
// and ask mode all give 0, a plain close.
int WidgetPushNotification::effect() const {
  if (askPush_ || !record_.effect) return 0;
  const int e = *record_.effect;
  return e == PendingNotification::kEffectClaimNuts || e == PendingNotification::kEffectToForge ? e : 0;
}

// The static instance lasts until the program ends, which the raw `self` pointers in the callbacks
// rely on.
WidgetPushNotification& widget_pushNotification() {
  static WidgetPushNotification module;
  return module;
}

}  // namespace game
