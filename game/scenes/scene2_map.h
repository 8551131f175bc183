// scene2_map: the level map hub ("scenes.scene2_map"), the screen between
// runs. It shows the factory tower as a vertically scrolling picture with
// one door per level, each door with its number and three star slots filled
// by the level's best time. A tap on an open door takes a life and leads,
// through the level's story pages and the visit's special offer (when one
// is due: the offer panel, recorded as shown), behind closing gates into the
// game scene; with no lives left it opens the out-of-lives dialog instead,
// whose way to the nut shop is the map's openNutShop.
//
// Tower geometry: the map tables measure y upward from the tower's bottom;
// a table point (x, y) is drawn at (x, 11500 - y) in the scroll content.
//
// Per visit: the scene is built anew on every visit and its state starts
// fresh. The busy flag is set when a door tap starts the road into a level
// and is never cleared during the visit: it guards every way off the map, so
// no second scene change can start while the gates close.
//
// The counters and side features laid over the tower (nut counter and
// multiplier badge, nut shop button, lives counter and regeneration, daily
// spin, achievements monitor, settings gear) are the map's MapCounters
// (scenes/map/mapCounters), built in step 8, started in the show phase
// "did" and updated by the per-frame task; their taps act through
// operations of the scene: openNutShop (the nut icon's tap, and the
// out-of-lives dialog's way to the nut shop), openDailySpin (the daily-spin
// button's), openSettings (the gear's) and openAchievements (the
// achievements monitor's). The build's last step chooses the visit's offer,
// and the show phase ends with the interstitial cadence (both by the rules
// of mapCounters).
// Each build checks the star and level achievements with the highest open
// door and the stars it drew.
//
// Lifetimes: every timer, tween and listener is keyed to the scene's view;
// callbacks hold the view's handle and touch the scene only while it
// resolves. Depends on the map tables, dataControl, achievements,
// widget_outoflives, widget_buyCoins, widget_buyOffer, widget_settings,
// widget_slotMachine, chartboost_interstitials, the engine's scroll view, spriteSheetController, audioController, the shared text table and
// the game scene's gates. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/display_object.h"
#include "engine/scene/events.h"
#include "engine/scene/input.h"  // ListenerId
#include "engine/scene/scene_manager.h"
#include "engine/widget/scroll_view.h"
#include "scenes/map/mapCounters.h"
#include "scenes/map/text_interscenes.h"
#include "scenes/scene1_main.h"  // Gates, GameSceneParams

namespace game {

// Geometry (canvas units).
inline constexpr double kTowerHeight = 11500;
// The scroll content is the tower plus this less the visible band's height.
inline constexpr double kTowerScrollExtra = 1366;
inline constexpr int kFloorStripCount = 51;
inline constexpr double kFloorStripPitch = 358;
inline constexpr double kFloorStripInset = 41;  // strip 0's centre above the bottom
inline constexpr float kDoorWidth = 162;
inline constexpr float kDoorHeight = 213;
inline constexpr float kDoorLabelRise = 20;
inline constexpr float kDoorLabelSize = 30;
inline constexpr float kStarWidth = 56;
inline constexpr float kStarHeight = 54.4f;
inline constexpr float kStarsTopRise = 165;  // the slots' top edges above the door's centre
inline constexpr float kStarSpacing = 50;

// Timings (ms).
inline constexpr double kMapGateOpenDelayMs = 1000;
inline constexpr double kMapGateOpenMs = 400;
inline constexpr double kMapGateOpenSoundMs = 800;
inline constexpr double kMapGateCloseMs = 400;
inline constexpr double kMapSceneChangeMs = 600;
inline constexpr double kStoryFadeMs = 1000;
// The typewriter adds a step once more than this has gathered.
inline constexpr double kTypewriterThresholdMs = 20;
inline constexpr std::size_t kTypewriterStepBytes = 2;

// The story pages' layout (canvas units, from the band's bottom edge).
inline constexpr float kStoryPictureWidth = 337 * 1.5f;
inline constexpr float kStoryPictureHeight = 532 * 1.5f;
inline constexpr float kStoryPictureRise = 320;
inline constexpr float kStoryPictureSideX = 180;
inline constexpr float kStoryNameSideX = 150;
inline constexpr float kStoryBandHeight = 260;
inline constexpr float kStoryTextWidth = 668;
inline constexpr float kStoryTextTopRise = 200;
inline constexpr float kStoryNameWidth = 200;
inline constexpr float kStoryNameTopRise = 250;
inline constexpr float kStoryFontSize = 40;

// The content offset that brings a door at table height `doorY` to the
// middle of the screen, held so the view never goes past the tower's bottom
// on a band `displayHeight` high. Pure.
double frontierOffset(double doorY, double displayHeight);

// The prefix of `text` after one typewriter step from `shown` bytes: two
// bytes more, then on to the end of the character they end in, so a
// multi-byte UTF-8 character is never cut. Pure.
std::size_t typewriterStep(const std::string& text, std::size_t shown);

// The first story, in table order, shown before level `levelId`; nullptr
// when the level has none.
const InterScene* storyBeforeLevel(const std::vector<InterScene>& table, int levelId);

class Scene2Map final : public engine::Scene {
 public:
  void create(const engine::SceneParams& params) override;
  void show(engine::ScenePhase phase, const engine::SceneParams& params) override;
  void hide(engine::ScenePhase phase) override;
  void destroy() override;

