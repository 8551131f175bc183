/*
 * Builds the level tower as a scrolling picture, with a door, number and stars per level, and
 * takes the player from a tapped door into a run. Building reads the progress store once: drawing
 * the doors also gathers the star total and highest open door, which the counters and achievement
 * check then use. A door tap spends a life, then goes through an optional story and an optional
 * offer, each handing on by callback, until the gates close and a timer changes scene. One frame
 * listener drives the story's typewriter and the counters. A busy flag keeps a second departure
 * from starting.
 */
#include "scenes/scene2_map.h"

#include <algorithm>
#include <cmath>

#include "UI/widget_buyCoins.h"
#include "UI/widget_buyOffer.h"
#include "UI/widget_outoflives.h"
#include "UI/widget_settings.h"
#include "UI/widget_slotMachine.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/achievements.h"
#include "scenes/game/dataControl.h"
#include "scenes/map/level_placements.h"
#include "scenes/map/map_backgrounds.h"
#include "scenes/scene4_achievements.h"
#include "scripts/audioController.h"
#include "scripts/chartboost_interstitials.h"
#include "scripts/localStorage.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kMain = "Main";
constexpr const char* kRgb = "RGB888";
constexpr const char* kRgba = "RGBA8888";
constexpr const char* kLabelFont = "Roboto-BoldItalic";
constexpr float kFloorStripWidth = 768;
constexpr float kFloorStripHeight = 83;
// Rotation swaps the frame's sides on screen: this width becomes its height, and the 1.3 factor
// sets how far it spans sideways. On a canvas 768 wide that is 998.4, so it runs 115.2 past each
// edge.
constexpr float kStoryFrameWidth = 530;
constexpr float kStoryFrameHeightPerWidth = 1.3f;  // of G_screenWidth
constexpr float kStoryFrameRotation = 270;
// The frame lies across the band's bottom, its middle this far above it.
constexpr float kStoryFrameRise = 150;

// An atlas image of the family "Main" placed at (x, y); a missing frame
// costs a picture, never the map.
engine::Ref<engine::DisplayObject> addImage(engine::Group& group, const char* format,
                                            const std::string& frame, float w, float h, float x,
                                            float y) {
  return spriteSheetController().placeImage(group, kMain, format, frame, w, h, x, y);
}

// Placement tables measure y upward from the tower's foot, while the scroll content measures it
// downward from the top. Table y 0 therefore lands at kTowerHeight.
float towerY(double tableY) { return static_cast<float>(kTowerHeight - tableY); }

}  // namespace

// Gives a scroll position, which is negative below the top of the content. As an illustration,
// take a tower of 10000 and a canvas and display both 1024 high: a door at table y 1000 gives
// -9000 + 512 = -8488, which puts it mid-canvas. A door at 200 gives -9288, which is held to -8976
// so that the view does not pass the foot.
double frontierOffset(double doorY, double displayHeight) {
  const double p = -(kTowerHeight - doorY) + globals().G_screenHeight / 2;
  return std::max(p, -kTowerHeight + displayHeight);
}

// Counts bytes, not characters, as the caller uses the result as a substr length. The cut is left
// to the UTF-8 helper because a plain byte count could fall inside a multi-byte character.
std::size_t typewriterStep(const std::string& text, std::size_t shown) {
  return engine::utf8PrefixCovering(text, shown + kTypewriterStepBytes);
}

// The first match wins if a level appears twice, and null means the level has no story. The
// pointer refers into the table itself; openStory copies the pages out of it.
const InterScene* storyBeforeLevel(const std::vector<InterScene>& table, int levelId) {
  for (const InterScene& s : table) {
    if (s.beforeLevel == levelId) return &s;
  }
  return nullptr;
}

// Its return type is deduced from the body, so this definition has to stay above the first use in
// this file.
template <class Fn>
auto Scene2Map::guarded(Fn fn) {
  return engine::whileAlive(viewRef(), this, std::move(fn));
}

// --- building ---------------------------------------------------------------

