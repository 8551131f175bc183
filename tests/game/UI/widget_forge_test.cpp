// The robot forge's rules: the ring of places and its draw order, steps at
// both ends of the ring and taps while the belt moves, the belt at any frame
// time, the grant of a locked robot, the choice of the centre robot with
// its restart, and the exit - driven through taps on the forge itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/widget_forge.h"
#include "UI/overlay0_start.h"
#include "engine/base/json.h"
#include "engine/base/paths.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/game/playerControl.h"
#include "scenes/game/waterControl.h"
#include "scenes/levels/levelSettings.h"
#include "scenes/scene3_restart.h"
#include "scripts/localStorage.h"
#include "support/level_files.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

namespace {

using engine::Json;
using game::WidgetForge;

// Stands in for the restart hop: notes the params it was entered with.
struct RestartRecord {
  int entries = 0;
  // Stays -1 if the restart was entered without params of the expected type.
  int levelId = -1;
};

// The runtime creates and owns the scene, so what it saw goes into a record shared with the
// fixture, which can be read whether or not the scene still lives.
class RecordingRestart final : public engine::Scene {
 public:
  explicit RecordingRestart(std::shared_ptr<RestartRecord> record) : record_(std::move(record)) {}
  void create(const engine::SceneParams& params) override {
    // Counted before the params are looked at, so an entry with the wrong params still shows.
    ++record_->entries;
    if (const auto* p = params.as<game::RestartSceneParams>()) record_->levelId = p->levelId;
  }

 private:
  std::shared_ptr<RestartRecord> record_;
};

// Opens the shared forge over a screen that counts the taps reaching it, with a recording scene in
// place of the restart. `exits_` counts the onExit calls, which a restart must leave alone.
class Forge : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    loadSounds();
    // The grant's sound checks would mean little if the fanfare had not been loaded.
    ASSERT_TRUE(audio_->sounds.a28_Fanfare);
    // A local copy lets the factory below hold the record itself instead of the fixture's `this`.
    auto record = restart_;
    rt().scenes().registerScene(game::kScene3RestartName,
                                [record] { return std::make_unique<RecordingRestart>(record); });
    screen_ = screenBeneath();
  }
  // The forge goes first, while the runtime its tweens, timers and sounds belong to is still up.
  void TearDown() override {
    forge().DestroyForge();
    UiFixture::TearDown();
  }
  static WidgetForge& forge() { return game::widget_forge(); }
  // The selection is set before CreateForge, which puts that robot at the centre.
  void open(int selected = 1) {
    game::dataControl().setSelectedRobot(selected);
    forge().CreateForge(*screen_, [this] { ++exits_; });
    ASSERT_TRUE(forge().isOpen());
    step();
  }
  // Writes the same key a grant writes. The tests call it before the opening that is to see the
  // robot as owned; robot 1 needs no key.
  static void own(int robot) { game::localStorage().write("robotOwned_" + std::to_string(robot), true); }
  // Taps the middle of the object's bounds as they are now, so it follows robots that the belt has
  // moved.
  void tapOn(const engine::Ref<engine::DisplayObject>& o, float dy = 0) {
    ASSERT_TRUE(o);
    const engine::RectF b = o->contentBounds();
    tap(b.x + b.w / 2, b.y + b.h / 2 + dy);
  }
  // Steps until the belt has been at rest for a frame (at most 3 s).
  void waitForRest() {
    // The first step is taken whatever the direction says, so a belt that has not yet started is
    // not mistaken for one at rest. 90 frames at 30 a second make the 3 s.
    for (int i = 0; i < 90 && (i == 0 || forge().beltDirection() != 0); ++i) step();
    step();
    ASSERT_EQ(forge().beltDirection(), 0);
  }
  // The place among the forge's children: a higher index is drawn later and so lies on top.
  int indexOf(const engine::Ref<engine::DisplayObject>& o) const { return forge().group->indexOf(*o); }

  std::shared_ptr<RestartRecord> restart_ = std::make_shared<RestartRecord>();
  engine::Ref<engine::Group> screen_;
  int exits_ = 0;
};

