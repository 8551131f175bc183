// The camera's pan rule, as a table on both sides of every line, and the
// frame-time clamp that keeps a stalled frame from flinging the camera.
#include <gtest/gtest.h>

#include "support/scene_fixture.h"
#include "scenes/scene1_main.h"

namespace {

using game::cameraPan;

constexpr double kBottom = 1382;  // visible band's bottom on the canvas-shaped device
constexpr double kS = 1.0 / 30.0;

struct PanCase {
  const char* what;
  double movementY, robotY, s, expected;
};

class CameraTable : public runtest::StoreFixture,
                    public ::testing::WithParamInterface<PanCase> {};

TEST_P(CameraTable, Pan) {
  const PanCase& c = GetParam();
  EXPECT_NEAR(cameraPan(c.movementY, c.robotY, c.s, kBottom), c.expected, 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CameraTable,
    ::testing::Values(
        // The dead zone includes both edges: only the decay acts.
        PanCase{"at the midline", 300, 691, kS, 300 - 300 * kS * 10},
        PanCase{"at 300 above the band bottom", -300, 1082, kS, -300 + 300 * kS * 10},
        PanCase{"inside the zone", 90, 900, kS, 90 * (1 - 10 * kS)},
        // Just above the midline: pan up by the distance.
        PanCase{"a hair above the midline", 0, 690.5, kS, 0.5},
        PanCase{"200 above the midline", 50, 491, kS, 200},
        // Capped at +700.
        PanCase{"far above the midline", 0, -100, kS, 700},
        PanCase{"exactly 700 above", 0, -9, kS, 700},
        // Just below the lower line: pan down by the distance to the midline.
        PanCase{"a hair below the lower line", 0, 1082.5, kS, -(1082.5 - 691)},
        // Capped at -700 far below.
        PanCase{"far below", 0, 1500, kS, -700},
        // A still camera in the zone stays still.
        PanCase{"still in the zone", 0, 800, kS, 0},
        // Zero frame time: no decay.
        PanCase{"zero frame time", 120, 800, 0, 120}));

using CameraClamp = runtest::StoreFixture;

TEST_F(CameraClamp, DecayNeverTurnsAroundWithinTheClamp) {
  // The longest frame the scene lets through is kMaxFrameMs: the decay then
  // brings the pan to 0 at most, never past it.
  const double s = game::kMaxFrameMs / 1000.0;
  EXPECT_GE(cameraPan(400, 800, s, kBottom), 0.0);
  EXPECT_LE(cameraPan(-400, 800, s, kBottom), 0.0);
}

}  // namespace
