/*
 * Builds and refreshes the map screen's fixed elements: nut count with its multiplier badge, lives
 * with their countdown, daily spin button, achievements monitor and settings gear. The free
 * functions hold the rules: they take stored values and the time as arguments and return a
 * decision, so they change no stored state themselves. The member functions read `dataControl()`,
 * ask those rules and write the outcome to the store and the display objects. `build` comes first,
 * as it creates the objects the other methods work on; `start` then arms the spin button if a spin
 * is due, and `update` reads the store again on each call.
 */
#include "scenes/map/mapCounters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>  // Required for: std::snprintf (the countdown's digits)

#include "UI/overlay1_death.h"  // kInterstitialEveryRuns
#include "configuration.h"
#include "global.h"
#include "scenes/game/achievements.h"
#include "scenes/game/dataControl.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kMain = "Main";
constexpr const char* kGame = "Game";
constexpr const char* kRgba = "RGBA8888";
constexpr const char* kCounterFont = "Roboto-BoldItalic";
const engine::Color kLightGold = engine::Color::rgb255(255, 227, 141);
const engine::Color kPlusGrey = engine::Color::rgb255(200, 200, 200);
const engine::Color kBadgeOrange = engine::Color::rgb255(224, 95, 42);
const engine::Color kBadgePurple = engine::Color::rgb255(146, 39, 143);
const engine::Color kBadgeGreen = engine::Color::rgb255(17, 134, 57);

constexpr float kNutIconWidth = 98, kNutIconHeight = 82;
constexpr float kPlusSize = 50;
constexpr float kPlusOffsetX = 36, kPlusOffsetY = 30;  // from the nut icon's centre
constexpr float kBadgeImageWidth = 78, kBadgeImageHeight = 50;

// The monitor group: its image centred on the group's origin, the texts on
// the monitor's screen (the image's upper part), in unscaled units.
constexpr float kMonitorX = 140, kMonitorRise = 200;  // the group's centre above G_displayBottom
// Wrap width of the translated lines. The progress text is added without it, because its measured
// width decides where the star goes.
constexpr float kMonitorTextWidth = 270;
constexpr float kMonitorLine1Y = -140, kMonitorLine1Size = 25;
constexpr float kMonitorLine2Y = -72, kMonitorLine2Size = 40;
constexpr float kMonitorStarWidth = 70, kMonitorStarHeight = 68;
constexpr float kMonitorStarGap = 10;

constexpr int kDoorGear = 1;
constexpr int kDoorMonitor = 5;
constexpr int kDoorSpin = 10;
constexpr int kDoorOffer2From = 15, kDoorOffer2Until = 30, kDoorOffers3To6 = 33, kDoorOffer1 = 60;
// Counter values at which an offer falls due. With nothing stored the first call yields 0, so
// offer 2 first comes on the fifth call (0, 1, 2, 3, 4) and after that on every fourth.
constexpr int kOffer2Every = 4, kOffers3To6Every = 5;

engine::Ref<engine::DisplayObject> place(engine::Group& group, const char* family,
                                         const std::string& frame, float w, float h, float x,
                                         float y) {
  // Callers test the returned handle before they touch the object, so an image that could not be
  // placed leaves a gap rather than a crash.
  return spriteSheetController().placeImage(group, family, kRgba, frame, w, h, x, y);
}

engine::Ref<engine::Text> addText(engine::Group& group, const std::string& text, float size,
                                  engine::Color fill, float x, float y, float wrap = 0) {
  auto t = group.emplace<engine::Text>(
      text, engine::TextStyle{kCounterFont, size, engine::TextAlign::Center, wrap});
  t->fill = fill;
  t->x = x;
  t->y = y;
  return t;
}

// A tap handler that reports the tap and takes it.
std::function<bool(const engine::TapEvent&)> reporting(std::function<void()> action) {
  // The tap counts as handled even when no action was given, so it does not pass on to what lies
  // beneath.
  return [action = std::move(action)](const engine::TapEvent&) {
    if (action) action();
    return true;
  };
}

