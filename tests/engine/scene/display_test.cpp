// Display list structure, handles, transforms and what the null renderer
// is asked to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/render/null_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "support/canvas.h"

namespace engine {
namespace {

// Checks how display objects are kept, placed and drawn, on a headless runtime whose renderer
// records draw commands. Tests build a small tree on the stage, call step() when they need a
// frame, then read the tree or the recorded commands. Groups own their children while tests hold
// Ref handles, which turn empty on removal although the object itself is released at the next
// step. The picture tests write into a temporary directory and load the PNG back.
class DisplayTest : public ::testing::Test {
 protected:
  ManualClock clock;
  std::unique_ptr<Runtime> rt = Runtime::headless(clock, testsupport::canvas());
  // Unchecked cast: it holds only as long as the headless runtime is built with a NullRenderer.
  NullRenderer& null() { return static_cast<NullRenderer&>(rt->renderer()); }

  // Lists children from back to front, since index 0 is the one drawn first.
  std::vector<std::string> names(const Group& g) {
    std::vector<std::string> out;
    for (int i = 0; i < g.numChildren(); ++i) out.push_back(g.child(i)->name);
    return out;
  }
  Ref<Rect> named(Group& g, const std::string& n) {
    auto r = g.emplace<Rect>(10, 10);
    r->name = n;
    return r;
  }
};

TEST_F(DisplayTest, InsertOrderAndMovesBetweenGroups) {
  auto g = rt->stage().emplace<Group>();
  auto a = named(*g, "a");
  auto b = named(*g, "b");
  g->insert(0, std::make_unique<Rect>(1, 1));
  g->child(0)->name = "first";
  // The group holds first, a, b at this point, so index 99 is brought down to 3.
  g->insert(99, std::make_unique<Rect>(1, 1));  // clamped: on top
  g->child(3)->name = "top";
  EXPECT_EQ(names(*g), (std::vector<std::string>{"first", "a", "b", "top"}));
  a->toFront();
  b->toBack();
  EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "first", "top", "a"}));

  auto other = rt->stage().emplace<Group>();
  a->x = 42;
  // Passing a handle moves the living object instead of adding a new one, so g loses it and the
  // handle a still resolves.
  EXPECT_TRUE(other->insert(a));
  EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "first", "top"}));
  EXPECT_EQ(a->parent(), other.get());
  EXPECT_FLOAT_EQ(a->x, 42);  // local place kept
  EXPECT_TRUE(a);

  // A group never goes inside itself.
  auto inner = other->emplace<Group>();
  // inner already sits in other, so accepting this would close a loop of parents; insert refuses
  // with false.
  EXPECT_FALSE(inner->insert(other));
  EXPECT_FALSE(other->insert(other));
}

