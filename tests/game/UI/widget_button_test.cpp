// The button factory: what each kind draws where, what its tap does, and
// the share plate's offset hit area and message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/widget_button.h"
#include "scenes/game/dataControl.h"
#include "engine/base/service.h"
#include "engine/device/device_info.h"
#include "support/fake_device.h"
#include "support/ui_fixture.h"

namespace {

// The fixture lays a full-size rect in a group and counts the taps that reach it. Buttons built
// into that group afterwards lie above the rect, so tapsBelow shows which taps a button let
// through. The tests build buttons through the factory, check the objects it adds by their child
// index, then tap on and just outside the edges.
class WidgetButton : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    group = rt().stage().emplace<engine::Group>();
    below = group->emplace<engine::Rect>(768, 1382);
    below->x = 384;
    below->y = 691;
    below->onTap = [this](const engine::TapEvent&) {
      ++tapsBelow;
      return true;
    };
  }
  engine::Ref<engine::Group> group;
  engine::Ref<engine::Rect> below;
  int tapsBelow = 0;
};

// One row of the menu test: the kind handed to the factory and the text its label must then show.
struct MenuCase {
  const char* kind;
  const char* label;  // the English text of its key
};

TEST_F(WidgetButton, MenuKindsDrawPlateLabelAndHitAreaInThatOrder) {
  const MenuCase cases[] = {{"buylives", "Refill lives"}, {"buycoins", "Get nuts"},
                            {"backtomap", "Map"},         {"continue", "Continue"},
                            {"map", "Map"},               {"play", "Play again"}};
  for (const MenuCase& c : cases) {
    // Each kind gets its own subgroup, so its pieces are numbered from 0 whatever the group
    // already holds.
    auto buttons = group->emplace<engine::Group>();
    int taps = 0;
    game::Button b = game::newButton(c.kind, 300, 500, *buttons, {[&taps] { ++taps; }});
    ASSERT_TRUE(b.params.callback) << c.kind;
    ASSERT_EQ(buttons->numChildren(), 3) << c.kind;
    auto plate = buttons->child(0).as<engine::Image>();
    ASSERT_TRUE(plate) << c.kind;
    EXPECT_EQ(plate->name, "Menu_Button_1");
    EXPECT_FLOAT_EQ(plate->width, 288);
    EXPECT_FLOAT_EQ(plate->height, 102);
    auto label = buttons->child(1).as<engine::Text>();
    ASSERT_TRUE(label) << c.kind;
    EXPECT_EQ(label->text(), c.label) << c.kind;
    EXPECT_EQ(label->style().size, 40);
    EXPECT_EQ(label->style().font, "Roboto-Black");
    EXPECT_EQ(label->fill, engine::Color::rgb255(54, 36, 14));
    EXPECT_FLOAT_EQ(label->x, 300);
    EXPECT_FLOAT_EQ(label->y, 500);
    auto area = buttons->child(2).as<engine::Rect>();
    ASSERT_TRUE(area) << c.kind;
    // The area is not drawn yet still takes taps, which is why both flags are checked.
    EXPECT_FALSE(area->isVisible);
    EXPECT_TRUE(area->isHitTestable);
    EXPECT_FALSE(area->onTouch) << "taps only: no press feedback";

    // Every tap runs the callback again and none reaches what lies behind;
    // the hit area's edges are the plate's.
    tap(300 + 143, 500 + 50);
    tap(300, 500);
    EXPECT_EQ(taps, 2) << c.kind;
    // The plate is 288 by 102, so it reaches 144 units to each side and 51 up and down. The tap at
    // 143, 50 was just inside; 146 is two units past the right edge and falls through to the rect
    // behind.
    tap(300 + 146, 500);
    EXPECT_EQ(taps, 2) << c.kind;
    // The callback refers to this round's local counter, so the button has to go before the
    // counter does.
    buttons->removeSelf();
  }
  // Six kinds with one deliberate miss each; the two hits per kind must add nothing.
  EXPECT_EQ(tapsBelow, 6) << "only the taps beside the buttons";
}

TEST_F(WidgetButton, AnUnknownKindBuildsNothingButKeepsItsParams) {
  int taps = 0;
  // Kinds are matched by exact case: "continue" is known, "Continue" is not.
  game::Button b = game::newButton("Continue", 300, 500, *group, {[&taps] { ++taps; }});
  // The one child is the rect from SetUp.
  EXPECT_EQ(group->numChildren(), 1) << "only what was there";
  ASSERT_TRUE(b.params.callback);
  b.params.callback();
  EXPECT_EQ(taps, 1);
}

TEST_F(WidgetButton, SharePlateSitsAboveTheCentreOfItsHitArea) {
  fakes::FakeShareSheet sheet;
  engine::device::DeviceInfo device({.platformName = "Android"});
  // The guards are declared after the sheet and the device they refer to, so they are destroyed
  // first.
  engine::ServiceGuard<engine::device::ShareSheet> sheetGuard(sheet);
  engine::ServiceGuard<engine::device::DeviceInfo> deviceGuard(device);
  game::newButton("share", 384, 700, *group, {});
  // The rect from SetUp is child 0; the button adds three objects after it, starting with the
  // plate at 1 and the picture at 2.
  ASSERT_EQ(group->numChildren(), 4);
  auto plate = group->child(1).as<engine::Image>();
  auto picture = group->child(2).as<engine::Image>();
  ASSERT_TRUE(plate && picture);
  EXPECT_EQ(plate->name, "Panel_1_ShareStorage");
  // The button was asked for at y 700 and the plate sits 27 units higher. The picture is placed
  // from the same point, 9 to the right and 30 up.
  EXPECT_FLOAT_EQ(plate->y, 673);
  EXPECT_FLOAT_EQ(plate->width, 420);
  EXPECT_EQ(picture->name, "Menu_Share1");
  EXPECT_FLOAT_EQ(picture->x, 393);
  EXPECT_FLOAT_EQ(picture->y, 670);

  // The plate spans 593 to 753, the hit area 620 to 780.
  tap(384, 600);  // on the plate's top 27 units
  // 600 is on the plate but above the hit area's top at 620, so nothing is shared and the rect
  // behind gets the tap, the one counted at the end.
  EXPECT_TRUE(sheet.shares.empty());
  tap(384, 775);  // below the plate, inside the hit area
  ASSERT_EQ(sheet.shares.size(), 1u);
  EXPECT_EQ(sheet.shares[0].form, "popup:share");
  ASSERT_FALSE(sheet.shares[0].items.empty());
  // The text comes first and the picture second, so the order of the items is checked too.
  EXPECT_EQ(sheet.shares[0].items[0],
            "text:I reached layer 0 and my circuits got fried. Vantorel is super fun, have you tried?");
  EXPECT_EQ(sheet.shares[0].items[1], "image:" + docs_.path() + "/Default.jpg");
  EXPECT_EQ(tapsBelow, 1);
}

TEST(ShareMessage, HighScoreInItsShortestForm) {
  EXPECT_EQ(game::shareMessage(12), "I reached layer 12 and my circuits got fried. Vantorel is super fun, have you tried?");
  // The search text has a word on both sides of the number, so trailing digits as in 31.250000
  // would make it fail.
  EXPECT_NE(game::shareMessage(31.25).find("layer 31.25 and"), std::string::npos);
}

}  // namespace
