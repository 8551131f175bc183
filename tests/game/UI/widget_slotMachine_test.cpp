// The daily slot machine on the headless runtime, worked through its touch
// surface as a player works it: the line drawn from the odds, what each
// line pays and when, the multiplier's hold on later bolts, the daily-spin
// reminder, the reels' stops at several frame times, the lever's one pull,
// the taps it keeps from the screen behind, and its teardown when the
// screen that holds it goes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "UI/widget_slotMachine.h"
#include "configuration.h"
#include "global.h"
#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "scripts/spriteSheetController.h"
#include "support/atlas_pixels.h"
#include "support/ui_fixture.h"

namespace {

using game::dataControl;
using game::SlotSymbols;
using game::widget_slotMachine;

constexpr double kFrameMs = 1000.0 / 30.0;
const char* const kSymbols[] = {"Bolts10",      "Bolts20",      "Bolts30",
                                "Multiplier2X", "Multiplier3X", "Multiplier5X"};

SlotSymbols line(const std::string& symbol) { return {symbol, symbol, symbol}; }

// --- the line and its prize -------------------------------------------------

struct DrawCase {
  double a, b;
  const char* line;
};

TEST(SlotLine, TheLeverDrawsItsLineFromTwoNumbers) {
  const DrawCase cases[] = {
      {0, 0, "Bolts10"},
      {0.3999, 0.6999, "Bolts10"},
      {0.2, 0.7, "Bolts20"},
      {0.2, 0.8999, "Bolts20"},
      {0.2, 0.9, "Bolts30"},
      {0.1, 0.9999, "Bolts30"},
      {0.4, 0, "Multiplier2X"},
      {0.9999, 0.6999, "Multiplier2X"},
      {0.5, 0.7, "Multiplier3X"},
      {0.5, 0.8999, "Multiplier3X"},
      {0.5, 0.9, "Multiplier5X"},
  };
  for (const DrawCase& c : cases) {
    EXPECT_EQ(game::drawSlotLine(c.a, c.b), c.line) << c.a << ", " << c.b;
  }
}

TEST(SlotLine, OnlyThreeEqualPrizeSymbolsPay) {
  struct Case {
    SlotSymbols line;
    std::optional<int> nuts;  // nothing: the line pays nothing
    int multiplier;
    std::size_t drops;
  };
  const Case cases[] = {
      {line("Bolts10"), 10, 1, 1},
      {line("Bolts20"), 20, 1, 2},
      {line("Bolts30"), 30, 1, 3},
      {line("Multiplier2X"), 0, 2, 1},
      {line("Multiplier3X"), 0, 3, 1},
      {line("Multiplier5X"), 0, 5, 1},
      {{"Bolts10", "Bolts10", "Bolts20"}, std::nullopt, 0, 0},
      {{"Multiplier2X", "Bolts10", "Multiplier2X"}, std::nullopt, 0, 0},
      {{"Bolts10", "Bolts10", std::nullopt}, std::nullopt, 0, 0},
      {line("Bolts50"), std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    const auto prize = game::slotPrize(c.line);
    const std::string what = c.line[0].value_or("-") + " " + c.line[2].value_or("-");
    ASSERT_EQ(prize.has_value(), c.nuts.has_value()) << what;
    if (!prize) continue;
    EXPECT_EQ(prize->nuts, *c.nuts) << what;
    EXPECT_EQ(prize->multiplier, c.multiplier) << what;
    EXPECT_EQ(prize->drops.size(), c.drops) << what;
  }
  EXPECT_EQ(game::slotPrize(line("Multiplier3X"))->colour, engine::Color::rgb255(146, 39, 143));
  EXPECT_EQ(game::slotPrize(line("Multiplier3X"))->drops[0], "SlotMachine_PrizeDrop_Multiplier3XToken");
}

// --- the machine ------------------------------------------------------------

class SlotMachine : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A 16:9 screen: the band runs from about 8.3 to 1373.7.
    game::setGlobals(game::computeDisplayGlobals(1080, 1920));
    game::resetSlotMachineModule();
    installPlatform();
    loadSounds();
    // Stands in for the map's view: a full-screen layer behind the machine
    // counts the taps that get through.
    parent_ = rt().stage().emplace<engine::Group>();
    auto behind = parent_->emplace<engine::Rect>(768, 3000);
    behind->x = 384;
    behind->y = 691;
    behind->onTap = [this](const engine::TapEvent&) {
      ++tapsBehind_;
      return true;
    };
  }
  void TearDown() override {
    game::resetSlotMachineModule();
    UiFixture::TearDown();
  }

