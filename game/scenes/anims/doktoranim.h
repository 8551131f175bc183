// The doctor's animation wrappers `doktoranim_laugh` and `doktoranim_talk`
// (modules "scenes.anims.doktoranim_laugh" and "scenes.anims.doktoranim_talk"),
// with the skeleton files "scenes/anims/doktor/laugh.json" and
// "scenes/anims/doktor/talk.json" and their parts in
// "scenes/anims/doktor/images/". createAnimation gives an AnimationInstance
// (animationInstance.h) of one skeleton, not flipped, looping, that the
// doctor's message panel drives with update, show, hide, pauseAnim,
// resumeAnim and removeSelf. An update with dt 0 advances it by 0.1 s; while
// paused it holds its pose.
#pragma once

#include "scenes/anims/animationInstance.h"

namespace game {

const AnimationModule& doktoranim_laugh();
const AnimationModule& doktoranim_talk();

}  // namespace game
