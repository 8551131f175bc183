// The HTTP client against a local server that misbehaves on purpose: every
// listener runs exactly once (or never, when its owner is gone or it was
// cancelled), failures are flagged, and nothing waits longer than the short
// time-outs set here.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/settings.h"
#include "engine/http/client.h"
#include "support/fault_server.h"

namespace {

using engine::http::Client;
using engine::http::Method;
using engine::http::Options;
using Owner = engine::Lifetime;
using engine::http::Request;
using engine::http::Result;
using testhttp::FaultServer;
namespace fs = std::filesystem;

// Generous enough for a loaded machine to answer every good case.
Options shortTimeouts() {
  Options o;
  o.connectTimeoutMs = 5000;
  o.totalTimeoutMs = 10000;
  return o;
}

// For the server that never answers: the request must end by itself, soon.
Options hangTimeouts() {
  Options o;
  o.connectTimeoutMs = 5000;
  o.totalTimeoutMs = 300;
  return o;
}

// Pumps like a frame loop until nothing is pending; false if that takes
// longer than the bound (a hung test fails instead of stalling the suite).
bool pumpUntilIdle(Client& client, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  // The steady clock keeps the bound true even if the system's wall clock is changed during a run.
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    client.pump();
    // Pending is checked after the pump because a listener run by the pump may have sent another
    // request. Going by the state before it would end the loop too early for chained requests.
    if (client.pending() == 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    // The wait is capped by the time left, so the whole loop keeps to the bound. Whether the wait
    // ends through a result or by running out, the loop pumps once more before it gives up.
    client.waitForResults(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
  }
}

// Counts calls and keeps the last result.
struct Probe {
  int calls = 0;
  Result last;
  // The listener keeps a raw pointer to this Probe, so the Probe must stay alive and at the same
  // address until the client is idle or destroyed. A vector of probes therefore has to have its
  // full size before the first listener is taken.
  engine::http::Listener listener() {
    return [this](const Result& r) {
      ++calls;
      last = r;
    };
  }
};

Request get(std::string url) {
  Request r;
  r.url = std::move(url);
  return r;
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the generated name over the X characters in place, so the pattern has to be a
    // writable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "vantorel-http-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The error_code form of remove_all reports trouble through ec instead of throwing, which
    // would end the program if it happened in a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path path() const { return path_; }

 private:
  fs::path path_;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FaultCase {
  const char* name;
  std::string path;  // on the fault server; empty: a closed port
  // Set for failures of the transfer itself. A complete reply with status 404 or 500 is not an
  // error here: it arrives with its status, and its body may be used.
  bool isError;
  // Expected to be 0 whenever isError is set, even if the server had already sent a status line
  // before the reply broke off.
  int status;
  std::optional<bool> bodyIsJson;  // checked when set
  bool hangs = false;              // runs with the 300 ms total time-out
};
// Test listings show the case's name, not its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultCases : public ::testing::TestWithParam<FaultCase> {};

// Each case runs against its own server and client, so one that hangs or breaks the connection
// can't disturb the next. The probe is looked at three times: after send, when it must still be
// silent, after the loop, and after one extra wait and pump.
TEST_P(FaultCases, ListenerRunsOnceWithTheRightOutcome) {
  const FaultCase& c = GetParam();
  FaultServer server;
  Client client(c.hangs ? hangTimeouts() : shortTimeouts());
  Probe probe;
  // closedPort supplies a port on which nothing is expected to listen, so the connection is
  // refused at once instead of running into a time-out.
  const std::string url =
      c.path.empty() ? "http://127.0.0.1:" + std::to_string(FaultServer::closedPort()) + "/x" : server.url(c.path);
  client.send(get(url), probe.listener());
  EXPECT_EQ(probe.calls, 0) << "never called from inside send";

  ASSERT_TRUE(pumpUntilIdle(client));
  // Give a stray second delivery every chance to show up.
  client.waitForResults(std::chrono::milliseconds(50));
  client.pump();

  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(probe.last.isError, c.isError) << probe.last.errorMessage;
  EXPECT_EQ(probe.last.status, c.status);
  if (c.isError) {
    EXPECT_FALSE(probe.last.errorMessage.empty());
    EXPECT_TRUE(probe.last.body.empty()) << "a cut-off reply must not look usable";
  }
  if (c.bodyIsJson) {
    // The two extra arguments make the parser return a discarded value for bad input instead of
    // throwing, so a body that is not JSON becomes an ordinary result to compare.
    const auto parsed = engine::Json::parse(probe.last.body, nullptr, false);
    EXPECT_EQ(!parsed.is_discarded(), *c.bodyIsJson) << probe.last.body;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Server, FaultCases,
    ::testing::Values(FaultCase{"Ok", "/echo", false, 200, true},
                      FaultCase{"NoContent", "/empty", false, 204, std::nullopt},
                      FaultCase{"ServerError", "/status/500", false, 500, true},
                      FaultCase{"NotFound", "/status/404", false, 404, false},
                      FaultCase{"NotJson", "/notjson", false, 200, false},
                      FaultCase{"CutOffMidBody", "/cut", true, 0, std::nullopt},
                      FaultCase{"HangsPastTimeout", "/hang", true, 0, std::nullopt, true},
                      FaultCase{"ConnectionRefused", "", true, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Replies past their limit fail whole, counted after decoding, and the
// client stops reading there: memory stays near the limit whatever the
// server sends. The limits here are small; the game's are in Options.
struct LimitCase {
  const char* name;
  std::string path;
  // Chooses where the reply goes and with it the limit that counts: maxDownloadBytes for a file,
  // maxReplyBytes for a reply kept in memory.
  bool toFile;
  bool fails;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ReplyLimits : public ::testing::TestWithParam<LimitCase> {};

// A reply past its limit has to look like any other failed transfer: status 0, no body, a message
// that names the limit, and no file, neither the target nor a partial one. A reply within the
// limit must arrive with content.
TEST_P(ReplyLimits, PastTheLimitFailsWithNothingHandedOn) {
  const LimitCase& c = GetParam();
  FaultServer server;
  TempDir dir;
  Options options = shortTimeouts();
  // 256 KiB is 262144 bytes, so the 200000 byte reply fits and the 300000 byte one does not. The
  // gzip case asks for 8000000 bytes and must fail on its unpacked size, however small it is on
  // the wire.
  options.maxReplyBytes = 256 * 1024;
  // 1 MiB is 1048576 bytes. The download of 900000 bytes fits although it is far past the reply
  // limit above, which shows that the two limits are applied separately; 2000000 bytes is past
  // both.
  options.maxDownloadBytes = 1024 * 1024;
  Client client(options);
  Probe probe;
  Request rq = get(server.url(c.path));
  const fs::path target = dir.path() / "download.bin";
  if (c.toFile) rq.downloadPath = target.string();
  client.send(std::move(rq), probe.listener());
  ASSERT_TRUE(pumpUntilIdle(client));
  ASSERT_EQ(probe.calls, 1);
  EXPECT_EQ(probe.last.isError, c.fails) << probe.last.errorMessage;
  if (c.fails) {
    EXPECT_EQ(probe.last.status, 0);
    EXPECT_TRUE(probe.last.body.empty());
    EXPECT_NE(probe.last.errorMessage.find("larger than the limit"), std::string::npos)
        << probe.last.errorMessage;
    EXPECT_FALSE(fs::exists(target));
    // The directory was made for this case alone, so any entry in it would have been left by the
    // client, whatever name it used for the unfinished file.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "no partial download is left behind";
  } else {
    EXPECT_EQ(probe.last.status, 200);
    // A download goes to its file and leaves the body empty, so the size has to be read from
    // wherever this case sent the reply.
    const std::size_t got = c.toFile ? fs::file_size(target) : probe.last.body.size();
    EXPECT_GT(got, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Server, ReplyLimits,
    ::testing::Values(LimitCase{"WithinTheLimit", "/long?bytes=200000", false, false},
                      LimitCase{"LongReply", "/long?bytes=300000", false, true},
                      LimitCase{"CompressedReply", "/gzip?bytes=8000000", false, true},
                      LimitCase{"EndlessReply", "/endless", false, true},
                      LimitCase{"DownloadWithinItsLargerLimit", "/long?bytes=900000", true, false},
                      LimitCase{"DownloadPastItsLimit", "/long?bytes=2000000", true, true},
                      LimitCase{"CompressedDownload", "/gzip?bytes=8000000", true, true}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(HttpClient, MethodsCarryHeadersAndBody) {
  struct Case {
    Method method;
    const char* name;
    std::string body;
  };
  const Case cases[] = {{Method::Get, "GET", ""},
                        {Method::Post, "POST", R"({"level":3})"},
                        {Method::Put, "PUT", R"({"a":"b"})"},
                        {Method::Delete, "DELETE", ""}};
  FaultServer server;
  Client client(shortTimeouts());
  // Sized once before the loop. Growing the vector later would move the probes and leave listeners
  // already handed out pointing at freed memory.
  std::vector<Probe> probes(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Request r = get(server.url("/echo"));
    r.method = cases[i].method;
    r.body = cases[i].body;
    r.headers = {{"Content-Type", "application/json"}, {"X-Test-Case", cases[i].name}};
    client.send(std::move(r), probes[i].listener());
  }
  // All four requests are under way together and may finish in any order. Each has its own probe,
  // so the checks below go by index and not by the order of arrival.
  ASSERT_TRUE(pumpUntilIdle(client));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_EQ(probes[i].calls, 1);
    ASSERT_EQ(probes[i].last.status, 200);
    const auto echo = engine::Json::parse(probes[i].last.body);
    EXPECT_EQ(echo["method"], cases[i].name);
    EXPECT_EQ(echo["body"], cases[i].body);
    // The echo gives header names in lower case, so X-Test-Case is looked up as x-test-case; the
    // value comes back unchanged. It also ties each reply to its own request.
    EXPECT_EQ(echo["headers"]["x-test-case"], cases[i].name);
    EXPECT_EQ(echo["headers"]["content-type"], "application/json");
  }
}

// Unencrypted http is accepted for loopback hosts only, and schemes other than http and https are
// refused. The host has to match as a whole: 127.0.0.1.example.com begins like a loopback address
// but is an ordinary name.
TEST(HttpClient, PlainHttpOnlyToLoopbackAndOnlyHttpSchemes) {
  struct Case {
    std::string url;
    bool refused;
  };
  FaultServer server;
  const std::string port = std::to_string(server.port());
  const Case cases[] = {
      {"http://example.com/1/functions/CreateUser", true},
      {"http://10.0.0.1:" + port + "/echo", true},
      {"http://127.0.0.1.example.com/echo", true},
      {"ftp://127.0.0.1:" + port + "/echo", true},
      {"file:///etc/hostname", true},
      {"not a url", true},
      {"http://127.0.0.1:" + port + "/echo", false},
      {"http://localhost:" + port + "/echo", false},
  };
  Client client(shortTimeouts());
  std::vector<Probe> probes(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) client.send(get(cases[i].url), probes[i].listener());
  ASSERT_TRUE(pumpUntilIdle(client));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].url);
    // A refused address still gets its one listener call, through pump like any other result, so a
    // caller need not treat refusal as a special case.
    EXPECT_EQ(probes[i].calls, 1);
    EXPECT_EQ(probes[i].last.isError, cases[i].refused);
    EXPECT_EQ(probes[i].last.status, cases[i].refused ? 0 : 200);
  }
  // The results alone could not tell a refusal before connecting from a failure afterwards. The
  // server's own record shows that the ftp request to its port never arrived as a request.
  EXPECT_EQ(server.received().size(), 2u) << "only the two loopback requests reached a server";
}

TEST(HttpClient, LoopbackHostTable) {
  struct Case {
    const char* host;
    bool loopback;
  };
  // The loopback range is all of 127.x.x.x, so 126 and 128 mark its two edges. An address needs
  // exactly four numbers of at most 255 with nothing after them; localhost is matched in either
  // case, and ::1 with or without brackets.
  const Case cases[] = {{"127.0.0.1", true},     {"127.255.0.9", true}, {"localhost", true},
                        {"LocalHost", true},     {"::1", true},         {"[::1]", true},
                        {"128.0.0.1", false},    {"126.0.0.1", false},  {"127.0.0", false},
                        {"127.0.0.1.1", false},  {"127.0.0.256", false}, {"127.0.0.1a", false},
                        {"localhost.evil", false}, {"10.0.0.1", false}, {"", false},
                        {"[::2]", false}};
  for (const auto& c : cases) EXPECT_EQ(engine::http::isLoopbackHost(c.host), c.loopback) << c.host;
}

// Both requests wait at the same gate, so the owner is certainly gone before either reply exists.
// The second owner stays alive and shows that only the replies of the destroyed one are dropped.
TEST(HttpClient, ReplyAfterOwnerIsGoneIsDropped) {
  FaultServer server;
  Client client(shortTimeouts());
  // Held by pointer so that the test can destroy it in mid-request. The token passed to send is
  // what lets the client notice this later.
  auto owner = std::make_unique<Owner>();
  Owner keeper;
  Probe dropped, kept;
  client.send(get(server.url("/gate")), dropped.listener(), owner->token());
  client.send(get(server.url("/gate")), kept.listener(), keeper.token());
  client.pump();
  owner.reset();  // the screen that asked is gone
  server.openGate();
  // The dropped reply must still leave the pending count; if it stayed there, this loop would run
  // into its bound.
  ASSERT_TRUE(pumpUntilIdle(client));
  EXPECT_EQ(dropped.calls, 0);
  EXPECT_EQ(kept.calls, 1);
  EXPECT_EQ(kept.last.body, "released");
}

TEST(HttpClient, OwnerResetDropsRepliesStillDue) {
  FaultServer server;
  Client client(shortTimeouts());
  Owner owner;
  Probe before, after;
  client.send(get(server.url("/gate")), before.listener(), owner.token());
  // This is the Lifetime's own reset, not that of a smart pointer: the object lives on, tokens
  // taken before are dead, and a token taken afterwards is good again. The second request relies
  // on that.
  owner.reset();
  client.send(get(server.url("/echo")), after.listener(), owner.token());
  server.openGate();
  ASSERT_TRUE(pumpUntilIdle(client));
  EXPECT_EQ(before.calls, 0);
  EXPECT_EQ(after.calls, 1);
}

TEST(HttpClient, CancelledRequestIsNeverDelivered) {
  FaultServer server;
  Client client(shortTimeouts());
  Probe cancelled, other;
  // The gate holds this reply back until after the cancel, so the result does not depend on which
  // of the two is faster.
  const auto id = client.send(get(server.url("/gate")), cancelled.listener());
  client.send(get(server.url("/echo")), other.listener());
  client.cancel(id);
  client.cancel(id);      // twice is harmless
  client.cancel(999999);  // unknown too
  server.openGate();
  ASSERT_TRUE(pumpUntilIdle(client));
  EXPECT_EQ(cancelled.calls, 0);
  EXPECT_EQ(other.calls, 1);
}

TEST(HttpClient, DestroyingTheClientMidRequestCallsNothing) {
  FaultServer server;
  // The counter is shared with the listeners, so it stays valid wherever they are kept or
  // destroyed, and it can still be read after the client is gone.
  auto calls = std::make_shared<int>(0);
  {
    Options o;  // the long defaults: the destructor must not wait for them
    Client client(o);
    for (int i = 0; i < 4; ++i) {
      client.send(get(server.url("/hang")), [calls](const Result&) { ++*calls; });
    }
    client.send(get(server.url("/echo")), [calls](const Result&) { ++*calls; });
    // Waiting collects results but calls no listener; only pump does. A finished echo can thus be
    // sitting in the client when it is destroyed, next to four requests that are still hanging.
    client.waitForResults(std::chrono::seconds(5));  // the echo is probably back, not pumped
  }
  // Read after the inner scope has closed, so it also covers the destructor: neither finished nor
  // unfinished requests may be delivered from there.
  EXPECT_EQ(*calls, 0);
}

TEST(HttpClient, ListenerMaySendTheNextRequest) {
  FaultServer server;
  Client client(shortTimeouts());
  // Each reply sends the next request until three have come back.
  struct Chain {
    Client* client;
    std::string url;
    int done = 0;
    void next() {
      // The listener holds a raw pointer to the Chain, which the test's shared_ptr keeps alive
      // until the loop has ended. The next send happens inside pump, while the client is still
      // delivering.
      client->send(get(url), [this](const Result& r) {
        EXPECT_EQ(r.status, 200);
        // The first and second replies each send another request and the third does not, so three
        // requests are made in all and done ends at 3.
        if (++done < 3) next();
      });
    }
  };
  auto chain = std::make_shared<Chain>(Chain{&client, server.url("/echo")});
  chain->next();
  ASSERT_TRUE(pumpUntilIdle(client));
  EXPECT_EQ(chain->done, 3);
}

TEST(HttpClient, UploadsAFileAndDownloadsToAPath) {
  FaultServer server;
  Client client(shortTimeouts());
  TempDir dir;
  const fs::path source = dir.path() / "shot.jpg";
  std::string content;
  // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, starting with a zero
  // byte. An upload that stopped at a zero or altered line breaks would not match.
  for (int i = 0; i < 5000; ++i) content += static_cast<char>(i * 7);
  // The stream is a temporary and closes at the end of this statement, so the whole file is on
  // disk before the upload is sent.
  std::ofstream(source, std::ios::binary) << content;

  Probe up, down, missing, unreadable;
  Request upload = get(server.url("/echo"));
  upload.method = Method::Post;
  upload.uploadPath = source.string();
  upload.headers = {{"Content-Type", "image/jpeg"}};
  client.send(std::move(upload), up.listener());

  Request download = get(server.url("/bytes"));
  download.downloadPath = (dir.path() / "bytes.bin").string();
  client.send(std::move(download), down.listener());

  // A 404 is a good transfer with a bad status: the listener gets the status without an error
  // flag, but the reply must not be stored under the name of the file that was wanted.
  Request notThere = get(server.url("/status/404"));
  notThere.downloadPath = (dir.path() / "missing.bin").string();
  client.send(std::move(notThere), missing.listener());

  Request noFile = get(server.url("/echo"));
  noFile.method = Method::Post;
  // The file was never created, so this request has to end as an error instead of posting an empty
  // body.
  noFile.uploadPath = (dir.path() / "no-such-file").string();
  client.send(std::move(noFile), unreadable.listener());

  ASSERT_TRUE(pumpUntilIdle(client));
  ASSERT_EQ(up.last.status, 200);
  const auto echo = engine::Json::parse(up.last.body, nullptr, false);
  ASSERT_FALSE(echo.is_discarded());
  // The echo carries the bytes back as a JSON string; compare the raw record.
  bool sawUpload = false;
  for (const auto& rq : server.received()) {
    // The four requests may arrive in any order, so the upload is found by its method and content
    // type, which no other request here combines.
    if (rq.method == "POST" && rq.headers.count("content-type") && rq.headers.at("content-type") == "image/jpeg") {
      EXPECT_EQ(rq.body, content);
      sawUpload = true;
    }
  }
  EXPECT_TRUE(sawUpload);

  EXPECT_EQ(down.last.status, 200);
  EXPECT_TRUE(down.last.body.empty());
  const std::string bytes = readFile(dir.path() / "bytes.bin");
  ASSERT_EQ(bytes.size(), 256u);
  // Plain char may be signed, in which case byte 200 would read as -56; the cast brings the values
  // back to 0 to 255 for the comparison.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[i]), i);

  EXPECT_EQ(missing.last.status, 404);
  EXPECT_FALSE(fs::exists(dir.path() / "missing.bin"));
  EXPECT_TRUE(unreadable.last.isError);

  // Counting every entry also catches leftovers whose names don't contain .part, such as a file
  // from the 404 or from the failed upload.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(files, 2);  // the source and the finished download
}

TEST(HttpClient, HeadersWithLineBreaksAreRefused) {
  FaultServer server;
  Client client(shortTimeouts());
  Probe probe;
  Request r = get(server.url("/echo"));
  // CR LF ends a header line, so sent as it stands this value would become two headers. The
  // request has to fail before anything goes out, hence the check that the server received
  // nothing.
  r.headers = {{"X-Parse-Session-Token", "abc\r\nX-Injected: 1"}};
  client.send(std::move(r), probe.listener());
  ASSERT_TRUE(pumpUntilIdle(client));
  EXPECT_TRUE(probe.last.isError);
  EXPECT_TRUE(server.received().empty());
}

TEST(HttpClient, FailuresAreLoggedWithoutSecrets) {
  FaultServer server;
  engine::log::Capture capture;
  // Logging has to be on, or the checks for absent words would pass simply because nothing was
  // written. The check for at least one line below guards the same point.
  engine::log::setEnabled(true);
  Client client(shortTimeouts());
  Probe probe;
  // The cut reply forces a failure, and with it a log line, while each part of the request carries
  // its own marker: the query, a header and the body.
  Request r = get(server.url("/cut?where=secretQuery"));
  r.method = Method::Post;
  r.headers = {{"X-Parse-Session-Token", "r:secretToken"}};
  r.body = R"({"password":"secretPassword"})";
  client.send(std::move(r), probe.listener());
  ASSERT_TRUE(pumpUntilIdle(client));
  ASSERT_EQ(probe.calls, 1);
  ASSERT_FALSE(capture.lines().empty()) << "a failure is worth a line";
  // The last entry is part of the header's name, so headers may not be logged even with their
  // values left out.
  for (const char* secret : {"secretToken", "secretPassword", "secretQuery", "Session-Token"}) {
    EXPECT_FALSE(capture.contains(secret)) << secret;
  }
}

TEST(HttpClient, TimeoutsComeFromSettings) {
  struct Case {
    const char* connect;
    const char* total;
    long wantConnect;
    long wantTotal;
  };
  // A null pointer leaves the key unset. Unset, negative, zero, empty and non-numeric values all
  // fall back to 10000 and 30000 ms, each setting by itself; only a positive number such as 2500
  // is taken.
  const Case cases[] = {{nullptr, nullptr, 10000, 30000},
                        {"2500", "300", 2500, 300},
                        {"-5", "abc", 10000, 30000},
                        {"0", "", 10000, 30000}};
  for (const auto& c : cases) {
    // New settings for each case, so a key left unset really is unset and does not keep the value
    // of the case before.
    engine::Settings s;
    if (c.connect) s.set("http.connectTimeoutMs", c.connect);
    if (c.total) s.set("http.totalTimeoutMs", c.total);
    const Options o = Options::fromSettings(s);
    EXPECT_EQ(o.connectTimeoutMs, c.wantConnect);
    EXPECT_EQ(o.totalTimeoutMs, c.wantTotal);
  }
}

TEST(HttpEscape, Table) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Letters, digits and - . _ ~ stay as they are; every other byte becomes % and two upper-case
  // hex digits. A space turns into %20, not +, and the two bytes C3 A5, one character in UTF-8,
  // become two escapes.
  const Case cases[] = {{"", ""},
                        {"abcXYZ019-._~", "abcXYZ019-._~"},
                        {"a b", "a%20b"},
                        {R"({"level":3})", "%7B%22level%22%3A3%7D"},
                        {"&=?/#+%", "%26%3D%3F%2F%23%2B%25"},
                        {"\xC3\xA5", "%C3%A5"}};
  for (const auto& c : cases) EXPECT_EQ(engine::http::escape(c.in), c.out) << c.in;
}

}  // namespace
