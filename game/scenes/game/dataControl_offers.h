// dataControl_offers: what the map's offers and its daily spin depend on:
// which special offers ("1" to "6") were shown ("isOfferShown_" + code),
// whether the no-ads offer was granted (`noAdsBought`), and the wall second
// of the last daily spin (`lastSpinTime`).
//
// Flags read from the file are kept; a flag that could not be read counts
// as not set and is asked again. A spin time that cannot be read counts as
// now, so no spin is offered on a guess. Depends on the saving part. Main
// thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/game/dataControl_saving.h"

namespace game {

std::string offerShownKey(std::string_view code);

namespace progress {

class Offers {
 public:
  bool isShown(std::string_view code);
  Change markShown(std::string_view code);
  bool isNoAds();
  Change grantNoAds();
  // The last spin's second: remembered, else stored, else 0; nothing while
  // it cannot be read.
  std::optional<std::int64_t> spinTime();
  Change spun(std::int64_t now);

  // A reset's share of its one transaction: the no-ads flag, every offer's
  // flag, and the spin time while it is not known.
  struct Cells {
    Found noAds;
    bool wantSpin = false;
    Found spin;
    std::vector<Found> offers;
  };
  Cells lookUp(LocalStorageBatch& b) const;
  void take(const Cells& c);

 private:
  std::optional<std::int64_t> lastSpin_;
  std::optional<bool> noAds_;
  std::map<std::string, bool, std::less<>> shown_;  // by key, as known
};

}  // namespace progress
}  // namespace game
