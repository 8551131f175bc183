// Shared pieces of the online tests: a fresh program state per test (store in
// a temporary folder, no backend client, default globals), a transport that
// hands requests to the test instead of the network, one that records what
// goes out and forwards it to a real HTTP client, and bounded pumping.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/http/client.h"
#include "global.h"
#include "main.h"
#include "scripts/chartboost_interstitials.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"
#include "support/fault_server.h"
#include "support/temp_dir.h"

namespace onlinetest {

// Each test starts with an empty store of its own and no backend client;
// nothing survives into the next test.
class ProgramState {
 public:
  ProgramState() {
    game::resetLocalStorage(dir_.path());
    game::resetChartboostInterstitials();  // the splash loads it
    game::resetGlobals();
  }
  ~ProgramState() {
    game::resetChartboostInterstitials();
    game::resetLocalStorage();
    game::resetGlobals();
  }
  const shelltest::TempDir& dir() const { return dir_; }

 private:
  shelltest::TempDir dir_;
};

// Keeps every request; the test answers them when it wants to, from its own
// code (never from inside a send).
struct FakeTransport {
  struct Sent {
    engine::http::Request request;
    engine::http::Listener listener;
  };
  std::shared_ptr<std::vector<Sent>> sent = std::make_shared<std::vector<Sent>>();

  game::Parse::Transport fn() const {
    auto store = sent;
    return [store](engine::http::Request rq, engine::http::Listener l, engine::LifetimeToken) {
      store->push_back({std::move(rq), std::move(l)});
    };
  }
  void reply(std::size_t i, const engine::http::Result& r) const {
    auto listener = std::move((*sent)[i].listener);
    (*sent)[i].listener = nullptr;
    ASSERT_TRUE(listener) << "request " << i << " answered twice";
    listener(r);
  }
  static engine::http::Result answer(int status, std::string body) {
    engine::http::Result r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  static engine::http::Result transportError() {
    engine::http::Result r;
    r.isError = true;
    r.errorMessage = "refused";
    return r;
  }
};

// Sends through a real HTTP client and remembers every request that left.
struct RecordingTransport {
  struct Record {
    std::string url;
    engine::http::Headers headers;
    std::string body;
    bool hasHeader(const std::string& name, const std::string& value = {}) const {
      for (const auto& [n, v] : headers) {
        if (n == name && (value.empty() || v == value)) return true;
      }
      return false;
    }
  };
  std::shared_ptr<engine::http::Client> client;
  std::shared_ptr<std::vector<Record>> records = std::make_shared<std::vector<Record>>();

  explicit RecordingTransport(engine::http::Options options = {})
      : client(std::make_shared<engine::http::Client>(options)) {}

  game::Parse::Transport fn() const {
    std::weak_ptr<engine::http::Client> c = client;
    auto log = records;
    return [c, log](engine::http::Request rq, engine::http::Listener l, engine::LifetimeToken owner) {
      log->push_back({rq.url, rq.headers, rq.body});
      if (auto live = c.lock()) live->send(std::move(rq), std::move(l), std::move(owner));
    };
  }
  // Requests whose URL ends in "/functions/" + name.
  std::vector<Record> calls(const std::string& name) const {
    std::vector<Record> out;
    const std::string tail = "/functions/" + name;
    for (const auto& r : *records) {
      if (r.url.size() >= tail.size() && r.url.compare(r.url.size() - tail.size(), tail.size(), tail) == 0) {
        out.push_back(r);
      }
    }
    return out;
  }
};

// Pumps the client (and an extra HTTP client, if any) until `done` holds or
// the bound passes; false on time-out.
inline bool pumpUntil(game::Parse& parse, const std::function<bool()>& done,
                      engine::http::Client* extra = nullptr,
                      std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    parse.pump();
    if (extra) extra->pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    if (extra) {
      extra->waitForResults(std::chrono::milliseconds(100));
    } else if (!parse.waitForResults(std::chrono::milliseconds(100)) && parse.pending() == 0) {
      // Nothing under way and nothing to deliver: waiting cannot help.
      parse.pump();
      return done();
    }
  }
}

inline engine::http::Options shortTimeouts(long totalMs = 10000) {
  engine::http::Options o;
  o.connectTimeoutMs = 5000;
  o.totalTimeoutMs = totalMs;
  return o;
}

// A client whose backend root is the fault server's `path` (the client's
// "1/functions/<name>" follows a "?", as the server answers by exact path),
// or, for an empty path, a loopback port nobody listens on. "/hang" gets a
// 300 ms time-out so that the client gives up soon.
inline std::shared_ptr<game::Parse> faultClient(const testhttp::FaultServer& server, const std::string& path) {
  const std::string root = path.empty()
                               ? "http://127.0.0.1:" + std::to_string(testhttp::FaultServer::closedPort()) + "/"
                               : server.url(path + "?to=");
  return std::make_shared<game::Parse>(game::Parse::Config{root, "app", "key"},
                                       shortTimeouts(path == "/hang" ? 300 : 10000));
}

}  // namespace onlinetest