float spinButtonParkedY() {
  // Wholly above the band: on a screen taller than 16:9 the band begins
  // above the art's own parking place.
  const float bottomEdgeAbove = kSpinButtonHeight / 2;
  // y grows downward, so the smaller value is the higher place.
  return std::min(kSpinButtonParkedY, static_cast<float>(globals().G_displayTop) - bottomEdgeAbove);
}

}  // namespace

// --- the rules ----------------------------------------------------------------

LifeRegeneration lifeRegeneration(int lives, std::optional<double> periodStart,
                                  std::int64_t nowSeconds, double timeForALife) {
  LifeRegeneration r;
  // With full lives nothing is counted, and the empty result also hides the countdown. The negated
  // test turns away zero, negative and NaN periods before the division below.
  if (lives >= DataControl::kMaxLives || !(timeForALife > 0)) return r;
  const double now = static_cast<double>(nowSeconds);
  // With no stored start the period counts from second 0, so with a present-day clock the elapsed
  // time is huge and normally refills every missing life.
  const double start = periodStart.value_or(0);
  const double elapsed = now - start;
  if (elapsed < 0) {
    // The clock was set back past the period's start.
    r.restartPeriod = true;
    r.remainingSeconds = timeForALife;
    return r;
  }
  // Strictly greater: at exactly one period the result is still a countdown of 0, and the life
  // comes once more time has passed. With a period of 600 and 1500 elapsed, floor(2.5) gives 2
  // lives if that many are missing; the period restarts at now, so the odd 300 seconds are not
  // carried over.
  if (elapsed > timeForALife) {
    const double whole = std::floor(elapsed / timeForALife);
    const int missing = DataControl::kMaxLives - std::max(lives, 0);
    // The comparison is made in double, so a quotient too large for an int is replaced by
    // `missing` and never cast.
    r.livesToAdd = whole >= missing ? missing : static_cast<int>(whole);
    r.restartPeriod = true;
    return r;
  }
  r.remainingSeconds = timeForALife - elapsed;
  return r;
}

std::string countdownText(double remainingSeconds) {
  // Held to 99:59 so the digits stay two wide whatever is asked.
  const double r = std::isfinite(remainingSeconds) ? std::clamp(remainingSeconds, 0.0, 5999.0) : 0.0;
  // Both parts round down: 125.9 seconds reads "02:05".
  const int minutes = static_cast<int>(std::floor(r / 60));
  const int seconds = static_cast<int>(std::floor(std::fmod(r, 60)));
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
  return text;
}

bool dailySpinDue(bool door10Open, std::int64_t lastSpin, std::int64_t nowSeconds,
                  double betweenSpins) {
  if (!door10Open) return false;
  // Both times become double before the subtraction, so extreme stored values cannot overflow a
  // 64-bit integer. A spin exactly `betweenSpins` old is not due yet.
  return static_cast<double>(nowSeconds) - static_cast<double>(lastSpin) > betweenSpins;
}

OfferChoice chooseOffer(const OfferFacts& facts, std::optional<int> storedCounter,
                        engine::Random& random) {
  OfferChoice choice;
  const auto counted = [&storedCounter] { return storedCounter ? *storedCounter + 1 : 0; };
  // Offer 1 outranks the others and returns without setting a counter, so the count towards them
  // does not advance on this call.
  if (facts.door60Open && !facts.offer1Shown) {
    choice.code = 1;
    return choice;
  }
  // Inside this range the function returns even when no offer is due, so offers 3 to 6 are not
  // considered. Both branches count on the same stored counter.
  if (!facts.noAds && facts.door15Open && !facts.door30Open) {
    int c = counted();
    if (c >= kOffer2Every) {
      choice.code = 2;
      c = 0;
    }
    choice.counter = c;
    return choice;
  }
  if (facts.door33Open) {
    int c = counted();
    if (c >= kOffers3To6Every) {
      // The random source is drawn from only when an offer is due. Each of the four codes gets a
      // quarter of the range; exactly 0.25 already gives 4.
      const double r = random.uniform();
      choice.code = r < 0.25 ? 3 : r < 0.5 ? 4 : r < 0.75 ? 5 : 6;
      c = 0;
    }
    choice.counter = c;
  }
  return choice;
}

