/*
 * Builds, turns and removes the busy overlay held by one shared module. ShowLoading fills a new
 * group with shade, cogs and text and adds a frame step to the parent's runtime, which turns the
 * cogs by the time passed. The group handle doubles as the shown flag: it is tested before
 * building and emptied by DestroyLoading.
 */
#include "UI/widget_loading.h"

#include <memory>
#include <utility>

#include "configuration.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

// A missing cog costs its picture; the overlay still covers and blocks.
engine::Ref<engine::DisplayObject> addCog(engine::Group& group, const char* frame, float size, float x,
                                          float y) {
  return spriteSheetController().placeImage(group, "Main", "RGBA8888", frame, size, size, x, y);
}

}  // namespace

bool WidgetLoading::ShowLoading(engine::Group& parent, std::optional<std::string> text) {
  if (group) return true;
  // Looked up before anything is built, so a parent off the stage is left untouched; the frame
  // step and the close timer both need this runtime.
  engine::Runtime* runtime = engine::runtimeOf(parent);
  if (!runtime) {
    engine::log::print("<WARNING> widget_loading: the parent is on no stage; nothing shows");
    return false;
  }
  // Without this reset the first step would count the time since the last showing, and the cogs
  // would jump.
  lastTime = 0;
  engine::Ref<engine::Group> g = parent.emplace<engine::Group>();
  g->name = "widget_loading";
  group = g;

  alphaLayer = makeScreenShade(*g, kLayerAlpha);
  alphaLayer->name = "loadingLayer";

  cog_small = addCog(*g, "loading_small", kSmallSize, kSmallX, kSmallY);
  cog_medium = addCog(*g, "loading_medium", kMediumSize, kMediumX, kMediumY);
  cog_large = addCog(*g, "loading_large", kLargeSize, kLargeX, kLargeY);

  const Globals& gl = globals();
  // What counts is whether a text was passed: an empty one also replaces the usual line and starts
  // the close timer below.
  line = g->emplace<engine::Text>(
      text ? *text : textOf(*g, kDefaultTextKey),
      engine::TextStyle{gl.fonts.defaultFont, kTextSize, engine::TextAlign::Center, kTextWidth});
  line->x = kTextX;
  line->y = kTextY;
  line->name = "loadingText";

  WidgetLoading* self = this;
  const engine::Owner owner{g};
  runtime->addFrameListener([self](const engine::FrameEvent& e) { self->frameStep(e.time); }, owner);
  if (text) {
    // Keyed to this showing's group: once it is gone the close is dropped,
    // so it never closes a later overlay.
    runtime->timers().performWithDelay(
        kMessageCloseMs, [self](const engine::TimerEvent&) { self->DestroyLoading(); }, 1, owner);
  }
  return false;
}

void WidgetLoading::frameStep(double frameClockMs) {
  // The first step only notes the clock. After that, frames at 1000 and 1016 ms give dt 0.016, and
  // at speed 15 the large cog turns 0.24 degrees.
  const double dt = lastTime == 0 ? 0 : (frameClockMs - lastTime) / 1000.0;
  lastTime = frameClockMs;
  const double speed = configuration().settingRotationSpeed;
  if (auto* c = cog_small.get()) c->rotation -= static_cast<float>(dt * speed * kSmallSpeedFactor);
  if (auto* c = cog_medium.get()) c->rotation -= static_cast<float>(dt * speed * kMediumSpeedFactor);
  if (auto* c = cog_large.get()) c->rotation += static_cast<float>(dt * speed);
}

void WidgetLoading::DestroyLoading() {
  if (auto* g = group.get()) g->removeSelf();
  group = {};
  alphaLayer = {};
  cog_small = {};
  cog_medium = {};
  cog_large = {};
  line = {};
}

WidgetLoading& widget_loading() {
  static WidgetLoading module;
  return module;
}

}  // namespace game
