// Pictures of the doctor's message panel over the level map on a 16:9
// screen, drawn offscreen with the real atlases, skeletons and fonts and
// written into the build folder: a stored message half typed and whole,
// and the push question.
#include <gtest/gtest.h>

#include "UI/widget_pushNotification.h"
#include "scenes/scene2_map.h"
#include "scripts/localStorage.h"
#include "support/ui_fixture.h"

namespace {

class DoctorPanelPictures : public uitest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    game::registerRunScenes(rt().scenes());
    rt().scenes().gotoScene(game::kScene2MapName);
    stepFor(1600);  // the gates are open
    ASSERT_NE(map(), nullptr);
  }
  void TearDown() override {
    game::widget_pushNotification().DestroyPushNotification();
    PictureFixture::TearDown();
  }
  engine::Scene* map() { return rt().scenes().getScene(game::kScene2MapName); }
  void save(const std::string& file) { savePicture(map()->viewRef(), file); }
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
