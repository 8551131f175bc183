// scene0_splash: the boot splash. See scene0_splash.h.
#include "scenes/scene0_splash.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scripts/audioController.h"
#include "scripts/chartboost_interstitials.h"
#include "scripts/localStorage.h"
#include "scripts/readcsv.h"
#include "scripts/spriteSheetController.h"
#include "scripts/user.h"

namespace game {
namespace {

constexpr const char* kLoadingTextKey = "test.bro";
constexpr const char* kCoverFrame = "vantorel_00_Cover";
const engine::Color kLineColour{0.9294117647058824f, 0.7843137254901961f, 0.3333333333333333f, 1};

bool hasText(const std::optional<engine::Json>& value) {
  return value && value->is_string() && !value->get_ref<const std::string&>().empty();
}

class Scene0Splash final : public engine::Scene {
 public:
  void create(const engine::SceneParams&) override {
    // Loading the advertising module starts both advertising clients; the
    // splash calls none of its operations.
    chartboost_interstitials();
    ensureAccount();

    SpriteSheetController& sheets = spriteSheetController();
    sheets.loadBothSpriteSheets("Splash");
    // The map that follows shows the "Main" pages at once and loads the
    // run's: both decoded now, off the frame, while the cover shows, so the
    // map's first frame finds them instead of waiting for a decoder.
    sheets.loadBothSpriteSheetsInBackground("Main");
    sheets.loadBothSpriteSheetsInBackground("Game");
    // Uploaded too, a few in each of the cover's frames, so the map's first
    // frame draws them rather than uploads them.
    for (const char* family : {"Main", "Game"}) runtime().uploadAhead(sheets.pageTextures(family));

    const Globals& g = globals();
    const auto s = static_cast<float>(splashScale());
    if (auto cover = sheets.getImageFromSpriteSheet("Splash", "RGB888", kCoverFrame,
                                                    kSplashCoverWidth, kSplashCoverHeight)) {
      cover->x = static_cast<float>(g.G_screenWidth / 2);
      cover->y = static_cast<float>(g.G_screenHeight / 2);
      cover->xScale = s;
      cover->yScale = s;
      cover->name = "cover";
      view().insert(std::move(cover));
    }

    std::shared_ptr<Texts> texts = composer().shared().get<Texts>("texts");
    const std::string loading = texts ? texts->get(kLoadingTextKey) : std::string(kLoadingTextKey);
    auto line = view().emplace<engine::Text>(
        loading + "...",
        engine::TextStyle{g.fonts.defaultFont, kSplashLineFontSize, engine::TextAlign::Center});
    line->x = static_cast<float>(g.G_screenWidth / 2);
    line->y = static_cast<float>(g.G_displayBottom - kSplashLineOffset * s);
    line->fill = kLineColour;
    line->name = "loading";
  }

  void show(engine::ScenePhase phase, const engine::SceneParams&) override {
    if (phase != engine::ScenePhase::Did) return;
    AudioController& audio = audioController();
    audio.loadAllAudio([](double progress) { engine::log::printParts("splash: sounds loaded ", progress); });
    audio.updateVolume();

    handOverAfter(kSplashHandOverMs);
  }

  // The map follows once the cover has shown its time and the sounds are
  // decoded (each decoding ends, done or failed): the mixer is held
  // through each decoding, so the hand-over's music and the map's sounds
  // would wait for it. A machine slower than the cover's time shows the
  // cover a few frames longer rather than stalling the map's first frame.
  void handOverAfter(double delayMs) {
    engine::Runtime* rt = &runtime();
    rt->timers().performWithDelay(
        delayMs,
        [this, rt](const engine::TimerEvent&) {
          if (audioController().soundsDecoding()) {
            handOverAfter(0);
            return;
          }
          ensureInstallId();
          audioController().Background1Play(false);
          rt->scenes().gotoScene(kMapSceneName);
        },
        1, owner());
  }

  void hide(engine::ScenePhase phase) override {
    if (phase == engine::ScenePhase::Did) spriteSheetController().unloadBothSpriteSheets("Splash");
  }

  void destroy() override { spriteSheetController().unloadBothSpriteSheets("Splash"); }

 private:
  // One account request per launch until a session token is stored. The
  // user name is stored before any answer; the password lives only in the
  // request.
  static void ensureAccount() {
    LocalStorage& store = localStorage();
    // Only a token that is surely not there makes a new account: one that
    // could not be read (the file held by another program) may be the
    // player's, and a new account would take its place.
    const LocalStorage::Found token = store.lookup(LocalStorage::Keys::parseToken);
    if (hasText(token.value)) return;
    if (token.state == LocalStorage::Found::State::Failed) {
      engine::log::print("splash: the session token could not be read, no account this launch");
      return;
    }
    user::AccountRequest request;
    request.password = user::drawSecureCode();
    if (request.password.empty()) {
      engine::log::print("splash: no secure random source, no account this launch");
      return;
    }
    request.username = user::drawUserName(gameRandom());
    user::create(request);
    store.write(LocalStorage::Keys::username, request.username);
  }

  static void ensureInstallId() {
    LocalStorage& store = localStorage();
    // An id that could not be read is kept, not replaced.
    if (!store.lookup(LocalStorage::Keys::installID).absent()) return;
    const std::string id = user::drawSecureCode();
    if (id.empty()) {
      engine::log::print("splash: no secure random source, install id left for the next launch");
      return;
    }
    store.write(LocalStorage::Keys::installID, id);
  }
};

}  // namespace

double splashScale() {
  const Globals& g = globals();
  return (g.G_screenHeight - 2 * g.G_displayTop) / kSplashCoverHeight;
}

std::unique_ptr<engine::Scene> makeScene0Splash() { return std::make_unique<Scene0Splash>(); }

}  // namespace game
