#include "UI/overlay2_characterselect.h"

#include <string>

#include "global.h"

namespace game {

namespace {

class Overlay2CharacterSelect final : public engine::Scene {
 public:
  void create(const engine::SceneParams& params) override {
    if (const auto* p = params.as<CharacterSelectParams>()) callback_ = p->callback;
    const Globals& g = globals();
    const auto w = static_cast<float>(g.G_screenWidth);
    const auto h = static_cast<float>(g.G_screenHeight);

    auto area = view().emplace<engine::Rect>(w, h);
    area->x = w / 2;
    area->y = h / 2;
    area->fill = engine::Color{0, 0, 0, 0};
    area->isHitTestable = true;
    area->name = "characterSelectArea";
    auto tapped = engine::whileAlive(viewRef(), this, [](Overlay2CharacterSelect* self) { self->tapped(); });
    area->onTap = [tapped](const engine::TapEvent&) {
      tapped();
      return true;
    };

    addText("app.name", w / 2, h / 2, kCharacterSelectTitleSize, "characterSelectTitle");
    addText("start.taptoplay", w / 2, h / 2 + kCharacterSelectPromptDrop, kCharacterSelectPromptSize,
            "characterSelectPrompt");
  }

 private:
  void addText(const char* key, float x, float y, float size, const char* name) {
    auto text = view().emplace<engine::Text>(
        textOf(view(), key), engine::TextStyle{globals().fonts.defaultFont, size, engine::TextAlign::Center,
                                               kCharacterSelectTextWidth});
    text->x = x;
    text->y = y;
    text->name = name;
  }

  void tapped() {
    if (closing_) return;
    closing_ = true;
    // The hide is asked for before the callback runs: scene requests are
    // carried out in the order asked, so an overlay that the callback shows
    // comes after this one has gone instead of being hidden in its place.
    const std::function<void()> callback = callback_;
    composer().hideOverlay("fade", kCharacterSelectFadeMs);
    if (callback) callback();
  }

  std::function<void()> callback_;
  bool closing_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeOverlay2CharacterSelect() {
  return std::make_unique<Overlay2CharacterSelect>();
}

}  // namespace game
