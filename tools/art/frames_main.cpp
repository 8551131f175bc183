#include "tools/art/registry.h"
#include "tools/art/toolkit.h"
namespace art {
void addMainFrames(std::vector<FrameDef>& out) {}
}  // namespace art
