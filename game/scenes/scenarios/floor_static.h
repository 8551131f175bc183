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

// How a pipe piece ends, as its place against the holes has it (an end
// that faces a hole is capped, the others run on): left end runs on and
// right end closed (a piece left of a hole); left closed and right runs
// on; both closed; both run on.
inline constexpr int kPipeRunsOnLeft = kPieceLeftOfHole;
inline constexpr int kPipeRunsOnRight = kPieceRightOfHole;
inline constexpr int kPipeClosed = kPieceBetweenHoles;
inline constexpr int kPipeRunsOn = kPieceWholeFloor;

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

// The pieces of a static floor with these hole centres (as findHoles gives
// them): one full piece, or pieces either side of each 140-unit gap.
std::vector<PieceSpan> staticFloorSpans(const std::vector<double>& holes);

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
    PieceSpan span;
  };
  // floorImage1 (always), floorImage2 and floorImage3 (when the layout has
  // them), left to right.
  std::vector<Piece> pieces;

 private:
  StaticFloor() = default;
  double y_ = 0;  // used when the first piece is gone (it never is in a run)
};

}  // namespace game