AdCadence adCadence(std::optional<int> storedCounter, bool afterGameScene, bool noAds) {
  AdCadence cadence;
  // Only a return from the game scene advances the count; a missing counter starts at 0 even then.
  int g = storedCounter ? *storedCounter + (afterGameScene ? 1 : 0) : 0;
  if (g >= kInterstitialEveryRuns) {
    g = 0;
    // The count wraps for players without ads too; only the showing is suppressed.
    cadence.showAd = !noAds;
  }
  cadence.counter = g;
  return cadence;
}

// --- the elements -------------------------------------------------------------

void MapCounters::build(engine::Group& view, int totalStars, Actions actions) {
  const Globals& g = globals();
  const float top = static_cast<float>(g.G_displayTop);
  const float bottom = static_cast<float>(g.G_displayBottom);
  const float width = static_cast<float>(g.G_screenWidth);
  *this = MapCounters{};  // a fresh visit
  // Must follow the reset above, which would clear it, and come before the handlers below, which
  // each copy their action when they are made.
  actions_ = std::move(actions);

  // 1. The nut icon, the nut shop's way in; the plus sign takes no taps of
  // its own, so a tap on it reaches the icon beneath.
  const float rowY = top + kTopRowDrop;
  nutIcon_ = place(view, kGame, "GoldBolt_Icon", kNutIconWidth, kNutIconHeight, kNutIconX, rowY);
  if (nutIcon_) {
    nutIcon_->name = "nutIcon";
    nutIcon_->onTap = reporting(actions_.nutIcon);
  }
  if (auto plus = place(view, kMain, "plus", kPlusSize, kPlusSize, kNutIconX + kPlusOffsetX,
                        rowY + kPlusOffsetY)) {
    if (auto image = plus.as<engine::Image>()) image->fill = kPlusGrey;
  }

  // 2.
  nutCount_ = addText(view, "0", kNutCountSize, kLightGold, kNutCountLeft, rowY);
  // Anchored at its left edge, the number grows to the right; `updateNuts` relies on this when it
  // adds the measured width to x to place the badge.
  nutCount_->anchorX = 0;
  nutCount_->name = "nutCount";

  // 3.
  badge_ = view.emplace<engine::Circle>(kBadgeRadius);
  // The circle is added before the three images so that they lie on top of it. Their x is settled
  // by `updateNuts` at the end of `build`.
  badge_->y = rowY;
  badge_->isVisible = false;
  badge_->name = "multiplierBadge";
  for (auto [slot, frame] : {std::pair{&badge2_, "Multiplier2X"}, std::pair{&badge3_, "Multiplier3X"},
                             std::pair{&badge5_, "Multiplier5X"}}) {
    *slot = place(view, kMain, frame, kBadgeImageWidth, kBadgeImageHeight, 0, rowY);
    if (*slot) (*slot)->isVisible = false;
  }

  // 4. The counter's picture and the countdown under it, in a group of
  // their own so that a new picture keeps the counter's place among the
  // map's layers.
  lives_ = view.emplace<engine::Group>();
  lives_->name = "lives";
  lives_->x = width - kLivesRightInset - kLivesWidth / 2;
  lives_->y = top + kTopRowDrop;
  countdown_ = addText(*lives_, "00:00", kCountdownSize, kLightGold, 0,
                       kLivesHeight / 2 + kCountdownDrop);
  countdown_->isVisible = false;
  countdown_->name = "livesCountdown";
  showLives(dataControl().getNumberOfLives());

  // 5. Parked out of sight and disarmed until the show phase.
  spinButton_ = place(view, kMain, "Menu_SlotMachine_FreeSpin", kSpinButtonWidth, kSpinButtonHeight,
                      width / 2 + kSpinButtonXOffset, spinButtonParkedY());
  if (spinButton_) spinButton_->name = "dailySpinButton";

  // 6.
  buildMonitor(view, totalStars);

  // 7.
  gear_ = place(view, kMain, "Button_SETTINGS", kGearWidth, kGearHeight,
                width - kGearWidth / 2 - 13, bottom - kGearRise);
  if (gear_) {
    gear_->name = "settingsGear";
    // Read once per build: a door opened later shows the gear only after the next build.
    gear_->isVisible = dataControl().isLevelUnlocked(kDoorGear);
    gear_->onTap = reporting(actions_.gear);
  }
  updateNuts();
}

