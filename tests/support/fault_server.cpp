/*
 * Runs a small HTTP server on the loopback address, where the requested path picks the reply: a
 * normal one, a broken one, an endless one, or one held back. An accept thread gives each
 * connection a thread of its own, which reads one request, records it, answers and closes. The
 * record and the list of threads share one mutex. The two pipes work as latches: their bytes are
 * never read, so a single byte in the stop pipe wakes every waiting thread, and one in the gate
 * pipe releases present and later /gate requests alike.
 */
#include "support/fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cstdlib>

#include "engine/base/json.h"

namespace testhttp {
namespace {

// send() may take only part of the data, so the rest is offered again until all is gone; false
// means the connection failed.
bool sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // Without MSG_NOSIGNAL, writing to a client that has hung up would raise SIGPIPE and end the
    // test process.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Waits until `fd` or `stopFd` is readable; false when the server stops.
bool waitReadable(int fd, int stopFd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) return false;
    // Stop is looked at first, so a client that keeps sending cannot hold up the shutdown. A
    // hang-up also sets revents; the caller's recv() then reports it.
    if (fds[1].revents) return false;
    if (fds[0].revents) return true;
  }
}

// `text` in gzip form (what a server sends with Content-Encoding: gzip).
std::string gzip(const std::string& text) {
  z_stream z{};
  // 15 + 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound() gives the largest size the result can have, so one deflate() call with Z_FINISH
  // is enough; the text is cut to the real size afterwards.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string lower(std::string s) {
  // tolower() is undefined for negative values, which a plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string reply(int status, const std::string& reason, const std::string& type,
                  const std::string& body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  if (!type.empty()) out += "Content-Type: " + type + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return out + body;
}

}  // namespace

FaultServer::FaultServer() {
  if (::pipe(stopPipe_) != 0 || ::pipe(gatePipe_) != 0) std::abort();
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname() reads back below, so servers
  // running side by side do not collide.
  addr.sin_port = 0;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0) {
    std::abort();
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the loop uses the socket and the stop pipe at once.
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

FaultServer::~FaultServer() {
  (void)!::write(stopPipe_[1], "x", 1);
  // Joined before the list is taken, so no connection can be added to it afterwards.
  acceptThread_.join();
  std::vector<std::thread> threads;
  {
    // The lock covers only the swap: connection threads need the mutex to record their request,
    // and joining them while holding it could deadlock.
    std::lock_guard lock(mutex_);
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
  ::close(listenFd_);
  // Closed only after all joins, since the threads wait on these descriptors.
  for (int fd : {stopPipe_[0], stopPipe_[1], gatePipe_[0], gatePipe_[1]}) ::close(fd);
}

bool FaultServer::stopping() const {
  pollfd fd{stopPipe_[0], POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0;
}

std::string FaultServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void FaultServer::openGate() { (void)!::write(gatePipe_[1], "x", 1); }

std::vector<Received> FaultServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

int FaultServer::closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // bound but never listened on: connecting is refused
  return ntohs(addr.sin_port);
}

void FaultServer::acceptLoop() {
  for (;;) {
    if (!waitReadable(listenFd_, stopPipe_[0])) return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] {
      serve(fd);
      ::close(fd);
    });
  }
}

