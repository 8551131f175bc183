// Pictures of the shops and the settings panel, open over the level map on
// a 16:9 screen, drawn offscreen with the real atlases and fonts and written
// into the build folder for review: panel_*.png (the six offers too).
#include <gtest/gtest.h>

#include <string>

#include "UI/widget_buyCoins.h"
#include "UI/widget_buyOffer.h"
#include "UI/widget_buyboosts.h"
#include "UI/widget_settings.h"
#include "scenes/game/dataControl.h"
#include "support/map_pictures.h"

namespace {

class PanelPictures : public uitest::MapPictures {
 protected:
  void SetUp() override {
    MapPictures::SetUp();
    for (int i = 0; i < 6; ++i) game::dataControl().setLevelCompleted(i);
    enterMap();
  }
  void TearDown() override {
    game::widget_settings().DestroySettings();
    game::widget_buyboosts().DestroySettings();
    game::widget_buyCoins().destroy();
    game::widget_buyOffer().destroy();
    MapPictures::TearDown();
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

TEST_F(PanelPictures, EachSpecialOffer) {
  for (int code = 1; code <= 6; ++code) {
    game::widget_buyOffer().createOfferBuyDialog(map()->view(), code);
    game::widget_buyOffer().showOffersBuyDialog({});
    stepFor(1500);
    save("panel_offer" + std::to_string(code) + ".png");
    game::widget_buyOffer().destroy();
  }
}

}  // namespace
