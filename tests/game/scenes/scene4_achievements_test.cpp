// The achievements screen on the headless runtime, reached the way the
// player reaches it - the map's achievements monitor behind closing gates -
// and left by its close cross: the 17 rows in their groups with each row's
// three states and goal text, the claim and its reward (granted once), the
// gates kept closed as the backdrop, and the way back to the map.
#include <gtest/gtest.h>

#include <string>

#include "scenes/game/achievements.h"
#include "scenes/game/dataControl.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "scenes/scene4_achievements.h"
#include "global.h"
#include "scripts/localStorage.h"
#include "support/atlas_pixels.h"
#include "support/device_shapes.h"
#include "support/ui_fixture.h"

namespace {

using game::dataControl;
using Row = game::Scene4Achievements::Row;

// Each test starts with the run scenes registered but none entered. Progress set through
// dataControl before enterFromTheMap is therefore what the screen's rows are built from.
class AchievementsScreen : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The display size is set before the scenes are registered, because the gate positions and the
    // list's band, which the tests compare against, follow from these globals.
    game::setGlobals(game::computeDisplayGlobals(1080, 1920));
    installPlatform();
    loadSounds();
    game::registerRunScenes(rt().scenes());
  }
  // Wins levels 0 to n - 1.
  void complete(int n) {
    for (int i = 0; i < n; ++i) dataControl().setLevelCompleted(i);
  }
  // Null when the runtime holds no such scene, which is how the tests prove that a scene was
  // dropped. Ask again after each scene change instead of keeping the pointer.
  game::Scene2Map* map() {
    return dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName));
  }
  game::Scene4Achievements* screen() {
    return dynamic_cast<game::Scene4Achievements*>(rt().scenes().getScene(game::kScene4AchievementsName));
  }
  std::string current() { return rt().scenes().getSceneName("current"); }
  // The map, then its monitor's tap, then the screen once it has shown.
  void enterFromTheMap() {
    rt().scenes().gotoScene(game::kScene2MapName);
    stepFor(1600);
    ASSERT_NE(map(), nullptr);
    map()->openAchievements();
    // The change to the screen comes 600 ms after the monitor's tap, so 700 ms leaves a margin. An
    // ASSERT that fails in here ends only this helper, not the test that called it.
    stepFor(700);
    ASSERT_EQ(current(), game::kScene4AchievementsName);
    ASSERT_NE(screen(), nullptr);
  }
  // The reference points into the live screen's rows: it shows what a later claim changes, but
  // must not be used once the screen is gone. For an unknown id the failure is recorded and an
  // empty static row is returned, so that there is still something to refer to.
  const Row& row(const std::string& id) {
    for (const Row& r : screen()->rows()) {
      if (r.id == id) return r;
    }
    ADD_FAILURE() << "no row " << id;
    static const Row none;
    return none;
  }
  // The position counted from 0, which the claim test multiplies by the row pitch to scroll to a
  // row. An unknown id gives the number of rows.
  std::size_t indexOf(const std::string& id) {
    const auto& rows = screen()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].id == id) return i;
    }
    return rows.size();
  }
  // False for a missing text as well as for a hidden one, so expecting true checks both that it
  // exists and that it is visible.
  static bool shown(const engine::Ref<engine::Text>& t) { return t && t->isVisible; }
};

TEST_F(AchievementsScreen, TheMonitorClosesTheGatesSilentlyAndTheScreenComes) {
  rt().scenes().gotoScene(game::kScene2MapName);
  stepFor(1600);
  ASSERT_NE(map(), nullptr);
  // Cleared only after the map has settled, so the sound count below covers just the closing of
  // the gates.
  backend().clearCalls();
  map()->openAchievements();
  map()->openAchievements();  // a second tap while the gates close
  // At 400 ms the gates have already met but the map is still the current scene, which separates
  // the end of the closing from the scene change at 600 ms.
  stepFor(400);
  EXPECT_FLOAT_EQ(map()->gates().top->y, static_cast<float>(game::gateTopClosedY()));
  EXPECT_FLOAT_EQ(map()->gates().bottom->y, static_cast<float>(game::gateBottomClosedY()));
  EXPECT_EQ(plays("03_Panel1_ClosingAndMerge"), 0) << "the gates close without their sound";
  EXPECT_EQ(current(), game::kScene2MapName);
  // The door road is closed meanwhile.
  map()->doorTapped(0);
  // All five lives are still there, so the door tapped behind the closed gates did not cost one.
  EXPECT_EQ(dataControl().getNumberOfLives(), 5);
  stepFor(200);
  EXPECT_EQ(current(), game::kScene4AchievementsName) << "600 ms after the tap";
  // The drop is checked two frames after the change, not at the moment the current scene's name
  // switches.
  step(2);
  EXPECT_EQ(map(), nullptr) << "the map is dropped once the screen has shown";
}

