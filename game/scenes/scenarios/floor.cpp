/*
 * Turns a level's rows of text cells into floors and the objects on them. A row's tokens select
 * the floor kind, which newFloor hands to the matching create function, while the helpers between
 * them derive hole centres, solid spans, travel direction and speed from the same row.
 * Floor::placeObjects fills the list that updateObjects later drives. LandingFloor is an invisible
 * strip that starts as a sensor and turns solid for a limited time after jumpedThrough, so it must
 * be built before it is updated.
 */
#include "scenes/scenarios/floor.h"

#include <algorithm>
#include <cmath>

#include "configuration.h"
#include "global.h"
#include "scenes/game/runWorld.h"
#include "scenes/scenarios/floor_conveyor.h"
#include "scenes/scenarios/floor_moving.h"
#include "scenes/scenarios/floor_static.h"
#include "scenes/scenarios/object_coin.h"
#include "scenes/scenarios/object_enemy.h"
#include "scenes/scenarios/object_key.h"
#include "scenes/scenarios/object_powerup.h"
#include "scenes/scenarios/obstacle_dangerouswall.h"
#include "scenes/scenarios/obstacle_wall.h"
#include "scenes/scenarios/runImage.h"

namespace game {

namespace {
bool rowHolds(const FloorRow& row, std::initializer_list<std::string_view> tokens) {
  return std::any_of(row.begin(), row.end(), [&](const std::string& cell) {
    return std::find(tokens.begin(), tokens.end(), cell) != tokens.end();
  });
}
}  // namespace

// The order of the tests decides a mixed row: one "s" makes it static whatever else it holds, and
// moving tokens win over conveyor ones.
FloorKind floorKindOf(const FloorRow& row) {
  if (rowHolds(row, {"s"})) return FloorKind::Static;
  if (rowHolds(row, {"ml", "mr", "m"})) return FloorKind::Moving;
  if (rowHolds(row, {"cl", "cr", "c"})) return FloorKind::Conveyor;
  return FloorKind::None;
}

const char* floorKindName(FloorKind kind) {
  switch (kind) {
    case FloorKind::Static: return "static";
    case FloorKind::Moving: return "moving";
    case FloorKind::Conveyor: return "conveyor";
    case FloorKind::None: return "none";
  }
  return "none";
}

// Takes a cell counted from 1: cell 4 gives 5/10, the middle of the row.
double holeCentreOfCell(int cell) { return (cell + 1) * kRowWidth / 10; }

double objectXOfCell(int cell) { return cell * kRowWidth / 8; }

// Neighbouring "h" cells form one hole, centred by the last cell of the run: "h" at indexes 2 and
// 3 gives holeCentreOfCell(4). Results run left to right. With three or more runs only the first
// is kept.
std::vector<double> findHoles(const FloorRow& row) {
  std::vector<double> runs;
  for (int i = 0; i < kLevelRowCells; ++i) {
    if (row[i] != "h") continue;
    const bool starts = i == 0 || row[i - 1] != "h";
    if (!starts) continue;
    int last = i;
    while (last + 1 < kLevelRowCells && row[last + 1] == "h") ++last;
    runs.push_back(holeCentreOfCell(last + 1));  // cells count from 1
  }
  if (runs.size() == 2) return runs;
  if (runs.empty()) return {};
  return {runs.front()};
}

// `half` is half a hole's width. The holes must be in ascending order, as findHoles returns them;
// entries after the second are not read.
std::vector<PieceSpan> pieceSpans(const std::vector<double>& holes, double half) {
  if (holes.empty()) return {{0, kRowWidth, kPieceWholeFloor}};
  if (holes.size() == 1) {
    return {{0, holes[0] - half, kPieceLeftOfHole}, {holes[0] + half, kRowWidth, kPieceRightOfHole}};
  }
  return {{0, holes[0] - half, kPieceLeftOfHole},
          {holes[0] + half, holes[1] - half, kPieceBetweenHoles},
          {holes[1] + half, kRowWidth, kPieceRightOfHole}};
}

double wrapRoomX(double x) {
  // Both edges count as inside, so x equal to kRowWidth stays there and does not become 0.
  if (x >= 0 && x <= kRowWidth) return x;
  // One width off for any step the game takes; the remainder also brings a
  // longer shift back onto the screen.
  x = std::fmod(x, kRowWidth);
  // fmod keeps the sign of x, so -10 is still -10 here and becomes kRowWidth - 10.
  return x < 0 ? x + kRowWidth : x;
}

RandomRange gameRange() {
  return [](int m, int n) { return gameRandom().range(m, n); };
}

// The last matching cell wins; 0 means that neither token occurs.
int rowDirection(const FloorRow& row, std::string_view right, std::string_view left) {
  int direction = 0;
  for (const std::string& cell : row) {
    if (cell == right) direction = 1;
    if (cell == left) direction = -1;
  }
  return direction;
}

double drawTravelSpeed(int direction, const RandomRange& range) {
  const Configuration& c = configuration();
  // The magnitude is drawn first and the direction only when the row gives none, so swapping them
  // changes what a given random sequence produces. The casts drop any fraction of the configured
  // limits.
  const double magnitude =
      range(static_cast<int>(c.minSpeed), static_cast<int>(c.maxSpeed));
  if (direction == 0) direction = range(-1, 1) == 1 ? -1 : 1;
  return direction * magnitude;
}

// The window is mirrored by direction. With x 300, margin behind 20 and ahead 50, direction -1
// accepts holes between 280 and 350, direction 1 those between 250 and 320, bounds excluded.
// Direction 0 never matches.
bool holeInJumpWindow(const std::vector<double>& holes, double x, int direction) {
  const Configuration& c = configuration();
  for (double h : holes) {
    if (direction == -1 && x - c.jumpmarginbehind < h && h < x + c.jumpmarginahead) return true;
    if (direction == 1 && x - c.jumpmarginahead < h && h < x + c.jumpmarginbehind) return true;
  }
  return false;
}

// --- LandingFloor ---

void LandingFloor::build(const std::weak_ptr<RunWorld>& world,
                         const engine::Ref<engine::DisplayObject>& strip, float width, float height) {
  world_ = world;
  object = strip;
  counter = 0;
  body = addStaticBox(world_, strip, {.width = width, .height = height, .isSensor = true});
}

void LandingFloor::buildRect(engine::Group& group, const std::weak_ptr<RunWorld>& world, double x,
                             double y, float width, float height) {
  auto strip = std::make_unique<engine::Rect>(width, height);
  strip->x = static_cast<float>(x);
  strip->y = static_cast<float>(y);
  strip->isVisible = false;
  strip->name = "floorInvisible";
  build(world, group.insert(std::move(strip)), width, height);
}

// A second call while the strip is solid restarts the full time; it does not add to it.
void LandingFloor::jumpedThrough() {
  counter = configuration().invisiblePlatformTime;
  setSolid(true);
}

void LandingFloor::update(double dy, double dt) {
  moveRunObject(world_, object, body, 0, dy);
  // The guard lets the strip turn back into a sensor once, on the update where the time runs out:
  // 100 with a dt of 16 ends on the seventh.
  if (counter > 0) {
    counter -= dt;
    if (counter <= 0) setSolid(false);
  }
}

void LandingFloor::setSolid(bool solid) {
  // The strip holds the world weakly, so this does nothing once the world is gone.
  if (auto world = world_.lock()) world->world().setSensor(body, !solid);
}

// --- Floor ---

void Floor::updateObjects(double dy, double dt, bool poweredUp) {
  // Entries past kMaxUpdatedObjects get no update, and so no `dy` from here.
  const std::size_t n = std::min(coins.size(), kMaxUpdatedObjects);
  for (std::size_t i = 0; i < n; ++i) {
    if (coins[i]) coins[i]->update(dy, 0, dt, poweredUp);
  }
}

// Cells count from 1 to suit objectXOfCell, hence the - 1 on the lookup. Every kind of object goes
// into `coins`, not just coins; unknown tokens yield null and are left out.
void Floor::placeObjects(const FloorArgs& args) {
  if (!args.contentsRow) return;
  for (int cell = 1; cell <= kLevelRowCells; ++cell) {
    const std::string& token = (*args.contentsRow)[cell - 1];
    if (token.empty() || token == "d") continue;
    if (auto object = newFloorObject(token, objectXOfCell(cell), args.floorY, args)) {
      coins.push_back(std::move(object));
    }
  }
}

std::shared_ptr<FloorObject> newFloorObject(std::string_view token, double x, double floorY,
                                            const FloorArgs& args) {
  if (!args.group) return nullptr;
  engine::Group& group = *args.group;
  // Objects are placed half a floor height off the floor's centre line: floorY 400 and height 40
  // give 380. Enemies are the exception and receive floorY itself.
  const double standY = floorY - configuration().floorHeight / 2;
  const std::weak_ptr<RunWorld>& world = args.world;
  if (token == "E" || token == "EL" || token == "ER") {
    const int direction = token == "EL" ? -1 : token == "ER" ? 1 : 0;
    return ObjectEnemy::create(x, floorY, group, world, direction);
  }
  if (token == "W") return ObstacleWall::create(x, standY, group, world, true);
  if (token == "WE") return ObstacleDangerousWall::create(x, standY, group, world);
  if (token == "C") return ObjectCoin::create(x, standY, group, world);
  if (token == "PP") return ObjectPowerup::create(x, standY, group, world, args.floorNumber);
  if (token == "k") {
    return ObjectKey::create(x, standY, group, world, args.floorNumber, args.playerControl);
  }
  return nullptr;
}

// FloorKind::None yields null, so the caller must check the result.
std::unique_ptr<Floor> newFloor(FloorKind kind, const FloorArgs& args) {
  switch (kind) {
    case FloorKind::Static: return StaticFloor::create(args);
    case FloorKind::Moving: return MovingFloor::create(args);
    case FloorKind::Conveyor: return ConveyorFloor::create(args);
    case FloorKind::None: return nullptr;
  }
  return nullptr;
}

}  // namespace game
