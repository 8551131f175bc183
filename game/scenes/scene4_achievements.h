// scene4_achievements: the achievements screen ("scenes.scene4_achievements").
// It lists the game's 17 achievements in their groups (stars, levels,
// enemies, nuts) with their goals and rewards, and lets the player claim
// the reward of each unlocked achievement once. The map enters it from its
// achievements monitor behind closing gates; the close cross leads back to
// the map. The two gate halves stay closed as the screen's backdrop.
//
// A row is locked (name, goal, reward), unlocked and unclaimed (a claim
// button in place of the "claimed" label) or claimed (name, goal and the
// label). A claim takes the button away at the first tap, credits the
// reward through the achievement rules and then records the claim in the
// progress store; a row is claimed once, however often it is tapped.
//
// The nut count at the top left is taken once, when the screen is built;
// the screen has no nut shop, so a tap on the nut icon only sounds. A
// half-transparent steel plate lies under the list, between the gates and
// the rows, so that the rows read evenly over the gates' emblem and stripes.
// The screen is built anew on every visit and loads the atlas families
// "Splash", "Main" and "Game"; it unloads none.
//
// Lifetimes: every handler holds the view's handle and touches the scene
// only while it resolves. Depends on achievements, dataControl, the
// engine's scroll view, spriteSheetController, audioController, the shared
// text table and the game scene's gates. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/display_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/widget/scroll_view.h"
#include "scenes/game/achievements.h"  // AchievementRow
#include "scenes/scene1_main.h"  // Gates

namespace game {

inline constexpr const char* kScene4AchievementsName = "scenes.scene4_achievements";

// Layout (canvas units; list rows in the list's own coordinates).
inline constexpr float kAchievementListTopBelow = 150;     // below the band's top
inline constexpr float kAchievementListBottomAbove = 50;  // above the band's bottom
inline constexpr float kAchievementRowTop = 100;
inline constexpr float kAchievementRowPitch = 130;
inline constexpr float kAchievementTextX = 65;
inline constexpr float kAchievementRewardImageX = 624;
inline constexpr float kAchievementRewardCountX = 674;
inline constexpr float kAchievementLabelX = 634;
inline constexpr float kAchievementButtonX = 674;
inline constexpr float kAchievementButtonWidth = 120;
inline constexpr float kAchievementButtonHeight = 50;
inline constexpr float kAchievementCloseHitSize = 200;

class Scene4Achievements final : public engine::Scene {
 public:
  void create(const engine::SceneParams& params) override;
  void show(engine::ScenePhase phase, const engine::SceneParams& params) override;

  // One row's parts (handles empty where the row has none).
  struct Row {
    std::string id;
    bool unlocked = false;
    bool claimed = false;
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Text> goal;
    engine::Ref<engine::DisplayObject> rewardImage;
    engine::Ref<engine::Text> rewardCount;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::DisplayObject> button;
    engine::Ref<engine::Text> buttonText;
  };

  // A tap on row `index`'s claim button.
  void claim(std::size_t index);
  // The close cross: back to the map (once).
  void close();

  // Read-outs for tests.
  const std::vector<Row>& rows() const { return rows_; }
  const engine::Ref<engine::ScrollView>& list() const { return list_; }
  const Gates& gates() const { return gates_; }
  const engine::Ref<engine::Text>& nutCount() const { return nutCount_; }
  const engine::Ref<engine::DisplayObject>& closeHitArea() const { return closeHit_; }

 private:
  void buildRow(engine::Group& content, const AchievementRow& record, float line);
  template <class Fn>
  auto guarded(Fn fn);

  engine::Ref<engine::ScrollView> list_;
  Gates gates_;
  engine::Ref<engine::Text> nutCount_;
  engine::Ref<engine::DisplayObject> closeHit_;
  std::vector<Row> rows_;
  bool leaving_ = false;
};

std::unique_ptr<engine::Scene> makeScene4Achievements();

}  // namespace game
