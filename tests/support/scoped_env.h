// Sets an environment variable for one test and puts the old value back.
// The audio tests pin SDL's audio driver with it, so they never depend on
// what the runner's environment happens to hold.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace engine::audio::testing {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace engine::audio::testing
