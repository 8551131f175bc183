// Every frame a screen or run controller asks for must come from the family
// and format it asks it from: a frame packed on the wrong family's page
// would draw as nothing on the screen that wants it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/spriteSheetController.h"

namespace {

// One group of frame names asked for from the same family and format. A family may appear in
// several groups, since the list follows the requests and not the sheets.
struct Request {
  const char* family;
  const char* format;
  std::vector<std::string> names;
};

// Both ends are included: numbered("explosion_anim_", 1, 7) gives seven names, from
// explosion_anim_1 to explosion_anim_7. If from is greater than to, the list is empty.
std::vector<std::string> numbered(const std::string& stem, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(stem + std::to_string(i));
  return out;
}

std::vector<Request> requests() {
  // A frame that game code newly asks for has to be added here by hand, under the family and
  // format used in that call; nothing collects the names automatically.
  std::vector<Request> r = {
      {"Splash", "RGB888", {"vantorel_00_Cover"}},
      {"Main", "RGBA8888", {"vantorel_Gate_bottom_opt", "vantorel_Gate_top_opt"}},
      {"Game", "RGBA8888", {"shield", "enemy_1"}},
      {"Game", "RGBA8888", numbered("explosion_anim_", 1, 7)},
      {"Game", "RGBA8888", {"02_pipe_end", "02_pipe_joint", "02_pipe_segment", "01_moving_tape"}},
      {"Main", "RGB888", {"pixel", "vantorel_Menu_Section_1", "vantorel_Menu_Floor1"}},
      {"Game", "RGBA8888",
       {"03_conveyor_belt_below_end", "03_conveyor_belt_below_middle", "03_conveyor_belt_cog",
        "03_conveyor_belt_top", "03_conveyor_belt_top_end"}},
      {"Game", "RGBA8888", {"01_gold_bolt", "02_power_Kill", "05_power_DoorKey"}},
      {"Game", "RGBA8888",
       {"vantorel_DoorWall_1_exit", "vantorel_WarningLight_DoorClosed",
        "vantorel_WarningLight_DoorOpen"}},
      {"Main", "RGBA8888", {"vantorel_Door_1_Close", "vantorel_Door_1_Open"}},
      {"Game", "RGBA8888",
       {"floating_electric_barrier_BackGlare", "floating_electric_barrier_Bottom",
        "floating_electric_barrier_Lightning1", "floating_electric_barrier_Lightning2",
        "floating_electric_barrier_Lightning3", "floating_electric_barrier_Top"}},
      {"Game", "RGBA8888",
       {"03_power_Scuba", "04_power_Teleport", "Counter_Console", "GoldBolt_Icon", "scrollingScore"}},
      {"Main", "RGBA8888", {"Button_SETTINGS", "Multiplier2X", "Multiplier3X", "Multiplier5X", "arrowL"}},
      {"Game", "RGBA8888",
       {"water_level_blue", "water_level_bubble", "water_level_wave_Bubbles_1",
        "water_level_wave_Bubbles_2", "water_level_wave_Bubbles_3",
        "water_level_wave_Bubbles_Base_1", "water_level_wave_Bubbles_Base_2",
        "water_level_wave_Bubbles_Base_3"}},
      {"Game", "RGB888", {"bk_1_1", "bk_1_2"}},
      {"Game", "RGBA8888",
       {"Large_cog_2", "Medium_cog_2", "Small_cog_2", "Warning_light_off", "Warning_light_on"}},
      {"Main", "RGBA8888", numbered("FULL_robot", 1, 5)},
      {"Main", "RGBA8888", {"FULL_doktor", "underconstruction"}},
      {"Main", "RGBA8888", numbered("vantorel_LifeCounter_", 0, 5)},
      {"Forge", "RGBA8888",
       {"rorotBox_2QT-BOB", "rorotBox_TUF-J4CK", "rorotBox_FTL-J1LL", "rorotBox_B4D-LVS",
        "rorotBox_B1N-J1M"}},
      {"Forge", "RGB888", {"forge_Background"}},
      {"SlotMachine", "RGBA8888", {"SlotMachine_SuccessLightRays"}},
      {"Notification", "RGBA8888", {"TranslationMonitor"}},
  };
  // Built apart from the list because the names share a long stem. The prefix also sets them
  // apart: "SlotMachine_Symbol_Multiplier2X" belongs to SlotMachine, while plain "Multiplier2X" is
  // asked for from Main.
  Request reels{"SlotMachine", "RGBA8888", {}};
  for (const char* item : {"Bolts10", "Bolts20", "Bolts30", "Multiplier2X", "Multiplier3X", "Multiplier5X"}) {
    reels.names.push_back(std::string("SlotMachine_Symbol_") + item);
  }
  r.push_back(reels);
  return r;
}

TEST(RequestedFrames, EachResolvesFromTheFamilyAndFormatAskedFor) {
  game::SpriteSheetController sheets;
  for (const Request& request : requests()) {
    for (const std::string& name : request.names) {
      // The size 40 by 30 is arbitrary and the same for all the frames. The returned image must
      // take the requested size, whatever the size of the packed frame.
      auto image = sheets.getImageFromSpriteSheet(request.family, request.format, name, 40, 30);
      // A fatal check, because the lines below read through the pointer; the first missing frame
      // therefore ends the test and names its family, format and frame.
      ASSERT_NE(image, nullptr) << request.family << "/" << request.format << " " << name;
      EXPECT_FLOAT_EQ(image->width, 40) << name;
      EXPECT_FLOAT_EQ(image->height, 30) << name;
    }
  }
}

// Each name here does resolve in the test above under the other format: "pixel" from Main RGB888,
// "shield" from Game RGBA8888 and "FULL_robot1" from Main RGBA8888.
TEST(RequestedFrames, TheOtherFormatOfTheSameFamilyDoesNotHoldThem) {
  // A name asked for in the wrong format must not be found by accident.
  game::SpriteSheetController sheets;
  // The answer has to be null and not a fallback to the sister format, or the test above could
  // pass for a request made with the wrong format.
  EXPECT_EQ(sheets.getImageFromSpriteSheet("Main", "RGBA8888", "pixel", 2, 2), nullptr);
  EXPECT_EQ(sheets.getImageFromSpriteSheet("Game", "RGB888", "shield", 2, 2), nullptr);
  EXPECT_EQ(sheets.getImageFromSpriteSheet("Main", "RGB888", "FULL_robot1", 2, 2), nullptr);
}

}  // namespace
