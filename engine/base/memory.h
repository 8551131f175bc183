// How the program's heap treats large blocks.
//
// Decoded pictures (atlas pages of several MiB), their upload copies and
// read-back pictures are large, short-lived blocks. The C library's
// allocator maps such blocks one by one, but after the first one is freed it
// raises that threshold and serves the next ones from the heap, where a
// freed page stays resident: a page decoded and uploaded would then be held
// twice after all. Keeping the threshold fixed makes every large block go
// back to the system when freed.
#pragma once

namespace engine::memory {

// Blocks of this size and up are mapped one by one (bytes).
inline constexpr int kLargeBlockBytes = 256 * 1024;

// Fixes the threshold for the whole process; once is enough, more is
// harmless. The runtime calls it when it is made.
void returnLargeBlocksToTheSystem();

}  // namespace engine::memory
