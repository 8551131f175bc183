// The game scene's entry as the save file sees it: entering a level writes
// its defaults through the store without syncing the disk for each write
// (the old journal made some 44 syncs in one second here, each a frame's
// stall), and what was written is all there for a second store.
#include <gtest/gtest.h>

#include "support/scene_fixture.h"
#include "support/sync_counter.h"

namespace {

using Entry = runtest::RunFixture;

TEST_F(Entry, EnteringALevelWritesThroughWithoutSyncingTheDisk) {
  game::localStorage().write("gold", 0);  // the file exists and is set up
  testsupport::SyncCounter syncs;
  enterAndPlay(0);
  step(30);
  std::printf("[ figure ] disk syncs while entering level 0 and playing 1 s: %d\n", syncs.syncs());
  EXPECT_LE(syncs.syncs(), 2);
  game::LocalStorage second(docs_.path());
  for (const char* key : {"gold", "powerpill", "keypill", "selectedRobot", "TotalScore"}) {
    EXPECT_TRUE(second.read(key).has_value()) << key;
  }
}

}  // namespace
