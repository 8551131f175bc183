// 16-bit PCM mono WAV writer, little-endian whatever the host.
#include "tools/synth/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace synth {

namespace {
// Stores a float buffer as a WAV file: a 44-byte header, then one 16-bit value per sample. put32
// and put16 split numbers by shifting, low byte first, so host byte order plays no part.
void put32(std::ofstream& out, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
  out.write(b, 4);
}
void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
  out.write(b, 2);
}
}  // namespace

bool writeWav(const std::string& path, const Buffer& buf) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
    return false;
  }
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(buf.size() * 2);
  out.write("RIFF", 4);
  // Counts what follows this field: 36 header bytes plus the samples, so 100 samples give 236.
  put32(out, 36 + dataBytes);
  out.write("WAVE", 4);
  out.write("fmt ", 4);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, dataBytes);
  for (float s : buf) {
    // Clamping first keeps the result within 16 bits: 0.5 becomes 16384, and -1 or below becomes
    // -32767.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  // Closing flushes buffered data, so a late write failure shows in the check below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "synth: failed writing %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace synth
