// Pictures of the doctor's message panel over the level map on a 16:9
// screen, drawn offscreen with the real atlases, skeletons and fonts and
// written into the build folder: a stored message half typed and whole,
// and the push question.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "UI/widget_pushNotification.h"
#include "scenes/scene2_map.h"
#include "scripts/localStorage.h"
#include "support/ui_fixture.h"

namespace {

constexpr int kPixelWidth = 720;
constexpr int kPixelHeight = 1280;

class DoctorPanelPictures : public uitest::UiFixture {
 protected:
  std::unique_ptr<engine::Runtime> makeRuntime() override {
    return engine::Runtime::offscreen(clock_, kPixelWidth, kPixelHeight);
  }
  void SetUp() override {
    UiFixture::SetUp();
    game::setGlobals(game::computeDisplayGlobals(kPixelWidth, kPixelHeight));
    game::registerRunScenes(rt().scenes());
    rt().scenes().gotoScene(game::kScene2MapName);
    stepFor(1600);  // the gates are open
    ASSERT_NE(map(), nullptr);
  }
  void TearDown() override {
    game::widget_pushNotification().DestroyPushNotification();
    UiFixture::TearDown();
  }
  engine::Scene* map() { return rt().scenes().getScene(game::kScene2MapName); }
  void save(const std::string& file) {
    const std::string path = std::string(VANTOREL_BINARY_DIR) + "/" + file;
    std::filesystem::remove(path);
    ASSERT_TRUE(rt().savePicture(map()->viewRef(), path));
    EXPECT_GT(std::filesystem::file_size(path), 10000u) << path;
  }
};

TEST_F(DoctorPanelPictures, AStoredMessageBeingTypedAndWhole) {
  game::localStorage().write(
      "pendingNotification",
      engine::Json{{"title", "A present from the lab"},
                   {"message", "My robots found a crate of spare nuts. Take them before my assistant does!"},
                   {"effect", 2}});
  ASSERT_FALSE(game::widget_pushNotification().CreatePushNotification(map()->view(), {}, {}, false));
  stepFor(1300 + 3000);
  save("doctor_panel_typing.png");
  stepFor(6000);
  ASSERT_EQ(game::widget_pushNotification().stage(), game::WidgetPushNotification::Stage::Complete);
  save("doctor_panel_message.png");
}

TEST_F(DoctorPanelPictures, ThePushQuestion) {
  ASSERT_FALSE(game::widget_pushNotification().CreatePushNotification(map()->view(), {}, {}, true));
  stepFor(1300 + 10000);
  save("doctor_panel_ask.png");
}

}  // namespace