  game::WidgetSlotMachine& machine() { return widget_slotMachine(); }
  void open(SlotSymbols results = {}, SlotSymbols ignores = {}) {
    machine().CreateSlotMachine(*parent_, std::move(results), std::move(ignores), [this] { ++callbacks_; });
  }
  // Opens, waits for the slide and taps the machine: the pull.
  void openAndPull(SlotSymbols results = {}) {
    open(std::move(results));
    stepFor(800);
    tap(384, 691);
    ASSERT_TRUE(machine().didSpin);
  }
  bool lineComplete() {
    const auto& f = machine().finalResults;
    return f[0] && f[1] && f[2];
  }
  // Steps until the line is complete; false after `boundMs`.
  bool stepUntilLine(double frameMs = kFrameMs, double boundMs = 20000) {
    for (double t = 0; t < boundMs; t += frameMs) {
      if (lineComplete()) return true;
      rt().step(frameMs);
    }
    return lineComplete();
  }

  engine::Ref<engine::Group> parent_;
  int tapsBehind_ = 0;
  int callbacks_ = 0;
};

TEST_F(SlotMachine, OpensOffTheLeftEdgeSlidesInAndOpensItsEye) {
  open();
  ASSERT_TRUE(machine().exists());
  EXPECT_TRUE(machine().group->parent() == parent_.get());
  EXPECT_FLOAT_EQ(machine().group->x, -384);
  EXPECT_FLOAT_EQ(machine().group->y, 691);
  EXPECT_TRUE(game::spriteSheetController().isLoaded("SlotMachine", "RGBA8888"));
  // Symbol k of each reel at y = 70 + 150 (k - 1), x = 79 in its window.
  for (int r = 0; r < 3; ++r) {
    ASSERT_TRUE(machine().scrollViews[r]) << r;
    EXPECT_FLOAT_EQ(machine().scrollViews[r]->x, -260.0f + 185 * r);
    EXPECT_FLOAT_EQ(machine().scrollViews[r]->y, -270);
    for (int k = 0; k < 7; ++k) {
      const auto& s = machine().scrollViewImages[r][k];
      EXPECT_DOUBLE_EQ(s.y, 70 + 150 * k);
      ASSERT_TRUE(s.image);
      EXPECT_FLOAT_EQ(s.image->x, 79);
      EXPECT_EQ(static_cast<engine::Image*>(s.image.get())->frame.name, "SlotMachine_Symbol_" + s.symbol);
    }
  }
  EXPECT_EQ(machine().scrollViewImages[1][4].symbol, "Multiplier5X");
  stepFor(700);
  EXPECT_FLOAT_EQ(machine().group->x, 384) << "in after 700 ms";
  EXPECT_NEAR(machine().parts().eyeOpen->alpha, 0, 1e-6);
  stepFor(300);
  EXPECT_FLOAT_EQ(machine().parts().eyeOpen->alpha, 1) << "the eye opens over the next 300 ms";
  EXPECT_FALSE(machine().didSpin) << "nothing moves until the lever is pulled";
}