// Lifting in order ends as toFront on each in turn would, whether the
// objects already stood so at the top (nothing to move) or not.
TEST_F(DisplayTest, LiftingInOrderEndsAsLiftingEachInTurn) {
  struct Case {
    std::vector<std::string> lift;
    std::vector<std::string> before;  // of g, then of h
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {{"c", "d"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},            // in place
      {{"b", "d"}, {"a", "b", "c", "d"}, {"a", "c", "b", "d"}},            // one under
      {{"d", "c"}, {"a", "b", "c", "d"}, {"a", "b", "d", "c"}},            // swapped
      {{"c", "c", "d"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},       // listed twice
      {{"d", "c", "d"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},       // twice, in place
      {{"c", "x", "d"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},       // other group, in place
      {{"x", "c", "y", "d"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},  // other group moved
      {{}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    auto g = rt->stage().emplace<Group>();
    auto h = rt->stage().emplace<Group>();
    std::map<std::string, Ref<Rect>> all;
    for (const std::string& n : c.before) all[n] = named(*g, n);
    all["y"] = named(*h, "y");
    all["x"] = named(*h, "x");
    std::vector<DisplayObject*> lift;
    for (const std::string& n : c.lift) lift.push_back(all.at(n).get());
    // What each in turn gives the other group.
    std::vector<std::string> inTurn = {"y", "x"};
    for (const std::string& n : c.lift) {
      if (n != "x" && n != "y") continue;
      inTurn.erase(std::find(inTurn.begin(), inTurn.end(), n));
      inTurn.push_back(n);
    }
    DisplayObject::toFrontInOrder(lift);
    EXPECT_EQ(names(*g), c.after);
    EXPECT_EQ(names(*h), inTurn);
    g->removeSelf();
    h->removeSelf();
  }
  // A detached or removed object is passed over, as toFront passes it.
  auto g = rt->stage().emplace<Group>();
  auto a = named(*g, "a");
  auto b = named(*g, "b");
  Rect loose(1, 1);
  DisplayObject::toFrontInOrder({a.get(), &loose});
  EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "a"}));
}

TEST_F(DisplayTest, RemovingAGroupEmptiesEveryHandleInside) {
  auto g = rt->stage().emplace<Group>();
  auto inner = g->emplace<Group>();
  auto leaf = inner->emplace<Circle>(5);
  Ref<DisplayObject> asBase = leaf;
  // as<T>() checks the real type of the object: the circle is found through its base handle, a
  // wrong type gives an empty one.
  EXPECT_TRUE(asBase.as<Circle>());
  EXPECT_FALSE(asBase.as<Rect>());
  g->removeSelf();
  EXPECT_FALSE(g);
  EXPECT_FALSE(inner);
  EXPECT_FALSE(leaf);
  EXPECT_FALSE(asBase);
  EXPECT_EQ(rt->stage().numChildren(), 1);  // the scene layer only
  // The group, its inner group and the leaf count as one entry, because the subtree is released as
  // a whole.
  EXPECT_EQ(rt->stage().pendingReleases(), 1u);  // kept until the frame's removal point
  rt->step();
  EXPECT_EQ(rt->stage().pendingReleases(), 0u);
}

TEST_F(DisplayTest, AWhileAliveCallbackRunsOnlyWhileItsObjectResolves) {
  struct Owner {
    std::vector<int> seen;
  } owner;
  auto view = rt->stage().emplace<Group>();
  auto add = whileAlive(view, &owner, [](Owner* o, int a, int b) { o->seen.push_back(a + b); });
  // The copy in the std::function follows the same view as add, so both go quiet on its removal:
  // 1+2 and 3+4 are noted, 5+6 is dropped.
  std::function<void(int, int)> stored = add;  // kept the way deferred work keeps it
  stored(1, 2);
  add(3, 4);
  view->removeSelf();
  stored(5, 6);
  EXPECT_EQ(owner.seen, (std::vector<int>{3, 7}));
}

TEST_F(DisplayTest, AnObjectOnTheStageKnowsItsRuntime) {
  auto g = rt->stage().emplace<Group>();
  auto deep = g->emplace<Group>()->emplace<Rect>(5, 5);
  EXPECT_EQ(runtimeOf(*deep), rt.get());
  EXPECT_EQ(runtimeOf(rt->sceneLayer()), rt.get());
  Rect detached(5, 5);
  EXPECT_EQ(runtimeOf(detached), nullptr);
  // A raw pointer on purpose: a handle would be empty after the removal. It may be read below only
  // because no step() has released the group yet.
  Group* inner = deep->parent();
  g->removeSelf();
  EXPECT_EQ(runtimeOf(*inner), nullptr) << "a removed group is on no stage";
  Stage own;
  EXPECT_EQ(runtimeOf(own), nullptr);
}

TEST_F(DisplayTest, LocalAndContentCoordinatesRoundTrip) {
  auto g = rt->stage().emplace<Group>();
  g->x = 100;
  g->y = 50;
  // Scale has to apply before rotation. Turned first, (10, 0) would become (0, 10), which xScale
  // leaves alone, and the result would be y 60 instead of 70.
  g->rotation = 90;
  g->xScale = 2;
  auto r = g->emplace<Rect>(20, 10);
  r->x = 10;
  const Vec2 c = r->localToContent({0, 0});
  // (10, 0) scaled by 2 -> (20, 0), turned 90 degrees clockwise -> (0, 20).
  EXPECT_NEAR(c.x, 100, 1e-4);
  EXPECT_NEAR(c.y, 70, 1e-4);
  const Vec2 back = r->contentToLocal(c);
  EXPECT_NEAR(back.x, 0, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
  const RectF bounds = r->contentBounds();
  EXPECT_NEAR(bounds.w, 10, 1e-3);  // the rect's 10 high now runs along x
  EXPECT_NEAR(bounds.h, 40, 1e-3);  // its 20 wide doubled, along y
}

TEST_F(DisplayTest, DrawsInOrderWithAnchorsMirrorAndAlpha) {
  auto tex = makeSolidTexture(64, 32, Color{1, 0, 0, 1});
  ImageSheet sheet{tex, {SheetFrame{"left", {0, 0, 32, 32}}, SheetFrame{"right", {32, 0, 32, 32}}}};
  ASSERT_EQ(sheet.findFrame("right"), 1);
  // Frame indices start at 0, so with two frames index 2 is out of range and yields null.
  EXPECT_EQ(Image::fromSheet(sheet, 2, 10, 10), nullptr);

  auto g = rt->stage().emplace<Group>();
  g->alpha = 0.5f;
  auto img = g->insert(Image::fromSheet(sheet, 1, 100, 50));
  img->x = 200;
  img->y = 100;
  img->anchorX = 0;  // left edge at x
  img->anchorY = 0;
  img->xScale = -1;  // mirrored: drawn leftwards from x
  auto hidden = g->emplace<Rect>(10, 10);
  hidden->isVisible = false;
  auto text = g->emplace<Text>("Hi", TextStyle{"Roboto-Black", 30, TextAlign::Center});
  rt->step();

  const auto& cmds = null().commands();
  // Three children but two commands: the hidden rect leaves no trace in the list.
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].kind, DrawCommand::Kind::Image);
  EXPECT_EQ(cmds[0].texture, tex);
  EXPECT_FLOAT_EQ(cmds[0].src.x, 32);
  // Corners run top-left, top-right, bottom-right as seen in the source picture, not on screen.
  // Mirroring therefore swaps no entries: p[1] lands at 200 - 100 = 100, left of p[0].
  EXPECT_FLOAT_EQ(cmds[0].quad.p[0].x, 200);   // the source's top-left corner stays at x
  EXPECT_FLOAT_EQ(cmds[0].quad.p[1].x, 100);   // its top-right went left
  EXPECT_FLOAT_EQ(cmds[0].quad.p[2].y, 150);
  // The group's 0.5 is multiplied into the image, whose own alpha was left as it was.
  EXPECT_FLOAT_EQ(cmds[0].color.a, 0.5f);
  EXPECT_EQ(cmds[1].kind, DrawCommand::Kind::Text);
  EXPECT_EQ(cmds[1].text, "Hi");
  EXPECT_GT(text->measuredWidth(), 10);
  // The text box is centred on its place.
  EXPECT_NEAR(cmds[1].quad.p[0].x + cmds[1].quad.p[1].x, 0, 1e-3);
}

TEST_F(DisplayTest, TrimmedFramesKeepTheirPlaceInTheFullPicture) {
  auto tex = makeSolidTexture(10, 10, Color{});
  // The 5, 5 is the piece's offset in the full picture. Drawn at 40 for 20, a source pixel covers
  // 2 units, so the piece starts 10 in from 80 and is 20 wide.
  SheetFrame f{"t", {0, 0, 10, 10}, 5, 5, 20, 20};  // a 10 x 10 piece of a 20 x 20 picture
  auto img = rt->stage().emplace<Image>(tex, f, 40, 40);
  img->x = 100;
  img->y = 100;
  rt->step();
  const auto& q = null().commands().at(0).quad;
  EXPECT_FLOAT_EQ(q.p[0].x, 90);  // box 80..120, piece from a quarter in
  EXPECT_FLOAT_EQ(q.p[2].x, 110);
}

TEST_F(DisplayTest, ClipsArePushedAroundTheirGroup) {
  auto g = rt->stage().emplace<Group>();
  g->x = 10;
  g->clip = RectF{0, 0, 100, 100};
  g->emplace<Rect>(50, 50);
  rt->step();
  const auto& cmds = null().commands();
  // Push, the rect, pop. The pop must follow the group's last child, or the clip would cut what is
  // drawn after it.
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].kind, DrawCommand::Kind::PushClip);
  // The clip is given in the group's own coordinates and arrives moved by its x: 0 + 10.
  EXPECT_FLOAT_EQ(cmds[0].src.x, 10);
  EXPECT_EQ(cmds[2].kind, DrawCommand::Kind::PopClip);
}

