/*
 * Fills in a PanelDialog's options and lets that panel do the opening and closing; the caller's
 * callbacks are copied into the closures, so they need not outlive the call.
 */
#include "UI/widget_pause.h"

#include "UI/widget_button.h"

namespace game {

bool WidgetPause::CreateSettings(engine::Group& parent, std::function<void()> onBackToMap,
                                 std::function<void(bool)> setPaused) {
  if (frame_.exists()) return true;
  // Shared by the close X and the continue button; an empty `setPaused` makes resuming a plain
  // close.
  auto resume = [setPaused] {
    if (setPaused) setPaused(false);
  };
  PanelDialog* frame = &frame_;
  PanelDialog::Options options;
  options.dimBlocker = true;
  options.afterCloseX = resume;
  options.buildContent = [frame, resume, onBackToMap](engine::Group& content) {
    newButton("continue", PanelDialog::kCentreX, kContinueY, content,
              {frame->whenShown([frame, resume] { frame->close(resume); })});
    newButton("backtomap", PanelDialog::kCentreX, kBackToMapY, content,
              {frame->whenShown([frame, onBackToMap] { frame->close(onBackToMap); })});
  };
  return frame_.open(parent, std::move(options));
}

WidgetPause& widget_pause() {
  static WidgetPause module;
  return module;
}

}  // namespace game