TEST_F(SlotMachine, TheLeverTakesOnePullOnceTheMachineIsIn) {
  open();
  stepFor(330);
  // Halfway in: the tap lands on the sliding touch surface and is swallowed.
  tap(100, 691);
  EXPECT_FALSE(machine().didSpin);
  EXPECT_EQ(tapsBehind_, 0);
  stepFor(500);
  tap(384, 691);
  EXPECT_TRUE(machine().didSpin);
  EXPECT_EQ(plays("23_SlotMachine_LeverSpring"), 1);
  // The pull's own frame already counts.
  EXPECT_NEAR(machine().spinnTimer, 6 - kFrameMs / 1000, 1e-9);
  const auto result = machine().resultList;
  ASSERT_TRUE(result[0]);
  stepFor(500);
  const double timer = machine().spinnTimer;
  tap(384, 691);
  tap(200, 300);
  EXPECT_EQ(machine().resultList, result) << "no second draw";
  EXPECT_NEAR(machine().spinnTimer, timer - 2 * kFrameMs / 1000, 1e-9);
  EXPECT_EQ(plays("23_SlotMachine_LeverSpring"), 1);
  EXPECT_EQ(tapsBehind_, 0);
  // The lever's frames cross-fade: mid shows at 200 ms, end at 500 ms,
  // still again at 800 ms after the pull (500 + 66 ms have passed).
  EXPECT_FLOAT_EQ(machine().parts().lever[2]->alpha, 1);
  stepFor(300);
  EXPECT_FLOAT_EQ(machine().parts().lever[0]->alpha, 1);
  EXPECT_FLOAT_EQ(machine().parts().lever[2]->alpha, 0);
}

TEST_F(SlotMachine, AVerticalDragOfMoreThanFiftyUnitsPullsTheLever) {
  struct Case {
    float dx, dy;
    bool pulls;
  };
  const Case cases[] = {{0, 51, true}, {0, -51, true}, {0, 50, false}, {300, 10, false}, {-200, 120, true}};
  for (const Case& c : cases) {
    game::resetSlotMachineModule();
    open();
    stepFor(800);
    rt().input().injectTouch(engine::TouchPhase::Began, 300, 700);
    step();
    rt().input().injectTouch(engine::TouchPhase::Moved, 300 + c.dx / 2, 700 + c.dy / 2);
    step();
    rt().input().injectTouch(engine::TouchPhase::Ended, 300 + c.dx, 700 + c.dy);
    step();
    EXPECT_EQ(machine().didSpin, c.pulls) << c.dx << ", " << c.dy;
  }
  EXPECT_EQ(tapsBehind_, 0);
}

TEST_F(SlotMachine, RestingInTheMiddleItTakesEveryTapOnTheScreen) {
  open(line("Bolts10"));
  stepFor(800);
  for (auto [x, y] : {std::pair{1.f, 1.f}, {767.f, 1.f}, {1.f, 1381.f}, {767.f, 1381.f}, {384.f, 20.f}}) {
    tap(x, y);
  }
  EXPECT_EQ(tapsBehind_, 0);
  EXPECT_TRUE(machine().didSpin) << "every one of them lands on the lever's surface";
}

// A 19.5:9 phone shows 141 units more above and below the canvas: the
// surface reaches there too, so no tap gets through to the map's counters.
TEST_F(SlotMachine, OnATallScreenItTakesTheTapsAboveAndBelowTheCanvasToo) {
  game::setGlobals(game::computeDisplayGlobals(1080, 2340));
  const game::Globals& g = game::globals();
  open();
  stepFor(800);
  const auto top = static_cast<float>(g.G_displayTop), bottom = static_cast<float>(g.G_displayBottom);
  for (auto [x, y] : {std::pair{60.f, top + 20}, {708.f, bottom - 20}, {384.f, bottom - 2}}) tap(x, y);
  EXPECT_EQ(tapsBehind_, 0);
  EXPECT_TRUE(machine().didSpin);
}

