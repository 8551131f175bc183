// Asynchronous HTTP client over libcurl.
//
// Requests are carried out on one worker thread (a curl multi handle) so that
// name look-ups, TLS and slow servers never hold up a frame. Results are kept
// until the main thread calls `pump()` between frames; only then, and only on
// that thread, are listeners called, each at most once. A listener is
// skipped (and destroyed) when its request was cancelled, when the
// `engine::Lifetime` its token was taken from is gone (or reset), or when the
// client itself goes away first. A screen or controller holds a Lifetime and
// passes `token()` with its requests, so a listener may capture its `this`.
//
// Safety rules this layer enforces for every caller:
// - TLS peers are verified (certificate chain and host name).
// - Plain "http://" is sent only to loopback hosts (127.0.0.0/8, "localhost",
//   "[::1]"); any other plain address fails without a byte being sent.
// - No redirects are followed, and only http/https are ever spoken.
// - A reply body is held to a size limit, counted after decoding (so a
//   small compressed reply cannot unpack into gigabytes): a small one for
//   replies kept in memory, a larger one for downloads to a file. A reply
//   past its limit is cut off and fails; no partial body is handed on.
// - Nothing about a request is logged except its method and host on failure:
//   never headers, bodies, queries, passwords or tokens.
//
// Depends on engine/base (settings, log) and libcurl. `Client` is created,
// used and destroyed on the main thread; it must not be destroyed from inside
// one of its own listeners.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/lifetime.h"

namespace engine {
class Settings;
}

namespace engine::http {

enum class Method { Get, Post, Put, Delete };

std::string_view methodName(Method m);

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  Method method = Method::Get;
  std::string url;
  Headers headers;
  // Sent as is (POST, PUT; DELETE too when not empty). Ignored when
  // `uploadPath` is set.
  std::string body;
  // POST or PUT the contents of this local file instead of `body`.
  std::string uploadPath;
  // Store the reply body in this local file instead of `Result::body`. The
  // file appears only once a 2xx reply has arrived whole; it is written next
  // to the target first, so a failed download never leaves a partial file
  // under the target's name.
  std::string downloadPath;
  // Largest reply body accepted, in bytes after decoding; 0 takes the
  // client's limit for this kind of request (Options).
  std::size_t maxReplyBytes = 0;
};

struct Result {
  // The HTTP status of a complete reply; 0 whenever `isError` is set, so a
  // truncated reply can never pass for a good one.
  int status = 0;
  // The reply body as text; empty when none arrived, on errors and for
  // downloads to a file.
  std::string body;
  // True when the request failed below HTTP: refused, unreachable, timed out,
  // cut off, refused by the safety rules above, or a local file failed.
  bool isError = false;
  // What went wrong, for the log; never contains headers or bodies.
  std::string errorMessage;
};

using Listener = std::function<void(const Result&)>;
using RequestId = std::uint64_t;

struct Options {
  long connectTimeoutMs = 10000;  // until the connection (and TLS) is up
  long totalTimeoutMs = 30000;    // the whole request, reply included
  // Reply size limits (bytes, after decoding): replies kept in memory
  // (cloud calls answer a few kilobytes), and downloads to a file.
  std::size_t maxReplyBytes = std::size_t{1} << 20;
  std::size_t maxDownloadBytes = std::size_t{64} << 20;
  // Reads "http.connectTimeoutMs" and "http.totalTimeoutMs"; missing or
  // non-positive values keep the defaults above.
  static Options fromSettings(const Settings& settings);
};

class Client {
 public:
  explicit Client(Options options = {});
  // Cancels everything still under way and joins the worker; listeners not
  // yet delivered are destroyed without being called.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Starts a request and returns at once. The listener runs later from
  // `pump()`, never from inside `send`. A request whose token is bound to
  // nothing is delivered for as long as the client lives.
  RequestId send(Request request, Listener listener, LifetimeToken owner = {});

  // Forgets one request: its listener will not be called. Unknown or
  // finished ids are ignored.
  void cancel(RequestId id);

  // Calls the listeners of every request finished so far, in the order they
  // finished. Listeners may send or cancel requests. Returns how many
  // listeners ran. Call once per frame, between frames.
  std::size_t pump();

  // Requests sent and not yet delivered, dropped or cancelled.
  std::size_t pending() const;

  // Blocks until a finished request waits for `pump()` or `maxWait` runs
  // out; true when one is waiting. For loops with nothing else to do (tests,
  // tools); the game's frame loop just calls `pump()` every frame.
  bool waitForResults(std::chrono::milliseconds maxWait);

 private:
  struct Shared;  // everything the worker thread touches, behind one mutex
  struct Pending {
    Listener listener;
    LifetimeToken owner;
    Method method = Method::Get;
    std::string host;  // for the failure line in the log
  };
  void dropOrphans();

  std::unique_ptr<Shared> shared_;
  std::unordered_map<RequestId, Pending> pending_;  // main thread only
  RequestId nextId_ = 1;
};

// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~
// (RFC 3986), byte by byte; safe for query values and path segments.
std::string escape(std::string_view text);

// The host of a URL as curl reads it ("[::1]" comes back as "::1"); empty
// for a URL curl cannot read.
std::string hostOf(const std::string& url);

// True for 127.0.0.0/8 written as a dotted quad, "localhost" (any case) and
// the IPv6 loopback "::1" with or without brackets.
bool isLoopbackHost(std::string_view host);

}  // namespace engine::http