TEST(ForgeRing, PlacesFoldIntoARingAroundTheCentre) {
  struct Case {
    int centre;
    std::array<float, 5> figures;  // robots 1 to 5
  };
  const Case cases[] = {
      {1, {0, 500, 1000, -1000, -500}}, {2, {-500, 0, 500, 1000, -1000}},
      {3, {-1000, -500, 0, 500, 1000}}, {4, {1000, -1000, -500, 0, 500}},
      {5, {500, 1000, -1000, -500, 0}},
  };
  for (const Case& c : cases) {
    for (int i = 1; i <= 5; ++i) {
      EXPECT_FLOAT_EQ(WidgetForge::figureOffset(i, c.centre), c.figures[static_cast<std::size_t>(i - 1)])
          << "robot " << i << " around " << c.centre;
      EXPECT_FLOAT_EQ(WidgetForge::boxOffset(i, c.centre), c.figures[static_cast<std::size_t>(i - 1)] + 100)
          << "box " << i << " around " << c.centre;
    }
  }
}

// The first level id in the shipped level files whose "unlockRobot" is
// `robot`, read from the files themselves.
std::optional<int> firstGrantingLevel(int robot) {
  const std::filesystem::path dir = std::filesystem::path(engine::paths::resourceDir()) / "scenes" / "levels";
  for (int id = 0; id < game::kLevelCount; ++id) {
    std::ifstream in(dir / ("level" + std::to_string(id) + ".json"));
    EXPECT_TRUE(in) << "level " << id;
    const engine::Json level = engine::Json::parse(in, nullptr, false);
    const auto grant = level.find("unlockRobot");
    if (grant != level.end() && grant->is_number_integer() && grant->get<int>() == robot) return id;
  }
  return std::nullopt;
}

// Each locked robot's box names the door of the level that grants it: the
// level files say so, and robots 4 and 5 come on entering level ids 40 and
// 66 (doors 41 and 67).
TEST(ForgeLocks, EachLabelNamesTheDoorOfTheLevelThatGrantsTheRobot) {
  const int expectedDoors[] = {0, 1, 12, 23, 41, 67};  // by robot number; robot 1 from the start
  for (int robot = 2; robot <= 5; ++robot) {
    SCOPED_TRACE(robot);
    const std::optional<int> level = firstGrantingLevel(robot);
    ASSERT_TRUE(level) << "no level grants it";
    EXPECT_EQ(*level + 1, expectedDoors[robot]);
    EXPECT_EQ(WidgetForge::unlockDoor(robot), *level + 1);
    EXPECT_EQ(WidgetForge::lockText(robot), " unlocked at level: " + std::to_string(*level + 1));
  }
  EXPECT_EQ(WidgetForge::lockText(1), " unlocked at level: 1");
  EXPECT_EQ(WidgetForge::unlockDoor(0), std::nullopt);
  EXPECT_EQ(WidgetForge::unlockDoor(6), std::nullopt);
}

// Levels of a folder of the test's own: the label follows what they grant,
// and a robot no level grants gets no label.
TEST(ForgeLocks, TheLabelFollowsTheLevelsFolder) {
  const shelltest::TempDir dir;
  game::LevelSettings granting = runtest::makeLevel({runtest::solidRow()});
  granting.unlockRobot = 4;
  game::LevelSettings plain = runtest::makeLevel({runtest::solidRow()});
  for (int id = 0; id < game::kLevelCount; ++id) {
    runtest::writeLevelFile(dir.path(), id, id == 7 || id == 30 ? granting : plain);
  }
  game::setLevelsDir(dir.path());
  EXPECT_EQ(WidgetForge::lockText(4), " unlocked at level: 8");
  EXPECT_EQ(WidgetForge::lockText(5), "");
  game::setLevelsDir("");
}

// A 19.5:9 phone shows 282 units below the 1382-unit hall: the hall's
// floor runs on to the screen's bottom edge and takes the taps there, so
// nothing of the start overlay beneath (its pill icons) reacts.
TEST_F(Forge, OnATallScreenTheFloorRunsOnBelowTheHallAndTakesItsTaps) {
  game::setGlobals(game::computeDisplayGlobals(1080, 2340));
  const game::Globals& g = game::globals();
  int tapsBelow = 0;
  auto below = screen_->emplace<engine::Rect>(768, 400);
  below->x = 384;
  below->y = static_cast<float>(g.G_displayBottom) - 200;
  below->onTap = [&tapsBelow](const engine::TapEvent&) {
    ++tapsBelow;
    return true;
  };
  open();
  auto floor = engine::findByName(*forge().group, "forgeFloor");
  ASSERT_TRUE(floor);
  const engine::RectF b = floor->contentBounds();
  EXPECT_NEAR(b.y, g.G_displayTop + 1382, 0.01);
  EXPECT_NEAR(b.y + b.h, g.G_displayBottom, 0.01);
  EXPECT_FLOAT_EQ(b.w, 768);
  tap(184, static_cast<float>(g.G_displayBottom) - 50);  // where the start overlay's first pill stands
  tap(600, static_cast<float>(g.G_displayBottom) - 5);
  EXPECT_EQ(tapsBelow, 0);
  forge().DestroyForge();
  below->removeSelf();
}

