/*
 * Runs HTTP requests on one worker thread built on curl's multi interface and hands results back
 * when the caller pumps. `send` checks the URL, notes the listener in `pending_` and queues a job;
 * the worker turns it into a Transfer, drives it and posts a Result to the outbox, which `pump`
 * matches by id and delivers on its own thread. A refused URL comes back the same way. Inbox,
 * cancel list, outbox and stop flag cross threads under one mutex, and curl_multi_wakeup follows
 * each change the worker must notice.
 */
#include "engine/http/client.h"

#include <curl/curl.h>

#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/settings.h"

namespace engine::http {
namespace {

// How long the worker sleeps in curl when nothing wakes it; a wake-up from
// the main thread ends the wait at once, so this only bounds idle polling.
constexpr int kIdlePollMs = 1000;

// The first Client does curl's process-wide setup; a second one constructed at the same moment
// waits until that is done.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isDottedQuadLoopback(std::string_view host) {
  int parts = 0;
  std::size_t i = 0;
  int first = -1;
  while (i <= host.size()) {
    std::size_t start = i;
    int value = 0;
    while (i < host.size() && host[i] >= '0' && host[i] <= '9') {
      value = value * 10 + (host[i] - '0');
      if (value > 255 || i - start >= 3) return false;
      ++i;
    }
    if (i == start) return false;
    if (parts == 0) first = value;
    ++parts;
    if (i == host.size()) break;
    if (host[i] != '.') return false;
    ++i;
  }
  return parts == 4 && first == 127;
}

// A null byte counts too, because the header line later goes to curl as a C string and would be
// cut there.
bool hasLineBreak(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos;
}

// What `send` learns from the URL before anything goes out.
struct UrlCheck {
  std::string host;
  bool plain = false;  // "http://", to a loopback host
  std::string error;   // empty when the request may go out
};

// Parses with curl's own URL parser, so the host judged here is the one curl will connect to. No
// flag asks it to guess a scheme, so a URL without one is malformed.
UrlCheck checkUrl(const std::string& url) {
  UrlCheck out;
  CURLU* u = curl_url();
  if (!u) {
    out.error = "out of memory";
    return out;
  }
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    curl_url_cleanup(u);
    out.error = "malformed URL";
    return out;
  }
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(u, CURLUPART_HOST, &host, 0);
  const std::string s = scheme ? scheme : "";
  out.host = host ? host : "";
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  if (out.host.empty()) {
    out.error = "URL without a host";
  } else if (s == "http") {
    out.plain = true;
    if (!isLoopbackHost(out.host)) out.error = "plain http is only allowed to this machine; use https";
  } else if (s != "https") {
    out.error = "unsupported scheme";
  }
  return out;
}

}  // namespace

std::string_view methodName(Method m) {
  switch (m) {
    case Method::Get: return "GET";
    case Method::Post: return "POST";
    case Method::Put: return "PUT";
    case Method::Delete: return "DELETE";
  }
  return "GET";
}

Options Options::fromSettings(const Settings& settings) {
  Options o;
  const double connect = settings.getNumber("http.connectTimeoutMs", 0);
  const double total = settings.getNumber("http.totalTimeoutMs", 0);
  // A missing setting reads as 0 and keeps the default, and NaN fails both comparisons. The upper
  // bound keeps the cast within a 32-bit long; 2500.7 becomes 2500.
  if (connect >= 1 && connect < 1e9) o.connectTimeoutMs = static_cast<long>(connect);
  if (total >= 1 && total < 1e9) o.totalTimeoutMs = static_cast<long>(total);
  return o;
}

std::string escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Works byte by byte, so UTF-8 needs no decoding: "é" is C3 A9 and becomes "%C3%A9". The
  // unsigned type keeps both table indexes within 0 to 15.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string hostOf(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return {};
  std::string out;
  char* host = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
    out = host;
  }
  curl_free(host);
  curl_url_cleanup(u);
  return out;
}

bool isLoopbackHost(std::string_view host) {
  if (host == "::1" || host == "[::1]") return true;
  // The length test keeps the index inside `kLocal`. Case is folded for ASCII letters only,
  // independent of the locale.
  if (host.size() == 9) {
    static constexpr std::string_view kLocal = "localhost";
    bool same = true;
    for (std::size_t i = 0; i < host.size(); ++i) {
      const char c = (host[i] >= 'A' && host[i] <= 'Z') ? static_cast<char>(host[i] - 'A' + 'a') : host[i];
      if (c != kLocal[i]) same = false;
    }
    if (same) return true;
  }
  return isDottedQuadLoopback(host);
}

// ---------------------------------------------------------------------------
// Worker side. Everything below the mutex line is touched by both threads
// only while `mutex` is held; `transfers` belongs to the worker alone.

