// widget_forge: the robot forge, opened over the level start overlay by its
// Forge button while the game scene waits paused underneath. The five robots
// of the catalogue stand on a conveyor belt in a factory hall; two buttons
// on a pole step the belt one robot left or right, and a monitor shows the
// name of the robot at the centre. A robot the player does not own yet
// stands in a box labelled with the level that unlocks it (the door of the
// first level file that grants it on entering): tapping that box (or the
// token slot beside the belt) gives the robot at once, with the
// robot-granted animation (a token drops into the slot, an arm comes down
// and lifts the box away under light rays and a fanfare). Tapping the robot
// at the centre makes it the selected robot and enters the level again
// through the restart hop, so that the run is rebuilt with it. The sign at
// the top leaves the forge and hands back to the start overlay (`onExit`).
//
// Places are canvas units from the forge group's origin, (G_screenWidth / 2,
// G_displayTop + G_screenHeight / 2): the 1382-unit hall starts at the top
// edge of the visible band.
//
// The belt is a ring of five places 500 units apart: robot i stands at
// 500 (i - c) folded into -1000..1000 (c the centre robot), its box 100 to
// its right. Each frame a figure or box slides toward its place at 500
// units a second, never further than the distance left, jumps when it is
// more than 500 away and snaps when it is within 10. Places of 0 or more
// are raised to the front as they are computed, so the centre and right
// hand robots lie over the left hand ones and a box over its figure.
//
// Sound decisions (beyond the plain rules): the hall takes every touch and
// tap that reaches it, so nothing of the overlay beneath reacts while the
// forge is open; only a robot the player owns can be chosen (a locked one
// is granted through its box first); the conveyor sound is held and
// stopped only while it is still the one on its channel, and it stops with
// the forge. Everything the forge starts (frame step, tweens, timers) is
// keyed to its group or the objects in it, so nothing of it runs after
// DestroyForge or after the parent that holds it has gone.
//
// Ownership: robot 1 always; robot N (2-5) while the store holds true under
// "robotOwned_<N>", read each time (the game scene writes the same key).
//
// A singleton: the module holds the open forge; each opening builds every
// display object anew. Depends on dataControl (selected robot, level id),
// waterControl, localStorage, the level files, robotsdata and the shared
// text table, spriteSheetController ("Forge", "Main", "Game",
// "SlotMachine"), audioController, the global helpers, the configuration
// table and the scene manager (the restart hop). Main thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/audio/audio_service.h"
#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace game {

class WidgetForge {
 public:
  static constexpr int kRobotCount = 5;
  // The belt (units).
  static constexpr float kPlaceSpacing = 500;
  static constexpr float kRingFold = 1000;  // a place above folds by -2500, below -1000 by +2500
  static constexpr float kBoxShift = 100;
  static constexpr float kRobotY = -137;
  static constexpr float kFigureWidth = 337, kFigureHeight = 532;
  static constexpr float kBoxWidth = 642, kBoxHeight = 500;
  static constexpr float kJumpDistance = 500;  // further than this: jump there
  static constexpr float kSnapDistance = 10;   // closer than this: snap there
  static constexpr float kBeltLoopStart = -604, kBeltSegmentSpacing = 198;
  static constexpr int kBeltSegments = 8;
  static constexpr float kBeltLoopLength = kBeltSegments * kBeltSegmentSpacing;  // 1584
  // The grant (ms from the tap) and the selection.
  static constexpr double kGrantUnblockMs = 3000;
  static constexpr double kSelectMs = 300;
  static constexpr float kArmHiddenY = -2000, kArmDownY = -610, kArmGripY = -590;
  static constexpr float kRaysTurnTo = 1000;  // degrees

  // A lock label fades out over the last this many units before its text
  // would reach the screen's side edge, so none shows cut there.
  static constexpr float kLockFadeWidth = 60;

  // Where robot i's figure and box belong with robot c at the centre.
  static float figureOffset(int robot, int centre);
  static float boxOffset(int robot, int centre);
  // Robot 1 always; 2-5 while "robotOwned_<N>" holds true.
  static bool isOwned(int robot);
  // The door number (level id + 1) of the first level in the levels folder
  // that grants robot N on entering it; 1 for robot 1, whom the player has
  // from the start; nothing when no level grants it (or it is no robot).
  // Reads the level files each time.
  static std::optional<int> unlockDoor(int robot);
  // " unlocked at level: " followed by unlockDoor(robot); empty when there
  // is no such door.
  static std::string lockText(int robot);

