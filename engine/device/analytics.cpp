/*
 * Turns session starts and design events into journal entries and, when a log path is set, JSON
 * lines in a file. Both kinds pass through one recording step, which writes the line first and
 * then journals the event even if the write failed. The log is opened and closed for each line.
 */
#include "engine/device/analytics.h"

#include <fcntl.h>     // Required for: open() with an owner-only mode
#include <sys/stat.h>  // Required for: fstat, fchmod (a file an older version left 0644)
#include <unistd.h>    // Required for: write, close, geteuid

#include <cerrno>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/base/paths.h"

namespace engine::device {

Analytics::Analytics(const Clock& clock, std::string logPath, std::uintmax_t maxLogBytes)
    : clock_(clock), logPath_(std::move(logPath)), maxLogBytes_(maxLogBytes) {}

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
  started_ = true;
  // Recorded after the fields are set, so the start line itself carries the build name and started
  // as true.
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
    // Invalid UTF-8 in an id is replaced; the default handler would make dump() throw.
    if (!appendLine(line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n') && !logFailed_) {
      logFailed_ = true;  // say it once, not on every event
      log::printParts("<WARNING> analytics: cannot append to ", logPath_);
    }
  }
  journal_.push_back(std::move(event));
}

bool Analytics::appendLine(const std::string& line) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(logPath_, ec);
  // With the default limit of 1048576, a 1048000-byte file and a 600-byte line make 1048600, so
  // the file is moved aside. An empty file stays, even for an oversized line.
  if (!ec && size > 0 && size + line.size() > maxLogBytes_) {
    std::filesystem::rename(logPath_, logPath_ + ".1", ec);
  }
  const int fd = ::open(logPath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // The mode given to open() applies only on creation, so an existing 0644 file (0644 & 077 is
  // 044) is narrowed to 0600 here.
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
    ::fchmod(fd, st.st_mode & 0600);
  }
  std::size_t written = 0;
  while (written < line.size()) {
    // A write may take only part of the line, so each pass resumes at the offset reached.
    const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return written == line.size();
}

}  // namespace engine::device
