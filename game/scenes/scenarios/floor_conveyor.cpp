/*
 * Builds and drives a floor whose solid pieces act as conveyor belts. Creation reads the holes and
 * one speed from the row, turns the holes into spans, and gives each span a group of images laid
 * out by plain geometry and, as a rule, one static body. The tagged bodies share a single owner
 * object from which the robot reads the speed, so nothing here pushes the robot along. Each update
 * shifts objects, pieces and landing strip by the camera's dy and turns the cogs.
 */
#include "scenes/scenarios/floor_conveyor.h"

#include "configuration.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {
constexpr double kEndImagesWidth = 64;  // both ends of a piece
constexpr double kLowerBeltHeight = 29, kUpperBeltHeight = 21;
constexpr double kUpperBeltY = -18;
constexpr double kLowerEndWidth = 12, kUpperEndWidth = 9;
constexpr double kCogSize = 15, kCogY = -7;
// A span narrower than this gets no body (the narrowest piece is 26.8).
constexpr double kMinBodyWidth = 0.5;

const char* frameOf(BeltPart::Kind kind) {
  switch (kind) {
    case BeltPart::LowerBelt: return "03_conveyor_belt_below_middle";
    case BeltPart::LowerEnd:
    case BeltPart::LowerEndMirrored: return "03_conveyor_belt_below_end";
    case BeltPart::Cog: return "03_conveyor_belt_cog";
    case BeltPart::UpperEnd:
    case BeltPart::UpperEndMirrored: return "03_conveyor_belt_top_end";
    case BeltPart::UpperBelt: return "03_conveyor_belt_top";
  }
  return "03_conveyor_belt_top";
}

// The two end frames are flipped on opposite sides: the lower one on a piece's right end, the
// upper one on its left.
bool mirrored(BeltPart::Kind kind) {
  return kind == BeltPart::LowerEndMirrored || kind == BeltPart::UpperEndMirrored;
}
}  // namespace

std::vector<BeltPart> beltLayout(double w, int endType) {
  // End images and cogs are placed outward from this distance. A piece 300 wide gives 118, so its
  // left lower end is centred at -124 and spans -130 to -118, where the lower belt begins. At 26.8
  // wide it is -18.6, which puts the left end at 12.6, right of the centre.
  const double half = (w - kEndImagesWidth) / 2;  // L / 2
  const bool both = endType == kPieceBetweenHoles;
  const bool leftEnd = endType == kPieceRightOfHole || both;
  const bool rightEnd = endType == kPieceLeftOfHole || both;
  // With one end at a hole the belt gives up 32 units on that side alone, so its centre moves 16
  // the other way: 300 wide with the hole on the left gives 268 units centred at 16, from -118 to
  // the piece's right edge at 150.
  const double beltX = endType == kPieceRightOfHole  ? 16
                       : endType == kPieceLeftOfHole ? -16
                                                     : 0;
  std::vector<BeltPart> parts;
  const auto add = [&parts](BeltPart part) {
    // A piece 26.8 wide loses its lower belt here (26.8 - 32 is below 0) but keeps an upper belt
    // of 2.8.
    if (part.width > 0) parts.push_back(part);
  };
  add({BeltPart::LowerBelt, beltX, 0, both ? w - 64 : w - 32, kLowerBeltHeight});
  if (leftEnd) {
    add({BeltPart::LowerEnd, -half - 6, 0, kLowerEndWidth, kLowerBeltHeight});
    add({BeltPart::Cog, -half - 2, kCogY, kCogSize, kCogSize});
  }
  if (rightEnd) {
    add({BeltPart::LowerEndMirrored, half + 6, 0, kLowerEndWidth, kLowerBeltHeight});
    add({BeltPart::Cog, half + 2, kCogY, kCogSize, kCogSize});
  }
  if (leftEnd) {
    add({BeltPart::UpperEndMirrored, -half - 8, kUpperBeltY, kUpperEndWidth, kUpperBeltHeight});
  }
  if (rightEnd) {
    add({BeltPart::UpperEnd, half + 8, kUpperBeltY, kUpperEndWidth, kUpperBeltHeight});
  }
  // 8 units wider than the lower belt, or 10 between two holes, so that it overlaps the upper end
  // images by 0.5 or 1.5 units and leaves no seam.
  add({BeltPart::UpperBelt, beltX, kUpperBeltY, both ? w - 54 : w - 24, kUpperBeltHeight});
  return parts;
}

