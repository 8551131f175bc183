// Pictures of the shops and the settings panel, open over the level map on
// a 16:9 screen, drawn offscreen with the real atlases and fonts and written
// into the build folder for review: panel_*.png (the six offers too, each
// probed for its title, its text and its green BUY plate).
#include <gtest/gtest.h>

#include <string>

#include "UI/widget_buyCoins.h"
#include "UI/widget_buyOffer.h"
#include "UI/widget_buyboosts.h"
#include "UI/widget_settings.h"
#include "scenes/game/dataControl.h"
#include "support/map_pictures.h"
#include "support/pictures.h"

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

// The offer's title, drawn pale grey while it pulses.
bool light(const engine::Color& c) { return testsupport::brightness(c) > 0.6f; }
bool green(const engine::Color& c) { return c.g > 0.5f && c.g > c.r + 0.2f && c.g > c.b + 0.2f; }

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
    const testsupport::Picture picture = save("panel_offer" + std::to_string(code) + ".png");
    engine::Group& panel = map()->view();
    EXPECT_GT(picture.shareOver(find(panel, "offerTitle"), light), 0.05) << "offer " << code;
    EXPECT_GT(picture.shareOver(find(panel, "offerText"), testsupport::nearWhite), 0.05) << "offer " << code;
    EXPECT_GT(picture.shareOver(find(panel, "buyOffer"), green), 0.3) << "offer " << code;
    game::widget_buyOffer().destroy();
  }
}

}  // namespace
