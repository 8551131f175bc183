// The window-test harness. See window_harness.h.
#include "support/window_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>  // Required for: CAP_DAC_OVERRIDE
#include <sys/inotify.h>
#include <sys/prctl.h>  // Required for: PR_CAPBSET_DROP
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/json.h"

// Last: the X headers' macros (None, Status, Bool, ...) must not meet ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef Status  // Xlib's alias for int; ours is the report

namespace testwindow {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Bounds the whole wait for Xvfb's display number, not each read from the pipe.
constexpr Ms kDisplayStartBound{20'000};
// Counts separately for each signal: endProcess may wait this long after SIGTERM and again after
// SIGKILL, so 20 s for one process at worst.
constexpr Ms kKillBound{10'000};
constexpr const char* kReportName = "report.json";

// Returns the first directory's match, or an empty string when there is none. An empty PATH
// element stands for the current directory, so "/a::/b" tries /a, then ".", then /b.
std::string findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// Xlib's own handler ends the process on any protocol error; a test should
// fail instead. The last error is kept for the message.
int gLastXError = 0;
// Xlib ignores the return value. The code is kept until the next error overwrites it and nothing
// resets it, so grab's message shows the latest protocol error so far, which may come from an
// earlier request.
int onXError(::Display*, XErrorEvent* e) {
  gLastXError = e->error_code;
  return 0;
}

// Gives a descriptor that polls readable once the process ends, or -1 on failure. It allows a wait
// for an exit with a timeout, or together with other descriptors, which waitpid cannot do.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Forks and runs `argv` with `env` (whole), stdout and stderr to `logPath`
// (or /dev/null), `keepFd` left open in the child.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& logPath, const std::string& workDir, int keepFd = -1,
            bool fileModesBind = false) {
  // Both pointer arrays are built before the fork because allocating memory is not allowed in the
  // child. They borrow the characters of `argv` and `env`, and execve needs the closing null in
  // each.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  // The parent leaves here with the child's pid, or with -1 when fork failed; the callers check
  // for that.
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls from here on.
  const int out = ::open(logPath.empty() ? "/dev/null" : logPath.c_str(),
                         O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  const int in = ::open("/dev/null", O_RDONLY);
  if (in >= 0) ::dup2(in, 0);
  // Clears close-on-exec in the child's copy of the descriptor alone. The parent's copy keeps the
  // flag, so a program spawned later does not inherit it.
  if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
  // _exit skips the atexit handlers and stream flushes that the child copied from the test
  // process. A failed exec ends the same way with 127, which waiters then see as an ordinary exit.
  if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(126);
  // Its own process group, so that nothing it starts outlives the test.
  ::setpgid(0, 0);
  if (fileModesBind) {
    // Out of the bounding set, root's program does not get them back at
    // exec; for anyone else the calls fail and nothing changes.
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  }
  ::execve(args[0], args.data(), envp.data());
  ::_exit(127);
}

// Waits for `pid` to end within `bound`; its raw wait status, or nothing.
std::optional<int> waitEnd(pid_t pid, Ms bound) {
  const int fd = pidfdOpen(pid);
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(bound.count()));
    ::close(fd);
  }
  int status = 0;
  // After the poll, WNOHANG makes waitpid return 0 if the process still runs, which becomes
  // nullopt. On success the process is reaped and its pid may be reused, so callers must drop the
  // pid afterwards.
  if (::waitpid(pid, &status, fd >= 0 ? WNOHANG : 0) == pid) return status;
  return std::nullopt;
}

void endProcess(pid_t& pid) {
  // This guard matters: kill with 0 would signal the test's own group, and with -1 every process
  // it may signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // If SIGTERM is not enough, SIGKILL goes to the whole group first. The second kill names the
  // process itself, in case it has not reached its setpgid call and the group does not exist yet.
  if (!waitEnd(pid, kKillBound)) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    waitEnd(pid, kKillBound);
  }
  // Resetting the caller's variable makes a second call do nothing, so a reused pid is not
  // signalled.
  pid = -1;
}

// A non-empty environment variable wins over the path built in at compile time; with neither, the
// current directory is used.
std::string binaryDir() {
  if (const char* env = std::getenv("VANTOREL_BINARY_DIR"); env && *env) return env;
#ifdef VANTOREL_BINARY_DIR
  return VANTOREL_BINARY_DIR;
#else
  return ".";
#endif
}

}  // namespace

