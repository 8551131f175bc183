#include "scenes/scene4_achievements.h"

#include "engine/scene/runtime.h"
#include "global.h"
#include "scenes/game/achievements.h"
#include "scenes/game/dataControl.h"
#include "scripts/audioController.h"
#include "scripts/spriteSheetController.h"

namespace game {

namespace {

constexpr const char* kFont = "Roboto-BoldItalic";
constexpr const char* kRgba = "RGBA8888";
const engine::Color kLightGold = engine::Color::rgb255(255, 227, 141);
const engine::Color kBlack{0, 0, 0, 1};

const engine::Color kListPlate = engine::Color::rgb255(112, 118, 126);
constexpr float kListPlateAlpha = 0.7f;
// Under each row's light gold name a dark bar: the plate itself stays light
// for the black goal, reward count and labels.
const engine::Color kTitleBar = engine::Color::rgb255(34, 40, 48);
const engine::Color kTitleBarEdge = engine::Color::rgb255(120, 130, 140);
constexpr float kTitleBarAlpha = 0.9f;
constexpr float kTitleBarLeft = 40, kTitleBarRight = 584;  // clear of the reward at 594
constexpr float kTitleBarHeight = 54, kTitleBarEdgeWidth = 2;
constexpr float kTitleBelowTop = 90;
constexpr float kTitleSize = 50;
constexpr float kNameSize = 40;
constexpr float kGoalSize = 30;
constexpr float kRewardCountSize = 25;
constexpr float kLabelSize = 30;
constexpr float kButtonTextSize = 25;
constexpr float kNameAbove = 20;   // the name and the reward stand above the row's line
constexpr float kGoalBelow = 25;   // the goal and the label below it
constexpr float kButtonBelow = 30;
constexpr float kRewardImageSize = 60;
constexpr float kCloseSize = 56;
// The close hit area's centre: this far in from the right edge and down
// from the band's top.
constexpr float kCloseInset = 50;
constexpr float kNutIconWidth = 98, kNutIconHeight = 82;
constexpr float kNutIconX = 60;
constexpr float kNutBelowTop = 60;
constexpr float kNutCountX = 115;
constexpr float kNutCountSize = 40;

// An atlas image placed at (x, y); a missing frame costs a picture.
engine::Ref<engine::DisplayObject> addImage(engine::Group& group, const char* family,
                                            const std::string& frame, float w, float h, float x,
                                            float y) {
  return spriteSheetController().placeImage(group, family, kRgba, frame, w, h, x, y);
}

// Text whose left edge is at x, its line centred on y.
engine::Ref<engine::Text> addText(engine::Group& group, const std::string& text, float size,
                                  engine::Color colour, float x, float y) {
  auto t = group.emplace<engine::Text>(text, engine::TextStyle{kFont, size, engine::TextAlign::Left});
  t->anchorX = 0;
  t->fill = colour;
  t->x = x;
  t->y = y;
  return t;
}

}  // namespace

// Binds fn to the life of the scene's view, so a tap handler that outlives the view does nothing
// instead of using a dead scene pointer. The deduced return type means this definition must stay
// above its uses in create and buildRow.
template <class Fn>
auto Scene4Achievements::guarded(Fn fn) {
  return engine::whileAlive(viewRef(), this, std::move(fn));
}

void Scene4Achievements::create(const engine::SceneParams&) {
  const Globals& g = globals();
  const float top = static_cast<float>(g.G_displayTop);
  const float width = static_cast<float>(g.G_screenWidth);
  // 1.
  SpriteSheetController& sheets = spriteSheetController();
  for (const char* family : {"Splash", "Main"}) sheets.loadBothSpriteSheets(family);
  // The map has them (kept as they are); behind the closed gates a page
  // still missing is decoded off the frame.
  sheets.loadBothSpriteSheetsInBackground("Game");

  // 6. (in its order) The nut icon and count, taken once.
  if (auto icon = addImage(view(), "Game", "GoldBolt_Icon", kNutIconWidth, kNutIconHeight, kNutIconX,
                           top + kNutBelowTop)) {
    // The screen has no nut shop; the icon answers with its sound only.
    icon->onTap = [](const engine::TapEvent&) {
      AudioController& audio = audioController();
      audio.play(audio.sounds.a03_Panel1_ClosingAndMerge);
      return true;
    };
  }
  nutCount_ = addText(view(), numberText(dataControl().totalCoins), kNutCountSize, kLightGold, kNutCountX,
                      top + kNutBelowTop);
  nutCount_->name = "nutCount";
  gates_ = makeClosedGates(view());

  // 3.
  auto title = addText(view(), textOf(view(), "achievement.title"), kTitleSize, kBlack, kAchievementTextX,
                       top + kTitleBelowTop);
  title->name = "title";

  // The gates' emblem and hazard stripes are busy behind small text: an
  // even, half-transparent steel plate under the list keeps the black goals
  // legible while the gates still show through (the gold names stand on
  // dark bars of their own, in the rows).
  const float listTop = top + kAchievementListTopBelow;
  const float listHeight = static_cast<float>(g.G_displayBottom - g.G_displayTop) - kAchievementListTopBelow -
                           kAchievementListBottomAbove;
  auto plate = view().emplace<engine::Rect>(width, listHeight);
  plate->anchorY = 0;
  plate->x = width / 2;
  plate->y = listTop;
  plate->fill = kListPlate;
  plate->alpha = kListPlateAlpha;
  plate->name = "listPlate";

  // 2.
  engine::ScrollViewOptions options;
  options.left = 0;
  options.top = listTop;
  options.width = width;
  options.height = listHeight;
  options.horizontalScrollDisabled = true;
  list_ = engine::newScrollView(runtime(), view(), options);
  list_->name = "achievementList";

  // 5.
  const std::vector<AchievementRow> records = achievements().getAllAchievements();
  rows_.clear();
  rows_.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    buildRow(list_->content(), records[i], kAchievementRowTop + kAchievementRowPitch * static_cast<float>(i));
  }

