// The atlas loader against the pages the build wrote: which pairs a request
// loads, what unloading leaves alone, and which page file a content scale
// picks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "config.h"
#include "engine/base/clock.h"
#include "engine/base/json.h"
#include "engine/base/service.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "scripts/spriteSheetController.h"

namespace {

using game::SpriteSheetController;

// Every page the catalogue promises, with its base size in pixels.
struct PageSize {
  const char* family;
  const char* format;
  int page;
  int width;
  int height;
};

// The loader's page counts are the catalogue's (the build reads it): every
// family and format has as many pages as the catalogue lists, numbered from
// 0, and nothing else has any.
TEST(SpriteSheetController, PageCountsFollowTheCatalogue) {
  std::ifstream in(std::string(VANTOREL_TEST_SOURCE_DIR) + "/../assets/atlas/catalogue.json");
  ASSERT_TRUE(in.good());
  const engine::Json catalogue = engine::Json::parse(in);
  std::map<std::pair<std::string, std::string>, int> listed;
  // `listed[key]` starts at 0 when a pair is first seen and then holds the number of its pages so
  // far. The next page must carry exactly that number: the first is 0, the second 1. The check
  // therefore also needs the pages of a pair to stand in order in the catalogue.
  for (const engine::Json& page : catalogue.at("pages")) {
    const auto key = std::pair{page.at("family").get<std::string>(), page.at("format").get<std::string>()};
    EXPECT_EQ(page.at("page").get<int>(), listed[key]) << key.first << " " << key.second << ": numbered from 0";
    ++listed[key];
  }
  // Six families in two formats would be 12 pairs, and three have no page, which leaves 9.
  ASSERT_EQ(listed.size(), 9u) << "six families in two formats, three pairs without a page";
  for (const char* family : {"Game", "Main", "SlotMachine", "Forge", "Splash", "Notification"}) {
    for (const char* format : {"RGB888", "RGBA8888"}) {
      // find is used and not [], which would add the missing pairs to the map.
      const auto it = listed.find({family, format});
      EXPECT_EQ(SpriteSheetController::pageCount(family, format), it == listed.end() ? 0 : it->second)
          << family << " " << format;
    }
    // A format the catalogue does not list gives 0, just as an unknown family does below, and is
    // not an error.
    EXPECT_EQ(SpriteSheetController::pageCount(family, "RGB565"), 0) << family;
  }
  EXPECT_EQ(SpriteSheetController::pageCount("Unknown", "RGBA8888"), 0);
}

TEST(SpriteSheetController, TableKeysNameFamilyFormatAndPage) {
  EXPECT_EQ(SpriteSheetController::sheetInfoKey("Main", "RGBA8888", 3), "sheetinfo_Main_RGBA8888_3");
  EXPECT_EQ(SpriteSheetController::sheetImageKey("Game", "RGB888", 0), "sheetimage_Game_RGB888_0");
}

TEST(SpriteSheetController, RequestLoadsOnlyTheFormatItNeeds) {
  SpriteSheetController sheets;
  ASSERT_FALSE(sheets.isLoaded("Game", "RGBA8888"));

  auto first = sheets.getImageFromSpriteSheet("Game", "RGBA8888", "explosion_anim_1", 80, 80);
  ASSERT_NE(first, nullptr);
  // A request loads all pages of its family and format, not only the one that holds the frame.
  for (int page = 0; page < 4; ++page) EXPECT_TRUE(sheets.isPageLoaded("Game", "RGBA8888", page));
  EXPECT_FALSE(sheets.isLoaded("Game", "RGB888"));
  EXPECT_EQ(sheets.loadedPageCount(), 4u);
  // The explosion's first frames lie on page 3.
  EXPECT_EQ(first->texture, sheets.pageSheet("Game", "RGBA8888", 3)->texture);

  auto fifth = sheets.getImageFromSpriteSheet("Game", "RGBA8888", "explosion_anim_5", 80, 80);
  ASSERT_NE(fifth, nullptr);
  // Frames of one animation can lie on different pages, so code that draws it must take the
  // texture along with each frame.
  EXPECT_EQ(fifth->texture, sheets.pageSheet("Game", "RGBA8888", 1)->texture);
  // Still 4: the second request found its pages loaded and added none.
  EXPECT_EQ(sheets.loadedPageCount(), 4u);
}

TEST(SpriteSheetController, ImageTakesTheRequestedSizeWhateverTheFrame) {
  SpriteSheetController sheets;
  auto bar = sheets.getImageFromSpriteSheet("Main", "RGB888", "pixel", 300, 20);
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->width, 300);
  EXPECT_FLOAT_EQ(bar->height, 20);
  // The frame stays the 2 by 2 patch of the atlas. Only the drawn size became 300 by 20, so one
  // small frame can serve as a bar of any length.
  EXPECT_FLOAT_EQ(bar->frame.rect.w, 2);
  EXPECT_FLOAT_EQ(bar->frame.rect.h, 2);
  // The image is placed by its centre, which matters to whoever sets its x and y.
  EXPECT_FLOAT_EQ(bar->anchorX, 0.5f);
  EXPECT_FLOAT_EQ(bar->anchorY, 0.5f);
  // The new image belongs to no group until the caller inserts it somewhere.
  EXPECT_EQ(bar->parent(), nullptr);