// Where the hall reaches the screen's bottom edge no floor is added.
TEST_F(Forge, WhereTheHallReachesTheBottomEdgeNoFloorIsAdded) {
  game::setGlobals(game::computeDisplayGlobals(1080, 1920));
  open();
  EXPECT_FALSE(engine::findByName(*forge().group, "forgeFloor"));
}

TEST_F(Forge, OpensOverItsParentWithTheSelectedRobotAtTheCentre) {
  game::waterControl().resetWater(screen_);
  // A ref turns false when its object is removed, which is how the check after the opening sees
  // the water go.
  const auto water = game::waterControl().waterblock;
  own(3);
  open(3);
  EXPECT_FALSE(water) << "the paused run's water goes";
  EXPECT_EQ(forge().SelectedRotot, 3);
  EXPECT_FLOAT_EQ(forge().group->x, 384);
  EXPECT_FLOAT_EQ(forge().group->y, 691);
  EXPECT_TRUE(game::spriteSheetController().isLoaded("Forge", "RGB888"));
  EXPECT_TRUE(game::spriteSheetController().isLoaded("Forge", "RGBA8888"));
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FLOAT_EQ(forge().robot(i).image->x, WidgetForge::figureOffset(i, 3));
    EXPECT_FLOAT_EQ(forge().robot(i).image->y, -137);
    // Robot 1 is owned from the start and robot 3 through the key written above; the other three
    // show box and label.
    const bool owned = i == 1 || i == 3;
    EXPECT_FLOAT_EQ(forge().robot(i).boximage->alpha, owned ? 0 : 1) << i;
    EXPECT_EQ(forge().robot(i).lockLabel->isVisible, !owned) << i;
  }
  EXPECT_EQ(forge().monitorText->text(), "FTL-J1LL");
  EXPECT_TRUE(forge().monitorText->isVisible);
  EXPECT_FALSE(forge().blocking());

  // Taps on the hall reach nothing beneath.
  tap(384, 1300);
  tap(700, 60);
  EXPECT_EQ(tapsBeneath_, 0);
}

// The neighbours' boxes stand half off the screen: their lock labels fade
// out before their text reaches a side edge, so none shows cut there, at
// rest or while the belt slides.
TEST_F(Forge, NoLockLabelShowsCutAtTheScreensSides) {
  open(3);  // robots 2 to 5 locked; 2 and 4 beside the centre
  const auto check = [this](const char* when) {
    SCOPED_TRACE(when);
    for (int i = 2; i <= 5; ++i) {
      const WidgetForge::Robot& r = forge().robot(i);
      const float halfText = r.lockLabel->measuredWidth() / 2;
      const float reach = std::fabs(r.boximage->x + r.lockLabel->x) + halfText;
      if (reach > 384) {
        EXPECT_FLOAT_EQ(r.lockLabel->alpha, 0) << "robot " << i << " reaches " << reach;
      }
    }
  };
  check("at rest");
  EXPECT_FLOAT_EQ(forge().robot(3).lockLabel->alpha, 1) << "the centre box's label shows whole";
  EXPECT_FLOAT_EQ(forge().robot(2).lockLabel->alpha, 0);
  EXPECT_FLOAT_EQ(forge().robot(4).lockLabel->alpha, 0);
  tapOn(forge().rightButton);
  for (int frame = 0; frame < 40; ++frame) {
    step();
    check("sliding");
  }
  EXPECT_EQ(forge().SelectedRotot, 4);
  EXPECT_FLOAT_EQ(forge().robot(4).lockLabel->alpha, 1) << "the new centre's label shows whole";
}

