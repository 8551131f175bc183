// Pictures of the robot forge, drawn offscreen with the real atlases and
// fonts and written into the build folder: the hall at rest with a locked
// robot at the centre, the belt on its way, and a grant under the light
// rays - on the window's own shape and on a 16:9 screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "UI/widget_forge.h"
#include "scripts/robotsdata.h"
#include "support/ui_fixture.h"

namespace {

struct Shape {
  int width, height;
  const char* suffix;
};

class ForgePictures : public uitest::UiFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  std::unique_ptr<engine::Runtime> makeRuntime() override {
    return engine::Runtime::offscreen(clock_, GetParam().width, GetParam().height);
  }
  void SetUp() override {
    UiFixture::SetUp();
    game::resetRobotsdata();
    game::setGlobals(game::computeDisplayGlobals(GetParam().width, GetParam().height));
    screen_ = rt().stage().emplace<engine::Group>();
  }
  void TearDown() override {
    game::widget_forge().DestroyForge();
    game::resetRobotsdata();
    UiFixture::TearDown();
  }
  void save(const std::string& name) {
    const std::string path = std::string(VANTOREL_BINARY_DIR) + "/" + name + GetParam().suffix + ".png";
    std::filesystem::remove(path);
    ASSERT_TRUE(rt().savePicture(screen_, path));
    EXPECT_GT(std::filesystem::file_size(path), 10000u) << path;
  }
  engine::Ref<engine::Group> screen_;
};

TEST_P(ForgePictures, TheHallTheBeltAndAGrant) {
  game::widget_forge().CreateForge(*screen_, {});
  step(2);
  // Robot 2, locked, to the centre.
  const engine::DisplayObject& right = *game::widget_forge().rightButton;
  tap(right.x + screen_->x + game::widget_forge().group->x, right.y + game::widget_forge().group->y);
  stepFor(400);
  save("forge_moving");
  stepFor(1000);
  ASSERT_EQ(game::widget_forge().SelectedRotot, 2);
  save("forge");
  // Its box, tapped: the grant, caught while the arm lifts the box away.
  const engine::Ref<engine::DisplayObject> box = game::widget_forge().robot(2).boxPicture;
  const engine::RectF b = box->contentBounds();
  tap(b.x + b.w / 2, b.y + b.h / 2);
  stepFor(2300);
  save("forge_grant");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ForgePictures,
                         ::testing::Values(Shape{768, 1382, ""}, Shape{720, 1280, "_16x9"}),
                         [](const auto& info) { return std::string(info.param.suffix[0] ? "Wide" : "Window"); });

}  // namespace
