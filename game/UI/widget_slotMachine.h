// widget_slotMachine: the daily free spin - a slot machine with three reels
// that slides in over the level map, takes exactly one pull of its lever,
// spins and always pays: 10, 20 or 30 nuts, or a nut multiplier of 2, 3 or
// 5 that holds until the program ends (or a later nut prize sets it back to
// 1). When the third reel stops the spin is recorded as used, together
// with the line's nuts (so a program ended during the show keeps both), and
// the daily-spin reminder is scheduled 24 hours ahead; the machine shows the
// prize, flies it into the map's nut counter, shows it there (the wallet and
// the multiplier change on screen then) and slides out.
//
// Coordinates: the machine's parts sit around its origin (x right, y down);
// with the machine in, the origin is the canvas centre (384, 691). A reel is
// a clipped window 170 x 372 whose symbols move down and wrap; a symbol
// stops on the pay line when its centre lies strictly within 10 units of
// y = slotCentre (215) in its window.
//
// Time: the frame step takes its dt from the frame clock, 0 on the first
// frame after opening, capped at kMaxStepSeconds so that a stalled frame
// slows the machine rather than flinging its reels. The spin always ends
// with three stopped reels: a reel still turning when the spin time runs
// out is stopped at once on the symbol it must show.
//
// One machine at a time (the module holds it). Every opening starts from a
// clean state; a second opening while one exists is refused (logged). The
// machine's frame step, timers and tweens end with it; when its parent
// group is removed while it exists, the machine tears itself down at the
// next frame: the prize of a completed line that was not yet shown in the
// wallet is shown then (it is stored already, with the spin), the atlas family is
// unloaded, and the open callback is not called, since whoever opened the
// machine has gone with its parent.
//
// Depends on configuration (reel strips, timings, odds), dataControl
// (updateSpinTime, coinPrizeCollected, hideCoins, coinMultiplierCollected),
// spriteSheetController ("SlotMachine" and "Game"), audioController, the
// platform's local notifications (an installed service), gameRandom and the runtime that
// shows the parent (frame listener, tweens, timers, touch focus). Main
// thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_service.h"  // Channel
#include "engine/device/notifications.h"
#include "engine/render/geometry.h"
#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace game {

inline constexpr int kSlotReels = 3;
inline constexpr int kSlotSymbolsPerReel = 7;

// A symbol name per reel ("Bolts10", "Bolts20", "Bolts30", "Multiplier2X",
// "Multiplier3X", "Multiplier5X"); an entry may be absent.
using SlotSymbols = std::array<std::optional<std::string>, kSlotReels>;

// The result list of the very first spin: three "Bolts30".
SlotSymbols firstSpinResult();

// The line the lever draws from two uniform numbers a, b in [0, 1): a nut
// line when a < slotCoinChance, else a multiplier line; b picks its size.
// Pure.
std::string drawSlotLine(double a, double b);

// What a line of three stopped symbols pays; nothing unless all three are
// the same prize symbol. Pure.
struct SlotPrize {
  std::string symbol;
  int nuts = 0;        // credited with coinPrizeCollected (0: none)
  int multiplier = 1;  // then set with coinMultiplierCollected
  std::vector<std::string> drops;  // the prize-drop frames shown
  engine::Color colour;            // the disc behind the prize symbol
};
std::optional<SlotPrize> slotPrize(const SlotSymbols& line);

// The daily-spin reminder, 86400 s after each completed spin.
inline constexpr double kDailySpinNotificationDelay = 86400;
inline constexpr const char* kDailySpinAlert = "Daily Spin: Claim your free spin!";

class WidgetSlotMachine {
 public:
  // Layout (machine coordinates) and timing (ms).
  static constexpr float kReelWidth = 170;
  static constexpr float kReelHeight = 372;
  static constexpr float kReelLeft = -260;
  static constexpr float kReelPitch = 185;
  static constexpr float kReelTop = -270;
  static constexpr float kSymbolX = 79;
  static constexpr float kSymbolTopY = 70;
  static constexpr float kSymbolSize = 158;
  static constexpr double kSlideMs = 700;
  static constexpr double kEyeFadeMs = 300;
  static constexpr double kLeverFadeMs = 200;
  static constexpr double kLeaveDelayMs = 300;
  // The lever may be pulled once the machine is this close to its place.
  static constexpr float kInPlaceSlack = 2;
  // Longest frame the machine steps by (s): at 30 frames per second
  // (1/30 s) it is never reached.
  static constexpr double kMaxStepSeconds = 0.1;

