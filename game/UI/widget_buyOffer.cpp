/*
 * Builds, shows and grants one of the numbered offers on the shared split panel.
 * createOfferBuyDialog checks the code, builds the hidden panel, remembers the code and starts the
 * title's pulse; showOffersBuyDialog then reveals it. A tap on the plate grants the remembered
 * offer and closes the panel, whose removal step first stops the pulse. What is drawn and what is
 * granted come from two separate switches on the same code, buildGoods and grant, which have to
 * agree.
 */
#include "UI/widget_buyOffer.h"

#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/dataControl.h"

namespace game {

namespace {

constexpr float kGoodsY = kPanelCentreY + 210;       // codes 1, 4, 6
constexpr float kGoodsIconX = 240;
constexpr float kGoodsTextX = 380;
constexpr float kGoodsTextWidth = 180;
constexpr float kNutIconSize = 82;
constexpr float kPillWidth = 87;
constexpr float kPillHeight = 96;
constexpr float kFourPillsY = kPanelCentreY + 340;   // code 3
constexpr float kFourLabelsY = kPanelCentreY + 290;
constexpr float kTwoPillsY = kPanelCentreY + 240;    // code 5
constexpr float kTwoLabelsRise = 50;
constexpr float kPillLabelWidth = 100;

// Pill frames lie in the family "Game", so addPanelImage, which looks in "Main", can't be used for
// them.
void addPill(engine::Group& group, const char* frame, float x, float y) {
  addAtlasImage(group, "Game", frame, kPillWidth, kPillHeight, x, y);
}

// A pill with its count above it.
void addCountedPill(engine::Group& group, const char* frame, const char* count, float x, float y,
                    float labelY) {
  addPill(group, frame, x, y);
  addShopText(group, count, WidgetBuyOffer::kGoodsTextSize, engine::TextAlign::Center, kPillLabelWidth,
              x, labelY);
}

bool knownCode(int code) {
  return code >= WidgetBuyOffer::kFirstCode && code <= WidgetBuyOffer::kLastCode;
}

}  // namespace

void WidgetBuyOffer::grant(int code) {
  DataControl& store = dataControl();
  // Lives until the function returns, so all the increments below fall inside it: four for code 3,
  // two for code 5.
  DataControl::Batch together(store);  // every part of a pack, or none
  switch (code) {
    case 1: store.coinPrizeCollected(1000); break;
    case 2: store.noAdsPurchased(); break;
    case 3:
      store.incrementPowerPill(5);
      store.incrementScubaPill(5);
      store.incrementShieldPill(5);
      store.incrementKeyPill(5);
      break;
    case 4: store.incrementPowerPill(20); break;
    case 5:
      store.incrementShieldPill(20);
      store.incrementScubaPill(10);
      break;
    case 6: store.coinPrizeCollected(100); break;
    // createOfferBuyDialog filters codes, but grant is public and can be called with any number;
    // an unknown one changes nothing.
    default: break;
  }
}

void WidgetBuyOffer::createOfferBuyDialog(engine::Group& parent, int offerCode) {
  // Checked before the build, so a bad code leaves no panel and the following show runs its
  // callback straight away.
  if (!knownCode(offerCode)) {
    engine::log::printParts("<WARNING> widget_buyOffer: no offer ", offerCode, "; nothing is built");
    return;
  }
  // The pulse is stopped before removal because stopPulse reaches the runtime through the title,
  // which must still be on the stage. A refused build returns before offerCode_ changes, so the
  // panel already there keeps its own offer.
  if (!panel_.build(parent, [this] { stopPulse(); })) return;
  offerCode_ = offerCode;
  engine::Group& content = *panel_.coinGuiGroup;
  const std::string key = "offer" + std::to_string(offerCode);

  title = addShopText(content, textOf(content, key + ".title"), kTitleSize, engine::TextAlign::Center,
                      kTitleWidth, kPanelCentreX, kTitleY);
  title->name = "offerTitle";
  title->xScale = title->yScale = kTitleScale;
  title->alpha = kPulseStart;
  auto text = addShopText(content, textOf(content, key + ".text"), kTextSize, engine::TextAlign::Center,
                          kTextWidth, kPanelCentreX, kTextTop);
  text->anchorY = 0;
  text->name = "offerText";

  // Granted in the tap, before the closing slide starts: at most once, as
  // the content stops taking taps the moment the closing begins.
  addBuyPlate(content, kBuyY, engine::Color::rgb255(255, 255, 255), panel_.whenShown([this] {
                // The code is read at the tap, not at the build. It still matches the goods drawn,
                // since it is assigned only after a successful build and no build succeeds while
                // this panel exists.
                grant(offerCode_);
                panel_.close();
              }))->name = "buyOffer";
  buildGoods(content, offerCode);
  pulse(kPulseHigh);
}

// The counts drawn here are written by hand and must match grant. For code 5 the "20x" pill stands
// for the 20 shield pills and the "10x" one for the 10 scuba pills.
void WidgetBuyOffer::buildGoods(engine::Group& content, int code) {
  auto amount = [&content](const char* text) {
    addShopText(content, text, kGoodsTextSize, engine::TextAlign::Left, kGoodsTextWidth, kGoodsTextX,
                kGoodsY)
        ->name = "offerAmount";
  };
  switch (code) {
    case 1:
    case 6:
      addPanelImage(content, "INP_Icon_Bolts", kNutIconSize, kNutIconSize, kGoodsIconX, kGoodsY);
      amount(code == 1 ? "1000" : "100");
      break;
    case 3: {
      const char* frames[] = {"04_power_Teleport", "02_power_Kill", "03_power_Scuba",
                              "05_power_DoorKey"};
      // The four pills are centred at x 240, 340, 440 and 540; at 87 wide they leave gaps of 13.
      float x = 240;
      for (const char* frame : frames) {
        addCountedPill(content, frame, "5x", x, kFourPillsY, kFourLabelsY);
        x += 100;
      }
      break;
    }
    case 4:
      addPill(content, "02_power_Kill", kGoodsIconX, kGoodsY);
      amount("20");
      break;
    case 5:
      addCountedPill(content, "04_power_Teleport", "20x", 240, kTwoPillsY, kTwoPillsY - kTwoLabelsRise);
      addCountedPill(content, "03_power_Scuba", "10x", 340, kTwoPillsY, kTwoPillsY - kTwoLabelsRise);
      break;
    default:  // 2: no goods
      break;
  }
}

// Runs one leg and lets its completion start the next, so the pulse goes on by itself: pulse(0.8)
// is followed by pulse(0.3), then 0.8 again. The chain ends when the title is gone or on no
// runtime's stage.
void WidgetBuyOffer::pulse(float to) {
  engine::Text* t = title.get();
  engine::Runtime* runtime = t ? engine::runtimeOf(*t) : nullptr;
  if (!runtime) return;
  // Exact float comparison works here because the argument is one of the two constants, passed on
  // without arithmetic.
  const float next = to == kPulseHigh ? kPulseLow : kPulseHigh;
  // Belongs to the title: gone with it, whatever else is tweening.
  pulse_ = runtime->tweens().to(title, {.alpha = to, .time = kPulseLegMs, .onComplete = [this, next] {
                                          pulse(next);
                                        }});
}

void WidgetBuyOffer::stopPulse() {
  engine::Text* t = title.get();
  engine::Runtime* runtime = t ? engine::runtimeOf(*t) : nullptr;
  // pulse_ is overwritten at each leg, so it names the latest tween; 0 means there is none to
  // cancel.
  if (runtime && pulse_ != 0) runtime->tweens().cancel(pulse_);
  pulse_ = 0;
}

void WidgetBuyOffer::showOffersBuyDialog(std::function<void()> onClose) {
  // Without this the caller would wait for a close that never comes. An empty callback is allowed.
  if (!panel_.exists()) {
    if (onClose) onClose();
    return;
  }
  if (!panel_.show(std::move(onClose))) {
    engine::log::print("<WARNING> widget_buyOffer: an offer is already showing; the call is ignored");
  }
}

WidgetBuyOffer& widget_buyOffer() {
  static WidgetBuyOffer module;
  return module;
}

}  // namespace game
