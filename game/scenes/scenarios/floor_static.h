// floor_static: the static floor, a row of pipe pieces with up to two
// 140-unit gaps, and the pipe builder that the pipe wall shares. It is the
// only floor kind that places the exit door.
//
// A floor with a hole tags every piece "staticfloor", so the robot's head
// rule applies to it; the single piece of a floor without a hole is
// untagged, and such a floor places no objects at all.
//
// Pipe images: atlas "Game", "RGBA8888", all 51 units high.
//
// Depends on floor.h, the atlas, the run's world. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "scenes/scenarios/floor.h"

namespace game {

// How a pipe piece ends: -1 left end runs on, right end closed (a piece left
// of a hole); 1 left closed, right runs on; 0 both closed; 2 both run on.
inline constexpr int kPipeRunsOnLeft = -1;
inline constexpr int kPipeRunsOnRight = 1;
inline constexpr int kPipeClosed = 0;
inline constexpr int kPipeRunsOn = 2;

inline constexpr float kPipeImageHeight = 51;
inline constexpr float kPipeSegmentEndWidth = 40;  // the run-on segment at an open end
inline constexpr float kPipeJointWidth = 18;
inline constexpr float kPipeEndWidth = 32;
inline constexpr float kPipeJointSpacing = 130;  // one joint per this much inner length
// An open end's segment reaches this far past the piece (into the hole, off
// the screen, or - for a pipe wall - into the floor).
inline constexpr float kPipeRunsOnPast = kPipeSegmentEndWidth - kPipeEndWidth;
// A piece's body is this high, centred on the floor line: a robot resting
// on any piece has its centre 96 units above the line.
inline constexpr float kPipeBodyHeight = 52;

// One image of a pipe, centred at x in the pipe's group.
struct PipePart {
  enum Kind { Segment, Joint, End, EndMirrored } kind;
  double x;
  double width;
};
// The images of a pipe piece `width` wide, in insertion order: left end,
// right end, middle from left to right. A piece narrower than its two end
// images (64) gets its ends only.
std::vector<PipePart> pipeLayout(double width, int endType);
// The pipe as a new group of images centred on its own origin. `height`
// has no effect (callers pass 20).
std::unique_ptr<engine::Group> makePipes(double width, double height, int endType);

// A piece's span on the row, left to right, and how its pipe ends.
struct PipeSpan {
  double left = 0;
  double right = 0;
  int endType = kPipeRunsOn;
  double width() const { return right - left; }
  double centre() const { return (left + right) / 2; }
};
// The pieces of a static floor with these hole centres (as findHoles gives
// them): one full piece, or pieces either side of each 140-unit gap.
std::vector<PipeSpan> staticFloorSpans(const std::vector<double>& holes);

class StaticFloor final : public Floor {
 public:
  // The kind's constructor `new`: landing floor, pieces, then the door(s)
  // and the other objects, in that draw order.
  static std::unique_ptr<StaticFloor> create(const FloorArgs& args);

  void update(double dy, double dt, double levelClock, bool poweredUp) override;
  double getY() const override;

  struct Piece {
    engine::Ref<engine::Group> image;
    engine::physics::BodyId body;
    PipeSpan span;
  };
  // floorImage1 (always), floorImage2 and floorImage3 (when the layout has
  // them), left to right.
  std::vector<Piece> pieces;

 private:
  StaticFloor() = default;
  double y_ = 0;  // used when the first piece is gone (it never is in a run)
};

}  // namespace game
