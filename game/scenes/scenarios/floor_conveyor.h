// floor_conveyor: the conveyor floor, belt pieces around fixed 100-unit gaps.
// Its belt runs left or right at one speed for the whole floor, drawn once
// when the floor is built; every piece hands that speed to the robot, which
// adds it to its own running speed while it stands on the belt. The cogs at
// the belt ends turn with the belt (speed degrees per second, clockwise for
// a belt running right); the belt images stay still. A floor without a hole
// is one untagged belt that carries nothing. It places every object of its
// row but the door.
//
// The pieces' bodies reach the belt's top 28.5 units above the floor's line;
// the landing strip lies lower, centred on the line (its top 10 above it),
// so a robot that lands on the strip in a gap stands below the belt's top.
//
// Read-outs for a watcher: `speed` (units per second, positive runs right),
// `pieces` with their spans, `newHoles`.
//
// Belt images: atlas "Game", "RGBA8888".
//
// Depends on floor.h, the atlas, the run's world. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/body.h"
#include "engine/scene/display_object.h"
#include "scenes/scenarios/floor.h"

namespace game {

// The belt's images reach from 28.5 above the piece's centre to 14.5 below
// it; a piece's body covers that height.
inline constexpr float kBeltBodyHeight = 43;
inline constexpr float kBeltBodyOffsetY = -7;

// One image of a belt piece, relative to the piece's centre.
struct BeltPart {
  enum Kind { LowerBelt, LowerEnd, LowerEndMirrored, Cog, UpperEnd, UpperEndMirrored, UpperBelt };
  Kind kind;
  double x, y;
  double width, height;
};
// The images of a piece `width` wide whose ends face holes as `endType`
// (kPieceLeftOfHole and so on) says, in insertion order (the upper belt
// last, over everything else). An image whose width would not be positive
// (the narrow piece after a hole in cell 8) is left out.
std::vector<BeltPart> beltLayout(double width, int endType);
// The piece as a new group of images centred on its own origin; `cogs`
// receives the cog images in the order made. `height` has no effect
// (callers pass 20).
std::unique_ptr<engine::Group> makeConveyor(double width, double height, int endType,
                                            std::vector<engine::Ref<engine::DisplayObject>>* cogs =
                                                nullptr);

// The pieces of a conveyor floor with these hole centres (findHoles): one
// whole belt, or pieces either side of each 100-unit gap.
std::vector<PieceSpan> conveyorSpans(const std::vector<double>& holes);
// The belt speed of a row: its direction ("cr" right, "cl" left, the last
// marker winning) or, without a marker, a drawn one.
double conveyorSpeed(const FloorRow& row, const RandomRange& range);

class ConveyorFloor final : public Floor {
 public:
  // The kind's constructor `new`: pieces, landing strip, then the objects.
  static std::unique_ptr<ConveyorFloor> create(const FloorArgs& args);

  void update(double dy, double dt, double levelClock, bool poweredUp) override;
  double getY() const override;

  // What the robot learns from a piece it touches.
  class Belt final : public BeltSurface {
   public:
    explicit Belt(double speed) : speed_(speed) {}
    double speed() const override { return speed_; }

   private:
    double speed_;
  };

  struct Piece {
    engine::Ref<engine::Group> image;
    engine::physics::BodyId body;
    PieceSpan span;
  };
  double speed = 0;  // units per second, positive runs right
  // floorImage1 to floorImage3, left to right.
  std::vector<Piece> pieces;
  std::vector<engine::Ref<engine::DisplayObject>> cogs;

 private:
  ConveyorFloor() = default;
  std::shared_ptr<Belt> belt_;  // owner of every tagged piece's contacts
  double y_ = 0;
};

}  // namespace game
