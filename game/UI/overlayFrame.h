// overlayFrame: the panel frame that the level start and level end overlays
// close over the paused run, and the level's best-times strip in its top
// panel. Both overlays build these the same way; each keeps its own order of
// layers and its own sequences.
//
// The frame: two side wings (a panel and an arm each, drawn at scale 0.8 and
// centred on the canvas midline) that slide in from off-screen and meet at
// the middle, the light line that flashes along their seam, and the top
// panel group, which holds the best-times strip. The wings' x is their
// offset: kWingOutX (left negative) off-screen, 0 closed.
//
// The strip: a horizontal scroll view with one column per name, fastest
// first, and the player's own best as the column "ME" where its time
// belongs. Names come from the backend: only well-formed UTF-8 is shown
// (anything else, or no name, shows the placeholder), control characters
// show as spaces, and a name is cut to its column's box (two lines). Times
// are compared and shown in whole hundredths of a second.
//
// Depends on spriteSheetController ("Main", "RGBA8888"), the engine's scroll
// view, global (display globals, fonts), parse (LeaderboardEntry),
// dataControl (best times). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/client.h"
#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "engine/widget/scroll_view.h"
#include "scripts/parse.h"

namespace engine {
class Runtime;
}

namespace game {

// Geometry (canvas units) and timing (ms).
inline constexpr float kWingScale = 0.8f;
inline constexpr float kWingOutX = 537.6f;  // 0.7 of the screen width
inline constexpr float kTopGroupOutRise = 300;  // above G_displayTop while out
inline constexpr float kTopGroupInDrop = 50;    // below G_displayTop while in
inline constexpr double kFrameSlideMs = 1000;

// The overlays' controls groups (the start overlay's buttons, the end
// overlay's result): scale 0.8 about the screen centre.
inline constexpr float kControlsScale = 0.8f;
inline constexpr float kControlsOriginX = 76.8f;
inline constexpr float kControlsOriginY = 138.2f;
// A point of a controls group on the screen.
constexpr float controlsToScreenX(float x) { return kControlsOriginX + kControlsScale * x; }
constexpr float controlsToScreenY(float y) { return kControlsOriginY + kControlsScale * y; }
// A controls group named `name` on top of `view`, at alpha 0.
engine::Ref<engine::Group> buildControlsGroup(engine::Group& view, const char* name);

// The top panel group's y while out of sight and while in.
float topGroupOutY();
float topGroupInY();

// An image of `family` ("RGBA8888") at (x, y) in `group`, named by its
// frame. A frame the atlas lacks is logged and stands in as a plain grey
// plate of the same size, so a layout never loses a piece.
engine::Ref<engine::DisplayObject> addOverlayImage(engine::Group& group, std::string_view frame,
                                                   float width, float height, float x, float y,
                                                   std::string_view family = "Main");

// The top panel group at (384, topGroupOutY()) on top of `view`: the top
// panel and, above it, the empty best-times strip (returned in `strip`).
engine::Ref<engine::Group> buildTopGroup(engine::Runtime& runtime, engine::Group& view,
                                         engine::Ref<engine::ScrollView>& strip);
// The two wings, right then left, off-screen, on top of `view`.
struct Wings {
  engine::Ref<engine::Group> left;
  engine::Ref<engine::Group> right;
};
Wings buildWings(engine::Group& view);
// The light line at the screen centre, at alpha 0, on top of `view`.
engine::Ref<engine::DisplayObject> buildMiddleLine(engine::Group& view);

// --- the best-times strip ----------------------------------------------------

inline constexpr float kBestTimesWidth = 568;
inline constexpr float kBestTimesHeight = 220;
inline constexpr float kBestTimesLeft = 100;  // screen x of its left edge
inline constexpr float kBestTimesTopRise = 110;  // its top edge above the group's centre
inline constexpr float kBestTimesContentWidth = 1536;
inline constexpr float kColumnWidth = 100;
inline constexpr float kColumnFirstX = 100;  // content x of column 0's centre
inline constexpr float kColumnFigureY = 110;
inline constexpr float kColumnNameY = 170;
inline constexpr float kColumnTimeY = 205;
inline constexpr float kColumnFontSize = 20;
// Where the "ME" column is brought to: this many columns from the left.
inline constexpr int kMeColumnPlace = 3;
inline constexpr const char* kMeName = "ME";
// The name shown for an entry without a usable one.
inline constexpr const char* kUnnamedBestTime = "Robot";

struct BestTimeColumn {
  int slot = 0;
  std::string name;
  double time = 0;  // seconds, whole hundredths
  bool isMe = false;
};
struct BestTimeColumns {
  std::vector<BestTimeColumn> columns;
  std::optional<int> meSlot;  // the slot of "ME", when drawn
};

// The columns for a list (fastest first) and the player's own best: "ME"
// goes before the first entry that is strictly slower, else after the last;
// without an own best there is no "ME". Pure.
BestTimeColumns bestTimeColumns(const std::vector<LeaderboardEntry>& list,
                                std::optional<double> myBest);
// A name from the backend as the strip shows it (see the top). Pure.
std::string bestTimeName(const std::optional<std::string>& username);
// The strip's content offset that brings "ME" at `meSlot` to its place.
float meColumnOffset(int meSlot);

// Fills the strip with the columns (anything there before is removed) and
// brings "ME" to its place.
void fillBestTimesStrip(engine::ScrollView& strip, const BestTimeColumns& columns);
// Asks the progress store for level `levelId`'s online best times; a good
// answer fills the strip, with the player's own best as it is stored when
// the answer comes. An answer after `owner` or the strip has gone is
// dropped; any failure leaves the strip empty.
void requestBestTimes(int levelId, const engine::Ref<engine::ScrollView>& strip,
                      const engine::Lifetime& owner);

}  // namespace game
