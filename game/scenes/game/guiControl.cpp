/*
 * Builds the in-run HUD inside a scene view, refreshes it each frame and turns taps on its buttons
 * into game actions. resetGUI must come first: it removes old pieces, stores the view and
 * callbacks, and creates new pieces through the build helpers. After that update pulls score,
 * nuts, multiplier and tutorial stage out of dataControl and writes them into the pieces, while
 * taps go the other way, through playerControl and back into the store. Pieces are held as checked
 * handles, so code here tests a handle before using it and skips a piece that has gone. Positions
 * come from the screen and display edges in globals, read when the pieces are built.
 */
#include "scenes/game/guiControl.h"

#include <algorithm>  // std::find_if
#include <cmath>      // std::sin, std::floor, std::fmod
#include <string>

#include "UI/widget_pause.h"
#include "configuration.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/scenarios/runImage.h"
#include "scripts/readcsv.h"

namespace game {

namespace {

constexpr const char* kHudFont = "Roboto-BoldItalic";
constexpr const char* kRgba = "RGBA8888";

// Top left: console, bolt icon, nut text, badge (y below the band's top).
constexpr float kConsoleWidth = 192, kConsoleHeight = 98;
// "FromRight", "Down" and "Up" constants are distances from an edge read at build time, not
// finished coordinates. With a screen width of 640, the console's centre lands at x = 640 - 125 =
// 515.
constexpr double kConsoleFromRight = 125, kConsoleDown = 49;
constexpr float kBoltWidth = 98, kBoltHeight = 82;
constexpr double kBoltX = 78, kBoltDown = 60;
constexpr float kCoinTextX = 115;
constexpr double kCoinTextDown = 60;
constexpr float kCoinTextSize = 40;
constexpr float kBadgeRadius = 40;
constexpr double kBadgeDiscDown = 58, kBadgeImageDown = 56;
// Starting x of the badge pieces, used until updateBadge first places them beside the nut text.
constexpr double kBadgeStartX = 298;
constexpr double kBadgeGap = 50;  // right of the nut text's right edge
constexpr float kBadgeWidth = 78, kBadgeHeight = 50;

// Time counter windows: 32 x 56, tops 24 below the band's top, the first
// left edge 192 from the right, 34 apart.
constexpr float kWindowWidth = 32, kWindowHeight = 56;
// With a 640 wide screen the left edges are 448, 482, 516 and 550. A pitch of 34 against a width
// of 32 leaves 2 units between windows.
constexpr double kWindowDown = 24, kWindowsFromRight = 192, kWindowPitch = 34;
constexpr float kStripWidth = 32, kStripHeight = 600;
// The strip is scrolled up by 10 more than its digit pitch times the digit.
constexpr double kDigitTopOffset = 10;
// Farther than this from its target a window jumps; within 1 it rests.
constexpr double kJumpDistance = 500, kRestDistance = 1;

// Bottom right: the pause button, and its bounce when tapped.
constexpr float kPauseWidth = 154, kPauseHeight = 228;
// The bounce sets the button 40 above the display's bottom edge, 10 lower than its resting 50, and
// then eases it back up.
constexpr double kPauseFromRight = 60, kPauseUp = 50, kPauseBounceUp = 40;
constexpr double kPauseBounceMs = 500;

// Bottom row: the pill buttons and their counts.
constexpr float kPillWidth = 116, kPillHeight = 128;
constexpr double kPillUp = 50;
constexpr double kPillRowSpan = 400;    // spacing = span / (kinds - 1)
constexpr double kPillFirstFromMid = 300;
constexpr double kPillSingleSpacing = 200;
constexpr float kCountSize = 50, kCountBox = 400;
constexpr double kCountRight = 50, kCountUp = 25;
// Indexed by the numeric value of Pill, so the order has to follow that enum. The digits inside
// the frame names are not the index: Shield, value 1, uses the "04" frame.
constexpr std::array<const char*, GuiControl::kPillKinds> kPillFrames = {
    "02_power_Kill", "04_power_Teleport", "03_power_Scuba", "05_power_DoorKey"};

// Tutorial prompts, placed from the logical screen's centre.
constexpr float kDimAlpha = 0.4f;
constexpr float kPromptTextSize = 34;
constexpr double kPromptBoxShare = 0.7;  // of the screen width
// Arrows per row. The build loop makes this many for each of the two directions, 14 in total.
constexpr int kArrowCount = 7, kCircleCount = 9;
constexpr float kArrowWidth = 100, kArrowHeight = 128;
constexpr double kRowBelowCentre = 100;
constexpr float kCircleStroke = 5;
constexpr double kCircleBaseRadius = 10, kCircleRadiusStep = 5;
// Pulse: 0.5 + 0.5 sin(6 T + 20 i).
constexpr double kPulseRate = 6, kPulsePhaseStep = 20;

// Reached with 2, 3 or 5, because updateBadge asks for a colour after checking for those values. A
// new multiplier needs a case here, a badge image and a change to that check.
engine::Color badgeColour(int multiplier) {
  switch (multiplier) {
    case 2: return engine::Color::rgb255(224, 95, 42);
    case 3: return engine::Color::rgb255(146, 39, 143);
    default: return engine::Color::rgb255(17, 134, 57);  // 5
  }
}

std::string countText(int stock) { return "x" + std::to_string(stock); }

// Maps a pill kind to its counter in the store. This, spendOne and activate are parallel switches,
// so a new kind needs a case in all three as well as in kPillKinds and kPillFrames.
int stockOf(GuiControl::Pill kind) {
  const DataControl& store = dataControl();
  switch (kind) {
    case GuiControl::Pill::Power: return store.getPowerPill();
    case GuiControl::Pill::Shield: return store.getShieldPill();
    case GuiControl::Pill::Scuba: return store.getScubaPill();
    case GuiControl::Pill::Key: return store.getKeyPill();
  }
  return 0;
}

// Takes exactly one and does no check of its own. onPillTapped tests for a stock of at least 1
// before calling it.
void spendOne(GuiControl::Pill kind) {
  DataControl& store = dataControl();
  switch (kind) {
    case GuiControl::Pill::Power: store.incrementPowerPill(-1); break;
    case GuiControl::Pill::Shield: store.incrementShieldPill(-1); break;
    case GuiControl::Pill::Scuba: store.incrementScubaPill(-1); break;
    case GuiControl::Pill::Key: store.incrementKeyPill(-1); break;
  }
}

void activate(GuiControl::Pill kind) {
  PlayerControl& robot = playerControl();
  switch (kind) {
    case GuiControl::Pill::Power: robot.powerUpPowerPill(); break;
    case GuiControl::Pill::Shield: robot.powerUpShieldPill(); break;
    case GuiControl::Pill::Scuba: robot.powerUpScubaPill(); break;
    case GuiControl::Pill::Key: robot.powerUpKeyPill(); break;
  }
}

// Does nothing for an empty handle, which lets updateBadge run whether or not the badge images
// exist.
void setShown(const engine::Ref<engine::DisplayObject>& o, bool shown) {
  if (auto* p = o.get()) p->isVisible = shown;
}
// Texts are switched through alpha, not isVisible. Prompt texts are built with alpha 0, so they
// start hidden.
void setTextShown(const engine::Ref<engine::Text>& t, bool shown) {
  if (auto* p = t.get()) p->alpha = shown ? 1.0f : 0.0f;
}
void setDim(const engine::Ref<engine::Rect>& dim, bool shown) {
  if (auto* p = dim.get()) p->alpha = shown ? kDimAlpha : 0.0f;
}
template <class T>
void setRowShown(const std::vector<engine::Ref<T>>& row, bool shown) {
  // Rows are switched through isVisible because updatePrompts rewrites the alpha of each arrow and
  // ring on every update. Hiding them by alpha would be undone in the same frame.
  for (const auto& o : row) {
    if (auto* p = o.get()) p->isVisible = shown;
  }
}

// Every touch and tap on a HUD button stops there.
void swallowTouches(engine::DisplayObject& button) {
  // Replaces any touch handler set earlier on the button. Taps are separate, so each button also
  // sets its own onTap that returns true.
  button.onTouch = [](const engine::TouchEvent&) { return true; };
}

}  // namespace

// --- digit windows -----------------------------------------------------------

double GuiControl::DigitWindow::position() const {
  // An empty strip handle reads as 0. updateScoreDisplay skips such windows before asking for a
  // position.
  const auto* s = strip.get();
  return s ? s->y : 0;
}

void GuiControl::DigitWindow::scrollTo(double pos) {
  if (auto* s = strip.get()) s->y = static_cast<float>(pos);
}

// --- pill layout -------------------------------------------------------------

std::vector<GuiControl::PillSlot> GuiControl::pillLayout(
    const std::array<bool, kPillKinds>& allowed, const std::array<int, kPillKinds>& stock,
    double screenWidth) {
  int kinds = 0;
  for (bool a : allowed) kinds += a ? 1 : 0;
  // The spacing counts every allowed kind, the slots only those in stock,
  // so the buttons pack from the left; a lone kind takes the middle slot.
  double spacing = kPillSingleSpacing;
  // The loop below adds 1 before placing, so slot starts one below the first position used. A lone
  // kind starts at 1 and lands on slot 2: x = middle - 300 + 200 * 1 = middle - 100.
  int slot = 1;
  if (kinds > 1) {
    // The kinds > 1 test keeps this from dividing by zero. Four kinds give 400 / 3, about 133.3
    // apart; two kinds give 400.
    spacing = kPillRowSpan / (kinds - 1);
    slot = 0;
  }
  std::vector<PillSlot> slots;
  for (int k = 0; k < kPillKinds; ++k) {
    // A kind that is allowed but out of stock is skipped without using up a slot. With three kinds
    // allowed and the first out of stock, the spacing stays 200 and the other two stand at middle
    // - 300 and middle - 100.
    if (!allowed[k] || stock[k] < 1) continue;
    ++slot;
    slots.push_back({static_cast<Pill>(k), screenWidth / 2 - kPillFirstFromMid + spacing * (slot - 1)});
  }
  return slots;
}

// --- building ----------------------------------------------------------------

void GuiControl::removePieces() {
  auto remove = [](const engine::Ref<engine::DisplayObject>& o) {
    if (auto* p = o.get()) p->removeSelf();
  };
  // The handles have different types, so they are converted to the common base to share one list.
  // A piece created by a new build step has to be added here and to the resets below, or it would
  // stay on screen after the next resetGUI.
  for (const auto& o : {counterBack, boltIcon, engine::Ref<engine::DisplayObject>(coinText),
                        engine::Ref<engine::DisplayObject>(multBack), mult2x, mult3x, mult5x,
                        settingsButton, engine::Ref<engine::DisplayObject>(bottomPowerUpGroup),
                        engine::Ref<engine::DisplayObject>(alpha),
                        engine::Ref<engine::DisplayObject>(tutorialText1),
                        engine::Ref<engine::DisplayObject>(tutorialText2),
                        engine::Ref<engine::DisplayObject>(tutorialText2a),
                        engine::Ref<engine::DisplayObject>(tutorialText3)}) {
    remove(o);
  }
  for (DigitWindow* w : {&thousandsView, &hundredsView, &tensView, &unitsView}) {
    // The digit strip is a child of this group, so it needs no removal of its own. The assignment
    // below drops both handles.
    remove(w->view);
    *w = {};
  }
  for (const auto& o : arrows) remove(o);
  for (const auto& o : arrows2) remove(o);
  for (const auto& o : circles) remove(o);
  counterBack = boltIcon = mult2x = mult3x = mult5x = settingsButton = {};
  coinText = {};
  multBack = {};
  bottomPowerUpGroup = {};
  alpha = {};
  tutorialText1 = tutorialText2 = tutorialText2a = tutorialText3 = {};
  arrows.clear();
  arrows2.clear();
  circles.clear();
  // The pill images and counts are children of bottomPowerUpGroup, removed above, so dropping the
  // entries is enough.
  pillButtons.clear();
}

void GuiControl::resetGUI(const engine::Ref<engine::Group>& view, std::function<void()> goToMap,
                          std::function<void(bool)> setPaused,
                          const LevelSettings& levelSettings) {
  // Runs before the check for an empty view, so a reset with an empty view clears the old HUD and
  // builds nothing.
  removePieces();
  view_ = view;
  goToMap_ = std::move(goToMap);
  setPaused_ = std::move(setPaused);
  // Makes the buttons respond again after an earlier run was left through the pause dialog.
  leftForMap_ = false;
  if (!view) return;
  std::shared_ptr<const Texts> texts;
  if (engine::Runtime* runtime = engine::runtimeOf(*view)) {
    // The table is looked up through the runtime that shows the view. Without a runtime or a
    // stored table, the empty one below stands in, so buildPrompts can use the pointer unchecked.
    texts = runtime->scenes().shared().get<Texts>("texts");
  }
  if (!texts) texts = std::make_shared<Texts>();  // keys show as themselves

  buildCounters(texts);
  // 4. Up to date at once, then every window on 0.
  update(0, 0);
  // Rest position of digit 0: -(0 * spacing) - 10 = -10, the same value updateScoreDisplay aims
  // at. Setting it after the update undoes any jump made there, so the counter starts from 0000.
  const double zero = -kDigitTopOffset;
  for (DigitWindow* w : {&thousandsView, &hundredsView, &tensView, &unitsView}) w->scrollTo(zero);
  // 5. and 6.
  buildPrompts(texts);
  buildPauseButton();
  buildPillButtons(levelSettings);
}

void GuiControl::buildCounters(const std::shared_ptr<const Texts>& /*texts*/) {
  const Globals& g = globals();
  engine::Group& view = *view_;
  const double top = g.G_displayTop;

  auto console = runImage("Game", kRgba, "Counter_Console", kConsoleWidth, kConsoleHeight);
  console->x = static_cast<float>(g.G_screenWidth - kConsoleFromRight);
  console->y = static_cast<float>(top + kConsoleDown);
  console->name = "counterBack";
  auto bolt = runImage("Game", kRgba, "GoldBolt_Icon", kBoltWidth, kBoltHeight);
  bolt->x = static_cast<float>(kBoltX);
  bolt->y = static_cast<float>(top + kBoltDown);
  bolt->name = "boltIcon";
  auto disc = std::make_unique<engine::Circle>(kBadgeRadius);
  disc->x = static_cast<float>(kBadgeStartX);
  disc->y = static_cast<float>(top + kBadgeDiscDown);
  // The disc and the three images stay hidden until updateBadge finds a multiplier of 2, 3 or 5.
  disc->isVisible = false;
  disc->name = "multBack";
  std::array<std::unique_ptr<engine::DisplayObject>, 3> badges;
  const char* badgeFrames[3] = {"Multiplier2X", "Multiplier3X", "Multiplier5X"};
  for (int i = 0; i < 3; ++i) {
    badges[i] = runImage("Main", kRgba, badgeFrames[i], kBadgeWidth, kBadgeHeight);
    badges[i]->x = static_cast<float>(kBadgeStartX);
    badges[i]->y = static_cast<float>(top + kBadgeImageDown);
    badges[i]->isVisible = false;
    badges[i]->name = badgeFrames[i];
  }

  // 3. Bottom to top.
  counterBack = view.insert(std::move(console));
  boltIcon = view.insert(std::move(bolt));
  multBack = view.insert(std::move(disc));
  mult2x = view.insert(std::move(badges[0]));
  mult3x = view.insert(std::move(badges[1]));
  mult5x = view.insert(std::move(badges[2]));
  // Same order as the digits array in updateScoreDisplay, highest place first, which also puts the
  // thousands window furthest left.
  DigitWindow* windows[4] = {&thousandsView, &hundredsView, &tensView, &unitsView};
  const char* names[4] = {"thousandsView", "hundredsView", "tensView", "unitsView"};
  for (int i = 0; i < 4; ++i) {
    auto window = view.emplace<engine::Group>();
    window->x = static_cast<float>(g.G_screenWidth - kWindowsFromRight + kWindowPitch * i);
    window->y = static_cast<float>(top + kWindowDown);
    // The clip is in the group's own coordinates and stays put while the strip moves inside it. At
    // a digit pitch of 60, digit 3 puts the strip at y = -190, so the window shows strip rows 190
    // to 246.
    window->clip = engine::RectF{0, 0, kWindowWidth, kWindowHeight};
    window->name = names[i];
    auto strip = runImage("Game", kRgba, "scrollingScore", kStripWidth, kStripHeight);
    // With the anchor at the top left corner, the strip's y is its scroll offset. A centred anchor
    // would shift every digit position by half the strip's height.
    strip->anchorX = 0;
    strip->anchorY = 0;
    windows[i]->view = window;
    windows[i]->strip = window->insert(std::move(strip));
  }
  auto coins = view.emplace<engine::Text>(
      std::to_string(dataControl().totalCoins),
      engine::TextStyle{kHudFont, kCoinTextSize, engine::TextAlign::Left});
  // The left edge stays fixed as the number grows to the right. updateBadge relies on this when it
  // adds the measured width to x.
  coins->anchorX = 0;
  coins->x = kCoinTextX;
  coins->y = static_cast<float>(top + kCoinTextDown);
  coins->name = "coinText";
  coinText = coins;
}

void GuiControl::buildPrompts(const std::shared_ptr<const Texts>& texts) {
  const Globals& g = globals();
  engine::Group& view = *view_;
  const auto cx = static_cast<float>(g.G_screenWidth / 2);
  const auto cy = static_cast<float>(g.G_screenHeight / 2);
  const auto rowY = static_cast<float>(g.G_screenHeight / 2 + kRowBelowCentre);

  // The dim layer answers hit tests even when clear and swallows taps;
  // touches go on to the run's input.
  auto dim = view.emplace<engine::Rect>(static_cast<float>(g.G_screenWidth),
                                        static_cast<float>(g.G_screenHeight));
  dim->x = cx;
  dim->y = cy;
  dim->fill = engine::Color{0, 0, 0, 1};
  dim->alpha = 0;
  // Set explicitly because the layer spends most of its life at alpha 0, and the tap handler below
  // has to be reached then too.
  dim->isHitTestable = true;
  dim->onTap = [](const engine::TapEvent&) { return true; };
  dim->name = "tutorialDim";
  alpha = dim;

  // Makes a centred, hidden text but does not insert it, so the caller decides its place in the
  // drawing order. Boxed texts wrap at 0.7 of the screen width, 448 on a 640 wide screen.
  const auto promptText = [&](const char* key, bool boxed) {
    engine::TextStyle style{kHudFont, kPromptTextSize, engine::TextAlign::Center};
    if (boxed) style.wrapWidth = static_cast<float>(kPromptBoxShare * g.G_screenWidth);
    auto t = std::make_unique<engine::Text>(texts->get(key), style);
    t->x = cx;
    t->y = cy;
    t->alpha = 0;
    t->name = key;
    return t;
  };
  tutorialText1 = view.insert(promptText("tutorial.swipe", false));
  for (int i = 1; i <= kArrowCount; ++i) {
    // Runs from 2/10 to 8/10 of the width: 128 to 512 on a 640 wide screen, in steps of 64.
    const auto x = static_cast<float>(g.G_screenWidth * (i + 1) / 10);
    // Both directions share each position and differ by the negative xScale. They go to separate
    // rows, so stage 1 can show one and stage 32 the other.
    for (bool mirrored : {false, true}) {
      auto arrow = runImage("Main", kRgba, "arrowL", kArrowWidth, kArrowHeight);
      arrow->x = x;
      arrow->y = rowY;
      if (mirrored) arrow->xScale = -1;
      arrow->isVisible = false;
      arrow->name = mirrored ? "arrowR" : "arrowL";
      (mirrored ? arrows2 : arrows).push_back(view.insert(std::move(arrow)));
    }
  }
  tutorialText2 = view.insert(promptText("tutorial.tap", false));
  tutorialText2a = view.insert(promptText("tutorial.tap2", true));
  for (int i = 1; i <= kCircleCount; ++i) {
    // Radii grow from 15 for the first ring to 55 for the ninth, all around the same centre.
    auto ring = view.emplace<engine::Circle>(
        static_cast<float>(kCircleBaseRadius + kCircleRadiusStep * i));
    ring->x = cx;
    ring->y = rowY;
    // Clear inside, so the rings appear as outlines and do not cover one another.
    ring->fill = engine::Color{1, 1, 1, 0};
    ring->stroke = engine::Color{1, 1, 1, 1};
    ring->strokeWidth = kCircleStroke;
    ring->isVisible = false;
    ring->name = "tutorialCircle";
    circles.push_back(ring);
  }
  tutorialText3 = view.insert(promptText("tutorial.pp", true));
}

void GuiControl::buildPauseButton() {
  const Globals& g = globals();
  auto button = runImage("Main", kRgba, "Button_SETTINGS", kPauseWidth, kPauseHeight);
  button->x = static_cast<float>(g.G_screenWidth - kPauseFromRight);
  button->y = static_cast<float>(g.G_displayBottom - kPauseUp);
  button->name = "settingsButton";
  swallowTouches(*button);
  // The handler goes through guiControl() and captures nothing, so it works on the program's one
  // HUD whichever object built the button.
  button->onTap = [](const engine::TapEvent&) {
    guiControl().onPauseTapped();
    return true;
  };
  settingsButton = view_->insert(std::move(button));
}

void GuiControl::buildPillButtons(const LevelSettings& level) {
  const Globals& g = globals();
  // 6. A new, empty group for this run's buttons.
  if (auto* old = bottomPowerUpGroup.get()) old->removeSelf();
  bottomPowerUpGroup = view_->emplace<engine::Group>();
  bottomPowerUpGroup->name = "bottomPowerUpGroup";
  pillButtons.clear();
  const std::array<bool, kPillKinds> allowed = {level.hasPowerPill, level.hasShieldPill,
                                                level.hasScubaPill, level.hasKeyPill};
  // Stock is read once here for both the layout and the labels, so a button is never built with a
  // count below 1.
  std::array<int, kPillKinds> stock{};
  for (int k = 0; k < kPillKinds; ++k) stock[k] = stockOf(static_cast<Pill>(k));
  const auto y = static_cast<float>(g.G_displayBottom - kPillUp);
  for (const PillSlot& slot : pillLayout(allowed, stock, g.G_screenWidth)) {
    // The slot's kind, not its position in the row, picks the frame and the stock. The two differ
    // as soon as an earlier kind is skipped.
    const auto k = static_cast<std::size_t>(slot.kind);
    auto image = runImage("Game", kRgba, kPillFrames[k], kPillWidth, kPillHeight);
    image->x = static_cast<float>(slot.x);
    image->y = y;
    image->name = kPillFrames[k];
    swallowTouches(*image);
    const Pill kind = slot.kind;
    // Captures the kind instead of a pointer or index into pillButtons, because erasing a spent
    // entry moves the ones behind it.
    image->onTap = [kind](const engine::TapEvent&) {
      guiControl().onPillTapped(kind);
      return true;
    };
    engine::TextStyle style{globals().fonts.defaultFont, kCountSize, engine::TextAlign::Center};
    style.wrapWidth = kCountBox;
    auto count = std::make_unique<engine::Text>(countText(stock[k]), style);
    count->x = static_cast<float>(slot.x + kCountRight);
    count->y = static_cast<float>(y - kCountUp);
    count->name = std::string(kPillFrames[k]) + ".count";
    PillButton entry;
    entry.kind = kind;
    entry.button = bottomPowerUpGroup->insert(std::move(image));
    entry.count = bottomPowerUpGroup->insert(std::move(count));
    pillButtons.push_back(entry);
  }
}

// --- buttons -----------------------------------------------------------------

bool GuiControl::buttonsOff() const {
  const PlayerControl& robot = playerControl();
  return leftForMap_ || robot.isPlayerDead() || robot.isPlayerSuccess();
}

void GuiControl::onPauseTapped() {
  // Without a pause button or a view there is nothing to bounce and nowhere to put the dialog, so
  // the tap is dropped.
  if (buttonsOff() || !settingsButton || !view_) return;
  // The dialog's way back to the map also switches this HUD's buttons off:
  // nothing of it acts while the gates close.
  auto backToMap = [goToMap = goToMap_] {
    guiControl().leftForMap_ = true;
    if (goToMap) goToMap();
  };
  widget_pause().CreateSettings(*view_, backToMap, setPaused_);
  // The pause takes effect at once, not after the button's bounce.
  if (setPaused_) setPaused_(true);
  auto* button = settingsButton.get();
  const Globals& g = globals();
  button->y = static_cast<float>(g.G_displayBottom - kPauseBounceUp);
  if (engine::Runtime* runtime = engine::runtimeOf(*button)) {
    // Cancels a bounce still running from an earlier tap. Otherwise two tweens would write the
    // button's y at the same time.
    runtime->tweens().cancelAll(settingsButton);
    runtime->tweens().to(settingsButton, {.y = static_cast<float>(g.G_displayBottom - kPauseUp),
                                          .time = kPauseBounceMs});
  }
}

void GuiControl::onPillTapped(Pill kind) {
  if (buttonsOff()) return;
  // Looks the entry up by kind and also wants a live image, so a tap for a button that has gone
  // ends here without spending anything.
  auto it = std::find_if(pillButtons.begin(), pillButtons.end(),
                         [kind](const PillButton& b) { return b.kind == kind && b.button; });
  if (it == pillButtons.end()) return;
  // A stock spent elsewhere meanwhile: nothing to take, the button goes.
  if (stockOf(kind) >= 1) {
    activate(kind);
    spendOne(kind);
  }
  // Read again from the store instead of computed, so it covers both the pill just spent and a
  // stock that was already empty. A stock of 3 becomes "x2"; a stock of 1 leads to removal.
  const int left = stockOf(kind);
  if (left <= 0) {
    if (auto* b = it->button.get()) b->removeSelf();
    if (auto* c = it->count.get()) c->removeSelf();
    // Must come last in this branch, since it ends the use of the iterator. The other buttons keep
    // their places; the row is laid out afresh by the next resetGUI.
    pillButtons.erase(it);
  } else if (auto* c = it->count.get()) {
    c->setText(countText(left));
  }
}

// --- frame -------------------------------------------------------------------

void GuiControl::update(double dy, double dt) {
  // dt is in milliseconds and totalTime in seconds: a 16 ms frame adds 0.016.
  totalTime += dt / 1000.0;
  const DataControl& store = dataControl();
  updateScoreDisplay(dy, dt, store.score);
  if (auto* t = coinText.get()) {
    const std::string nuts = std::to_string(store.totalCoins);
    // Sets the text when the number has changed. This has to happen before updateBadge, which
    // measures the text to place the badge.
    if (t->text() != nuts) t->setText(nuts);
  }
  updateBadge();
  updatePrompts();
}

void GuiControl::updateScoreDisplay(double /*dy*/, double dt, double t) {
  const Configuration& c = configuration();
  // The units strip rolls smoothly with the fraction; the upper three use
  // t + 1 so each rolls in the second before the units strip wraps.
  const double digits[4] = {
      std::floor((t + 1) / 1000),
      std::floor(std::fmod(t + 1, 1000) / 100),
      std::floor(std::fmod(t + 1, 100) / 10),
      std::fmod(t, 10),
  };
  DigitWindow* windows[4] = {&thousandsView, &hundredsView, &tensView, &unitsView};
  // Distance to move in this frame: speed per second times the frame time in seconds. It is 0 for
  // dt = 0, so nothing rolls then.
  const double step = c.scoreNumberSpeed * dt / 1000;
  for (int i = 0; i < 4; ++i) {
    DigitWindow& w = *windows[i];
    if (!w.strip) continue;
    // Higher digits lie further down the strip, so the strip moves up and the target turns more
    // negative. With a pitch of 60, digit 7 gives -(7 * 60) - 10 = -430.
    const double target = -(digits[i] * c.scoreNumberSpacing) - kDigitTopOffset;
    const double pos = w.position();
    const double distance = std::fabs(pos - target);
    // Catches the wrap from 9 to 0. At a pitch of 60 that is -550 to -10, a distance of 540, so
    // the window jumps instead of rolling back through every digit. A step of one digit is 60 and
    // rolls.
    if (distance > kJumpDistance) {
      w.scrollTo(target);
    } else if (distance > kRestDistance) {
      w.scrollTo(pos + (target > pos ? step : -step));
    }
  }
}

void GuiControl::updateBadge() {
  auto* text = coinText.get();
  if (!text) return;
  // Left edge plus width plus gap. A nut text 133 wide gives 115 + 133 + 50 = 298, the same as the
  // starting position.
  const double x = text->x + text->measuredWidth() + kBadgeGap;
  for (const auto& o : {engine::Ref<engine::DisplayObject>(multBack), mult2x, mult3x, mult5x}) {
    if (auto* p = o.get()) p->x = static_cast<float>(x);
  }
  const int m = dataControl().multiplier;
  const bool badge = m == 2 || m == 3 || m == 5;
  if (auto* disc = multBack.get()) {
    // With any other multiplier the disc is hidden and its old colour stays, which does not matter
    // until a badge shows again.
    disc->isVisible = badge;
    if (badge) disc->fill = badgeColour(m);
  }
  setShown(mult2x, m == 2);
  setShown(mult3x, m == 3);
  setShown(mult5x, m == 5);
}

void GuiControl::updatePrompts() {
  // Runs on every update, so a stage sets its prompts again each frame instead of once on change.
  // A stage without a case leaves them as they are.
  switch (dataControl().tutorialStage) {
    case 1: showSwipeTutorial(); break;
    case 31: hideSwipeTutorial(); break;
    case 32:
      // Hiding comes first because both swipe prompts share the dim layer and tutorialText1. In
      // the other order, this call would switch off what showSwipe2Tutorial had just switched on.
      hideSwipeTutorial();
      showSwipe2Tutorial();
      break;
    case 2:
      hideSwipeTutorial();
      hideSwipe2Tutorial();
      break;
    case 3:
      showTapTutorial();
      hideSwipeTutorial();
      break;
    case 4:
      hideTapTutorial();
      hideSwipeTutorial();
      hideTapTutoriala();
      break;
    case 21:
      hideSwipeTutorial();
      hideTapTutorial();
      break;
    case 22: showTapTutoriala(); break;
    case 5: showPPTutorial(); break;
    case 6:
      hideTapTutorial();
      hideSwipeTutorial();
      hidePPTutorial();
      break;
    default: break;  // 0: nothing
  }
  // Swings between 0 and 1 about once every 1.05 seconds (2 pi / 6). A phase step of 20 radians is
  // three full turns plus about 1.15, so neighbours are roughly 66 degrees apart and the pulse
  // seems to travel along the row.
  const auto pulse = [this](double i) {
    return static_cast<float>(0.5 + 0.5 * std::sin(kPulseRate * totalTime + kPulsePhaseStep * i));
  };
  // Indexes count from 0 while the pulse formula counts from 1, hence the i + 1. Hidden pieces are
  // updated too, so a row is already in step when it appears.
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    if (auto* a = arrows[i].get()) a->alpha = pulse(static_cast<double>(i + 1));
  }
  for (std::size_t i = 0; i < arrows2.size(); ++i) {
    if (auto* a = arrows2[i].get()) a->alpha = pulse(static_cast<double>(i + 1));
  }
  for (std::size_t i = 0; i < circles.size(); ++i) {
    if (auto* r = circles[i].get()) r->alpha = pulse(static_cast<double>(i + 1));
  }
}

