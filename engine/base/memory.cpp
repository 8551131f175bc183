// The allocator setting behind memory.h (glibc's mallopt).
#include "engine/base/memory.h"

#include <malloc.h>  // Required for: mallopt, M_MMAP_THRESHOLD

#include <mutex>

namespace engine::memory {

void returnLargeBlocksToTheSystem() {
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes); });
}

}  // namespace engine::memory