TEST_F(Forge, PlacesOfZeroOrMoreAreDrawnOverTheOthersInIndexOrder) {
  open(1);
  step();
  // Around robot 1: robots 1, 2, 3 stand at 0, 500, 1000; 4 and 5 left.
  std::vector<int> raised;
  // Figure and box are noted in turn, so a sorted list proves both orders at once: robot before
  // robot, and figure beneath its own box.
  for (int i : {1, 2, 3}) {
    raised.push_back(indexOf(forge().robot(i).image));
    raised.push_back(indexOf(forge().robot(i).boximage));
  }
  EXPECT_TRUE(std::is_sorted(raised.begin(), raised.end())) << "figure then box, robots in order";
  for (int i : {4, 5}) {
    // `raised.front()` is robot 1's figure, the lowest of the raised ones, so lying beneath it
    // means lying beneath them all.
    EXPECT_LT(indexOf(forge().robot(i).image), raised.front()) << i;
    EXPECT_LT(indexOf(forge().robot(i).boximage), raised.front()) << i;
    EXPECT_LT(indexOf(forge().robot(i).image), indexOf(forge().robot(i).boximage)) << "a box over its figure";
  }
  // Over all robots: the arm, the monitor, the slot, the pole and buttons,
  // and the input blocker on top.
  const int top = forge().group->numChildren() - 1;
  EXPECT_EQ(indexOf(forge().inputBlocker), top);
  EXPECT_GT(indexOf(forge().arm), raised.back());
  EXPECT_GT(indexOf(forge().rightButton), indexOf(forge().buttonPole));
  EXPECT_GT(indexOf(forge().buttonPole), indexOf(forge().tokenSlot));
  EXPECT_LT(indexOf(forge().lightRays), indexOf(forge().robot(4).image)) << "the rays behind the robots";
}

TEST_F(Forge, StepsGoRoundTheRingAtBothEnds) {
  for (int r = 2; r <= 5; ++r) own(r);
  struct Case {
    int from;
    bool right;
    int to;
  };
  // Two steps across the ends of the ring, 5 to 1 and 1 to 5, and two within it.
  for (const Case& c : {Case{5, true, 1}, Case{1, false, 5}, Case{2, true, 3}, Case{3, false, 2}}) {
    open(c.from);
    tapOn(c.right ? forge().rightButton : forge().leftButton);
    EXPECT_EQ(forge().SelectedRotot, c.to) << c.from;
    waitForRest();
    // All five are checked, since a step over the end also sends a robot from one side of the ring
    // to the other.
    for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(forge().robot(i).image->x, WidgetForge::figureOffset(i, c.to));
    forge().DestroyForge();
  }
  // The last round opened with robot 3 selected and stepped to 2, so 3 shows that the step stored
  // nothing.
  EXPECT_EQ(game::dataControl().getSelectedRobot(), 3) << "stepping chooses nothing";
}

TEST_F(Forge, OneStepTakesASecondAndTapsMeanwhileChangeNothing) {
  for (int r = 2; r <= 5; ++r) own(r);
  open(1);
  // From here `played()` lists just what the tap starts.
  backend().clearCalls();
  tapOn(forge().rightButton);
  ASSERT_EQ(forge().SelectedRotot, 2);
  EXPECT_EQ(played(), (std::vector<std::string>{"25_Forge_MainConveyorBelt_Loop_2.mp3"}));
  // A copy is needed because the forge drops its own handle at rest, while the channel is still to
  // be asked about below.
  const engine::audio::Playback conveyor = forge().conveyorAudioHandle;
  ASSERT_TRUE(conveyor);
  step();
  EXPECT_EQ(forge().beltDirection(), -1) << "the figures move left";
  EXPECT_FALSE(forge().monitorText->isVisible);
  const float wheel = forge().wheels[0]->rotation;
  // The wheels turn with the belt: a negative rotation goes with figures moving left, and a wheel
  // further along turns by the same amount.
  EXPECT_LT(wheel, 0);
  EXPECT_FLOAT_EQ(forge().wheels[3]->rotation, wheel);

  // Taps on either button while the belt moves change nothing.
  tapOn(forge().rightButton);
  tapOn(forge().leftButton);
  EXPECT_EQ(forge().SelectedRotot, 2);

  int frames = 4;  // the tap's frame, one more and the two refused taps
  while (forge().beltDirection() != 0 && frames < 60) {
    step();
    ++frames;
  }
  // 500 units at 500 a second are 1 s, or 30 frames of 33.3 ms; one frame either way is allowed
  // for the start and the snap.
  EXPECT_NEAR(frames, 31, 1) << "500 units at 500 a second, the last few snapped";
  EXPECT_TRUE(forge().monitorText->isVisible);
  EXPECT_EQ(forge().monitorText->text(), "TUF-J4CK");
  EXPECT_FALSE(forge().conveyorAudioHandle);
  EXPECT_FALSE(services_->audioService().isPlaying(conveyor.channel)) << "the conveyor sound stops at rest";

  tapOn(forge().rightButton);
  EXPECT_EQ(forge().SelectedRotot, 3) << "at rest again: the next step goes";
}

