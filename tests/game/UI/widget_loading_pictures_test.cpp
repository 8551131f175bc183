// A picture of the busy overlay over the level map on a 16:9 screen, drawn
// offscreen with the real atlases and fonts and written into the build
// folder, its cogs turned a little from their first pose.
#include <gtest/gtest.h>

#include <string>

#include "UI/widget_loading.h"
#include "scenes/scene2_map.h"
#include "support/ui_fixture.h"

namespace {

class BusyOverlayPicture : public uitest::PictureFixture {
 protected:
  void TearDown() override {
    game::widget_loading().DestroyLoading();
    PictureFixture::TearDown();
  }
};

TEST_F(BusyOverlayPicture, OverTheMap) {
  game::registerRunScenes(rt().scenes());
  rt().scenes().gotoScene(game::kScene2MapName);
  stepFor(1600);  // the gates are open
  engine::Scene* map = rt().scenes().getScene(game::kScene2MapName);
  ASSERT_NE(map, nullptr);
  ASSERT_FALSE(game::widget_loading().ShowLoading(map->view()));
  stepFor(1000);
  savePicture(map->viewRef(), "busy_overlay.png");
}

}  // namespace