TEST_F(AchievementsScreen, SeventeenRowsInTheirGroupsWithTheirThreeStates) {
  // Levels 0 and 1 won: door 2 open. Three doors open unlocks the first
  // level achievement at this visit's map check, so it shows here already.
  complete(2);
  // One achievement is only unlocked and another is unlocked and claimed, so that together with
  // the untouched ones all three states stand in one list.
  dataControl().unlockAchievement("antisentinel");
  dataControl().unlockAchievement("pocketnuts");
  dataControl().claimAchievement("pocketnuts");
  enterFromTheMap();
  const auto& rows = screen()->rows();
  const char* order[] = {"feelingjumpy",     "highjumper",   "jumpingjack",  "cantstopjumping", "igetupagain",
                         "freshfromthefactory", "unboxed",   "scuffmarks",   "veteranrobot",    "robotsurvivor",
                         "antisentinel",     "sentinelbuster", "sparepartmachine", "nutcollector", "pocketnuts",
                         "robosquirrel",     "robobank"};
  // This has to stop the test on a mismatch, since the loop below indexes the 17 names of the
  // order table by row.
  ASSERT_EQ(rows.size(), 17u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, order[i]) << i;
    // Row k's line at 100 + 130 (k - 1): the name 20 above it, the goal 25 below.
    EXPECT_FLOAT_EQ(rows[i].name->y, 100 + 130.0f * i - 20) << i;
    // Row 0 has its line at 100, its name at 80 and its goal at 125. The last row, i = 16, has its
    // line at 100 + 2080 = 2180, its name at 2160 and its goal at 2205.
    EXPECT_FLOAT_EQ(rows[i].goal->y, 100 + 130.0f * i + 25) << i;
    EXPECT_FLOAT_EQ(rows[i].name->x, 65) << i;
  }

  enum class State { Locked, Claimable, Claimed };
  struct Case {
    const char* id;
    State state;
    const char* name;
    const char* goal;
    const char* reward;  // frame, or nothing once claimed
    const char* count;
  };
  // The goal's wording follows the state: a locked row asks ("Reach level 10"), while an unlocked
  // one reports ("Reached level 3"), whether or not it has been claimed.
  const Case cases[] = {
      {"feelingjumpy", State::Locked, "Feeling Jumpy", "Earn 10 stars", "01_gold_bolt", "x10"},
      {"jumpingjack", State::Locked, "Jumping Jack", "Earn 100 stars", "04_power_Teleport", "x2"},
      {"freshfromthefactory", State::Claimable, "Fresh from the Factory", "Reached level 3", "01_gold_bolt", "x5"},
      {"unboxed", State::Locked, "Unboxed", "Reach level 10", "01_gold_bolt", "x10"},
      {"scuffmarks", State::Locked, "Scuff Marks", "Reach level 50", "02_power_Kill", "x2"},
      {"antisentinel", State::Claimable, "Anti-Sentinel", "Defeated more than 10 enemies", "02_power_Kill", "x1"},
      {"sparepartmachine", State::Locked, "Spare Part Machine", "Defeat more than 100 enemies", "02_power_Kill", "x5"},
      {"pocketnuts", State::Claimed, "Pocket Nuts", "Picked up more than 100 nuts", nullptr, nullptr},
      {"robobank", State::Locked, "Robo Bank", "Pick up more than 600 nuts", "01_gold_bolt", "x100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Row& r = row(c.id);
    ASSERT_TRUE(r.name);
    EXPECT_EQ(r.name->text(), c.name);
    EXPECT_EQ(r.name->fill, engine::Color::rgb255(255, 227, 141)) << "light gold";
    EXPECT_EQ(r.goal->text(), c.goal);
    if (c.reward) {
      ASSERT_TRUE(r.rewardImage);
      // The row holds its picture as a more general type, and this cast is not checked at run
      // time: it relies on the reward being an Image.
      EXPECT_EQ(static_cast<engine::Image*>(r.rewardImage.get())->frame.name, c.reward);
      EXPECT_FLOAT_EQ(r.rewardImage->x, 624);
      ASSERT_TRUE(r.rewardCount);
      EXPECT_EQ(r.rewardCount->text(), c.count);
    } else {
      EXPECT_FALSE(r.rewardImage);
      EXPECT_FALSE(r.rewardCount);
    }
    // The states differ in which parts exist: locked has neither label nor button, claimable has a
    // button and a label that is hidden, claimed has a visible label and no button.
    switch (c.state) {
      case State::Locked:
        EXPECT_FALSE(r.label);
        EXPECT_FALSE(r.button);
        break;
      case State::Claimable:
        ASSERT_TRUE(r.label);
        EXPECT_FALSE(r.label->isVisible);
        ASSERT_TRUE(r.button);
        EXPECT_TRUE(r.button->isVisible);
        EXPECT_EQ(r.buttonText->text(), "Claim");
        break;
      case State::Claimed:
        EXPECT_TRUE(shown(r.label));
        EXPECT_EQ(r.label->text(), "Claimed");
        EXPECT_FALSE(r.button);
        break;
    }
  }
}