void MapCounters::buildMonitor(engine::Group& view, int totalStars) {
  const Globals& g = globals();
  monitor_ = view.emplace<engine::Group>();
  monitor_->name = "achievementsMonitor";
  monitor_->x = kMonitorX;
  monitor_->y = static_cast<float>(g.G_displayBottom) - kMonitorRise;
  monitor_->xScale = monitor_->yScale = kMonitorScale;
  engine::Group& group = *monitor_;
  if (auto screen = place(group, kMain, "vantorel_Monitor", kMonitorWidth, kMonitorHeight, 0, 0)) {
    screen->onTap = reporting(actions_.monitor);
  }

  Achievements& rules = achievements();
  monitorContent_ = {};
  const engine::Color white{1, 1, 1, 1};
  // A waiting achievement replaces the progress display altogether: the early return leaves out
  // the progress text and its star.
  if (rules.getUnlockedAchievement()) {
    monitorContent_.claim = true;
    addText(group, textOf(group, "menu.unlocked"), kMonitorLine1Size, white, 0, kMonitorLine1Y,
            kMonitorTextWidth);
    addText(group, textOf(group, "menu.claim"), kMonitorLine2Size, white, 0, kMonitorLine2Y,
            kMonitorTextWidth)
        ->name = "monitorClaim";
    return;
  }
  if (const std::optional<std::string> next = rules.getClosestAchievement()) {
    // With no next achievement, or no progress text for it, the string stays empty and the star
    // stands alone in the centre.
    monitorContent_.progress = rules.getProgressString(*next, totalStars).value_or("");
  }
  addText(group, textOf(group, "menu.nextachievement"), kMonitorLine1Size, white, 0, kMonitorLine1Y,
          kMonitorTextWidth);
  auto progress = addText(group, monitorContent_.progress, kMonitorLine2Size, white, 0, kMonitorLine2Y);
  progress->name = "monitorProgress";
  // The progress and its star, centred together on the screen.
  const float w = progress->measuredWidth();
  // For a text 100 wide, the row is 100 + 10 + 70 = 180, so it starts at -90. The text ends at 10
  // and the star's centre is at 55, covering 20 to 90. The anchor moves to the left edge so that x
  // can be that start.
  const float left = -(w + kMonitorStarGap + kMonitorStarWidth) / 2;
  progress->anchorX = 0;
  progress->x = left;
  place(group, kMain, "vantorel_Stars_1", kMonitorStarWidth, kMonitorStarHeight,
        left + w + kMonitorStarGap + kMonitorStarWidth / 2, kMonitorLine2Y);
}

void MapCounters::hideMonitorUnlessOpen() {
  if (monitor_) monitor_->isVisible = dataControl().isLevelUnlocked(kDoorMonitor);
}

void MapCounters::start(engine::Runtime& runtime) {
  if (!spinButton_) return;
  DataControl& store = dataControl();
  const std::int64_t now = store.nowSeconds();
  // A spin "in the future" (a clock set back) is held at now: the next one
  // comes a day from here instead of never.
  if (store.getSpinTime() > now) store.updateSpinTime();
  if (!dailySpinDue(store.isLevelUnlocked(kDoorSpin), store.getSpinTime(), now,
                    configuration().timeBetweenSpins)) {
    return;
  }
  // Armed only past the check above; until then the parked button has no tap handler.
  spinButton_->onTap = reporting(actions_.spinButton);
  runtime.tweens().to(spinButton_,
                      {.y = static_cast<float>(globals().G_displayTop) + kSpinButtonShownRise,
                       .time = kSpinSlideMs,
                       .delay = kSpinSlideDelayMs});
}