void GuiControl::toFront() {
  std::vector<engine::DisplayObject*> lifts;
  frontObjects(lifts);
  engine::DisplayObject::toFrontInOrder(lifts);
}

// Skips empty handles, so the list holds no null pointers. They are plain pointers, so use the
// list before any of these pieces is removed.
void GuiControl::frontObjects(std::vector<engine::DisplayObject*>& lifts) const {
  const auto lift = [&lifts](const engine::Ref<engine::DisplayObject>& o) {
    if (auto* p = o.get()) lifts.push_back(p);
  };
  lift(coinText);
  lift(counterBack);
  lift(boltIcon);
  for (const DigitWindow* w : {&unitsView, &tensView, &hundredsView, &thousandsView}) lift(w->view);
  // The disc comes before its three images, as in buildCounters, so that lifting in this order
  // keeps it behind them.
  lift(multBack);
  lift(mult2x);
  lift(mult3x);
  lift(mult5x);
  lift(bottomPowerUpGroup);
  lift(settingsButton);
  // The dialog the pause button opened stays over everything the frame's
  // layering lifts, so nothing under it shows through or takes a tap.
  const engine::Ref<engine::Group>& dialog = widget_pause().frame().group;
  // The parent check leaves out a dialog that sits in some other group, since the list is for
  // children of this HUD's view.
  if (dialog && view_ && dialog->parent() == view_.get()) lifts.push_back(dialog.get());
}