std::unique_ptr<engine::Group> makeConveyor(double width, double /*height*/, int endType,
                                            std::vector<engine::Ref<engine::DisplayObject>>* cogs) {
  auto group = std::make_unique<engine::Group>();
  for (const BeltPart& part : beltLayout(width, endType)) {
    auto image = runImage("Game", "RGBA8888", frameOf(part.kind), static_cast<float>(part.width),
                          static_cast<float>(part.height));
    image->x = static_cast<float>(part.x);
    image->y = static_cast<float>(part.y);
    if (mirrored(part.kind)) image->xScale = -1;
    auto ref = group->insert(std::move(image));
    // The group takes over the image, so the caller keeps a reference to turn the cog later.
    if (part.kind == BeltPart::Cog && cogs) cogs->push_back(ref);
  }
  return group;
}

std::vector<PieceSpan> conveyorSpans(const std::vector<double>& holes) {
  return pieceSpans(holes, configuration().holeWidthHalfConveyor);
}

double conveyorSpeed(const FloorRow& row, const RandomRange& range) {
  return drawTravelSpeed(rowDirection(row, "cr", "cl"), range);
}

std::unique_ptr<ConveyorFloor> ConveyorFloor::create(const FloorArgs& args) {
  std::unique_ptr<ConveyorFloor> floor(new ConveyorFloor());
  floor->floorNumber = args.floorNumber;
  floor->world_ = args.world;
  floor->y_ = args.floorY;
  if (args.floorRow) {
    floor->newHoles = findHoles(*args.floorRow);
    floor->speed = conveyorSpeed(*args.floorRow, gameRange());
  }
  // Belt copies the speed, so this must follow the draw above. Bodies hold their owner weakly, so
  // the floor has to keep this pointer or the robot would find no owner on contact.
  floor->belt_ = std::make_shared<Belt>(floor->speed);
  // Without a view the floor still has its holes, speed and y, but no images, bodies or objects.
  if (!args.group) return floor;
  engine::Group& group = *args.group;

  const bool hasHole = !floor->newHoles.empty();
  for (const PieceSpan& span : conveyorSpans(floor->newHoles)) {
    // Cogs of all pieces gather in one list for update; a whole-width belt has no end at a hole
    // and adds none.
    auto belt = makeConveyor(span.width(), 20, span.endType, &floor->cogs);
    belt->x = static_cast<float>(span.centre());
    belt->y = static_cast<float>(args.floorY);
    Piece piece;
    piece.span = span;
    piece.image = group.insert(std::move(belt));
    if (span.width() >= kMinBodyWidth) {
      // A belt without a hole is a plain floor: it carries nothing.
      piece.body = addStaticBox(args.world, piece.image,
                                {.width = static_cast<float>(span.width()),
                                 .height = kBeltBodyHeight,
                                 .offset = {0, kBeltBodyOffsetY},
                                 .collType = hasHole ? "conveyor" : "",
                                 .owner = hasHole ? floor->belt_ : nullptr});
    }
    floor->pieces.push_back(piece);
  }

  floor->floorInvisible.buildRect(group, args.world, kRowWidth / 2, args.floorY,
                                  static_cast<float>(kRowWidth), 20);
  // Called with or without a hole in the row, unlike on the static floor.
  floor->placeObjects(args);
  return floor;
}

void ConveyorFloor::update(double dy, double dt, double /*levelClock*/, bool poweredUp) {
  y_ += dy;
  updateObjects(dy, dt, poweredUp);
  for (const Piece& piece : pieces) moveRunObject(world_, piece.image, piece.body, 0, dy);
  floorInvisible.update(dy, dt);
  // dt is in ms: at 100 units per second a 16 ms frame turns the cogs by 1.6 degrees, and a
  // negative speed turns them the other way.
  const float turn = static_cast<float>(speed * dt / 1000);
  for (const auto& cog : cogs) {
    if (auto* c = cog.get()) c->rotation += turn;
  }
}

// Prefers the y of the first piece's image; y_ adds up the same shifts and answers when there is
// no view or the image has gone.
double ConveyorFloor::getY() const {
  if (!pieces.empty()) {
    if (auto* first = pieces.front().image.get()) return first->y;
  }
  return y_;
}

}  // namespace game
