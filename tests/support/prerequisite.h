// A test that cannot run without something the machine may lack (the test
// backend, a virtual display, a video driver): outside CI it is skipped with
// the reason; under CI (CI=true) it fails with the reason, so that a missing
// install step can never pass as green.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

inline bool underCi() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace testsupport

// Use in a test body or SetUp: returns from it when the test cannot go on.
#define VANTOREL_MISSING_PREREQUISITE(reason)                                      \
  do {                                                                             \
    if (::testsupport::underCi()) {                                                \
      GTEST_FAIL() << "missing under CI: " << (reason);                            \
    } else {                                                                       \
      GTEST_SKIP() << (reason);                                                    \
    }                                                                              \
  } while (0)
