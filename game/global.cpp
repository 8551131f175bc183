#include "global.h"

#include <charconv>  // Required for: std::to_chars (shortest round-trip form)
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/service.h"
#include "engine/scene/runtime.h"
#include "scripts/audioController.h"
#include "scripts/readcsv.h"

namespace game {
namespace {

Globals& programGlobals() {
  static Globals values;
  return values;
}

}  // namespace

Globals computeDisplayGlobals(int pixelWidth, int pixelHeight) {
  Globals g;
  if (pixelWidth <= 0 || pixelHeight <= 0) {
    engine::log::printParts("<WARNING> display size ", pixelWidth, " x ", pixelHeight,
                            " is not a screen; using the canvas shape");
    pixelWidth = 768;
    pixelHeight = 1382;
  }
  const double w = pixelWidth;
  const double h = pixelHeight;
  g.G_aspectRatio = h / w;
  // aspect x 768, multiplied before dividing so that a band that is whole
  // (2048 x 768 / 1536 = 1024) is computed exactly and floors to itself.
  const double bandHeight = h * g.G_screenWidth / w;
  g.G_displayTop = kCanvasMidY - bandHeight / 2;
  g.G_displayBottom = kCanvasMidY + bandHeight / 2;
  g.G_displayHeight = std::floor(bandHeight);
  g.G_displayWidth = g.G_screenWidth;
  g.G_ratioToIpad = h * 3 / (w * 4);
  return g;
}

const Globals& globals() { return programGlobals(); }

void setGlobals(const Globals& values) { programGlobals() = values; }

void resetGlobals() { programGlobals() = Globals(); }

std::string numberText(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0) return "0";  // also -0
  char buf[400];  // the longest fixed form of a double
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string textOf(const engine::DisplayObject& onStage, std::string_view key) {
  if (engine::Runtime* runtime = engine::runtimeOf(onStage)) {
    if (auto texts = runtime->scenes().shared().get<Texts>("texts")) return texts->get(key);
  }
  return std::string(key);
}

engine::Random& gameRandom() {
  static engine::Random generator;
  return generator;
}

// ---------------------------------------------------------------------------
// Shared UI helpers.

namespace {

constexpr float kBlockerSize = 40000;
// Centre of the blocker: far enough out, with its size, to cover the canvas
// whatever the device shows of it.
constexpr float kBlockerLeft = -10000;
constexpr float kBlockerTop = -10000;
constexpr float kBlockerShade = 0.1f;
constexpr float kBlockerAlpha = 0.5f;
constexpr const char* kClickSound = "GameButtons";
constexpr double kScreenWidth = 768;
constexpr double kScreenHeight = 1382;

// Presses take the touch focus through the program's runtime.
engine::Input& uiInput() { return engine::Service<engine::Runtime>::get().input(); }

bool isActive(const engine::DisplayObject& button) {
  return button.isHitTestable || (button.alpha != 0 && button.isVisible);
}

// How a press shows on the button: scaled, or moved down from its y at
// set-up.
struct PressLook {
  bool moves = false;
  float origY = 0;
};

void press(engine::DisplayObject& button, const PressLook& look) {
  if (look.moves) {
    button.y = look.origY + kButtonPressedDrop;
  } else {
    button.xScale = kButtonPressedScale;
    button.yScale = kButtonPressedScale;
  }
}

void release(engine::DisplayObject& button, const PressLook& look) {
  if (look.moves) {
    button.y = look.origY;
  } else {
    button.xScale = 1;
    button.yScale = 1;
  }
}

void makeTouchable(const engine::Ref<engine::DisplayObject>& button, engine::Group& group,
                   PressLook look) {
  if (!button) {
    engine::log::print("<WARNING> G_makeButtonTouchable: no button");
    return;
  }
  const engine::Vec2 size = button->size();
  auto area = group.emplace<engine::Rect>(size.x * kButtonHitScale, size.y * kButtonHitScale);
  area->x = button->x;
  area->y = button->y;
  area->isVisible = false;
  area->isHitTestable = true;
  area->name = "buttonHitArea";
  if (look.moves) look.origY = button->y;

  // Whether this hit area holds the focus of a touch (and which one).
  auto focused = std::make_shared<std::optional<engine::TouchId>>();
  engine::Ref<engine::DisplayObject> areaRef = area;
  engine::Ref<engine::DisplayObject> buttonRef = button;

  area->onTouch = [buttonRef, areaRef, focused, look](const engine::TouchEvent& e) {
    engine::DisplayObject* b = buttonRef.get();
    const bool ours = focused->has_value() && **focused == e.id;
    const bool ending = e.phase == engine::TouchPhase::Ended ||
                        e.phase == engine::TouchPhase::Cancelled;
    // A press already under way is always let go properly, even when the
    // button went inactive while the finger was down.
    if (ours && ending) {
      if (b) release(*b, look);
      uiInput().releaseFocus(e.id);
      focused->reset();
      return true;
    }
    if (!b || !isActive(*b)) return false;
    if (e.phase == engine::TouchPhase::Began) {
      press(*b, look);
      uiInput().setFocus(areaRef, e.id);
      *focused = e.id;
      AudioController& audio = audioController();
      audio.play(audio.sound(kClickSound));
    }
    return true;
  };
  area->onTap = [buttonRef](const engine::TapEvent& e) {
    engine::DisplayObject* b = buttonRef.get();
    if (!b || !isActive(*b) || !b->onTap) return false;
    // Copy the handler: it may remove the button (and so itself).
    auto tap = b->onTap;
    tap(e);
    return true;
  };
}

}  // namespace

engine::Ref<engine::Rect> G_makeAlphaLayerBlocker(engine::Group& group) {
  auto blocker = group.emplace<engine::Rect>(kBlockerSize, kBlockerSize);
  blocker->x = kBlockerLeft;
  blocker->y = kBlockerTop;
  blocker->fill = engine::Color{kBlockerShade, kBlockerShade, kBlockerShade, 1};
  blocker->alpha = kBlockerAlpha;
  blocker->isHitTestable = true;
  blocker->name = "alphaLayerBlocker";
  blocker->onTouch = [](const engine::TouchEvent&) { return true; };
  blocker->onTap = [](const engine::TapEvent&) { return true; };
  return blocker;
}

engine::Ref<engine::Rect> makeScreenShade(engine::Group& group, float alpha) {
  auto shade = group.emplace<engine::Rect>(static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight));
  shade->x = static_cast<float>(kScreenWidth / 2);
  shade->y = static_cast<float>(kCanvasMidY);
  shade->fill = engine::Color{0, 0, 0, 1};
  shade->alpha = alpha;
  shade->name = "screenShade";
  shade->onTouch = [](const engine::TouchEvent&) { return true; };
  shade->onTap = [](const engine::TapEvent&) { return true; };
  return shade;
}

void G_makeButtonTouchable(const engine::Ref<engine::DisplayObject>& button, engine::Group& group) {
  makeTouchable(button, group, PressLook{});
}

void G_makeButtonTouchable2(const engine::Ref<engine::DisplayObject>& button,
                            engine::Group& group) {
  makeTouchable(button, group, PressLook{.moves = true});
}

}  // namespace game
