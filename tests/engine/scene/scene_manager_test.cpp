// Scene lifecycle, fades, overlays and removal of hidden scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "support/canvas.h"

namespace engine {
namespace {

// Checks the order of scene events, and what is kept or destroyed, as scenes and overlays change.
// The scene manager builds LoggingScene objects through registered factories, and each writes its
// events into one shared Journal, which outlives the scenes. Tests queue requests on the manager,
// run frames with step() to have them carried out, then drain the journal with take() and compare
// the lines. A request has no effect on the journal before the next step, so skipping that call
// leaves the list empty.
struct Journal {
  std::vector<std::string> lines;
  int made = 0;
};

struct LevelParams {
  int level = 0;
};

// Writes every event it gets; counts how often its state was fresh.
class LoggingScene : public Scene {
 public:
  // made counts constructions, which tells a kept scene shown again from one built anew.
  explicit LoggingScene(std::shared_ptr<Journal> j) : journal_(std::move(j)) { ++journal_->made; }
  void create(const SceneParams& params) override {
    // Null when the request carried no LevelParams; the line is then plain "create" instead of,
    // say, "create7".
    const LevelParams* p = params.as<LevelParams>();
    note("create" + (p ? std::to_string(p->level) : std::string()));
    ++visits_;
    // Covers 0..768 by 0..1382 and is child 0 of the view, which the touch tests rely on.
    auto r = view().emplace<Rect>(768, 1382);
    r->x = 384;
    r->y = 691;
  }
  // visits_ goes up in create(), so it is 1 as long as create() ran exactly once on this object. A
  // second create() on a used object would mark the line ":stale".
  void show(ScenePhase phase, const SceneParams&) override {
    note(std::string("show:") + scenePhaseName(phase) + (visits_ == 1 ? "" : ":stale"));
  }
  void hide(ScenePhase phase) override { note(std::string("hide:") + scenePhaseName(phase)); }
  void destroy() override { note("destroy"); }

 private:
  void note(const std::string& what) { journal_->lines.push_back(sceneName() + ":" + what); }
  std::shared_ptr<Journal> journal_;
  int visits_ = 0;
};

class SceneTest : public ::testing::Test {
 protected:
  ManualClock clock;
  std::unique_ptr<Runtime> rt = Runtime::headless(clock, testsupport::canvas());
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  // Bound from rt, so it has to stay declared after it: members are initialised in order of
  // declaration.
  SceneManager& sm = rt->scenes();

  void SetUp() override {
    for (const char* name : {"a", "b", "over"}) {
      // A local copy, so that the factory shares ownership of the journal and does not capture the
      // fixture.
      auto j = journal;
      sm.registerScene(name, [j] { return std::make_unique<LoggingScene>(j); });
    }
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    // Swapping also empties the journal, so a later check sees just the lines written since this
    // one.
    out.swap(journal->lines);
    return out;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt->step();
  }
};

TEST_F(SceneTest, GotoWithoutEffectRunsEveryPhaseInOneFrame) {
  sm.gotoScene("a", {.params = LevelParams{7}});
  EXPECT_TRUE(take().empty());  // queued until the frame's change point
  rt->step();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:create7", "a:show:will", "a:show:did"}));
  sm.gotoScene("b");
  rt->step();
  // The new scene is created and about to show before the old one is fully hidden; both "did"
  // events close the change.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:hide:will", "b:create", "b:show:will", "a:hide:did",
                                              "b:show:did"}));
  EXPECT_EQ(sm.getSceneName("current"), "b");
  EXPECT_EQ(sm.getSceneName("previous"), "a");
  // The hidden scene is kept (invisible) until removed.
  ASSERT_NE(sm.getScene("a"), nullptr);
  EXPECT_FALSE(sm.getScene("a")->view().isVisible);
}

