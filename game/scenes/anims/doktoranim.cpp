/*
 * Builds the two modules from one mood word, which picks the skeleton file and completes the
 * module name; both share one images folder.
 */
#include "scenes/anims/doktoranim.h"

namespace game {

namespace {

AnimationModule doctorModule(const std::string& mood) {
  AnimationSource source;
  source.kind = AnimationKind::Doctor;
  source.skeletonFile = "scenes/anims/doktor/" + mood + ".json";
  source.imagesFolder = "scenes/anims/doktor/images/";
  return AnimationModule("scenes.anims.doktoranim_" + mood, std::move(source));
}

}  // namespace

const AnimationModule& doktoranim_laugh() {
  // Built on the first call; the reference stays valid until the program ends.
  static const AnimationModule module = doctorModule("laugh");
  return module;
}

const AnimationModule& doktoranim_talk() {
  static const AnimationModule module = doctorModule("talk");
  return module;
}

}  // namespace game
