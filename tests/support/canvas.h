// Content settings for the engine's own tests: a portrait canvas of 768 x
// 1382 units at 30 frames per second, the "@4x" pictures from scale 1.5 up.
// The engine keeps no such values itself; a program hands its own to the
// runtime (the game's are game::config::content()).
#pragma once

#include "engine/render/display_metrics.h"

namespace testsupport {

inline const engine::ContentSettings& canvas() {
  static const engine::ContentSettings settings{
      .width = 768,
      .height = 1382,
      .scale = engine::ScaleMode::ZoomEven,
      .fps = 30,
      .imageVariants = {{"", 0.1f}, {"@4x", 1.5f}},
  };
  return settings;
}

// One frame at 30 frames per second, in ms.
inline constexpr double kFrameMs = 1000.0 / 30.0;

}  // namespace testsupport
