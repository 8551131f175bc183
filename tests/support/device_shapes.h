// The device shapes the layout is checked on: a 16:9 phone, a 4:3 tablet
// and a tall 19.5:9 phone, by their pixel sizes (portrait).
#pragma once

namespace testsupport {

struct DeviceShape {
  const char* name;
  int pixelWidth, pixelHeight;
};

inline constexpr DeviceShape kDeviceShapes[] = {
    {"16:9", 1080, 1920},
    {"4:3", 1536, 2048},
    {"19.5:9", 1080, 2340},
};

}  // namespace testsupport
