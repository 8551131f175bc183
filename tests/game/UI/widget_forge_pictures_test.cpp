// Pictures of the robot forge on a 16:9 screen, drawn offscreen with the
// real atlases and fonts and written into the build folder: the belt on its
// way, the hall at rest with a locked robot at the centre, and a grant
// under the light rays.
#include <gtest/gtest.h>

#include "UI/widget_forge.h"
#include "support/ui_fixture.h"

namespace {

class ForgePictures : public uitest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    screen_ = rt().stage().emplace<engine::Group>();
  }
  void TearDown() override {
    game::widget_forge().DestroyForge();
    PictureFixture::TearDown();
  }
  void tapOn(const engine::Ref<engine::DisplayObject>& o) {
    ASSERT_TRUE(o);
    const engine::RectF b = o->contentBounds();
    tap(b.x + b.w / 2, b.y + b.h / 2);
  }
  engine::Ref<engine::Group> screen_;
};

TEST_F(ForgePictures, TheBeltTheHallAndAGrant) {
  game::widget_forge().CreateForge(*screen_, {});
  step(2);
  tapOn(game::widget_forge().rightButton);  // robot 2, locked, to the centre
  stepFor(400);
  savePicture(screen_, "forge_moving.png");
  stepFor(1000);
  ASSERT_EQ(game::widget_forge().SelectedRotot, 2);
  savePicture(screen_, "forge.png");
  // Its box tapped: the grant, caught while the arm lifts the box away.
  tapOn(game::widget_forge().robot(2).boxPicture);
  stepFor(2300);
  savePicture(screen_, "forge_grant.png");
}

}  // namespace
