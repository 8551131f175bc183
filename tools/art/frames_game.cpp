#include "tools/art/registry.h"
#include "tools/art/toolkit.h"
namespace art {
void addGameFrames(std::vector<FrameDef>& out) {}
}  // namespace art
