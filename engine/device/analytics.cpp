/*
 * Sends every event through `record`, which writes a JSON line when there is a log path and then
 * adds the event to the journal, so a failing file never costs a journal entry. `start` must
 * succeed before lines carry a build name, but design events are accepted at any time.
 */
#include "engine/device/analytics.h"

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/base/paths.h"

namespace engine::device {

Analytics::Analytics(const Clock& clock, std::string logPath)
    : clock_(clock), logPath_(std::move(logPath)) {}

void Analytics::configure(const AnalyticsOptions& options) { options_ = options; }

std::string Analytics::defaultLogPath() {
  return (std::filesystem::path(paths::documentsDir()) / "analytics.jsonl").string();
}

bool Analytics::start(std::string_view build, std::string_view gameKey, std::string_view secretKey) {
  if (gameKey.empty() || secretKey.empty()) {
    log::print("<WARNING> analytics: no key pair set; the session is not started");
    return false;
  }
  build_ = build;
  gameKey_ = gameKey;
  secretKey_ = secretKey;
  // Set before `record` runs, so that the "start" line itself already says `started` is true.
  started_ = true;
  record({"start", std::string(build), std::nullopt, clock_.nowMs()});
  return true;
}

void Analytics::designEvent(std::string_view id, std::optional<double> value) {
  record({"design", std::string(id), value, clock_.nowMs()});
}

void Analytics::record(AnalyticsEvent event) {
  if (!logPath_.empty()) {
    Json line = {{"kind", event.kind}, {"id", event.id}, {"timeMs", event.timeMs},
                 {"wallSeconds", clock_.wallSeconds()}, {"started", started_}};
    if (event.value) line["value"] = *event.value;
    if (!build_.empty()) line["build"] = build_;
    std::ofstream out(logPath_, std::ios::app);
    if (out) {
      // Bytes that are not valid UTF-8 are replaced; with the library's default handler, dump
      // would throw on such an id.
      out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    } else if (!logFailed_) {
      logFailed_ = true;  // say it once, not on every event
      log::printParts("<WARNING> analytics: cannot append to ", logPath_);
    }
  }
  journal_.push_back(std::move(event));
}

}  // namespace engine::device