TEST_F(AchievementsScreen, AClaimGrantsTheRewardOnceAndRecordsIt) {
  struct Case {
    const char* id;
    int nuts, power, shield;
  };
  // One achievement for each kind of reward: nuts, power pills and shield pills. The zeros matter
  // too, as they check that a claim leaves the other two counts alone.
  const Case cases[] = {{"robobank", 100, 0, 0}, {"scuffmarks", 0, 2, 0}, {"jumpingjack", 0, 0, 2}};
  for (const Case& c : cases) dataControl().unlockAchievement(c.id);
  dataControl().coinPrizeCollected(7);
  enterFromTheMap();
  EXPECT_EQ(screen()->nutCount()->text(), "7");
  // The expected running total: 7 at the start, 107 after robobank, and still 107 after the two
  // pill rewards.
  int nuts = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Read just before the claim, so that the checks compare the gain and do not depend on how
    // many pills a player starts with.
    const int power = dataControl().getPowerPill(), shield = dataControl().getShieldPill();
    const std::size_t i = indexOf(c.id);
    // A row further down has to be scrolled into view before it can be tapped. Index 16, robobank,
    // moves the content up by 16 row pitches.
    screen()->list()->scrollToPosition(std::nullopt, -game::kAchievementRowPitch * static_cast<float>(i));
    step();
    const Row& r = row(c.id);
    ASSERT_TRUE(r.button);
    // Taken after the scroll has been stepped, and kept by value because the claim removes the
    // button while the last tap still aims at the same spot.
    const engine::RectF b = r.button->contentBounds();
    // A double tap: both land in one frame.
    rt().input().injectTap(b.x + b.w / 2, b.y + b.h / 2);
    rt().input().injectTap(b.x + b.w / 2, b.y + b.h / 2);
    step();
    // A third tap, a frame later, lands where the button used to be and must not grant anything
    // either.
    tap(b.x + b.w / 2, b.y + b.h / 2);
    nuts += c.nuts;
    EXPECT_EQ(dataControl().totalCoins, nuts);
    EXPECT_EQ(game::localStorage().read("gold"), engine::Json(nuts)) << "stored at once";
    EXPECT_EQ(dataControl().getPowerPill(), power + c.power);
    EXPECT_EQ(dataControl().getShieldPill(), shield + c.shield);
    EXPECT_TRUE(dataControl().isAchievementClaimed(c.id));
    EXPECT_EQ(game::localStorage().read("Achievement_" + std::string(c.id) + "_claimed"), engine::Json(true));
    // The row shows only its name, goal and the label now.
    EXPECT_FALSE(r.button);
    EXPECT_FALSE(r.buttonText);
    EXPECT_FALSE(r.rewardImage);
    EXPECT_FALSE(r.rewardCount);
    EXPECT_TRUE(shown(r.label));
    EXPECT_TRUE(shown(r.name));
    EXPECT_TRUE(shown(r.goal));
  }
  EXPECT_EQ(screen()->nutCount()->text(), "7") << "the count at the top is taken once";
  // With the third claim no unlocked reward is left waiting, so the stored flag is false.
  EXPECT_EQ(game::localStorage().read("Achievement_unclaimed"), engine::Json(false));

  // Back to the map and in again: the claimed rows stay claimed.
  const engine::RectF close = screen()->closeHitArea()->contentBounds();
  // Leaving drops this screen and its rows, so everything after the return is looked up afresh
  // with row().
  tap(close.x + close.w / 2, close.y + close.h / 2);
  stepFor(1600);
  map()->openAchievements();
  stepFor(700);
  ASSERT_NE(screen(), nullptr);
  for (const Case& c : cases) {
    EXPECT_FALSE(row(c.id).button) << c.id;
    EXPECT_TRUE(shown(row(c.id).label)) << c.id;
  }
  // The new visit takes the count again and now shows 107, where the first visit kept showing 7.
  EXPECT_EQ(screen()->nutCount()->text(), std::to_string(nuts));
}

