// Pictures of the level map hub on a 16:9 screen, drawn offscreen with the
// real atlases and fonts and written into the build folder: the tower with
// open doors and stars, a story page, the out-of-lives dialog. Each is probed
// where it must show something: lit and dark star slots, an open and a shut
// door, the page's text, the speaker on its side, the dialog's text.
#include <gtest/gtest.h>

#include <string>

#include "UI/widget_outoflives.h"
#include "scenes/game/dataControl.h"
#include "global.h"
#include "scenes/scene2_map.h"
#include "support/map_pictures.h"
#include "support/pictures.h"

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
  engine::Ref<engine::DisplayObject> part(const std::string& name) { return find(map()->view(), name); }
  // The middle of door `id`'s star slot k (1 to 3) on the canvas: the slots
  // stand 50 apart, their tops 165 above the door's centre, 54.4 high.
  engine::RectF starSlot(int id, int k) {
    const engine::RectF door = find(map()->scrollView()->content(), "door" + std::to_string(id))->contentBounds();
    const float x = door.x + door.w / 2 + 50.0f * static_cast<float>(k - 2);
    const float y = door.y + door.h / 2 - 165 + 27.2f;
    return {x - 12, y - 12, 24, 24};
  }
  // A door's panel between its light and its number plate, where an open
  // door glows and a shut one is green.
  engine::RectF doorPanel(int id) {
    const engine::RectF b = find(map()->scrollView()->content(), "door" + std::to_string(id))->contentBounds();
    return {b.x + b.w / 4, b.y + b.h * 0.12f, b.w / 2, b.h * 0.18f};
  }
};

bool green(const engine::Color& c) { return c.g > c.r + 0.08f && c.g > c.b; }
// The open door's lit inside: warm and bright.
bool glowing(const engine::Color& c) { return c.r > 0.85f && c.g > 0.6f && c.b < c.g; }

TEST_F(MapPictures, TheTowerWithOpenDoorsAndStars) {
  const double times[] = {25, 33, 45, 28, 38, 29, 60, 31, 27, 44, 35};
  for (int i = 0; i < 11; ++i) {
    dataControl().setLevelCompleted(i);
    dataControl().setLevelHighscore(i, times[i]);
  }
  enterMap();
  const testsupport::Picture picture = save("map_hub.png");
  // Doors 9 to 12 stand in view (ids 8 to 11): 27 s earns all three stars,
  // 44 s the first alone, 35 s two; door 12 is open and unplayed, 13 shut.
  for (int k = 1; k <= 3; ++k) EXPECT_GT(picture.share(starSlot(8, k), testsupport::golden), 0.5) << "door 9, star " << k;
  EXPECT_GT(picture.share(starSlot(9, 1), testsupport::golden), 0.5);
  for (int k = 2; k <= 3; ++k) EXPECT_LT(picture.share(starSlot(9, k), testsupport::golden), 0.05) << "door 10, star " << k;
  EXPECT_GT(picture.share(starSlot(10, 2), testsupport::golden), 0.5);
  EXPECT_LT(picture.share(starSlot(10, 3), testsupport::golden), 0.05);
  for (int k = 1; k <= 3; ++k) EXPECT_LT(picture.share(starSlot(11, k), testsupport::golden), 0.05) << "door 12";
  EXPECT_GT(picture.share(doorPanel(11), glowing), 0.6) << "door 12 open";
  EXPECT_GT(picture.share(doorPanel(12), green), 0.6) << "door 13 shut";
  EXPECT_LT(picture.share(doorPanel(12), glowing), 0.05);
}

TEST_F(MapPictures, AStoryPage) {
  enterMap();
  tapDoor(0);
  tap(384, 600);
  tap(384, 600);  // page 3: the robot answers from the right
  stepFor(2000);
  const testsupport::Picture robot = save("map_story_page.png");
  // The page typed in white over the black band, the speaker's name above
  // it, and the robot's orange head on the right of the band, not the left.
  EXPECT_GT(robot.shareOver(part("storyText"), testsupport::nearWhite), 0.08);
  EXPECT_GT(robot.shareOver(part("storyName"), testsupport::nearWhite), 0.08);
  // The speakers' heads stand 555 to 680 units above the band's bottom.
  const float bottom = static_cast<float>(game::globals().G_displayBottom);
  EXPECT_GT(robot.share({470, bottom - 630, 220, 70}, testsupport::golden), 0.2) << "the robot on the right";
  EXPECT_LT(robot.share({78, bottom - 630, 220, 70}, testsupport::golden), 0.1);
  tap(384, 600);  // page 4: the doctor again, on the left
  stepFor(2500);
  const testsupport::Picture doctor = save("map_story_page_doctor.png");
  EXPECT_GT(doctor.shareOver(part("storyText"), testsupport::nearWhite), 0.08);
  // His white hair, on the left this time.
  EXPECT_GT(doctor.share({20, bottom - 680, 300, 110}, testsupport::nearWhite), 0.15) << "the doctor on the left";
  EXPECT_LT(doctor.share({448, bottom - 680, 300, 110}, testsupport::nearWhite), 0.1);
}

TEST_F(MapPictures, TheOutOfLivesDialog) {
  // The last life spent just now, so the map's timer gives none back.
  dataControl().increaseLives(-5);
  dataControl().setLifeTime(static_cast<double>(clock_.wallSeconds()));
  dataControl().coinPrizeCollected(55);
  enterMap();
  tapDoor(0);
  stepFor(1500);
  const testsupport::Picture picture = save("map_out_of_lives.png");
  // The dialog's text in white and its golden refill button stand in the
  // middle, and no story page opened.
  EXPECT_GT(picture.shareOver(part("outOfLivesText"), testsupport::nearWhite), 0.08);
  EXPECT_GT(picture.shareOver(part("button_buylives"), testsupport::golden), 0.2);
  EXPECT_FALSE(map()->storyGroup());
}

}  // namespace
