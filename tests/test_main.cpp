// Entry point of every test executable: runs headless whatever the shell
// says, and knows where the build put the resources. Values already in the
// environment win, so a person can point a run elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("VANTOREL_RESOURCE_DIR", VANTOREL_BINARY_DIR "/resources", 0);
  ::setenv("VANTOREL_TEST_SOURCE_DIR", VANTOREL_TEST_SOURCE_DIR, 0);
  ::setenv("VANTOREL_BINARY_DIR", VANTOREL_BINARY_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