struct Client::Shared {
  // `plain` carries the verdict of `checkUrl` to the worker, which then need not parse the URL
  // again.
  struct Job {
    RequestId id;
    Request request;
    bool plain = false;
  };
  // Lives on the heap and must not move while its easy handle exists: curl holds pointers to the
  // object, its error buffer, body and header list.
  struct Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;      // outgoing bytes; curl reads them in place
    std::string response;  // incoming bytes when not downloading
    std::FILE* upload = nullptr;
    std::FILE* download = nullptr;
    std::string downloadPath;
    std::string partPath;
    std::size_t limit = 0;     // reply bytes accepted, after decoding
    std::size_t received = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
  };

  Options options;
  CURLM* multi = nullptr;
  std::thread worker;

  std::mutex mutex;
  std::condition_variable resultsReady;
  bool stop = false;
  std::deque<Job> inbox;
  // Ids whose job has already left the inbox.
  std::vector<RequestId> cancels;
  std::deque<std::pair<RequestId, Result>> outbox;

  std::vector<std::unique_ptr<Transfer>> transfers;  // worker thread only

  // Called by the worker for finished transfers and by `send` for refused URLs. The lock is
  // released before the notify, so a woken waiter can take it at once.
  void post(RequestId id, Result r) {
    {
      std::lock_guard lock(mutex);
      outbox.emplace_back(id, std::move(r));
    }
    resultsReady.notify_all();
  }

  static Result failure(std::string message) {
    Result r;
    r.isError = true;
    r.errorMessage = std::move(message);
    return r;
  }

  // curl hands over decoded bytes; a reply past its limit is stopped here
  // (returning short makes curl fail the transfer) before it is stored.
  static bool admit(Transfer& t, std::size_t bytes) {
    // `received` never exceeds `limit`, so the subtraction cannot wrap, whereas adding `bytes`
    // first could. With a limit of 100 and 90 received, 10 more bytes pass and 11 are refused.
    if (bytes > t.limit - t.received) {
      t.tooLarge = true;
      return false;
    }
    t.received += bytes;
    return true;
  }
  static size_t writeToString(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    if (!admit(t, size * count)) return 0;
    t.response.append(data, size * count);
    return size * count;
  }
  static size_t writeToFile(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    if (!admit(t, size * count)) return 0;
    // A short write, as on a full disk, makes curl fail the transfer; `tooLarge` stays false, so
    // `finish` reports curl's own error.
    return std::fwrite(data, 1, size * count, t.download);
  }

  // Frees the easy handle first, since curl still points at the headers and files until then.
  // Pointers are cleared on the way, so this also suits a transfer that `start` has only half
  // built. A partial download is deleted unless the caller keeps it.
  void release(Transfer& t, bool keepDownload) {
    if (t.easy) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    curl_slist_free_all(t.headers);
    t.headers = nullptr;
    if (t.upload) std::fclose(t.upload);
    t.upload = nullptr;
    if (t.download) {
      std::fclose(t.download);
      t.download = nullptr;
      if (!keepDownload) std::remove(t.partPath.c_str());
    }
  }

  // Sets up one transfer; on failure reports it and returns null.
  std::unique_ptr<Transfer> start(Job& job) {
    auto t = std::make_unique<Transfer>();
    t->id = job.id;
    Request& rq = job.request;

    for (const auto& [name, value] : rq.headers) {
      // A line break in either part would begin another header, and a colon in the name would move
      // the border between name and value.
      if (name.empty() || hasLineBreak(name) || hasLineBreak(value) ||
          name.find(':') != std::string::npos) {
        release(*t, false);
        post(job.id, failure("invalid header"));
        return nullptr;
      }
      // "Name;" is curl's way of sending a header with an empty value.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headers = curl_slist_append(t->headers, line.c_str());
    }
    // Sends bodies straight away instead of waiting for "100 Continue".
    t->headers = curl_slist_append(t->headers, "Expect:");

    curl_off_t uploadSize = -1;
    if (!rq.uploadPath.empty()) {
      if (rq.method != Method::Post && rq.method != Method::Put) {
        release(*t, false);
        post(job.id, failure("file upload needs POST or PUT"));
        return nullptr;
      }
      t->upload = std::fopen(rq.uploadPath.c_str(), "rb");
      struct stat st {};
      // Asks the opened file rather than the path, so type and size belong to what will be read.
      // The regular-file test turns away directories, which fopen can open for reading on Linux.
      if (!t->upload || fstat(fileno(t->upload), &st) != 0 || !S_ISREG(st.st_mode)) {
        release(*t, false);
        post(job.id, failure("cannot read the file to upload"));
        return nullptr;
      }
      uploadSize = static_cast<curl_off_t>(st.st_size);
    }
    if (!rq.downloadPath.empty()) {
      t->downloadPath = rq.downloadPath;
      // Bytes gather beside the target, which stays untouched until `finish` renames. The id keeps
      // two downloads of this client to one path apart: request 7 writes to a name ending in
      // ".part7".
      t->partPath = rq.downloadPath + ".part" + std::to_string(job.id);
      t->download = std::fopen(t->partPath.c_str(), "wb");
      if (!t->download) {
        release(*t, false);
        post(job.id, failure("cannot write the download file"));
        return nullptr;
      }
    }

    t->easy = curl_easy_init();
    if (!t->easy) {
      release(*t, false);
      post(job.id, failure("out of memory"));
      return nullptr;
    }
    CURL* e = t->easy;
    t->body = std::move(rq.body);
    curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
    // Lets `run` get from a finished curl handle back to its Transfer. The address stays valid
    // when the unique_ptr moves into `transfers`.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // Keeps curl from using signals for timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // `checkUrl` has seen only this URL, so a redirect is not followed to an unchecked host; the
    // caller gets the 3xx status.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    // Plain http is for this machine only: never through a proxy that the
    // environment may name, where it would leave the machine unencrypted.
    if (job.plain) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    // A limit set on the request wins; 0 selects the client's default for downloads or for replies
    // held in memory.
    t->limit = rq.maxReplyBytes != 0 ? rq.maxReplyBytes
               : t->download        ? options.maxDownloadBytes
                                    : options.maxReplyBytes;
    // Refuses early a reply whose announced length is already too long.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, t->download ? &Shared::writeToFile : &Shared::writeToString);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());

    switch (rq.method) {
      case Method::Get:
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        break;
      case Method::Post:
      case Method::Put:
      case Method::Delete:
        // PUT and DELETE borrow curl's POST or GET form and replace only the method name. curl
        // copies this string, so the temporary may go.
        if (rq.method != Method::Post) {
          curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, std::string(methodName(rq.method)).c_str());
        }
        if (t->upload) {
          curl_easy_setopt(e, CURLOPT_POST, 1L);
          curl_easy_setopt(e, CURLOPT_READDATA, t->upload);  // curl's default fread
          curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, uploadSize);
        } else if (rq.method != Method::Delete || !t->body.empty()) {
          // The explicit size lets a body hold null bytes, and an empty POST or PUT still
          // announces length 0. curl does not copy the data, which is why it was moved into the
          // Transfer.
          curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
          curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
        }
        break;
    }

    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      release(*t, false);
      post(job.id, failure("cannot start the request"));
      return nullptr;
    }
    return t;
  }

  // Turns curl's verdict into a Result, then releases, renames and posts in that order. Status and
  // error text are read first because they go with the handle and the Transfer.
  void finish(Transfer& t, CURLcode code) {
    Result r;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    bool keep = false;
    // Tested before the general error: a reply stopped by `admit` ends as a mere write error in
    // curl, which would hide the reason.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      t.response.clear();
      t.response.shrink_to_fit();
      r = failure("reply larger than the limit of " + std::to_string(t.limit) + " bytes");
    } else if (code != CURLE_OK) {
      r = failure(t.errorText[0] ? t.errorText : curl_easy_strerror(code));
    } else {
      r.status = static_cast<int>(status);
      if (t.download) {
        const bool flushed = std::fflush(t.download) == 0;
        // Only a 2xx reply becomes the target file. A 404 is not an error here: its status is
        // reported with an empty body and the partial file is deleted.
        keep = flushed && status >= 200 && status < 300;
        if (!flushed) r = failure("cannot write the download file");
      } else {
        r.body = std::move(t.response);
      }
    }
    release(t, keep);
    // Comes after `release`, which has closed the file, so the target appears under its name with
    // its content written out.
    if (keep && std::rename(t.partPath.c_str(), t.downloadPath.c_str()) != 0) {
      std::remove(t.partPath.c_str());
      r = failure("cannot write the download file");
    }
    post(t.id, std::move(r));
  }

  // Posts no result, since `cancel` has already removed the listener. An id not found has finished
  // or never started, and is ignored.
  void cancelTransfer(RequestId id) {
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
      if ((*it)->id == id) {
        release(**it, false);
        transfers.erase(it);
        return;
      }
    }
  }

  void run() {
    for (;;) {
      std::deque<Job> jobs;
      std::vector<RequestId> dropped;
      {
        std::lock_guard lock(mutex);
        if (stop) break;
        jobs.swap(inbox);
        dropped.swap(cancels);
      }
      // A cancel is listed only when its job has left the inbox, so these ids belong to earlier
      // passes and never to `jobs`.
      for (RequestId id : dropped) cancelTransfer(id);
      for (Job& job : jobs) {
        if (auto t = start(job)) transfers.push_back(std::move(t));
      }

      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // Copied now because `msg` is no longer valid once `finish` removes the handle.
        const CURLcode code = msg->data.result;
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
          if (it->get() == t) {
            finish(**it, code);
            transfers.erase(it);
            break;
          }
        }
      }
      // Returns early on socket activity or a wake-up. A wake-up sent before the call is
      // remembered by curl, so a job queued just after the swap does not wait out the poll.
      curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
    }
    // At shutdown, unfinished transfers end without a result and their partial files are deleted.
    for (auto& t : transfers) release(*t, false);
    transfers.clear();
  }
};