  // Sizes with a fraction are kept as given and not rounded to whole pixels.
  auto odd = sheets.getImageFromSpriteSheet("Main", "RGBA8888", "Close_X", 142.5f, 315.5f);
  ASSERT_NE(odd, nullptr);
  EXPECT_FLOAT_EQ(odd->width, 142.5f);
  EXPECT_FLOAT_EQ(odd->height, 315.5f);
}

TEST(SpriteSheetController, NamesOutsideThePairGiveNothing) {
  SpriteSheetController sheets;
  struct Case {
    const char* family;
    const char* format;
    const char* name;
  };
  for (const Case& c : {Case{"Game", "RGBA8888", "bk_1_1"},      // catalogued under RGB888
                        Case{"Game", "RGBA8888", "Explosion_anim_1"},  // case differs
                        Case{"Main", "RGBA8888", ""}, Case{"Main", "RGB888", "no_such_frame"},
                        Case{"Splash", "RGBA8888", "vantorel_00_Cover"},  // a pair with no pages
                        Case{"Nowhere", "RGB888", "pixel"}}) {
    // Each of these yields a null pointer, so callers have to check the result before they use it.
    EXPECT_EQ(sheets.getImageFromSpriteSheet(c.family, c.format, c.name, 10, 10), nullptr)
        << c.family << "/" << c.format << "/" << c.name;
  }
  // A request to a pair without pages must not leave that pair marked as loaded.
  EXPECT_FALSE(sheets.isLoaded("Splash", "RGBA8888"));
}

TEST(SpriteSheetController, OneNameInTwoFamiliesGivesTwoFrames) {
  SpriteSheetController sheets;
  // Frame names are unique only within a family, so a lookup by name alone could return the
  // picture of the wrong family.
  auto slot = sheets.getImageFromSpriteSheet("SlotMachine", "RGBA8888",
                                             "SlotMachine_SuccessLightRays", 100, 100);
  auto forge = sheets.getImageFromSpriteSheet("Forge", "RGBA8888", "SlotMachine_SuccessLightRays",
                                              100, 100);
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(forge, nullptr);
  EXPECT_EQ(slot->texture, sheets.pageSheet("SlotMachine", "RGBA8888", 0)->texture);
  EXPECT_EQ(forge->texture, sheets.pageSheet("Forge", "RGBA8888", 0)->texture);
  EXPECT_NE(slot->texture, forge->texture);
}

