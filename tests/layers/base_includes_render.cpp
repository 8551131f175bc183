// Must not compile: base is the bottom of the engine and sees nothing above it.
#include "engine/render/texture.h"
