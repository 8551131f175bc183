// Must not compile: the game neither includes nor links the build tools.
#include "tools/art/art.h"
