// A tiny HTTP/1.1 server for the HTTP client's tests, on 127.0.0.1 with a
// port picked by the kernel, run on threads of its own inside the test
// process. Each path plays one part, good or bad:
//
//   /echo        200, JSON {method, path, body, headers} of what came in
//   /bytes       200, the 256 byte values 0..255 (binary)
//   /empty       204, no body
//   /status/500  500 with a JSON error body
//   /status/404  404 with a text body
//   /notjson     200 with an HTML body
//   /cut         promises 1000 bytes, sends 16, closes the connection
//   /hang        reads the request and never answers (until the client
//                gives up or the server stops)
//   /gate        answers 200 "released" only once `openGate()` was called
//   /long?bytes=N   200 with N bytes of body (default 8 MiB), Content-Length set
//   /gzip?bytes=N   the same N bytes gzip-encoded: a few KiB on the wire
//   /endless     a chunked 200 that never ends, until the client hangs up
//
// Every connection is closed after one reply. The destructor stops all
// threads, hanging ones included. Requests seen are kept for assertions.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhttp {

struct Received {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class FaultServer {
 public:
  FaultServer();
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string url(const std::string& path) const;
  void openGate();
  std::vector<Received> received() const;

  // A loopback port with nothing listening on it (connection refused).
  static int closedPort();

 private:
  void acceptLoop();
  bool stopping() const;
  void serve(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};  // readable once the server stops
  int gatePipe_[2] = {-1, -1};  // readable once the gate is open
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<Received> received_;
};

}  // namespace testhttp
