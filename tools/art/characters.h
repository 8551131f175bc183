// The characters as pieces: the five robots and the doctor split into the
// parts their skeletal animations move (legs, arms, head, wheels, ...).
//
// A piece is drawn in its character's design units, the same box as the
// character's full figure frame ("FULL_robot<N>", "FULL_doktor", 336 x 532),
// at the place it has in that figure: the figure frame is exactly its
// figure pieces drawn in order, so the parts and the still picture can never
// drift apart. Some pieces are extras that only an animation shows (a
// frightened face, a bubble); they are not part of the figure.
//
// Each piece names its pivot: the joint it turns about (a shoulder, a hip,
// a wheel's hub), in design units. Where the pieces' pictures end is not
// kept here: the skeleton tool measures what each piece paints.
//
// Depends on cairo only; deterministic like every drawing of the library.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace art {

struct CharacterPiece {
  std::string name;      // also the part image's file name
  double pivotX = 0;     // design units
  double pivotY = 0;
  bool inFigure = true;  // drawn in the full figure frame
};

struct CharacterInfo {
  std::string name;  // "robot1" ... "robot5", "doktor"
  double designWidth = 336;
  double designHeight = 532;
  std::vector<CharacterPiece> pieces;  // back to front: the figure's draw order
};

// Every character, robots 1 to 5 first, then the doctor.
std::vector<CharacterInfo> characterList();

// Draws piece `piece` of `character` in design units onto `cr` as it is
// (the caller sets the transform and clip). False for an unknown name.
bool drawCharacterPiece(const std::string& character, const std::string& piece, cairo_t* cr);

}  // namespace art
