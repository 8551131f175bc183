// The rigs of the characters' skeletal animations: for every skeleton file
// under "scenes/anims/", its bones, its slots with the art pieces they show
// (tools/art/characters.h) and its one animation, named "animation".
//
// Bones and pieces are placed in the art's design units (the full figure's
// 336 x 532 box); the writer turns them into skeleton units with the
// character's scale. Animation values are skeleton units (translations) and
// degrees (rotations); times are seconds of animation time.
//
// Plain data, built the same way on every run: the files come out
// byte-identical.
#pragma once

#include <string>
#include <vector>

namespace anims {

struct BoneDef {
  std::string name;
  std::string parent;  // empty for the root
  double x = 0, y = 0;  // the bone's origin (its pivot) in design units
};

struct SlotDef {
  std::string name;
  std::string bone;
  std::vector<std::string> regions;  // art pieces, or kFullFigure
  std::string setup;                 // region shown in the setup pose; empty: none
  // The pieces are drawn about their own pivot (a bubble), which goes to
  // the bone's origin; otherwise they stand where the figure has them.
  bool pieceAtBone = false;
};

struct Key {
  double time;
  std::vector<double> values;
};

struct TimelineDef {
  std::string target;    // bone or slot name
  std::string property;  // "rotate", "translate", "scale", "attachment", "color"
  std::vector<Key> keys;
  std::vector<std::pair<double, std::string>> attachmentKeys;  // empty name: none
};

struct SkeletonDef {
  std::string file;  // "run.json"
  std::vector<BoneDef> bones;
  std::vector<SlotDef> slots;
  double duration = 0;
  std::vector<TimelineDef> timelines;
};

struct CharacterRig {
  std::string character;  // the art's character name
  std::string folder;     // under "scenes/anims/"
  double scale = 1;       // skeleton units per design unit
  double originX = 0, originY = 0;  // design point at the skeleton's origin
  std::vector<SkeletonDef> skeletons;
};

// The region that shows the whole still figure (the robots' slot "FULL").
inline constexpr const char* kFullFigure = "full";

// The five robots (run and drowning each) and the doctor (talk and laugh).
std::vector<CharacterRig> allRigs();

}  // namespace anims