TEST_F(SceneTest, FadeTakesFrameTimeAndBlocksTouches) {
  sm.gotoScene("a");
  rt->step();
  take();
  // The 400 ms cover both halves: a fades out in the first 200, b fades in during the last 200.
  // The frame that starts the fade adds no time to it.
  sm.gotoScene("b", {.effect = "fade", .time = 400});
  rt->step();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:hide:will", "b:create", "b:show:will"}));
  Group& a = sm.getScene("a")->view();
  Group& b = sm.getScene("b")->view();
  EXPECT_TRUE(sm.isTransitioning());
  frames(3);  // 100 ms of 400: a half faded out, b not in
  EXPECT_NEAR(a.alpha, 0.5, 1e-3);
  EXPECT_FLOAT_EQ(b.alpha, 0);
  // A touch during the fade reaches nothing.
  bool touched = false;
  b.child(0)->onTouch = [&touched](const TouchEvent&) { return touched = true; };
  rt->input().injectTap(384, 691);
  frames(6);  // 300 ms: b half in
  EXPECT_FALSE(touched);
  EXPECT_NEAR(b.alpha, 0.5, 1e-3);
  EXPECT_TRUE(take().empty());
  frames(3);  // 400 ms
  EXPECT_EQ(take(), (std::vector<std::string>{"a:hide:did", "b:show:did"}));
  EXPECT_FLOAT_EQ(b.alpha, 1);
  EXPECT_FALSE(a.isVisible);
  // The same tap as before, now reaching b, which shows that the fade was what held the first one
  // back.
  rt->input().injectTap(384, 691);
  rt->step();
  EXPECT_TRUE(touched);
}

TEST_F(SceneTest, RequestsDuringAFadeWaitForIt) {
  sm.gotoScene("a");
  sm.gotoScene("b", {.effect = "fade", .time = 200});
  sm.gotoScene("a");
  // This one frame brings a in and starts the fade to b; the third request stays queued. Its
  // events are drained here.
  rt->step();
  take();
  frames(6);  // the fade to b ends; then a comes back at once
  // a returns without a create line, because it was kept hidden and its state is used again.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:hide:did", "b:show:did", "b:hide:will", "a:show:will",
                                              "b:hide:did", "a:show:did"}));
}

TEST_F(SceneTest, RemoveHiddenDestroysAndTheNextVisitIsFresh) {
  sm.gotoScene("a");
  rt->step();
  Ref<Group> aView = sm.getScene("a")->viewRef();
  int aTimer = 0;
  // Tied to scene a as owner, and due at 1000 ms, long after the scene is removed below.
  rt->timers().performWithDelay(1000, [&aTimer](const TimerEvent&) { ++aTimer; }, 1,
                                sm.getScene("a")->owner());
  sm.gotoScene("b");
  rt->step();
  take();
  sm.removeHidden();
  rt->step();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:destroy"}));
  EXPECT_EQ(sm.getScene("a"), nullptr);
  EXPECT_FALSE(aView);
  // About 1333 ms, well past the timer's delay, so a surviving timer would have fired.
  frames(40);
  EXPECT_EQ(aTimer, 0);  // keyed to the removed view
  sm.gotoScene("a");
  rt->step();
  EXPECT_EQ(journal->made, 3);  // a, b and a new a
  EXPECT_EQ(take(), (std::vector<std::string>{"b:hide:will", "a:create", "a:show:will", "b:hide:did",
                                              "a:show:did"}));
}

TEST_F(SceneTest, RemoveHiddenAskedInShowDidRunsInTheSameFrame) {
  struct Hub : LoggingScene {
    using LoggingScene::LoggingScene;
    void show(ScenePhase phase, const SceneParams& p) override {
      LoggingScene::show(phase, p);
      // Asked at Did because the outgoing scene has had its own hide:did by then; at Will it is
      // not hidden yet.
      if (phase == ScenePhase::Did) composer().removeHidden();
    }
  };
  auto j = journal;
  sm.registerScene("hub", [j] { return std::make_unique<Hub>(j); });
  sm.gotoScene("a");
  rt->step();
  sm.gotoScene("hub");
  rt->step();
  // One step covers the whole change and the removal asked for in the middle of it, with the
  // removal last.
  EXPECT_EQ(take().back(), "a:destroy");
  EXPECT_EQ(sm.getScene("a"), nullptr);
}

