// scene3_restart: the restart hop ("scenes.scene3_restart"). It has no play
// of its own: it shows the closed gates, removes the game scene it came from
// and enters the game scene again for the same level, so that a new attempt
// starts from a freshly built scene. The new game scene draws its gates
// closed at the same place, so the hop shows no visible change.
//
// Depends on the scene manager, scene1_main (params and the gate images).
// Main thread only.
#pragma once

#include <memory>

#include "engine/scene/scene_manager.h"

namespace game {

inline constexpr const char* kScene3RestartName = "scenes.scene3_restart";

struct RestartSceneParams {
  int levelId = 0;
};

std::unique_ptr<engine::Scene> makeScene3Restart();

}  // namespace game