void Scene2Map::create(const engine::SceneParams&) {
  const Globals& g = globals();
  // 1.
  dataControl().resetDataControl(viewRef());
  SpriteSheetController& sheets = spriteSheetController();
  // These two families are loaded before anything is drawn, since the backgrounds, doors and
  // strips below are placed from "Main" at once.
  for (const char* family : {"Splash", "Main"}) sheets.loadBothSpriteSheets(family);
  // Behind the closed gates the run's pages need not be whole yet: decoded
  // off the frame (the splash began them), kept as they are when loaded.
  sheets.loadBothSpriteSheetsInBackground("Game");
  chartboost_interstitials().cacheAd();

  // 2.
  engine::ScrollViewOptions options;
  options.left = 0;
  options.top = static_cast<float>(g.G_displayTop);
  options.width = static_cast<float>(g.G_screenWidth);
  options.height = static_cast<float>(g.G_screenHeight);
  options.horizontalScrollDisabled = true;
  // The content height (step 7) is set first: the view holds every scroll
  // to its bounds, the frontier scroll included.
  options.scrollHeight = static_cast<float>(kTowerHeight + kTowerScrollExtra - g.G_displayHeight);
  scrollView_ = engine::newScrollView(runtime(), view(), options);
  engine::Group& content = scrollView_->content();

  // 3. to 6.
  drawBackgrounds(content);
  // Has to come before the counters and the achievement check, because it fills totalStars_ and
  // highestOpenDoor_. Drawing order is also stacking order: doors go over the backgrounds, and the
  // floor strips added later go over both.
  drawDoors(content);
  scrollToFrontier();
  drawFloorStrips(content);

  // 8.
  buildCountersAndSideFeatures();
  // 9.
  gates_ = makeClosedGates(view());
  // 10. After the doors (and the monitor) are drawn: a newly unlocked
  // achievement shows from the next visit on.
  achievements().checkAfterMapLoads(highestOpenDoor_, totalStars_);
  // 11.
  counters_.hideMonitorUnlessOpen();
  // Settles the offer once for the visit; nothing is shown until a door tap reaches continuation.
  chooseVisitOffer();
}

void Scene2Map::drawBackgrounds(engine::Group& content) {
  for (const MapBackground& b : mapBackgrounds()) {
    addImage(content, b.atlas.c_str(), b.filename, static_cast<float>(b.width),
             static_cast<float>(b.height), static_cast<float>(b.x), towerY(b.y));
  }
}