TEST(SpriteSheetController, BothFormatsLoadAndUnloadTogether) {
  SpriteSheetController sheets;
  sheets.loadBothSpriteSheets("Splash");
  EXPECT_TRUE(sheets.isLoaded("Splash", "RGB888"));
  // Splash has a single RGB888 page and none in RGBA8888. Asking for both formats is fine, but the
  // one without pages does not count as loaded.
  EXPECT_FALSE(sheets.isLoaded("Splash", "RGBA8888"));
  EXPECT_EQ(sheets.loadedPageCount(), 1u);

  sheets.loadBothSpriteSheets("Main");
  sheets.loadBothSpriteSheets("Main");  // loading a loaded family again is fine
  // Splash has 1 page and Main has 2 + 6, which makes 9. The repeated load adds nothing.
  EXPECT_EQ(sheets.loadedPageCount(), 9u);
  EXPECT_TRUE(sheets.isPageLoaded("Main", "RGBA8888", 5));

  sheets.unloadBothSpriteSheets("Splash");
  sheets.unloadBothSpriteSheets("Splash");  // unloading twice changes nothing
  EXPECT_FALSE(sheets.isLoaded("Splash", "RGB888"));
  // Once a page is unloaded, its info and its sheet are both null, so pointers to them should not
  // be kept across an unload.
  EXPECT_EQ(sheets.pageInfo("Splash", "RGB888", 0), nullptr);
  EXPECT_EQ(sheets.pageSheet("Splash", "RGB888", 0), nullptr);
  // 9 less the one Splash page. The second unload must not subtract it again.
  EXPECT_EQ(sheets.loadedPageCount(), 8u);
  sheets.unloadBothSpriteSheets("Forge");  // never loaded
  EXPECT_EQ(sheets.loadedPageCount(), 8u);
}

// A family loaded to be decoded where first needed, then asked for in the
// background (the splash, before the map that shows it): its pages'
// decoding starts then, not at the first frame that draws them.
TEST(SpriteSheetController, ABackgroundLoadOfALoadedFamilyStartsItsDecoding) {
  SpriteSheetController sheets;
  sheets.loadBothSpriteSheets("Main");
  const engine::ImageSheet* page = sheets.pageSheet("Main", "RGBA8888", 1);
  ASSERT_NE(page, nullptr);
  // Holding the texture itself keeps it alive and lets the test see whether the background load
  // kept this one or made another.
  const std::shared_ptr<engine::Texture> texture = page->texture;
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->wanted()) << "nothing has asked for its pixels yet";
  sheets.loadBothSpriteSheetsInBackground("Main");
  // The sheet is looked up again instead of going through `page`, since the background load ran in
  // between.
  EXPECT_EQ(sheets.pageSheet("Main", "RGBA8888", 1)->texture, texture) << "the same page";
  EXPECT_TRUE(texture->wanted());
  // Decoding may still be running at this point. Without the wait the next check would depend on
  // timing.
  sheets.waitForDecoding();
  EXPECT_TRUE(texture->decoded());
}

TEST(SpriteSheetController, ImagesMadeBeforeAnUnloadStayWhole) {
  SpriteSheetController sheets;
  sheets.loadBothSpriteSheets("Forge");
  auto before = sheets.getImageFromSpriteSheet("Forge", "RGB888", "forge_Background", 768, 1382);
  ASSERT_NE(before, nullptr);
  // The sample is taken before the unload, near the middle of the 576 by 1022 page, to compare
  // with the same spot afterwards.
  const engine::Color middle = before->texture->pixel(288, 511);

  sheets.unloadBothSpriteSheets("Forge");
  EXPECT_FALSE(sheets.isLoaded("Forge", "RGB888"));
  // The image holds a share of the texture. Unloading gives up only the controller's share, so
  // images already on the screen keep their picture.
  ASSERT_NE(before->texture, nullptr);
  EXPECT_EQ(before->texture->width(), 576);
  EXPECT_EQ(before->texture->pixel(288, 511), middle);
  EXPECT_FALSE(before->frame.rect.empty());

  // The next request loads the page again.
  auto after = sheets.getImageFromSpriteSheet("Forge", "RGB888", "forge_Background", 768, 1382);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(sheets.isLoaded("Forge", "RGB888"));
  // Both formats were loaded before the unload, but this one request brings back only the format
  // it needs.
  EXPECT_FALSE(sheets.isLoaded("Forge", "RGBA8888"));
}

