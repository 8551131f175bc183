// The robots' animation wrappers: the run and the drowning animation of each
// of the five robots, the modules "scenes.anims.robot<N>.run" and
// "scenes.anims.robot<N>.drowning", whose skeleton files are
// "scenes/anims/robot<N>/run.json" and ".../drowning.json" with their parts
// in "scenes/anims/robot<N>/images/". The five robots' modules of one kind
// differ only in the folder. createAnimation gives an AnimationInstance
// (animationInstance.h) with the main skeleton and the wrap copy, facing
// right, the slot "FULL" cleared; the drowning kind plays at a fifth of the
// frame time.
#pragma once

#include <string>

#include "scenes/anims/animationInstance.h"

namespace game {

enum class RobotAnimationKind { Run, Drowning };

class RobotAnimationModule : public AnimationModule {
 public:
  // The module of robot N (1 to 5; anything else is robot 1).
  static RobotAnimationModule load(int robot, RobotAnimationKind kind);

 private:
  using AnimationModule::AnimationModule;
};

}  // namespace game
