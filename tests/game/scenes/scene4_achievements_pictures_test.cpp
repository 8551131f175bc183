// Pictures of the achievements screen on a 16:9 screen, drawn offscreen
// with the real atlases and fonts and written into the build folder: the
// list with locked, claimable and claimed rows, and the same list scrolled
// down after a claim.
#include <gtest/gtest.h>

#include <string>

#include "scenes/game/dataControl.h"
#include "scenes/scene1_main.h"
#include "scenes/scene2_map.h"
#include "scenes/scene4_achievements.h"
#include "support/ui_fixture.h"

namespace {

using game::dataControl;

class AchievementsPictures : public uitest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    installPlatform();
    game::registerRunScenes(rt().scenes());
  }
  game::Scene4Achievements* screen() {
    return dynamic_cast<game::Scene4Achievements*>(rt().scenes().getScene(game::kScene4AchievementsName));
  }
  void save(const std::string& file) { savePicture(screen()->viewRef(), file); }
};

TEST_F(AchievementsPictures, LockedClaimableAndClaimedRows) {
  for (int i = 0; i < 11; ++i) dataControl().setLevelCompleted(i);
  dataControl().coinPrizeCollected(245);
  for (const char* id : {"feelingjumpy", "antisentinel", "nutcollector", "pocketnuts"}) {
    dataControl().unlockAchievement(id);
  }
  dataControl().claimAchievement("feelingjumpy");
  rt().scenes().gotoScene(game::kScene2MapName);
  stepFor(1600);
  auto* map = dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName));
  ASSERT_NE(map, nullptr);
  map->openAchievements();
  stepFor(1000);
  ASSERT_NE(screen(), nullptr);
  save("achievements.png");

  // The enemies and nuts further down, after claiming the first of them.
  screen()->list()->scrollToPosition(std::nullopt, -game::kAchievementRowPitch * 9);
  step();
  const auto& rows = screen()->rows();
  const auto& antisentinel = rows[10];
  ASSERT_EQ(antisentinel.id, "antisentinel");
  ASSERT_TRUE(antisentinel.button);
  const engine::RectF b = antisentinel.button->contentBounds();
  tap(b.x + b.w / 2, b.y + b.h / 2);
  step();
  save("achievements_claimed.png");
}

}  // namespace
