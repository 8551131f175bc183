/*
 * Builds a floor of pipes that stay where they are between fixed holes. One layout routine works
 * out the images for any width and is used both for the visible pieces and for the hidden
 * full-width landing strip. Creation goes from holes to spans, then to images and bodies, and last
 * to the objects, with doors ahead of the rest. After that an update only shifts everything by the
 * camera's dy and runs the strip's countdown.
 */
#include "scenes/scenarios/floor_static.h"

#include <cmath>

#include "configuration.h"
#include "scenes/scenarios/object_door.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {
constexpr const char* kFamily = "Game";
constexpr const char* kFormat = "RGBA8888";
constexpr double kEndImagesWidth = 2 * kPipeEndWidth;  // both end images of a piece
// A span narrower than this gets no body (none occurs in the levels; the
// narrowest piece is 6.8 units).
constexpr double kMinBodyWidth = 0.5;

const char* frameOf(PipePart::Kind kind) {
  switch (kind) {
    case PipePart::Segment: return "02_pipe_segment";
    case PipePart::Joint: return "02_pipe_joint";
    case PipePart::End:
    case PipePart::EndMirrored: return "02_pipe_end";
  }
  return "02_pipe_segment";
}
}  // namespace

std::vector<PipePart> pipeLayout(double width, int endType) {
  std::vector<PipePart> parts;
  // The width left between the two end images. Measured from half of it, the outer edge of an end
  // image falls exactly on the piece's edge at any width, so on a piece narrower than both ends
  // together the two images overlap instead of sticking out.
  const double inner = width - kEndImagesWidth;
  const double half = inner / 2;

  if (endType == kPipeRunsOnLeft || endType == kPipeRunsOn) {
    // Runs 8 units past the piece's left edge, into the hole or off screen.
    parts.push_back({PipePart::Segment, -half - kPipeSegmentEndWidth / 2, kPipeSegmentEndWidth});
    // Shares its inner edge with the segment just added and comes after it, so it lies over that
    // end of the segment.
    parts.push_back({PipePart::Joint, -half - kPipeJointWidth / 2, kPipeJointWidth});
  } else {
    parts.push_back({PipePart::End, -half - kPipeEndWidth / 2, kPipeEndWidth});
  }
  if (endType == kPipeRunsOnRight || endType == kPipeRunsOn) {
    parts.push_back({PipePart::Segment, half + kPipeSegmentEndWidth / 2, kPipeSegmentEndWidth});
    parts.push_back({PipePart::Joint, half + kPipeJointWidth / 2, kPipeJointWidth});
  } else {
    parts.push_back({PipePart::EndMirrored, half + kPipeEndWidth / 2, kPipeEndWidth});
  }

  if (inner <= 0) return parts;  // the ends alone (narrow pieces by a hole)
  // Rounded down, so a gap shorter than one spacing gets no joint and is filled by a single
  // segment.
  const int joints = static_cast<int>(std::floor(inner / kPipeJointSpacing));
  if (joints == 0) {
    parts.push_back({PipePart::Segment, 0, inner});
    return parts;
  }
  // n joints separate n + 1 equal segments, which share what the joints leave: two joints in an
  // inner width W give three segments of (W - 2 joint widths) / 3. The segments stretch or shrink,
  // so the row fills the inner width exactly.
  const double s = (inner - kPipeJointWidth * joints) / (joints + 1);
  for (int k = 1; k <= joints; ++k) {
    // Left edge of the k-th segment and joint pair: -half for the first, then one segment and one
    // joint further each time. The loop ends on a joint, and the segment after it closes the row
    // at +half.
    const double start = -half + (s + kPipeJointWidth) * (k - 1);
    parts.push_back({PipePart::Segment, start + s / 2, s});
    parts.push_back({PipePart::Joint, start + s + kPipeJointWidth / 2, kPipeJointWidth});
  }
  parts.push_back({PipePart::Segment, half - s / 2, s});
  return parts;
}

