// Fakes of the platform clients that the desktop cannot exercise: the ad
// service and ad network (cache, show, reward, close on the test's word),
// the share sheet and the link opener (they record what they were given),
// and the social-network client (records the calls; the test delivers the
// events). Each records its calls in order as short texts, so a test can
// compare a whole sequence at once.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/device/ads.h"
#include "engine/device/share_sheet.h"
#include "engine/device/social.h"
#include "engine/device/url_opener.h"

namespace fakes {

// The comma is added only once the text is no longer empty, so {"a", "b"} gives "a,b" and an empty
// list gives an empty text.
inline std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

// The cache calls and the show calls meet in two sets of locations: caching adds a location,
// showing takes it out, and the hasCached questions look it up. None of these calls reaches the
// listener; a test plays the service's side with emit().
class FakeAdService final : public engine::device::AdService {
 public:
  void init(const std::string& appId, const std::string& appSignature, Listener listener) override {
    calls.push_back("init");
    // The parameters hide the members of the same name, hence this->.
    this->appId = appId;
    this->appSignature = appSignature;
    this->listener = std::move(listener);
  }
  void startSession(const std::string& appId, const std::string& appSignature) override {
    calls.push_back("startSession");
    // Credentials go to a list of their own as "appId|appSignature", so the entry in calls reads
    // the same whichever were used.
    sessionCredentials.push_back(appId + "|" + appSignature);
  }
  void cacheInterstitial(const std::string& location) override {
    calls.push_back("cacheInterstitial:" + location);
    // When this is off, a request is only recorded and the location stays uncached until the test
    // inserts it into the set itself.
    if (cachesOnRequest) interstitials.insert(location);
  }
  bool hasCachedInterstitial(const std::string& location) const override {
    return interstitials.count(location) > 0;
  }
  void showInterstitial(const std::string& location) override {
    calls.push_back("showInterstitial:" + location);
    // A shown ad is used up: the location must be cached again before it counts as cached. Showing
    // one that was not cached is recorded all the same.
    interstitials.erase(location);
  }
  void cacheRewardedVideo(const std::string& location) override {
    calls.push_back("cacheRewardedVideo:" + location);
    if (cachesOnRequest) videos.insert(location);
  }
  bool hasCachedRewardedVideo(const std::string& location) const override {
    return videos.count(location) > 0;
  }
  void showRewardedVideo(const std::string& location) override {
    calls.push_back("showRewardedVideo:" + location);
    videos.erase(location);
  }

  // Delivers an event as the service would, later than the call.
  void emit(const std::string& type, const std::string& response, const std::string& location) {
    // Before init() has handed over a listener, the event is dropped.
    if (listener) listener({type, response, location});
  }

  bool cachesOnRequest = true;
  std::set<std::string> interstitials, videos;
  std::vector<std::string> calls;
  std::vector<std::string> sessionCredentials;
  std::string appId, appSignature;
  Listener listener;
};

class FakeAdNetwork final : public engine::device::AdNetwork {
 public:
  void init(const std::string& adUnitId, Listener listener) override {
    calls.push_back("init");
    this->adUnitId = adUnitId;
    this->listener = std::move(listener);
  }
  // Loading only leaves a record; the test sets loaded itself when the ad should be there.
  void loadInterstitial() override { calls.push_back("loadInterstitial"); }
  bool isInterstitialLoaded() const override { return loaded; }
  void showInterstitial() override {
    calls.push_back("showInterstitial");
    loaded = false;
  }
  void emit(const std::string& phase, bool isError, const std::string& response = {}) {
    if (listener) listener({phase, isError, response});
  }

  bool loaded = false;
  std::vector<std::string> calls;
  std::string adUnitId;
  Listener listener;
};

// One share as the sheet received it: its form and its items in order
// ("image:<path>", "url:<link>", "text:<message>").
struct RecordedShare {
  std::string form;  // "popup:<service>" or "activity"
  std::vector<std::string> items;
};

class FakeShareSheet final : public engine::device::ShareSheet {
 public:
  void showPopup(const std::string& service, const std::string& message,
                 const std::vector<std::string>& imageFiles, const std::vector<std::string>& urls,
                 Listener listener) override {
    // The message comes first, even when empty, then the images, then the links. Service "x" with
    // message "hi", image "a.png" and link "u" gives the form "popup:x" and the items "text:hi",
    // "image:a.png", "url:u".
    RecordedShare share{"popup:" + service, {"text:" + message}};
    for (const std::string& i : imageFiles) share.items.push_back("image:" + i);
    for (const std::string& u : urls) share.items.push_back("url:" + u);
    shares.push_back(std::move(share));
    // The listener is answered inside the call, but after the share is stored, so it already finds
    // the share in the list.
    if (listener) listener({answer});
  }
  void showActivity(const std::vector<engine::device::ShareItem>& items, Listener listener) override {
    RecordedShare share{"activity", {}};
    for (const auto& item : items) {
      using Kind = engine::device::ShareItem::Kind;
      // Every kind other than image and link is recorded as text.
      const char* kind = item.kind == Kind::Image ? "image:" : item.kind == Kind::Url ? "url:" : "text:";
      share.items.push_back(kind + item.value);
    }
    shares.push_back(std::move(share));
    if (listener) listener({answer});
  }

  // Read at each share, so a test that wants another outcome sets it before the share is made.
  std::string answer = "sent";
  std::vector<RecordedShare> shares;
};

class FakeUrlOpener final : public engine::device::UrlOpener {
 public:
  bool openURL(std::string_view url) override {
    // Stored as a string of its own, because the viewed text need not outlive the call.
    opened.emplace_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

class FakeSocialClient final : public engine::device::SocialClient {
 public:
  void setListener(Listener listener) override { this->listener = std::move(listener); }
  void login(const std::string& appId, const std::vector<std::string>& permissions) override {
    // The entry holds only the permissions, as in "login[a,b]"; the app id goes to appIds.
    calls.push_back("login[" + joined(permissions) + "]");
    appIds.push_back(appId);
  }
  void logout() override { calls.push_back("logout"); }
  void request(const std::string& path, const std::string& method, const engine::Json& params) override {
    calls.push_back("request " + method + " " + path + " " + params.dump());
  }

  void emit(const engine::device::SocialEvent& event) {
    // A copy is called, so a listener that sets another listener while it handles the event does
    // not destroy itself in mid-call.
    const Listener l = listener;
    if (l) l(event);
  }
  // A session event of `phase` ("login", "loginFailed", ...).
  void session(const std::string& phase, const std::string& token = {}) {
    engine::device::SocialEvent e;
    e.name = "fbconnect";
    e.type = "session";
    e.phase = phase;
    e.token = token;
    // Only "login" and "logout" count as success; "loginFailed" gives isError true and didComplete
    // false.
    e.isError = phase != "login" && phase != "logout";
    e.didComplete = !e.isError;
    emit(e);
  }
  // The event names no request, so the test has to give its answers in the order it expects them
  // to be matched.
  void answer(const std::string& response, bool isError) {
    engine::device::SocialEvent e;
    e.name = "fbconnect";
    e.type = "request";
    e.response = response;
    e.isError = isError;
    e.didComplete = !isError;
    emit(e);
  }

  Listener listener;
  std::vector<std::string> calls;
  std::vector<std::string> appIds;
};

}  // namespace fakes