TEST(SpriteSheetController, ContentScalePicksTheDoublePageFromOneAndAHalf) {
  struct Case {
    float scale;
    bool doubled;
  };
  // 1.49 and 1.5 stand on either side of the switch, so both a moved limit and a strict comparison
  // would show.
  for (const Case& c : {Case{1.0f, false}, Case{1.49f, false}, Case{1.5f, true}, Case{2.8f, true}}) {
    SpriteSheetController sheets({}, [s = c.scale] { return s; });
    sheets.loadSpriteSheet("Main", "RGB888");
    const engine::ImageSheet* page = sheets.pageSheet("Main", "RGB888", 1);
    ASSERT_NE(page, nullptr);
    const int factor = c.doubled ? 2 : 1;
    const std::string& file = page->texture->name();
    EXPECT_TRUE(file.ends_with(c.doubled ? "_1_@4x.jpg" : "_1_.jpg")) << file << " at " << c.scale;
    // The page keeps the base size as its own, whichever file it read; the
    // decoded pixels are the file's.
    EXPECT_EQ(page->texture->width(), 770) << c.scale;
    EXPECT_EQ(page->texture->height(), 83) << c.scale;
    ASSERT_NE(page->texture->surface(), nullptr);
    // The texture has two sizes. At a scale of 2.8 width() is still 770, while pixelWidth() is
    // 1540 and pixelHeight() is 166.
    EXPECT_EQ(page->texture->pixelWidth(), 770 * factor) << c.scale;
    EXPECT_EQ(page->texture->pixelHeight(), 83 * factor) << c.scale;

    // The base rectangle, drawn from whichever picture was loaded.
    const atlas::Descriptor* info = sheets.pageInfo("Main", "RGB888", 1);
    const atlas::FrameRect base = *info->frameRect("pixel");
    auto pixel = sheets.getImageFromSpriteSheet("Main", "RGB888", "pixel", 5, 5);
    ASSERT_NE(pixel, nullptr);
    // Frame rectangles stay in base units whichever file was read, so callers need not know which
    // one it was.
    EXPECT_FLOAT_EQ(pixel->frame.rect.x, base.x) << c.scale;
    EXPECT_FLOAT_EQ(pixel->frame.rect.w, base.width) << c.scale;
    EXPECT_FLOAT_EQ(pixel->width, 5);
  }
}

// A frame of a double page drawn shows the frame's own picture: the base
// rectangle lands on the doubled one, so the strip looks as it does from
// the base page (a wrong mapping would show a part of it, or of the page).
TEST(SpriteSheetController, ADoublePageFrameDrawsWhatTheBasePageShows) {
  engine::ManualClock clock;
  auto runtime = engine::Runtime::offscreen(clock, game::config::content(), 768, 1382);
  ASSERT_NE(runtime, nullptr);
  // Takes a picture of the strip as a loader with the given content scale draws it. The runtime
  // and its stage are shared by both calls.
  const auto picture = [&runtime](float scale) {
    SpriteSheetController sheets({}, [scale] { return scale; });
    auto floor = sheets.getImageFromSpriteSheet("Main", "RGB888", "vantorel_Menu_Floor1", 768, 83);
    // The image is centred on this point. With a height of 83 it covers y from 58.5 to 141.5, so
    // the captured band from 60 to 140 lies wholly inside the strip and shows no background.
    floor->x = 384;
    floor->y = 100;
    auto shown = runtime->stage().insert(std::move(floor));
    engine::PixelBuffer shot;
    EXPECT_TRUE(runtime->renderer().capture(
        [&runtime](engine::Renderer& r) { runtime->stage().draw(r, engine::Affine{}, 1.0f); },
        engine::RectF{0, 60, 768, 80}, engine::Color{0, 0, 0, 1}, shot));
    // The strip is taken off the stage before the next picture, or the second capture would be
    // drawn over the first strip.
    shown->removeSelf();
    runtime->step();
    return shot;
  };
  const engine::PixelBuffer base = picture(1), doubled = picture(2);
  // The sizes must agree, because the loops below read both pictures with the same x and y.
  ASSERT_EQ(base.width, doubled.width);
  ASSERT_EQ(base.height, doubled.height);
  double difference = 0;
  for (int y = 0; y < base.height; ++y) {
    for (int x = 0; x < base.width; ++x) {
      const engine::Color a = base.at(x, y), b = doubled.at(x, y);
      difference += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    }
  }
  // This is the mean difference per pixel and colour channel, without alpha. The two pictures come
  // from different files and are scaled differently, so they are held to a small limit and not to
  // equality.
  EXPECT_LT(difference / (3.0 * base.width * base.height), 0.04);
}

