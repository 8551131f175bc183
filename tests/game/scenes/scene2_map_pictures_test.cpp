// Pictures of the level map hub on a 16:9 screen, drawn offscreen with the
// real atlases and fonts and written into the build folder: the tower with
// open doors and stars, a story page, the out-of-lives dialog.
#include <gtest/gtest.h>

#include <string>

#include "UI/widget_outoflives.h"
#include "scenes/game/dataControl.h"
#include "scenes/scene2_map.h"
#include "support/map_pictures.h"

namespace {

using game::dataControl;

class MapPictures : public uitest::MapPictures {
 protected:
  void TearDown() override {
    game::widget_outoflives().DestroySettings();
    uitest::MapPictures::TearDown();
  }
  void tapDoor(int id) {
    auto d = find(map()->scrollView()->content(), "door" + std::to_string(id));
    ASSERT_TRUE(d);
    const engine::RectF b = d->contentBounds();
    tap(b.x + b.w / 2, b.y + b.h / 2);
  }
};

TEST_F(MapPictures, TheTowerWithOpenDoorsAndStars) {
  const double times[] = {25, 33, 45, 28, 38, 29, 60, 31, 27, 44, 35};
  for (int i = 0; i < 11; ++i) {
    dataControl().setLevelCompleted(i);
    dataControl().setLevelHighscore(i, times[i]);
  }
  enterMap();
  save("map_hub.png");
}

TEST_F(MapPictures, AStoryPage) {
  enterMap();
  tapDoor(0);
  tap(384, 600);
  tap(384, 600);  // page 3: the robot answers from the right
  stepFor(2000);
  save("map_story_page.png");
  tap(384, 600);  // page 4: the doctor again, on the left
  stepFor(2500);
  save("map_story_page_doctor.png");
}

TEST_F(MapPictures, TheOutOfLivesDialog) {
  dataControl().increaseLives(-5);
  dataControl().coinPrizeCollected(55);
  enterMap();
  tapDoor(0);
  stepFor(1500);
  save("map_out_of_lives.png");
}

}  // namespace
