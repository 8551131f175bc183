// Pictures of the daily slot machine over the level map on a 16:9 screen,
// drawn offscreen with the real atlases and fonts and written into the
// build folder: at rest, with its reels turning, and showing its prize.
#include <gtest/gtest.h>

#include <string>

#include "UI/widget_slotMachine.h"
#include "scenes/game/dataControl.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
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
  void save(const std::string& file) { savePicture(map()->viewRef(), file); }
};

TEST_F(SlotMachinePictures, AtRestTurningAndPaying) {
  map()->openDailySpin();
  stepFor(1100);
  save("slot_machine_ready.png");
  tap(384, 691);
  stepFor(2000);
  save("slot_machine_spinning.png");
  const auto& f = game::widget_slotMachine().finalResults;
  for (int i = 0; i < 300 && !(f[0] && f[1] && f[2]); ++i) step();
  stepFor(1200);
  save("slot_machine_prize.png");
  stepFor(2300);
  save("slot_machine_drops.png");
}

}  // namespace
