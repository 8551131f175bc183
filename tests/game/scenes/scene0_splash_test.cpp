// The boot splash, headless: its layout figures on two devices, the account
// request on a first launch (and none with a stored token), the atlases and
// sounds it loads, the advertising module it loads, the install id written
// once, and the hand-over to the map with the menu music 1000 ms after it
// has appeared.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>

#include "config.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/null_backend.h"
#include "engine/base/clock.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/scene0_splash.h"
#include "scripts/audioController.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "scripts/readcsv.h"
#include "scripts/spriteSheetController.h"
#include "support/fake_platform.h"
#include "support/launch.h"
#include "support/online_env.h"

namespace {

using engine::Json;
using game::LocalStorage;
using onlinetest::fakeClient;
using onlinetest::kSplash;
using onlinetest::Launch;
using onlinetest::offlineClient;

// Tests build their Launch as a local, so it is destroyed before the members here. What a launch
// stores outlives it within one test, and the tests with several launches depend on that.
class Splash : public ::testing::Test {
 protected:
  // Reads the program-wide storage rather than anything owned by a Launch. An absent key gives an
  // empty optional, which the tests use to show that something has not been written yet.
  std::optional<Json> stored(const char* key) { return game::localStorage().read(key); }
  onlinetest::ProgramState state_;
  onlinetest::FakeTransport fake_;
};

TEST_F(Splash, LayoutFiguresOnTwoDevices) {
  struct Case {
    int w, h;
    double s, bandTop, bandBottom, lineY;
  };
  // The canvas is 768 wide and the visible band is centred on y 691. For 1536 x 2048 the band is
  // 2048 * 768 / 1536 = 1024 high, so the scale is 1024 / 1024 = 1 and the band runs from 691 -
  // 512 = 179 to 1203. For 1080 x 1920 it is 1365.33 high, which gives 4/3. The line of text sits
  // 150 * s above the band's bottom: 1203 - 150 = 1053, and 1373.67 - 200 = 1173.67.
  const Case cases[] = {
      {1536, 2048, 1.0, 179, 1203, 1053},
      {1080, 1920, 4.0 / 3.0, 691 - 1920.0 * 768 / 1080 / 2, 691 + 1920.0 * 768 / 1080 / 2, 1173.0 + 2.0 / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Launch launch(c.w, c.h, fakeClient(fake_));
    launch.step();
    EXPECT_NEAR(game::splashScale(), c.s, 1e-9);

    auto cover = launch.splashPart("cover").as<engine::Image>();
    ASSERT_TRUE(cover);
    EXPECT_FLOAT_EQ(cover->width, 768);
    EXPECT_FLOAT_EQ(cover->height, 1024);
    EXPECT_FLOAT_EQ(cover->xScale, static_cast<float>(c.s));
    EXPECT_FLOAT_EQ(cover->yScale, static_cast<float>(c.s));
    // The image keeps its unscaled 768 x 1024 and the scale shows in these bounds alone. At 4/3
    // the cover is 1024 wide, so it reaches 128 past the canvas on each side while staying centred
    // on 384.
    const engine::RectF box = cover->contentBounds();
    EXPECT_NEAR(box.x + box.w / 2, 384, 1e-3);
    EXPECT_NEAR(box.y, c.bandTop, 1e-3) << "the cover fills the visible band";
    EXPECT_NEAR(box.y + box.h, c.bandBottom, 1e-3);
    EXPECT_NEAR(box.w, 768 * c.s, 1e-3);

    auto line = launch.splashPart("loading").as<engine::Text>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Loading...");
    EXPECT_FLOAT_EQ(line->x, 384);
    EXPECT_NEAR(line->y, c.lineY, 1e-3);
    EXPECT_EQ(line->style().font, "Roboto-Black");
    EXPECT_FLOAT_EQ(line->style().size, 50);
    EXPECT_EQ(line->style().align, engine::TextAlign::Center);
    EXPECT_EQ(line->fill, engine::Color::rgb255(237, 200, 85));
  }
}

TEST_F(Splash, FirstLaunchAsksForAnAccountAndStoresTheNameBeforeTheAnswer) {
  Launch launch(768, 1382, fakeClient(fake_));
  launch.step();
  // Stops the test here if nothing was sent, since the next line indexes the first request. That
  // same index 0 is the one answered further down.
  ASSERT_EQ(fake_.sent->size(), 1u);
  const auto& rq = (*fake_.sent)[0].request;
  EXPECT_EQ(rq.url, "https://backend.example.test/1/functions/CreateUser");
  const Json body = Json::parse(rq.body);
  ASSERT_TRUE(body["username"].is_string());
  ASSERT_TRUE(body["password"].is_string());
  const std::string name = body["username"];
  // regex_match has to cover the whole string, so a name such as Robot Ab0123 passes and one with
  // anything before or after it does not.
  EXPECT_TRUE(std::regex_match(name, std::regex("Robot [A-Za-z]{2}[0-9]{4}"))) << name;
  EXPECT_TRUE(std::regex_match(body["password"].get<std::string>(), std::regex("[0-9A-Za-z]{16}")));
  EXPECT_EQ(stored(LocalStorage::Keys::username), Json(name)) << "stored at once";
  EXPECT_FALSE(stored(LocalStorage::Keys::parseToken));
  // The password may be in the request but under none of the listed storage keys. Each value is
  // dumped to text first, so a password nested inside an object would be found too.
  for (const char* key : LocalStorage::Keys::all) {
    if (auto v = stored(key)) {
      EXPECT_EQ(v->dump().find(body["password"].get<std::string>()), std::string::npos) << key;
    }
  }

  // The answer may come after the splash has gone: the account module alone
  // handles it.
  ASSERT_GT(launch.runToMap(), 0);
  fake_.reply(0, onlinetest::FakeTransport::answer(200, R"({"result":{"sessionToken":"r:first"}})"));
  // The token has to reach two places: storage, where the next launch finds it and asks for no
  // account, and the client that is already running.
  EXPECT_EQ(stored(LocalStorage::Keys::parseToken), Json("r:first"));
  EXPECT_TRUE(launch.client().hasSessionToken());
}

TEST_F(Splash, WithAStoredTokenNoAccountIsAskedForAndTheNameStays) {
  // Both values are written before the launch is built, so the splash finds them at its start. The
  // client must then hold a session although no request was sent.
  game::localStorage().write(LocalStorage::Keys::parseToken, "r:kept");
  game::localStorage().write(LocalStorage::Keys::username, "Robot Ol0001");
  Launch launch(768, 1382, fakeClient(fake_));
  ASSERT_GT(launch.runToMap(), 0);
  EXPECT_TRUE(fake_.sent->empty());
  EXPECT_EQ(stored(LocalStorage::Keys::username), Json("Robot Ol0001"));
  EXPECT_TRUE(launch.client().hasSessionToken());
}

TEST_F(Splash, FailedAccountRequestLeavesNoTokenAndTheNextLaunchTriesWithANewName) {
  std::string first;
  {
    Launch offline(768, 1382, offlineClient());  // no backend configured
    ASSERT_GT(offline.runToMap(), 0) << "the game plays on offline";
    first = stored(LocalStorage::Keys::username).value_or(Json()).get<std::string>();
    EXPECT_FALSE(stored(LocalStorage::Keys::parseToken));
  }
  game::gameRandom().seed(99);  // a start-up seeds it anew each launch
  Launch again(768, 1382, fakeClient(fake_));
  again.step();
  ASSERT_EQ(fake_.sent->size(), 1u) << "asked again";
  const std::string second = Json::parse((*fake_.sent)[0].request.body)["username"];
  // Without a stored token the name is not kept: the new request's name replaces the one left by
  // the offline launch.
  EXPECT_EQ(stored(LocalStorage::Keys::username), Json(second));
  EXPECT_NE(first, second);
}

TEST_F(Splash, LoadsTheAdvertisingModuleWhichStartsBothClientsAndCallsNoneOfItsOperations) {
  fakes::Platform platform("Android");
  platform.settings.set("ads.android.appId", "aaaaaaaaaaaaaaaaaaaaaaaa");
  Launch launch(768, 1382, fakeClient(fake_));
  // Has to come after the launch is built, to replace the platform it installed, and before the
  // first step, by whose end both init calls are already recorded.
  const fakes::Platform::Installed installed = platform.installFor(nullptr);  // over the launch's
  launch.step();
  ASSERT_EQ(launch.runtime().scenes().getSceneName("current"), kSplash);
  // Comparing the whole list of calls shows both that init ran once and that no other operation
  // was called.
  EXPECT_EQ(platform.adService.calls, std::vector<std::string>{"init"});
  EXPECT_EQ(platform.adService.appId, "aaaaaaaaaaaaaaaaaaaaaaaa") << "the platform's own";
  EXPECT_EQ(platform.adNetwork.calls, std::vector<std::string>{"init"});
  ASSERT_GT(launch.runToMap(), 0);
  EXPECT_EQ(platform.adService.calls, std::vector<std::string>{"init"}) << "once, and nothing cached or shown";
  EXPECT_EQ(platform.adNetwork.calls, std::vector<std::string>{"init"});
}

TEST_F(Splash, HandsOverToTheMapWithTheMenuMusic1000MsAfterAppearing) {
  Launch launch(768, 1382, fakeClient(fake_));
  launch.step();
  ASSERT_EQ(launch.runtime().scenes().getSceneName("current"), kSplash);
  // Taken after the first step, so the 1000 ms are counted from the splash's appearance and not
  // from the start of the program.
  const double appeared = launch.runtime().timeMs();
  auto& sheets = game::spriteSheetController();
  // Both formats of both families, where the family has pages in them.
  for (const char* family : {"Splash", "Main"}) {
    for (const char* format : {"RGB888", "RGBA8888"}) {
      const bool exists = game::SpriteSheetController::pageCount(family, format) > 0;
      EXPECT_EQ(sheets.isLoaded(family, format), exists) << family << " " << format;
    }
  }
  // The loop above would also pass with nothing loaded if each page count were 0, so one pair is
  // required outright.
  EXPECT_TRUE(sheets.isLoaded("Splash", "RGB888"));

  // Every frame before the hand-over: still on the splash, no install id.
  while (launch.runtime().timeMs() + game::config::content().frameMs() < appeared + game::kSplashHandOverMs - 1e-6) {
    launch.step();
    ASSERT_FALSE(launch.onMap()) << "at " << launch.runtime().timeMs();
    ASSERT_FALSE(stored(LocalStorage::Keys::installID));
  }
  EXPECT_TRUE(launch.audio().music.PlayMenu_Loop) << "sounds were loaded meanwhile";
  launch.step();
  ASSERT_TRUE(launch.onMap());
  // So tight a tolerance holds only while the hand-over time is a whole number of frames.
  EXPECT_NEAR(launch.runtime().timeMs() - appeared, game::kSplashHandOverMs, 1e-6);
  EXPECT_EQ(launch.map().created, 1);

  const auto id = stored(LocalStorage::Keys::installID);
  ASSERT_TRUE(id && id->is_string());
  EXPECT_TRUE(std::regex_match(id->get<std::string>(), std::regex("[0-9A-Za-z]{16}")));
  // The optional must be filled before the next line dereferences it.
  ASSERT_TRUE(launch.audio().backgrounds().bl1);
  EXPECT_EQ(*launch.audio().backgrounds().bl1, game::AudioController::kMusicChannel);
  const auto music = launch.backend().channel(game::AudioController::kMusicChannel);
  // Looks for the name inside the path, so folder and file extension do not matter.
  EXPECT_NE(launch.backend().soundPath(music.sound).find("PlayMenu_Loop"), std::string::npos);
  EXPECT_FALSE(sheets.isLoaded("Splash", "RGB888")) << "the splash's atlas goes with it";
  EXPECT_TRUE(sheets.isLoaded("Main", "RGB888"));
}

// On a machine slower than the cover's time the map waits for the sounds
// rather than having its first frame wait on the decoder.
TEST_F(Splash, SoundsStillDecodingAtTheHandOverKeepTheCoverUntilTheyAreDone) {
  Launch launch(768, 1382, fakeClient(fake_));
  // Set before the first step, so that no sound can finish decoding before the hold is in place.
  launch.backend().decodingHeld = true;
  launch.step();
  const double appeared = launch.runtime().timeMs();
  // Runs 500 ms past the normal hand-over, so the time is long up and the held decoding is all
  // that keeps the cover there.
  while (launch.runtime().timeMs() < appeared + game::kSplashHandOverMs + 500) {
    launch.step();
    ASSERT_FALSE(launch.onMap()) << "at " << launch.runtime().timeMs() - appeared;
  }
  EXPECT_FALSE(launch.audio().backgrounds().bl1) << "no music started yet";
  EXPECT_FALSE(stored(LocalStorage::Keys::installID));

  launch.backend().decodingHeld = false;
  // One step is enough: the wait does not start over once the sounds are done.
  launch.step();
  ASSERT_TRUE(launch.onMap());
  const auto music = launch.backend().channel(game::AudioController::kMusicChannel);
  EXPECT_NE(launch.backend().soundPath(music.sound).find("PlayMenu_Loop"), std::string::npos);
  EXPECT_TRUE(stored(LocalStorage::Keys::installID));
}

TEST_F(Splash, InstallIdIsWrittenOnceAndNeverReplaced) {
  std::string first;
  {
    Launch launch(768, 1382, fakeClient(fake_));
    ASSERT_GT(launch.runToMap(), 0);
    first = stored(LocalStorage::Keys::installID).value_or(Json("")).get<std::string>();
    ASSERT_EQ(first.size(), 16u);
  }
  // Two more launches, so the id is also checked after a launch that had itself found it already
  // stored.
  for (int i = 0; i < 2; ++i) {
    Launch launch(768, 1382, fakeClient(fake_));
    ASSERT_GT(launch.runToMap(), 0);
    EXPECT_EQ(stored(LocalStorage::Keys::installID), Json(first));
  }
}

}  // namespace
