// mapCounters: the counters and side features the level map lays over its
// tower - the nut icon (the way to the nut shop) with the nut count and the
// multiplier badge, the lives counter with its countdown, the daily-spin
// button, the achievements monitor and the settings gear - and the rules
// the map takes on every visit: life regeneration, when a spin is due, the
// visit's special offer and the interstitial cadence.
//
// The rules are pure functions, so their thresholds can be tested as
// tables; `MapCounters` holds the elements and is driven by the map scene
// (scene2_map): built in step 8 of its build, started in its show phase
// "did", updated by its per-frame task. What a tap does is the scene's
// (Actions); the elements only report taps.
//
// Wall-clock seconds are the progress store's (dataControl().nowSeconds()),
// so the lives and spin times it stores and the ones read here agree.
// Wall-clock times are outside input: a device clock set back leaves a
// stored life period or spin time in the future. A period that starts in
// the future starts again now (a full countdown, no lives given); a spin
// time in the future is not waited for longer than one day from now (the
// scene stores "now" in its place).
//
// Layout: the elements stand relative to the visible band's edges
// (G_displayTop, G_displayBottom) in the map's view, above the scroll view
// and below the gates. The parked daily-spin button lies wholly above the
// band's top edge on every screen shape, and it takes a tap only while a
// spin is due.
//
// Lifetimes: every element belongs to the map's view; the handles here
// resolve to nothing once it goes. The tap handlers hold only the Actions,
// which the scene guards with its view. Depends on dataControl,
// achievements, spriteSheetController, the shared text table and the
// engine's display list and tweens. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/random.h"
#include "engine/scene/display_object.h"
#include "engine/scene/runtime.h"

namespace game {

// --- the rules ----------------------------------------------------------------

// What the lives counter does on one frame below 5 lives.
struct LifeRegeneration {
  int livesToAdd = 0;          // 0 to 5 - lives
  bool restartPeriod = false;  // setLifeTime(now)
  // The countdown's remaining seconds while it shows; nothing hides it.
  std::optional<double> remainingSeconds;
};

// One life comes back per `timeForALife` seconds since the period start
// (absent: 0, so every missing life comes at once); once more than one
// period has run, the whole lives are added (at most up to 5), the period
// starts again now and the seconds beyond them are dropped. A period start
// in the future (a clock set back) starts again now with the full countdown.
// At 5 lives (or more) nothing is done.
LifeRegeneration lifeRegeneration(int lives, std::optional<double> periodStart,
                                  std::int64_t nowSeconds, double timeForALife);

// "mm:ss" of floor(R / 60) and floor(R mod 60), two digits each: 600 gives
// "10:00", 65 "01:05", 0 (or less) "00:00".
std::string countdownText(double remainingSeconds);

// A daily spin is due once door 10 is open and more than `betweenSpins`
// seconds have passed since the last one (0: never spun).
bool dailySpinDue(bool door10Open, std::int64_t lastSpin, std::int64_t nowSeconds,
                  double betweenSpins);

// What the offer choice reads of the progress store.
struct OfferFacts {
  bool door15Open = false;
  bool door30Open = false;
  bool door33Open = false;
  bool door60Open = false;
  bool offer1Shown = false;
  bool noAds = false;
};
struct OfferChoice {
  int code = 0;                 // 0: no offer this visit
  std::optional<int> counter;   // the value to store under gamesSinceOffer
};
// The visit's offer, the first rule that applies: 1 once door 60 is open
// (until shown); 2 every fourth counted visit while door 15 is open and door
// 30 is not (never with the no-ads flag); 3 to 6, drawn from `random`, every
// fifth counted visit once door 33 is open; else none. `storedCounter` is
// gamesSinceOffer (absent counts as 0, else it is raised by one).
OfferChoice chooseOffer(const OfferFacts& facts, std::optional<int> storedCounter,
                        engine::Random& random);

// The interstitial cadence of one arrival at the map.
struct AdCadence {
  int counter = 0;      // the value to store under gamesSinceAd
  bool showAd = false;  // ask the advertising module for an interstitial
};
// `storedCounter` is gamesSinceAd (absent: 0); it is raised by one only
// when the map comes straight from the game scene. At the end overlay's
// kInterstitialEveryRuns (the one cadence both count) or more
// it goes back to 0 and an ad shows, unless the no-ads flag is set.
AdCadence adCadence(std::optional<int> storedCounter, bool afterGameScene, bool noAds);

// --- the elements -------------------------------------------------------------

// Layout (canvas units, relative to the band's edges where said).
inline constexpr float kNutIconX = 58;
inline constexpr float kTopRowDrop = 56;  // the nut row's and the lives' centres below G_displayTop
inline constexpr float kNutCountLeft = 115;
inline constexpr float kNutCountSize = 40;
inline constexpr float kBadgeGap = 50;      // from the nut count's right edge to the badge
inline constexpr float kBadgeRadius = 40;
inline constexpr float kLivesWidth = 253, kLivesHeight = 108;
inline constexpr float kLivesRightInset = 12;
inline constexpr float kCountdownSize = 30;
inline constexpr float kCountdownDrop = 26;  // its centre below the lives counter's lower edge
inline constexpr float kSpinButtonWidth = 332, kSpinButtonHeight = 517;
inline constexpr float kSpinButtonXOffset = -50;  // from the screen's middle
inline constexpr float kSpinButtonParkedY = -256;  // its lower edge at 2.5
inline constexpr float kSpinButtonShownRise = 166;  // centre below G_displayTop when in
inline constexpr double kSpinSlideDelayMs = 2000;
inline constexpr double kSpinSlideMs = 800;
inline constexpr float kMonitorScale = 0.8f;
inline constexpr float kMonitorWidth = 340, kMonitorHeight = 483;
inline constexpr float kGearWidth = 154, kGearHeight = 228;
inline constexpr float kGearRise = 40;        // its centre above G_displayBottom
inline constexpr float kGearPressedRise = 30;  // where a tap drops it
inline constexpr double kGearBounceMs = 500;

class MapCounters {
 public:
  struct Actions {
    std::function<void()> nutIcon;
    std::function<void()> spinButton;
    std::function<void()> monitor;
    std::function<void()> gear;
  };
  // What the achievements monitor shows, decided when it is built.
  struct MonitorContent {
    bool claim = false;     // an unlocked, unclaimed achievement waits
    std::string progress;   // "12/50" towards the next star goal, or empty
  };

