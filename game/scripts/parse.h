// parse: the one gateway to the game's backend. Holds the fixed header set
// (content type, application id, REST key and, once the account exists, the
// session token) and sends every cloud function call as a POST with a JSON
// body to rootUrl + "1/functions/" + name.
//
// Where the backend is, and its keys, are settings, never source:
//   backend.rootUrl        full root ("https://host/"); wins over backend.host.
//                          Plain "http://" only to this machine (tests).
//   backend.host           host[:port], reached as "https://" + host + "/"
//   backend.applicationId  sent as "X-Parse-Application-Id"
//   backend.restApiKey     sent as "X-Parse-REST-API-Key"
// (each also from the environment, VANTOREL_BACKEND_HOST and so on). Without
// a root or either key the client is "not configured": every call fails
// fast, its listener called once from the next pump() with the error flag,
// and the game plays on offline.
//
// Calls return at once; listeners run later on the main thread, from
// pump(), once per call, in the order the requests completed. The client
// keeps no queue, never retries and sets no time-out of its own (the HTTP
// client's time-outs are settings: http.connectTimeoutMs, http.totalTimeoutMs).
// Replies to a caller that has gone away are dropped when the call was made
// with that caller's owner token.
//
// A reply with code 209 (the backend no longer knows the session token) to a
// call made with the token is said once on stderr, and from then on every
// call fails fast, as when no backend is configured: the game plays offline
// for the rest of the launch instead of asking again and again with a token
// that will not come back. The token stays stored; the next start tries it
// again.
//
// Never logged: headers, request or reply bodies, the session token. A
// failure is logged with the function's name and the status only.
//
// Depends on engine/http, engine/base (settings, json, log, paths),
// game/scripts/localStorage (the stored session token, device fields).
// Main thread only.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/http/client.h"

namespace engine {
class Runtime;
class Settings;
namespace device {
class DeviceInfo;
}
}  // namespace engine

namespace game {

class LocalStorage;

// What a caller's listener receives once a call has completed.
struct CloudCallResult {
  // The reply body as text; absent when no body arrived (and on errors).
  std::optional<std::string> response;
  // The HTTP status of a complete reply; 0 when `isError`.
  int status = 0;
  // True when the request failed below HTTP (no connection, cut off, timed
  // out, no backend configured).
  bool isError = false;
};

// One row of a level's best-time list.
struct LeaderboardEntry {
  double levelTime = 0;  // seconds, truncated to hundredths
  std::optional<std::string> username;

  // From one value of the list: `levelTime` a number or numeric text;
  // nothing when it is missing, not numeric or not finite. A `username` that
  // is not a text counts as absent.
  static std::optional<LeaderboardEntry> fromJson(const engine::Json& value);
};

// The best-time list in the `result` of "downloadHighscore": an object keyed
// "0", "1", ... without gaps, fastest first. Nothing when `result` is not an
// object, a key is missing or an entry is malformed; an empty object is an
// empty list.
std::optional<std::vector<LeaderboardEntry>> readLeaderboard(const engine::Json& result);

// Seconds truncated to whole hundredths (31.259 -> 31.25), as the game
// keeps, shows, compares and sends level times. Exact: a time that already
// is a number of hundredths (0.29, 31.2) comes back unchanged, so cutting
// twice changes nothing. Not-a-number and infinities come back as they are.
double truncateToHundredths(double seconds);

// The body of "registerAndroidDevice" and "registerIOSDevice".
struct DeviceRegistration {
  std::string deviceToken;
  double timezone = 0;  // standard time's offset from UTC in s, east positive
  double HighScore = 0;
  double NumSessions = 0;
  double TotalScore = 0;
  int NumberPurchases = 0;
  std::string Language = "en";

  engine::Json toJson() const;

  // Takes every field at this moment from the store and the device; nothing
  // when no non-empty device token is stored.
  static std::optional<DeviceRegistration> collect(LocalStorage& store,
                                                   const engine::device::DeviceInfo& device,
                                                   std::time_t now);
};

// Offset of this machine's standard time (daylight saving not counted) from
// UTC at `now`, in seconds, positive east of Greenwich.
double standardTimeOffsetSeconds(std::time_t now);

class Parse {
 public:
  using Listener = std::function<void(const CloudCallResult&)>;
  // Sends one request; must never call the listener from inside itself (the
  // HTTP client calls it from its pump, tests from their own code).
  using Transport = std::function<void(engine::http::Request, engine::http::Listener,
                                       engine::LifetimeToken)>;

  struct Config {
    std::string rootUrl;  // ends in "/"; empty: no backend
    std::string applicationId;
    std::string restApiKey;
    bool configured() const;
    // From the keys listed at the top; an unusable root (not http or https,
    // or plain http to a host that is not this machine, said on stderr)
    // leaves the config unconfigured.
    static Config fromSettings(const engine::Settings& settings);
  };

