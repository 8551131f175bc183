// Pictures of the unreached screens over the level map on a 16:9 screen,
// drawn offscreen with the real atlases and fonts and written into the build
// folder: the character-select card, and the five notice banners.
#include <gtest/gtest.h>

#include <string>

#include "UI/overlay2_characterselect.h"
#include "UI/widget_noticebanner.h"
#include "main.h"
#include "scenes/scene2_map.h"
#include "support/ui_fixture.h"

namespace {

class NoticePictures : public uitest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    game::registerGameScenes(rt());
    rt().scenes().gotoScene(game::kScene2MapName);
    stepFor(1600);  // the gates are open
  }
  void save(const std::string& file) { savePicture(rt().stage().ref(), file); }
};

TEST_F(NoticePictures, TheCharacterSelectCardOverTheMap) {
  rt().scenes().showOverlay(game::kOverlay2CharacterSelectName);
  step();
  ASSERT_EQ(rt().scenes().getSceneName("overlay"), game::kOverlay2CharacterSelectName);
  save("overlay2_characterselect.png");
}

TEST_F(NoticePictures, TheFiveNoticeBannersOverTheMap) {
  engine::Scene* map = rt().scenes().getScene(game::kScene2MapName);
  ASSERT_NE(map, nullptr);
  auto banners = map->view().emplace<engine::Group>();
  float y = 330;
  for (const char* kind : {"video", "gift", "highscore", "slots", "gifttime"}) {
    game::widget_noticebanner().newNoticeBanner(kind, 700, y, *banners, {30});
    y += std::string(kind) == "highscore" ? 200 : 140;
  }
  step();
  save("widget_noticebanner.png");
}

// The notice that progress cannot be kept, where start-up shows it: on the
// stage, over whatever screen shows.
TEST_F(NoticePictures, TheProgressNoticeOverTheMap) {
  auto layer = rt().stage().emplace<engine::Group>();
  game::widget_noticebanner().showProgressNotice(*layer);
  step();
  save("widget_noticebanner_progress.png");
}

}  // namespace
