/*
 * Builds the level end overlay in create, then plays it as a chain of tween completions: show
 * closes the wings, flashes the light line, fades the result in and runs endOfLevel, and a button
 * tap runs the reverse through leave. stage_ gates the taps: leave and onRateMe return early
 * unless it is Shown, which show's chain sets as the result starts to fade in. The notice group
 * does not exist until endOfLevel makes it, so code that uses it earlier has to allow for an empty
 * handle. starsEarned, endButtons and countRunEnd need no overlay object and can be called on
 * their own.
 */
#include "UI/overlay1_death.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "UI/widget_button.h"
#include "engine/base/settings.h"
#include "engine/base/service.h"
#include "engine/device/analytics.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "main.h"
#include "scenes/game/achievements.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/waterControl.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "scripts/rateit.h"

namespace game {

namespace {

using Keys = LocalStorage::Keys;

// The result group's own coordinates.
constexpr float kSealY = 475, kSealSize = 174;
constexpr float kCongratulationY = 575, kCongratulationSize = 28;
constexpr float kCaptionY = 600, kCaptionSize = 20;
constexpr float kTimeY = 630, kTimeSize = 34;
constexpr float kStarWidth = 90, kStarHeight = 87;
constexpr float kStarDrop = 10;  // an earned star starts this far above its slot
// In this array and the next three, index i is the same star, left to right; addStars and the slot
// loop index them together, so their lengths must match.
constexpr std::array<float, 3> kStarX = {284, 384, 484};
constexpr std::array<float, 3> kStarTop = {450, 400, 450};
constexpr std::array<double, 3> kStarDropDelayMs = {1200, 1600, 2200};
// Each fade starts 300 or 400 ms after the same star's drop, so the first part of the fall is
// unseen. The left star falls from 1200 to 1700 and reaches full alpha at 2000. These delays
// belong to tweens made during create; they are not chained to show's sequence.
constexpr std::array<double, 3> kStarFadeDelayMs = {1500, 2000, 2500};
constexpr double kStarTweenMs = 500;
const engine::Color kGold = engine::Color::rgb255(255, 200, 40);
const engine::Color kPaleGold = engine::Color::rgb255(240, 222, 160);
// The caption stands on the light plate the left wing's art gives it.
const engine::Color kCaptionBlack{0, 0, 0, 1};

// The notice panel, turned 180°, and the rate-me text, in the notice group.
constexpr float kNoticeX = 406, kNoticeY = 691;
constexpr float kNoticeWidth = 528, kNoticeHeight = 666;
constexpr float kRateMeY = 841, kRateMeWidth = 400, kRateMeSize = 30;


// Stops at kStoredCounterMax instead of passing it, so a counter at its ceiling keeps that value
// and still satisfies a "due" comparison.
int raised(int count) { return count < kStoredCounterMax ? count + 1 : count; }

// Out of sight above the band on every screen: the panel's bottom edge no
// lower than the band's top.
float noticeParkedY() {
  // With these constants the edge is 691 + 333 = 1024 in the group. For a display top of 0 the
  // limit is -1024 and the parked -1100 wins; for a display top of -150 it is -1174, which is
  // lower and is used instead.
  const float bottomEdge = kNoticeY + kNoticeHeight / 2;
  return std::min(kNoticeParkedY, static_cast<float>(globals().G_displayTop) - bottomEdge);
}

void designEvent(const std::string& id) {
  engine::Service<engine::device::Analytics>::get().designEvent(id, 1);
}

}  // namespace

// --- the result and the counters --------------------------------------------

std::array<bool, 3> starsEarned(const LevelPlacement& limits, double seconds) {
  // The time text in buildResult is cut the same way, so the stars agree with the figure the
  // player sees: against a limit of 30, a run of 30.009 counts as 30.00 and misses the star, while
  // 29.999 counts as 29.99 and earns it.
  const double t = truncateToHundredths(seconds);
  return {starEarned(limits, 1, t), starEarned(limits, 2, t), starEarned(limits, 3, t)};
}

// Lives matter only after a lost run. A button that stands alone takes the lower place, so the
// upper one is used just for "play".
std::vector<EndButton> endButtons(bool isSuccess, int lives) {
  if (isSuccess) return {{"continue", kDeathLowerButtonY}};
  if (lives > 0) return {{"play", kDeathUpperButtonY}, {"map", kDeathLowerButtonY}};
  return {{"map", kDeathLowerButtonY}};
}

RunEndCount countRunEnd(LocalStorage& store) {
  RunEndCount c;
  // Read and written in one transaction: counted on from what is stored,
  // and with the file out of reach nothing is counted from a guess.
  store.transaction(LocalStorage::Access::Write, [&c](LocalStorage::Batch& b) {
    c = RunEndCount{};
    // Each lookup goes through the batch, so the values belong to the same transaction as the
    // writes below.
    const auto count = [&b](const char* key) { return counterIn(b.lookup(key)).value_or(0); };
    c.gamesSinceAd = raised(count(Keys::gamesSinceAd));
    c.gamesSinceVideo = raised(count(Keys::gamesSinceVideo));
    c.gamesSinceRateMeShowed = raised(count(Keys::gamesSinceRateMeShowed));
    c.gamesSincePushAsked = raised(count(Keys::gamesSincePushAsked));
    const LocalStorage::Found rated = b.lookup(Keys::hasRatedGame);
    // Anything but a stored boolean true, a missing value included, leaves the game unrated.
    const bool hasRated = rated.value && rated.value->is_boolean() && rated.value->get<bool>();
    // This stands before the first write: when a read failed, nothing is stored and the caller
    // gets zeros with both flags false, so no rate-me panel appears.
    if (b.failure() != engine::storage::kOk || rated.state == LocalStorage::Found::State::Failed) {
      c = RunEndCount{};
      return;
    }
    // gamesSinceAd is not reset here, so the interstitial stays due on later runs until the stored
    // count is lowered elsewhere. A stored 2 becomes 3 and is due. A rate-me count that reaches 20
    // on such a run is kept, and because the test below is "at least", it can still fire at 21 or
    // later.
    if (c.gamesSinceAd >= kInterstitialEveryRuns) {
      c.interstitialDue = true;
      b.write(Keys::spinNumber, raised(count(Keys::spinNumber)));
    } else if (c.gamesSinceRateMeShowed >= kRateMeEveryRuns && !hasRated) {
      c.showRateMe = true;
      // Cleared before the writes below, so the stored count restarts at 0 and the next run counts
      // as 1.
      c.gamesSinceRateMeShowed = 0;
    }
    b.write(Keys::gamesSinceVideo, c.gamesSinceVideo);
    b.write(Keys::gamesSinceAd, c.gamesSinceAd);
    b.write(Keys::gamesSinceRateMeShowed, c.gamesSinceRateMeShowed);
    b.write(Keys::gamesSincePushAsked, c.gamesSincePushAsked);
  });
  return c;
}

// --- the overlay ------------------------------------------------------------

std::function<void()> Overlay1Death::guarded(std::function<void(Overlay1Death*)> fn) {
  // Ties a step to the view's life. Tweens and buttons may hold the returned function longer than
  // the overlay exists, and the raw `this` inside must not be used after that.
  return engine::whileAlive(viewRef(), this, std::move(fn));
}

void Overlay1Death::create(const engine::SceneParams& params) {
  // Has to come first, since buildResult and requestBestTimes read params_. With params of another
  // type the defaults stay: level 0, a lost run and no callbacks.
  if (const auto* p = params.as<DeathOverlayParams>()) params_ = *p;
  engine::Group& v = view();

  // Invisible, and still swallowing every touch: the frozen run beneath (its
  // pause button) takes none while the overlay is up.
  G_makeAlphaLayerBlocker(v)->isVisible = false;
  topGroup_ = buildTopGroup(runtime(), v, strip_);
  wings_ = buildWings(v);

  // The group starts at alpha 0 and stays there until show's fade-in. The middle line is added
  // after it so that the flash is drawn in front.
  guiGroup_ = buildControlsGroup(v, "resultGroup");
  buildResult();

  middleLine_ = buildMiddleLine(v);

  requestBestTimes(params_.levelId, strip_, bestTimesOwner_);
}

void Overlay1Death::buildResult() {
  engine::Group& gui = *guiGroup_;
  const Globals& g = globals();
  addOverlayImage(gui, "Menu_Seal_Empty", kSealSize, kSealSize, kDeathButtonX, kSealY);
  newButton("share", kDeathButtonX, kDeathShareY, gui, {});

  for (const EndButton& b : endButtons(params_.isSuccess, dataControl().getNumberOfLives())) {
    // The string_view makes this compare the characters; comparing the two const char* values
    // would compare addresses.
    const bool again = std::string_view(b.kind) == "play";
    newButton(b.kind, kDeathButtonX, b.y, gui,
              {guarded([again](Overlay1Death* s) { s->leave(again); })});
  }
  // After a lost run there are no texts, slots or stars, and stars_ keeps its empty handles.
  if (!params_.isSuccess) return;

  auto text = [&](const std::string& content, const char* name, float size, float y,
                  engine::Color colour) {
    auto t = gui.emplace<engine::Text>(content,
                                       engine::TextStyle{g.fonts.defaultFont, size, engine::TextAlign::Center});
    t->x = kDeathButtonX;
    t->y = y;
    t->fill = colour;
    t->name = name;
  };
  text(textOf(gui, "death.congratulation") + "!", "congratulation", kCongratulationSize,
       kCongratulationY, kGold);
  text(textOf(gui, "death.yourscoreis"), "caption", kCaptionSize, kCaptionY, kCaptionBlack);
  text(numberText(truncateToHundredths(dataControl().lastScore)), "time", kTimeSize, kTimeY,
       engine::Color{1, 1, 1, 1});
  for (std::size_t i = 0; i < kStarX.size(); ++i) {
    auto slot = addOverlayImage(gui, "vantorel_Stars_1_empty", kStarWidth, kStarHeight, kStarX[i],
                                kStarTop[i]);
    // With the anchor at the top, y is the upper edge. The stars use the same anchor and end at
    // the same kStarTop, so each lands exactly on its slot.
    slot->anchorY = 0;
    slot->name = "starSlot" + std::to_string(i + 1);
  }
  addStars();
}

void Overlay1Death::addStars() {
  if (!params_.levelData) return;
  const std::array<bool, 3> earned = starsEarned(*params_.levelData, dataControl().lastScore);
  AudioController& audio = audioController();
  const std::array<const AudioController::Sound*, 3> sounds = {
      &audio.sounds.a30_star1, &audio.sounds.a31_star2, &audio.sounds.a32_star3};
  engine::Tweens& tweens = runtime().tweens();
  for (std::size_t i = 0; i < earned.size(); ++i) {
    if (!earned[i]) continue;
    auto star = addOverlayImage(*guiGroup_, "vantorel_Stars_1", kStarWidth, kStarHeight, kStarX[i],
                                kStarTop[i] - kStarDrop);
    star->anchorY = 0;
    star->alpha = 0;
    star->name = "star" + std::to_string(i + 1);
    stars_[i] = star;
    // Copied so that the completion holds its own sound. It uses nothing of the overlay, which is
    // why it is not wrapped in guarded.
    const AudioController::Sound sound = *sounds[i];
    tweens.to(star, {.y = kStarTop[i],
                     .time = kStarTweenMs,
                     .delay = kStarDropDelayMs[i],
                     .onComplete = [sound] { audioController().play(sound); }});
    // A second tween on the same star: position and alpha have different delays and so cannot
    // share one.
    tweens.to(star, {.alpha = 1, .time = kStarTweenMs, .delay = kStarFadeDelayMs[i]});
  }
}

void Overlay1Death::show(engine::ScenePhase phase, const engine::SceneParams&) {
  if (phase == engine::ScenePhase::Will) {
    audioController().Background1Play(false);
    return;
  }
  AudioController& audio = audioController();
  audio.play(audio.sounds.a03_Panel1_ClosingAndMerge);
  engine::Tweens* tweens = &runtime().tweens();
  // The steps are written last to first because each one captures the step that follows it.
  auto fadeIn = guarded([tweens](Overlay1Death* s) {
    // Set before the fade begins, so leave accepts taps during the 500 ms fade-in.
    if (s->stage_ == Stage::Closing) s->stage_ = Stage::Shown;
    tweens->to(s->guiGroup_, {.alpha = 1, .time = kDeathResultFadeMs});
    s->endOfLevel();
  });
  auto lightDown = guarded([tweens, fadeIn](Overlay1Death* s) {
    tweens->to(s->middleLine_, {.alpha = 0, .time = kDeathLightMs, .onComplete = fadeIn});
  });
  auto lightUp = guarded([tweens, lightDown](Overlay1Death* s) {
    tweens->to(s->middleLine_, {.alpha = 1, .time = kDeathLightMs, .onComplete = lightDown});
  });
  tweens->to(wings_.left, {.x = 0, .time = kFrameSlideMs});
  // Just one wing carries the completion. Both slides take the same time, and giving it to both
  // would start the light and the rest of the chain twice.
  tweens->to(wings_.right, {.x = 0, .time = kFrameSlideMs, .onComplete = lightUp});
  tweens->to(topGroup_, {.y = topGroupInY(), .time = kFrameSlideMs});
}

void Overlay1Death::endOfLevel() {
  // A second pass would close the run again and raise the stored counters twice for one run.
  if (endOfLevelDone_) return;
  endOfLevelDone_ = true;
  AudioController& audio = audioController();
  audio.stopAllSFX();
  audio.ElectricStop();
  designEvent("game:level" + std::to_string(params_.levelId) + (params_.isSuccess ? ":won" : ":lost"));

  // The achievement check sees this run's totals before endLevel closes it.
  DataControl& store = dataControl();
  achievements().checkAfterLevelComplete(store.lastScore, 0, store.collectedCoins,
                                         store.enemiesDefeated, store.timeTaken);
  store.endLevel();

  // The run's water goes; a still one, switched off, stands in the overlay
  // right above the wings.
  engine::Group& v = view();
  WaterControl& water = waterControl();
  water.resetWater(viewRef());
  if (water.waterGroup && wings_.left) {
    v.insert(v.indexOf(*wings_.left) + 1, engine::Ref<engine::DisplayObject>(water.waterGroup));
  }

  // The index is looked up after the water went in, so the notice group lands directly beneath the
  // result group and above the water.
  topNoticeGroup_ = v.insert(v.indexOf(*guiGroup_), std::make_unique<engine::Group>());
  topNoticeGroup_->name = "topNoticeGroup";
  topNoticeGroup_->y = noticeParkedY();
  auto panel = addOverlayImage(*topNoticeGroup_, "Panel_2_TelescopicArm_2_Empty", kNoticeWidth,
                               kNoticeHeight, kNoticeX, kNoticeY);
  panel->rotation = 180;
  panel->name = "noticePanel";

  // Comes last because showRateMe fills and moves the group made above. On runs without a rate-me
  // the panel simply stays parked.
  if (countRunEnd(localStorage()).showRateMe) showRateMe();
}

void Overlay1Death::showRateMe() {
  engine::Group& notice = *topNoticeGroup_;
  auto text = notice.emplace<engine::Text>(
      textOf(notice, "death.rateme"),
      engine::TextStyle{globals().fonts.defaultFont, kRateMeSize, engine::TextAlign::Center,
                        kRateMeWidth});
  text->x = kNoticeX;
  text->y = kRateMeY;
  text->fill = kPaleGold;
  text->name = "rateMeText";

  const engine::Settings& settings = engine::Service<engine::Settings>::get();
  // The store targets are set before the tap handler is attached, as onRateMe calls openURL
  // without setting them.
  rateit::setiTunesURL(settings.getOr(rateit::kStoreNumberSetting, ""));
  rateit::setAndroidURL(settings.getOr(rateit::kPackageIdSetting, ""));

  // The panel takes taps only from now on, and (onRateMe) not once the
  // player is leaving.
  std::function<void()> rate = guarded([](Overlay1Death* s) { s->onRateMe(); });
  for (int i = 0; i < notice.numChildren(); ++i) {
    engine::Ref<engine::DisplayObject> child = notice.child(i);
    if (!child || child->name != "noticePanel") continue;
    child->onTap = [rate](const engine::TapEvent&) {
      rate();
      return true;
    };
  }
  // At -500 the panel's centre is at 691 - 500 = 191 and its lower edge at 524, with the text at
  // 341 inside it.
  runtime().tweens().to(topNoticeGroup_, {.y = kNoticeShownY, .time = kDeathNoticeSlideMs});
}

void Overlay1Death::onRateMe() {
  if (stage_ != Stage::Shown || !topNoticeGroup_) return;
  rateit::openURL();
  // Rated, whether or not a review page could be opened.
  localStorage().write(Keys::hasRatedGame, true);
  designEvent("Touched:RateNow");
  topNoticeGroup_->removeSelf();
  // The empty handle makes a further tap return at the guard, and lets leave skip the notice's
  // slide-out.
  topNoticeGroup_ = {};
}

void Overlay1Death::leave(bool playAgain) {
  // The first tap moves the stage on at once, so a second one cannot take another life or start a
  // second callback.
  if (stage_ != Stage::Shown) return;
  stage_ = Stage::Leaving;
  // Nothing of the overlay takes another tap, the share plate included.
  G_makeAlphaLayerBlocker(view())->isVisible = false;
  AudioController& audio = audioController();
  audio.play(audio.sounds.a06_Panel1_ButtonPress);
  if (playAgain) dataControl().increaseLives(-1);

  engine::Tweens* tweens = &runtime().tweens();
  auto done = guarded([playAgain](Overlay1Death* s) {
    const std::function<void()>& callback = playAgain ? s->params_.callbackReset : s->params_.goToMap;
    // Without a callback nothing more happens: the overlay stays in Leaving with its panels open.
    if (callback) callback();
  });
  auto open = guarded([tweens, done](Overlay1Death* s) {
    AudioController& a = audioController();
    a.play(a.sounds.a04_Panel1_OpeningAndSeparate);
    tweens->to(s->wings_.left, {.x = -kWingOutX, .time = kFrameSlideMs});
    tweens->to(s->wings_.right, {.x = kWingOutX, .time = kFrameSlideMs, .onComplete = done});
  });
  // A tap can come during the fade-in, whose tween would otherwise go on raising alpha against the
  // fade-out.
  tweens->cancelAll(guiGroup_);
  tweens->to(guiGroup_, {.alpha = 0, .time = kDeathResultOutMs, .onComplete = open});
  tweens->to(topGroup_, {.y = topGroupOutY(), .time = kFrameSlideMs});
  if (topNoticeGroup_) {
    // The notice may still be on its 800 ms way down; that slide is dropped so the two do not
    // compete for y.
    tweens->cancelAll(topNoticeGroup_);
    tweens->to(topNoticeGroup_, {.y = kNoticeGoneY, .time = kDeathNoticeSlideMs});
  }
}

std::unique_ptr<engine::Scene> makeOverlay1Death() { return std::make_unique<Overlay1Death>(); }

}  // namespace game