TEST_F(Forge, TheBeltNeverOvershootsWhateverTheFrameTime) {
  for (int r = 2; r <= 5; ++r) own(r);
  // The long frames are the test: at 500 units a second 700 ms are worth 350 units, so two would
  // reach 700, and a single frame of 2500 ms 1250, both far beyond the target of 500.
  for (double frameMs : {1000.0 / 30, 100.0, 700.0, 2500.0}) {
    open(1);
    tapOn(forge().leftButton);  // robot 5 to the centre: figures move right
    const float target = WidgetForge::figureOffset(1, 5);  // 500
    // Read after the tap, so the comparison starts from wherever the tap's own frame has brought
    // the figure.
    float last = forge().robot(1).image->x;
    // At the shortest frame time 40 frames are about 1.3 s, enough for the one second a step
    // takes.
    for (int i = 0; i < 40; ++i) {
      rt().step(frameMs);
      const float x = forge().robot(1).image->x;
      EXPECT_GE(x, last) << frameMs << " ms: never back";
      EXPECT_LE(x, target) << frameMs << " ms: never beyond";
      last = x;
    }
    EXPECT_FLOAT_EQ(last, target) << frameMs;
    EXPECT_EQ(forge().beltDirection(), 0) << frameMs;
    forge().DestroyForge();
  }
}

TEST_F(Forge, TheBeltRunsLoopRoundAndTheBackRoomMoves) {
  open(1);
  // The back room's boxes and both runs are noted before the tap, as their later places are judged
  // against these.
  const float risingY = forge().risingBoxes[0]->y;
  const float horizX = forge().horizontalBoxes[7]->x;
  std::vector<float> upper, lower;
  for (const auto& s : forge().upperRun) upper.push_back(s->x);
  for (const auto& s : forge().lowerRun) lower.push_back(s->x);
  tapOn(forge().rightButton);  // figures move left
  stepFor(1000);
  for (int k = 0; k < 8; ++k) {
    const float up = forge().upperRun[k]->x, low = forge().lowerRun[k]->x;
    EXPECT_GE(up, -604) << k;
    EXPECT_LE(up, 980) << k;
    EXPECT_GE(low, -604) << k;
    EXPECT_LE(low, 980) << k;
    // The upper run went 500 left and the lower 500 right, round the loop.
    EXPECT_NEAR(std::fmod(upper[k] - up + 1584 * 2, 1584), 500, 17) << k;
    // Travel is measured modulo the loop's length, 980 + 604 = 1584, with two lengths added to
    // keep fmod's argument positive. A segment going from 700 past 980 to -384 gives -1084 + 3168
    // = 2084, which leaves 500. The 17 allow for about one frame of travel.
    EXPECT_NEAR(std::fmod(low - lower[k] + 1584 * 2, 1584), 500, 17) << k;
  }
  EXPECT_LT(forge().risingBoxes[0]->y, risingY) << "the rising belt climbs";
  EXPECT_GT(forge().horizontalBoxes[7]->x, horizX) << "the horizontal belt runs right";
  for (const auto& box : forge().leftBoxes) {
    EXPECT_LE(box->xScale, 1);
    EXPECT_LE(box->alpha, 1);
  }
}