TEST_F(AchievementsScreen, TheGatesStayClosedAsTheBackdropAndTheCrossLeadsBackToTheMap) {
  enterFromTheMap();
  // Long enough for an opening movement to have shown itself if the gates had started one.
  stepFor(3000);
  const game::Gates& gates = screen()->gates();
  ASSERT_TRUE(gates.top);
  EXPECT_FLOAT_EQ(gates.top->y, static_cast<float>(game::gateTopClosedY()));
  EXPECT_FLOAT_EQ(gates.bottom->y, static_cast<float>(game::gateBottomClosedY()));
  // Drawn below the title, the list and the cross.
  engine::Group& view = screen()->view();
  // Children are drawn in the order of their index, so gate before list before cross means that
  // the cross lies on top.
  EXPECT_LT(view.indexOf(*gates.bottom), view.indexOf(*screen()->list()));
  EXPECT_LT(view.indexOf(*screen()->list()), view.indexOf(*screen()->closeHitArea()));
  // The list: the band less 150 at the top and 50 at the bottom.
  const double top = game::globals().G_displayTop, bottom = game::globals().G_displayBottom;
  EXPECT_FLOAT_EQ(screen()->list()->y, static_cast<float>(top + 150));
  EXPECT_FLOAT_EQ(screen()->list()->viewHeight(), static_cast<float>(bottom - top - 200));
  // A drag scrolls it, vertically only.
  const float before = screen()->list()->getContentPosition().y;
  // The finger goes 50 to the left and 300 up, with a frame for each phase. The sideways part is
  // there to show that x stays at 0.
  rt().input().injectTouch(engine::TouchPhase::Began, 300, 900);
  step();
  rt().input().injectTouch(engine::TouchPhase::Moved, 250, 600);
  step();
  rt().input().injectTouch(engine::TouchPhase::Ended, 250, 600);
  step();
  EXPECT_LT(screen()->list()->getContentPosition().y, before);
  EXPECT_FLOAT_EQ(screen()->list()->getContentPosition().x, 0);

  // The cross's hit area: 200 x 200 round (W - 50, top + 50).
  tap(768 - 120, static_cast<float>(top + 130));
  // The tap at x 648 and top + 130 is 70 left of and 80 below the centre (718, top + 50), within
  // the reach of 100 each way. One frame is enough here, as the gates are closed already.
  step();
  EXPECT_EQ(current(), game::kScene2MapName);
  // Time for the map to drop the screen and to move its gates all the way open.
  stepFor(1600);
  EXPECT_EQ(screen(), nullptr) << "the map drops the screen it came from";
  ASSERT_NE(map(), nullptr);
  EXPECT_FLOAT_EQ(map()->gates().top->y, static_cast<float>(game::gateTopOpenY())) << "and opens its gates";
}