  // Builds every element into `view`, in their drawing order, the spin
  // button parked and disarmed, the badge and the countdown hidden, the gear
  // shown only once door 1 is open, the monitor with its content (shown
  // until hideMonitorUnlessOpen). `totalStars`: the stars the map drew.
  void build(engine::Group& view, int totalStars, Actions actions);
  // The monitor stays only once door 5 is open (the build's last step).
  void hideMonitorUnlessOpen();
  // Show "did": arms the spin button and slides it in when a spin is due.
  void start(engine::Runtime& runtime);
  // Every frame: the nut count and badge, the lives and their countdown.
  void update();

  // The spin button's tap took it: it goes for the rest of the visit.
  void removeSpinButton();
  // The gear drops and springs back.
  void bounceGear(engine::Runtime& runtime);

  // Read-outs for tests.
  const engine::Ref<engine::DisplayObject>& nutIcon() const { return nutIcon_; }
  const engine::Ref<engine::Text>& nutCount() const { return nutCount_; }
  const engine::Ref<engine::Circle>& badge() const { return badge_; }
  const engine::Ref<engine::DisplayObject>& badgeImage(int multiplier) const;
  int livesShown() const { return livesShown_; }
  const engine::Ref<engine::Text>& countdown() const { return countdown_; }
  const engine::Ref<engine::DisplayObject>& spinButton() const { return spinButton_; }
  bool spinArmed() const { return spinButton_ && static_cast<bool>(spinButton_->onTap); }
  const engine::Ref<engine::Group>& monitor() const { return monitor_; }
  const MonitorContent& monitorContent() const { return monitorContent_; }
  const engine::Ref<engine::DisplayObject>& gear() const { return gear_; }

 private:
  void buildMonitor(engine::Group& view, int totalStars);
  void showLives(int lives);
  void updateNuts();
  void updateLives();

  Actions actions_;
  engine::Ref<engine::DisplayObject> nutIcon_;
  engine::Ref<engine::Text> nutCount_;
  engine::Ref<engine::Circle> badge_;
  engine::Ref<engine::DisplayObject> badge2_, badge3_, badge5_;
  engine::Ref<engine::Group> lives_;
  engine::Ref<engine::DisplayObject> livesImage_;
  int livesShown_ = -1;
  engine::Ref<engine::Text> countdown_;
  engine::Ref<engine::DisplayObject> spinButton_;
  engine::Ref<engine::Group> monitor_;
  MonitorContent monitorContent_;
  engine::Ref<engine::DisplayObject> gear_;
};

}  // namespace game