void Scene2Map::drawDoors(engine::Group& content) {
  DataControl& store = dataControl();
  const std::vector<LevelPlacement>& doors = levelPlacements();
  for (std::size_t index = 0; index < doors.size(); ++index) {
    // The position in the table is the level id, counted from 0, while the label shows id + 1.
    // Reordering the table would therefore attach saved progress to different doors.
    const int id = static_cast<int>(index);
    const LevelPlacement& p = doors[index];
    const float x = static_cast<float>(p.x);
    const float y = towerY(p.y);
    const bool open = store.isLevelUnlocked(id);
    engine::Ref<engine::DisplayObject> door =
        addImage(content, kRgba, open ? "vantorel_Door_1_Open" : "vantorel_Door_1_Close",
                 kDoorWidth, kDoorHeight, x, y);
    // The door picture can be missing. The label and stars are still drawn then, but there is
    // nothing to tap, so that level cannot be entered from here.
    if (door) {
      door->name = "door" + std::to_string(id);
      if (p.scaleX && *p.scaleX == -1) door->xScale = -1;
    }
    if (open) {
      // Kept as a door number counted from 1: an open level id 4 gives 5. Taking the maximum keeps
      // the result right even if a lower door is locked.
      highestOpenDoor_ = std::max(highestOpenDoor_, id + 1);
      if (door) {
        // A tap on an open door is always taken, busy or not.
        door->onTap = [open = guarded([id](Scene2Map* s) { s->doorTapped(id); })](
                          const engine::TapEvent&) {
          open();
          return true;
        };
      }
    }
    auto label = content.emplace<engine::Text>(
        std::to_string(id + 1),
        engine::TextStyle{kLabelFont, kDoorLabelSize, engine::TextAlign::Center});
    label->x = x;
    label->y = y - kDoorLabelRise;
    label->name = "doorLabel" + std::to_string(id);

    // Turns the rise of the stars' top edge into the y of their middle, which is what the image is
    // placed by.
    const float starY = y - kStarsTopRise + kStarHeight / 2;
    for (int k = 0; k < 3; ++k) {
      // k - 1 runs through -1, 0 and 1, so the middle star sits on the door's x and the others one
      // spacing to each side.
      addImage(content, kRgba, "vantorel_Stars_1_empty", kStarWidth, kStarHeight,
               x + (k - 1) * kStarSpacing, starY);
    }
    const std::optional<double> best = store.getLevelHighscore(id);
    // Without both a completion and a recorded best time, the three empty stars stay as they are
    // and nothing is added to the total.
    if (!store.isLevelCompleted(id) || !best) continue;
    const double limits[3] = {p.star1Time, p.star2Time, p.star3Time};
    for (int k = 0; k < 3; ++k) {
      // Lower times are better and the comparison is strict. With limits of 60, 45 and 30, a best
      // of 40 earns two stars, and a best of exactly 45 earns one.
      if (!(*best < limits[k])) continue;
      if (auto star = addImage(content, kRgba, "vantorel_Stars_1", kStarWidth, kStarHeight,
                               x + (k - 1) * kStarSpacing, starY)) {
        star->name = "star" + std::to_string(id) + "_" + std::to_string(k + 1);
      }
      // Counted outside the picture test, so a missing star image does not lower the player's
      // total.
      ++totalStars_;
    }
  }
}

void Scene2Map::scrollToFrontier() {
  const std::vector<LevelPlacement>& doors = levelPlacements();
  DataControl& store = dataControl();
  // Looks for the first locked door and shows the one before it. The search starts at 1 because
  // door 0 has no predecessor to scroll to.
  for (std::size_t index = 1; index < doors.size(); ++index) {
    if (store.isLevelUnlocked(static_cast<int>(index))) continue;
    const double p = frontierOffset(doors[index - 1].y, globals().G_displayHeight);
    scrollView_->scrollToPosition(std::nullopt, static_cast<float>(p));
    return;
  }
  // Every door open: the view stays at the top of the tower.
}

void Scene2Map::drawFloorStrips(engine::Group& content) {
  // Strips are stacked from the foot upward, one pitch apart, with strip 0 set just the inset
  // above the foot.
  for (int k = 0; k < kFloorStripCount; ++k) {
    addImage(content, kRgb, "vantorel_Menu_Floor1", kFloorStripWidth, kFloorStripHeight,
             kFloorStripWidth / 2,
             static_cast<float>(kTowerHeight - kFloorStripPitch * k - kFloorStripInset));
  }
}

// --- showing and leaving ----------------------------------------------------

void Scene2Map::show(engine::ScenePhase phase, const engine::SceneParams&) {
  if (phase == engine::ScenePhase::Will) {
    // The zero test keeps a repeated Will phase from installing a second listener, which would run
    // the typewriter and counters twice a frame. Clearing lastTime_ makes the first frame count as
    // no time passed.
    if (frameTask_ == 0) {
      lastTime_ = 0;
      frameTask_ = runtime().addFrameListener(
          guarded([](Scene2Map* s, const engine::FrameEvent& e) { s->frameStep(e); }), owner());
    }
    return;
  }
  // From here on is the Did phase, when this scene is fully on screen: hidden scenes are dropped,
  // then the gates open.
  composer().removeHidden();
  counters_.start(runtime());
  engine::Runtime& rt = runtime();
  for (auto [gate, y] : {std::pair{gates_.top, gateTopOpenY()},
                         std::pair{gates_.bottom, gateBottomOpenY()}}) {
    if (gate) {
      rt.tweens().to(gate, {.y = static_cast<float>(y), .time = kMapGateOpenMs,
                            .delay = kMapGateOpenDelayMs});
    }
  }
  // This callback touches no member of the scene, so it needs no guard; the owner key ties the
  // timer to the view.
  rt.timers().performWithDelay(
      kMapGateOpenSoundMs,
      [](const engine::TimerEvent&) {
        AudioController& audio = audioController();
        audio.play(audio.sounds.a04_Panel1_OpeningAndSeparate);
      },
      1, owner());
  audioController().updateVolume();
  runInterstitialCadence();
}