TEST_F(AchievementsScreen, TheNutIconOnlySounds) {
  enterFromTheMap();
  // Drops what entering has played, so the single play counted below can come only from the tap.
  backend().clearCalls();
  tap(60, static_cast<float>(game::globals().G_displayTop + 60));
  EXPECT_EQ(plays("03_Panel1_ClosingAndMerge"), 1);
  EXPECT_EQ(current(), game::kScene4AchievementsName);
}

// The nut icon and count lie under the closed top gate (the title, the list
// and the cross over it): the gate's window shows them, on every device
// shape the gate is scaled for.
TEST_F(AchievementsScreen, TheNutIconAndCountShowThroughTheClosedTopGate) {
  for (const testsupport::DeviceShape& shape : testsupport::kDeviceShapes) {
    SCOPED_TRACE(shape.name);
    game::setGlobals(game::computeDisplayGlobals(shape.pixelWidth, shape.pixelHeight));
    rt().scenes().gotoScene(game::kScene4AchievementsName);
    step();
    ASSERT_NE(screen(), nullptr);
    auto gate = screen()->gates().top.as<engine::Image>();
    ASSERT_TRUE(gate);
    auto icon = engine::findByName(screen()->view(), "GoldBolt_Icon").as<engine::Image>();
    auto count = engine::findByName(screen()->view(), "nutCount");
    ASSERT_TRUE(icon);
    ASSERT_TRUE(count);
    EXPECT_LT(screen()->view().indexOf(*icon), screen()->view().indexOf(*gate)) << "the gate lies over them";
    const std::optional<engine::RectF> shown = atlastest::shownBox(*icon);
    ASSERT_TRUE(shown);
    const engine::RectF c = count->contentBounds();
    const std::pair<float, float> points[] = {
        {shown->x + 4, shown->y + 4},
        {shown->x + shown->w - 4, shown->y + 4},
        {shown->x + shown->w / 2, shown->y + shown->h / 2},
        {shown->x + 4, shown->y + shown->h - 4},
        {shown->x + shown->w - 4, shown->y + shown->h - 4},
        {c.x + 2, c.y + c.h / 2},
        {c.x + c.w - 2, c.y + c.h / 2},
    };
    for (auto [x, y] : points) {
      const std::optional<engine::Color> glass = atlastest::pixelAt(*gate, x, y);
      ASSERT_TRUE(glass) << x << ", " << y;
      EXPECT_LT(glass->a, 0.7f) << "the gate hides what lies under it at " << x << ", " << y;
    }
    rt().scenes().removeAll();
  }
}

// Each name (light gold) stands on a dark bar of its own, wider than the
// name; the goal (black) below it on the light plate.
TEST_F(AchievementsScreen, EachNameStandsOnADarkBar) {
  enterFromTheMap();
  engine::Group& content = screen()->list()->content();
  ASSERT_FALSE(screen()->rows().empty());
  for (const Row& r : screen()->rows()) {
    SCOPED_TRACE(r.id);
    auto bar = engine::findByName(content, "titleBar_" + r.id).as<engine::Rect>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(r.name);
    EXPECT_LT(content.indexOf(*bar), content.indexOf(*r.name));
    EXPECT_LT(atlastest::luminance(bar->fill), 0.2f) << "the light gold name reads on it";
    const engine::RectF b = bar->contentBounds(), n = r.name->contentBounds(), goal = r.goal->contentBounds();
    EXPECT_LE(b.x, n.x);
    EXPECT_GE(b.x + b.w, n.x + r.name->measuredWidth());
    EXPECT_LE(b.y, n.y + n.h / 2 - 15);
    EXPECT_GE(b.y + b.h, n.y + n.h / 2 + 15);
    EXPECT_LE(b.y + b.h, goal.y + goal.h / 2 - 10) << "the goal is off the bar";
  }
}

}  // namespace
