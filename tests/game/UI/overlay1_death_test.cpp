// The level end overlay's end of the level, on the road a player takes: the
// run ends in the game scene, the overlay shows the time cut to hundredths,
// checks the enemy and nut achievements with the lifetime totals (this run
// included), closes the run in the progress store and so registers the
// device for push messages.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "UI/overlay1_death.h"
#include "engine/device/device_info.h"
#include "scripts/pushController.h"
#include "support/scene_fixture.h"

namespace {

using engine::Json;
using game::dataControl;
using game::localStorage;
using game::playerControl;

class EndOverlay : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    game::installPushController(std::make_unique<game::PushController>(notifications_, device_));
    game::pushController()->setRegistrationSender([sent = registrations_](const std::string&) { ++*sent; });
  }
  void TearDown() override {
    game::installPushController(nullptr);
    RunFixture::TearDown();
  }

  // Plays, ends the run as `end` does, and waits for the overlay's routine.
  void playAndEnd(void (*end)()) {
    enterAndPlay(0);
    step(10);
    end();
    step(61);
    ASSERT_EQ(overlay(), game::kOverlay1DeathName);
    step(45);  // the panel has closed and the end of the level has run
  }
  std::optional<std::string> text(const std::string& content) {
    engine::Scene* s = rt().scenes().getScene(game::kOverlay1DeathName);
    if (!s) return std::nullopt;
    for (int i = 0; i < s->view().numChildren(); ++i) {
      if (auto t = s->view().child(i).as<engine::Text>(); t && t->text() == content) return t->text();
    }
    return std::nullopt;
  }

  engine::device::DeviceInfo device_;
  std::shared_ptr<int> registrations_ = std::make_shared<int>(0);
};

TEST_F(EndOverlay, ChecksTheRunsAchievementsThenClosesTheRunAndRegistersTheDevice) {
  // Lifetime totals one short of two achievements; this run adds the one.
  localStorage().write("enemiesDefeated", 10);
  localStorage().write("collectedGold", 600);
  localStorage().write("deviceToken", "device-token-1");
  game::resetDataControlModule();
  playAndEnd([] {
    dataControl().addEnemyDefeated();
    dataControl().coinCollected();
    playerControl().die(false);
  });
  auto& d = dataControl();
  EXPECT_TRUE(d.isAchievementUnlocked("antisentinel")) << "the 11th enemy";
  EXPECT_TRUE(d.isAchievementUnlocked("robobank")) << "the 601st nut";
  EXPECT_FALSE(d.isAchievementUnlocked("sentinelbuster"));
  EXPECT_EQ(localStorage().read("Achievement_unclaimed"), Json(true));
  EXPECT_EQ(*registrations_, 1) << "endLevel registers the device";
  EXPECT_EQ(localStorage().read("TotalScore"), Json(d.lastScore));
}

TEST_F(EndOverlay, AWonRunShowsItsTimeAsItIsStored) {
  playAndEnd([] { playerControl().playerSuccess(); });
  // The run's clock, cut to hundredths: the same figure as the best time.
  const std::string shown = game::numberText(game::truncateToHundredths(dataControl().lastScore));
  EXPECT_TRUE(text(shown)) << shown;
  EXPECT_EQ(*registrations_, 0) << "no device token, no registration";
  EXPECT_EQ(dataControl().getLevelHighscore(0), game::truncateToHundredths(dataControl().lastScore));
}

}  // namespace
