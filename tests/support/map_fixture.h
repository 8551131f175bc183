// The level map on the headless runtime of the screen tests: a 16:9 screen,
// the platform (clock, notifications) installed as services, the run's scenes registered
// and a fresh slot machine module, with helpers to win doors and to enter
// the map.
#pragma once

#include <gtest/gtest.h>

#include "UI/widget_buyCoins.h"
#include "UI/widget_settings.h"
#include "UI/widget_slotMachine.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "support/ui_fixture.h"

namespace uitest {

class MapFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    game::setGlobals(game::computeDisplayGlobals(1080, 1920));
    game::resetSlotMachineModule();
    installPlatform();
    game::registerRunScenes(rt().scenes());
  }
  void TearDown() override {
    game::widget_buyCoins().destroy();
    game::widget_settings().DestroySettings();
    game::resetSlotMachineModule();
    UiFixture::TearDown();
  }
  // Wins levels 0 to n - 1 (no best times): doors 0 to n stand open.
  static void complete(int n) {
    for (int i = 0; i < n; ++i) game::dataControl().setLevelCompleted(i);
  }
  // Enters the map, then lets `settleMs` of frames pass.
  void enterMap(double settleMs = 0) {
    rt().scenes().gotoScene(game::kScene2MapName);
    step(2);
    if (settleMs > 0) stepFor(settleMs);
    ASSERT_NE(map(), nullptr);
  }
  game::Scene2Map* map() {
    return dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName));
  }
};

}  // namespace uitest
