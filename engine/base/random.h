// Random numbers.
//
// `Random` is the one generator gameplay draws from; it is seeded explicitly
// (start-up seeds it from the clock), so a seeded test replays exactly. Its
// draws follow the usual scripting conventions: `uniform()` in [0, 1),
// `range(m)` a whole number 1..m, `range(m, n)` one in m..n.
//
// Anything that becomes a credential (passwords, install ids) must not come
// from it: use `secureRandomBytes`, which reads the operating system's source.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = 0) { this->seed(seed); }
  void seed(std::uint32_t s) { engine_.seed(s); }
  double uniform();                              // [0, 1)
  int range(int m);                              // 1..m (m >= 1)
  int range(int m, int n);                       // m..n (m <= n)

 private:
  std::mt19937 engine_;
};

// Fills `count` bytes from the OS random source. Returns false if the source
// could not be read (the caller must then not make a credential).
bool secureRandomBytes(std::uint8_t* out, std::size_t count);

// A text of `length` characters drawn from `alphabet` with the OS source;
// empty on failure.
std::string secureRandomString(std::size_t length, const std::string& alphabet);

}  // namespace engine
