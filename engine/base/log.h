// Logging: one sink for the whole program.
//
// Everything the engine and the game print goes through `engine::log::print`.
// While logging is disabled (the game's debug switch is off) nothing of it is
// written. `notice` is not debug logging: it is for the few lines that whoever
// runs the program must see (a save file moved aside, progress that cannot be
// saved, a refused setting), written whatever the switch says. Tests swap the
// sink with `Capture` to read what was said.
// Main thread only: no locking.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

using Sink = std::function<void(std::string_view line)>;

// Off silences every line, whatever the sink.
void setEnabled(bool on);
bool enabled();

// Replaces the sink; an empty function restores the default (stderr).
void setSink(Sink sink);

void print(std::string_view line);
// Written even while logging is disabled (see above). Keep these rare and
// free of secrets; say each once.
void notice(std::string_view line);

// print(a, b, c) writes the pieces streamed one after another.
template <class... Parts>
void printParts(const Parts&... parts) {
  if (!enabled()) return;
  std::ostringstream out;
  (out << ... << parts);
  print(out.str());
}

template <class... Parts>
void noticeParts(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  notice(out.str());
}

// Collects every line while alive and restores the previous sink and switch.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view needle) const;

 private:
  std::vector<std::string> lines_;
  Sink previousSink_;
  bool previousEnabled_;
};

}  // namespace engine::log