  // Builds the forge inside `parent` and starts its frame step; `onExit`
  // runs, without arguments, after the forge has closed through its exit
  // sign. While a forge is open a second call does nothing (logged); a
  // parent on no runtime's stage opens nothing.
  void CreateForge(engine::Group& parent, std::function<void()> onExit);
  // Starts decoding the pages the forge draws from ("Forge", and the light
  // rays of "SlotMachine") off the frame, and has `runtime`'s renderer
  // upload them as they come; true once they are all there and uploaded,
  // so that the forge's first frame waits for no decoder and uploads no
  // page. Call it each frame until then.
  static bool preparePages(engine::Runtime& runtime);
  // Once per opening: stops the frame step and the conveyor sound, removes
  // the forge's group and unloads the "Forge" family. Later calls do nothing.
  void DestroyForge();
  // Puts the forge's group into `target` (no screen calls it).
  void GetForge(engine::Group& target);
  bool isOpen() const { return !closed && static_cast<bool>(group); }
  // The input blocker is up (a grant or a selection under way).
  bool blocking() const;
  // The belt direction noted by the last frame step: +1 right, -1 left, 0 at rest.
  int beltDirection() const { return direction_; }

  // A robot's pieces in this opening (1-based through robot()).
  struct Robot {
    engine::Ref<engine::DisplayObject> image;  // the figure
    engine::Ref<engine::Group> boximage;       // the box picture and the lock label
    engine::Ref<engine::DisplayObject> boxPicture;
    engine::Ref<engine::Text> lockLabel;
  };
  const Robot& robot(int number) const { return robots_[static_cast<std::size_t>(number - 1)]; }

  // Module state.
  int SelectedRotot = 1;  // the robot at the centre
  engine::Ref<engine::Group> group;
  double lastTime = 0;   // frame clock of the previous frame step (ms); 0 before the first
  double totalTime = 0;  // seconds of frame steps; drives the furnace fire
  engine::audio::Playback conveyorAudioHandle;
  bool closed = true;

  // The hall's moving and tappable parts.
  std::array<engine::Ref<engine::DisplayObject>, 3> fire;
  std::array<engine::Ref<engine::DisplayObject>, 4> wheels;
  std::array<engine::Ref<engine::DisplayObject>, kBeltSegments> upperRun, lowerRun;
  std::array<engine::Ref<engine::DisplayObject>, 8> risingBoxes, horizontalBoxes;
  std::array<engine::Ref<engine::DisplayObject>, 4> leftBoxes, rightBoxes;
  engine::Ref<engine::DisplayObject> lightRays, arm, tokenSlot, monitor, buttonPole;
  std::array<engine::Ref<engine::DisplayObject>, 3> tokens;  // frames 1, 2, 3
  engine::Ref<engine::Text> monitorText;
  engine::Ref<engine::DisplayObject> leftButton, rightButton, exitSign;
  engine::Ref<engine::Rect> inputBlocker;

 private:
  void build(engine::Group& forge);
  void buildBackRoom(engine::Group& forge);
  void frameStep(double frameClockMs);
  void moveBackRoom(double dt);
  // Places robot i's figure and box against their offsets; notes the
  // direction of a sliding figure.
  void slideRobot(int i, double dt);
  // Each lock label by where its box stands: whole on the screen shown,
  // fading out as its text nears a side edge.
  void fadeLockLabels();
  void step(int by);
  void selectCentre();
  void grantCentre();
  void leave();
  void setBlocking(bool on);
  // `fn` wrapped to run only while this opening is open.
  std::function<void()> whileOpen(std::function<void(WidgetForge&)> fn);

  std::array<Robot, kRobotCount> robots_;
  std::array<std::string, kRobotCount> names_;  // from the catalogue, at the opening
  std::function<void()> onExit_;
  int direction_ = 0;
  // One per opening, dropped by DestroyForge.
  engine::Lifetime opening_;
};

WidgetForge& widget_forge();

}  // namespace game