// Options and the multi handle are set before the thread starts, so the worker reads them without
// the lock. Its raw pointer holds because the destructor joins before `shared_` is destroyed.
Client::Client(Options options) : shared_(std::make_unique<Shared>()) {
  initCurlOnce();
  shared_->options = options;
  shared_->multi = curl_multi_init();
  shared_->worker = std::thread([s = shared_.get()] { s->run(); });
}

// The order matters: flag, wake-up, join, and only then the multi handle, which the worker uses
// until it ends. Listeners still pending are dropped uncalled.
Client::~Client() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
  }
  curl_multi_wakeup(shared_->multi);
  shared_->worker.join();
  curl_multi_cleanup(shared_->multi);
  pending_.clear();
}

RequestId Client::send(Request request, Listener listener, LifetimeToken owner) {
  const RequestId id = nextId_++;
  UrlCheck check = checkUrl(request.url);
  Pending p;
  p.listener = std::move(listener);
  p.owner = std::move(owner);
  p.method = request.method;
  p.host = check.host;
  pending_.emplace(id, std::move(p));

  // Even a refused request gets an id and fails through the outbox, so the listener never runs
  // inside `send`.
  if (!check.error.empty()) {
    shared_->post(id, Shared::failure(std::move(check.error)));
    return id;
  }
  {
    std::lock_guard lock(shared_->mutex);
    shared_->inbox.push_back({id, std::move(request), check.plain});
  }
  curl_multi_wakeup(shared_->multi);
  return id;
}

