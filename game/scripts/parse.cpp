// parse: the backend client. See parse.h.
#include "scripts/parse.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/base/service.h"
#include "engine/base/settings.h"
#include "engine/device/device_info.h"
#include "engine/scene/runtime.h"
#include "scripts/localStorage.h"

namespace game {

namespace {

constexpr const char* kContentType = "Content-Type";
constexpr const char* kJsonType = "application/json";
constexpr const char* kApplicationIdHeader = "X-Parse-Application-Id";
constexpr const char* kRestKeyHeader = "X-Parse-REST-API-Key";
constexpr const char* kSessionHeader = "X-Parse-Session-Token";
// The backend's error code for a session token it does not know (any more).
constexpr int kInvalidSessionToken = 209;

// A text shorter than the prefix never matches, while an empty prefix matches every text, so
// callers must rule out an empty prefix themselves.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A JSON value as a query parameter's text: texts as they are, the rest as
// their JSON text.
std::string parameterText(const engine::Json& value) {
  // Calling dump() on a text would wrap it in quotes, so texts are taken out raw: abc stays abc,
  // the number 10 becomes 10, and an object becomes its JSON text.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Joins the members as key=value pairs without a leading question mark, which the caller adds:
// {"limit":10,"skip":5} gives limit=10&skip=5. Null and other non-objects give an empty text, the
// same as an empty object.
std::string queryString(const engine::Json& parameters) {
  std::string out;
  if (!parameters.is_object()) return out;
  for (const auto& [key, value] : parameters.items()) {
    if (!out.empty()) out += '&';
    out += engine::http::escape(key) + '=' + engine::http::escape(parameterText(value));
  }
  return out;
}

// Numbers, or texts that are a whole decimal number ("31.25").
std::optional<double> numberOf(const engine::Json& value) {
  if (value.is_number()) {
    const double d = value.get<double>();
    if (std::isfinite(d)) return d;
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  std::size_t used = 0;
  double d = 0;
  // std::stod throws both when the text does not begin with a number and when the number is out of
  // range; either way the value counts as not numeric.
  try {
    d = std::stod(text, &used);
  } catch (...) {
    return std::nullopt;
  }
  // std::stod stops quietly at the first character it cannot use, so the count of characters read
  // must cover the whole text: "12s" reads 12 with used = 2 of 3 and is refused. It also accepts
  // "inf" and "nan", which the finite check turns away.
  if (used != text.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// A 4xx reply whose body is an error object with code 209.
bool refusesTheSession(const engine::http::Result& r) {
  if (r.isError || r.status < 400 || r.status >= 500) return false;
  const engine::Json body = engine::Json::parse(r.body, nullptr, false);
  if (!body.is_object()) return false;
  const auto code = body.find("code");
  return code != body.end() && code->is_number_integer() && code->get<long long>() == kInvalidSessionToken;
}

// Missing and non-numeric values both read as 0, so a damaged entry in the store cannot stop a
// registration from being built.
double storedNumber(LocalStorage& store, const char* key) {
  const auto value = store.read(key);
  if (!value) return 0;
  return numberOf(*value).value_or(0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

std::optional<LeaderboardEntry> LeaderboardEntry::fromJson(const engine::Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto time = value.find("levelTime");
  if (time == value.end()) return std::nullopt;
  const auto seconds = numberOf(*time);
  if (!seconds) return std::nullopt;
  LeaderboardEntry entry;
  // Truncating here means every entry built from JSON already holds whole hundredths: a levelTime
  // of "31.259" is kept as 31.25.
  entry.levelTime = truncateToHundredths(*seconds);
  const auto name = value.find("username");
  if (name != value.end() && name->is_string()) entry.username = name->get<std::string>();
  return entry;
}

// Succeeds or fails as a whole: one bad row discards the list rather than leaving a gap in the
// ranking.
std::optional<std::vector<LeaderboardEntry>> readLeaderboard(const engine::Json& result) {
  if (!result.is_object()) return std::nullopt;
  std::vector<LeaderboardEntry> list;
  list.reserve(result.size());
  for (std::size_t i = 0; i < result.size(); ++i) {
    // Rows are looked up by number instead of by iterating, since text order would put "10" before
    // "2". Finding all size() keys also proves there are no others: with keys "0" and "2" the size
    // is 2, the lookup of "1" fails, and nothing is returned.
    const auto row = result.find(std::to_string(i));
    if (row == result.end()) return std::nullopt;
    auto entry = LeaderboardEntry::fromJson(*row);
    if (!entry) return std::nullopt;
    list.push_back(std::move(*entry));
  }
  return list;
}

double truncateToHundredths(double seconds) {
  if (!std::isfinite(seconds)) return seconds;
  // seconds * 100 is rounded, so its floor may be one hundredth off either
  // way; settle it against the doubles that stand for the hundredths
  // themselves, so that a time already in hundredths stays as it is.
  double h = std::floor(seconds * 100);
  // Example: 0.29 * 100 comes out just below 29, so the floor is 28. As 29 / 100 is the same
  // double as 0.29, the test holds, h becomes 29 and 0.29 comes back unchanged. The other branch
  // covers a product rounded up onto the next whole number.
  if ((h + 1) / 100 <= seconds) {
    h += 1;
  } else if (h / 100 > seconds) {
    h -= 1;
  }
  return h / 100;
}

// The member names are the keys the backend receives, so renaming one here changes the request.
engine::Json DeviceRegistration::toJson() const {
  return engine::Json{{"deviceToken", deviceToken},   {"timezone", timezone},
                      {"HighScore", HighScore},       {"NumSessions", NumSessions},
                      {"TotalScore", TotalScore},     {"NumberPurchases", NumberPurchases},
                      {"Language", Language}};
}

std::optional<DeviceRegistration> DeviceRegistration::collect(
    LocalStorage& store, const engine::device::DeviceInfo& device, std::time_t now) {
  const auto token = store.read(LocalStorage::Keys::deviceToken);
  // The device token is the one required field; without it no registration exists, whereas the
  // other fields fall back to defaults. The type test must come before get_ref, which throws on a
  // value that is not a text.
  if (!token || !token->is_string() || token->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  DeviceRegistration r;
  r.deviceToken = token->get<std::string>();
  r.timezone = standardTimeOffsetSeconds(now);
  r.HighScore = storedNumber(store, LocalStorage::Keys::highScore);
  r.NumSessions = storedNumber(store, LocalStorage::Keys::NumSessions);
  r.TotalScore = storedNumber(store, LocalStorage::Keys::TotalScore);
  // Not read from the store: a collected registration reports 0 purchases.
  r.NumberPurchases = 0;
  const std::string language = device.language();
  r.Language = language.empty() ? "en" : language;
  return r;
}

double standardTimeOffsetSeconds(std::time_t now) {
  std::tm utc{};
  if (!gmtime_r(&now, &utc)) return 0;
  // The UTC calendar time read back as local standard time.
  utc.tm_isdst = 0;
  // Example for a zone one hour east of UTC: at 12:00 UTC the fields say 12:00, which read as
  // local standard time means 11:00 UTC, so now minus asLocal is +3600. With tm_isdst at 0 the
  // result stays the same in summer. mktime may rewrite utc, which is not used afterwards.
  const std::time_t asLocal = std::mktime(&utc);
  if (asLocal == static_cast<std::time_t>(-1)) return 0;
  return std::difftime(now, asLocal);
}

// ---------------------------------------------------------------------------
// Config

bool Parse::Config::configured() const {
  // All three parts are needed; send() fails every request fast as long as one of them is empty.
  return !rootUrl.empty() && !applicationId.empty() && !restApiKey.empty();
}

Parse::Config Parse::Config::fromSettings(const engine::Settings& settings) {
  Config c;
  // The full root takes precedence, and the host is looked at only when no root is set.
  std::string root = settings.getOr("backend.rootUrl", "");
  if (root.empty()) {
    const std::string host = settings.getOr("backend.host", "");
    if (!host.empty()) root = "https://" + host + "/";
  }
  // url() appends directly to the root, and downloadFile() compares addresses against it as a
  // prefix; both rely on this closing slash.
  if (!root.empty() && root.back() != '/') root += '/';
  // An empty root also lands here, but without a message, because having no backend is a valid
  // setup.
  if (!startsWith(root, "https://") && !startsWith(root, "http://")) {
    if (!root.empty()) engine::log::print("backend: the backend root is not an http(s) address");
    root.clear();
  } else if (startsWith(root, "http://") && !engine::http::isLoopbackHost(engine::http::hostOf(root))) {
    // The application id, the REST key and the session token go with every
    // call: over plain http to another machine anyone on the way reads them.
    engine::log::noticeParts("vantorel: the backend root ", root,
                             " is plain http to another machine; refused, since the backend's "
                             "keys and the session token would travel in the clear. Use https "
                             "(plain http is allowed to this machine only). Playing offline.");
    root.clear();
  }
  // The keys are still read when the root was cleared; the empty root alone keeps configured()
  // false.
  c.rootUrl = root;
  c.applicationId = settings.getOr("backend.applicationId", "");
  c.restApiKey = settings.getOr("backend.restApiKey", "");
  return c;
}

// ---------------------------------------------------------------------------
// Client

Parse::Parse(Config config, engine::http::Options options)
    : config_(std::move(config)), client_(std::make_unique<engine::http::Client>(options)) {}

// client_ stays null here, and that is what send(), pump(), pending() and waitForResults() test to
// choose between the two ways of sending.
Parse::Parse(Config config, Transport transport)
    : config_(std::move(config)), transport_(std::move(transport)) {}

Parse::~Parse() = default;

void Parse::setSessionToken(const std::string& token) { sessionToken_ = token; }

// Content-Type must stay first, since send() replaces the front entry when a caller brings its own
// type. The session header is left out entirely while no token is set.
engine::http::Headers Parse::headers() const {
  engine::http::Headers h = {{kContentType, kJsonType},
                             {kApplicationIdHeader, config_.applicationId},
                             {kRestKeyHeader, config_.restApiKey}};
  if (!sessionToken_.empty()) h.emplace_back(kSessionHeader, sessionToken_);
  return h;
}

std::string Parse::url(const std::string& path) const {
  return config_.rootUrl + std::to_string(apiVersion) + "/" + path;
}

void Parse::failFast(const std::string& what, const char* why, Listener listener, engine::LifetimeToken owner) {
  engine::log::printParts("backend: ", what, " not sent (", why, ")");
  failed_.push_back({std::move(listener), std::move(owner)});
}

void Parse::send(engine::http::Request request, const std::string& what, Listener listener,
                 engine::LifetimeToken owner, bool withBackendHeaders) {
  if (!configured() || (!client_ && !transport_)) {
    failFast(what, configured() ? "bad request" : "no backend configured", std::move(listener), std::move(owner));
    return;
  }
  if (*sessionRefused_ && withBackendHeaders) {
    failFast(what, "the session was refused, offline until the next start", std::move(listener), std::move(owner));
    return;
  }
  // Only a call that carried the token can tell that the token is dead: a
  // call made before the account existed is refused with the same code.
  std::weak_ptr<bool> refused;
  if (withBackendHeaders && !sessionToken_.empty()) refused = sessionRefused_;
  if (withBackendHeaders) {
    engine::http::Headers h = headers();
    // A caller's own content type (file uploads) replaces the JSON one.
    for (auto& [name, value] : request.headers) {
      if (name == kContentType) h.front().second = value;
    }
    request.headers = std::move(h);
  }
  // Only a test transport is counted here; the HTTP client counts its own.
  std::weak_ptr<int> counter;
  if (!client_) {
    counter = inFlight_;
    ++*inFlight_;
  }
  // The HTTP client drops replies to a caller that is gone; a test
  // transport is held to the same rule here.
  auto done = [what, listener = std::move(listener), counter, refused, caller = owner](const engine::http::Result& r) {
    if (auto c = counter.lock()) --*c;
    if (auto flag = refused.lock(); flag && !*flag && refusesTheSession(r)) {
      *flag = true;
      engine::log::notice(
          "vantorel: the backend no longer accepts this install's session (code 209); playing offline "
          "until the next start");
    }
    if (caller.expired()) return;
    CloudCallResult result;
    result.isError = r.isError;
    result.status = r.isError ? 0 : r.status;
    if (!r.isError && !r.body.empty()) result.response = r.body;
    if (r.isError) {
      engine::log::printParts("backend: ", what, " failed: ", r.errorMessage);
    } else if (r.status < 200 || r.status >= 300) {
      engine::log::printParts("backend: ", what, " answered status ", r.status);
    }
    if (listener) listener(result);
  };
  if (client_) {
    client_->send(std::move(request), std::move(done), std::move(owner));
  } else {
    transport_(std::move(request), std::move(done), std::move(owner));
  }
}

void Parse::callCloudCode(const std::string& name, const engine::Json& params, Listener listener,
                          engine::LifetimeToken owner) {
  engine::http::Request rq;
  rq.method = engine::http::Method::Post;
  rq.url = url("functions/" + name);
  // A null value would be written as the text null, so it is replaced by an empty JSON object.
  rq.body = params.is_null() ? std::string("{}") : params.dump();
  send(std::move(rq), name, std::move(listener), std::move(owner));
}

void Parse::get(const std::string& path, const engine::Json& query, Listener listener) {
  engine::http::Request rq;
  rq.method = engine::http::Method::Get;
  rq.url = url(path);
  const std::string q = queryString(query);
  if (!q.empty()) rq.url += "?" + q;
  send(std::move(rq), "GET", std::move(listener), {});
}

void Parse::getWhere(const std::string& path, const engine::Json& where, Listener listener,
                     const engine::Json& extra) {
  engine::http::Request rq;
  rq.method = engine::http::Method::Get;
  // The question mark is already used here, so the extra parameters are joined with an ampersand.
  rq.url = url(path) + "?where=" + engine::http::escape(parameterText(where));
  const std::string more = queryString(extra);
  if (!more.empty()) rq.url += "&" + more;
  send(std::move(rq), "GET", std::move(listener), {});
}

void Parse::post(const std::string& path, const engine::Json& params, Listener listener) {
  engine::http::Request rq;
  rq.method = engine::http::Method::Post;
  rq.url = url(path);
  rq.body = params.dump();
  send(std::move(rq), "POST", std::move(listener), {});
}

void Parse::put(const std::string& path, const engine::Json& params, Listener listener) {
  engine::http::Request rq;
  rq.method = engine::http::Method::Put;
  rq.url = url(path);
  rq.body = params.dump();
  send(std::move(rq), "PUT", std::move(listener), {});
}

void Parse::deleteObject(const std::string& path, Listener listener) {
  engine::http::Request rq;
  rq.method = engine::http::Method::Delete;
  rq.url = url(path);
  send(std::move(rq), "DELETE", std::move(listener), {});
}

void Parse::uploadfile(const std::string& fileName, const std::string& directory,
                       const std::string& remoteName, const std::string& contentType,
                       Listener listener) {
  const std::string local = engine::paths::join(directory, fileName);
  if (local.empty() || remoteName.empty()) {
    // Queued directly instead of through failFast(), with no owner token; the listener still hears
    // of the failure only from the next pump().
    failed_.push_back({std::move(listener), {}});
    engine::log::print("backend: file upload refused (bad file name)");
    return;
  }
  engine::http::Request rq;
  rq.method = engine::http::Method::Post;
  rq.url = url("files/" + engine::http::escape(remoteName));
  rq.uploadPath = local;
  rq.headers = {{kContentType, contentType}};
  send(std::move(rq), "file upload", std::move(listener), {});
}

void Parse::downloadFile(const std::string& address, const std::string& fileName,
                         const std::string& directory, Listener listener) {
  const std::string local = engine::paths::join(directory, fileName);
  if (local.empty()) {
    failed_.push_back({std::move(listener), {}});
    engine::log::print("backend: file download refused (bad file name)");
    return;
  }
  engine::http::Request rq;
  rq.method = engine::http::Method::Get;
  rq.url = address;
  rq.downloadPath = local;
  // The closing slash of the root keeps a host whose name merely begins with ours from matching.
  // Testing configured() first rules out an empty root, which would match every address. Other
  // addresses are fetched without the backend headers, though send() still fails them fast when no
  // backend is configured.
  const bool ours = configured() && startsWith(address, config_.rootUrl);
  send(std::move(rq), "file download", std::move(listener), {}, ours);
}

// Returns how many calls were delivered; fast failures whose owner is gone are not counted.
std::size_t Parse::pump() {
  std::size_t ran = 0;
  // Fast failures first: they were asked for before anything now finishing
  // could have been answered. Listeners may make new calls meanwhile.
  std::vector<FastFailure> failed;
  // The swap empties failed_ before any listener runs. A listener whose new call fails at once
  // adds to the fresh list, so the loop's iterators stay valid and that failure waits for the next
  // pump() instead of looping here.
  failed.swap(failed_);
  for (auto& f : failed) {
    if (f.owner.expired()) continue;  // the caller is gone
    CloudCallResult r;
    r.isError = true;
    if (f.listener) f.listener(r);
    ++ran;
  }
  if (client_) ran += client_->pump();
  return ran;
}

std::size_t Parse::pending() const {
  // Queued fast failures count as pending too, so a loop that runs until this reaches 0 also
  // delivers them.
  const std::size_t underWay = client_ ? client_->pending() : static_cast<std::size_t>(*inFlight_);
  return failed_.size() + underWay;
}

bool Parse::waitForResults(std::chrono::milliseconds maxWait) {
  // A queued fast failure can be pumped right away, so there is nothing to wait for. With a
  // transport there is nothing to wait on, and the answer is false at once.
  if (!failed_.empty()) return true;
  if (!client_) return false;
  return client_->waitForResults(maxWait);
}

// ---------------------------------------------------------------------------
// The program's client

std::unique_ptr<Parse> makeProgramClient(const engine::Settings& settings, LocalStorage& store) {
  auto client = std::make_unique<Parse>(Parse::Config::fromSettings(settings),
                                        engine::http::Options::fromSettings(settings));
  loadStoredSessionToken(*client, store);
  if (!client->configured()) engine::log::print("backend: not configured, playing offline");
  return client;
}

void loadStoredSessionToken(Parse& client, LocalStorage& store) {
  const auto token = store.read(LocalStorage::Keys::parseToken);
  // A missing or non-text value leaves the client's current token as it is.
  if (token && token->is_string()) client.setSessionToken(token->get<std::string>());
}

Parse& parse() { return engine::Service<Parse>::get(); }

void installParsePump(engine::Runtime& runtime, Parse& client) {
  Parse* self = &client;
  // The system holds a bare pointer, so the client's lifetime token is registered with it to tie
  // it to the client's life.
  runtime.addSystem([self](double) { self->pump(); }, client.lifetime());
}

void sendDeviceRegistration(const std::string& platformName,
                            const engine::device::DeviceInfo& device) {
  std::string function;
  // Platform names are matched exactly; with any other name nothing is read or sent.
  if (platformName == "Android") {
    function = "registerAndroidDevice";
  } else if (platformName == "iPhone OS") {
    function = "registerIOSDevice";
  } else {
    return;
  }
  auto registration = DeviceRegistration::collect(localStorage(), device, std::time(nullptr));
  if (!registration) return;
  // The function name is captured by value because the listener runs from a later pump(), after
  // this function has returned.
  parse().callCloudCode(function, registration->toJson(), [function](const CloudCallResult& r) {
    engine::log::printParts("backend: ", function, r.isError ? " failed" : " answered status ",
                            r.isError ? std::string() : std::to_string(r.status));
  });
}

}  // namespace game