void Scene2Map::hide(engine::ScenePhase phase) {
  // The listener is kept through the Will phase, so the counters go on updating while the scene is
  // on its way out.
  if (phase != engine::ScenePhase::Did) return;
  spriteSheetController().unloadBothSpriteSheets("Splash");
  if (frameTask_ != 0) runtime().removeFrameListener(frameTask_);
  frameTask_ = 0;
}

// The family loaded in create is released here as well, for a scene destroyed without reaching
// hide's Did phase. After an ordinary departure this is a second request for the same family.
void Scene2Map::destroy() { spriteSheetController().unloadBothSpriteSheets("Splash"); }

void Scene2Map::frameStep(const engine::FrameEvent& event) {
  // Zero in lastTime_ means no frame has been seen yet. Stamps of 5000 and then 5016 give 0 and
  // then 16. A stalled frame passes its full length on, but the typewriter still takes at most one
  // step for it.
  const double dt = lastTime_ == 0 ? 0 : event.time - lastTime_;
  lastTime_ = event.time;
  typewriter(dt);
  counters_.update();
}

// --- the counters and side features -----------------------------------------

void Scene2Map::buildCountersAndSideFeatures() {
  // Turns a member function into a guarded callback, so a tap arriving after the view has gone
  // does not reach the scene.
  const auto tap = [this](void (Scene2Map::*fn)()) {
    return guarded([fn](Scene2Map* s) { (s->*fn)(); });
  };
  counters_.build(view(), totalStars_,
                  {.nutIcon = tap(&Scene2Map::openNutShop),
                   .spinButton = tap(&Scene2Map::spinButtonTapped),
                   .monitor = tap(&Scene2Map::openAchievements),
                   .gear = tap(&Scene2Map::gearTapped)});
}

void Scene2Map::chooseVisitOffer() {
  DataControl& store = dataControl();
  const OfferFacts facts{.door15Open = store.isLevelUnlocked(15),
                         .door30Open = store.isLevelUnlocked(30),
                         .door33Open = store.isLevelUnlocked(33),
                         .door60Open = store.isLevelUnlocked(60),
                         .offer1Shown = store.isOfferShown("1"),
                         .noAds = store.isNoAdsPurchased()};
  LocalStorage& kv = localStorage();
  const LocalStorage::Found counter = kv.lookup(LocalStorage::Keys::gamesSinceOffer);
  // A count that could not be read is not started again from nothing.
  if (counter.state == LocalStorage::Found::State::Failed) return;
  // The choice carries two separate results: an optional new count, written only when there is
  // one, and the offer code, where a value above 0 makes continuation show a panel.
  const OfferChoice choice = chooseOffer(facts, counterIn(counter), gameRandom());
  if (choice.counter) kv.write(LocalStorage::Keys::gamesSinceOffer, *choice.counter);
  offerCode_ = choice.code;
}

void Scene2Map::runInterstitialCadence() {
  const bool afterGame = composer().getSceneName("previous") == kScene1MainName;
  const bool noAds = dataControl().isNoAdsPurchased();
  // The counter read and written back in one open of the store.
  bool showAd = false;
  localStorage().transaction(LocalStorage::Access::Write, [&](LocalStorage::Batch& batch) {
    // Set again inside the body so that the answer belongs to this pass alone. On a failed read it
    // stays false and the stored count is left untouched.
    showAd = false;
    const LocalStorage::Found counter = batch.lookup(LocalStorage::Keys::gamesSinceAd);
    if (counter.state == LocalStorage::Found::State::Failed) return;  // as above
    const AdCadence cadence = adCadence(counterIn(counter), afterGame, noAds);
    batch.write(LocalStorage::Keys::gamesSinceAd, cadence.counter);
    showAd = cadence.showAd;
  });
  // The advertising module shows one, or nothing with none ready.
  if (showAd) chartboost_interstitials().showAd();
}

