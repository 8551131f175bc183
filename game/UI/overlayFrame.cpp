/*
 * Supplies the panel frame that overlays share and fills its strip of best times. The builders add
 * their parts parked off screen or transparent and start no tweens; the caller slides and fades
 * them in. For the strip, requestBestTimes asks the progress store for a level's list,
 * bestTimeColumns merges the player's own time into it, and fillBestTimesStrip lays the columns
 * out and scrolls to the player's. The strip has to exist first, so buildTopGroup comes before the
 * request.
 */
#include "UI/overlayFrame.h"

#include <cmath>
#include <memory>

#include "engine/base/strings.h"
#include "engine/render/text.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kFormat = "RGBA8888";
constexpr float kPanelWidth = 330;  // "Panel_1_Right"
constexpr float kPanelHeight = 846;
constexpr float kLeftPanelWidth = 314;  // "Panel_1_Left"
constexpr float kArmWidth = 480;
constexpr float kArmHeight = 262;
// Places inside the wings, before their scale (the wings' own units).
constexpr float kLeftPanelX = 387.8f;
constexpr float kLeftArmX = 76.8f;
constexpr float kRightPanelX = 560.8f;
constexpr float kRightArmX = 890.8f;
constexpr float kLightWidth = 100;
constexpr float kLightHeight = 862;
// The strip glides with a friction of 0.999 a frame at 30 frames a second.
constexpr double kStripFrictionPerFrame = 0.999;
constexpr double kFramesPerSecond = 30;
// The figure over every column: "FULL_robot1" at a sixth of its size.
constexpr float kFigureWidth = 56;
constexpr float kFigureHeight = 88.67f;
// A name is cut to this many characters before it is laid out: the box
// holds far fewer, and a name from the backend may be of any length.
constexpr std::size_t kNameMaxChars = 24;
constexpr int kNameMaxLines = 2;

// Scaling works from the group's origin and would pull the frame upwards. This offset keeps the
// canvas middle in place: mid * (1 - s) + mid * s = mid.
float wingOriginY() { return static_cast<float>(kCanvasMidY * (1 - kWingScale)); }

engine::Ref<engine::Group> newWing(engine::Group& view, const char* name, float x) {
  engine::Ref<engine::Group> wing = view.emplace<engine::Group>();
  wing->name = name;
  wing->x = x;
  wing->y = wingOriginY();
  wing->xScale = kWingScale;
  wing->yScale = kWingScale;
  return wing;
}

// Whole hundredths of a time that is already cut to hundredths: exact.
long long hundredths(double seconds) { return std::llround(seconds * 100); }

engine::TextStyle columnStyle() {
  return engine::TextStyle{globals().fonts.defaultFont, kColumnFontSize, engine::TextAlign::Center,
                           kColumnWidth};
}

void addColumnText(engine::Group& content, const std::string& text, const std::string& name,
                   float x, float y) {
  auto label = content.emplace<engine::Text>(text, columnStyle());
  label->x = x;
  label->y = y;
  label->name = name;
}

// The name in its box: wrapped in the column's width, at most two lines
// from the top, nothing outside the box drawn.
void addColumnName(engine::Group& content, const std::string& text, int slot, float x) {
  const engine::TextStyle style = columnStyle();
  const engine::TextLayout layout = engine::layoutText(style, text);
  // A layout without a line height would give an empty clip box, so the font size stands in for
  // it.
  const float lineHeight = layout.lineHeight > 0 ? layout.lineHeight : kColumnFontSize;
  engine::Ref<engine::Group> box = content.emplace<engine::Group>();
  box->name = "bestTimeNameBox" + std::to_string(slot);
  box->x = x;
  box->y = kColumnNameY;
  // The box reaches one line above and one line below its origin, which is room for two centred
  // lines.
  box->clip = engine::RectF{-kColumnWidth / 2, -lineHeight, kColumnWidth, kNameMaxLines * lineHeight};
  auto label = box->emplace<engine::Text>(text, style);
  label->name = "bestTimeName" + std::to_string(slot);
  // One or two lines stay centred. Three lines of height 20 would span -30 to 30 and lose half of
  // the first and of the last to the clip at -20 to 20, so longer names hang from the top edge and
  // show their first two lines whole.
  if (static_cast<int>(layout.lines.size()) > kNameMaxLines) {
    label->anchorY = 0;
    label->y = -lineHeight;
  }
}

}  // namespace

