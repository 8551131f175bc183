// TLS peers are verified: a local HTTPS server with a self-signed
// certificate (the openssl tool's test server) must be refused as an error,
// never answered as a good reply.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/http/client.h"
#include "support/fault_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts a program found through PATH with its input and error output on /dev/null. Without pidOut
// it waits and returns the exit code, or -1 if the start failed or a signal ended the program.
// With pidOut it returns 0 at once, and the caller has to stop and reap the child.
int run(const std::vector<std::string>& args, int stdoutFd, pid_t* pidOut) {
  std::vector<char*> argv;
  // posix_spawnp wants non-const pointers but does not write through them. They point into args,
  // which outlives the call, and the null added below ends the list.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  posix_spawn_file_actions_adddup2(&actions, devnull, 0);
  // The copies made by dup2 do not inherit close-on-exec, so the child keeps descriptors 0 to 2
  // while the originals close when the new program starts.
  posix_spawn_file_actions_adddup2(&actions, stdoutFd >= 0 ? stdoutFd : devnull, 1);
  posix_spawn_file_actions_adddup2(&actions, devnull, 2);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(devnull);
  // posix_spawnp returns the error number itself; there is no child to wait for in that case.
  if (rc != 0) return -1;
  if (pidOut) {
    *pidOut = pid;
    return 0;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A self-signed HTTPS server on 127.0.0.1 for as long as the object lives.
class SelfSignedServer {
 public:
  SelfSignedServer() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-tls-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    const std::string key = (dir_ / "key.pem").string();
    const std::string cert = (dir_ / "cert.pem").string();
    if (run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=localhost", "-addext",
             "subjectAltName=DNS:localhost,IP:127.0.0.1"},
            -1, nullptr) != 0) {
      // Each early return leaves ready_ false, and the test reports that instead of a confusing
      // connection error.
      return;
    }
    port_ = testhttp::FaultServer::closedPort();
    int out[2];
    // Close-on-exec leaves the child with only the copy on its standard output. Together with the
    // parent closing its write end, this makes the read below see the end of the stream if the
    // server dies, instead of waiting on.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    if (run({"openssl", "s_server", "-www", "-accept", "127.0.0.1:" + std::to_string(port_), "-key", key,
             "-cert", cert},
            out[1], &pid_) != 0) {
      pid_ = -1;
    }
    ::close(out[1]);
    // s_server prints "ACCEPT" once it listens; wait for that, bounded.
    std::string seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && seen.find("ACCEPT") == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{out[0], POLLIN, 0};
      // Polling in steps of 200 ms lets the loop look at its deadline even when the server prints
      // nothing.
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      // The word may arrive split over two reads, so the output is collected and searched as a
      // whole.
      seen.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    ready_ = seen.find("ACCEPT") != std::string::npos;
  }
  ~SelfSignedServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    // Removed only after the server has been reaped, so nothing is still using the key and
    // certificate.
    fs::remove_all(dir_, ec);
  }
  bool ready() const { return ready_; }
  int port() const { return port_; }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool ready_ = false;
};

TEST(HttpTls, SelfSignedCertificateIsRefused) {
  SelfSignedServer server;
  ASSERT_TRUE(server.ready()) << "the openssl tool (package openssl) is needed for this test";
  engine::http::Options o;
  o.connectTimeoutMs = 5000;
  o.totalTimeoutMs = 10000;
  engine::http::Client client(o);
  struct Seen {
    int calls = 0;
    engine::http::Result last;
  };
  // Shared with the listeners so that it outlives them even though the client was declared earlier
  // and is destroyed later.
  auto seen = std::make_shared<Seen>();
  for (const char* host : {"localhost", "127.0.0.1"}) {
    engine::http::Request r;
    r.url = std::string("https://") + host + ":" + std::to_string(server.port()) + "/";
    client.send(std::move(r), [seen](const engine::http::Result& res) {
      ++seen->calls;
      seen->last = res;
      EXPECT_TRUE(res.isError) << "status " << res.status;
      EXPECT_EQ(res.status, 0);
      EXPECT_TRUE(res.body.empty());
    });
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (client.pending() > 0 && std::chrono::steady_clock::now() < end) {
    client.waitForResults(std::chrono::milliseconds(500));
    client.pump();
  }
  EXPECT_EQ(seen->calls, 2);
  // The message has to name the certificate; otherwise a refused connection or a time-out would
  // pass for a refused peer.
  EXPECT_NE(seen->last.errorMessage.find("certificate"), std::string::npos) << seen->last.errorMessage;
}

}  // namespace