std::string screenshotDir() {
  const fs::path dir = fs::path(binaryDir()) / "screenshots";
  std::error_code ec;
  // The error code overload keeps a failure from throwing. The path is returned either way, so a
  // missing folder shows up when a file is written there.
  fs::create_directories(dir, ec);
  return dir.string();
}

// Owns both child processes, the X connection, the descriptors and the temporary folder. Its
// destructor also cleans up after a start that stopped halfway, so each field has a value that
// means "not there yet".
struct Game::Impl {
  // Empty means the start succeeded; Game::ok() tests just this, so each failing step of the start
  // must fill it.
  std::string whyNot;
  fs::path work;  // the test's own folder: documents, report, log
  fs::path docs;
  fs::path logPath;
  pid_t xvfb = -1;
  pid_t program = -1;
  int programFd = -1;  // readable once the program has ended
  int notify = -1;     // inotify on `work`: a new report
  int displayNumber = -1;
  ::Display* x = nullptr;
  // The last report that parsed. A failed read leaves it as it was, so readers may see an older
  // frame but not a half-filled one.
  Status last;
  // The raw wait status, set once the program has been reaped. A process can be reaped only once,
  // so stop() relies on this when a wait has already noticed the end.
  std::optional<int> exitStatus;
  std::vector<std::string> failures;

  ~Impl() {
    // The order matters. The X connection closes while its server still runs, since Xlib's default
    // reaction to a lost connection is to exit the process. The program ends before its display
    // does, and the folder goes last because both children work and log in it.
    if (x) XCloseDisplay(x);
    x = nullptr;
    if (program > 0) endProcess(program);
    if (programFd >= 0) ::close(programFd);
    if (notify >= 0) ::close(notify);
    endProcess(xvfb);
    std::error_code ec;
    if (!work.empty()) fs::remove_all(work, ec);
  }

  bool fail(const std::string& why) {
    failures.push_back(why);
    return false;
  }

  // Reads the first line of the report into a fresh Status and replaces `last` only at the end.
  // Returns false, changing nothing, when the file is absent or the line is not a JSON object.
  bool readReport() {
    std::ifstream in(work / kReportName);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    // The final false turns parse exceptions off: bad text gives a value that is not an object,
    // and the next line rejects it.
    const engine::Json j = engine::Json::parse(line, nullptr, false);
    if (!j.is_object()) return false;
    Status s;
    s.frame = j.value("frame", std::int64_t{-1});
    s.pixelWidth = j.value("pixelWidth", 0);
    s.pixelHeight = j.value("pixelHeight", 0);
    s.contentScale = j.value("contentScale", 1.0f);
    s.offsetX = j.value("offsetX", 0.0f);
    s.offsetY = j.value("offsetY", 0.0f);
    if (auto band = j.find("band"); band != j.end() && band->is_array() && band->size() == 4) {
      s.bandX = (*band)[0].get<float>();
      s.bandY = (*band)[1].get<float>();
      s.bandW = (*band)[2].get<float>();
      s.bandH = (*band)[3].get<float>();
    }
    s.scene = j.value("scene", std::string());
    s.overlay = j.value("overlay", std::string());
    s.resourceDir = j.value("resourceDir", std::string());
    s.transitioning = j.value("transitioning", false);
    // 0 stands for no window yet; startProgram waits until this is something else.
    s.window = j.value("window", 0UL);
    if (auto objects = j.find("objects"); objects != j.end() && objects->is_object()) {
      for (const auto& [name, o] : objects->items()) {
        const auto b = o.find("bounds");
        // An object without four bounds values is left out, so to tapObject and objectPlace it
        // looks like one that does not exist.
        if (b == o.end() || !b->is_array() || b->size() != 4) continue;
        s.objects[name] = {(*b)[0].get<float>(), (*b)[1].get<float>(), (*b)[2].get<float>(),
                           (*b)[3].get<float>(), o.value("visible", false), o.value("text", std::string())};
      }
    }
    if (auto channels = j.find("channels"); channels != j.end() && channels->is_array()) {
      for (const auto& c : *channels) {
        if (!c.is_object()) continue;
        s.channels.push_back({c.value("volume", 0.0f), c.value("playing", false)});
      }
    }
    last = s;
    return true;
  }

  bool programEnded() {
    if (exitStatus) return true;
    int status = 0;
    // WNOHANG keeps this a mere check. Reaping frees the pid, so `program` is cleared at once and
    // neither stop() nor the destructor signals it later.
    if (program > 0 && ::waitpid(program, &status, WNOHANG) == program) {
      exitStatus = status;
      program = -1;
      return true;
    }
    return false;
  }

