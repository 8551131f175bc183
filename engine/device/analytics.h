// Analytics client: design events for a hosted analytics service.
//
// No network service is reached from here: events go into an in-memory
// journal (for tests and tools) and, when a log path is given, are appended
// as one JSON object per line to a file a person can read. The service's key
// pair is kept in memory only: it is never logged, journaled or written.
//
// The file is its owner's alone (0600: it tells what the player did and
// when) and does not grow without bound: a line that would take it past
// `maxLogBytes` first moves it aside as "<file>.1", replacing the one moved
// aside before, so at most two files are kept. Lines are never split.
//
// Depends on engine/base (clock, log, json, paths). Main thread only. The
// Clock passed in must outlive the client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/json.h"

namespace engine::device {

// What the client reports on its own once started. Kept as given; the
// local journal records only what the game sends.
struct AnalyticsOptions {
  bool systemInfo = false;
  bool scriptErrors = false;
  bool memoryWarnings = false;
  double averageFpsIntervalS = 0;  // 0: no periodic frame-rate report
  double criticalFps = 0;          // report when the frame rate drops below; 0: never
  bool sceneChanges = false;
  bool debug = false;
  bool useVendorId = false;
  bool reportInSimulator = false;
};

struct AnalyticsEvent {
  std::string kind;              // "start" or "design"
  std::string id;                // design event id; the build name for "start"
  std::optional<double> value;   // design events may carry no value
  double timeMs = 0;             // Clock::nowMs() when sent
};

class Analytics {
 public:
  // A log file's largest size before it is rolled over, in bytes.
  static constexpr std::uintmax_t kDefaultMaxLogBytes = 1024 * 1024;

  // `logPath` empty: journal only.
  explicit Analytics(const Clock& clock, std::string logPath = {},
                     std::uintmax_t maxLogBytes = kDefaultMaxLogBytes);

  void configure(const AnalyticsOptions& options);
  const AnalyticsOptions& options() const { return options_; }

  // Starts a session with the build name and the key pair. Empty keys do
  // not start it (false, with a warning that names no key).
  bool start(std::string_view build, std::string_view gameKey, std::string_view secretKey);
  bool started() const { return started_; }

  // Records a design event. Events sent before start are kept too, as the
  // hosted service queues them.
  void designEvent(std::string_view id, std::optional<double> value = std::nullopt);

  const std::vector<AnalyticsEvent>& journal() const { return journal_; }
  void clearJournal() { journal_.clear(); }

  // "analytics.jsonl" in the documents folder.
  static std::string defaultLogPath();

 private:
  void record(AnalyticsEvent event);
  // Appends one line, rolling the file over first when it would grow past
  // the limit; false when it cannot be written.
  bool appendLine(const std::string& line);

  const Clock& clock_;
  std::string logPath_;
  std::uintmax_t maxLogBytes_;
  AnalyticsOptions options_;
  bool started_ = false;
  std::string build_;
  // Held for the hosted service; deliberately not readable.
  std::string gameKey_;
  std::string secretKey_;
  std::vector<AnalyticsEvent> journal_;
  bool logFailed_ = false;
};

}  // namespace engine::device