  // One symbol of a reel strip: its name and its centre's y in the reel
  // window (kept here, so the reel turns even where a frame is missing).
  struct ReelSymbol {
    std::string symbol;
    double y = 0;
    engine::Ref<engine::DisplayObject> image;
  };

  // Builds the machine in `parent` (off the screen to the left) and slides
  // it in. resultList: per reel the symbol it must stop on (first entry
  // absent: the lever draws the line); ignoreList: per reel a symbol it must
  // not stop on. `callback` runs once, without arguments, after the machine
  // has been removed. A parent on no runtime's stage opens nothing (logged).
  void CreateSlotMachine(engine::Group& parent, SlotSymbols resultList, SlotSymbols ignoreList,
                         std::function<void()> callback);
  // Starts the spin when reel 1 is idle; draws the line when the result
  // list has no first entry. Called by the lever.
  void SpinSlotMachine(const SlotSymbols& resultList, const SlotSymbols& ignoreList);
  // Builds reel `reel` (0 to 2) with its seven symbols in `group`.
  void CreateSlotList(engine::Group& group, int reel);
  // One sub-step of reel `reel` (0 to 2), dt in seconds.
  void updateSlotImages(int reel, double dt);
  // Removes the machine and calls the callback.
  void DestroySlotMachine();
  // Puts the machine's group into `target` (no screen calls it).
  void GetSlotMachine(engine::Group& target);

  bool exists() const { return static_cast<bool>(group); }

  // --- Module state (all but spinnTimer, audioHandle and the reminder are
  // reset by every opening). ---
  engine::Ref<engine::Group> group;
  std::array<engine::Ref<engine::Group>, kSlotReels> scrollViews;
  std::array<std::array<ReelSymbol, kSlotSymbolsPerReel>, kSlotReels> scrollViewImages;
  std::array<double, kSlotReels> listSpeeds{};       // units/s
  std::array<bool, kSlotReels> spinFinished{true, true, true};
  SlotSymbols finalResults;
  SlotSymbols resultList;
  SlotSymbols ignoreList;
  bool didSpin = false;
  double spinnTimer = -1;        // s; above 0 only while spinning
  double collectionTimer = -1;   // s; -1 when not running
  std::array<bool, kSlotReels> audioPlaying{};
  std::array<engine::audio::Channel, kSlotReels> audioHandle{
      engine::audio::kNoChannel, engine::audio::kNoChannel, engine::audio::kNoChannel};
  double lastTime = 0;  // ms of the previous frame event; 0: none yet
  // The reminder scheduled by the last completed spin; a new spin replaces
  // it, so only one daily-spin reminder is ever pending.
  engine::device::NotificationHandle dailySpinNotification;

  // The machine's parts while it exists.
  struct Parts {
    engine::Ref<engine::DisplayObject> mediumCog, smallCogLeft, smallCogRight;
    std::vector<engine::Ref<engine::DisplayObject>> boltDrops;  // Bolt1..3
    std::vector<engine::Ref<engine::DisplayObject>> tokens;     // 2X, 3X, 5X
    engine::Ref<engine::DisplayObject> eyeOpen;
    std::array<engine::Ref<engine::DisplayObject>, 3> lever;  // still, mid, end
    engine::Ref<engine::Rect> touchSurface;
    engine::Ref<engine::DisplayObject> lightRays;
    engine::Ref<engine::Group> prizeShow;  // the disc and the prize symbol
  };
  const Parts& parts() const { return parts_; }

 private:
  void resetState();
  void buildParts(engine::Group& machine);
  void pull();
  void frameStep(double eventTimeMs);
  void reelSubStep(int reel, double dt);
  void stopReel(int reel, int symbolIndex);
  void forceStop(int reel);
  void lineComplete();
  void scheduleReminder();
  void showPrize(const SlotPrize& prize);
  void credit();
  void close();
  // The parent went while the machine existed.
  void abandon();
  void stopSpinSounds();

  Parts parts_;
  std::function<void()> callback_;
  SlotSymbols openResultList_, openIgnoreList_;
  std::optional<SlotPrize> prize_;
  bool credited_ = false;
  bool closing_ = false;
  // One per opening: keys the frame step and every deferred step, so
  // nothing of a machine reaches a later one or runs once it is gone.
  std::optional<engine::Lifetime> opening_;
};

WidgetSlotMachine& widget_slotMachine();
// Forgets the machine and every remembered value (the spin timer, the last
// channels, the pending reminder's handle) without callbacks or credits;
// the next widget_slotMachine() starts as at program start (tests; not
// while the module's state is in use).
void resetSlotMachineModule();

}  // namespace game