void FaultServer::serve(int fd) {
  std::string data;
  char buf[4096];
  std::size_t headerEnd = std::string::npos;
  // The whole text is searched after each read, so a blank line split over two reads is still
  // found. The last read may already hold part of the body.
  while (headerEnd == std::string::npos) {
    if (!waitReadable(fd, stopPipe_[0])) return;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    data.append(buf, static_cast<std::size_t>(n));
    headerEnd = data.find("\r\n\r\n");
  }

  Received rq;
  const std::string head = data.substr(0, headerEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const auto sp1 = first.find(' ');
  const auto sp2 = first.find(' ', sp1 + 1);
  rq.method = first.substr(0, sp1);
  // For "POST /echo?x=1 HTTP/1.1" the spaces are at 4 and 14, so 9 characters from position 5 give
  // "/echo?x=1".
  rq.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
  // The last header has no line break after it in head; its search gives npos, which ends the loop
  // once that line is stored.
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // Header names ignore case, so they are kept in lower case for lookup; a repeated header keeps
    // its last value.
    rq.headers[lower(line.substr(0, colon))] = value;
  }
  std::size_t length = 0;
  if (auto it = rq.headers.find("content-length"); it != rq.headers.end()) {
    length = std::strtoul(it->second.c_str(), nullptr, 10);
  }
  // Such a client holds its body back until it is told to go on.
  if (auto it = rq.headers.find("expect"); it != rq.headers.end() && lower(it->second) == "100-continue") {
    sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
  }
  rq.body = data.substr(headerEnd + 4);
  while (rq.body.size() < length) {
    if (!waitReadable(fd, stopPipe_[0])) return;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    rq.body.append(buf, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(mutex_);
    // Recorded before any reply is sent, so a client that has its answer can count on finding the
    // request in received().
    received_.push_back(rq);
  }

  // The query is left out of the choice but stays in the recorded path.
  const std::string path = rq.path.substr(0, rq.path.find('?'));
  if (path == "/echo") {
    engine::Json j;
    j["method"] = rq.method;
    j["path"] = rq.path;
    j["body"] = rq.body;
    j["headers"] = rq.headers;
    // By default dump() throws on text that is not UTF-8; here bad bytes in a request are replaced
    // instead.
    sendAll(fd, reply(200, "OK", "application/json",
                        j.dump(-1, ' ', false, engine::Json::error_handler_t::replace)));
  } else if (path == "/bytes") {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    sendAll(fd, reply(200, "OK", "application/octet-stream", bytes));
  } else if (path == "/empty") {
    // Written by hand because a 204 carries no body, and reply() would add a Content-Length.
    sendAll(fd, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  } else if (path == "/status/500") {
    sendAll(fd, reply(500, "Internal Server Error", "application/json", R"({"code":1,"error":"internal"})"));
  } else if (path == "/notjson") {
    sendAll(fd, reply(200, "OK", "text/html", "<html><body>maintenance</body></html>"));
  } else if (path == "/cut") {
    // Promises 1000 bytes but sends 15 and then closes, so the client sees the transfer break off.
    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n"
                "{\"result\":{\"0\":");
  } else if (path == "/long" || path == "/gzip") {
    // /long?bytes=N: N bytes of JSON-looking text; /gzip?bytes=N: the same
    // amount of text gzip-encoded, a few kilobytes on the wire.
    std::size_t bytes = 8u << 20;
    if (auto q = rq.path.find("bytes="); q != std::string::npos) {
      // Skips the 6 characters of "bytes="; without the parameter the size stays at 8,388,608
      // bytes.
      bytes = std::strtoull(rq.path.c_str() + q + 6, nullptr, 10);
    }
    const std::string text(bytes, ' ');
    if (path == "/long") {
      sendAll(fd, reply(200, "OK", "application/json", text));
    } else {
      const std::string packed = gzip(text);
      sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                  "Content-Length: " + std::to_string(packed.size()) + "\r\nConnection: close\r\n\r\n" + packed);
    }
  } else if (path == "/endless") {
    // A chunked reply that never ends, until the client hangs up.
    if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    // Chunk sizes are written in hexadecimal: 10000 stands for the 65,536 bytes that follow.
    const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    while (!stopping() && sendAll(fd, chunk)) {
    }
  } else if (path == "/hang") {
    // Holds the connection until the client hangs up or the server stops.
    while (waitReadable(fd, stopPipe_[0])) {
      if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  } else if (path == "/gate") {
    pollfd fds[3] = {{gatePipe_[0], POLLIN, 0}, {stopPipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 3, -1) < 0 || fds[1].revents) return;
      // Peeking detects a hang-up without taking any data; a client that has gone gets no reply
      // even if the gate is open.
      if (fds[2].revents && ::recv(fd, buf, sizeof buf, MSG_PEEK) <= 0) return;
      if (fds[0].revents) break;
    }
    sendAll(fd, reply(200, "OK", "text/plain", "released"));
  } else {
    sendAll(fd, reply(404, "Not Found", "text/plain", "missing"));
  }
}

}  // namespace testhttp
