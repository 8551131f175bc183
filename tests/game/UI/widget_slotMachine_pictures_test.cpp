// Pictures of the daily slot machine over the level map on a 16:9 screen,
// drawn offscreen with the real atlases and fonts and written into the
// build folder: at rest, with its reels turning, and showing its prize,
// each probed where the machine, its reels and its prize must show.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "UI/widget_slotMachine.h"
#include "scenes/game/dataControl.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "support/pictures.h"
#include "support/ui_fixture.h"

namespace {

class SlotMachinePictures : public uitest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    game::resetSlotMachineModule();
    installPlatform();
    game::registerRunScenes(rt().scenes());
    for (int i = 0; i < 12; ++i) game::dataControl().setLevelCompleted(i);
    rt().scenes().gotoScene(game::kScene2MapName);
    stepFor(1600);  // the gates are open
    ASSERT_NE(map(), nullptr);
  }
  void TearDown() override {
    game::resetSlotMachineModule();
    PictureFixture::TearDown();
  }
  game::Scene2Map* map() {
    return dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName));
  }
  testsupport::Picture save(const std::string& file) { return savePicture(map()->viewRef(), file); }
  engine::Ref<engine::DisplayObject> part(const std::string& name) { return find(map()->view(), name); }
};

// The machine's painted body.
bool magenta(const engine::Color& c) { return c.r > 0.6f && c.g < 0.35f && c.b > 0.3f; }
double meanBrightness(const testsupport::Picture& p, const engine::RectF& r) {
  double sum = 0;
  for (float level = 0.05f; level < 1; level += 0.1f) {
    sum += p.share(r, [level](const engine::Color& c) { return testsupport::brightness(c) > level; });
  }
  return sum / 10;
}

TEST_F(SlotMachinePictures, AtRestTurningAndPaying) {
  map()->openDailySpin();
  stepFor(1100);
  const testsupport::Picture ready = save("slot_machine_ready.png");
  // The machine stands over the map, its three reels lit.
  EXPECT_GT(ready.shareOver(part("slotMachine"), magenta), 0.15);
  std::array<double, 3> lit{};
  for (int r = 0; r < 3; ++r) {
    const engine::RectF reel = part("reel" + std::to_string(r + 1))->contentBounds();
    lit[r] = meanBrightness(ready, reel);
    EXPECT_GT(lit[r], 0.5) << "reel " << r + 1;
  }
  tap(384, 691);
  stepFor(2000);
  const testsupport::Picture spinning = save("slot_machine_spinning.png");
  EXPECT_GT(spinning.shareOver(part("slotMachine"), magenta), 0.15);
  const auto& f = game::widget_slotMachine().finalResults;
  for (int i = 0; i < 300 && !(f[0] && f[1] && f[2]); ++i) step();
  stepFor(1200);
  const testsupport::Picture prize = save("slot_machine_prize.png");
  // The first spin pays thirty nuts: golden nuts on the prize's disc, the
  // reels dimmed behind it.
  EXPECT_GT(prize.shareOver(part("slotPrize"), testsupport::golden), 0.08);
  for (int r : {0, 2}) {
    EXPECT_LT(meanBrightness(prize, part("reel" + std::to_string(r + 1))->contentBounds()), lit[r] - 0.1)
        << "reel " << r + 1;
  }
  stepFor(2300);
  save("slot_machine_drops.png");
}

}  // namespace