// A 4:3 tablet's screen ends 512 above and below the machine's middle: its
// eye (the machine's face) still shows whole.
TEST_F(SlotMachine, OnATabletTheEyeShowsWhole) {
  game::setGlobals(game::computeDisplayGlobals(1536, 2048));
  const game::Globals& g = game::globals();
  open();
  stepFor(1000);
  auto eye = machine().parts().eyeOpen.as<engine::Image>();
  ASSERT_TRUE(eye);
  const std::optional<engine::RectF> shown = atlastest::shownBox(*eye);
  ASSERT_TRUE(shown);
  EXPECT_GE(shown->y, g.G_displayTop);
  EXPECT_LE(shown->y + shown->h, g.G_displayBottom);
}

// Each line, paid over the machine's whole showing at 30 frames per second.
class SlotPayout : public SlotMachine, public ::testing::WithParamInterface<const char*> {};

TEST_P(SlotPayout, TheLinePaysWhenItsLastDropHasFadedAndTheMachineLeaves) {
  const std::string symbol = GetParam();
  const auto prize = game::slotPrize(line(symbol));
  ASSERT_TRUE(prize);
  dataControl().coinPrizeCollected(100);
  dataControl().coinMultiplierCollected(3);  // from an earlier spin
  openAndPull(line(symbol));
  const double pulledAt = rt().timeMs();
  ASSERT_TRUE(stepUntilLine());
  const double stoppedAt = rt().timeMs();
  EXPECT_EQ(machine().finalResults, line(symbol));
  EXPECT_EQ(dataControl().getSpinTime(), clock_.wallSeconds()) << "the spin counts as used at the stop";
  EXPECT_EQ(game::localStorage().read("lastSpinTime"), engine::Json(clock_.wallSeconds()));
  EXPECT_EQ(game::localStorage().read("gold"), engine::Json(100 + prize->nuts))
      << "the prize is stored with the spin, before its show";
  EXPECT_DOUBLE_EQ(machine().collectionTimer, 3.5);
  EXPECT_EQ(plays("28_Fanfare"), 1);
  EXPECT_EQ(plays("14_SlotMachine_Spin_StopBell"), 3);
  EXPECT_EQ(plays("13_SlotMachine_Spin"), 3);

  // The drops fly to the map's nut counter; the wallet shows the prize as
  // they fade.
  stepFor(4000 - 2 * kFrameMs);
  EXPECT_EQ(dataControl().totalCoins, 100);
  EXPECT_EQ(dataControl().multiplier, 3);
  stepFor(2 * kFrameMs);
  EXPECT_EQ(dataControl().totalCoins, 100 + prize->nuts);
  EXPECT_EQ(dataControl().multiplier, prize->multiplier) << "a nut prize sets the multiplier back to 1";
  EXPECT_EQ(game::localStorage().read("gold"), engine::Json(100 + prize->nuts)) << "stored once";
  // The line's drops: one bolt per ten nuts, or the multiplier's token.
  std::vector<engine::Ref<engine::DisplayObject>> drops;
  if (prize->nuts) {
    for (int i = 0; i < prize->nuts / 10; ++i) drops.push_back(machine().parts().boltDrops[i]);
  } else {
    drops.push_back(machine().parts().tokens[prize->multiplier == 2 ? 0 : prize->multiplier == 3 ? 1 : 2]);
  }
  for (std::size_t i = 0; i < drops.size(); ++i) {
    ASSERT_TRUE(drops[i]) << i;
    const engine::RectF b = drops[i]->contentBounds();
    EXPECT_NEAR(b.x + b.w / 2, 78, 0.5) << i;
    EXPECT_NEAR(b.y + b.h / 2, game::globals().G_displayTop + 60, 0.5) << i;
    EXPECT_FLOAT_EQ(drops[i]->alpha, 0) << i;
  }

  // 3.5 s after the spin time: 300 ms, then a 700 ms slide out.
  const double leaveAt = pulledAt + 6000 + 3500;
  stepFor(leaveAt - rt().timeMs() + 300 + 3 * kFrameMs);
  ASSERT_TRUE(machine().exists());
  EXPECT_LT(machine().group->x, 384) << "sliding out";
  EXPECT_EQ(callbacks_, 0);
  stepFor(700);
  EXPECT_FALSE(machine().exists());
  EXPECT_EQ(callbacks_, 1);
  EXPECT_EQ(parent_->numChildren(), 1) << "nothing of the machine is left";
  EXPECT_FALSE(game::spriteSheetController().isLoaded("SlotMachine", "RGBA8888"));
  EXPECT_LT(stoppedAt - pulledAt, 6000);
  stepFor(1000);
  EXPECT_EQ(callbacks_, 1);
  EXPECT_EQ(dataControl().totalCoins, 100 + prize->nuts) << "credited once";
}

