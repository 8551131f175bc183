// The daily spin opened from the level map the way its button opens it:
// the first spin ever pays three "Bolts30", later ones draw their line,
// the tap stores `lastSpin`, and the machine keeps the map's doors from
// taps while it rests over them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "UI/widget_slotMachine.h"
#include "engine/base/random.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "scripts/localStorage.h"
#include "support/map_fixture.h"

namespace {

using game::dataControl;
using game::widget_slotMachine;

class MapDailySpin : public uitest::MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    complete(10);  // door 10 open
  }
  void enterMap() { MapFixture::enterMap(1600); }
};

TEST_F(MapDailySpin, TheFirstSpinEverPaysThirtyNuts) {
  enterMap();
  clock_.advance(42 * 1000.0);
  map()->openDailySpin();
  ASSERT_TRUE(widget_slotMachine().exists());
  EXPECT_TRUE(widget_slotMachine().group->parent() == &map()->view());
  EXPECT_EQ(game::localStorage().read("lastSpin"), engine::Json(clock_.wallSeconds()));
  map()->openDailySpin();  // a second tap opens nothing more
  EXPECT_EQ(count(map()->view(), [](engine::DisplayObject& o) { return o.name == "slotMachine"; }), 1);
  stepFor(800);
  tap(384, 691);
  EXPECT_EQ(widget_slotMachine().resultList, game::firstSpinResult());
  stepFor(11000);
  EXPECT_FALSE(widget_slotMachine().exists());
  EXPECT_EQ(dataControl().totalCoins, 30);
  EXPECT_EQ(dataControl().multiplier, 1);
  EXPECT_EQ(dataControl().getSpinTime(), clock_.wallSeconds());
  EXPECT_EQ(game::localStorage().read("lastSpinTime"), engine::Json(clock_.wallSeconds()));
}

TEST_F(MapDailySpin, LaterSpinsDrawTheirLineFromTheOdds) {
  dataControl().updateSpinTime();  // a spin was completed before
  enterMap();
  std::set<std::string> lines;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    map()->openDailySpin();
    ASSERT_TRUE(widget_slotMachine().exists());
    stepFor(800);
    game::gameRandom().seed(seed);
    engine::Random same(seed);
    const double a = same.uniform(), b = same.uniform();
    tap(384, 691);
    const game::SlotSymbols drawn = widget_slotMachine().resultList;
    ASSERT_TRUE(drawn[0]) << seed;
    EXPECT_EQ(*drawn[0], game::drawSlotLine(a, b)) << seed;
    EXPECT_EQ(drawn[1], drawn[0]);
    EXPECT_EQ(drawn[2], drawn[0]);
    lines.insert(*drawn[0]);
    game::resetSlotMachineModule();
  }
  EXPECT_GE(lines.size(), 3u);
}

TEST_F(MapDailySpin, WhileTheMachineRestsTheDoorsTakeNoTaps) {
  enterMap();
  map()->openDailySpin();
  stepFor(800);
  // Every open door that shows on the screen.
  int tried = 0;
  for (int id = 0; id <= 10; ++id) {
    auto door = find(map()->scrollView()->content(), "door" + std::to_string(id));
    if (!door) continue;
    const engine::RectF b = door->contentBounds();
    const float x = b.x + b.w / 2, y = b.y + b.h / 2;
    if (y < 0 || y > 1382) continue;
    ++tried;
    rt().input().injectTap(x, y);
    step();
  }
  EXPECT_TRUE(widget_slotMachine().didSpin) << "the first tap pulled the lever";
  ASSERT_GT(tried, 0);
  stepFor(1000);
  EXPECT_FALSE(map()->busy());
  EXPECT_EQ(dataControl().getNumberOfLives(), 5);
  EXPECT_EQ(rt().scenes().getSceneName("current"), game::kScene2MapName);
}

}  // namespace