void Scene2Map::spinButtonTapped() {
  // The button goes first, so it cannot be tapped again beneath the machine.
  counters_.removeSpinButton();
  openDailySpin();
}

void Scene2Map::gearTapped() {
  openSettings();
  counters_.bounceGear(runtime());
}

// --- the door road ----------------------------------------------------------

void Scene2Map::doorTapped(int levelId) {
  if (busy_) return;
  DataControl& store = dataControl();
  // Returns before busy_ is set, so the doors can still be tapped once the out-of-lives panel has
  // gone.
  if (store.getNumberOfLives() <= 0) {
    widget_outoflives().CreateSettings(view(), guarded([](Scene2Map* s) { s->openNutShop(); }));
    return;
  }
  // Set from here on because this road ends in a scene change; further taps on doors or the
  // monitor are ignored, which also prevents a second life being spent.
  busy_ = true;
  const InterScene* story = storyBeforeLevel(textInterscenes(), levelId);
  if (story) {
    openStory(*story, guarded([levelId](Scene2Map* s) { s->continuation(levelId); }));
  }
  // The life is spent now, before any page is read: leaving the game during
  // the story or the offer does not give it back.
  store.increaseLives(-1);
  // With a story, the same step is run by its completion after the last page, so calling it here
  // too would enter the level twice.
  if (!story) continuation(levelId);
}

void Scene2Map::openNutShop() {
  WidgetBuyCoins& shop = widget_buyCoins();
  if (shop.createCoinBuyDialog(view(), this)) shop.showBoltBuyDialog();
}

void Scene2Map::openDailySpin() {
  WidgetSlotMachine& machine = widget_slotMachine();
  // A machine already on screen ends the call here, so the last spin time below is not written
  // again.
  if (machine.exists()) return;
  DataControl& store = dataControl();
  // No spin ever completed: the first one pays 30 nuts.
  const SlotSymbols results = store.getSpinTime() == 0 ? firstSpinResult() : SlotSymbols{};
  machine.CreateSlotMachine(view(), results, SlotSymbols{}, [] {});
  localStorage().write(LocalStorage::Keys::lastSpin, store.nowSeconds());
}

void Scene2Map::openSettings() { widget_settings().CreateSettings(view()); }

void Scene2Map::openAchievements() {
  if (busy_) return;
  // Shares the flag with the door road, so the achievements screen and a run cannot both be
  // scheduled.
  busy_ = true;
  closeGates();
  runtime().timers().performWithDelay(
      kMapSceneChangeMs, guarded([](Scene2Map* s, const engine::TimerEvent&) {
        s->composer().gotoScene(kScene4AchievementsName);
      }),
      1, owner());
}

void Scene2Map::continuation(int levelId) {
  // Reached either straight from the tap or from the story's last page. When there is an offer,
  // entering the level waits for the panel's callback; otherwise the gates close at once.
  if (offerCode_ > 0) {
    // Recorded as shown now, before the panel: leaving the game on it does
    // not bring it back.
    dataControl().offerShown(std::to_string(offerCode_));
    WidgetBuyOffer& offer = widget_buyOffer();
    offer.createOfferBuyDialog(view(), offerCode_);
    offer.showOffersBuyDialog(guarded([levelId](Scene2Map* s) { s->closeGatesAndEnter(levelId); }));
    return;
  }
  closeGatesAndEnter(levelId);
}