// The height parameter is ignored: each image gets the fixed pipe height, and the layout sets only
// x and width.
std::unique_ptr<engine::Group> makePipes(double width, double /*height*/, int endType) {
  auto group = std::make_unique<engine::Group>();
  for (const PipePart& part : pipeLayout(width, endType)) {
    auto image = runImage(kFamily, kFormat, frameOf(part.kind), static_cast<float>(part.width),
                          kPipeImageHeight);
    image->x = static_cast<float>(part.x);
    if (part.kind == PipePart::EndMirrored) image->xScale = -1;
    group->insert(std::move(image));
  }
  return group;
}

std::vector<PieceSpan> staticFloorSpans(const std::vector<double>& holes) {
  return pieceSpans(holes, configuration().holeWidthHalf);
}

std::unique_ptr<StaticFloor> StaticFloor::create(const FloorArgs& args) {
  std::unique_ptr<StaticFloor> floor(new StaticFloor());
  floor->floorNumber = args.floorNumber;
  floor->world_ = args.world;
  floor->y_ = args.floorY;
  if (args.floorRow) floor->newHoles = findHoles(*args.floorRow);
  // Without a view the floor knows its holes and y but has no pieces, landing strip or objects.
  if (!args.group) return floor;
  engine::Group& group = *args.group;

  // The landing floor: a full-width pipe with both ends running on, never
  // drawn.
  {
    // Hidden as a whole group, so its images never show while its body can still turn solid when
    // the robot has jumped through.
    auto strip = makePipes(kRowWidth, 20, kPipeRunsOn);
    strip->x = static_cast<float>(kRowWidth / 2);
    strip->y = static_cast<float>(args.floorY);
    strip->isVisible = false;
    engine::Ref<engine::Group> ref = group.insert(std::move(strip));
    floor->floorInvisible.build(args.world, ref, static_cast<float>(kRowWidth), kPipeBodyHeight);
  }

  // Decides two things: pieces carry the "staticfloor" tag only on a floor with a hole, and only
  // such a floor receives objects.
  const bool hasHole = !floor->newHoles.empty();
  for (const PieceSpan& span : staticFloorSpans(floor->newHoles)) {
    auto pipe = makePipes(span.width(), 20, span.endType);
    pipe->x = static_cast<float>(span.centre());
    pipe->y = static_cast<float>(args.floorY);
    Piece piece;
    piece.span = span;
    piece.image = group.insert(std::move(pipe));
    if (span.width() >= kMinBodyWidth) {
      piece.body = addStaticBox(args.world, piece.image,
                                {.width = static_cast<float>(span.width()),
                                 .height = kPipeBodyHeight,
                                 .collType = hasHole ? "staticfloor" : ""});
    }
    floor->pieces.push_back(piece);
  }

  // A floor without a hole (the bottom and the top of every level) holds
  // nothing, whatever its contents row names.
  if (!hasHole || !args.contentsRow) return floor;
  const double standY = args.floorY - configuration().floorHeight / 2;
  // Doors go into coins before placeObjects adds the rest, because updateObjects moves only the
  // first six entries: a door added later could fall beyond that limit and stay behind when the
  // camera shifts. Cells count from 1 and the row from 0, so a "d" at index 3 is cell 4 and stands
  // at x 384.
  for (int cell = 1; cell <= kLevelRowCells; ++cell) {
    if ((*args.contentsRow)[cell - 1] != "d") continue;
    floor->coins.push_back(ObjectDoor::create(objectXOfCell(cell), standY, group, args.world,
                                              args.floorNumber, args.playerControl));
  }
  floor->placeObjects(args);
  return floor;
}

// Pieces, objects and strip must all get the same dy, or they would drift apart on the screen. The
// holes need no step here, as they are stored as x positions that the camera shift leaves alone.
void StaticFloor::update(double dy, double dt, double /*levelClock*/, bool poweredUp) {
  y_ += dy;
  for (const Piece& piece : pieces) moveRunObject(world_, piece.image, piece.body, 0, dy);
  updateObjects(dy, dt, poweredUp);
  floorInvisible.update(dy, dt);
}

// Reads the first piece's image while it exists and otherwise falls back on y_, which update
// shifts even when there is no view.
double StaticFloor::getY() const {
  if (!pieces.empty()) {
    if (auto* first = pieces.front().image.get()) return first->y;
  }
  return y_;
}

}  // namespace game