INSTANTIATE_TEST_SUITE_P(EveryLine, SlotPayout, ::testing::ValuesIn(kSymbols));

TEST_F(SlotMachine, AMultiplierHoldsForEveryLaterBoltUntilANutPrize) {
  openAndPull(line("Multiplier5X"));
  stepFor(11000);
  ASSERT_FALSE(machine().exists());
  const int before = dataControl().totalCoins;
  dataControl().coinCollected();  // a gold bolt in a run
  EXPECT_EQ(dataControl().totalCoins, before + 5);
  EXPECT_EQ(dataControl().collectedCoins, 5);
  openAndPull(line("Bolts10"));
  stepFor(11000);
  ASSERT_FALSE(machine().exists());
  dataControl().coinCollected();
  EXPECT_EQ(dataControl().totalCoins, before + 5 + 10 + 1);
}

TEST_F(SlotMachine, EachSpinSchedulesTheDailyReminderADayAheadReplacingTheLastOne) {
  std::vector<engine::device::NotificationEvent> fired;
  notifications_->setListener([&fired](const engine::device::NotificationEvent& e) { fired.push_back(e); });
  openAndPull(line("Bolts20"));
  ASSERT_TRUE(stepUntilLine());
  const engine::device::NotificationHandle first = machine().dailySpinNotification;
  EXPECT_TRUE(notifications_->isPending(first));
  EXPECT_EQ(notifications_->pendingCount(), 1u);
  stepFor(11000);

  clock_.advance(3600 * 1000.0);  // an hour later, a second spin
  openAndPull(line("Multiplier2X"));
  ASSERT_TRUE(stepUntilLine());
  const engine::device::NotificationHandle second = machine().dailySpinNotification;
  EXPECT_FALSE(notifications_->isPending(first)) << "replaced";
  EXPECT_TRUE(notifications_->isPending(second));
  EXPECT_EQ(notifications_->pendingCount(), 1u);

  clock_.advance(86399 * 1000.0);
  notifications_->update();
  EXPECT_TRUE(fired.empty()) << "not before 86400 s after the second spin";
  clock_.advance(1000.0);
  notifications_->update();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].alert, "Daily Spin: Claim your free spin!");
  EXPECT_EQ(fired[0].badge, 0);
  EXPECT_EQ(fired[0].custom, engine::Json::object({{"foo", "bar"}}));
}

TEST_F(SlotMachine, ALineThatPaysNothingStillCountsAsASpinAndLeavesSoon) {
  // A caller asks for a symbol no strip holds (the reels stop on what they
  // may show instead).
  openAndPull(line("Bolts50"));
  ASSERT_TRUE(stepUntilLine());
  EXPECT_FALSE(game::slotPrize(machine().finalResults));
  EXPECT_DOUBLE_EQ(machine().collectionTimer, 0.5);
  EXPECT_EQ(dataControl().getSpinTime(), clock_.wallSeconds());
  EXPECT_EQ(notifications_->pendingCount(), 1u);
  EXPECT_EQ(plays("28_Fanfare"), 0);
  stepFor(6000 + 500 + 1000 + 100);
  EXPECT_FALSE(machine().exists());
  EXPECT_EQ(callbacks_, 1);
  EXPECT_EQ(dataControl().totalCoins, 0);
}