TEST_F(Forge, GrantingALockedRobotStoresItAndLiftsItsBox) {
  open(1);
  tapOn(forge().rightButton);
  // The box can be tapped for a grant once its robot stands at the centre.
  waitForRest();
  ASSERT_EQ(forge().SelectedRotot, 2);
  backend().clearCalls();
  tapOn(forge().robot(2).boxPicture);
  EXPECT_TRUE(forge().blocking());
  // Robot and selection are stored in the tap itself, before any animation has run, so leaving
  // halfway through loses nothing.
  EXPECT_EQ(game::localStorage().read("robotOwned_2"), Json(true));
  EXPECT_EQ(game::dataControl().getSelectedRobot(), 2);
  EXPECT_EQ(game::localStorage().read("selectedRobot"), Json(2));
  EXPECT_EQ(played(), (std::vector<std::string>{"22_Forge_TokenIntoTheSlot.mp3"}));

  // While blocked the forge takes no tap: the exit sign and the steps wait.
  stepFor(1000);
  tapOn(forge().exitSign);
  tapOn(forge().leftButton);
  EXPECT_TRUE(forge().isOpen());
  EXPECT_EQ(forge().SelectedRotot, 2);
  // The two refused taps took a frame each, so this is about 1.6 s after the grant, and the arm
  // has reached its lowest point.
  stepFor(500);
  EXPECT_EQ(played().back(), "28_Fanfare.mp3") << "the arm is down";
  EXPECT_FLOAT_EQ(forge().arm->y, -610);
  // About 2.8 s in: the rays are at full strength and the box is on its way up, but the forge
  // still takes no taps.
  stepFor(1200);
  EXPECT_FLOAT_EQ(forge().lightRays->alpha, 1);
  EXPECT_LT(forge().robot(2).boximage->y, -137) << "the box rises with the arm";
  EXPECT_TRUE(forge().blocking());
  // Past the 3000 ms mark, when the blocking ends and the box has reached its last place at -2000.
  stepFor(350);
  EXPECT_FALSE(forge().blocking()) << "3000 ms after the grant";
  EXPECT_FLOAT_EQ(forge().robot(2).boximage->y, -2000);
  // The rays fade on after the blocking has ended, so the forge can be used while they do.
  stepFor(1400);
  EXPECT_FLOAT_EQ(forge().lightRays->alpha, 0);
  EXPECT_FLOAT_EQ(forge().lightRays->rotation, 1000);
  EXPECT_EQ(restart_->entries, 0) << "a grant does not restart the level";

  // The next opening shows robot 2 at the centre without its box.
  tapOn(forge().exitSign);
  EXPECT_EQ(exits_, 1);
  // No selection is set here, so robot 2 at the centre comes from what the grant stored.
  forge().CreateForge(*screen_, {});
  step();
  EXPECT_EQ(forge().SelectedRotot, 2);
  EXPECT_FLOAT_EQ(forge().robot(2).boximage->alpha, 0);
  EXPECT_FLOAT_EQ(forge().robot(2).image->x, 0);
}

// Each locked robot reached from robot 1 by the shorter way round the ring
// (steps: + right, - left) and granted through its box.
struct GrantCase {
  int robot;
  int steps;
};

// Adds the parameter to the Forge fixture, so each robot's grant runs as a test of its own with
// fresh storage and a fresh forge.
class ForgeGrant : public Forge, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(ForgeGrant, TheGrantedRobotIsOwnedSelectedAndAtTheCentreWithoutItsBoxNextTime) {
  const GrantCase c = GetParam();
  open(1);
  // One step at a time, each waited out, because a tap on a moving belt is refused. Robot 4 takes
  // two to the left: 1, 5, 4.
  for (int i = 0; i < std::abs(c.steps); ++i) {
    tapOn(c.steps > 0 ? forge().rightButton : forge().leftButton);
    waitForRest();
  }
  ASSERT_EQ(forge().SelectedRotot, c.robot);
  tapOn(forge().robot(c.robot).boxPicture);
  stepFor(4300);  // the whole grant
  EXPECT_FALSE(forge().blocking());
  // Starts at 2, since robot 1 is owned without a key. An absent value does not equal true, so the
  // others count as not owned.
  for (int n = 2; n <= 5; ++n) {
    const auto owned = game::localStorage().read("robotOwned_" + std::to_string(n));
    EXPECT_EQ(owned == Json(true), n == c.robot) << "robot " << n;
  }
  EXPECT_EQ(game::localStorage().read("selectedRobot"), Json(c.robot));
  EXPECT_EQ(restart_->entries, 0);

  tapOn(forge().exitSign);
  forge().CreateForge(*screen_, {});
  step();
  EXPECT_EQ(forge().SelectedRotot, c.robot);
  EXPECT_FLOAT_EQ(forge().robot(c.robot).image->x, 0);
  for (int n = 2; n <= 5; ++n) {
    EXPECT_EQ(forge().robot(n).boximage->alpha == 0, n == c.robot) << "only the granted robot's box is gone";
  }
}

INSTANTIATE_TEST_SUITE_P(Robots, ForgeGrant,
                         ::testing::Values(GrantCase{2, 1}, GrantCase{3, 2}, GrantCase{4, -2}, GrantCase{5, -1}),
                         [](const ::testing::TestParamInfo<GrantCase>& info) {
                           // Test names may hold just letters and digits here and must differ,
                           // which the robot's number ensures.
                           return "Robot" + std::to_string(info.param.robot);
                         });

TEST_F(Forge, TheTokenSlotGrantsOnlyALockedCentreRobot) {
  open(1);
  tapOn(forge().tokenSlot);
  EXPECT_FALSE(forge().blocking()) << "robot 1 is owned: nothing";
  tapOn(forge().leftButton);
  waitForRest();
  // One step left of robot 1 is robot 5, which is locked.
  ASSERT_EQ(forge().SelectedRotot, 5);
  tapOn(forge().tokenSlot);
  EXPECT_TRUE(forge().blocking());
  EXPECT_EQ(game::localStorage().read("robotOwned_5"), Json(true));

  // All five owned: no box shows and the slot does nothing.
  for (int r = 2; r <= 5; ++r) own(r);
  // Closed in the middle of the grant's blocking; the new opening must read the ownership afresh
  // and start unblocked.
  forge().DestroyForge();
  open(4);
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(forge().robot(i).boximage->alpha, 0) << i;
  tapOn(forge().tokenSlot);
  EXPECT_FALSE(forge().blocking());
}