TEST_F(DisplayTest, SavesAGroupPictureHeadless) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("vantorel_scene_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto g = rt->stage().emplace<Group>();
  auto r = g->emplace<Rect>(100, 100);
  r->x = 384;
  r->y = 691;
  r->fill = Color{0, 1, 0, 1};
  const std::string jpg = (dir / "Default.jpg").string();
  const std::string png = (dir / "shot.png").string();
  EXPECT_TRUE(rt->savePicture(g, jpg));
  EXPECT_TRUE(rt->savePicture(g, png));
  auto back = loadTexture(png);
  ASSERT_NE(back, nullptr);
  // The picture is cropped to the group's bounds, 100 wide, so pixel (50, 50) is the middle of the
  // rect.
  EXPECT_EQ(back->width(), 100);
  const Color c = back->pixel(50, 50);
  EXPECT_GT(c.g, 0.9f);
  EXPECT_LT(c.r, 0.1f);
  EXPECT_GT(std::filesystem::file_size(jpg), 100u);
  EXPECT_FALSE(rt->savePicture(Ref<DisplayObject>(), png));
  std::filesystem::remove_all(dir);
}

// Drawn at once, written off the frame: the answer comes at a later step,
// only to an owner that is still there, and the file under the name is
// either the old one or the whole new one.
TEST_F(DisplayTest, SavesAPictureInTheBackgroundAndAnswersOnlyALiveOwner) {
  const auto dir = std::filesystem::temp_directory_path() / ("vantorel_scene_bg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "shot.png").string();
  // An older file under the name, which the finished picture has to replace.
  std::ofstream(png) << "old";
  auto g = rt->stage().emplace<Group>();
  auto r = g->emplace<Rect>(100, 100);
  r->x = 384;
  r->y = 691;
  r->fill = Color{0, 0, 1, 1};
  auto owner = rt->stage().emplace<Group>();
  std::vector<bool> answers;
  ASSERT_TRUE(rt->savePictureInBackground(g, png, [&answers](bool saved) { answers.push_back(saved); },
                                          Owner(owner)));
  // A second one whose owner goes before the answer.
  auto gone = rt->stage().emplace<Group>();
  // Pushes the opposite of the result, so a wrongly delivered answer would show up as an extra
  // false in the list.
  ASSERT_TRUE(rt->savePictureInBackground(g, (dir / "other.png").string(),
                                          [&answers](bool saved) { answers.push_back(!saved); }, Owner(gone)));
  gone->removeSelf();
  // Waits until both files are written. The answers still stay back, because they are handed out
  // by step() and not by the background work.
  rt->background().waitIdle();
  EXPECT_TRUE(answers.empty());
  rt->step();
  EXPECT_EQ(answers, std::vector<bool>{true});
  auto back = loadTexture(png);
  ASSERT_NE(back, nullptr);
  EXPECT_GT(back->pixel(50, 50).b, 0.9f);
  EXPECT_TRUE(std::filesystem::exists(dir / "other.png")) << "written even though nobody waits for it";
  EXPECT_FALSE(std::filesystem::exists(png + ".part"));
  // With nothing to draw the call itself reports the failure and the callback is dropped, so
  // answers stays at one entry.
  EXPECT_FALSE(rt->savePictureInBackground(Ref<DisplayObject>(), png, [&answers](bool) { answers.push_back(false); }));
  rt->step();
  EXPECT_EQ(answers.size(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