TEST_F(SlotMachine, ResultAndIgnoreListsGovernEachReelsStop) {
  // Reel 1 must show 3X; reels 2 and 3 may show anything: where they come
  // to creep decides.
  const SlotSymbols free = {"Multiplier3X", std::nullopt, std::nullopt};
  openAndPull(free);
  ASSERT_TRUE(stepUntilLine());
  const SlotSymbols unhindered = machine().finalResults;
  EXPECT_EQ(unhindered[0], "Multiplier3X");
  stepFor(11000);
  ASSERT_FALSE(machine().exists());

  // The same spin with those two symbols ignored: the reels go on to the
  // next symbol they may show.
  open(free, {std::nullopt, unhindered[1], unhindered[2]});
  stepFor(800);
  tap(384, 691);
  ASSERT_TRUE(stepUntilLine());
  EXPECT_EQ(machine().finalResults[0], "Multiplier3X");
  EXPECT_NE(machine().finalResults[1], unhindered[1]);
  EXPECT_NE(machine().finalResults[2], unhindered[2]);
  EXPECT_DOUBLE_EQ(machine().collectionTimer, game::slotPrize(machine().finalResults) ? 3.5 : 0.5);
}

// The reels at several frame times: every reel stops on its symbol, on the
// pay line, within the spin time.
struct FrameCase {
  double frameMs;
  const char* symbol;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.frameMs << " ms, " << c.symbol; }

class SlotReelStops : public SlotMachine, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SlotReelStops, AllThreeStopOnTheLineWithinTheSpinTime) {
  const FrameCase& c = GetParam();
  openAndPull(line(c.symbol));
  const double pulledAt = rt().timeMs();
  std::array<double, 3> stoppedAfter{-1, -1, -1};
  for (int frame = 0; frame < 2000 && !lineComplete(); ++frame) {
    rt().step(c.frameMs);
    for (int r = 0; r < 3; ++r) {
      if (stoppedAfter[r] < 0 && machine().spinFinished[r]) stoppedAfter[r] = rt().timeMs() - pulledAt;
    }
  }
  ASSERT_TRUE(lineComplete());
  EXPECT_GT(machine().spinnTimer, 0) << "the line was complete before the spin time ran out";
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(machine().finalResults[r], c.symbol) << r;
    int onLine = 0;
    for (const auto& s : machine().scrollViewImages[r]) {
      if (s.y > 205 && s.y < 225) {
        ++onLine;
        EXPECT_EQ(s.symbol, c.symbol) << r;
        // Not snapped: at 30 frames per second just past 205, by at most
        // one sub-step's travel.
        if (c.frameMs == kFrameMs) {
          EXPECT_LT(s.y, 205 + 130 * kFrameMs / 1000 + 1e-9) << r;
        }
      }
    }
    EXPECT_EQ(onLine, 1) << r;
    if (c.frameMs == kFrameMs) {
      EXPECT_GE(stoppedAfter[r], 3500) << r;
      EXPECT_LE(stoppedAfter[r], 4800) << r;
    }
  }
}