  // Blocks until a new report or the program's end, at most `left`.
  void waitForNews(Ms left) {
    pollfd fds[2] = {{notify, POLLIN, 0}, {programFd, POLLIN, 0}};
    // Less than a millisecond left is cut to 0 by the caller's cast; raising it to 1 keeps waitFor
    // from spinning through its last moments.
    if (::poll(fds, 2, static_cast<int>(std::max<Ms::rep>(1, left.count()))) > 0 && fds[0].revents) {
      char buf[4096];
      // Empties the queue, as poll would otherwise return at once next time. The descriptor is
      // non-blocking, so the read fails and ends the loop when nothing is left.
      while (::read(notify, buf, sizeof buf) > 0) {
      }
    }
  }

  // Checks the report before it blocks, so a condition that already holds returns at once. A
  // report that lands between the read and the poll is not lost, because its inotify event is
  // still queued. Other files closed in the folder may wake it too, which costs one extra read.
  bool waitFor(const std::function<bool(const Status&)>& condition, const std::string& what, Ms bound) {
    const auto end = Clock::now() + bound;
    for (;;) {
      // The report is looked at before the program's exit, so a last report that meets the
      // condition counts even if the program has ended since.
      if (readReport() && condition(last)) return true;
      if (programEnded()) {
        // The number shown is the raw wait status, not the exit code: exit code 1 reads as 256,
        // and a failed exec (127) as 32512.
        return fail("the program ended while waiting for " + what + " (status " +
                    std::to_string(exitStatus.value_or(-1)) + ")");
      }
      const auto now = Clock::now();
      if (now >= end) return fail("timed out waiting for " + what);
      waitForNews(std::chrono::duration_cast<Ms>(end - now));
    }
  }