float topGroupOutY() { return static_cast<float>(globals().G_displayTop) - kTopGroupOutRise; }
float topGroupInY() { return static_cast<float>(globals().G_displayTop) + kTopGroupInDrop; }

engine::Ref<engine::DisplayObject> addOverlayImage(engine::Group& group, std::string_view frame,
                                                   float width, float height, float x, float y,
                                                   std::string_view family) {
  return placeImageOrPlate(group, family, kFormat, frame, width, height, x, y);
}

engine::Ref<engine::Group> buildTopGroup(engine::Runtime& runtime, engine::Group& view,
                                         engine::Ref<engine::ScrollView>& strip) {
  engine::Ref<engine::Group> top = view.emplace<engine::Group>();
  top->name = "topGroup";
  top->x = static_cast<float>(globals().G_screenWidth / 2);
  top->y = topGroupOutY();
  // Reuses the right wing's picture on its side: turned by 90 degrees, 330 x 846 covers 846 across
  // and 330 down.
  addOverlayImage(*top, "Panel_1_Right", kPanelWidth, kPanelHeight, 0, 0)->rotation = 90;

  engine::ScrollViewOptions options;
  // The strip is a child of the top group, so the group's x is taken off to turn a screen position
  // into a local one.
  options.left = kBestTimesLeft - top->x;
  options.top = -kBestTimesTopRise;
  options.width = kBestTimesWidth;
  options.height = kBestTimesHeight;
  options.verticalScrollDisabled = true;
  options.scrollWidth = kBestTimesContentWidth;
  // Turns the friction of one frame into that of a second: 0.999 to the power of 30 is about
  // 0.970.
  options.frictionPerSecond = std::pow(kStripFrictionPerFrame, kFramesPerSecond);
  strip = engine::newScrollView(runtime, *top, options);
  strip->name = "bestTimesStrip";
  return top;
}

Wings buildWings(engine::Group& view) {
  Wings wings;
  // The right wing is added first, so the left one is drawn over it where they meet. Both start
  // kWingOutX away from their closed place at x = 0.
  wings.right = newWing(view, "rightGroup", kWingOutX);
  addOverlayImage(*wings.right, "Panel_1_Right", kPanelWidth, kPanelHeight, kRightPanelX,
                  static_cast<float>(kCanvasMidY));
  // Both wings use the same arm picture; the negative horizontal scale below mirrors it for this
  // side.
  addOverlayImage(*wings.right, "Panel_1_Arm", kArmWidth, kArmHeight, kRightArmX,
                  static_cast<float>(kCanvasMidY))
      ->xScale = -1;
  wings.left = newWing(view, "leftGroup", -kWingOutX);
  addOverlayImage(*wings.left, "Panel_1_Left", kLeftPanelWidth, kPanelHeight, kLeftPanelX,
                  static_cast<float>(kCanvasMidY));
  addOverlayImage(*wings.left, "Panel_1_Arm", kArmWidth, kArmHeight, kLeftArmX,
                  static_cast<float>(kCanvasMidY));
  return wings;
}

engine::Ref<engine::Group> buildControlsGroup(engine::Group& view, const char* name) {
  engine::Ref<engine::Group> controls = view.emplace<engine::Group>();
  controls->name = name;
  controls->x = kControlsOriginX;
  controls->y = kControlsOriginY;
  controls->xScale = controls->yScale = kControlsScale;
  // Starts transparent; the caller fades it in once the frame has closed.
  controls->alpha = 0;
  return controls;
}

engine::Ref<engine::DisplayObject> buildMiddleLine(engine::Group& view) {
  engine::Ref<engine::DisplayObject> line =
      addOverlayImage(view, "Panel_1_LeftRight_CollisionLight", kLightWidth, kLightHeight,
                      static_cast<float>(globals().G_screenWidth / 2),
                      static_cast<float>(kCanvasMidY));
  line->xScale = kWingScale;
  line->yScale = kWingScale;
  line->alpha = 0;
  line->name = "middleLine";
  return line;
}

// --- the best-times strip ------------------------------------------------------

