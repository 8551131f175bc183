// Must compile: what a library depends on is in sight (the control case of
// the fence tests, so that they fail for the include alone).
#include "engine/base/log.h"
#include "engine/render/texture.h"