  bool startDisplay(const Options& o) {
    const std::string xvfbPath = findOnPath("Xvfb");
    if (xvfbPath.empty()) {
      whyNot = "no Xvfb on this machine (install the [tests] packages: scripts/setup.sh --tests)";
      return false;
    }
    int pipeFds[2];
    // Both ends are close-on-exec; spawn lifts that for the write end in Xvfb alone, which gets
    // the descriptor's number as an argument.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
      whyNot = "cannot make a pipe for Xvfb";
      return false;
    }
    const std::string screen =
        std::to_string(o.screenWidth) + "x" + std::to_string(o.screenHeight) + "x24";
    xvfb = spawn({xvfbPath, "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
                  "-nolisten", "tcp", "-noreset"},
                 {"PATH=/usr/bin:/bin"}, (work / "xvfb.log").string(), work.string(), pipeFds[1]);
    ::close(pipeFds[1]);
    // The parent's write end had to be closed first: if Xvfb dies early, the read then returns 0
    // and the loop ends without using up its bound.
    std::string number;
    const auto end = Clock::now() + kDisplayStartBound;
    // The number is complete only at its newline, since a pipe may deliver it in pieces: "10" and
    // then "2\n" make display 102.
    while (number.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<Ms>(end - Clock::now());
      pollfd p{pipeFds[0], POLLIN, 0};
      // The time left is tested before the poll because a negative timeout would make poll wait
      // without limit.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[32];
      const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) {
      whyNot = "Xvfb did not start (see " + (work / "xvfb.log").string() + ")";
      return false;
    }
    displayNumber = std::atoi(number.c_str());
    const std::string name = ":" + std::to_string(displayNumber);
    // Installed for the whole process before the connection opens, so that errors from the first
    // request on reach it.
    XSetErrorHandler(&onXError);
    x = XOpenDisplay(name.c_str());
    if (!x) {
      whyNot = "cannot connect to Xvfb at " + name;
      return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &event, &error, &major, &minor)) {
      whyNot = "Xvfb has no XTEST extension";
      return false;
    }
    return true;
  }

  bool startProgram(const Options& o) {
    const std::string exe = o.program.empty() ? binaryDir() + "/game/vantorel" : o.program;
    if (::access(exe.c_str(), X_OK) != 0) {
      whyNot = "the program is not built: " + exe;
      return false;
    }
    std::ofstream settings(docs / "settings.conf");
    for (const auto& line : o.settings) settings << line << '\n';
    // Closed before the callback runs, so prepareDocuments finds the finished file and may replace
    // it.
    settings.close();
    if (o.prepareDocuments) o.prepareDocuments(docs.string());

    // This is the program's entire environment, as spawn passes nothing else on. A variable of the
    // test process reaches it only if it is copied below or given in `o.env`.
    std::map<std::string, std::string> env = {
        {"PATH", "/usr/bin:/bin"},
        {"HOME", work.string()},
        {"DISPLAY", ":" + std::to_string(displayNumber)},
        {"SDL_AUDIODRIVER", "dummy"},
        {"VANTOREL_DOCUMENTS_DIR", docs.string()},
        {"VANTOREL_TEST_REPORT", (work / kReportName).string()},
        {"VANTOREL_RANDOM_SEED", std::to_string(o.randomSeed)},
        {"VANTOREL_RESOURCE_DIR", binaryDir() + "/resources"},
    };
    std::string watched;
    // Joins the names with commas: "door0" and "storyLayer" become "door0,storyLayer".
    for (const auto& name : o.watch) watched += (watched.empty() ? "" : ",") + name;
    if (!watched.empty()) env["VANTOREL_TEST_OBJECTS"] = watched;
    if (o.windowWidth > 0 && o.windowHeight > 0) {
      env["VANTOREL_TEST_WINDOW"] = std::to_string(o.windowWidth) + "x" + std::to_string(o.windowHeight);
    }
    // The sanitizers' settings travel on, so a report ends the program. Leak
    // checking is off for it: the X, GL and session-bus libraries SDL loads
    // in a real window keep allocations to the end (some from libraries
    // already unloaded then, so no suppression can name them). The game's
    // own code is leak-checked by the headless tests.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* v = std::getenv(name)) env[name] = v;
    }
    // Added at the end because the later of two equal options wins: "abort_on_error=1" becomes
    // "abort_on_error=1:detect_leaks=0".
    env["ASAN_OPTIONS"] = (env.count("ASAN_OPTIONS") ? env["ASAN_OPTIONS"] + ":" : "") + "detect_leaks=0";
    // Comes last so that the test's values win. An ASAN_OPTIONS given here replaces the whole
    // string, the leak setting included.
    for (const auto& [k, v] : o.env) env[k] = v;
    std::vector<std::string> envList;
    for (const auto& [k, v] : env) envList.push_back(k + "=" + v);

    notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch is on the folder, since the report does not exist yet, and is set before the
    // program starts so that the first report is not missed. It catches a file renamed into place
    // as well as one written directly.
    if (notify < 0 || ::inotify_add_watch(notify, work.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
      whyNot = "cannot watch the report folder";
      return false;
    }
    program = spawn({exe}, envList, logPath.string(), work.string(), -1, o.fileModesBind);
    // Opened before anything can reap the child, so the pid still belongs to it even if it has
    // already ended.
    programFd = pidfdOpen(program);
    if (program <= 0 || programFd < 0) {
      whyNot = "cannot start the program";
      return false;
    }
    if (!waitFor([](const Status& s) { return s.window != 0 && s.frame >= 1; }, "the first frame",
                 kDefaultWait)) {
      // waitFor has just added its reason to `failures`, so back() is that reason. The log is
      // copied in because the folder goes away with the Game.
      whyNot = failures.back() + "; the program said:\n" + log();
      return false;
    }
    return true;
  }

  std::string log() const {
    std::ifstream in(logPath);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Window pixel -> root pixel for XTest.
  bool toRoot(float px, float py, int& rx, int& ry) {
    ::Window child = 0;
    return XTranslateCoordinates(x, static_cast<::Window>(last.window), DefaultRootWindow(x),
                                 static_cast<int>(px), static_cast<int>(py), &rx, &ry, &child);
  }

  void pointer(float cx, float cy) {
    // Refreshes the mapping first, as a resize changes scale and offset. With scale 0.5 and offset
    // 100, canvas x 384 becomes window pixel 292.
    readReport();
    int rx = 0, ry = 0;
    if (!toRoot(last.toPixelX(cx), last.toPixelY(cy), rx, ry)) {
      fail("cannot place the pointer");
      return;
    }
    // Screen -1 means the one the pointer is on, and CurrentTime sends the event without delay.
    XTestFakeMotionEvent(x, -1, rx, ry, CurrentTime);
    // Without this the request could stay in Xlib's buffer while the test waits for frames; XSync
    // sends it and waits until the server has handled it.
    XSync(x, False);
  }
  void button(bool down) {
    XTestFakeButtonEvent(x, 1, down ? True : False, CurrentTime);
    XSync(x, False);
  }
};