// --- prompt switches ---------------------------------------------------------

namespace {

// One prompt: the dim layer (unless it is left alone), a row of pulsing
// pieces (if any) and a text, all shown or all hidden.
template <class Row>
void switchPrompt(const engine::Ref<engine::Rect>* dim, const Row* row,
                  const engine::Ref<engine::Text>& text, bool shown) {
  // A null dim pointer means "leave the layer alone", which differs from passing false, which
  // clears it.
  if (dim) setDim(*dim, shown);
  if (row) setRowShown(*row, shown);
  setTextShown(text, shown);
}
// A typed null pointer, because the template has to deduce Row from this argument and a bare
// nullptr would give it no type.
const std::vector<engine::Ref<engine::DisplayObject>>* const kNoRow = nullptr;

}  // namespace

void GuiControl::showSwipeTutorial() { switchPrompt(&alpha, &arrows, tutorialText1, true); }
void GuiControl::hideSwipeTutorial() { switchPrompt(&alpha, &arrows, tutorialText1, false); }
// Shares the dim layer and the text with the first swipe prompt and differs in the arrow row
// alone. Hiding either one therefore hides the text of both.
void GuiControl::showSwipe2Tutorial() { switchPrompt(&alpha, &arrows2, tutorialText1, true); }
void GuiControl::hideSwipe2Tutorial() { switchPrompt(&alpha, &arrows2, tutorialText1, false); }
void GuiControl::showTapTutorial() { switchPrompt(&alpha, &circles, tutorialText2, true); }
void GuiControl::hideTapTutorial() { switchPrompt(&alpha, &circles, tutorialText2, false); }
// The second tap text leaves the dim layer as it is.
void GuiControl::showTapTutoriala() { switchPrompt(nullptr, kNoRow, tutorialText2a, true); }
void GuiControl::hideTapTutoriala() { switchPrompt(nullptr, kNoRow, tutorialText2a, false); }
void GuiControl::showPPTutorial() { switchPrompt(&alpha, kNoRow, tutorialText3, true); }
void GuiControl::hidePPTutorial() { switchPrompt(&alpha, kNoRow, tutorialText3, false); }

GuiControl& guiControl() {
  // Created on the first call and kept until the program ends, so totalTime and the handles carry
  // over from one run to the next until resetGUI replaces the pieces.
  static GuiControl gui;
  return gui;
}

}  // namespace game