TEST_F(Forge, ChoosingTheCentreRobotRestartsTheLevelWithIt) {
  own(4);
  // Set to a level other than the default, so the restart's params can be seen to carry the
  // current one.
  game::dataControl().levelId = 23;
  open(4);
  tapOn(forge().robot(4).image);
  EXPECT_TRUE(forge().blocking());
  // The choice is stored at the tap, before the swelling ends and the restart begins.
  EXPECT_EQ(game::dataControl().getSelectedRobot(), 4);
  const auto figure = forge().robot(4).image.as<engine::Image>();
  EXPECT_FLOAT_EQ(figure->fill.b, 0.569f);
  stepFor(140);
  EXPECT_GT(figure->xScale, 1.03f) << "it swells to 1.06 in 150 ms";
  EXPECT_LE(figure->xScale, 1.06f);
  // By now the swelling is over, and the forge has closed itself and asked for the restart.
  stepFor(180);
  EXPECT_FALSE(forge().isOpen());
  EXPECT_EQ(exits_, 0) << "the restart is the way out, not onExit";
  // The hop to the next scene needs frames of its own, so the record is read after them.
  step(2);
  EXPECT_EQ(restart_->entries, 1);
  EXPECT_EQ(restart_->levelId, 23);
  EXPECT_FALSE(game::spriteSheetController().isLoaded("Forge", "RGBA8888"));
}

TEST_F(Forge, ALockedOrOffCentreRobotCannotBeChosen) {
  open(1);
  tapOn(forge().rightButton);
  waitForRest();
  // Robot 2 is locked: its figure peeks out above its box.
  const engine::RectF figure = forge().robot(2).image->contentBounds();
  // 8 units below the figure's top edge, where the box does not cover it, so the tap lands on the
  // figure and not on the box, which would grant the robot.
  tap(figure.x + figure.w / 2, figure.y + 8);
  EXPECT_FALSE(forge().blocking());
  EXPECT_EQ(game::dataControl().getSelectedRobot(), 1);
  // Robot 1 stands off the centre now (left, mostly off the screen).
  tap(20, static_cast<float>(forge().group->y - 137));
  // Robot 1's centre is at 384 - 500 = -116 on the screen, so the tap at x 20 hits the part still
  // showing at the left edge.
  EXPECT_FALSE(forge().blocking());
  // A choice would have restarted the level within this time.
  stepFor(500);
  EXPECT_EQ(restart_->entries, 0);
}

TEST_F(Forge, TheExitSignLeavesAlsoWhileTheBeltMoves) {
  own(2);
  open(1);
  tapOn(forge().rightButton);
  step(5);
  ASSERT_NE(forge().beltDirection(), 0);
  // Copied before the exit, for the forge's handle goes with the forge.
  const engine::audio::Playback conveyor = forge().conveyorAudioHandle;
  tapOn(forge().exitSign);
  EXPECT_FALSE(forge().isOpen());
  EXPECT_EQ(exits_, 1);
  // The one child left is what the screen held before the forge was opened.
  EXPECT_EQ(screen_->numChildren(), 1) << "nothing of the forge is left";
  EXPECT_FALSE(services_->audioService().isPlaying(conveyor.channel)) << "its sound went with it";
  EXPECT_FALSE(game::spriteSheetController().isLoaded("Forge", "RGB888"));
  forge().DestroyForge();  // once per opening: nothing more
  EXPECT_EQ(exits_, 1);
  tap(384, 691);
  // The hall's tap catcher is gone as well, so a tap at the forge's middle reaches the screen
  // again.
  EXPECT_EQ(tapsBeneath_, 1);
}