BestTimeColumns bestTimeColumns(const std::vector<LeaderboardEntry>& list,
                                std::optional<double> myBest) {
  BestTimeColumns out;
  int slot = 0;
  // Dereferences myBest, so both calls below test it first. meSlot doubles as the mark that the
  // player's column is already placed.
  auto placeMe = [&] {
    out.columns.push_back({slot, kMeName, truncateToHundredths(*myBest), true});
    out.meSlot = slot++;
  };
  for (const LeaderboardEntry& entry : list) {
    const double t = truncateToHundredths(entry.levelTime);
    // Expects the list fastest first, as nothing is sorted here. Comparing whole hundredths avoids
    // floating-point noise, and an equal time stays ahead of the player's: 12.34 against 11.00,
    // 12.34 and 13.50 takes slot 2 and moves 13.50 to slot 3.
    if (myBest && !out.meSlot && hundredths(truncateToHundredths(*myBest)) < hundredths(t)) placeMe();
    out.columns.push_back({slot++, bestTimeName(entry.username), t, false});
  }
  // Reached with an empty list, or when no entry is slower than the player: the column goes last.
  if (myBest && !out.meSlot) placeMe();
  return out;
}

std::string bestTimeName(const std::optional<std::string>& username) {
  // The validity check is also what lets the loop below trust the lead bytes and read a following
  // byte without testing the length.
  if (!username || !engine::isValidUtf8(*username)) return kUnnamedBestTime;
  std::string name;
  std::size_t chars = 0;
  const std::string& in = *username;
  // Counts characters, not bytes, so the cut cannot split a multi-byte character.
  for (std::size_t i = 0; i < in.size() && chars < kNameMaxChars; ++chars) {
    const auto b = static_cast<unsigned char>(in[i]);
    // The lead byte gives the length: 0x41 is 1 byte, 0xC3 is 2, 0xE2 is 3 and 0xF0 is 4.
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const bool c0 = b < 0x20 || b == 0x7F;
    // U+0080 to U+009F are control characters too, encoded as 0xC2 and a byte below 0xA0. Each
    // control character becomes one space, so a line break cannot add lines to the box.
    const bool c1 = b == 0xC2 && static_cast<unsigned char>(in[i + 1]) < 0xA0;
    if (c0 || c1) {
      name += ' ';
    } else {
      name.append(in, i, len);
    }
    i += len;
  }
  // Trimmed after the cut, so leading spaces use up part of the 24 characters. A name of nothing
  // but spaces or control characters gets the placeholder.
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return kUnnamedBestTime;
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// A column three slots past kMeColumnPlace needs the content moved three column widths to the
// left, hence the negative result.
float meColumnOffset(int meSlot) { return static_cast<float>(kMeColumnPlace - meSlot) * kColumnWidth; }

void fillBestTimesStrip(engine::ScrollView& strip, const BestTimeColumns& columns) {
  engine::Group& content = strip.content();
  // Clears the old columns, so filling the strip again replaces them instead of stacking a second
  // set.
  content.removeAllChildren();
  for (const BestTimeColumn& column : columns.columns) {
    const float x = kColumnFirstX + kColumnWidth * static_cast<float>(column.slot);
    const std::string slot = std::to_string(column.slot);
    addOverlayImage(content, "FULL_robot1", kFigureWidth, kFigureHeight, x, kColumnFigureY)->name =
        "bestTimeFigure" + slot;
    addColumnName(content, column.name, column.slot, x);
    addColumnText(content, numberText(column.time), "bestTime" + slot, x, kColumnTimeY);
  }
  // Without a time of the player's own, the scroll position is left alone.
  if (columns.meSlot) strip.placeContent({meColumnOffset(*columns.meSlot), 0});
}

void requestBestTimes(int levelId, const engine::Ref<engine::ScrollView>& strip,
                      const engine::Lifetime& owner) {
  // The player's best is read when the reply arrives, not when the request is made. The strip may
  // be gone by then, so its handle is tested before use.
  dataControl().getHighScores(
      levelId,
      [levelId, strip](const std::vector<LeaderboardEntry>& list) {
        if (engine::ScrollView* s = strip.get()) {
          fillBestTimesStrip(*s, bestTimeColumns(list, dataControl().getLevelHighscore(levelId)));
        }
      },
      owner.token());
}

}  // namespace game