TEST_F(SceneTest, OverlayShowsOverAndHidesWithAFadeThatRemovesIt) {
  sm.gotoScene("a");
  rt->step();
  take();
  sm.showOverlay("over", {.params = LevelParams{3}});
  rt->step();
  // Scene a gets no hide event: it stays current beneath the overlay.
  EXPECT_EQ(take(), (std::vector<std::string>{"over:create3", "over:show:will", "over:show:did"}));
  EXPECT_EQ(sm.getSceneName("overlay"), "over");
  Scene* over = sm.getScene("over");
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->parentScene(), sm.getScene("a"));
  // Drawn and touched above its parent.
  Group& layer = rt->sceneLayer();
  EXPECT_EQ(layer.indexOf(over->view()), layer.indexOf(sm.getScene("a")->view()) + 1);
  // Taken while the overlay lives, since the raw pointer over must not be used once the fade has
  // destroyed the scene.
  Ref<Group> overView = over->viewRef();

  sm.hideOverlay("fade", 100);
  rt->step();
  EXPECT_EQ(take(), (std::vector<std::string>{"over:hide:will"}));
  frames(2);
  // Hiding has one half only, so the full 100 ms go into fading out: two frames of 33.3 ms leave
  // about 0.33.
  EXPECT_NEAR(overView->alpha, 1 - 2 * testsupport::kFrameMs / 100, 1e-3);
  rt->step();
  EXPECT_EQ(take(), (std::vector<std::string>{"over:hide:did", "over:destroy"}));
  EXPECT_FALSE(overView);
  EXPECT_EQ(sm.getSceneName("overlay"), "");
  EXPECT_EQ(sm.getSceneName("current"), "a");
}

TEST_F(SceneTest, OverlayGoesWithItsParentScene) {
  sm.gotoScene("a");
  sm.showOverlay("over");
  rt->step();
  take();
  Ref<Group> overView = sm.getScene("over")->viewRef();
  sm.gotoScene("b");
  rt->step();
  // The overlay is hidden and destroyed before its parent hears anything, so it never outlives the
  // scene it belongs to.
  EXPECT_EQ(take(), (std::vector<std::string>{"over:hide:will", "over:hide:did", "over:destroy", "a:hide:will",
                                              "b:create", "b:show:will", "a:hide:did", "b:show:did"}));
  EXPECT_FALSE(overView);
}

TEST_F(SceneTest, ModalOverlaySwallowsTouchesBelow) {
  sm.gotoScene("a");
  rt->step();
  bool below = false;
  sm.getScene("a")->view().child(0)->onTap = [&below](const TapEvent&) { return below = true; };
  sm.showOverlay("over", {.isModal = true});
  rt->step();
  rt->input().injectTap(100, 100);
  rt->step();
  EXPECT_FALSE(below);
  sm.hideOverlay();
  // Applies the queued hide first; a tap injected before it would still meet the overlay.
  rt->step();
  rt->input().injectTap(100, 100);
  rt->step();
  EXPECT_TRUE(below);
}

TEST_F(SceneTest, UnknownScenesAndSharedObjects) {
  log::Capture capture;
  log::setEnabled(true);
  sm.gotoScene("nowhere");
  rt->step();
  // An unknown name is logged and otherwise ignored, which leaves no current scene.
  EXPECT_TRUE(capture.contains("no scene named nowhere"));
  EXPECT_EQ(sm.getSceneName("current"), "");

  struct Texts {
    std::string hello = "hi";
  };
  sm.shared().set("texts", std::make_shared<Texts>());
  ASSERT_NE(sm.shared().get<Texts>("texts"), nullptr);
  EXPECT_EQ(sm.shared().get<Texts>("texts")->hello, "hi");
  // The stored type is checked on reading: a wrong type gives null, just like the unknown key
  // below.
  EXPECT_EQ(sm.shared().get<int>("texts"), nullptr);
  EXPECT_EQ(sm.shared().get<Texts>("state"), nullptr);
}

}  // namespace
}  // namespace engine
