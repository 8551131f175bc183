// Writes 16-bit PCM mono WAV files.
#pragma once

#include <string>

#include "tools/synth/dsp.h"

namespace synth {

// Writes `buf` (clipped to [-1, 1]) at kRate. Returns false with a message
// on stderr when the file cannot be written.
bool writeWav(const std::string& path, const Buffer& buf);

}  // namespace synth
