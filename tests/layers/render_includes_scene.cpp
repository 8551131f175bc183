// Must not compile: the render library sits below the scene layer.
#include "engine/scene/runtime.h"
