/*
 * Keeps one switch and one sink for the whole program. print() tests the switch and passes the
 * line to notice(), which uses the sink or, when that is empty, stderr.
 */
#include "engine/base/log.h"

#include <cstdio>

namespace engine::log {
namespace {

bool gEnabled = true;

Sink& currentSink() {
  static Sink sink;
  return sink;
}

}  // namespace

void setEnabled(bool on) { gEnabled = on; }
bool enabled() { return gEnabled; }
void setSink(Sink sink) { currentSink() = std::move(sink); }

void print(std::string_view line) {
  if (!gEnabled) return;
  notice(line);
}

void notice(std::string_view line) {
  if (currentSink()) {
    currentSink()(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

Capture::Capture() : previousSink_(currentSink()), previousEnabled_(gEnabled) {
  gEnabled = true;
  // The sink holds this object's address, so nested captures must end innermost first, or a
  // destroyed one's sink would be put back.
  currentSink() = [this](std::string_view line) { lines_.emplace_back(line); };
}

Capture::~Capture() {
  currentSink() = std::move(previousSink_);
  gEnabled = previousEnabled_;
}

bool Capture::contains(std::string_view needle) const {
  for (const auto& line : lines_) {
    if (line.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine::log
