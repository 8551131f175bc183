#include "tools/art/registry.h"
#include "tools/art/toolkit.h"
namespace art {
void addForgeFrames(std::vector<FrameDef>& out) {}
}  // namespace art