Game::Game(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Game::Game(Game&&) noexcept = default;
Game& Game::operator=(Game&&) noexcept = default;
Game::~Game() = default;

Game Game::start(const Options& options) {
  auto impl = std::make_unique<Impl>();
  std::string pattern = (fs::temp_directory_path() / "vantorel-window-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so `pattern` holds the real path afterwards.
  if (!::mkdtemp(pattern.data())) {
    impl->whyNot = "cannot make a temporary folder";
    return Game(std::move(impl));
  }
  impl->work = pattern;
  impl->docs = impl->work / "documents";
  impl->logPath = impl->work / "program.log";
  fs::create_directories(impl->docs);
  // The program needs the display number, so it is not tried without a display. Either failure
  // still returns a Game, which carries the reason in whyNot().
  if (impl->startDisplay(options)) impl->startProgram(options);
  return Game(std::move(impl));
}

bool Game::ok() const { return impl_ && impl_->whyNot.empty(); }
const std::string& Game::whyNot() const { return impl_->whyNot; }
Status Game::status() const {
  impl_->readReport();
  return impl_->last;
}

bool Game::waitFor(const std::function<bool(const Status&)>& condition, const std::string& what, Ms bound) {
  return impl_->waitFor(condition, what, bound);
}

bool Game::waitFrames(int n, Ms bound) {
  impl_->readReport();
  // Counts from the newest report: at frame 40 with n = 2 it waits for frame 42 or later, so
  // frames skipped between two reads do no harm.
  const std::int64_t target = impl_->last.frame + n;
  return waitFor([target](const Status& s) { return s.frame >= target; },
                 std::to_string(n) + " more frames", bound);
}

bool Game::waitForScene(const std::string& scene, Ms bound) {
  if (!waitFor([&](const Status& s) { return s.scene == scene && !s.transitioning; },
               "scene " + scene, bound)) {
    return false;
  }
  return waitFrames(2, bound);
}

bool Game::waitForOverlay(const std::string& overlay, Ms bound) {
  if (!waitFor([&](const Status& s) { return s.overlay == overlay; }, "overlay " + overlay, bound)) {
    return false;
  }
  return waitFrames(2, bound);
}

void Game::press(float x, float y) {
  impl_->pointer(x, y);
  impl_->button(true);
  waitFrames(2);
}
void Game::move(float x, float y) {
  impl_->pointer(x, y);
  waitFrames(1);
}
void Game::release(float x, float y) {
  impl_->pointer(x, y);
  impl_->button(false);
  waitFrames(2);
}
void Game::tap(float x, float y) {
  impl_->pointer(x, y);
  impl_->button(true);
  // Press and release go out with no wait between them, so the program may take in both within one
  // frame.
  impl_->button(false);
  waitFrames(2);
}
void Game::drag(float x0, float y0, float x1, float y1, int steps) {
  press(x0, y0);
  for (int i = 1; i <= steps; ++i) {
    // The last step has t = 1 and lands exactly on the end point. From x 200 to 600 in 8 steps the
    // moves go to 250, 300 and so on up to 600, with a frame awaited after each.
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    move(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
  }
  release(x1, y1);
}

bool Game::tapObject(const std::string& name, Ms bound) {
  if (!waitFor(
          [&](const Status& s) {
            auto it = s.objects.find(name);
            return it != s.objects.end() && it->second.visible && it->second.w > 0;
          },
          "object " + name + " shown", bound)) {
    return false;
  }
  // at() cannot miss here: the condition just held for this same `last`, and nothing has read a
  // newer report since.
  const ObjectPlace o = impl_->last.objects.at(name);
  tap(o.x + o.w / 2, o.y + o.h / 2);
  // True means that the tap was sent. If the frames after it do not come, that shows in
  // failures().
  return true;
}

std::optional<ObjectPlace> Game::objectPlace(const std::string& name) const {
  impl_->readReport();
  auto it = impl_->last.objects.find(name);
  if (it == impl_->last.objects.end()) return std::nullopt;
  return it->second;
}

bool Game::resize(int width, int height, Ms bound) {
  impl_->readReport();
  // To the screen's corner too, so that the whole window stays on the
  // screen (and so can be read back).
  XMoveResizeWindow(impl_->x, static_cast<::Window>(impl_->last.window), 0, 0,
                    static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(impl_->x, False);
  // Goes by the size the program reports, not by the X server's, so the program itself has taken
  // in the change. At an unchanged size it holds at once and just the two frames are awaited.
  if (!waitFor([=](const Status& s) { return s.pixelWidth == width && s.pixelHeight == height; },
               "the window at " + std::to_string(width) + "x" + std::to_string(height), bound)) {
    return false;
  }
  return waitFrames(2, bound);
}

bool Game::grab(engine::PixelBuffer& out) {
  impl_->readReport();
  ::Window root = 0;
  int wx = 0, wy = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  const auto window = static_cast<::Window>(impl_->last.window);
  // Takes the size from the X server rather than the report, because XGetImage fails if the
  // rectangle reaches beyond the window. Both failures return before `out` is touched.
  if (!XGetGeometry(impl_->x, window, &root, &wx, &wy, &w, &h, &border, &depth)) {
    return impl_->fail("cannot read the window's size");
  }
  XImage* image = XGetImage(impl_->x, window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (!image) {
    return impl_->fail("cannot read the window's pixels (X error " + std::to_string(gLastXError) +
                       "; is all of it on the screen?)");
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  // Fills everything with 255 and the loop then writes three bytes of each pixel, so alpha stays
  // opaque.
  out.rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
  // Scales one colour field of any width to 0..255. For mask 0xf800 the shift is 11 and max is 31,
  // so a field of 31 gives 255 and 16 gives 131. An empty mask must return early, as the search
  // for its lowest bit would not end.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return std::uint8_t{0};
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
  };
  for (unsigned yy = 0; yy < h; ++yy) {
    for (unsigned xx = 0; xx < w; ++xx) {
      const unsigned long p = XGetPixel(image, static_cast<int>(xx), static_cast<int>(yy));
      // Rows are packed without padding: in a window 700 wide, pixel (3, 2) starts at byte (2 *
      // 700 + 3) * 4 = 5612.
      std::uint8_t* d = &out.rgba[(static_cast<std::size_t>(yy) * w + xx) * 4];
      d[0] = channel(p, image->red_mask);
      d[1] = channel(p, image->green_mask);
      d[2] = channel(p, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

std::string Game::screenshot(const std::string& name) {
  engine::PixelBuffer pixels;
  if (!grab(pixels)) return {};
  const std::string path = screenshotDir() + "/" + name + ".png";
  if (!engine::savePixels(pixels, path)) {
    impl_->fail("cannot write " + path);
    return {};
  }
  return path;
}

// May be called again: the first call clears `program` and keeps the exit status, so later calls
// give the same answer. A program that a failed wait has already reaped is handled the same way.
int Game::stop(Ms bound) {
  Impl& i = *impl_;
  if (i.program > 0) {
    // SDL turns SIGTERM into its quit event: the window closes as when a
    // person closes it.
    ::kill(i.program, SIGTERM);
    if (auto status = waitEnd(i.program, bound)) {
      i.exitStatus = *status;
    } else {
      i.fail("the program did not end after being asked to");
      ::kill(-i.program, SIGKILL);
      ::kill(i.program, SIGKILL);
      waitEnd(i.program, kKillBound);
      // `exitStatus` stays empty after a forced kill, so a later stop() gives -1 too.
      i.program = -1;
      return -1;
    }
    i.program = -1;
  }
  if (!i.exitStatus) return -1;
  const int status = *i.exitStatus;
  // Unpacks the raw status: 768 is exit code 3, while an end by a signal has no exit code and
  // gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& Game::documentsDir() const {
  // Gives a moved-from Game something to refer to; otherwise the reference points into the Impl
  // and lasts as long as it does.
  static const std::string none;
  return impl_ ? impl_->docs.native() : none;
}
std::string Game::log() const { return impl_->log(); }
const std::vector<std::string>& Game::failures() const { return impl_->failures; }

bool passTheStory(Game& game, const std::function<void(int page)>& onPage) {
  constexpr const char* kRun = "scenes.scene1_main";
  constexpr int kMostPages = 12;
  // Waits for either one, since a level without a story goes straight to the run and then the loop
  // below does not turn a page.
  if (!game->waitFor([](const Status& s) { return s.scene == kRun || s.objects.count("storyLayer"); },
                     "the story or the run")) {
    return false;
  }
  for (int page = 0; page < kMostPages && game->status().scene != kRun; ++page) {
    if (onPage) onPage(page);
    // The story may be gone before the run's scene is current; tapping then would hit whatever
    // comes next, so the last wait takes over.
    if (!game->objectPlace("storyLayer")) break;
    game->tap(384, 691);  // anywhere on the page turns it
    game->waitFrames(10);
  }
  // This wait alone decides the result, whether the loop ended at the run, at a missing story
  // layer or at its limit of 12 pages.
  return game->waitForScene(kRun);
}

}  // namespace testwindow
