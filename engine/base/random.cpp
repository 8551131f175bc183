/*
 * Two separate sources: Random shapes a seeded engine's output into doubles and whole numbers,
 * repeatable for a given seed, while the secure functions read the kernel's bytes and keep no
 * state.
 */
#include "engine/base/random.h"

#include <sys/random.h>  // Required for: getrandom()

#include <cerrno>
#include <cmath>

namespace engine {

double Random::uniform() {
  // 53 random bits, so every double in [0, 1) on the grid is reachable.
  const std::uint64_t hi = engine_() >> 5;
  const std::uint64_t lo = engine_() >> 6;
  // hi has 27 bits and lo 26, so hi * 2^26 + lo stays below 2^53 and the quotient below 1.
  return (static_cast<double>(hi) * 67108864.0 + static_cast<double>(lo)) / 9007199254740992.0;
}

int Random::range(int m) { return range(1, m); }

int Random::range(int m, int n) {
  if (n <= m) return m;
  const double span = static_cast<double>(n) - static_cast<double>(m) + 1.0;
  return m + static_cast<int>(std::floor(uniform() * span));
}

bool secureRandomBytes(std::uint8_t* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = getrandom(out + done, count - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::string secureRandomString(std::size_t length, const std::string& alphabet) {
  if (alphabet.empty() || alphabet.size() > 256) return {};
  std::string result;
  result.reserve(length);
  // Rejection sampling keeps every character equally likely.
  const unsigned limit = 256 - (256 % alphabet.size());
  while (result.size() < length) {
    std::uint8_t byte = 0;
    if (!secureRandomBytes(&byte, 1)) return {};
    // With 62 characters limit is 248: bytes 248..255 are drawn again, as they would favour the
    // first eight characters.
    if (byte >= limit) continue;
    result.push_back(alphabet[byte % alphabet.size()]);
  }
  return result;
}

}  // namespace engine