TEST(SpriteSheetController, EveryCataloguedPageLoads) {
  const PageSize pages[] = {
      {"Main", "RGB888", 0, 549, 1024},      {"Main", "RGB888", 1, 770, 83},
      {"Main", "RGBA8888", 0, 1020, 1023},   {"Main", "RGBA8888", 1, 1014, 1013},
      {"Main", "RGBA8888", 2, 955, 1011},    {"Main", "RGBA8888", 3, 935, 886},
      {"Main", "RGBA8888", 4, 975, 997},     {"Main", "RGBA8888", 5, 857, 1024},
      {"Game", "RGB888", 0, 768, 1024},      {"Game", "RGB888", 1, 768, 339},
      {"Game", "RGBA8888", 0, 1024, 1006},   {"Game", "RGBA8888", 1, 1024, 965},
      {"Game", "RGBA8888", 2, 1024, 771},    {"Game", "RGBA8888", 3, 1024, 821},
      {"Forge", "RGB888", 0, 576, 1022},     {"Forge", "RGBA8888", 0, 1024, 1024},
      {"Forge", "RGBA8888", 1, 1024, 1023},  {"Forge", "RGBA8888", 2, 484, 440},
      {"SlotMachine", "RGBA8888", 0, 1005, 955}, {"SlotMachine", "RGBA8888", 1, 855, 987},
      {"Splash", "RGB888", 0, 768, 1024},    {"Notification", "RGBA8888", 0, 512, 363},
  };
  SpriteSheetController sheets;
  for (const char* family : {"Main", "Game", "Forge", "SlotMachine", "Splash", "Notification"}) {
    sheets.loadBothSpriteSheets(family);
  }
  // Main 8, Game 6, Forge 4, SlotMachine 2, Splash 1 and Notification 1 make 22, the same number
  // as the rows of the table.
  EXPECT_EQ(sheets.loadedPageCount(), 22u);
  for (const PageSize& p : pages) {
    const engine::ImageSheet* sheet = sheets.pageSheet(p.family, p.format, p.page);
    ASSERT_NE(sheet, nullptr) << p.family << " " << p.format << " " << p.page;
    EXPECT_EQ(sheet->texture->width(), p.width) << p.family << " " << p.format << " " << p.page;
    EXPECT_EQ(sheet->texture->height(), p.height) << p.family << " " << p.format << " " << p.page;
  }
}

TEST(SpriteSheetControllerDeathTest, TheProgramLoaderIsTheInstalledOneAndNoneIsMadeUp) {
  auto mine = std::make_shared<SpriteSheetController>();
  {
    // The guard installs the loader only until the end of this block.
    engine::ServiceGuard<SpriteSheetController> installed(mine);
    // The addresses are compared, so an equal copy would not pass.
    EXPECT_EQ(&game::spriteSheetController(), mine.get());
  }
  // `mine` is still alive here, but the guard is gone, and it is the installation that counts.
  // EXPECT_DEATH runs the call in a child process and matches the text against its stderr, so the
  // test program itself goes on.
  EXPECT_DEATH(game::spriteSheetController(), "service not installed: game::SpriteSheetController");
}

}  // namespace
