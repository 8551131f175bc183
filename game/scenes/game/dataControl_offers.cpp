/*
 * Holds the shown marks of the special offers, the no-ads purchase and the time of the last spin,
 * each in memory in front of its storage key. Marking, granting and spinning change memory first
 * and return the write as a Change. A reset collects the cells with lookUp and passes them to
 * take, which leaves alone what could not be read.
 */
#include "scenes/game/dataControl_offers.h"

#include <cstddef>
#include <utility>

namespace game {

namespace {
using Keys = LocalStorage::Keys;
constexpr const char* kOfferShownPrefix = "isOfferShown_";
// The special offers' codes ("1" to "6").
constexpr int kFirstOffer = 1, kLastOffer = 6;

// Built once; lookUp and take both walk this list, which is what pairs each offer cell with its
// key.
const std::vector<std::string>& offerKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (int code = kFirstOffer; code <= kLastOffer; ++code) all.push_back(offerShownKey(std::to_string(code)));
    return all;
  }();
  return keys;
}
}  // namespace

std::string offerShownKey(std::string_view code) { return std::string(kOfferShownPrefix) + std::string(code); }

namespace progress {

bool Offers::isShown(std::string_view code) {
  const std::string key = offerShownKey(code);
  // A file read here is not kept: shown_ is filled only by markShown and take, so a code outside 1
  // to 6 is asked of the file each time until it is marked.
  if (auto it = shown_.find(key); it != shown_.end()) return it->second;
  return flagIn(localStorage().lookup(key));
}

Change Offers::markShown(std::string_view code) {
  std::string key = offerShownKey(code);
  shown_[key] = true;
  return writeOf(std::move(key), true);
}

bool Offers::isNoAds() {
  if (noAds_) return *noAds_;
  const Found s = localStorage().lookup(Keys::noAdsBought);
  if (readable(s)) noAds_ = flagIn(s);
  return noAds_.value_or(false);
}

Change Offers::grantNoAds() {
  noAds_ = true;
  return writeOf(Keys::noAdsBought, true);
}

std::optional<std::int64_t> Offers::spinTime() {
  if (!lastSpin_) {
    const Found s = localStorage().lookup(Keys::lastSpinTime);
    // Nothing is returned only when the file could not be read, and lastSpin_ stays unset so that
    // the next call tries again.
    if (!readable(s)) return std::nullopt;
    lastSpin_ = secondsIn(s);
    if (!lastSpin_ && !s.absent()) warnUnusable(Keys::lastSpinTime);
    // An absent or unusable time becomes 0 and is kept, so the file is not asked, nor the warning
    // given, a second time.
    if (!lastSpin_) lastSpin_ = 0;
  }
  return lastSpin_;
}

Change Offers::spun(std::int64_t now) {
  lastSpin_ = now;
  return writeOf(Keys::lastSpinTime, now);
}

Offers::Cells Offers::lookUp(LocalStorageBatch& b) const {
  Cells c;
  c.noAds = b.lookup(Keys::noAdsBought);
  // Recorded for take, which must not treat a spin cell that was never looked up as an absent time
  // and set 0 over a known one.
  c.wantSpin = !lastSpin_.has_value();
  if (c.wantSpin) c.spin = b.lookup(Keys::lastSpinTime);
  for (const std::string& key : offerKeys()) c.offers.push_back(b.lookup(key));
  return c;
}

void Offers::take(const Cells& c) {
  if (readable(c.noAds)) noAds_ = flagIn(c.noAds);
  if (c.wantSpin && readable(c.spin)) lastSpin_ = secondsIn(c.spin).value_or(0);
  const std::vector<std::string>& keys = offerKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (readable(c.offers[i])) shown_[keys[i]] = flagIn(c.offers[i]);
  }
}

}  // namespace progress
}  // namespace game