  // The door road, from a tap on the open door of `levelId`.
  void doorTapped(int levelId);
  // Builds and shows the nut shop over the map, with no close action (the
  // out-of-lives dialog's way to it, and the nut icon's tap).
  // Refused while a nut shop is there.
  void openNutShop();
  // What a tap on the daily-spin button does (the button, its arming and
  // its removal belong to the side features): opens the slot machine in
  // the map's view - the first spin ever with three "Bolts30", later ones
  // with a free draw - and stores the wall-clock second under `lastSpin`.
  // Refused while a machine is open.
  void openDailySpin();
  // What a tap on the settings gear does (the gear and its bounce belong
  // to the side features): opens the settings panel in the map's view.
  // Refused while one is open.
  void openSettings();
  // What a tap on the achievements monitor does: the gates close silently
  // and 600 ms later the achievements screen comes. Ignored once the map
  // is busy (a door road or an earlier tap under way), so that two scene
  // changes never race.
  void openAchievements();

  // Read-outs for tests and tools.
  bool busy() const { return busy_; }
  int offerCode() const { return offerCode_; }
  // The visit's offer (0 to 6, 0 for none), shown at the door road's
  // continuation; the map's build chooses it, tests may set it.
  void setOfferCode(int code) { offerCode_ = code; }
  int highestOpenDoor() const { return highestOpenDoor_; }
  int totalStars() const { return totalStars_; }
  const engine::Ref<engine::ScrollView>& scrollView() const { return scrollView_; }
  const Gates& gates() const { return gates_; }
  const MapCounters& counters() const { return counters_; }
  // The story overlay's group (empty before a story has opened) and the
  // page shown (from 1).
  const engine::Ref<engine::Group>& storyGroup() const { return story_.group; }
  int storyPage() const { return story_.page; }
  bool frameTaskRunning() const { return frameTask_ != 0; }

 private:
  struct Story {
    engine::Ref<engine::Group> group;
    engine::Ref<engine::Rect> layer;
    engine::Ref<engine::DisplayObject> picture;
    engine::Ref<engine::DisplayObject> frame;
    engine::Ref<engine::Rect> band;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Text> name;
    InterScene pages;
    int page = 0;
    bool done = false;
    std::string full;
    std::size_t shown = 0;
    double accumulatorMs = 0;
    std::function<void()> completion;
  };

  void drawBackgrounds(engine::Group& content);
  void drawDoors(engine::Group& content);
  void scrollToFrontier();
  void drawFloorStrips(engine::Group& content);
  void openStory(const InterScene& story, std::function<void()> completion);
  void storyTapped();
  void showPage();
  void typewriter(double dtMs);
  void continuation(int levelId);
  // Both halves to their closed places in 400 ms, above everything.
  void closeGates();
  void closeGatesAndEnter(int levelId);
  void frameStep(const engine::FrameEvent& event);
  // Wraps fn so that it runs only while the scene's view exists.
  template <class Fn>
  auto guarded(Fn fn);

  // The counters and side features (mapCounters).
  void buildCountersAndSideFeatures();
  void chooseVisitOffer();
  void runInterstitialCadence();
  void spinButtonTapped();
  void gearTapped();

  engine::Ref<engine::ScrollView> scrollView_;
  Gates gates_;
  Story story_;
  MapCounters counters_;
  bool busy_ = false;
  int offerCode_ = 0;
  int highestOpenDoor_ = 0;
  int totalStars_ = 0;
  engine::ListenerId frameTask_ = 0;
  double lastTime_ = 0;
};

std::unique_ptr<engine::Scene> makeScene2Map();

}  // namespace game