TEST_F(Forge, NothingOfTheForgeRunsAfterItHasClosed) {
  open(1);
  tapOn(forge().leftButton);
  waitForRest();
  tapOn(forge().robot(5).boxPicture);
  ASSERT_TRUE(forge().blocking());
  // Well before the fanfare, so the arm's tweens and the grant's timers are still outstanding when
  // the forge is destroyed.
  stepFor(300);
  backend().clearCalls();
  forge().DestroyForge();
  // Both must be empty at once: a tween or timer left over would act on objects that no longer
  // exist.
  EXPECT_EQ(rt().tweens().running(), 0u);
  EXPECT_EQ(rt().timers().pending(), 0u);
  stepFor(5000);
  EXPECT_TRUE(played().empty()) << "no fanfare from a closed forge";

  // Gone with its parent: the next opening starts afresh.
  open(1);
  tapOn(forge().robot(1).image);
  // Removes the parent while the chosen robot is still swelling, without DestroyForge being
  // called; the restart that was to follow must not come.
  screen_->removeSelf();
  stepFor(1000);
  EXPECT_EQ(restart_->entries, 0);
  EXPECT_FALSE(forge().isOpen());
  screen_ = rt().stage().emplace<engine::Group>();
  forge().CreateForge(*screen_, {});
  EXPECT_TRUE(forge().isOpen());
  // The blocking set by the interrupted choice must not carry over into the new opening.
  EXPECT_FALSE(forge().blocking());
}

TEST_F(Forge, TheFurnaceFireShowsOneFrameAtATime) {
  open(1);
  // 45 frames are 1.5 s, so the one-second cycle is seen starting over.
  for (int frame = 0; frame < 45; ++frame) {
    step();
    const double phase = std::fmod(forge().totalTime, 1.0);
    // The three pictures share each second of `totalTime`: the first up to 0.33, the second up to
    // 0.66, the third for the rest.
    const int expected = phase < 0.33 ? 0 : phase < 0.66 ? 1 : 2;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(forge().fire[i]->isVisible, i == expected) << frame;
  }
}

// --- on the player's road: from the start overlay over the game scene -----------

class ForgeOnTheRoad : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
  }
  // The forge is a shared instance and stands over the game scene, so it is taken down before that
  // scene's runtime.
  void TearDown() override {
    game::widget_forge().DestroyForge();
    RunFixture::TearDown();
  }
  void tapOn(const engine::Ref<engine::DisplayObject>& o) {
    ASSERT_TRUE(o);
    const engine::RectF b = o->contentBounds();
    rt().input().injectTap(b.x + b.w / 2, b.y + b.h / 2);
    step();
  }
  // Steps until `done` holds, at most `frames` frames.
  template <class Fn>
  bool stepUntil(Fn done, int frames = 150) {
    // The condition is tested before each step and once more at the end, so a success on the very
    // last frame still counts.
    for (int i = 0; i < frames && !done(); ++i) step();
    return done();
  }
};

TEST_F(ForgeOnTheRoad, ALockedRobotGrantedFromTheStartOverlayRunsTheLevelAgainWithIt) {
  enter(0);
  waitForPlay();
  const int lives = game::dataControl().getNumberOfLives();
  const engine::Ref<engine::Group> firstRun = scene()->viewRef();
  ASSERT_EQ(game::playerControl().runAnimation->robot(), 1);

  rt().input().injectTap(game::kStartForgeButtonX, game::kStartForgeButtonY);
  step();
  game::WidgetForge& forge = game::widget_forge();
  // It opens at the first frame its pages are decoded.
  game::spriteSheetController().waitForDecoding();
  step();
  ASSERT_TRUE(forge.isOpen());
  EXPECT_TRUE(startOverlay()->forgeOpen());
  tapOn(forge.rightButton);
  ASSERT_TRUE(stepUntil([&forge] { return forge.beltDirection() == 0; }));
  tapOn(forge.robot(2).boxPicture);
  ASSERT_TRUE(stepUntil([&forge] { return !forge.blocking(); }));
  tapOn(forge.robot(2).image);

  // The restart hop: the overlay goes with the game scene, a new run of the
  // same level comes with robot 2 and shows the start overlay again.
  ASSERT_TRUE(stepUntil([this] { return overlay().empty(); }));
  ASSERT_TRUE(stepUntil([this] { return overlay() == game::kOverlay0StartName; }));
  EXPECT_FALSE(firstRun) << "the game scene was built anew";
  EXPECT_FALSE(forge.isOpen());
  EXPECT_EQ(game::playerControl().runAnimation->robot(), 2);
  EXPECT_EQ(startOverlay()->robotFull()->name, "FULL_robot2");
  EXPECT_EQ(game::localStorage().read("robotOwned_2"), Json(true));
  EXPECT_EQ(game::dataControl().getSelectedRobot(), 2);
  EXPECT_EQ(game::dataControl().getNumberOfLives(), lives) << "no life is taken on this road";
}

}  // namespace
