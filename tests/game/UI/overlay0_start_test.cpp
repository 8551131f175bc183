// The level start overlay's best-time list: asked for when the overlay is
// built (with the player's own best when there is one), shown fastest first
// when a good list comes back, left empty on any failure, and dropped when
// the answer comes after the overlay has gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "UI/overlay0_start.h"
#include "support/scene_fixture.h"

namespace {

using engine::Json;
using onlinetest::FakeTransport;

class StartOverlay : public runtest::RunFixture {
 protected:
  // The overlay's text named `name`, or nothing.
  std::optional<std::string> text(const std::string& name) {
    engine::Scene* s = rt().scenes().getScene(game::kOverlay0StartName);
    if (!s) return std::nullopt;
    auto found = engine::findByName(s->view(), name).as<engine::Text>();
    if (!found) return std::nullopt;
    return found->text();
  }
  // The index of the one request to "downloadHighscore".
  std::size_t listRequest() {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < fake_.sent->size(); ++i) {
      if ((*fake_.sent)[i].request.url.ends_with("/functions/downloadHighscore")) {
        EXPECT_FALSE(index) << "asked twice";
        index = i;
      }
    }
    EXPECT_TRUE(index) << "never asked";
    return index.value_or(0);
  }
};

TEST_F(StartOverlay, ShowsTheLevelsListFastestFirst) {
  enter(0);
  EXPECT_EQ(bodiesOf("downloadHighscore"), std::vector<Json>{Json({{"level", 0}})});
  EXPECT_FALSE(text("bestTime0")) << "nothing before the answer";
  fake_.reply(listRequest(), FakeTransport::answer(200, R"({"result":{
      "0":{"levelTime":10.5,"username":"Robot Ab1234"},
      "1":{"levelTime":"12.349"},
      "2":{"levelTime":31,"username":"Robot Cd5678"}}})"));
  EXPECT_EQ(text("bestTimeName0"), "1. Robot Ab1234");
  EXPECT_EQ(text("bestTime0"), "10.5");
  EXPECT_EQ(text("bestTimeName1"), std::string("2. ") + game::kStartUnnamedEntry);
  EXPECT_EQ(text("bestTime1"), "12.34");
  EXPECT_EQ(text("bestTimeName2"), "3. Robot Cd5678");
  EXPECT_EQ(text("bestTime2"), "31");
  EXPECT_FALSE(text("bestTime3"));
  // The list does not hold up the run.
  pressPlay();
}

TEST_F(StartOverlay, AsksWithThePlayersOwnBest) {
  game::dataControl().setLevelHighscore(0, 41.209);
  enter(0);
  EXPECT_EQ(bodiesOf("downloadHighscore"), std::vector<Json>{Json({{"level", 0}, {"levelTime", 41.2}})});
}

TEST_F(StartOverlay, ShowsAtMostItsRows) {
  enter(0);
  Json result = Json::object();
  for (int i = 0; i < 12; ++i) result[std::to_string(i)] = {{"levelTime", 10 + i}, {"username", "R" + std::to_string(i)}};
  fake_.reply(listRequest(), FakeTransport::answer(200, Json{{"result", result}}.dump()));
  EXPECT_TRUE(text("bestTime" + std::to_string(game::kStartBestTimeRows - 1)));
  EXPECT_FALSE(text("bestTime" + std::to_string(game::kStartBestTimeRows)));
}

TEST_F(StartOverlay, AnyFailureLeavesTheListEmptyAndThePlayGoesOn) {
  struct Case {
    const char* what;
    engine::http::Result reply;
  };
  const std::vector<Case> cases = {
      {"not JSON", FakeTransport::answer(200, "Service Unavailable")},
      {"no result", FakeTransport::answer(200, R"({"error":"busy"})")},
      {"a time as text that is no number", FakeTransport::answer(200, R"({"result":{"0":{"levelTime":"1e"}}})")},
      {"status 500", FakeTransport::answer(500, R"({"result":{"0":{"levelTime":3}}})")},
      {"no connection", FakeTransport::transportError()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_.sent->clear();
    rt().scenes().removeAll();
    enter(0);
    fake_.reply(listRequest(), c.reply);
    step();
    EXPECT_FALSE(text("bestTime0"));
    pressPlay();
  }
}

TEST_F(StartOverlay, AListArrivingAfterTheOverlayHasGoneIsDropped) {
  enter(0);
  const std::size_t request = listRequest();
  pressPlay();
  waitForOverlayGone();
  fake_.reply(request, FakeTransport::answer(200, R"({"result":{"0":{"levelTime":9}}})"));
  step();
  EXPECT_FALSE(engine::findByName(rt().stage(), "bestTime0"));
}

// A picture of the overlay with a list, over the game scene, for a person
// to look at: build folder, start_overlay_best_times.png.
class StartOverlayPicture : public StartOverlay {
 protected:
  StartOverlayPicture() { offscreen_ = true; }
};

TEST_F(StartOverlayPicture, SavesTheOverlayWithItsListIntoTheBuildFolder) {
  enter(0);
  fake_.reply(listRequest(), FakeTransport::answer(200, R"({"result":{
      "0":{"levelTime":9.87,"username":"Robot Ab1234"},
      "1":{"levelTime":12.3,"username":"Robot Qr0042"},
      "2":{"levelTime":"15.5"},
      "3":{"levelTime":21,"username":"Robot Zz9999"},
      "4":{"levelTime":33.05,"username":"Robot Mn5555"},
      "5":{"levelTime":40,"username":"Robot Xy0001"}}})"));
  step(10);
  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/start_overlay_best_times.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(rt().savePicture(engine::Ref<engine::DisplayObject>(rt().sceneLayer().shared_from_this()), path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