  static constexpr int apiVersion = 1;

  // Sends through its own HTTP client with these options.
  explicit Parse(Config config, engine::http::Options options = {});
  // Sends through `transport` (tests); pump() then delivers only the
  // fast failures.
  Parse(Config config, Transport transport);
  ~Parse();
  Parse(const Parse&) = delete;
  Parse& operator=(const Parse&) = delete;

  // One cloud call: POST rootUrl + "1/functions/" + name with the JSON text
  // of params and the header set of this moment. Returns at once.
  void callCloudCode(const std::string& name, const engine::Json& params, Listener listener,
                     engine::LifetimeToken owner = {});

  // The plain REST operations (no screen uses them). `path` follows "1/".
  // get: the members of `query` (an object) become URL-escaped query
  // parameters (values that are not texts as their JSON text).
  void get(const std::string& path, const engine::Json& query, Listener listener);
  // GET path?where=<escaped JSON text of where>, then the members of
  // `extra` as more escaped parameters.
  void getWhere(const std::string& path, const engine::Json& where, Listener listener,
                const engine::Json& extra = engine::Json::object());
  void post(const std::string& path, const engine::Json& params, Listener listener);
  void put(const std::string& path, const engine::Json& params, Listener listener);
  // DELETE without a body.
  void deleteObject(const std::string& path, Listener listener);
  // POSTs the local file directory/fileName to rootUrl + "1/files/" +
  // remoteName (escaped) with "Content-Type" set to contentType. A name that
  // climbs out of `directory` fails fast.
  void uploadfile(const std::string& fileName, const std::string& directory,
                  const std::string& remoteName, const std::string& contentType,
                  Listener listener);
  // GETs `url` into directory/fileName. The backend's keys and token go
  // only to addresses under rootUrl, never to another host.
  void downloadFile(const std::string& url, const std::string& fileName,
                    const std::string& directory, Listener listener);

  // Sets the "X-Parse-Session-Token" header for every later call; an empty
  // token removes it.
  void setSessionToken(const std::string& token);
  bool hasSessionToken() const { return !sessionToken_.empty(); }
  bool configured() const { return config_.configured(); }
  // True once the backend refused the session token (code 209) this launch.
  bool sessionRefused() const { return *sessionRefused_; }
  const Config& config() const { return config_; }
  // The header set sent now, in a fixed order. Holds secrets: never log it.
  engine::http::Headers headers() const;

  // Delivers finished calls. Call once per frame (installParsePump does).
  std::size_t pump();
  // Calls under way (not yet delivered).
  std::size_t pending() const;
  // For frame-less loops (tests, tools): waits until something can be
  // pumped or maxWait passes.
  bool waitForResults(std::chrono::milliseconds maxWait);

  // Expires when this client is destroyed: replies that must reach this
  // client (and not whichever one is installed later) check it.
  engine::LifetimeToken lifetime() const { return lifetime_.token(); }

 private:
  void send(engine::http::Request request, const std::string& what, Listener listener,
            engine::LifetimeToken owner, bool withBackendHeaders = true);
  void failFast(const std::string& what, const char* why, Listener listener, engine::LifetimeToken owner);
  std::string url(const std::string& path) const;

  Config config_;
  std::string sessionToken_;
  std::unique_ptr<engine::http::Client> client_;  // null with a test transport
  Transport transport_;
  struct FastFailure {
    Listener listener;
    engine::LifetimeToken owner;  // dropped unseen once that owner is gone
  };
  std::vector<FastFailure> failed_;  // fast failures waiting for pump()
  std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
  // Shared with the replies under way, which may outlive the client.
  std::shared_ptr<bool> sessionRefused_ = std::make_shared<bool>(false);
  engine::Lifetime lifetime_;
};

// The program's one client, installed by start-up with an
// engine::ServiceGuard (tests install their own). Asking before one is
// installed aborts, naming it. Calls under way on a client that is removed
// are dropped unseen; never remove it from inside one of its listeners.
Parse& parse();
// The client start-up installs: configured from the installation settings,
// with the session token stored under `parseToken`, read once.
std::unique_ptr<Parse> makeProgramClient(const engine::Settings& settings, LocalStorage& store);

// Puts the session token stored under `parseToken` (a non-empty text) into
// the client's header set; what start-up's client does when it is made.
void loadStoredSessionToken(Parse& client, LocalStorage& store);

// Adds a per-frame system to the runtime that pumps `client` for as long as
// it lives. Start-up calls it once for the client it installs.
void installParsePump(engine::Runtime& runtime, Parse& client);

// Sends the device registration for this platform: "registerAndroidDevice"
// on "Android", "registerIOSDevice" on "iPhone OS", nothing elsewhere or
// without a stored device token. Logs only the reply's status. The push
// controller's registration sender.
void sendDeviceRegistration(const std::string& platformName,
                            const engine::device::DeviceInfo& device);

}  // namespace game
