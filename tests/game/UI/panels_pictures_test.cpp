// Pictures of the shops and the settings panel, open over the level map on
// a 16:9 screen, drawn offscreen with the real atlases and fonts and written
// into the build folder for review: panel_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "UI/widget_buyCoins.h"
#include "UI/widget_buyboosts.h"
#include "UI/widget_settings.h"
#include "scenes/game/dataControl.h"
#include "scenes/scene2_map.h"
#include "support/ui_fixture.h"

namespace {

constexpr int kPixelWidth = 720;
constexpr int kPixelHeight = 1280;

class PanelPictures : public uitest::UiFixture {
 protected:
  std::unique_ptr<engine::Runtime> makeRuntime() override {
    return engine::Runtime::offscreen(clock_, kPixelWidth, kPixelHeight);
  }
  void SetUp() override {
    UiFixture::SetUp();
    game::setGlobals(game::computeDisplayGlobals(kPixelWidth, kPixelHeight));
    game::registerRunScenes(rt().scenes());
    for (int i = 0; i < 6; ++i) game::dataControl().setLevelCompleted(i);
    rt().scenes().gotoScene(game::kScene2MapName);
    stepFor(1600);  // the gates are open
    ASSERT_NE(map(), nullptr);
  }
  void TearDown() override {
    game::widget_settings().DestroySettings();
    game::widget_buyboosts().DestroySettings();
    game::widget_buyCoins().destroy();
    UiFixture::TearDown();
  }
  game::Scene2Map* map() {
    return dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName));
  }
  void save(const std::string& file) {
    const std::string path = std::string(VANTOREL_BINARY_DIR) + "/" + file;
    std::filesystem::remove(path);
    ASSERT_TRUE(rt().savePicture(map()->viewRef(), path));
    EXPECT_GT(std::filesystem::file_size(path), 10000u) << path;
  }
};

TEST_F(PanelPictures, TheSettingsPanel) {
  ASSERT_FALSE(game::widget_settings().CreateSettings(map()->view()));
  stepFor(2400);  // open, the cogs turned a little
  save("panel_settings.png");
  tap(384, game::WidgetSettings::kCog1Y);
  stepFor(300);
  save("panel_settings_music_off.png");
}

TEST_F(PanelPictures, ThePowerUpShopOfEachKind) {
  for (const char* kind : {"PP", "Sh", "Sc", "key"}) {
    ASSERT_FALSE(game::widget_buyboosts().CreateSettings(map()->view(), {}, kind, nullptr));
    stepFor(1500);
    save(std::string("panel_powerup_") + kind + ".png");
    game::widget_buyboosts().DestroySettings();
  }
}

TEST_F(PanelPictures, TheNutShopOverThePowerUpShop) {
  game::dataControl().totalCoins = 5;
  ASSERT_FALSE(game::widget_buyboosts().CreateSettings(map()->view(), {}, "PP", nullptr));
  stepFor(1500);
  tap(game::WidgetBuyBoosts::kBuyX, game::WidgetBuyBoosts::rowY(0));
  stepFor(1500);
  ASSERT_EQ(game::widget_buyCoins().panel().state(), game::ShopPanel::State::Open);
  save("panel_nutshop.png");
}

}  // namespace
