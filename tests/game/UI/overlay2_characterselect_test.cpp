// The character-select placeholder shown over a scene through the scene
// manager, with and without params: its card, a tap that runs the callback
// once, and the fade that takes it away.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UI/overlay2_characterselect.h"
#include "main.h"
#include "support/ui_fixture.h"

namespace {

// The fixture registers the game's scenes and puts an empty scene underneath, so the card has
// something to lie over. Tests open the card through show(), which steps once after asking for the
// overlay, and then look at it by the name of the current overlay or as the scene object itself.
// One test checks the layout, the other follows a tap through to the overlay's removal.
class CharacterSelect : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    game::registerGameScenes(rt());
    rt().scenes().registerScene("test.below", [] { return std::make_unique<engine::Scene>(); });
    rt().scenes().gotoScene("test.below");
    step();
  }
  void show(engine::SceneParams params) {
    rt().scenes().showOverlay(game::kOverlay2CharacterSelectName, {.params = std::move(params)});
    step();
  }
  std::string overlay() { return rt().scenes().getSceneName("overlay"); }
  engine::Scene* card() { return rt().scenes().getScene(game::kOverlay2CharacterSelectName); }
};

TEST_F(CharacterSelect, ATitleCardOverTheWholeContentArea) {
  show({});
  ASSERT_EQ(overlay(), game::kOverlay2CharacterSelectName) << "shown at once";
  engine::Group& view = card()->view();
  ASSERT_EQ(view.numChildren(), 3);
  // Child 0 is the tap area and the two texts follow it. A rect's x and y are its centre, so 384
  // and 691 are half of 768 and 1382 and the area covers the content exactly.
  auto area = view.child(0).as<engine::Rect>();
  ASSERT_TRUE(area);
  EXPECT_FLOAT_EQ(area->width, 768);
  EXPECT_FLOAT_EQ(area->height, 1382);
  EXPECT_FLOAT_EQ(area->x, 384);
  EXPECT_FLOAT_EQ(area->y, 691);
  EXPECT_FLOAT_EQ(area->fill.a, 0) << "transparent";
  EXPECT_TRUE(area->isHitTestable);

  // The index is the child's place in the view, so the table also fixes the order: title first,
  // prompt second and 100 units lower.
  struct Line {
    int index;
    const char* text;
    float y, size;
  } lines[] = {{1, "Vantorel", 691, 70}, {2, "Tap to play", 791, 50}};
  for (const Line& l : lines) {
    auto text = view.child(l.index).as<engine::Text>();
    ASSERT_TRUE(text) << l.text;
    EXPECT_EQ(text->text(), l.text);
    EXPECT_FLOAT_EQ(text->x, 384);
    EXPECT_FLOAT_EQ(text->y, l.y);
    EXPECT_EQ(text->style().size, l.size);
    EXPECT_EQ(text->style().font, "Roboto-Black");
    EXPECT_EQ(text->style().align, engine::TextAlign::Center);
    EXPECT_FLOAT_EQ(text->style().wrapWidth, 400);
    EXPECT_EQ(text->fill, (engine::Color{1, 1, 1, 1}));
  }
}

TEST_F(CharacterSelect, ATapRunsTheCallbackOnceAndFadesTheCardOutIn100Ms) {
  // The first two cases differ: one passes empty SceneParams, the other a CharacterSelectParams
  // whose callback is unset. Both must still fade out without calling anything.
  struct Case {
    const char* what;
    bool withParams;
    bool withCallback;
  } cases[] = {{"no params", false, false}, {"params without a callback", true, false}, {"a callback", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter is shared because the lambda is copied along with the params; every copy then
    // counts into the same int.
    auto calls = std::make_shared<int>(0);
    game::CharacterSelectParams params;
    if (c.withCallback) params.callback = [calls] { ++*calls; };
    show(c.withParams ? engine::SceneParams(params) : engine::SceneParams());
    ASSERT_EQ(overlay(), game::kOverlay2CharacterSelectName);

    // Read before the first tap, so frames that pass during the taps count towards the fade.
    const double tappedAt = rt().timeMs();
    tap(100, 200);  // anywhere on the card
    tap(384, 691);  // again, while it fades
    EXPECT_EQ(*calls, c.withCallback ? 1 : 0);
    while (!overlay().empty() && rt().timeMs() - tappedAt < 1000) step();
    // The loop above gives up after 1000 ms, so a card that never leaves fails here instead of
    // hanging the test.
    EXPECT_TRUE(overlay().empty());
    EXPECT_GE(rt().timeMs() - tappedAt, 100) << "with its fade";
    // The upper bound is the 100 ms fade plus two thirtieths of a second, about 166.7 ms, because
    // the end can only be noticed on a frame.
    EXPECT_LE(rt().timeMs() - tappedAt, 100 + 2 * 1000.0 / 30);
    EXPECT_EQ(*calls, c.withCallback ? 1 : 0);
  }
}

}  // namespace
