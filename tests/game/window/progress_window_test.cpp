// The player's progress in the real program, in a real window on a virtual
// display, as a player's machine meets it: the program ended (SIGTERM, as a
// closed window or a logout sends it) during the daily spin and during its
// prize's show, and a save in a documents folder that cannot be written.
// What is stored is read back from the program's save file afterwards.
//
// Screenshots: <build>/screenshots/window_read_only_save*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/storage/database.h"
#include "scenes/game/dataControl.h"
#include "scripts/localStorage.h"
#include "support/prerequisite.h"
#include "support/temp_dir.h"
#include "support/window_harness.h"
#include "support/window_roads.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using testwindow::Game;
using testwindow::Status;

constexpr const char* kSave = game::LocalStorage::kFileName;

// Doors 1 to `doors` won and `nuts` in the wallet.
std::function<void(const std::string&)> returningPlayer(int doors, int nuts) {
  return [doors, nuts](const std::string& documents) {
    testwindow::wonDoors(doors)(documents);
    game::LocalStorage(documents).write("gold", nuts);
  };
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The machine in from the map, and its lever pulled.
void pullTheLever(Game& game) {
  ASSERT_TRUE(testwindow::openTheSlotMachine(game)) << game->log();
  game->tap(384, 691);
}

const std::vector<std::string> kSlotObjects = {testwindow::kSpinButton, "slotTouchSurface", "slotPrize"};

// Ended while the prize shows (before its drops reach the nut counter, 4 s
// after the line): the prize is kept, and the day's spin is used.
TEST(ProgressWindow, EndedDuringThePrizesShowTheSpinIsUsedAndThePrizeKept) {
  Game game = Game::start({.watch = kSlotObjects, .prepareDocuments = returningPlayer(10, 500)});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  pullTheLever(game);
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.objects.count("slotPrize") != 0; },
                            "the line complete and its prize shown"))
      << game->log();
  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  ASSERT_EQ(game->stop(), 0) << game->log();

  game::LocalStorage save(game->documentsDir());
  EXPECT_EQ(save.read("gold"), Json(530)) << "the first spin's three Bolts30";
  const auto spun = save.read("lastSpinTime");
  ASSERT_TRUE(spun && spun->is_number()) << "the spin is used";
  EXPECT_GT(spun->get<double>(), 1.6e9);
}

// Ended while the reels still turn: nothing is stored, and the next start
// offers the spin again.
TEST(ProgressWindow, EndedDuringTheSpinTheNextStartOffersItAgain) {
  shelltest::TempDir kept;
  {
    Game game = Game::start({.watch = kSlotObjects, .prepareDocuments = returningPlayer(10, 500)});
    if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
    pullTheLever(game);
    for (const std::string& f : game->failures()) ADD_FAILURE() << f;
    ASSERT_EQ(game->stop(), 0) << game->log();
    game::LocalStorage save(game->documentsDir());
    EXPECT_EQ(save.read("gold"), Json(500));
    EXPECT_FALSE(save.read("lastSpinTime")) << "no spin recorded";
    for (const auto& entry : fs::directory_iterator(game->documentsDir())) {
      if (entry.path().filename().string().starts_with(kSave)) fs::copy(entry.path(), kept.file(entry.path().filename()));
    }
  }
  Game again = Game::start({.watch = kSlotObjects, .prepareDocuments = [&kept](const std::string& documents) {
                              for (const auto& entry : fs::directory_iterator(kept.path())) {
                                fs::copy(entry.path(), fs::path(documents) / entry.path().filename());
                              }
                            }});
  ASSERT_TRUE(again.ok()) << again.whyNot();
  ASSERT_TRUE(testwindow::waitForTheMap(again)) << again->log();
  EXPECT_TRUE(testwindow::tapTheSpinButton(again)) << "the spin is offered again\n" << again->log();
  ASSERT_EQ(again->stop(), 0) << again->log();
}

// A save in a folder that cannot be written (a read-only home, a copied
// backup): the player's progress is shown and played, the player is told
// once, and the file is left as it was.
TEST(ProgressWindow, AReadOnlySaveShowsTheProgressSaysSoOnceAndStaysAsItWas) {
  std::string before;
  Game game = Game::start({.watch = {"door16", "door17", "nutCount", "progressNotice", "progressNoticeText",
                                     testwindow::kStoryLayer},
                           .prepareDocuments =
                               [&before](const std::string& documents) {
                                 returningPlayer(16, 500)(documents);
                                 // As a cleanly closed program leaves it: the log
                                 // copied in and gone.
                                 {
                                   engine::storage::Database db;
                                   ASSERT_EQ(db.open((fs::path(documents) / kSave).string()), engine::storage::kOk);
                                   db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
                                 }
                                 ASSERT_FALSE(fs::exists(fs::path(documents) / (std::string(kSave) + "-wal")));
                                 before = bytesOf(fs::path(documents) / kSave);
                                 ::chmod(documents.c_str(), 0500);
                               },
                           .fileModesBind = true});
  if (!game.ok()) VANTOREL_MISSING_PREREQUISITE(game.whyNot());
  const fs::path docs = game->documentsDir();
  ASSERT_TRUE(testwindow::waitForTheMap(game)) << game->log();
  ASSERT_TRUE(game->waitFor(
      [](const Status& s) {
        auto it = s.objects.find("progressNoticeText");
        return it != s.objects.end() && it->second.visible && it->second.text == "Your progress cannot be saved";
      },
      "the notice"))
      << game->log();
  EXPECT_FALSE(game->screenshot("window_read_only_save").empty());
  EXPECT_EQ(game->objectPlace("nutCount")->text, "500") << game->log();
  EXPECT_TRUE(game->objectPlace("door17")) << "the tower stands";
  ASSERT_TRUE(game->waitFor([](const Status& s) { return s.objects.count("progressNotice") == 0; },
                            "the notice gone by itself"))
      << game->log();

  // Door 17 is open: the run begins, with writes failing all along.
  ASSERT_TRUE(game->tapObject("door16")) << game->log();
  ASSERT_TRUE(testwindow::passTheStory(game)) << game->log();
  ASSERT_TRUE(game->waitForScene(testwindow::kRunScene)) << game->log();
  ASSERT_TRUE(game->waitFrames(30));
  EXPECT_FALSE(game->objectPlace("progressNotice")) << "told once per launch";
  for (const std::string& f : game->failures()) ADD_FAILURE() << f;
  ASSERT_EQ(game->stop(), 0) << game->log();

  int said = 0;
  const std::string log = game->log();
  for (std::size_t at = log.find("cannot be written"); at != std::string::npos; at = log.find("cannot be written", at + 1)) {
    ++said;
  }
  EXPECT_EQ(said, 1) << log;
  EXPECT_NE(log.find((docs / kSave).string()), std::string::npos) << "stderr names the file";
  EXPECT_EQ(bytesOf(docs / kSave), before) << "the save is left as it was";
  EXPECT_FALSE(fs::exists(docs / (std::string(kSave) + "-wal")));
  ::chmod(docs.c_str(), 0700);  // for the harness to clear it away
}

}  // namespace
