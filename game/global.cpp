#include "game/global.h"

#include <cmath>

#include "engine/base/log.h"

namespace game {
namespace {

Globals& programGlobals() {
  static Globals values;
  return values;
}

}  // namespace

Globals computeDisplayGlobals(int pixelWidth, int pixelHeight) {
  Globals g;
  if (pixelWidth <= 0 || pixelHeight <= 0) {
    engine::log::printParts("<WARNING> display size ", pixelWidth, " x ", pixelHeight,
                            " is not a screen; using the canvas shape");
    pixelWidth = 768;
    pixelHeight = 1382;
  }
  const double w = pixelWidth;
  const double h = pixelHeight;
  g.G_aspectRatio = h / w;
  // aspect x 768, multiplied before dividing so that a band that is whole
  // (2048 x 768 / 1536 = 1024) is computed exactly and floors to itself.
  const double bandHeight = h * g.G_screenWidth / w;
  g.G_displayTop = kCanvasMidY - bandHeight / 2;
  g.G_displayBottom = kCanvasMidY + bandHeight / 2;
  g.G_displayHeight = std::floor(bandHeight);
  g.G_displayWidth = g.G_screenWidth;
  g.G_ratioToIpad = h * 3 / (w * 4);
  return g;
}

const Globals& globals() { return programGlobals(); }

void setGlobals(const Globals& values) { programGlobals() = values; }

void resetGlobals() { programGlobals() = Globals(); }

engine::Random& gameRandom() {
  static engine::Random generator;
  return generator;
}

}  // namespace game