std::vector<FrameCase> frameCases() {
  std::vector<FrameCase> out;
  // 60, 30, 24 and 15 frames per second, 10 (the longest step the machine
  // takes) and frames of 400 ms, which it steps by 100 ms.
  for (double ms : {1000.0 / 60, kFrameMs, 1000.0 / 24, 1000.0 / 15, 100.0, 400.0}) {
    for (const char* s : kSymbols) out.push_back({ms, s});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, SlotReelStops, ::testing::ValuesIn(frameCases()));

TEST_F(SlotMachine, AStallIsSteppedAsOneShortFrameAndCannotFlingAReel) {
  openAndPull(line("Bolts30"));
  stepFor(1500);  // every reel at top speed
  ASSERT_DOUBLE_EQ(machine().listSpeeds[0], 2000);
  const double before = machine().spinnTimer;
  const double y0 = machine().scrollViewImages[0][0].y;
  rt().step(5000);  // the program was away for five seconds
  EXPECT_NEAR(machine().spinnTimer, before - 0.1, 1e-9);
  // Seven sub-steps of 0.1 s at 2000 units/s: 1400 units, wrapped on the
  // 1050-unit strip.
  EXPECT_NEAR(std::fmod(machine().scrollViewImages[0][0].y - y0 + 2100, 1050), 350, 1e-6);
}

TEST_F(SlotMachine, AReelStillTurningWhenTheSpinTimeRunsOutStopsOnItsSymbol) {
  openAndPull(line("Multiplier3X"));
  stepFor(1500);
  ASSERT_FALSE(machine().spinFinished[0]);
  // The spin time runs out in the next frame, every reel at top speed.
  machine().spinnTimer = 0.01;
  step();
  ASSERT_TRUE(lineComplete());
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(machine().finalResults[r], "Multiplier3X") << r;
    bool onLine = false;
    for (const auto& s : machine().scrollViewImages[r]) {
      if (s.y > 205 && s.y < 225) onLine = s.symbol == "Multiplier3X";
      EXPECT_GT(s.y, -150) << r;
      EXPECT_LE(s.y, 900) << r;
    }
    EXPECT_TRUE(onLine) << r;
  }
  EXPECT_EQ(plays("14_SlotMachine_Spin_StopBell"), 3);
  stepFor(4000 + 1000 + 100);
  EXPECT_EQ(dataControl().multiplier, 3);
  EXPECT_FALSE(machine().exists()) << "and the machine leaves as after any spin";
  EXPECT_EQ(callbacks_, 1);
}

TEST_F(SlotMachine, OneMachineAtATime) {
  open();
  const engine::Ref<engine::Group> first = machine().group;
  int second = 0;
  machine().CreateSlotMachine(*parent_, {}, {}, [&second] { ++second; });
  EXPECT_TRUE(machine().group == first);
  EXPECT_EQ(parent_->numChildren(), 2);
  stepFor(800);
  tap(384, 691);
  stepFor(12000);
  EXPECT_FALSE(machine().exists());
  EXPECT_EQ(callbacks_, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(SlotMachine, WhenItsParentGoesMidSpinNothingOfItRunsOnAndTheSpinIsNotUsed) {
  openAndPull(line("Bolts30"));
  stepFor(2000);
  const std::int64_t spinBefore = dataControl().getSpinTime();
  const auto spinChannels = machine().audioHandle;
  for (int r = 0; r < 3; ++r) ASSERT_NE(backend().channel(spinChannels[r]).sound, 0) << r;
  parent_->removeSelf();
  step();
  EXPECT_FALSE(machine().exists());
  EXPECT_FALSE(game::spriteSheetController().isLoaded("SlotMachine", "RGBA8888"));
  stepFor(12000);
  EXPECT_EQ(callbacks_, 0) << "the screen that opened it has gone";
  EXPECT_EQ(dataControl().getSpinTime(), spinBefore);
  EXPECT_EQ(dataControl().totalCoins, 0);
  EXPECT_EQ(notifications_->pendingCount(), 0u);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(backend().channel(spinChannels[r]).sound, 0) << "spin sounds stopped " << r;

  // A new screen opens a fresh machine.
  parent_ = rt().stage().emplace<engine::Group>();
  openAndPull(line("Bolts10"));
  stepFor(11000);
  EXPECT_EQ(callbacks_, 1);
  EXPECT_EQ(dataControl().totalCoins, 10);
}

TEST_F(SlotMachine, WhenItsParentGoesAfterTheStopThePrizeShownIsStillCredited) {
  openAndPull(line("Bolts20"));
  ASSERT_TRUE(stepUntilLine());
  stepFor(1000);
  parent_->removeSelf();
  step();
  EXPECT_FALSE(machine().exists());
  EXPECT_EQ(dataControl().totalCoins, 20);
  EXPECT_EQ(dataControl().getSpinTime(), clock_.wallSeconds());
  stepFor(5000);
  EXPECT_EQ(dataControl().totalCoins, 20) << "once";
  EXPECT_EQ(callbacks_, 0);
}

}  // namespace