void Scene2Map::closeGates() {
  engine::Runtime& rt = runtime();
  for (auto [gate, y] : {std::pair{gates_.top, gateTopClosedY()},
                         std::pair{gates_.bottom, gateBottomClosedY()}}) {
    if (!gate) continue;
    // The opening tween may still be waiting or running, and would pull the gate away again while
    // the closing one moves it.
    rt.tweens().cancelAll(gate);
    // Story pages and panels are added to the view after the gates, so without this the gates
    // would close behind them.
    gate->toFront();
    rt.tweens().to(gate, {.y = static_cast<float>(y), .time = kMapGateCloseMs});
  }
}

void Scene2Map::closeGatesAndEnter(int levelId) {
  engine::Runtime& rt = runtime();
  closeGates();
  AudioController& audio = audioController();
  audio.play(audio.sounds.a03_Panel1_ClosingAndMerge);
  // The wait leaves the gates time to move before the scene changes. The level id is passed on as
  // it is, counted from 0.
  rt.timers().performWithDelay(
      kMapSceneChangeMs, guarded([levelId](Scene2Map* s, const engine::TimerEvent&) {
        s->composer().gotoScene(kScene1MainName, {.params = GameSceneParams{levelId}});
      }),
      1, owner());
}

// --- the story overlay ------------------------------------------------------

void Scene2Map::openStory(const InterScene& pages, std::function<void()> completion) {
  const Globals& g = globals();
  const float bottom = static_cast<float>(g.G_displayBottom);
  const float width = static_cast<float>(g.G_screenWidth);
  // Starts from a blank state, so no text position, done flag or object of an earlier story
  // carries over.
  story_ = Story{};
  story_.pages = pages;
  story_.completion = std::move(completion);
  // Pages are counted from 1 here; showPage takes one off to index the page arrays.
  story_.page = 1;

  engine::Ref<engine::Group> group = view().emplace<engine::Group>();
  group->name = "story";
  story_.group = group;

  // Takes every tap and touch, so the tower can be neither scrolled nor
  // tapped beneath it.
  const float layerHeight = static_cast<float>(std::max(g.G_screenHeight, g.G_displayHeight) + 200);
  // The height is the larger of canvas and display plus 200, centred on the canvas middle, which
  // leaves at least 100 to spare above and below the canvas.
  auto layer = group->emplace<engine::Rect>(width, layerHeight);
  layer->x = width / 2;
  layer->y = static_cast<float>(kCanvasMidY);
  layer->fill = engine::Color::rgb255(40, 24, 12);
  layer->alpha = 0.5f;
  layer->name = "storyLayer";
  layer->onTouch = [](const engine::TouchEvent&) { return true; };
  layer->onTap = [next = guarded([](Scene2Map* s) { s->storyTapped(); })](const engine::TapEvent&) {
    next();
    return true;
  };
  story_.layer = layer;

  story_.frame = addImage(*group, kRgba, "Panel_1_Right", kStoryFrameWidth,
                          kStoryFrameHeightPerWidth * width, width / 2, bottom - kStoryFrameRise);
  if (story_.frame) story_.frame->rotation = kStoryFrameRotation;

  auto band = group->emplace<engine::Rect>(width, kStoryBandHeight);
  band->x = width / 2;
  band->y = bottom - kStoryBandHeight / 2;
  band->fill = engine::Color{0, 0, 0, 1};
  band->name = "storyBand";
  story_.band = band;

  auto text = group->emplace<engine::Text>(
      "", engine::TextStyle{kLabelFont, kStoryFontSize, engine::TextAlign::Left, kStoryTextWidth});
  // Anchors of 0 make x and y the top left corner, so the text grows downward from a fixed line as
  // it is typed; x then centres the text box on the canvas.
  text->anchorX = 0;
  text->anchorY = 0;
  text->x = (width - kStoryTextWidth) / 2;
  text->y = bottom - kStoryTextTopRise;
  text->name = "storyText";
  story_.text = text;

  // The name starts at its box's left edge and stays on one line: a name
  // wider than the box (the doctor's) runs on rather than wrapping down
  // into the page text.
  auto name = group->emplace<engine::Text>(
      "", engine::TextStyle{kLabelFont, kStoryFontSize, engine::TextAlign::Left});
  name->anchorX = 0;
  name->anchorY = 0;
  name->y = bottom - kStoryNameTopRise;
  name->name = "storyName";
  story_.name = name;

  // Comes last because showPage uses the text and name objects without testing them.
  showPage();
}