  // 4.
  addImage(view(), "Main", "Close_X", kCloseSize, kCloseSize, width - kCloseInset, top + kCloseInset);
  auto hit = view().emplace<engine::Rect>(kAchievementCloseHitSize, kAchievementCloseHitSize);
  hit->x = width - kCloseInset;
  hit->y = top + kCloseInset;
  hit->isVisible = false;
  hit->isHitTestable = true;
  hit->name = "closeHitArea";
  hit->onTap = [leave = guarded([](Scene4Achievements* s) { s->close(); })](const engine::TapEvent&) {
    leave();
    return true;
  };
  closeHit_ = hit;
}

void Scene4Achievements::buildRow(engine::Group& content, const AchievementRow& record, float line) {
  const std::size_t index = rows_.size();
  rows_.push_back(Row{});
  Row& row = rows_.back();
  row.id = record.id;
  row.unlocked = record.isUnlocked;
  row.claimed = record.isUnlocked && record.isClaimed;

  auto bar = content.emplace<engine::Rect>(kTitleBarRight - kTitleBarLeft, kTitleBarHeight);
  bar->x = (kTitleBarLeft + kTitleBarRight) / 2;
  bar->y = line - kNameAbove;
  bar->fill = kTitleBar;
  bar->stroke = kTitleBarEdge;
  bar->strokeWidth = kTitleBarEdgeWidth;
  bar->alpha = kTitleBarAlpha;
  bar->name = "titleBar_" + record.id;
  row.name = addText(content, record.name.value_or(""), kNameSize, kLightGold, kAchievementTextX,
                     line - kNameAbove);
  row.name->name = "name_" + record.id;
  row.goal = addText(content, record.text.value_or(""), kGoalSize, kBlack, kAchievementTextX, line + kGoalBelow);
  row.goal->name = "goal_" + record.id;

  if (!row.claimed) {
    row.rewardImage = addImage(content, "Game", record.rewardImage, kRewardImageSize, kRewardImageSize,
                               kAchievementRewardImageX, line - kNameAbove);
    if (row.rewardImage) row.rewardImage->name = "reward_" + record.id;
    row.rewardCount = addText(content, "x" + std::to_string(record.rewardNumber), kRewardCountSize, kBlack,
                              kAchievementRewardCountX, line - kNameAbove);
    row.rewardCount->name = "rewardCount_" + record.id;
  }
  if (!row.unlocked) return;

  row.label = addText(content, textOf(content, "achievement.claimed"), kLabelSize, kBlack, kAchievementLabelX,
                      line + kGoalBelow);
  row.label->name = "claimed_" + record.id;
  if (row.claimed) return;

  row.label->isVisible = false;
  const float buttonY = line + kButtonBelow;
  row.button = addImage(content, "Main", "Menu_Button_1", kAchievementButtonWidth, kAchievementButtonHeight,
                        kAchievementButtonX, buttonY);
  if (!row.button) {
    // Without its picture the button is still there to be tapped.
    auto plate = content.emplace<engine::Rect>(kAchievementButtonWidth, kAchievementButtonHeight);
    plate->x = kAchievementButtonX;
    plate->y = buttonY;
    row.button = plate;
  }
  row.button->name = "claimButton_" + record.id;
  row.button->onTap = [claimRow = guarded([index](Scene4Achievements* s) { s->claim(index); })](
                          const engine::TapEvent&) {
    claimRow();
    return true;
  };
  auto text = content.emplace<engine::Text>(textOf(content, "achievement.claim"),
                                            engine::TextStyle{kFont, kButtonTextSize, engine::TextAlign::Center});
  text->fill = kBlack;
  text->x = kAchievementButtonX;
  text->y = buttonY;
  row.buttonText = text;
}

void Scene4Achievements::show(engine::ScenePhase phase, const engine::SceneParams&) {
  if (phase == engine::ScenePhase::Did) composer().removeHidden();
}

void Scene4Achievements::claim(std::size_t index) {
  if (index >= rows_.size()) return;
  Row& row = rows_[index];
  if (!row.unlocked || row.claimed) return;
  row.claimed = true;
  // 1.
  for (const engine::Ref<engine::DisplayObject>& part :
       {engine::Ref<engine::DisplayObject>(row.rewardCount), row.rewardImage,
        engine::Ref<engine::DisplayObject>(row.buttonText), row.button}) {
    if (auto* p = part.get()) p->removeSelf();
  }
  if (auto* label = row.label.get()) label->isVisible = true;
  // 2. Credit, then 3. record.
  achievements().claimReward(row.id);
}

// Only the first call asks for the scene change. leaving_ is not reset here, so further taps on
// the cross during the change are ignored.
void Scene4Achievements::close() {
  if (leaving_) return;
  leaving_ = true;
  composer().gotoScene(kScene2MapName);
}

std::unique_ptr<engine::Scene> makeScene4Achievements() { return std::make_unique<Scene4Achievements>(); }

}  // namespace game