void MapCounters::removeSpinButton() {
  if (spinButton_) spinButton_->removeSelf();
  // The cleared handle makes a later `start` or second removal do nothing.
  spinButton_ = {};
}

void MapCounters::bounceGear(engine::Runtime& runtime) {
  if (!gear_) return;
  const float bottom = static_cast<float>(globals().G_displayBottom);
  // An unfinished bounce would go on writing y. Both positions come from the screen's bottom edge,
  // not the current y, so quick repeated taps cannot make the gear drift.
  runtime.tweens().cancelAll(gear_);
  gear_->y = bottom - kGearPressedRise;
  runtime.tweens().to(gear_, {.y = bottom - kGearRise, .time = kGearBounceMs});
}

void MapCounters::update() {
  updateNuts();
  updateLives();
}

const engine::Ref<engine::DisplayObject>& MapCounters::badgeImage(int multiplier) const {
  // Gives the default case something to return by reference; callers get an empty handle for a
  // multiplier without a badge.
  static const engine::Ref<engine::DisplayObject> none;
  switch (multiplier) {
    case 2: return badge2_;
    case 3: return badge3_;
    case 5: return badge5_;
    default: return none;
  }
}

void MapCounters::updateNuts() {
  if (!nutCount_) return;
  const DataControl& store = dataControl();
  nutCount_->setText(std::to_string(store.totalCoins));
  // Has to follow `setText`, since the badge's place depends on the new number's width.
  const float badgeX = nutCount_->x + nutCount_->measuredWidth() + kBadgeGap;
  const int m = store.multiplier;
  for (const engine::Ref<engine::DisplayObject>& o :
       {engine::Ref<engine::DisplayObject>(badge_), badge2_, badge3_, badge5_}) {
    if (o) o->x = badgeX;
  }
  if (badge2_) badge2_->isVisible = m == 2;
  if (badge3_) badge3_->isVisible = m == 3;
  if (badge5_) badge5_->isVisible = m == 5;
  if (badge_) {
    badge_->isVisible = m == 2 || m == 3 || m == 5;
    badge_->fill = m == 2 ? kBadgeOrange : m == 3 ? kBadgePurple : kBadgeGreen;
  }
}

void MapCounters::showLives(int lives) {
  // Repeated calls with an unchanged count cost nothing, while a picture that failed to appear is
  // tried again.
  if ((lives == livesShown_ && livesImage_) || !lives_) return;
  const int shown = std::clamp(lives, 0, DataControl::kMaxLives);
  if (livesImage_) livesImage_->removeSelf();
  livesImage_ = place(*lives_, kMain, "vantorel_LifeCounter_" + std::to_string(shown), kLivesWidth,
                      kLivesHeight, 0, 0);
  if (livesImage_) {
    livesImage_->name = "livesCounter";
    livesImage_->toBack();  // under the countdown
  }
  // Keeps the count as given, not the clamped one; otherwise a count outside the range would
  // rebuild the picture on every call.
  livesShown_ = lives;
}

void MapCounters::updateLives() {
  DataControl& store = dataControl();
  int lives = store.getNumberOfLives();
  const std::int64_t now = store.nowSeconds();
  // A clock that could not be read gives no lives back: counted from no
  // clock it would refill them all and start the clock over the real one.
  const LifeRegeneration r = store.isLifeTimeKnown()
                                 ? lifeRegeneration(lives, store.getLifeTime(), now, configuration().timeForALife)
                                 : LifeRegeneration{};
  // Lives are granted and the period restarted before the count is read again, so the picture
  // shows the new total in this same call.
  if (r.livesToAdd > 0) store.increaseLives(r.livesToAdd);
  if (r.restartPeriod) store.setLifeTime(static_cast<double>(now));
  lives = store.getNumberOfLives();
  showLives(lives);
  if (!countdown_) return;
  // When lives were just added there is no remaining time, so the countdown is hidden for this
  // call and returns on the next if lives are still missing.
  countdown_->isVisible = r.remainingSeconds.has_value() && lives < DataControl::kMaxLives;
  if (r.remainingSeconds) countdown_->setText(countdownText(*r.remainingSeconds));
}

}  // namespace game
