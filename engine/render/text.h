// Text layout and rasterising over SDL2_ttf.
//
// Fonts are named as the game names them ("Roboto-Black",
// "Roboto-BoldItalic"); a name is looked up as <name>.ttf / .otf in the
// resource folder's "fonts/", then among the system's fonts by its
// PostScript name through fontconfig. An unknown name falls back to the
// first of a few common faces found, and is logged once. Sizes are in canvas units (one unit = one pixel at
// content scale 1).
//
// Layout is done here, not by SDL_ttf's wrapping, so that measuring (which
// works without any window or renderer) and drawing break lines the same
// way: words are kept whole where they fit; "\n" always breaks; a word wider
// than the wrap width stands alone on its line.
//
// Main thread only. Opened fonts are cached for the program's lifetime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/geometry.h"

namespace engine {

class Texture;

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  std::string font = "Roboto-Black";
  float size = 24;          // canvas units
  TextAlign align = TextAlign::Left;
  float wrapWidth = 0;      // 0: one line per "\n", no wrapping
  bool operator==(const TextStyle&) const = default;
};

struct TextLayout {
  std::vector<std::string> lines;
  std::vector<float> lineWidths;  // canvas units
  float width = 0;       // widest line
  float height = 0;      // lines * line height
  float lineHeight = 0;
  // Width of the box the text is aligned in: wrapWidth when set, else width.
  float boxWidth = 0;
};

// Measures and breaks the text; works headless. A font that cannot be found
// gives an empty layout (0 x 0).
TextLayout layoutText(const TextStyle& style, const std::string& text);

// Rasterises white text (tinted when drawn) at `pixelScale` device pixels
// per canvas unit, the box being layout.boxWidth x layout.height canvas
// units. nullptr for empty text or a missing font.
std::shared_ptr<Texture> renderText(const TextStyle& style, const std::string& text,
                                    float pixelScale);

// Path of the font file the name resolves to; empty when none.
std::string findFontFile(const std::string& name);

}  // namespace engine