void Scene2Map::storyTapped() {
  // After the last page the layer is still there while it fades, and this makes taps on it do
  // nothing.
  if (story_.done || !story_.group) return;
  // A tap turns the page even if its text is still being typed. With two pages, the first tap
  // shows page 2 and the second makes the count 3, which ends the story.
  ++story_.page;
  if (story_.page > static_cast<int>(story_.pages.pageCount())) {
    story_.done = true;
    runtime().tweens().to(story_.group, {.alpha = 0, .time = kStoryFadeMs});
    // The road goes on at once; the fading pages stay until the scene goes.
    auto completion = std::move(story_.completion);
    // The callback was moved out of story_ first, so it runs once and does not depend on story_
    // staying unchanged meanwhile.
    if (completion) completion();
    return;
  }
  showPage();
}

void Scene2Map::showPage() {
  const Globals& g = globals();
  // Position, picture, name and text are parallel lists read at this one index, so each needs an
  // entry for every page counted by pageCount.
  const std::size_t p = static_cast<std::size_t>(story_.page - 1);
  const InterScene& pages = story_.pages;
  const bool left = pages.position[p] == "l";
  const float width = static_cast<float>(g.G_screenWidth);
  const float bottom = static_cast<float>(g.G_displayBottom);
  engine::Group& group = *story_.group;

  // The picture is made anew for each page; without this the earlier ones would pile up behind it.
  if (story_.picture) story_.picture->removeSelf();
  story_.picture = addImage(group, kRgba, pages.characterImages[p], kStoryPictureWidth,
                            kStoryPictureHeight, left ? kStoryPictureSideX : width - kStoryPictureSideX,
                            bottom - kStoryPictureRise);
  if (story_.picture) story_.picture->name = "storyPicture";
  // The new picture was just added on top of the group. Raising these four in this order puts it
  // back beneath the frame and leaves the text and name above the band.
  for (const engine::Ref<engine::DisplayObject>& front :
       {story_.frame, engine::Ref<engine::DisplayObject>(story_.band),
        engine::Ref<engine::DisplayObject>(story_.text),
        engine::Ref<engine::DisplayObject>(story_.name)}) {
    if (front) front->toFront();
  }
  // The first page names its speaker on the left even when the picture stands on the right.
  const bool nameLeft = left || story_.page == 1;
  // The name is anchored at its left edge, so half the box width is taken off the box's middle.
  // For example, a box 300 wide centred at 200 starts at 50.
  story_.name->x = (nameLeft ? kStoryNameSideX : width - kStoryNameSideX) - kStoryNameWidth / 2;
  story_.name->setText(textOf(group, pages.robotNames[p]));
  story_.full = textOf(group, pages.texts[p]);
  // Clearing the shown count along with the text is what sets the typewriter going again for the
  // new page.
  story_.shown = 0;
  story_.text->setText("");
}

void Scene2Map::typewriter(double dtMs) {
  // Runs on each frame, story or not: it stops here when no story has been opened, when the page
  // is fully typed and when its text is empty.
  if (!story_.text || story_.shown >= story_.full.size()) return;
  story_.accumulatorMs += dtMs;
  if (story_.accumulatorMs <= kTypewriterThresholdMs) return;
  // Time beyond the threshold is dropped, not carried over. If the threshold were 30, frames of 16
  // ms would add text on every second frame (16, then 32), and a single 200 ms frame would still
  // add one step.
  story_.accumulatorMs = 0;
  story_.shown = typewriterStep(story_.full, story_.shown);
  story_.text->setText(story_.full.substr(0, story_.shown));
}

std::unique_ptr<engine::Scene> makeScene2Map() { return std::make_unique<Scene2Map>(); }

}  // namespace game