// Erasing the pending entry is what guarantees silence: a result already in the outbox finds no
// listener in `pump`. The rest only saves the worker needless effort.
void Client::cancel(RequestId id) {
  if (pending_.erase(id) == 0) return;
  {
    std::lock_guard lock(shared_->mutex);
    auto& in = shared_->inbox;
    for (auto it = in.begin(); it != in.end(); ++it) {
      if (it->id == id) {
        in.erase(it);
        return;  // never reached the worker: nothing to stop there
      }
    }
    shared_->cancels.push_back(id);
  }
  curl_multi_wakeup(shared_->multi);
}

// Ids are collected first because `cancel` erases from `pending_`, which would break the loop over
// it.
void Client::dropOrphans() {
  std::vector<RequestId> orphans;
  for (const auto& [id, p] : pending_) {
    if (p.owner.expired()) orphans.push_back(id);
  }
  for (RequestId id : orphans) cancel(id);
}

// Swaps the outbox out and calls listeners without the lock, so they may send or cancel. Returns
// the number of results handed over, counting those without a listener.
std::size_t Client::pump() {
  dropOrphans();
  std::deque<std::pair<RequestId, Result>> done;
  {
    std::lock_guard lock(shared_->mutex);
    done.swap(shared_->outbox);
  }
  std::size_t delivered = 0;
  for (auto& [id, result] : done) {
    auto it = pending_.find(id);
    if (it == pending_.end()) continue;  // cancelled while under way
    // Moved out and erased before the call, so a listener that changes `pending_` cannot destroy
    // itself while running.
    Pending p = std::move(it->second);
    pending_.erase(it);
    // Checked again because an earlier listener in this batch may have ended the owner's life.
    if (p.owner.expired()) continue;
    if (result.isError) {
      log::printParts("http: ", methodName(p.method), " ", p.host, " failed: ", result.errorMessage);
    }
    if (p.listener) p.listener(result);
    ++delivered;
  }
  return delivered;
}

std::size_t Client::pending() const { return pending_.size(); }

// The condition covers results that arrived before the call as well as spurious wake-ups. True
// means the outbox holds something, perhaps only a cancelled request's result, so `pump` may still
// deliver nothing; false means the time ran out.
bool Client::waitForResults(std::chrono::milliseconds maxWait) {
  std::unique_lock lock(shared_->mutex);
  return shared_->resultsReady.wait_for(lock, maxWait, [this] { return !shared_->outbox.empty(); });
}

}  // namespace engine::http
